/*
 * Turns height functions and polylines into ground meshes, and assembles a complete valley from
 * them. The mesh functions share no state: they write vertices in rows and then join neighbouring
 * rows by index, so the vertex order and the index arithmetic must change together. waterPlane
 * reuses the terrain grid with a constant height. The valley settles its road path first, because
 * its height function measures the distance to that path to flatten the ground around it. The
 * splat map then samples the finished height function and path, so the painted layers follow the
 * same ground.
 */
#include "content/art/landscape.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/art/noise.hpp"
#include "content/art/textures.hpp"

namespace art {

using eng::MeshData;
using eng::MeshVertex;
using eng::Vec2;
using eng::Vec3;

namespace {
constexpr float kPi = 3.14159265358979323846f;

Vec3 flat(const Vec3& v) { return Vec3{v.x, 0, v.z}; }
}  // namespace

MeshData roadRibbon(const std::vector<Vec3>& rawPath, const RoadRibbonOptions& o) {
    MeshData m;
    std::vector<Vec3> path;
    for (const Vec3& p : rawPath) {
        // Distance is measured in x-z only, so a point straight above the last one is dropped too.
        // Without this a segment could have no horizontal direction, and the left vector below
        // would be undefined.
        if (path.empty() || flat(p - path.back()).length() > 1e-4f) path.push_back(p);
    }
    if (path.size() < 2) return m;
    const std::size_t n = path.size();
    const float half = o.width * 0.5f;
    float along = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Uses the full 3D length, climbs included, so the texture is not stretched on slopes.
        if (i > 0) along += (path[i] - path[i - 1]).length();
        const Vec3 dPrev = i > 0 ? flat(path[i] - path[i - 1]).normalized() : flat(path[1] - path[0]).normalized();
        // The end points have one neighbour and use its direction for both sides, which makes
        // their mitre factor 1 and leaves the ends cut square.
        const Vec3 dNext = i + 1 < n ? flat(path[i + 1] - path[i]).normalized() : dPrev;
        Vec3 fwd = (dPrev + dNext).normalized();
        if (fwd.length() < 0.5f) fwd = dNext;  // a U-turn in one point: fall back to the next direction
        const Vec3 left = Vec3{0, 1, 0}.cross(fwd).normalized();
        // Mitre: widen the corner by 1 / cos of half the turn, but never more than twice.
        const Vec3 segLeft = Vec3{0, 1, 0}.cross(dNext).normalized();
        // Both vectors are unit length, so the dot product is the cosine of half the turn. In a 90
        // degree bend c is 0.707, and a half width of 4 becomes about 5.66 along the mitre. The
        // floor of 0.5 is what limits the widening to twice.
        const float c = std::max(0.5f, left.dot(segLeft));
        const float w = half / c;
        const Vec3 centre = path[i] + Vec3{0, o.lift, 0};
        // The road surface tilts along with the path's slope; across it stays level.
        const Vec3 tangent = i + 1 < n ? (path[i + 1] - path[i]).normalized() : (path[i] - path[i - 1]).normalized();
        // The sign test keeps the normal pointing upwards whichever way the cross product comes
        // out.
        const Vec3 up = tangent.cross(left).normalized() * (tangent.cross(left).y < 0 ? -1.0f : 1.0f);
        // With 8 metres a repeat, a point 20 metres along gets v = 2.5. Values past 1 rely on the
        // texture repeating.
        const float v = along / o.metresPerRepeat;
        const eng::Rgba8 white{255, 255, 255, 255};
        // Per point: skirt-left, left, right, skirt-right.
        m.vertices.push_back({centre + left * w + Vec3{0, -o.skirt, 0}, left, Vec2{0.0f, v}, white});
        // The kerb positions appear twice a side, once with the surface normal and once with the
        // skirt's sideways normal, so the edge is shaded as a hard fold.
        m.vertices.push_back({centre + left * w, up, Vec2{0.0f, v}, white});
        m.vertices.push_back({centre - left * w, up, Vec2{1.0f, v}, white});
        m.vertices.push_back({centre - left * w + Vec3{0, -o.skirt, 0}, -left, Vec2{1.0f, v}, white});
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        // Four vertices were pushed for each kept point, so a and b are the first vertices of two
        // successive cross-sections. Adding a vertex to the cross-section means changing this
        // stride.
        const std::uint32_t a = i * 4, b = (i + 1) * 4;
        // Surface: left(a+1) right(a+2); counter-clockwise seen from above.
        m.indices.insert(m.indices.end(), {a + 1, a + 2, b + 2, a + 1, b + 2, b + 1});
        // Skirts, facing outwards.
        m.indices.insert(m.indices.end(), {a + 0, a + 1, b + 1, a + 0, b + 1, b + 0});
        m.indices.insert(m.indices.end(), {a + 2, a + 3, b + 3, a + 2, b + 3, b + 2});
    }
    m.recomputeBounds();
    return m;
}

