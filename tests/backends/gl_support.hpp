#pragma once
// Shared by the rendering tests: a hidden window (SDL's offscreen driver through EGL first, so it runs
// on a machine without any display, then SDL's default), simple shapes, and pixel helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl_gl/renderer.hpp"
#include "backends/sdl_gl/window.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace gltest {

inline std::unique_ptr<sdlgl::Window> openHidden(int w, int h, bool gles, std::string& why) {
    std::vector<std::string> drivers;
    if (const char* forced = std::getenv("SDL_VIDEODRIVER"); forced && *forced)
        drivers.push_back("");  // as the environment says
    else
        drivers = {"offscreen", ""};
    for (const std::string& driver : drivers) {
        sdlgl::WindowOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        o.vsync = false;
        o.msaaSamples = 0;
        o.preferGles = gles;
        o.videoDriver = driver;
        std::string error;
        if (auto win = sdlgl::Window::open(o, error)) return win;
        why += (why.empty() ? "" : "; ") + error;
    }
    return nullptr;
}

// A box from -half to +half, flat-shaded, counter-clockwise from outside, in one colour.
inline eng::MeshData box(eng::Vec3 half, eng::Rgba8 colour = {255, 255, 255, 255}) {
    eng::MeshData m;
    // Each face: its normal and two axes in it with u x v = normal.
    const eng::Vec3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                   {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const auto& f : faces) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : s) {
            const eng::Vec3 p = f[0] + f[1] * c[0] + f[2] * c[1];
            m.vertices.push_back({p.mul(half), f[0], {(c[0] + 1) / 2, (c[1] + 1) / 2}, colour});
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m.recomputeBounds();
    return m;
}

// A flat square at y = 0 from -half to +half in x and z, facing up, uv 0..1 along +x and +z.
inline eng::MeshData ground(float half, int cells = 4) {
    eng::MeshData m;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cells), v = static_cast<float>(j) / static_cast<float>(cells);
            m.vertices.push_back({{-half + 2 * half * u, 0, -half + 2 * half * v}, {0, 1, 0}, {u, v}, {255, 255, 255, 255}});
        }
    const auto w = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(cells); ++j)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cells); ++i) {
            const std::uint32_t p = j * w + i, q = p + w;
            m.indices.insert(m.indices.end(), {p, q, p + 1, p + 1, q, q + 1});
        }
    m.recomputeBounds();
    return m;
}

inline eng::ImageData checker(int size, int cells, eng::Rgba8 a, eng::Rgba8 b) {
    eng::ImageData img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.set(x, y, ((x * cells / size) + (y * cells / size)) % 2 ? b : a);
    return img;
}

struct Mean {
    double r = 0, g = 0, b = 0;
};
// Mean colour of a rectangle of pixels.
inline Mean mean(const eng::ImageData& img, int x0, int y0, int w, int h) {
    Mean m;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const eng::Rgba8 c = img.at(x, y);
            m.r += c.r;
            m.g += c.g;
            m.b += c.b;
        }
    const double n = static_cast<double>(w) * h;
    return {m.r / n, m.g / n, m.b / n};
}

inline int differingPixels(const eng::ImageData& a, const eng::ImageData& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const eng::Rgba8 p = a.at(x, y), q = b.at(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 6 ? 1 : 0;
        }
    return n;
}

}  // namespace gltest
