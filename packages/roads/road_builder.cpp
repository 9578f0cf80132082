#include "packages/roads/road_builder.hpp"

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <tuple>
#include <utility>

#include "engine/physics/physics.hpp"
#include "engine/render/mesh_data.hpp"

namespace roads {

namespace {

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

bool within(const std::vector<Stretch>& spans, float d) {
    return std::any_of(spans.begin(), spans.end(), [d](const Stretch& s) { return d >= s.from && d <= s.to; });
}

eng::Quat headingOf(const eng::Vec3& tangent) {
    return eng::Quat::euler(0, std::atan2(tangent.x, tangent.z) * eng::kRadToDeg, 0);
}

void addVertex(eng::MeshData& m, const eng::Vec3& p, const eng::Vec3& n, eng::Vec2 uv) {
    eng::MeshVertex v;
    v.position = p;
    v.normal = n;
    v.uv = uv;
    m.vertices.push_back(v);
}

void addQuad(eng::MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // a-b along one edge, c-d the next; counter-clockwise seen from the side the normals face.
    m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
}

// surfaceAt for a frame already found at the distance, with its lift: the same sums in the same order,
// so the same point to the last bit, without finding the frame again.
eng::Vec3 surfaceFrom(const Frame& f, float lift, float offset) {
    return (f.position + f.left * offset) + eng::Vec3{0, lift, 0};
}

// A flat quad lying on the surface between two distances at an offset, for a painted line.
void addLine(eng::MeshData& m, const Route& route, const RoadDesign& design, float d0, float d1, float offset,
             float halfWidth, eng::Rgba8 colour = {255, 255, 255, 255}) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const float steps = std::max(1.0f, std::ceil((d1 - d0) / 2.0f));
    for (int i = 0; i <= static_cast<int>(steps); ++i) {
        const float d = d0 + (d1 - d0) * static_cast<float>(i) / steps;
        const eng::Vec3 up{0, 0.02f, 0};
        const Frame f = route.at(d);
        const float lift = liftAt(design, d);
        addVertex(m, surfaceFrom(f, lift, offset + halfWidth) + up, {0, 1, 0}, {0, 0});
        addVertex(m, surfaceFrom(f, lift, offset - halfWidth) + up, {0, 1, 0}, {1, 0});
        m.vertices[m.vertices.size() - 1].colour = colour;
        m.vertices[m.vertices.size() - 2].colour = colour;
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(steps); ++i)
        addQuad(m, base + 2 * i, base + 2 * i + 1, base + 2 * i + 2, base + 2 * i + 3);
}

eng::MeshPtr meshOf(const std::string& name, eng::MeshData&& data) {
    data.recomputeBounds();
    return std::make_shared<eng::Mesh>(name, std::make_shared<const eng::MeshData>(std::move(data)));
}

// The ground volumes along both sides of a road: where each lies, how it is turned, its size.
struct GroundPiece {
    eng::Vec3 centre;
    eng::Quat rotation;
    eng::Vec3 size;
};

std::vector<GroundPiece> layGroundPieces(const Route& route, const RoadDesign& design) {
    std::vector<GroundPiece> pieces;
    const float length = route.length();
    const float half = design.width * 0.5f;
    auto gap = [&](float d, int side) {
        if (within(design.bridges, d)) return true;
        return std::any_of(design.noGround.begin(), design.noGround.end(), [&](const SideGap& g) {
            return d >= g.from && d <= g.to && (g.side == 0 || g.side == side);
        });
    };
    // Pieces are shorter where the road bends, and each is laid straight along the chord of its own edge
    // with its inner face put past every point of that edge beside it: a straight box on a bend would
    // otherwise reach onto the inside of the curve by about L^2 / 8R.
    const float bendTolerance = 0.08f;  // m: the widest gap a piece's straight face leaves to a curving edge
    std::vector<float> cuts{0};
    while (cuts.back() < length) {
        const float a = cuts.back();
        float k = 0;
        for (float d = a; d <= std::min(length, a + design.groundPiece); d += 1.0f)
            k = std::max(k, std::fabs(route.curvature(d, 4)));
        float piece = design.groundPiece;
        if (k > 1e-5f) piece = std::clamp(std::sqrt(8 * bendTolerance / k), 3.0f, design.groundPiece);
        // No sliver at the end: the last piece takes what is left.
        cuts.push_back(length - (a + piece) < piece * 0.5f ? length : a + piece);
    }
    const float overlap = 0.3f;  // each way, so neighbouring pieces leave no gap between them
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const float a = cuts[i], b = cuts[i + 1], mid = (a + b) * 0.5f;
        for (int side : {1, -1}) {
            if (gap(mid, side)) continue;
            const float edge = static_cast<float>(side) * half;
            eng::Vec3 ea = surfaceAt(route, design, a, edge), eb = surfaceAt(route, design, b, edge);
            eng::Vec3 along = eb - ea;
            along.y = 0;
            if (along.length() < 1e-3f) along = route.at(mid).tangent;
            along = along.normalized();
            const eng::Vec3 centre0 = (ea + eb) * 0.5f;
            // Outward: away from the road, horizontal.
            eng::Vec3 out{along.z, 0, -along.x};
            if (out.dot(route.at(mid).left) * static_cast<float>(side) < 0) out = -out;
            const float halfLength = (b - a) * 0.5f + overlap;
            // How far out the edge reaches beside this piece, bends and the stretches past its ends included.
            float reach = 0;
            for (float d = a - 8; d <= b + 8; d += 0.25f) {
                if (d < 0 || d > length) continue;
                const eng::Vec3 q = surfaceAt(route, design, d, edge) - centre0;
                if (std::fabs(q.x * along.x + q.z * along.z) > halfLength + 0.5f) continue;
                reach = std::max(reach, q.x * out.x + q.z * out.z);
            }
            const eng::Vec3 centre = centre0 + out * (reach + design.groundMargin + design.groundWidth * 0.5f);
            pieces.push_back({centre + eng::Vec3{0, 1.2f, 0}, headingOf(along), {design.groundWidth, 3.0f, 2 * halfLength}});
        }
    }
    return pieces;
}

