// The interface's cache. Most frames the interface is what it was (a HUD whose countdown changes once a
// second, a menu), and drawing it again costs a software renderer more than the whole 3D scene: every
// panel, button face, text shadow and glyph blended in turn. So it is drawn into a texture of the
// window's size, only where a command changed since the last frame (a few scissored rectangles, each
// command compared with its own last vertices), and that texture is blended over the window once, on the
// tiles the interface covers. A frame where nothing changed does not touch the cache's framebuffer at all.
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

// Window pixels, y down: do two boxes overlap or nearly touch? Then they are drawn as one.
bool near(const Box& a, const Box& b) {
    constexpr float kGap = 8;
    return a.x0 <= b.x1 + kGap && b.x0 <= a.x1 + kGap && a.y0 <= b.y1 + kGap && b.y0 <= a.y1 + kGap;
}

float area(const Box& b) { return b.empty() ? 0 : (b.x1 - b.x0) * (b.y1 - b.y0); }

Box unionOf(Box a, const Box& b) {
    a.add(b);
    return a;
}

// Few rectangles, each drawn into on its own: boxes that overlap are joined, and while there are more
// than kMaxRects the pair whose join adds the least area is joined. A HUD whose speed and distance change
// every frame, at two corners of the window, is two small rectangles, not the whole window between them.
constexpr std::size_t kMaxRects = 4;
constexpr std::size_t kMaxBoxes = 64;  // past this, one box round them all

void joinBoxes(std::vector<Box>& boxes) {
    if (boxes.size() > kMaxBoxes) {
        Box all;
        for (const Box& b : boxes) all.add(b);
        boxes.assign(1, all);
        return;
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j)
                if (near(boxes[i], boxes[j])) {
                    boxes[i].add(boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
    }
    while (boxes.size() > kMaxRects) {
        std::size_t bi = 0, bj = 1;
        float best = 1e30f;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const float added = area(unionOf(boxes[i], boxes[j])) - area(boxes[i]) - area(boxes[j]);
                if (added < best) {
                    best = added;
                    bi = i;
                    bj = j;
                }
            }
        boxes[bi].add(boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace

void releaseUiCache(Renderer::Impl& d) {
    UiCache& c = d.uiCache;
    glDeleteFramebuffers(1, &c.fbo);
    glDeleteTextures(1, &c.colour);
    c = {};
}

bool ensureUiCache(Renderer::Impl& d, int width, int height) {
    UiCache& c = d.uiCache;
    if (c.fbo == 0 || c.width != width || c.height != height) {
        releaseUiCache(d);
        // Read texel for pixel: nearest is exact and the cheapest lookup there is.
        c.colour = makeTargetTexture(width, height, GL_NEAREST);
        glGenFramebuffers(1, &c.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.colour, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            releaseUiCache(d);
            d.uiCacheEnabled = false;
            d.report("cannot keep the interface in a texture; drawing it every frame");
            return false;
        }
        c.width = width;
        c.height = height;
    }
    return true;
}

std::vector<PixelRect> uiDirtyRects(const Renderer::Impl& d, const UiViewport& vp, int width, int height) {
    const UiCache& c = d.uiCache;
    const std::vector<PixelRect> all{{0, 0, width, height}};
    // Another number of commands: which is which cannot be told.
    if (!c.valid || c.ranges.size() != d.uiRanges.size() || c.keys != d.uiRangeKeys) return all;
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < d.uiRanges.size(); ++i) {
        const auto now = d.uiRanges[i], then = c.ranges[i];
        // A command of the same kind and texture whose vertices are the same draws the same pixels, at
        // whatever place in the stream its vertices now are.
        if (now.second - now.first == then.second - then.first &&
            std::memcmp(&d.uiVertices[now.first], &c.vertices[then.first], (now.second - now.first) * sizeof(UiVertex)) == 0)
            continue;
        boxes.push_back(boxOf(c.vertices, then, vp));   // where it was
        boxes.push_back(boxOf(d.uiVertices, now, vp));  // and where it is
    }
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.empty(); }), boxes.end());
    joinBoxes(boxes);
    std::vector<PixelRect> rects;
    for (const Box& b : boxes) {
        const PixelRect r = toPixels(b, width, height);
        if (!r.empty()) rects.push_back(r);
    }
    return rects;
}

void rememberUi(Renderer::Impl& d, int width, int height) {
    UiCache& c = d.uiCache;
    c.vertices = d.uiVertices;
    c.ranges = d.uiRanges;
    c.keys = d.uiRangeKeys;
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
