/*
 * Paints images texel by texel, mostly from seeded noise. A noise texture first clamps its size,
 * then computes whole fields of noise, and last mixes colours for each texel; px() turns the float
 * colour into bytes. Road variants share one painter and differ in palette and paint strength, and
 * one routine paints the leaves for both the plain and the tree texture. splatMap uses no noise:
 * it turns a caller's weights into four bytes that add up to 255.
 */
#include "content/art/textures.hpp"

#include <algorithm>
#include <cmath>

#include "content/art/noise.hpp"

namespace art {

using eng::ImageData;
using eng::Rgba8;

namespace {

// A colour on a 0 to 255 scale. It may rise above 255 while shades are multiplied in; px() clamps
// it at the end.
struct C3 {
    float r, g, b;
    C3 operator*(float s) const { return {r * s, g * s, b * s}; }
    C3 operator+(const C3& o) const { return {r + o.r, g + o.g, b + o.b}; }
};

C3 lerp(const C3& a, const C3& b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }

// Adding 0.5 makes the truncating cast round: 127.6 becomes 128.1, then 128. The clamp comes
// before the cast, because converting an out-of-range float to a byte is undefined.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

Rgba8 px(const C3& c, float a = 255) { return {byte(c.r), byte(c.g), byte(c.b), byte(a)}; }

// Fills the image from f(x, y) with x, y in texels.
template <class F>
ImageData generate(int w, int h, F&& f) {
    ImageData img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set(x, y, f(x, y));
    return img;
}

// Call it before building a field, so that fields and image have the same size. The result can
// differ from what was asked: 0 gives 4.
int sanitize(int size) { return std::clamp(size, 4, 4096); }

// Centred on zero, from -0.5 up to 0.5, so a factor of 1 + grain * 0.08 varies brightness by 4%
// either way. The XOR keeps this pattern apart from the speckles, which hash the same texel with
// nearby seeds.
float grain(int x, int y, std::uint32_t seed) { return hashUnit(x, y, seed ^ 0xA511E9B3U) - 0.5f; }

}  // namespace

ImageData sandTexture(std::uint32_t seed, int size) {
    size = sanitize(size);
    const C3 light{236, 210, 156}, dark{206, 172, 116};
    const Field broadF = fbmField(size, 4, 4, seed, 4), warpF = fbmField(size, 3, 3, seed + 9, 2);
    return generate(size, size, [&](int x, int y) {
        const float broad = broadF.at(x, y);
        // Wind ripples: bands across y, bent by noise; whole waves per tile so it wraps.
        const float warp = warpF.at(x, y);
        const float phase = (static_cast<float>(y) / static_cast<float>(size) + 0.18f * warp) * 2 * 3.14159265f * 9;
        const float ripple = 0.5f + 0.5f * std::sin(phase + 0.6f * std::sin(phase * 0.5f));
        // Stretches the contrast about the middle, then lets a ripple add up to 0.18: broad 0.5
        // stays 0.5 in a trough and gives 0.68 on a crest.
        C3 c = lerp(dark, light, std::clamp(broad * 1.2f - 0.1f + ripple * 0.18f, 0.0f, 1.0f));
        c = c * (1.0f + grain(x, y, seed) * 0.08f);
        // A few darker grains.
        if (hashUnit(x, y, seed + 3) > 0.985f) c = c * 0.85f;
        return px(c);
    });
}

ImageData grassTexture(std::uint32_t seed, int size) {
    size = sanitize(size);
    const C3 deep{70, 142, 48}, fresh{124, 190, 72}, dry{170, 186, 90};
    const Field patchF = fbmField(size, 4, 4, seed, 4), dryF = fbmField(size, 2, 2, seed + 5, 3);
    // Blades: noise stretched along y gives short streaks.
    const Field bladeF = fbmField(size, 40, 20, seed + 11, 2, 0.67f);
    return generate(size, size, [&](int x, int y) {
        const float patches = patchF.at(x, y);
        const float dryness = dryF.at(x, y);
        const float blades = bladeF.at(x, y);
        C3 c = lerp(deep, fresh, std::clamp(patches * 1.3f - 0.15f, 0.0f, 1.0f));
        c = lerp(c, dry, smoothstep(0.55f, 0.8f, dryness) * 0.5f);
        c = c * (0.86f + blades * 0.26f + grain(x, y, seed) * 0.06f);
        // Rare tiny flowers.
        const std::uint32_t h = hash32(x / 2, y / 2, seed + 77);
        // The hash was taken of x / 2 and y / 2, so a flower covers a block of 2 by 2 texels. The
        // low ten bits are zero for about one block in 1024, some 16 in an image of 256 by 256,
        // and the next bit picks the colour.
        if ((h & 1023U) == 0) c = (h & 1024U) ? C3{250, 246, 220} : C3{250, 214, 60};
        return px(c);
    });
}

ImageData rockTexture(std::uint32_t seed, int size) {
    size = sanitize(size);
    const C3 base{132, 124, 116}, light{170, 162, 150}, crack{78, 72, 68};
    const Field noiseF = fbmField(size, 5, 5, seed, 5);
    const CellField cells = cellField(size, 6, seed + 2);
    return generate(size, size, [&](int x, int y) {
        const float n = noiseF.at(x, y);
        const float edge = cells.edge(x, y);  // small near the boundary between two cells
        const float face = static_cast<float>(cells.id[cells.index(x, y)] & 255U) / 255.0f;
        C3 c = lerp(base, light, std::clamp(n * 1.1f - 0.2f + face * 0.25f, 0.0f, 1.0f));
        // Strata: faint horizontal bands.
        c = c * (0.95f + 0.05f * std::sin(static_cast<float>(y) / static_cast<float>(size) * 2 * 3.14159265f * 7 + n * 4));
        // Cracks only here and there, so the rock does not read as paving.
        const float crackDepth = smoothstep(0.45f, 0.7f, n + face * 0.3f);
        // The inner lerp is the colour at the bottom of a crack; the outer one fades back to plain
        // rock by an edge of 0.05. Where crackDepth is 0 both ends are the same colour and no
        // crack shows.
        c = lerp(lerp(c, crack, crackDepth), c, smoothstep(0.0f, 0.05f, edge));
        c = c * (1.0f + grain(x, y, seed) * 0.1f);
        return px(c);
    });
}

ImageData snowTexture(std::uint32_t seed, int size) {
    size = sanitize(size);
    const C3 shadow{214, 226, 244}, bright{250, 252, 255};
    const Field noiseF = fbmField(size, 4, 4, seed, 4);
    return generate(size, size, [&](int x, int y) {
        const float n = noiseF.at(x, y);
        C3 c = lerp(shadow, bright, smoothstep(0.25f, 0.75f, n));
        c = c * (1.0f + grain(x, y, seed) * 0.03f);
        if (hashUnit(x, y, seed + 5) > 0.994f) c = {255, 255, 255};  // sparkle
        return px(c);
    });
}

ImageData iceTexture(std::uint32_t seed, int size) {
    size = sanitize(size);
    const C3 deep{150, 198, 226}, pale{208, 234, 246}, line{244, 250, 255};
    const Field noiseF = fbmField(size, 3, 3, seed, 4);
    const CellField cells = cellField(size, 5, seed + 1);
    return generate(size, size, [&](int x, int y) {
        const float n = noiseF.at(x, y);
        C3 c = lerp(deep, pale, smoothstep(0.2f, 0.8f, n));
        // The line colour comes first, since edge is 0 on the border between cells: the blend is 0
        // there and 1 from 0.03 on.
        c = lerp(line, c, smoothstep(0.0f, 0.03f, cells.edge(x, y)));  // white cracks
        c = c * (1.0f + grain(x, y, seed) * 0.03f);
        return px(c);
    });
}

namespace {

struct RoadPaint {
    C3 surfaceDark, surfaceLight, shoulder, edge, centre;
    float lineStrength;  // 1 fresh paint, lower for faded
};

ImageData road(std::uint32_t seed, int size, const RoadPaint& p) {
    size = sanitize(size);
    const RoadMarkings m = kRoadMarkings;
    const Field noiseF = fbmField(size, 4, 4, seed, 4), gravelF = fbmField(size, 16, 16, seed + 4, 2);
    const Field wearF = fbmField(size, 32, 32, seed + 6, 2);
    return generate(size, size, [&](int x, int y) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        const float n = noiseF.at(x, y);
        C3 c = lerp(p.surfaceDark, p.surfaceLight, std::clamp(n * 1.2f - 0.1f, 0.0f, 1.0f));
        // Worn tracks down each lane: a touch darker where wheels run.
        const float lane = std::fabs(std::fmod(u * 2.0f, 1.0f) - 0.5f);  // 0 mid-lane
        // Full strength for lane from 0.2 to 0.26, fading out at 0.12 and 0.34. In the left lane
        // that makes two tracks, around u = 0.135 and 0.365. The second call has its edges
        // reversed to get a falling ramp, as do the line masks below.
        const float track = smoothstep(0.12f, 0.2f, lane) * smoothstep(0.34f, 0.26f, lane);
        c = c * (1.0f - 0.06f * track);
        c = c * (1.0f + grain(x, y, seed) * 0.16f);
        if (hashUnit(x, y, seed + 8) > 0.97f) c = c * 1.25f;  // aggregate speckles
        const float dist = std::min(u, 1.0f - u);
        // Gravel replaces the surface colour outright, so tracks and speckles do not show on the
        // shoulder. The lines are painted afterwards, over either.
        if (dist < m.shoulder) {
            const float g = gravelF.at(x, y);
            c = p.shoulder * (0.88f + 0.24f * g + grain(x, y, seed + 1) * 0.1f);
        }
        // Paint with ragged, worn edges.
        const float wear = wearF.at(x, y);
        // Wear takes away up to a quarter of the paint. A lineStrength of 0 removes both the edge
        // lines and the centre dashes.
        const float paint = p.lineStrength * (0.75f + 0.25f * smoothstep(0.15f, 0.45f, wear));
        const float aa = 1.0f / static_cast<float>(size);
        // The line starts at the shoulder and is edgeLine wide, with a ramp of one texel on either
        // side against jagged edges.
        const float inEdge = smoothstep(m.shoulder - aa, m.shoulder, dist) *
                             smoothstep(m.shoulder + m.edgeLine + aa, m.shoulder + m.edgeLine, dist);
        c = lerp(c, p.edge, inEdge * paint);
        const float inCentre = smoothstep(m.centreLine * 0.5f + aa, m.centreLine * 0.5f, std::fabs(u - 0.5f));
        // One dash a tile, from v = 0 to dashFraction, with ends that fade over 0.02; the rest of
        // the tile is the gap.
        const float dash = smoothstep(0.0f, 0.02f, v) * smoothstep(m.dashFraction, m.dashFraction - 0.02f, v);
        c = lerp(c, p.centre, inCentre * dash * paint);
        return px(c);
    });
}

}  // namespace