// Laying the pieces samples the edge hundreds of times a metre of road, and a level's road is the same
// at every restart: each layout is kept for the run, found again by what it was laid from.
struct GroundKey {
    std::vector<eng::Vec3> points;
    std::size_t samples = 0;
    float length = 0, width = 0, groundPiece = 0, groundWidth = 0, groundMargin = 0, bridgeHeight = 0, rampLength = 0;
    std::vector<std::pair<float, float>> bridges;
    std::vector<std::tuple<float, float, int>> noGround;
    bool operator==(const GroundKey& o) const {
        auto same = [](const eng::Vec3& a, const eng::Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        return samples == o.samples && length == o.length && width == o.width && groundPiece == o.groundPiece &&
               groundWidth == o.groundWidth && groundMargin == o.groundMargin && bridgeHeight == o.bridgeHeight &&
               rampLength == o.rampLength && bridges == o.bridges && noGround == o.noGround &&
               std::equal(points.begin(), points.end(), o.points.begin(), o.points.end(), same);
    }
};

const std::vector<GroundPiece>& groundPiecesOf(const Route& route, const RoadDesign& design) {
    GroundKey key{route.controlPoints(), route.samples().size(), route.length(), design.width, design.groundPiece,
                  design.groundWidth, design.groundMargin, design.bridgeHeight, design.rampLength, {}, {}};
    for (const Stretch& b : design.bridges) key.bridges.emplace_back(b.from, b.to);
    for (const SideGap& g : design.noGround) key.noGround.emplace_back(g.from, g.to, g.side);
    static std::mutex mutex;
    static std::list<std::pair<GroundKey, std::vector<GroundPiece>>> kept;  // the latest first
    constexpr std::size_t kKept = 32;  // ten levels and the free drive's road, with room for tests' roads
    std::lock_guard lock(mutex);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->first == key) {
            kept.splice(kept.begin(), kept, it);
            return kept.front().second;
        }
    kept.emplace_front(std::move(key), layGroundPieces(route, design));
    if (kept.size() > kKept) kept.pop_back();
    return kept.front().second;
}

}  // namespace