MeshData terrainGrid(const GridArea& a, const HeightFn& height) {
    MeshData m;
    // At least one cell each way keeps the divisions below from dividing by zero.
    const int cx = std::max(1, a.cellsX), cz = std::max(1, a.cellsZ);
    const float dx = a.sizeX / static_cast<float>(cx), dz = a.sizeZ / static_cast<float>(cz);
    const int w = cx + 1;
    // Heights are sampled once per grid point and kept, since the normals read neighbours again
    // and the height function may be costly. A 64 x 64 grid has 65 x 65 samples. An empty function
    // gives flat ground at 0.
    std::vector<float> h(static_cast<std::size_t>(w * (cz + 1)));
    for (int j = 0; j <= cz; ++j)
        for (int i = 0; i <= cx; ++i)
            h[static_cast<std::size_t>(j * w + i)] =
                height ? height(a.x0 + dx * static_cast<float>(i), a.z0 + dz * static_cast<float>(j)) : 0.0f;
    // Clamping the indices makes a border point stand in for its missing neighbour.
    auto H = [&](int i, int j) {
        i = std::clamp(i, 0, cx);
        j = std::clamp(j, 0, cz);
        return h[static_cast<std::size_t>(j * w + i)];
    };
    m.vertices.reserve(h.size());
    for (int j = 0; j <= cz; ++j) {
        for (int i = 0; i <= cx; ++i) {
            const float x = a.x0 + dx * static_cast<float>(i), z = a.z0 + dz * static_cast<float>(j);
            // Central differences (one-sided at the border) for a smooth normal.
            const float sx = (H(i + 1, j) - H(i - 1, j)) / (dx * static_cast<float>(std::min(i + 1, cx) - std::max(i - 1, 0)));
            // The divisor counts the cells really spanned: two inside the grid, one at a border
            // where the clamped neighbour is the point itself.
            const float sz = (H(i, j + 1) - H(i, j - 1)) / (dz * static_cast<float>(std::min(j + 1, cz) - std::max(j - 1, 0)));
            MeshVertex v;
            v.position = {x, H(i, j), z};
            // For a surface y = h(x, z) the upward normal is (-dh/dx, 1, -dh/dz). A slope of 1
            // along x gives about (-0.71, 0.71, 0).
            v.normal = Vec3{-sx, 1, -sz}.normalized();
            v.uv = {static_cast<float>(i) / static_cast<float>(cx), static_cast<float>(j) / static_cast<float>(cz)};
            m.vertices.push_back(v);
        }
    }
    for (int j = 0; j < cz; ++j) {
        for (int i = 0; i < cx; ++i) {
            const auto p = static_cast<std::uint32_t>(j * w + i);
            const auto q = p + static_cast<std::uint32_t>(w);
            // Counter-clockwise seen from above (+y): p, q, p+1 winds that way with z growing "down" in x-z.
            m.indices.insert(m.indices.end(), {p, q, p + 1, p + 1, q, q + 1});
        }
    }
    m.recomputeBounds();
    return m;
}

