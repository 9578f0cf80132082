// The interface's cache. Most frames the interface is what it was (a HUD whose countdown changes once a
// second, a menu), and drawing it again costs a software renderer more than the whole 3D scene: every
// panel, button face, text shadow and glyph blended in turn. So it is drawn into a texture of the
// window's size, only where a command changed since the last frame (scissored), and that texture is
// blended over the window once, on the tiles the interface covers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl::detail {

namespace {

constexpr int kTile = 32;  // window pixels a side of the tiles the composite covers

// Window pixels (y down) that a run of vertices touches, one pixel wider each way for anti-aliasing.
struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void add(const Box& b) {
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
    bool empty() const { return x1 < x0 || y1 < y0; }
};

Box boxOf(const std::vector<UiVertex>& v, std::pair<std::size_t, std::size_t> range, const UiViewport& vp) {
    Box b;
    for (std::size_t i = range.first; i < range.second; ++i) {
        const eng::Vec2 p = vp.toWindow({v[i].x, v[i].y});
        b.add({p.x - 1, p.y - 1, p.x + 1, p.y + 1});
    }
    return b;
}

PixelRect toPixels(const Box& b, int width, int height) {
    if (b.empty()) return {};
    const int x0 = std::clamp(static_cast<int>(std::floor(b.x0)), 0, width);
    const int x1 = std::clamp(static_cast<int>(std::ceil(b.x1)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(b.y0)), 0, height);
    const int y1 = std::clamp(static_cast<int>(std::ceil(b.y1)), 0, height);
    return {x0, height - y1, x1 - x0, y1 - y0};
}

void batchKeys(const Renderer::Impl& d, std::vector<std::uint64_t>& out) {
    out.clear();
    for (const Renderer::Impl::UiBatch& b : d.uiBatches) {
        out.push_back((static_cast<std::uint64_t>(b.kind) << 32) | b.texture);
        out.push_back((static_cast<std::uint64_t>(static_cast<std::uint32_t>(b.first)) << 32) | static_cast<std::uint32_t>(b.count));
    }
}

}  // namespace

void releaseUiCache(Renderer::Impl& d) {
    UiCache& c = d.uiCache;
    glDeleteFramebuffers(1, &c.fbo);
    glDeleteTextures(1, &c.colour);
    c = {};
}

bool bindUiCache(Renderer::Impl& d, int width, int height) {
    UiCache& c = d.uiCache;
    if (c.fbo == 0 || c.width != width || c.height != height) {
        releaseUiCache(d);
        // Read texel for pixel: nearest is exact and the cheapest lookup there is.
        c.colour = makeTargetTexture(width, height, GL_NEAREST);
        glGenFramebuffers(1, &c.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.colour, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            releaseUiCache(d);
            d.uiCacheEnabled = false;
            d.report("cannot keep the interface in a texture; drawing it every frame");
            return false;
        }
        c.width = width;
        c.height = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
    glViewport(0, 0, width, height);
    return true;
}

PixelRect uiDirtyRect(const Renderer::Impl& d, const UiViewport& vp, int width, int height) {
    const UiCache& c = d.uiCache;
    const PixelRect all{0, 0, width, height};
    if (!c.valid || c.ranges.size() != d.uiRanges.size()) return all;
    std::vector<std::uint64_t> keys;
    batchKeys(d, keys);
    if (keys != c.batches) return all;  // another kind, texture or number of vertices somewhere
    Box dirty;
    for (std::size_t i = 0; i < d.uiRanges.size(); ++i) {
        const auto now = d.uiRanges[i], then = c.ranges[i];
        if (now != then) return all;
        const std::size_t bytes = (now.second - now.first) * sizeof(UiVertex);
        if (std::memcmp(&d.uiVertices[now.first], &c.vertices[then.first], bytes) == 0) continue;
        dirty.add(boxOf(c.vertices, then, vp));  // where it was
        dirty.add(boxOf(d.uiVertices, now, vp));  // and where it is
    }
    return toPixels(dirty, width, height);
}

void rememberUi(Renderer::Impl& d, int width, int height) {
    UiCache& c = d.uiCache;
    c.vertices = d.uiVertices;
    c.ranges = d.uiRanges;
    batchKeys(d, c.batches);
    c.valid = c.width == width && c.height == height;
}

void compositeUi(Renderer::Impl& d, const UiViewport& vp, int width, int height) {
    // The tiles any command touches, each covered once, joined into runs along a row.
    const int cols = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    for (const auto& range : d.uiRanges) {
        const PixelRect r = toPixels(boxOf(d.uiVertices, range, vp), width, height);
        if (r.empty()) continue;
        for (int ty = r.y / kTile; ty <= (r.y + r.h - 1) / kTile; ++ty)
            for (int tx = r.x / kTile; tx <= (r.x + r.w - 1) / kTile; ++tx)
                covered[static_cast<std::size_t>(ty) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(tx)] = 1;
    }
    std::vector<UiVertex>& v = d.uiComposite;
    v.clear();
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    auto quad = [&](int x0, int y0, int x1, int y1) {  // GL pixels, y up
        const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(std::min(x1, width));
        const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(std::min(y1, height));
        const float corners[6][2] = {{fx0, fy0}, {fx1, fy0}, {fx1, fy1}, {fx0, fy0}, {fx1, fy1}, {fx0, fy1}};
        for (const auto& p : corners) {
            UiVertex u{};
            u.x = p[0];
            u.y = p[1];
            u.u = p[0] / w;
            u.v = p[1] / h;
            u.r = u.g = u.b = u.a = 255;
            v.push_back(u);
        }
    };
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < cols;) {
            if (!covered[static_cast<std::size_t>(ty) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(tx)]) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < cols && covered[static_cast<std::size_t>(ty) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(tx)]) ++tx;
            quad(start * kTile, ty * kTile, tx * kTile, (ty + 1) * kTile);
        }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (v.empty()) return;
    const UiProgram& p = d.ui[kUiImage];
    glUseProgram(p.id);
    glUniform4f(p.toClip, 2 / w, 2 / h, -1, -1);  // GL pixels straight to clip space
    glUniform1i(p.image, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.uiCache.colour);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the cache holds premultiplied colour
    uploadUiVertices(d, v);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    ++d.stats.drawCalls;
}

}  // namespace sdlgl::detail
