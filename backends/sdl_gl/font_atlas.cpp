/*
 * Bakes one or two font faces into a single distance-field image and turns UTF-8 strings into
 * quads that sample it. Baking loads each face, rasterises its characters, converts coverage to
 * distances, packs the results onto shelves, and only then writes pixels and atlas coordinates.
 * Layout decodes the text, looks each character up in its face's map, breaks lines and places
 * quads, scaling baked pixels by size / bakePixels. After baking, the atlas is only read, but the
 * font file's bytes must stay loaded because layout still asks stb_truetype for kerning.
 */
#include "backends/sdl_gl/font_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include <stb_truetype.h>

namespace sdlgl {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // A string never yields more code points than it has bytes, so this one reservation is enough.
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int len = 0;
        // min is the smallest code point that needs this many bytes; C0 80 decodes to 0, below
        // 0x80, and is rejected as overlong.
        char32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            // For E2 82 AC, cp starts as 2, becomes 0x82 after the second byte and 0x20AC after
            // the third.
            len = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        }
        // len is still 0 for a stray continuation byte or a lead of F8 and above. The length test
        // comes before the loop so that no byte past the end is read.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = p[i + static_cast<std::size_t>(k)];
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<std::size_t>(len);
        } else {
            out.push_back(0xFFFD);
            // Stepping one byte instead of len gives the following bytes a chance to be leads
            // themselves: E2 41 becomes U+FFFD and then 'A'.
            ++i;
        }
    }
    return out;
}

// info points into data, so data must not be resized or freed while the face is in use. fallback
// points at an entry of glyphs, or is null.
struct FontAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0;  // font units to baked pixels, for an em of bakePixels
    float ascent = 0, descent = 0, lineGap = 0;  // baked pixels (descent negative)
    std::unordered_map<char32_t, Glyph> glyphs;
    const Glyph* fallback = nullptr;
};

namespace {

bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // An empty file counts as a failure, so the font parser is not handed an empty buffer.
    return !out.empty();
}

// The characters baked: printable ASCII (not DEL), Latin-1, and the punctuation and symbols a UI uses.
std::vector<char32_t> bakedCodepoints() {
    std::vector<char32_t> cps;
    for (char32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (char32_t c = 160; c < 256; ++c) cps.push_back(c);
    // U+FFFD is in the list so that bake() can choose it as the fallback glyph.
    for (char32_t c : {0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x2013, 0x2014, 0x2018, 0x2019,
                       0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2030, 0x20AC, 0x2122, 0x2190, 0x2191,
                       0x2192, 0x2193, 0x2605, 0x2713, 0x2715, 0x25B6, 0x25C0, 0x25CF, 0x23F8, 0xFFFD})
        cps.push_back(c);
    return cps;
}

// Felzenszwalb-Huttenlocher squared distance transform of one line: f holds 0 at seeds and kFar
// elsewhere; d receives the squared distance to the nearest seed (about kFar when there is none).
constexpr float kFar = 1e20f;

// Builds the lower envelope of the parabolas (x - q)^2 + f[q]: v holds the samples whose parabolas
// are on it, and v[k] is lowest between z[k] and z[k + 1]. For f = {0, far, far, 0} the survivors
// are 0 and 3, meeting at 1.5, so d = {0, 1, 1, 0}. v needs n entries and z needs n + 1; d must
// not overlap f, which the second pass still reads.
void edt1d(const float* f, int n, float* d, int* v, float* z) {
    // The x where two parabolas cross. r is an earlier sample than q, so the divisor is not zero.
    auto meet = [&](int q, int r) {
        return ((f[q] + static_cast<float>(q * q)) - (f[r] + static_cast<float>(r * r))) / static_cast<float>(2 * (q - r));
    };
    int k = 0;
    v[0] = 0;
    // This lies below any crossing that values around kFar can produce, so the popping loop stops
    // at k = 0 and cannot run off the front.
    z[0] = -1e30f;
    z[1] = 1e30f;
    for (int q = 1; q < n; ++q) {
        float s = meet(q, v[k]);
        // The new parabola is already lower where the last one's range begins, so the last one
        // drops out of the envelope.
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e30f;
    }
    // Restarts at the left end. k only moves forward as q grows, which keeps this pass linear, and
    // the large last z stops it.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        const int r = v[k];
        d[q] = static_cast<float>((q - r) * (q - r)) + f[r];
    }
}