MeshData waterPlane(const GridArea& a, float level, const HeightFn& ground) {
    MeshData m = terrainGrid(a, [level](float, float) { return level; });
    if (ground) {
        for (MeshVertex& v : m.vertices) {
            // Negative where the ground rises above the water; smoothstep then holds t at 0, so
            // those vertices get the shore colour.
            const float depth = level - ground(v.position.x, v.position.z);
            const float t = smoothstep(0.0f, 2.5f, depth);  // 0 at the shore, 1 in deep water
            const auto c = static_cast<std::uint8_t>(255 - 60 * t);
            // Halfway, at a depth of 1.25, t is 0.5 and the colour is 220, 225, 235 with alpha
            // 212. Deep water reaches 185, 195, 215 and full alpha.
            v.colour = {static_cast<std::uint8_t>(255 - 70 * t), c, static_cast<std::uint8_t>(255 - 40 * t),
                        static_cast<std::uint8_t>(170 + 85 * t)};
        }
    }
    return m;
}

MeshData skyDome(int rings, int segments) {
    MeshData m;
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    // Ring -1 is the skirt below the horizon.
    for (int r = -1; r <= rings; ++r) {
        const float elev = r < 0 ? -0.25f : (kPi * 0.5f) * static_cast<float>(r) / static_cast<float>(rings);
        // The first direction is repeated at s = segments, so u can end at 1 instead of running
        // backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float az = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            // The top row is set exactly, because the cosine of a rounded quarter turn is not
            // quite zero. Its vertices share one position but keep their own u.
            const Vec3 dir = r == rings ? Vec3{0, 1, 0}
                                        : Vec3{std::cos(elev) * std::cos(az), std::sin(elev), std::cos(elev) * std::sin(az)};
            MeshVertex v;
            v.position = dir;
            v.normal = -dir;
            v.uv = {static_cast<float>(s) / static_cast<float>(segments), elev / (kPi * 0.5f)};
            m.vertices.push_back(v);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    // The rows run from the skirt to the zenith, rings + 2 in all, which leaves rings + 1 bands to
    // fill.
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings + 1); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t p = r * row + s, q = p + row;
            // Seen from inside, counter-clockwise; the top row meets at the zenith, one triangle a segment.
            m.indices.insert(m.indices.end(), {p, p + 1, q});
            if (r + 1 < static_cast<std::uint32_t>(rings + 1)) m.indices.insert(m.indices.end(), {p + 1, q + 1, q});
        }
    }
    m.recomputeBounds();
    return m;
}

// Projects the point onto each segment in x-z and keeps the closest result; on a tie the earlier
// segment wins. An empty path returns 1e30 with height 0.
float distanceToPath(const std::vector<Vec3>& path, float x, float z, float* pathHeight) {
    float best = 1e30f, bestH = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = path[i], b = path[i + 1];
        const float ex = b.x - a.x, ez = b.z - a.z;
        const float len2 = ex * ex + ez * ez;
        float t = len2 > 0 ? ((x - a.x) * ex + (z - a.z) * ez) / len2 : 0;
        // Clamping keeps the closest point on the segment. From (0, 0) to (10, 0), the point (13,
        // 4) projects to t = 1.3, is held at 1 and gets the distance 5.
        t = std::clamp(t, 0.0f, 1.0f);
        const float px = a.x + ex * t - x, pz = a.z + ez * t - z;
        const float d = std::sqrt(px * px + pz * pz);
        if (d < best) {
            best = d;
            bestH = a.y + (b.y - a.y) * t;
        }
    }
    if (path.size() == 1) {
        best = std::hypot(path[0].x - x, path[0].z - z);
        bestH = path[0].y;
    }
    if (pathHeight) *pathHeight = bestH;
    return best;
}