float liftAt(const RoadDesign& design, float d) {
    float lift = 0;
    for (const Stretch& b : design.bridges) {
        if (d >= b.from && d <= b.to) return design.bridgeHeight;
        if (d < b.from) lift = std::max(lift, design.bridgeHeight * smooth(1 - (b.from - d) / design.rampLength));
        if (d > b.to) lift = std::max(lift, design.bridgeHeight * smooth(1 - (d - b.to) / design.rampLength));
    }
    return lift;
}

eng::Vec3 surfaceAt(const Route& route, const RoadDesign& design, float d, float offset) {
    return route.place(d, offset) + eng::Vec3{0, liftAt(design, d), 0};
}

BuiltRoad buildRoad(eng::Scene& scene, eng::GameObject& parent, const Route& route, const RoadDesign& design) {
    BuiltRoad out;
    const float length = route.length();
    const float half = design.width * 0.5f;
    const int chunks = std::max(1, static_cast<int>(std::ceil(length / design.chunkLength)));
    for (int c = 0; c < chunks; ++c) {
        const float d0 = length * static_cast<float>(c) / static_cast<float>(chunks);
        const float d1 = length * static_cast<float>(c + 1) / static_cast<float>(chunks);
        const int steps = std::max(2, static_cast<int>(std::ceil((d1 - d0) / 1.0f)));

        eng::MeshData surface, structure, lines;
        auto vertices = std::make_shared<std::vector<eng::Vec3>>();
        auto indices = std::make_shared<std::vector<std::uint32_t>>();
        // Sized up front: grown by doubling, the stretch's arrays would be kept with up to half of them
        // unused, for every level of the scene (bridges and the painted lines still add their own).
        const auto rows = static_cast<std::size_t>(steps) + 1, quads = static_cast<std::size_t>(steps);
        surface.vertices.reserve(2 * rows);
        surface.indices.reserve(6 * quads);
        structure.vertices.reserve(4 * rows);
        structure.indices.reserve(12 * quads);
        vertices->reserve(2 * rows);
        indices->reserve(6 * quads);
        for (int i = 0; i <= steps; ++i) {
            const float d = d0 + (d1 - d0) * static_cast<float>(i) / static_cast<float>(steps);
            const Frame f = route.at(d);
            const float lift = liftAt(design, d);
            const eng::Vec3 l = surfaceFrom(f, lift, half), r = surfaceFrom(f, lift, -half);
            // The slope along the road tilts the normal; across it the road is level.
            const eng::Vec3 ahead = surfaceAt(route, design, d + 0.5f, 0) - surfaceAt(route, design, d - 0.5f, 0);
            const eng::Vec3 n = ahead.normalized().cross(f.left).normalized();
            const float v = d / design.metresPerTexture;
            addVertex(surface, l, n, {0, v});
            addVertex(surface, r, n, {1, v});
            vertices->push_back(l);
            vertices->push_back(r);
            // Sides: down to below the ground, a bridge's deck only half a metre deep.
            const float depth = within(design.bridges, d) ? 0.5f : lift + 0.6f;
            const eng::Vec3 down{0, -depth, 0};
            addVertex(structure, l, f.left, {0, v});
            addVertex(structure, l + down, f.left, {0.2f, v});
            addVertex(structure, r, -f.left, {0, v});
            addVertex(structure, r + down, -f.left, {0.2f, v});
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(steps); ++i) {
            addQuad(surface, 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3);
            indices->insert(indices->end(), {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2});
            const std::uint32_t a = 4 * i, b = 4 * (i + 1);
            addQuad(structure, a + 1, b + 1, a, b);  // left side, facing out
            addQuad(structure, a + 2, b + 2, a + 3, b + 3);  // right side, facing out
        }
        // Bridge rails and pillars, for the look: the truck can still go over the edge.
        for (const Stretch& br : design.bridges) {
            const float a = std::max(br.from, d0), b = std::min(br.to, d1);
            if (a >= b) continue;
            for (int side : {1, -1}) {
                addLine(structure, route, design, a, b, side * (half - 0.1f), 0.1f);
                for (float d = std::ceil(a / 10) * 10; d <= b; d += 10) {
                    const eng::Vec3 top = surfaceAt(route, design, d, side * (half - 0.3f));
                    const auto base = static_cast<std::uint32_t>(structure.vertices.size());
                    const Frame f = route.at(d);
                    for (int k = 0; k < 4; ++k) {
                        const float ang = static_cast<float>(k) * 1.5707963f;
                        const eng::Vec3 o = f.left * (0.3f * std::cos(ang)) + f.tangent * (0.3f * std::sin(ang));
                        addVertex(structure, top + o + eng::Vec3{0, 0.9f, 0}, o.normalized(), {0, 0});
                        addVertex(structure, top + o - eng::Vec3{0, design.bridgeHeight + 0.6f, 0}, o.normalized(), {0, 1});
                    }
                    for (std::uint32_t k = 0; k < 4; ++k) {
                        const std::uint32_t n = (k + 1) % 4;
                        addQuad(structure, base + 2 * n + 1, base + 2 * k + 1, base + 2 * n, base + 2 * k);
                    }
                }
            }
        }
        // Lane lines: solid edges; dashed between the lanes where the road has three, else one dashed
        // centre line. A dash that a stretch's end would cut is left out, so no two sets meet in a dash.
        addLine(lines, route, design, d0, d1, half - design.edgeLineInset, 0.08f);
        addLine(lines, route, design, d0, d1, -(half - design.edgeLineInset), 0.08f);
        for (float d = std::floor(d0 / 6) * 6; d < d1; d += 6) {
            const float a = std::max(d, d0), b = std::min(d + 3, d1);
            if (a >= b) continue;
            const bool startLanes = within(design.threeLanes, a), endLanes = within(design.threeLanes, b);
            if (startLanes != endLanes) continue;
            if (startLanes) {
                addLine(lines, route, design, a, b, design.laneWidth * 0.5f, 0.08f);
                addLine(lines, route, design, a, b, -design.laneWidth * 0.5f, 0.08f);
            } else {
                addLine(lines, route, design, a, b, 0, 0.08f, design.centreLineColour);
            }
        }

        auto& road = scene.create("Road" + std::to_string(c), &parent);
        auto& renderer = road.addComponent<eng::MeshRenderer>();
        renderer.mesh = meshOf("road", std::move(surface));
        renderer.setSharedMaterial(design.material);
        auto& collider = road.addComponent<eng::MeshCollider>();
        collider.vertices = vertices;
        collider.indices = indices;
        auto& sides = scene.create("Sides", &road);
        auto& sr = sides.addComponent<eng::MeshRenderer>();
        sr.mesh = meshOf("road sides", std::move(structure));
        sr.setSharedMaterial(design.structure);
        auto& marks = scene.create("Markings", &road);
        auto& mr = marks.addComponent<eng::MeshRenderer>();
        lines.vertices.shrink_to_fit();  // its size is known only now
        lines.indices.shrink_to_fit();
        mr.mesh = meshOf("lane lines", std::move(lines));
        mr.setSharedMaterial(design.markings);
        out.roads.push_back(&road);
    }

    // Ground volumes along both sides, and across both ends.
    auto& groundRoot = scene.create("Ground", &parent);
    auto volume = [&](const eng::Vec3& at, const eng::Quat& q, const eng::Vec3& size) {
        auto& g = scene.create("ground", &groundRoot);
        g.setTag(design.groundTag);
        g.transform().setPose(at, q);
        auto& box = g.addComponent<eng::BoxCollider>();
        box.isTrigger = true;
        box.size = size;
        out.ground.push_back(&g);
    };
    for (const GroundPiece& g : groundPiecesOf(route, design)) volume(g.centre, g.rotation, g.size);
    for (float d : {0.0f, length}) {
        const Frame f = route.at(d);
        const float beyond = d == 0 ? -(design.groundWidth * 0.5f + 1.0f) : design.groundWidth * 0.5f + 1.0f;
        volume(surfaceAt(route, design, d, 0) + f.tangent * beyond + eng::Vec3{0, 1.2f, 0}, headingOf(f.tangent),
               {design.width + 2 * (design.groundMargin + design.groundWidth), 3.0f, design.groundWidth});
    }
    return out;
}

}  // namespace roads