ImageData asphaltRoadTexture(std::uint32_t seed, int size) {
    return road(seed, size, {{66, 68, 74}, {92, 94, 100}, {186, 168, 132}, {245, 245, 240}, {255, 196, 30}, 1.0f});
}

ImageData iceRoadTexture(std::uint32_t seed, int size) {
    return road(seed, size, {{196, 214, 228}, {226, 236, 244}, {240, 246, 252}, {255, 255, 255}, {250, 214, 90}, 0.7f});
}

// Same palette as asphaltRoadTexture with the paint at 0, so for the same seed and size the two
// match except for the lines.
ImageData bareAsphaltRoadTexture(std::uint32_t seed, int size) {
    return road(seed, size, {{66, 68, 74}, {92, 94, 100}, {186, 168, 132}, {245, 245, 240}, {255, 196, 30}, 0.0f});
}

ImageData bareIceRoadTexture(std::uint32_t seed, int size) {
    return road(seed, size, {{196, 214, 228}, {226, 236, 244}, {240, 246, 252}, {255, 255, 255}, {250, 214, 90}, 0.0f});
}

ImageData barkTexture(std::uint32_t seed, int size) {
    size = sanitize(size);
    const C3 dark{84, 58, 38}, light{138, 100, 66};
    // Ridges run up the trunk: noise stretched along y.
    const Field ridgeF = fbmField(size, 24, 4, seed, 2, 0.43f), broadF = fbmField(size, 3, 3, seed + 2, 3);
    return generate(size, size, [&](int x, int y) {
        const float ridges = ridgeF.at(x, y);
        const float broad = broadF.at(x, y);
        C3 c = lerp(dark, light, std::clamp(ridges * 1.3f - 0.2f + (broad - 0.5f) * 0.4f, 0.0f, 1.0f));
        c = c * (1.0f + grain(x, y, seed) * 0.1f);
        return px(c);
    });
}