Landscape showcaseLandscape(std::uint32_t seed) {
    Landscape l;
    l.area = {-160, -160, 320, 320, 64, 64};
    l.roadWidth = 8.0f;
    // Hills from noise, rising towards the edges so the valley is framed.
    auto hills = [seed](float x, float z) {
        const float n = fbm(x * 0.011f + 40, z * 0.011f + 40, seed, 4);
        // Grows from 0 at the centre to 1 at 150 metres and stays there. Squared, it adds only 6
        // metres of height at 75 metres out, but 24 at the rim.
        const float edge = std::min(1.0f, std::hypot(x, z) / 150.0f);
        return (n - 0.45f) * 16.0f + edge * edge * 24.0f;
    };
    // The road: a gentle S through the valley, along +z, following a smoothed version of the hills.
    std::vector<Vec3> path;
    for (int i = 0; i <= 80; ++i) {
        const float z = -150.0f + 300.0f * static_cast<float>(i) / 80.0f;
        const float x = 18.0f * std::sin(z * 0.018f) + 6.0f * std::sin(z * 0.05f + 1.0f);
        path.push_back({x, 0, z});
    }
    for (Vec3& p : path) p.y = 0.4f * hills(p.x, p.z);
    // Smooth the heights along the road so it climbs gently.
    for (int pass = 0; pass < 4; ++pass) {
        // Each pass writes to a copy, so every point is averaged from the previous pass alone. The
        // two end points keep their heights.
        std::vector<Vec3> s = path;
        for (std::size_t i = 1; i + 1 < path.size(); ++i) s[i].y = (path[i - 1].y + 2 * path[i].y + path[i + 1].y) * 0.25f;
        path = s;
    }
    l.roadPath = path;
    // A lake beside the road, on its right going north (+z).
    const float lakeX = -62, lakeZ = -58, lakeR = 20;
    l.waterLevel = -1.2f;
    l.waterArea = {lakeX - lakeR - 12, lakeZ - lakeR - 12, (lakeR + 12) * 2, (lakeR + 12) * 2, 24, 24};
    // The height function owns what it captures, so it stays valid after this function returns,
    // and copies of it share one path.
    auto shared = std::make_shared<std::vector<Vec3>>(path);
    const float roadHalf = l.roadWidth * 0.5f;
    l.height = [hills, shared, roadHalf, lakeX, lakeZ, lakeR](float x, float z) {
        float roadH = 0;
        const float d = distanceToPath(*shared, x, z, &roadH);
        float h = hills(x, z);
        // The road's bed: flat under the road, blending out over a wide, gentle shoulder.
        h = mix(roadH - 0.15f, h, smoothstep(roadHalf + 1.5f, roadHalf + 45.0f, d));
        // The lake's bowl, kept clear of the road.
        const float ld = std::hypot((x - lakeX) * 0.9f, z - lakeZ) / lakeR;
        // The bowl is -4 at its centre and -1.4 at ld = 1, just under the water level. The
        // reversed edges make the first blend fall from 1 at ld = 0.8 to 0 at 1.4; the second is 0
        // within 10 metres of the road and full from 20.
        if (ld < 1.4f) h = mix(h, -4.0f + ld * ld * 2.6f, smoothstep(1.4f, 0.8f, ld) * smoothstep(roadHalf + 6.0f, roadHalf + 16.0f, d));
        return h;
    };
    return l;
}

eng::ImageData showcaseSplat(const Landscape& land, int size) {
    const GridArea& a = land.area;
    return splatMap(size, size, [&](float u, float v) {
        const float x = a.x0 + u * a.sizeX, z = a.z0 + v * a.sizeZ;
        const float h = land.height(x, z);
        const float e = 1.0f;
        // Rise per metre, taken over two metres on each axis. Together with h this calls the
        // height function five times for one texel, so land.height must be set.
        const float slope = std::hypot(land.height(x + e, z) - land.height(x - e, z), land.height(x, z + e) - land.height(x, z - e)) / (2 * e);
        const float d = distanceToPath(land.roadPath, x, z);
        const float n = fbm(x * 0.05f, z * 0.05f, 99, 3);
        // Full sand up to 0.5 metres past the road's edge, fading out between 2.5 and 6.5 metres
        // past it as the noise varies, which makes the verge ragged.
        float sand = smoothstep(land.roadWidth * 0.5f + 2.5f + n * 4.0f, land.roadWidth * 0.5f + 0.5f, d);
        sand = std::max(sand, smoothstep(land.waterLevel + 1.4f + n, land.waterLevel + 0.2f, h));
        const float rock = smoothstep(0.45f, 0.8f, slope + (n - 0.5f) * 0.3f);
        const float snow = smoothstep(15.0f, 19.0f, h + n * 4.0f) * (1.0f - rock * 0.7f);
        // Grass takes what the other layers leave. They can overlap to more than 1, hence the
        // floor at 0, and the four weights need not add up to 1.
        const float grass = std::max(0.0f, 1.0f - sand - rock - snow);
        return std::array<float, 4>{grass, sand, rock, snow};
    });
}

}  // namespace art