// Distance (in texels) from each texel to the nearest seed texel.
void edt2d(std::vector<float>& grid, int w, int h) {
    // The scratch buffers are shared by both passes, so they are sized for the longer side.
    const int n = std::max(w, h);
    std::vector<float> f(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n) + 1);
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[static_cast<std::size_t>(y)] = grid[static_cast<std::size_t>(y * w + x)];
        edt1d(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) grid[static_cast<std::size_t>(y * w + x)] = d[static_cast<std::size_t>(y)];
    }
    // The row pass works on the squared column results, so the root is taken only here. With one
    // seed 3 columns and 4 rows away, the seed's column holds 16 in this row, and the result is
    // sqrt(9 + 16) = 5.
    for (int y = 0; y < h; ++y) {
        float* row = &grid[static_cast<std::size_t>(y * w)];
        std::copy(row, row + w, f.begin());
        edt1d(f.data(), w, d.data(), v.data(), z.data());
        for (int x = 0; x < w; ++x) row[x] = std::sqrt(d[static_cast<std::size_t>(x)]);
    }
}

// A baked glyph waiting for its place: packing needs all the sizes first, so the atlas coordinates
// in g are filled in later.
struct Pending {
    int face;
    char32_t cp;
    int w, h;  // with the spread on every side
    std::vector<std::uint8_t> sdf;
    FontAtlas::Glyph g;
};

// Rasterises the glyph's coverage and turns it into a signed distance field, `spread` texels of margin.
Pending bakeGlyph(const stbtt_fontinfo& info, float scale, int glyphIndex, int spread) {
    Pending p{};
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
    // A blank character such as the space has an empty box; it still gets a field, made of margin
    // alone.
    const int gw = std::max(0, x1 - x0), gh = std::max(0, y1 - y0);
    p.w = gw + 2 * spread;
    p.h = gh + 2 * spread;
    std::vector<unsigned char> cov(static_cast<std::size_t>(p.w * p.h), 0);
    if (gw > 0 && gh > 0)
        stbtt_MakeGlyphBitmap(&info, &cov[static_cast<std::size_t>(spread * p.w + spread)], gw, gh, p.w, scale, scale,
                              glyphIndex);
    std::vector<float> toInside(cov.size()), toOutside(cov.size());
    for (std::size_t i = 0; i < cov.size(); ++i) {
        // Half coverage decides the side. toInside then measures the way to the nearest inside
        // texel and toOutside the way to the nearest outside one.
        const bool inside = cov[i] >= 128;
        toInside[i] = inside ? 0 : kFar;
        toOutside[i] = inside ? kFar : 0;
    }
    edt2d(toInside, p.w, p.h);
    edt2d(toOutside, p.w, p.h);
    p.sdf.resize(cov.size());
    // Byte steps per texel: with a spread of 6, about 21.2.
    const float k = 127.0f / static_cast<float>(spread);
    for (std::size_t i = 0; i < cov.size(); ++i) {
        float s;  // positive inside, in texels from the outline
        // Partly covered texels take their distance from coverage. The others use the transform,
        // which measures between texel centres, so half a texel is removed to reach the outline:
        // an empty texel beside an inside one gets 0.5 - 1 = -0.5. The 1e6 cap handles glyphs with
        // no seed at all.
        if (cov[i] > 0 && cov[i] < 255)
            s = static_cast<float>(cov[i]) / 255.0f - 0.5f;  // on the outline: coverage says how far
        else if (cov[i] >= 128)
            s = std::min(toOutside[i], 1e6f) - 0.5f;
        else
            s = 0.5f - std::min(toInside[i], 1e6f);
        // With a spread of 6, s = -0.5 stores 117, s = -6 stores 1, and anything further out
        // clamps to 0.
        p.sdf[i] = static_cast<std::uint8_t>(std::clamp(128.0f + s * k, 0.0f, 255.0f));
    }
    p.g.index = glyphIndex;
    // The quad grows by the same margin as the bitmap, so one baked pixel matches one atlas texel.
    p.g.x0 = static_cast<float>(x0 - spread);
    p.g.y0 = static_cast<float>(y0 - spread);
    p.g.x1 = static_cast<float>(x1 + spread);
    p.g.y1 = static_cast<float>(y1 + spread);
    return p;
}

}  // namespace

