#include "content/art/ui_images.hpp"

#include <algorithm>
#include <cmath>

#include "content/art/noise.hpp"

namespace art {

using eng::ImageData;

namespace {

constexpr float kPi = 3.14159265358979323846f;

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); }

// Signed distance from p to a rounded box centred at the origin with half size (hx, hy) and radius r.
float roundedBox(float px, float py, float hx, float hy, float r) {
    const float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Coverage of a shape from its signed distance (negative inside), one texel of soft edge.
float coverage(float d) { return clamp01(0.5f - d); }

template <class F>
ImageData shape(int w, int h, F&& f) {
    ImageData img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float lum = 1;
            const float a = f(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, lum);
            img.set(x, y, {byte(lum), byte(lum), byte(lum), byte(a)});
        }
    return img;
}

}  // namespace

SlicedImage uiCard(int radius) {
    radius = std::clamp(radius, 2, 256);
    const int size = radius * 2 + 8;
    const float c = static_cast<float>(size) * 0.5f;
    SlicedImage s;
    s.border = radius + 2;
    s.image = shape(size, size, [&](float x, float y, float&) {
        return coverage(roundedBox(x - c, y - c, c - 1, c - 1, static_cast<float>(radius)));
    });
    return s;
}

SlicedImage uiButton(int radius) {
    radius = std::clamp(radius, 4, 256);
    const int size = radius * 2 + 8;
    const float c = static_cast<float>(size) * 0.5f;
    const float lip = std::max(3.0f, static_cast<float>(radius) * 0.22f);
    SlicedImage s;
    s.border = radius + 2;
    s.image = shape(size, size, [&](float x, float y, float& lum) {
        const float d = roundedBox(x - c, y - c, c - 1, c - 1, static_cast<float>(radius));
        // The face is the shape raised by `lip`; below it shows the darker lip.
        const float face = roundedBox(x - c, y - c + lip * 0.5f, c - 1, c - 1 - lip * 0.5f, static_cast<float>(radius));
        const float t = clamp01(y / static_cast<float>(size));
        const float faceLum = 1.0f - 0.1f * t;
        // A thin highlight along the top inside edge.
        const float rim = smoothstep(-3.0f, -1.0f, face) * (1.0f - t) * 0.08f;
        lum = mix(0.68f, faceLum + rim, coverage(face));
        return coverage(d);
    });
    return s;
}

ImageData uiCircle(int size) {
    size = std::clamp(size, 4, 2048);
    const float c = static_cast<float>(size) * 0.5f;
    return shape(size, size, [&](float x, float y, float&) { return coverage(std::hypot(x - c, y - c) - (c - 1)); });
}

ImageData uiRing(int size, float thickness) {
    size = std::clamp(size, 4, 2048);
    const float c = static_cast<float>(size) * 0.5f;
    return shape(size, size, [&](float x, float y, float&) {
        const float r = std::hypot(x - c, y - c);
        return coverage(std::fabs(r - (c - 1 - thickness * 0.5f)) - thickness * 0.5f);
    });
}

ImageData uiLock(int size) {
    size = std::clamp(size, 16, 1024);
    const float s = static_cast<float>(size);
    return shape(size, size, [&](float x, float y, float&) {
        // Body: a rounded box in the lower part.
        const float body = roundedBox(x - s * 0.5f, y - s * 0.66f, s * 0.34f, s * 0.26f, s * 0.08f);
        // Shackle: the upper half of a ring.
        const float r = std::hypot(x - s * 0.5f, y - s * 0.4f);
        float shackle = std::fabs(r - s * 0.2f) - s * 0.065f;
        shackle = std::max(shackle, y - s * 0.45f);  // only down into the top of the body
        // Keyhole: a circle and a slot cut out of the body.
        const float hole = std::min(std::hypot(x - s * 0.5f, y - s * 0.62f) - s * 0.065f,
                                    roundedBox(x - s * 0.5f, y - s * 0.72f, s * 0.03f, s * 0.09f, s * 0.02f));
        const float lockShape = std::min(std::max(body, -hole), shackle);
        return coverage(lockShape);
    });
}

ImageData uiSpinner(int size) {
    size = std::clamp(size, 16, 1024);
    const float s = static_cast<float>(size), c = s * 0.5f;
    const int dots = 12;
    return shape(size, size, [&](float x, float y, float&) {
        float a = 0;
        for (int i = 0; i < dots; ++i) {
            const float ang = 2 * kPi * static_cast<float>(i) / static_cast<float>(dots);
            const float dx = c + std::cos(ang) * s * 0.36f, dy = c - std::sin(ang) * s * 0.36f;
            const float rad = s * (0.05f + 0.045f * (1.0f - static_cast<float>(i) / dots));
            const float fade = 1.0f - 0.85f * static_cast<float>(i) / static_cast<float>(dots);
            a = std::max(a, coverage(std::hypot(x - dx, y - dy) - rad) * fade);
        }
        return a;
    });
}

}  // namespace art
