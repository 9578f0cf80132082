/*
 * Turns the JSON text of one level into a checked LevelFile, or throws LevelFileError at the first
 * thing found wrong, naming the file and, where there is one, the field. Loading reads the text
 * under a size limit and hands it to the parser, which pulls values through Reader's
 * range-checking getters. The order of parsing matters: the route and width come first because
 * distances are checked against the route's length and offsets against half the width, bridges
 * come before the water that needs them, and the spawn before the finish. The checks against the
 * truck's size run last, on the filled LevelFile, so they can rely on each value being in range.
 */
#include "content/level_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <variant>

#include "engine/platform/file_text.hpp"
#include "packages/vehicle/truck_design.hpp"

namespace content {

namespace {

using nlohmann::json;

// Holds just the path for its messages. Its getters either return a value of the right kind or
// throw, so the parsing code never tests for an error result.
class Reader {
public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    // Never returns, so the code after a failed check may take the condition as met. A message
    // reads like "level03.json: field 'mines[2].at': is missing".
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw LevelFileError(fmt::format("{}: field '{}': {}", path_, field, what));
    }

    // Also the test that obj is an object at all, so it is called before the getters read from it:
    // on another kind of value contains() is false and each optional field would quietly take its
    // default. Refusing unknown keys catches a misspelt optional field the same way. An empty
    // where means the top of the document, whose keys are named without a leading dot.
    void onlyKnown(const json& obj, const std::string& where, std::initializer_list<const char*> known) const {
        if (!obj.is_object()) fail(where, "expected an object");
        const std::set<std::string> k(known.begin(), known.end());
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (!k.count(it.key())) fail(where.empty() ? it.key() : where + "." + it.key(), "is not a known field");
    }

    // Both bounds are inclusive. The fallback is returned as it is, without being held against lo
    // and hi.
    float number(const json& obj, const std::string& key, const std::string& field, bool required, float fallback,
                 float lo, float hi) const {
        if (!obj.contains(key)) {
            if (required) fail(field, "is missing");
            return fallback;
        }
        const json& v = obj.at(key);
        if (!v.is_number()) fail(field, "expected a number");
        const double d = v.get<double>();
        // Checked as a double, before the cast: a value beyond float's range has no defined result
        // when narrowed.
        if (!std::isfinite(d) || d < lo || d > hi) fail(field, fmt::format("{} is outside {} to {}", d, lo, hi));
        return static_cast<float>(d);
    }

    // Goes by how the number is written: 4 is accepted, 4.0 is stored as a floating-point value
    // and refused.
    int integer(const json& obj, const std::string& key, const std::string& field, bool required, int fallback,
                int lo, int hi) const {
        if (!obj.contains(key)) {
            if (required) fail(field, "is missing");
            return fallback;
        }
        const json& v = obj.at(key);
        if (!v.is_number_integer()) fail(field, "expected a whole number");
        // Read wider than int, so that 5000000000 reaches the range check whole instead of being
        // cut down to some int that might pass.
        const auto i = v.get<long long>();
        if (i < lo || i > hi) fail(field, fmt::format("{} is outside {} to {}", i, lo, hi));
        return static_cast<int>(i);
    }

