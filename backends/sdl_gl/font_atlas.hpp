#pragma once
// Text for the interface: both faces of DejaVu Sans baked once into one signed-distance atlas, and the
// layout of UTF-8 strings into glyph quads (alignment, wrapping, kerning). Needs no graphics context, so
// layouts can be measured and tested anywhere.
//
// The atlas holds, per texel, the distance to the glyph's outline: alpha 128 on the outline, higher
// inside, dropping by 127 over `spread` baked pixels outside. A shader thresholds it at 0.5, which stays
// sharp at any scale and gives outlines by thresholding lower.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backends/sdl_gl/draw_list.hpp"
#include "engine/render/image.hpp"

namespace sdlgl {

// UTF-8 to code points; every byte that does not start a valid sequence (overlong forms, surrogates,
// beyond U+10FFFF, cut short) becomes one U+FFFD.
std::u32string decodeUtf8(std::string_view text);

struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";  // optional: falls back to regular
};

struct PositionedGlyph {
    float x0, y0, x1, y1;  // reference pixels
    float u0, v0, u1, v1;  // atlas coordinates, v down
};

struct TextLayout {
    std::vector<PositionedGlyph> glyphs;
    float width = 0;   // of the widest line
    float height = 0;  // from the first line's top to the last line's bottom
    int lines = 0;
};

class FontAtlas {
public:
    // Reads and bakes the faces. Fails (nullptr, with the reason in error) when the regular face cannot
    // be read or parsed; a missing bold face is replaced by the regular one.
    static std::unique_ptr<FontAtlas> bake(const FontFiles& files, std::string& error, float bakePixels = 44,
                                           int spread = 6);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The baked atlas; empty once the renderer has uploaded it and let it go (dropImage).
    const eng::ImageData& image() const { return image_; }
    // Frees the atlas's pixels (4 bytes a texel, megabytes) once they are on the GPU: the layouts need
    // only the glyphs' metrics and the faces.
    void dropImage() { image_ = eng::ImageData{}; }
    float spread() const { return static_cast<float>(spread_); }
    float bakePixels() const { return bakePixels_; }
    bool hasBold() const { return hasBold_; }
    // True when the face has a glyph of its own for cp (otherwise it draws as U+FFFD or '?').
    bool hasGlyph(FontFace face, char32_t cp) const;

    // Distance between baselines, and from a line's top to its baseline, for an em of `size` pixels.
    float lineHeight(FontFace face, float size) const;
    float ascent(FontFace face, float size) const;

    TextLayout layout(std::string_view utf8, const UiRect& rect, float size, FontFace face, TextAlign align,
                      TextVAlign valign, bool wrap, float lineSpacing = 1) const;
    // Width and height the text takes; maxWidth > 0 wraps it at that width.
    TextLayout measure(std::string_view utf8, float size, FontFace face, float maxWidth = 0) const;

    struct Glyph {
        int index = 0;            // in the font
        float advance = 0;        // baked pixels
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad around the pen on the baseline, baked pixels, y down
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    struct Face;

private:
    FontAtlas() = default;
    const Glyph* glyph(const Face& f, char32_t cp) const;

    std::unique_ptr<Face> faces_[2];
    eng::ImageData image_;
    float bakePixels_ = 0;
    int spread_ = 0;
    bool hasBold_ = false;
};

}  // namespace sdlgl