// Defined here because deleting the faces needs the complete Face type, which the header only
// declares.
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::bake(const FontFiles& files, std::string& error, float bakePixels, int spread) {
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->bakePixels_ = bakePixels;
    // bakeGlyph divides by the spread, so it must not be zero.
    atlas->spread_ = std::max(1, spread);
    auto load = [&](const std::string& path, std::unique_ptr<Face>& face) {
        face = std::make_unique<Face>();
        if (!readFile(path, face->data)) return false;
        const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) return false;
        // Scales by the em, not by ascent minus descent, so the sizes passed to layout() are em
        // sizes too.
        face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, bakePixels);
        int a, d, g;
        stbtt_GetFontVMetrics(&face->info, &a, &d, &g);
        face->ascent = static_cast<float>(a) * face->scale;
        face->descent = static_cast<float>(d) * face->scale;
        face->lineGap = static_cast<float>(g) * face->scale;
        return true;
    };
    if (!load(files.regular, atlas->faces_[0])) {
        error = "cannot read the font " + files.regular;
        return nullptr;
    }
    // A bold face that fails to load is not an error. load() leaves a half-filled Face behind, and
    // the reset drops it, so faces_[1] is set exactly when hasBold_ is true.
    atlas->hasBold_ = !files.bold.empty() && load(files.bold, atlas->faces_[1]);
    if (!atlas->hasBold_) atlas->faces_[1].reset();

    std::vector<Pending> pending;
    const std::vector<char32_t> cps = bakedCodepoints();
    for (int fi = 0; fi < (atlas->hasBold_ ? 2 : 1); ++fi) {
        Face& f = *atlas->faces_[fi];
        for (char32_t cp : cps) {
            const int gi = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp));
            // Index 0 is the font's missing-glyph shape. Leaving the character out of the map
            // makes hasGlyph() false and lets the fallback stand in.
            if (gi == 0) continue;
            Pending p = bakeGlyph(f.info, f.scale, gi, atlas->spread_);
            int adv, lsb;
            stbtt_GetGlyphHMetrics(&f.info, gi, &adv, &lsb);
            p.g.advance = static_cast<float>(adv) * f.scale;
            p.face = fi;
            p.cp = cp;
            pending.push_back(std::move(p));
        }
    }
    // Shelf packing, tallest first, one texel between glyphs.
    std::vector<std::size_t> order(pending.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indices leaves pending untouched. With the tallest first, a shelf's first glyph sets
    // its height and later ones waste little; the stable sort keeps equal heights in baking order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pending[a].h > pending[b].h; });
    const int width = 1024;
    int x = 1, y = 1, shelf = 0;
    std::vector<std::pair<int, int>> at(pending.size());
    for (std::size_t i : order) {
        const Pending& p = pending[i];
        // The extra 1 keeps a free column at the right edge: a glyph 60 wide fits at x = 963 but
        // starts a new shelf at x = 964.
        if (x + p.w + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        at[i] = {x, y};
        x += p.w + 1;
        shelf = std::max(shelf, p.h);
    }
    // Doubles until the last shelf and its border row fit, so a needed height of 300 gives 512.
    int height = 64;
    while (height < y + shelf + 1) height *= 2;
    atlas->image_ = eng::ImageData(width, height, {255, 255, 255, 0});
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        const auto [px, py] = at[i];
        for (int yy = 0; yy < p.h; ++yy)
            for (int xx = 0; xx < p.w; ++xx)
                atlas->image_.pixels[atlas->image_.offset(px + xx, py + yy) + 3] = p.sdf[static_cast<std::size_t>(yy * p.w + xx)];
        // Atlas coordinates have to wait until here because the height is known only after
        // packing.
        p.g.u0 = static_cast<float>(px) / static_cast<float>(width);
        p.g.v0 = static_cast<float>(py) / static_cast<float>(height);
        p.g.u1 = static_cast<float>(px + p.w) / static_cast<float>(width);
        p.g.v1 = static_cast<float>(py + p.h) / static_cast<float>(height);
        atlas->faces_[p.face]->glyphs.emplace(p.cp, p.g);
    }
    // Runs once the maps are complete. Entries of an unordered_map keep their address, so the
    // pointer stays valid; it is null if the face has neither character.
    for (auto& f : atlas->faces_) {
        if (!f) continue;
        auto it = f->glyphs.find(0xFFFD);
        if (it == f->glyphs.end()) it = f->glyphs.find(U'?');
        f->fallback = it == f->glyphs.end() ? nullptr : &it->second;
    }
    return atlas;
}