    // A missing key counts as an empty list, but a key holding null or another kind of value is
    // refused. The result is a reference into obj, or to the static empty array, so it must not
    // outlive the document.
    const json& array(const json& obj, const std::string& key, const std::string& field) const {
        static const json empty = json::array();
        if (!obj.contains(key)) return empty;
        const json& v = obj.at(key);
        if (!v.is_array()) fail(field, "expected an array");
        return v;
    }

private:
    std::string path_;
};

// The truck as placing needs it: how far its colliders reach from its origin, along and across, over the
// boxes of its body (every drawn truck keeps within them).
struct Footprint {
    // Measured from the truck's origin and used on both sides of it, so a truck that reaches
    // further forward than back is treated as reaching that far both ways.
    float halfLength = 0, halfWidth = 0;
};
// Worked out on the first call and kept, since the standard truck's shapes are the same for each
// level.
Footprint truckFootprint() {
    static const Footprint f = [] {
        Footprint out;
        for (const eng::phys::ShapeDef& s : vehicle::standardTruck().shapes)
            if (const auto* box = std::get_if<eng::phys::BoxShape>(&s.geometry)) {
                // The box's distance from the origin plus its own half size: a box centred at z =
                // -2 with a half length of 1.5 reaches 3.5.
                out.halfLength = std::max(out.halfLength, std::fabs(s.local.position.z) + box->halfExtents.z);
                out.halfWidth = std::max(out.halfWidth, std::fabs(s.local.position.x) + box->halfExtents.x);
            }
        return out;
    }();
    return f;
}

// A hazard's footprint in the route's terms: along the route and across it.
struct Area {
    // Used in messages only; it stays empty where the caller words the field itself, as for water.
    std::string field;  // "mines[2]"
    float at = 0, halfAlong = 0;
    float offset = 0, halfAcross = 0;
    bool round = false;  // a stone: a circle of radius halfAlong
    // A point exactly on the border is outside, for both forms.
    bool contains(float along, float across) const {
        const float da = along - at, dc = across - offset;
        if (round) return da * da + dc * dc < halfAlong * halfAlong;
        return std::fabs(da) < halfAlong && std::fabs(dc) < halfAcross;
    }
    // Whether it meets the rectangle [a0, a1] x [c0, c1].
    bool meets(float a0, float a1, float c0, float c1) const {
        // The point of the rectangle nearest to the area's centre; the two overlap just when that
        // point is inside the area. For a circle of radius 1 at (10, 0) and a rectangle from 11.5
        // to 17 along and -1 to 1 across, it is (11.5, 0), 1.5 away, so they do not meet.
        const float na = std::clamp(at, a0, a1), nc = std::clamp(offset, c0, c1);
        if (round) return (na - at) * (na - at) + (nc - offset) * (nc - offset) < halfAlong * halfAlong;
        return std::fabs(na - at) < halfAlong && std::fabs(nc - offset) < halfAcross;
    }
};

// The checks that the level can be played as placed, once every field has its own range.
void checkPlayable(const Reader& r, const LevelFile& f) {
    // Most tests below work in road terms, metres along and across, as if the road were straight.
    // The start's outline and the ends of the finish zone are tested as world positions, because
    // there a bend changes the answer.
    const Footprint truck = truckFootprint();
    const float half = f.width * 0.5f;
    constexpr float kClear = 0.2f;  // m the truck keeps from a hazard it passes

    // The start: the whole truck on the asphalt (the road's end and its edges have "ground" volumes).
    if (f.spawn < truck.halfLength)
        r.fail("spawn", fmt::format("{} m puts the truck's back {:.1f} m before the road's start; the truck needs "
                                    "{:.1f} m", f.spawn, truck.halfLength - f.spawn, truck.halfLength));
    {
        const roads::Frame at = f.route.at(f.spawn);
        float worst = 0;
        // Walks the truck's outline in 17 steps: for each u and v one point lies on a long side
        // and one on an end. Corners alone would not do, because on a bend the middle of a side
        // can be the part that hangs over the edge. The bound is a little above 1 so that the last
        // step is kept.
        for (float u = -1; u <= 1.001f; u += 0.125f)
            for (float v : {-1.0f, 1.0f}) {
                const eng::Vec3 corners[] = {at.position + at.tangent * (u * truck.halfLength) + at.left * (v * truck.halfWidth),
                                             at.position + at.tangent * (v * truck.halfLength) + at.left * (u * truck.halfWidth)};
                for (const eng::Vec3& p : corners) {
                    const float d = f.route.closestDistance(p, f.spawn, 20);
                    // How far past the edge the point lies; on an 8 m road an offset of 4.3 gives
                    // 0.3. Starting from 0 means points on the road never count.
                    worst = std::max(worst, std::fabs(f.route.offsetOf(p, d)) - half);
                }
            }
        if (worst > 0) r.fail("spawn", fmt::format("the truck would start {:.1f} m off the road's edge", worst));
    }

    std::vector<Area> hazards;
    for (std::size_t i = 0; i < f.mines.size(); ++i)
        hazards.push_back({fmt::format("mines[{}]", i), f.mines[i].at, LevelFile::kMineSize / 2, f.mines[i].offset,
                           LevelFile::kMineSize / 2, false});
    // The circle tests use just the radius in halfAlong, but halfAcross must be filled too: the
    // search for a way past reads it for stones as well as mines.
    for (std::size_t i = 0; i < f.stones.size(); ++i)
        hazards.push_back({fmt::format("stones[{}]", i), f.stones[i].at, LevelFile::kStoneRadius, f.stones[i].offset,
                           LevelFile::kStoneRadius, true});
    // The stretch of road the truck covers at its start, shared by the hazard, water and gate
    // tests.
    const float s0 = f.spawn - truck.halfLength, s1 = f.spawn + truck.halfLength;
    for (const Area& h : hazards)
        if (h.meets(s0, s1, -truck.halfWidth, truck.halfWidth))
            r.fail("spawn", fmt::format("the truck would start inside {} at {} m, which fails the level", h.field, h.at));
    for (std::size_t i = 0; i < f.water.size(); ++i) {
        const WaterArea& w = f.water[i];
        const Area a{"", w.at, w.length / 2, w.offset, w.width / 2, false};
        bool bridged = false;
        // One bridge has to hold the whole truck; two that meet beneath it do not count. Water is
        // kept out of the hazards list because a bridge makes it harmless.
        for (const Span& b : f.bridges) bridged = bridged || (b.from <= s0 && b.to >= s1);
        if (!bridged && a.meets(s0, s1, -truck.halfWidth, truck.halfWidth))
            r.fail("spawn", fmt::format("the truck would start in water[{}], which fails the level", i));
    }
    for (std::size_t i = 0; i < f.gates.size(); ++i) {
        // A gate is placed by its opening volume; the barrier stands this fixed distance further
        // on, so the two can lie on opposite sides of the truck's start.
        const float boom = f.gates[i] + LevelFile::kGateBarrierAhead;
        // Two stretches overlap when each begins before the other ends; the boom's depth is split
        // evenly around its middle.
        if (boom + LevelFile::kGateBoomDepth / 2 > s0 && boom - LevelFile::kGateBoomDepth / 2 < s1)
            r.fail(fmt::format("gates[{}].at", i), fmt::format("its barrier at {} m stands where the truck starts", boom));
        // Its volume behind the truck's start, its barrier ahead of it: the barrier never opens.
        if (f.gates[i] + 1.5f < s0 && boom > f.spawn && boom < f.finish)
            r.fail(fmt::format("gates[{}].at", i),
                   fmt::format("the truck starts past it (spawn {} m), so its barrier at {} m never opens", f.spawn, boom));
    }

    // A pickup inside a hazard cannot be taken without failing the level.
    auto pickupsClear = [&](const char* key, const std::vector<Placement>& list) {
        // Tests the pickup's centre point, not its size. Checkpoints are not passed through here.
        for (std::size_t i = 0; i < list.size(); ++i)
            for (const Area& h : hazards)
                if (h.contains(list[i].at, list[i].offset))
                    r.fail(fmt::format("{}[{}]", key, i),
                           fmt::format("lies inside {} at {} m, so taking it fails the level", h.field, h.at));
    };
    pickupsClear("coins", f.coins);
    pickupsClear("timers", f.timers);

    // A way past: the hazards within a truck's length of one another along the road must leave a straight
    // lane wide enough for the truck, on the road.
    std::vector<const Area*> byAt;
    for (const Area& h : hazards) byAt.push_back(&h);
    std::sort(byAt.begin(), byAt.end(), [](const Area* a, const Area* b) { return a->at < b->at; });
    // With an 8 m road and a truck 2.4 m wide this is 4 - 1.2 = 2.8, so the truck's middle may lie
    // from -2.8 to 2.8.
    const float reach = half - truck.halfWidth;  // where the truck's middle may be and stay on the road
    // Each hazard in turn is the centre of a group, made of itself and its neighbours along the
    // road, and each group must leave a lane of its own.
    for (std::size_t i = 0; i < byAt.size(); ++i) {
        const Area& h = *byAt[i];
        std::vector<std::pair<float, float>> blocked;  // of the truck's middle, across the road
        std::string with;
        for (std::size_t j = 0; j < byAt.size(); ++j) {
            const Area& o = *byAt[j];
            if (o.at - o.halfAlong > h.at + h.halfAlong + 2 * truck.halfLength) break;
            // A hazard ending more than a full truck length before this one begins leaves room to
            // change lanes between them, so it does not narrow this group.
            if (o.at + o.halfAlong < h.at - h.halfAlong - 2 * truck.halfLength) continue;
            // Shrinks the truck to its middle line by widening the hazard instead. A hazard 1 m
            // wide at offset 1, with that 2.4 m truck, gives 0.5 + 1.2 + 0.2 = 1.9 and blocks the
            // middle from -0.9 to 2.9.
            const float side = o.halfAcross + truck.halfWidth + kClear;
            blocked.emplace_back(o.offset - side, o.offset + side);
            // The hazard itself is left out because the message already names it as the field; the
            // length limit keeps a crowded group from producing an endless message.
            if (&o != &h && with.size() < 80) with += (with.empty() ? " with " : ", ") + o.field;
        }
        std::sort(blocked.begin(), blocked.end());
        // Sweeps from the right-hand limit of negative offsets upwards through the sorted ranges.
        // With a reach of 2.8 and the ranges -3 to 0.8 and 0.5 to 4.3, free goes from -2.8 to 0.8
        // to 4.3, past the reach, so there is no way. Were the second range to start at 1, the
        // sweep would stop at 0.8 with a gap found.
        float free = -reach;  // the lowest middle not yet blocked
        bool way = false;
        for (const auto& [lo, hi] : blocked) {
            // A range starting above free leaves a gap below it. This relies on the sort: no later
            // range can start lower and close that gap.
            if (lo > free || free > reach) break;
            free = std::max(free, hi);
        }
        way = free <= reach;
        if (!way)
            r.fail(h.field, fmt::format("at {} m{} leaves the truck ({:.1f} m wide) no way past on the road", h.at,
                                        with, 2 * truck.halfWidth));
    }

    // The finish zone lies straight along the road where it is centred: on a tight bend its ends would reach
    // off the road.
    {
        const roads::Frame at = f.route.at(f.finish);
        for (float u : {-1.0f, 1.0f}) {
            // The end lies on the tangent, so it drifts outwards on a bend: a zone 20 m long on a
            // bend of 20 m radius ends at the root of 500, 22.4 m from the bend's centre, which is
            // 2.4 m off the centre line.
            const eng::Vec3 end = at.position + at.tangent * (u * LevelFile::kFinishLength / 2);
            const float d = f.route.closestDistance(end, f.finish, 30);
            const float off = std::fabs(f.route.offsetOf(end, d));
            if (off > half)
                r.fail("finish", fmt::format("its zone, {:.0f} m straight, ends {:.1f} m from the road's centre line on "
                                             "the bend there, off the road ({:.1f} m each side)",
                                             LevelFile::kFinishLength, off, half));
        }
    }
}

constexpr float kWorld = 2000;     // coordinates stay within +-2 km
constexpr float kMaxRoute = 10000;  // metres
// 1 MiB; a larger file is refused by the reading step.
constexpr std::size_t kMaxFileBytes = 1 << 20;

}  // namespace

