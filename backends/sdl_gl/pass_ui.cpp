// The interface, over the 3D scene in reference pixels: rounded panels, images (stretched, nine-sliced or
// partly filled), distance-field text with outlines and shadows. Built into one stream of vertices a
// frame; consecutive elements of one kind and texture draw in one call.
#include <algorithm>
#include <cmath>
#include <variant>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl {

// Fits the reference area into the window at one uniform scale, the smaller of the two ratios, and
// centres it. For a window twice the reference width and three times its height, the scale is 2
// and offsetY is half the reference height, so equal bands stay above and below. A window without
// area gets the default viewport, which avoids meaningless scales.
UiViewport uiViewport(int w, int h) {
    UiViewport v;
    if (w <= 0 || h <= 0) return v;
    v.scale = std::min(static_cast<float>(w) / kReferenceWidth, static_cast<float>(h) / kReferenceHeight);
    v.offsetX = (static_cast<float>(w) - kReferenceWidth * v.scale) * 0.5f;
    v.offsetY = (static_cast<float>(h) - kReferenceHeight * v.scale) * 0.5f;
    return v;
}

namespace detail {

namespace {

// Clamping comes first because converting an out-of-range float to a byte is undefined; the added
// half rounds to nearest, so 0.5 becomes 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Appends to a vector it only refers to. Whatever goes through it arrives as whole quads of six
// vertices, which the area sum in drawUi relies on when it steps by six.
struct UiBuilder {
    std::vector<UiVertex>& out;

    // Corners must be given in order around the quad. p0 may differ from corner to corner, so it
    // varies across the surface, while p1 is the same at all of them.
    void quad(const eng::Vec2 pos[4], const eng::Vec2 uv[4], const Colour& c, const float p0[4][4], const float p1[4]) {
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k : order) {
            UiVertex v{};
            v.x = pos[k].x;
            v.y = pos[k].y;
            v.u = uv[k].x;
            v.v = uv[k].y;
            v.r = toByte(c.r);
            v.g = toByte(c.g);
            v.b = toByte(c.b);
            v.a = toByte(c.a);
            for (int i = 0; i < 4; ++i) {
                v.p0[i] = p0[k][i];
                v.p1[i] = p1[i];
            }
            out.push_back(v);
        }
    }

    // A rounded rectangle, or only its outline band.
    void roundedRect(const UiRect& r, const Colour& c, float radius, float softness, bool outline, float width) {
        if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
        const float hx = r.w * 0.5f, hy = r.h * 0.5f;
        const float m = softness + 2;  // room for the soft or anti-aliased edge
        const float cx = r.x + hx, cy = r.y + hy;
        const eng::Vec2 pos[4] = {{cx - hx - m, cy - hy - m}, {cx + hx + m, cy - hy - m}, {cx + hx + m, cy + hy + m}, {cx - hx - m, cy + hy + m}};
        const eng::Vec2 uv[4] = {};
        float p0[4][4];
        for (int k = 0; k < 4; ++k) {
            // The offset from the centre in reference pixels, running past the half size by the
            // margin: a panel 100 wide with no softness has hx 50 and corners at -52 and 52.
            p0[k][0] = pos[k].x - cx;
            p0[k][1] = pos[k].y - cy;
            p0[k][2] = hx;
            p0[k][3] = hy;
        }
        // The radius is held to half the shorter side, so the corner arcs cannot overlap: a 100 by
        // 40 panel asking for 30 gets 20.
        const float p1[4] = {outline ? 1.0f : 0.0f, std::clamp(radius, 0.0f, std::min(hx, hy)), softness, width};
        quad(pos, uv, c, p0, p1);
    }
};

}  // namespace

