#include "content/art/app_icon.hpp"

#include <algorithm>
#include <cmath>

#include "content/art/textures.hpp"

namespace art {

namespace {

struct C3 {
    float r = 0, g = 0, b = 0;
};

C3 mix(C3 a, C3 b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
C3 of(int hex) { return {static_cast<float>((hex >> 16) & 255), static_cast<float>((hex >> 8) & 255), static_cast<float>(hex & 255)}; }

// The texel at (u, v) of a tiled image, both wrapping.
C3 texel(const eng::ImageData& img, float u, float v) {
    const int x = static_cast<int>(std::floor((u - std::floor(u)) * static_cast<float>(img.width))) % img.width;
    const int y = static_cast<int>(std::floor((v - std::floor(v)) * static_cast<float>(img.height))) % img.height;
    const eng::Rgba8 c = img.at(x, y);
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

bool inRoundedBox(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const float cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

constexpr float kHorizon = 0.47f;     // of the icon's height, from the top
constexpr float kRoadHalf = 0.46f;    // the road's half width at the bottom edge, of the icon's width
constexpr float kTexelsAlong = 0.9f;  // road texture repeats per unit of depth

// The red truck's paint and the shared parts' colours (content/art/trucks.cpp).
const C3 kCab = of(0xe42c26), kCabDark = of(0xaa1a18), kChassis = of(0x2e2e34), kGlass = of(0x344a62);
const C3 kGlassShine = of(0x78a0c4), kTail = of(0xdc1e1e), kDeckA = of(0xb07c48), kDeckB = of(0x9c6a3c);
const C3 kTyre = of(0x18181c), kAmber = of(0xffa81e);
// The sky of an evening level: deep blue above, the game's orange-gold at the horizon.
const C3 kSkyTop = of(0x1c2a48), kSkyLow = of(0x6c6c86), kGlow = of(0xffb01f);

class Scene {
public:
    explicit Scene(std::uint32_t seed) : road_(asphaltRoadTexture(seed, 128)), grass_(grassTexture(seed, 128)) {}

    // The colour at (x, y), both 0..1 from the top left.
    C3 at(float x, float y) const {
        C3 c = ground(x, y);
        truck(x, y, c);
        return c;
    }

private:
    C3 ground(float x, float y) const {
        if (y < kHorizon) {
            const float t = y / kHorizon;
            const C3 sky = mix(kSkyTop, kSkyLow, t);
            return mix(sky, kGlow, std::pow(t, 6.0f) * 0.85f);
        }
        // Depth along the ground grows as the row nears the horizon; far away fades into the glow.
        const float below = std::max(y - kHorizon, 1e-4f) / (1 - kHorizon);
        const float depth = 1 / below;
        const float half = kRoadHalf * below;
        const float across = (x - 0.5f) / half;  // -1..1 on the road
        C3 c;
        if (std::fabs(across) <= 1)
            c = texel(road_, 0.5f + across * 0.5f, depth * kTexelsAlong);
        else
            c = mix(texel(grass_, (x - 0.5f) * depth * 2.5f, depth * 1.2f), of(0x2c5a22), 0.25f);
        const float fog = 1 - std::exp(-(depth - 1) * 0.16f);
        return mix(c, mix(kSkyLow, kGlow, 0.55f), std::clamp(fog, 0.0f, 1.0f));
    }

    // From behind, on the road's near half: its shadow, wheels, bumper and tail lamps, the deck's end,
    // a crate lashed on the deck and the cab's back over it.
    static void truck(float x, float y, C3& c) {
        const float dx = (x - 0.5f) / 0.24f, dy = (y - 0.815f) / 0.028f;
        if (dx * dx + dy * dy < 1) c = mix(c, of(0x101014), 0.6f);
        if (inRoundedBox(x, y, 0.305f, 0.36f, 0.695f, 0.52f, 0.035f)) {
            c = y < 0.375f ? kCabDark : kCab;
            if (inRoundedBox(x, y, 0.37f, 0.39f, 0.63f, 0.465f, 0.015f))
                c = (x - 0.37f) + (0.465f - y) < 0.07f ? kGlassShine : kGlass;
            if (inRoundedBox(x, y, 0.33f, 0.365f, 0.36f, 0.38f, 0.006f) || inRoundedBox(x, y, 0.64f, 0.365f, 0.67f, 0.38f, 0.006f))
                c = kAmber;
        }
        for (const float x0 : {0.29f, 0.63f})
            if (inRoundedBox(x, y, x0, 0.66f, x0 + 0.08f, 0.815f, 0.02f)) c = kTyre;
        if (inRoundedBox(x, y, 0.29f, 0.605f, 0.71f, 0.645f, 0.006f)) c = kDeckB;
        if (inRoundedBox(x, y, 0.3f, 0.645f, 0.7f, 0.71f, 0.01f)) {
            c = kChassis;
            for (const float x0 : {0.315f, 0.625f})
                if (inRoundedBox(x, y, x0, 0.66f, x0 + 0.06f, 0.69f, 0.008f)) c = kTail;
        }
        if (inRoundedBox(x, y, 0.355f, 0.46f, 0.645f, 0.605f, 0.008f)) {
            // Planks across, with dark seams and a frame round the crate.
            const int plank = static_cast<int>((y - 0.46f) / 0.029f);
            c = plank % 2 ? kDeckA : kDeckB;
            const bool seam = std::fmod(y - 0.46f, 0.029f) < 0.004f;
            const bool frame = x < 0.37f || x > 0.63f || y < 0.472f || y > 0.593f;
            if (seam || frame) c = mix(c, kChassis, 0.45f);
            // The strap over it.
            if (std::fabs(x - 0.5f) < 0.012f) c = of(0xffb01f);
        }
    }

    eng::ImageData road_, grass_;
};

}  // namespace

eng::ImageData appIcon(int size, std::uint32_t seed) {
    size = std::clamp(size, 16, 1024);
    const Scene scene(seed);
    eng::ImageData img(size, size);
    // Four by four samples a pixel: smooth edges at any size.
    constexpr int kSamples = 4;
    const float pixel = 1.0f / static_cast<float>(size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            C3 sum;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) * pixel;
                    const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) * pixel;
                    const C3 c = scene.at(x, y);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                }
            constexpr float n = kSamples * kSamples;
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
            img.set(px, py, {byte(sum.r / n), byte(sum.g / n), byte(sum.b / n), 255});
        }
    return img;
}

}  // namespace art