namespace {

void leavesInto(ImageData& img, int x0, int w, int h, LeafStyle style, std::uint32_t seed) {
    C3 a, b, gap;
    switch (style) {
        case LeafStyle::Ice: a = {176, 210, 206}; b = {236, 246, 250}; gap = {120, 160, 166}; break;
        case LeafStyle::Desert: a = {122, 134, 52}; b = {176, 170, 84}; gap = {76, 82, 36}; break;
        case LeafStyle::Grassy:
        default: a = {58, 132, 44}; b = {116, 184, 64}; gap = {36, 84, 30}; break;
    }
    // Square fields as wide as the strip; a strip taller than wide repeats them downwards.
    const CellField cells = cellField(w, 10, seed);
    const Field noiseF = fbmField(w, 3, 3, seed + 1, 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows past w start again at the top of the field, which joins up because the field
            // wraps: with w = 256, row 256 reads row 0. The grain below takes y itself, so it
            // differs between repeats.
            const int fy = y % w;
            const std::size_t k = cells.index(x, fy);
            const float shadeT = static_cast<float>(cells.id[k] & 255U) / 255.0f;
            const float n = noiseF.at(x, fy);
            C3 c = lerp(a, b, std::clamp(shadeT * 0.6f + n * 0.6f - 0.1f, 0.0f, 1.0f));
            // Each leaf a little lighter in its middle, darker between leaves.
            c = c * (1.08f - 0.25f * std::clamp(cells.nearest[k], 0.0f, 1.0f));
            c = lerp(gap, c, smoothstep(0.0f, 0.08f, cells.edge(x, fy)));
            c = c * (1.0f + grain(x, y, seed) * 0.06f);
            img.set(x0 + x, y, px(c));
        }
    }
}

}  // namespace

