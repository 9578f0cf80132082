/*
 * Turns a square grid of heights into what can be drawn: a triangle mesh and a four-channel splat
 * map. terrainMesh picks a subset of grid points but takes its slopes from the full grid.
 * paintSplat samples height, slope and noise at each texel and shares out a total weight of one
 * among the four layers. Both start with usable, which the later divisions and indexing rely on,
 * and return an empty result when it fails.
 */
#include "backends/sdl_gl/bridge/terrain_art.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sdlgl {

namespace {

// Two points a side is the least that has a cell, and spacings divide by resolution - 1. The
// product is taken in size_t so that a large resolution does not overflow int.
bool usable(const eng::TerrainData& d) {
    return d.resolution >= 2 && d.size.x > 0 && d.size.z > 0 &&
           d.heights.size() >= static_cast<std::size_t>(d.resolution) * static_cast<std::size_t>(d.resolution);
}

float smoothstep(float a, float b, float x) {
    // Gives 0 up to a, 1 from b on, and 0.5 halfway. The two edges must differ, since their
    // distance is the divisor.
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Smooth value noise on a lattice of integer points, 0..1.
float hash(int x, int y) {
    // Unsigned arithmetic wraps by definition, so negative lattice points and large products are
    // well defined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}
float valueNoise(float x, float y) {
    // floor, not a plain cast, so that negative coordinates land in the cell to their left: -0.25
    // gives cell -1 and fraction 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // The easing has zero slope at 0 and 1, so neighbouring cells meet without a visible crease.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = hash(ix, iy) + (hash(ix + 1, iy) - hash(ix, iy)) * tx;
    const float b = hash(ix, iy + 1) + (hash(ix + 1, iy + 1) - hash(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

// The ground's normal at local (x, z), from the heights around it.
eng::Vec3 normalAt(const eng::TerrainData& d, float x, float z) {
    // One grid spacing to each side gives a central difference, hence the division by twice the
    // spacing below.
    const float sx = d.size.x / static_cast<float>(d.resolution - 1);
    const float sz = d.size.z / static_cast<float>(d.resolution - 1);
    const float dx = d.heightAt(x + sx, z) - d.heightAt(x - sx, z);
    const float dz = d.heightAt(x, z + sz) - d.heightAt(x, z - sz);
    return eng::Vec3{-dx / (2 * sx), 1, -dz / (2 * sz)}.normalized();
}

}  // namespace

eng::MeshData terrainMesh(const eng::TerrainData& d, int maxCells) {
    eng::MeshData m;
    if (!usable(d)) return m;
    const int n = d.resolution;
    // Division rounded up, so the limit is never exceeded: 97 points and 48 cells give step 2,
    // while 98 points give step 3 and 33 cells. A limit under 1 counts as 1.
    const int step = std::max(1, (n - 1 + std::max(maxCells, 1) - 1) / std::max(maxCells, 1));
    // The grid points used: every step-th, and the last one.
    std::vector<int> at;
    // When the step does not divide the grid evenly, the last cell is narrower than the others.
    for (int i = 0; i < n - 1; i += step) at.push_back(i);
    at.push_back(n - 1);
    const int k = static_cast<int>(at.size());
    const float sx = d.size.x / static_cast<float>(n - 1), sz = d.size.z / static_cast<float>(n - 1);
    // Heights are stored row by row, i along x and j along z. Clamping lets the slope code ask for
    // neighbours beyond the border.
    auto h = [&](int i, int j) {
        i = std::clamp(i, 0, n - 1);
        j = std::clamp(j, 0, n - 1);
        return d.heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
    };
    m.vertices.reserve(static_cast<std::size_t>(k) * static_cast<std::size_t>(k));
    for (int jj = 0; jj < k; ++jj)
        for (int ii = 0; ii < k; ++ii) {
            const int i = at[static_cast<std::size_t>(ii)], j = at[static_cast<std::size_t>(jj)];
            eng::MeshVertex v;
            v.position = {sx * static_cast<float>(i), h(i, j), sz * static_cast<float>(j)};
            // The slope from the full grid's neighbours: the light stays as smooth as the ground.
            const float dx = (h(i + 1, j) - h(i - 1, j)) / (sx * static_cast<float>(std::min(i + 1, n - 1) - std::max(i - 1, 0)));
            // The divisor follows the same clamping as h: two spacings inside the grid, one at its
            // border.
            const float dz = (h(i, j + 1) - h(i, j - 1)) / (sz * static_cast<float>(std::min(j + 1, n - 1) - std::max(j - 1, 0)));
            v.normal = eng::Vec3{-dx, 1, -dz}.normalized();
            v.uv = {static_cast<float>(i) / static_cast<float>(n - 1), static_cast<float>(j) / static_cast<float>(n - 1)};
            m.vertices.push_back(v);
        }
    m.indices.reserve(static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(k - 1) * 6);
    const auto w = static_cast<std::uint32_t>(k);
    for (std::uint32_t j = 0; j + 1 < w; ++j)
        for (std::uint32_t i = 0; i + 1 < w; ++i) {
            // Counter-clockwise seen from above (+y): along +z first, then +x.
            const std::uint32_t p = j * w + i, q = p + w;
            m.indices.insert(m.indices.end(), {p, q, p + 1, p + 1, q, q + 1});
        }
    m.recomputeBounds();
    return m;
}

eng::ImageData paintSplat(const eng::TerrainData& d, int size) {
    if (!usable(d) || size < 2) return {};
    float lo = d.heights.front(), hi = lo;
    for (float v : d.heights) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Flat ground has no range; the floor avoids dividing by zero and leaves its height at 0.
    const float range = std::max(hi - lo, 1e-3f);
    eng::ImageData img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampled at texel centres: over 512 m with 256 texels, texel 0 reads at 1 m.
            const float lx = d.size.x * (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float lz = d.size.z * (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float height = (d.heightAt(lx, lz) - lo) / range;
            const float slope = 1 - normalAt(d, lx, lz).y;  // 0 flat .. 1 vertical
            // Patches about 60 m across, with a finer ragged edge.
            const float patch = valueNoise(lx / 60, lz / 60) * 0.75f + valueNoise(lx / 13, lz / 13) * 0.25f;
            // Rock begins at a slope of about 28 degrees and is complete at about 46.
            const float rock = smoothstep(0.12f, 0.3f, slope);
            // The noise shifts the height threshold by up to 0.1 either way, which breaks up a
            // straight contour line.
            const float high = smoothstep(0.55f, 0.85f, height + (patch - 0.5f) * 0.2f) * (1 - rock);
            // Each layer takes its share from what the earlier ones left, so the four weights add
            // up to one; the max below absorbs rounding.
            const float soft = smoothstep(0.58f, 0.72f, patch) * (1 - rock - high) * (1 - height);
            const float base = std::max(0.0f, 1 - rock - high - soft);
            // Adding 0.5 rounds to nearest: 0.5 becomes 128.
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            img.set(x, y, {byte(base), byte(soft), byte(high), byte(rock)});
        }
    return img;
}

}  // namespace sdlgl
