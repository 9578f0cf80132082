#pragma once
// A picture in memory: RGBA, 8 bits a channel, rows from the top. Pure data, no graphics API: the art
// generators fill it, a renderer uploads it, a screenshot reads into it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct ImageData {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes: r, g, b, a of each pixel, row after row, the top row first.
    std::vector<std::uint8_t> pixels;

    ImageData() = default;
    ImageData(int w, int h, Rgba8 fill = {0, 0, 0, 0})
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = fill.r;
            pixels[i + 1] = fill.g;
            pixels[i + 2] = fill.b;
            pixels[i + 3] = fill.a;
        }
    }

    bool empty() const { return width <= 0 || height <= 0; }
    // True when the pixel buffer holds exactly width * height pixels.
    bool valid() const {
        return width >= 0 && height >= 0 &&
               pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }

    // x and y must lie inside the image.
    std::size_t offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
    Rgba8 at(int x, int y) const {
        const std::size_t o = offset(x, y);
        return {pixels[o], pixels[o + 1], pixels[o + 2], pixels[o + 3]};
    }
    void set(int x, int y, Rgba8 c) {
        const std::size_t o = offset(x, y);
        pixels[o] = c.r;
        pixels[o + 1] = c.g;
        pixels[o + 2] = c.b;
        pixels[o + 3] = c.a;
    }

    friend bool operator==(const ImageData&, const ImageData&) = default;
};

}  // namespace eng