bool FontAtlas::hasGlyph(FontFace face, char32_t cp) const {
    // Bold requests use the regular face when no bold one was loaded; the metrics and layout()
    // apply the same rule.
    const Face& f = *faces_[face == FontFace::Bold && hasBold_ ? 1 : 0];
    return f.glyphs.count(cp) != 0;
}

const FontAtlas::Glyph* FontAtlas::glyph(const Face& f, char32_t cp) const {
    auto it = f.glyphs.find(cp);
    return it != f.glyphs.end() ? &it->second : f.fallback;
}

float FontAtlas::lineHeight(FontFace face, float size) const {
    const Face& f = *faces_[face == FontFace::Bold && hasBold_ ? 1 : 0];
    // descent is negative, so subtracting it adds height: ascent 40, descent -10 and no gap, baked
    // at 44, give 25 for size 22.
    return (f.ascent - f.descent + f.lineGap) * size / bakePixels_;
}

float FontAtlas::ascent(FontFace face, float size) const {
    const Face& f = *faces_[face == FontFace::Bold && hasBold_ ? 1 : 0];
    return f.ascent * size / bakePixels_;
}

namespace {

struct Line {
    std::size_t begin, end;  // code point range, trailing spaces excluded
    float width;
};

}  // namespace

TextLayout FontAtlas::layout(std::string_view utf8, const UiRect& rect, float size, FontFace face, TextAlign align,
                             TextVAlign valign, bool wrap, float lineSpacing) const {
    TextLayout out;
    if (size <= 0) return out;
    const Face& f = *faces_[face == FontFace::Bold && hasBold_ ? 1 : 0];
    const float k = size / bakePixels_;
    const std::u32string text = decodeUtf8(utf8);
    const std::size_t n = text.size();
    // Advances in reference pixels, with the kerning against the previous character folded in.
    std::vector<const Glyph*> gl(n);
    std::vector<float> adv(n), kern(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // A newline has no glyph, so it takes no width and no kerning reaches across it.
        gl[i] = text[i] == U'\n' ? nullptr : glyph(f, text[i]);
        adv[i] = gl[i] ? gl[i]->advance * k : 0;
        if (i > 0 && gl[i] && gl[i - 1])
            kern[i] = static_cast<float>(stbtt_GetGlyphKernAdvance(&f.info, gl[i - 1]->index, gl[i]->index)) * f.scale * k;
    }
    auto isSpace = [&](std::size_t i) { return text[i] == U' ' || text[i] == U'\t'; };
    // An infinite width lets unwrapped text go through the same loop without ever breaking.
    const float maxWidth = wrap ? std::max(rect.w, 0.0f) : std::numeric_limits<float>::infinity();
    std::vector<Line> lines;
    std::size_t start = 0;
    // The test is <= so that empty text gives one empty line and "a\n" gives two lines.
    while (start <= n) {
        // One paragraph: up to the next '\n'.
        std::size_t end = start;
        while (end < n && text[end] != U'\n') ++end;
        std::size_t lineBegin = start;
        float width = 0;           // of the line so far, without trailing spaces
        float pen = 0;             // including trailing spaces
        std::size_t lastBreak = std::string::npos;  // index of the space that can end the line
        float widthAtBreak = 0;
        std::size_t i = start;
        while (i < end) {
            const float step = (i > lineBegin ? kern[i] : 0) + adv[i];
            // Spaces may hang past the edge without breaking the line. The i > lineBegin test
            // keeps at least one character on each wrapped line, so the loop advances even at
            // width 0.
            if (!isSpace(i) && pen + step > maxWidth && i > lineBegin) {
                if (lastBreak != std::string::npos) {
                    // With advances of 10, no kerning and a limit of 35, "ab cd" overflows at 'c':
                    // the line ends at index 2 with width 20, and the next starts at 3. Characters
                    // after the break are measured again, and the spaces between belong to neither
                    // line.
                    lines.push_back({lineBegin, lastBreak, widthAtBreak});
                    i = lastBreak;
                    while (i < end && isSpace(i)) ++i;
                } else {
                    lines.push_back({lineBegin, i, width});  // a word longer than the line: cut it
                }
                lineBegin = i;
                width = pen = 0;
                lastBreak = std::string::npos;
                continue;
            }
            // Only the first space of a run is recorded, so the line ends before the whole run.
            if (isSpace(i) && (i == lineBegin || !isSpace(i - 1))) {
                lastBreak = i;
                widthAtBreak = width;
            }
            pen += step;
            if (!isSpace(i)) width = pen;
            ++i;
        }
        // A paragraph's last line runs to its end, including trailing spaces, but its width leaves
        // them out; they draw nothing, so alignment is unaffected.
        lines.push_back({lineBegin, end, width});
        start = end + 1;
    }
    const float lh = (f.ascent - f.descent + f.lineGap) * k * lineSpacing;
    const float boxH = (f.ascent - f.descent) * k;
    out.lines = static_cast<int>(lines.size());
    // The line gap and lineSpacing count only between lines: three lines with lh 25 and boxH 24
    // take 74. lines holds at least one entry here.
    out.height = lh * static_cast<float>(lines.size() - 1) + boxH;
    float top = rect.y;
    if (valign == TextVAlign::Middle) top = rect.y + (rect.h - out.height) * 0.5f;
    if (valign == TextVAlign::Bottom) top = rect.y + rect.h - out.height;
    float baseline = top + f.ascent * k;
    for (const Line& line : lines) {
        out.width = std::max(out.width, line.width);
        float x = rect.x;
        if (align == TextAlign::Centre) x = rect.x + (rect.w - line.width) * 0.5f;
        if (align == TextAlign::Right) x = rect.x + rect.w - line.width;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            // Skips kerning on a line's first character, as the measuring loop does, so drawn and
            // measured widths agree.
            if (i > line.begin) x += kern[i];
            const Glyph* g = gl[i];
            if (g && g->x1 > g->x0 && !isSpace(i))
                out.glyphs.push_back({x + g->x0 * k, baseline + g->y0 * k, x + g->x1 * k, baseline + g->y1 * k, g->u0,
                                      g->v0, g->u1, g->v1});
            x += adv[i];
        }
        baseline += lh;
    }
    return out;
}

TextLayout FontAtlas::measure(std::string_view utf8, float size, FontFace face, float maxWidth) const {
    // Uses the real layout so that measured and drawn sizes agree; the rectangle's position and
    // zero height do not affect them.
    TextLayout l = layout(utf8, UiRect{0, 0, maxWidth, 0}, size, face, TextAlign::Left, TextVAlign::Top, maxWidth > 0);
    l.glyphs.clear();
    return l;
}

}  // namespace sdlgl