// Pads to two digits: level 3 gives level03.json, level 10 gives level10.json.
std::string levelFilePath(const std::string& dir, int level) { return fmt::format("{}/level{:02}.json", dir, level); }

// The path is only stored and put into messages; no file is opened here. An expectedLevel of 0
// accepts any level number from 1 to 10.
LevelFile parseLevelFile(const std::string& text, const std::string& path, int expectedLevel) {
    const Reader r(path);
    if (const auto nul = eng::nulByteError(text))
        throw LevelFileError(fmt::format("{}: not valid JSON: {}", path, *nul));
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double (1e400)
        throw LevelFileError(fmt::format("{}: not valid JSON: {}", path, eng::jsonErrorText(e.what())));
    }
    // A field added to the format has to be listed here as well, or files using it are refused.
    r.onlyKnown(doc, "", {"level", "title", "route", "width", "lanes", "bridges", "spawn", "coins", "checkpoints",
                          "timers", "stones", "mines", "gates", "water", "finish", "cargo"});
    LevelFile f;
    f.path = path;
    f.level = r.integer(doc, "level", "level", true, 0, 1, 10);
    if (expectedLevel != 0 && f.level != expectedLevel)
        r.fail("level", fmt::format("says {} but the file is level {}'s", f.level, expectedLevel));
    // The contains test must come first: on a document that can be changed, operator[] adds a
    // missing key.
    if (!doc.contains("title") || !doc["title"].is_string()) r.fail("title", "expected a text");
    f.title = doc["title"].get<std::string>();
    f.width = r.number(doc, "width", "width", false, 8, 6, 20);

    // A missing route arrives as an empty array and is reported as having too few points.
    const json& pts = r.array(doc, "route", "route");
    if (pts.size() < 2) r.fail("route", "needs at least two points");
    if (pts.size() > 400) r.fail("route", "has more than 400 points");
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const std::string field = fmt::format("route[{}]", i);
        const json& p = pts[i];
        if (!p.is_array() || (p.size() != 2 && p.size() != 3)) r.fail(field, "expected [x, z] or [x, y, z]");
        for (const json& c : p)
            if (!c.is_number() || !std::isfinite(c.get<double>()) || std::fabs(c.get<double>()) > kWorld)
                r.fail(field, fmt::format("coordinates must be numbers within {} m", kWorld));
        // Two numbers are x and z on the ground plane, so [10, 5] becomes (10, 0, 5); with three,
        // the middle one is the height.
        eng::Vec3 v = p.size() == 2 ? eng::Vec3{p[0].get<float>(), 0, p[1].get<float>()}
                                    : eng::Vec3{p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
        // Keeps repeated points out, which would give a leg with no direction. The distance
        // includes height.
        if (!f.points.empty() && (v - f.points.back()).length() < 1.0f)
            r.fail(field, "is less than 1 m from the point before it");
        f.points.push_back(v);
    }
    // A level is a drive of minutes: a route beyond 10 km is a mistake, and would cost seconds to sample.
    float polyline = 0;
    // Adds up the straight legs, because the limit has to be applied before the Route is built.
    // From there on the route's own length bounds the distances.
    for (std::size_t i = 1; i < f.points.size(); ++i) polyline += (f.points[i] - f.points[i - 1]).length();
    if (polyline > kMaxRoute) r.fail("route", fmt::format("is {:.1f} km long; a level's route is at most {:.0f} km", polyline / 1000, kMaxRoute / 1000));
    f.route = roads::Route(f.points);
    const float len = f.route.length();

    // Gives number() a very wide range so that the message here can speak of the route's length.
    // Unlike number(), it also checks the fallback: the default spawn of 6 fails on a 5 m route.
    auto distance = [&](const json& obj, const std::string& key, const std::string& field, bool required,
                        float fallback) {
        const float d = r.number(obj, key, field, required, fallback, -1e9f, 1e9f);
        if (d < 0 || d > len) r.fail(field, fmt::format("{} is beyond the route's {:.0f} m", d, len));
        return d;
    };
    // Spans must have some length, but may overlap and come in any order; they are kept in the
    // file's order.
    auto spans = [&](const char* key, std::vector<Span>& out) {
        const json& a = r.array(doc, key, key);
        if (a.size() > LevelFile::kMaxPlacements)
            r.fail(key, fmt::format("has more than {} entries", LevelFile::kMaxPlacements));
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string field = fmt::format("{}[{}]", key, i);
            r.onlyKnown(a[i], field, {"from", "to"});
            Span s{distance(a[i], "from", field + ".from", true, 0), distance(a[i], "to", field + ".to", true, 0)};
            if (s.to <= s.from) r.fail(field + ".to", "must lie beyond 'from'");
            out.push_back(s);
        }
    };
    // The limit applies to the centre of the thing placed, so one may sit right on the road's
    // edge.
    auto placements = [&](const char* key, std::vector<Placement>& out, float maxOffset) {
        const json& a = r.array(doc, key, key);
        if (a.size() > LevelFile::kMaxPlacements)
            r.fail(key, fmt::format("has more than {} entries", LevelFile::kMaxPlacements));
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string field = fmt::format("{}[{}]", key, i);
            r.onlyKnown(a[i], field, {"at", "offset"});
            Placement p;
            p.at = distance(a[i], "at", field + ".at", true, 0);
            p.offset = r.number(a[i], "offset", field + ".offset", false, 0, -maxOffset, maxOffset);
            out.push_back(p);
        }
    };

    spans("lanes", f.lanes);
    for (std::size_t i = 0; i < f.lanes.size(); ++i) {
        // Lane buttons shift the truck along world z: the road must run along -x there.
        for (float d = f.lanes[i].from; d <= f.lanes[i].to; d += 2) {
            const roads::Frame fr = f.route.at(d);
            // Allows about 3.6 degrees away from -x, climbs included. A lane from 10 to 16 is
            // tested at 10, 12, 14 and 16.
            if (fr.tangent.x > -0.998f)
                r.fail(fmt::format("lanes[{}]", i), fmt::format("the route does not run towards -x at {:.0f} m", d));
        }
    }
    spans("bridges", f.bridges);
    f.spawn = distance(doc, "spawn", "spawn", false, 6);
    const float half = f.width * 0.5f;
    placements("coins", f.coins, half);
    // A limit of 0 keeps checkpoints on the centre line: an offset may be written, but only as 0.
    placements("checkpoints", f.checkpoints, 0);
    placements("timers", f.timers, half);
    placements("stones", f.stones, half);
    placements("mines", f.mines, half);
    const json& gates = r.array(doc, "gates", "gates");
    if (gates.size() > LevelFile::kMaxPlacements)
        r.fail("gates", fmt::format("has more than {} entries", LevelFile::kMaxPlacements));
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const std::string field = fmt::format("gates[{}]", i);
        r.onlyKnown(gates[i], field, {"at"});
        const float at = distance(gates[i], "at", field + ".at", true, 0);
        // Only the gate's own distance was checked above; the barrier further on must be on the
        // route too.
        if (at + LevelFile::kGateBarrierAhead > len) r.fail(field + ".at", "leaves no room for its barrier");
        f.gates.push_back(at);
    }
    const json& water = r.array(doc, "water", "water");
    if (water.size() > LevelFile::kMaxPlacements)
        r.fail("water", fmt::format("has more than {} entries", LevelFile::kMaxPlacements));
    for (std::size_t i = 0; i < water.size(); ++i) {
        const std::string field = fmt::format("water[{}]", i);
        r.onlyKnown(water[i], field, {"at", "length", "offset", "width"});
        WaterArea w;
        w.at = distance(water[i], "at", field + ".at", true, 0);
        w.length = r.number(water[i], "length", field + ".length", true, 0, 2, 400);
        w.offset = r.number(water[i], "offset", field + ".offset", false, 0, -200, 200);
        w.width = r.number(water[i], "width", field + ".width", true, 0, 2, 400);
        // Water under the road needs a bridge over all of it.
        if (std::fabs(w.offset) < w.width * 0.5f + half) {
            // Reached when the water and the road overlap sideways: on an 8 m road, water 10 m
            // wide at offset 10 stays clear, as 10 is not below 5 + 4. For water at 100 with a
            // length of 30, a single bridge must span 85 to 115; two that meet halfway are not
            // enough.
            const float a = w.at - w.length * 0.5f, b = w.at + w.length * 0.5f;
            bool covered = false;
            for (const Span& s : f.bridges) covered = covered || (s.from <= a && s.to >= b);
            if (!covered) r.fail(field, "lies across the road without a bridge over it");
        }
        f.water.push_back(w);
    }
    f.finish = distance(doc, "finish", "finish", true, 0);
    if (f.finish < LevelFile::kFinishLead + f.spawn) r.fail("finish", "is too near the start for the finish zone");
    // The finish is the middle of its zone, so half the zone lies beyond it and must still be on
    // the route.
    if (f.finish + LevelFile::kFinishLength * 0.5f > len) r.fail("finish", "leaves the finish zone past the route's end");

    // Without a cargo object the LevelFile keeps its own initial cargo values. Once the object is
    // there, kind is required and count defaults to 4.
    if (doc.contains("cargo")) {
        const json& c = doc["cargo"];
        r.onlyKnown(c, "cargo", {"kind", "count"});
        if (!c.contains("kind") || !c["kind"].is_string()) r.fail("cargo.kind", "expected \"crates\", \"barrels\" or \"logs\"");
        const std::string kind = c["kind"].get<std::string>();
        if (kind == "crates") f.cargo = CargoKind::Crates;
        else if (kind == "barrels") f.cargo = CargoKind::Barrels;
        else if (kind == "logs") f.cargo = CargoKind::Logs;
        else r.fail("cargo.kind", fmt::format("'{}' is not \"crates\", \"barrels\" or \"logs\"", kind));
        f.cargoCount = r.integer(c, "count", "cargo.count", false, 4, 1, 6);
    }
    // Must stay last: it reads the spawn, finish, bridges, gates, water and pickups together and
    // assumes their ranges were checked.
    checkPlayable(r, f);
    return f;
}

// A failure to read and a failure to parse both come out as LevelFileError, so a caller has one
// type to catch.
LevelFile loadLevelFile(const std::string& path, int expectedLevel) {
    // The game's own data: a FIFO or a device in a level's place is refused rather than read.
    const eng::FileText in = eng::readFileText(path, kMaxFileBytes, eng::SpecialFiles::Refuse);
    // Taken before the general failure so that an oversized file is not described as one that
    // cannot be read.
    if (in.status == eng::FileText::Status::TooLarge)
        throw LevelFileError(fmt::format("{}: {}", path, in.error));
    if (!in.ok()) throw LevelFileError(fmt::format("{}: cannot be read: {}", path, in.error));
    return parseLevelFile(in.text, path, expectedLevel);
}

}  // namespace content