ImageData leavesTexture(LeafStyle style, std::uint32_t seed, int size) {
    size = sanitize(size);
    ImageData img(size, size);
    leavesInto(img, 0, size, size, style, seed);
    return img;
}

ImageData treeTexture(LeafStyle style, std::uint32_t seed, int size) {
    size = sanitize(size);
    ImageData img(size, size);
    // Bark is made at full size and half of it is dropped, so that the ridges keep the width they
    // have in barkTexture.
    const ImageData bark = barkTexture(seed, size);
    // Left half: the bark texture's left half (it tiles in y, which is all the trunk needs).
    const int half = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < half; ++x) img.set(x, y, bark.at(x, y));
    // Ice trees have a frosted bark.
    if (style == LeafStyle::Ice) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < half; ++x) {
                Rgba8 c = img.at(x, y);
                c = {byte(mix(c.r, 220, 0.45f)), byte(mix(c.g, 226, 0.45f)), byte(mix(c.b, 232, 0.45f)), 255};
                img.set(x, y, c);
            }
    }
    // size - half, not half, so that an odd size leaves no column unpainted: 5 splits into 2 and
    // 3.
    ImageData leaves(size - half, size);
    leavesInto(leaves, 0, size - half, size, style, seed + 100);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size - half; ++x) img.set(half + x, y, leaves.at(x, y));
    return img;
}

ImageData waterTexture(std::uint32_t seed, int size) {
    size = sanitize(size);
    const C3 deep{34, 128, 156}, mid{58, 170, 186}, crest{190, 240, 240};
    const Field noiseF = fbmField(size, 3, 3, seed, 4);
    const CellField big = cellField(size, 6, seed + 1), small = cellField(size, 11, seed + 2);
    return generate(size, size, [&](int x, int y) {
        const float n = noiseF.at(x, y);
        C3 c = lerp(deep, mid, smoothstep(0.2f, 0.8f, n));
        const float lines = (1.0f - smoothstep(0.0f, 0.08f, big.edge(x, y))) * 0.7f +
                            (1.0f - smoothstep(0.0f, 0.06f, small.edge(x, y))) * 0.35f;
        // Where a big and a small line cross the sum is 1.05, hence the clamp; the 0.8 lets some
        // water colour through even there.
        c = lerp(c, crest, std::clamp(lines, 0.0f, 1.0f) * 0.8f);
        return px(c);
    });
}

ImageData solidTexture(Rgba8 colour, int size) { return ImageData(std::max(size, 1), std::max(size, 1), colour); }

ImageData splatMap(int width, int height, const SplatWeights& weights) {
    ImageData img(std::max(width, 1), std::max(height, 1));
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(img.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(img.height);
            std::array<float, 4> w = weights ? weights(u, v) : std::array<float, 4>{1, 0, 0, 0};
            float sum = 0;
            // Clears negative weights in place while adding up, so a negative one cannot lower the
            // sum.
            for (float& f : w) sum += (f = std::max(f, 0.0f));
            if (sum <= 0) {
                w = {1, 0, 0, 0};
                sum = 1;
            }
            // Round the first three, give the rest to the fourth, so the total is exactly 255.
            int r[4];
            int used = 0;
            for (int i = 0; i < 3; ++i) {
                r[i] = static_cast<int>(std::lround(w[static_cast<std::size_t>(i)] / sum * 255.0f));
                // Rounding up can overshoot: weights 1, 1, 0, 0 give 127.5 twice, so 128 and 128.
                // The second is cut to 127; otherwise the fourth would be -1 and wrap to 255 as a
                // byte.
                r[i] = std::min(r[i], 255 - used);
                used += r[i];
            }
            r[3] = 255 - used;
            img.set(x, y, {static_cast<std::uint8_t>(r[0]), static_cast<std::uint8_t>(r[1]),
                           static_cast<std::uint8_t>(r[2]), static_cast<std::uint8_t>(r[3])});
        }
    }
    return img;
}

}  // namespace art