void drawUi(Renderer::Impl& d, const std::vector<UiCommand>& commands, int width, int height) {
    if (commands.empty()) return;
    d.uiVertices.clear();
    d.uiBatches.clear();
    UiBuilder b{d.uiVertices};
    int batchKind = -1;
    GLuint batchTexture = 0;
    std::size_t batchStart = 0;
    // Consecutive elements of one kind (and, for images, one texture) draw in one call.
    auto need = [&](int kind, GLuint tex) {
        // Must run before an element's vertices are appended, since it closes the open batch at
        // the present end of the stream. The size test below keeps a batch that received no
        // vertices out of the list.
        if (kind == batchKind && tex == batchTexture) return;
        if (d.uiVertices.size() > batchStart)
            d.uiBatches.push_back({static_cast<GLint>(batchStart), static_cast<GLsizei>(d.uiVertices.size() - batchStart), batchKind, batchTexture});
        batchStart = d.uiVertices.size();
        batchKind = kind;
        batchTexture = tex;
    };
    const float zero[4][4] = {};

    d.uiRanges.clear();
    d.uiRangeKeys.clear();
    // Turns one command into vertices. A return before anything is appended leaves the stream's
    // length unchanged, and the loop below then records no range for that command.
    auto build = [&](const UiCommand& cmd) {
            if (const auto* p = std::get_if<UiPanel>(&cmd)) {
                need(kUiShape, 0);
                b.roundedRect(p->rect, p->colour, p->cornerRadius, std::max(p->softness, 0.0f), false, 0);
                if (p->outlineWidth > 0 && p->outlineColour.a > 0)
                    b.roundedRect(p->rect, p->outlineColour, p->cornerRadius, 0, true, p->outlineWidth);
            } else if (const auto* img = std::get_if<UiImage>(&cmd)) {
                const UiRect& r = img->rect;
                if (r.w <= 0 || r.h <= 0 || img->colour.a <= 0) return;
                // An image without a texture samples the white one, so it goes through the same
                // program and batching as the others.
                GLuint tex = d.white;
                int tw = 1, th = 1;
                if (img->texture) {
                    const TextureSlot* t = d.textureOf(img->texture);
                    if (!t) {
                        d.skipped(Misuse::UiTexture, img->texture, "a UI image with a released texture is skipped");
                        return;
                    }
                    tex = t->id;
                    tw = t->width;
                    th = t->height;
                }
                const float amount = std::clamp(img->fillAmount, 0.0f, 1.0f);
                // Leaving before need() keeps an empty fill from splitting the batch its
                // neighbours share.
                if (img->fill != FillMethod::None && amount <= 0) return;
                need(img->fill != FillMethod::None ? kUiFill : kUiImage, tex);
                const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
                const float ang = img->rotationDegrees * eng::kDegToRad;
                const float cs = std::cos(ang), sn = std::sin(ang);
                // Turns a point about the image's centre. With y pointing down, a positive angle
                // turns clockwise on screen: at 90 degrees the right edge moves to the bottom.
                auto place = [&](float x, float y) {
                    const float dx = x - cx, dy = y - cy;
                    return eng::Vec2{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
                };
                const UiRect& uv = img->uv;
                if (img->fill != FillMethod::None || img->sliceBorder <= 0) {
                    const eng::Vec2 pos[4] = {place(r.x, r.y), place(r.x + r.w, r.y), place(r.x + r.w, r.y + r.h), place(r.x, r.y + r.h)};
                    const eng::Vec2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
                    const float method = static_cast<float>(img->fill);
                    // The first two values run from 0 to 1 across the quad whatever its uv
                    // rectangle or rotation, so the fill is measured on the element and not on the
                    // texture.
                    const float p0[4][4] = {{0, 0, amount, method}, {1, 0, amount, method}, {1, 1, amount, method}, {0, 1, amount, method}};
                    const float p1[4] = {0, static_cast<float>(img->fillOrigin), img->fillClockwise ? 1.0f : 0.0f, 0};
                    b.quad(pos, uvs, img->colour, p0, p1);
                } else {
                    // Nine-slice: corners keep their size, edges stretch one way, the middle both.
                    const float bx = std::min(img->sliceBorder * img->sliceScale, r.w * 0.5f);
                    // Half the height is the most a border may take, or the top and bottom rows
                    // would cross. A border of 16 on a rectangle 20 high becomes 10, leaving a
                    // middle row of no height, which the loop skips.
                    const float by = std::min(img->sliceBorder * img->sliceScale, r.h * 0.5f);
                    // The border as a fraction of the texture, 16 texels of 64 being 0.25, without
                    // sliceScale, which changes only the size on screen. The sign follows uv.w so
                    // that a mirrored image still steps inward from its edge.
                    const float ux = img->sliceBorder / static_cast<float>(tw) * (uv.w >= 0 ? 1.0f : -1.0f);
                    const float uy = img->sliceBorder / static_cast<float>(th) * (uv.h >= 0 ? 1.0f : -1.0f);
                    const float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w};
                    const float ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
                    const float us[4] = {uv.x, uv.x + ux, uv.x + uv.w - ux, uv.x + uv.w};
                    const float vs[4] = {uv.y, uv.y + uy, uv.y + uv.h - uy, uv.y + uv.h};
                    const float p1[4] = {0, 0, 0, 0};
                    for (int j = 0; j < 3; ++j)
                        for (int i = 0; i < 3; ++i) {
                            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                            const eng::Vec2 pos[4] = {place(xs[i], ys[j]), place(xs[i + 1], ys[j]), place(xs[i + 1], ys[j + 1]), place(xs[i], ys[j + 1])};
                            const eng::Vec2 uvs[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
                            b.quad(pos, uvs, img->colour, zero, p1);
                        }
                }
            } else if (const auto* t = std::get_if<UiText>(&cmd)) {
                if (t->text.empty() || t->size <= 0) return;
                need(kUiText, 0);
                const TextLayout layout = d.fonts->layout(t->text, t->rect, t->size, t->face, t->align, t->valign, t->wrap, t->lineSpacing);
                // Distance-field units per reference pixel at this size.
                const float perPixel = d.fonts->bakePixels() / t->size * 127.0f / (d.fonts->spread() * 255.0f);
                // The width is converted to distance-field units and capped at 0.45. With glyphs
                // baked at 48 pixels, a spread of 8 and text of size 24, perPixel is about 0.125,
                // so an outline of 2 gives about 0.25 and one of 4 hits the cap.
                const float outline = t->outlineWidth > 0 && t->outlineColour.a > 0 ? std::min(t->outlineWidth * perPixel, 0.45f) : 0.0f;
                auto emit = [&](float dx, float dy, const Colour& c, float shift, float soft) {
                    const float p1[4] = {2, shift, soft, 0};
                    for (const PositionedGlyph& g : layout.glyphs) {
                        const eng::Vec2 pos[4] = {{g.x0 + dx, g.y0 + dy}, {g.x1 + dx, g.y0 + dy}, {g.x1 + dx, g.y1 + dy}, {g.x0 + dx, g.y1 + dy}};
                        const eng::Vec2 uvs[4] = {{g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}, {g.u0, g.v1}};
                        b.quad(pos, uvs, c, zero, p1);
                    }
                };
                // Shadow, outline and face go into the same batch from back to front, as later
                // triangles blend over earlier ones. The shadow takes the outline's shift too, so
                // it matches the outlined shape.
                if (t->shadowColour.a > 0) emit(t->shadowOffset.x, t->shadowOffset.y, t->shadowColour, outline, 0.05f);
                if (outline > 0) emit(0, 0, t->outlineColour, outline, 0);
                emit(0, 0, t->colour, 0, 0);
            }
    };
    for (const UiCommand& cmd : commands) {
        const std::size_t start = d.uiVertices.size();
        build(cmd);
        if (d.uiVertices.size() > start) {
            d.uiRanges.push_back({start, d.uiVertices.size()});
            // Kind in the upper 32 bits, texture name in the lower: a fill (3) with texture 7
            // gives 0x300000007. batchKind and batchTexture still belong to this command, because
            // need() ran before its vertices. Ranges and keys must stay parallel.
            d.uiRangeKeys.push_back((static_cast<std::uint64_t>(static_cast<std::uint32_t>(batchKind)) << 32) | batchTexture);
        }
    }
    // No element has kind -1, so this closes the last open batch; without it the final run would
    // never be drawn.
    need(-1, 0);
    if (d.uiBatches.empty()) return;

    const UiViewport vp = uiViewport(width, height);
    double layers = 0;
    for (std::size_t i = 0; i + 5 < d.uiVertices.size(); i += 6) {
        const UiVertex& a = d.uiVertices[i];
        const UiVertex& c = d.uiVertices[i + 2];  // the opposite corner (quads go 0 1 2, 0 2 3)
        layers += std::fabs((c.x - a.x) * (c.y - a.y));
    }
    // Overlapping quads each count in full, so the figure can exceed the window's pixels. Areas
    // grow with the square of the scale: an unrotated 100 by 50 quad at scale 2 adds 20000.
    d.stats.uiLayerPixels = static_cast<std::size_t>(layers * vp.scale * vp.scale);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    if (d.uiCacheEnabled && ensureUiCache(d, width, height)) {
        // Only what changed since the last frame is drawn again, into the cache; the window gets the
        // cache, each pixel under the interface blended once.
        d.beginPass();
        // Compared with the interface remembered from the last frame, so this has to come before
        // rememberUi replaces it.
        const std::vector<PixelRect> dirty = uiDirtyRects(d, vp, width, height);
        if (!dirty.empty()) {
            glBindFramebuffer(GL_FRAMEBUFFER, d.uiCache.fbo);
            glViewport(0, 0, width, height);
            prepareUiBatches(d, vp, width, height);
            glEnable(GL_SCISSOR_TEST);
            for (const PixelRect& r : dirty) {
                d.stats.uiPixelsRedrawn += static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
                glScissor(r.x, r.y, r.w, r.h);
                // The clear obeys the scissor and erases only this rectangle. Every batch is then
                // drawn again, clipped to it, because anything overlapping the change has to be
                // rebuilt from transparent.
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
                drawUiBatches(d);
            }
            glDisable(GL_SCISSOR_TEST);
        }
        rememberUi(d, width, height);
        d.endPass(Pass::UiRedraw);
        d.beginPass();
        compositeUi(d, vp, width, height);
        d.endPass(Pass::UiComposite);
    } else {
        d.beginPass();
        prepareUiBatches(d, vp, width, height);
        drawUiBatches(d);
        d.endPass(Pass::UiRedraw);
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void prepareUiBatches(Renderer::Impl& d, const UiViewport& vp, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const UiProgram& u : d.ui) {
        glUseProgram(u.id);
        // Scale in the first two values, offset in the last two, from reference pixels to clip
        // space; the negative y scale turns y-down into y-up. For a window 1600 wide with scale 2
        // and offsetX 100, x = 0 lands at -0.875.
        glUniform4f(u.toClip, 2 * vp.scale / w, -2 * vp.scale / h, 2 * vp.offsetX / w - 1, 1 - 2 * vp.offsetY / h);
        glUniform1i(u.image, 0);
        glUniform1i(u.font, 1);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.font);
    // Unit 0 is left active so that the texture binds in drawUiBatches reach the image sampler and
    // leave the font on unit 1.
    glActiveTexture(GL_TEXTURE0);
    // Straight alpha over what is there; into the cleared cache this leaves colour premultiplied by
    // coverage and the coverage in alpha, which is what compositing it over the scene needs.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uploadUiVertices(d, d.uiVertices);
}

// Needs the state prepareUiBatches leaves: uniforms, blending, vertex array and active unit. It
// changes none of the vertex data, so it can be repeated for each dirty rectangle. Batches keep
// command order, which decides what lies on top.
void drawUiBatches(Renderer::Impl& d) {
    int bound = -1;
    for (const Renderer::Impl::UiBatch& batch : d.uiBatches) {
        if (batch.kind != bound) {
            bound = batch.kind;
            glUseProgram(d.ui[batch.kind].id);
        }
        if (batch.texture) glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        ++d.stats.drawCalls;
    }
}

void uploadUiVertices(Renderer::Impl& d, const std::vector<UiVertex>& vertices) {
    glBindVertexArray(d.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
    const std::size_t bytes = vertices.size() * sizeof(UiVertex);
    // Capacity grows to half as much again as needed, at least 64 KiB, and does not shrink here:
    // 100000 bytes reserve 150000, so small growth keeps the same size.
    if (bytes > d.uiCapacity) d.uiCapacity = std::max<std::size_t>(bytes + bytes / 2, 64 * 1024);
    // Orphan the old storage so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

}  // namespace detail

}  // namespace sdlgl
