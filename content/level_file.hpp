#pragma once
// A level as its data file describes it: the route and everything placed along it. Placement is by
// distance along the route ("at", metres from its start) and a sideways offset ("offset", metres,
// positive to the driver's left). A file is validated whole on load; the first problem found is
// reported as one error naming the file and the field, and the game does not start on it.
#include <stdexcept>
#include <string>
#include <vector>

#include "packages/roads/route.hpp"

namespace content {

struct Placement {
    float at = 0;
    float offset = 0;
};

struct Span {
    float from = 0, to = 0;
};

struct WaterArea {
    float at = 0;      // centre, along the route
    float length = 0;  // along the route
    float offset = 0;  // centre, across the route
    float width = 0;   // across the route
};

enum class CargoKind { Crates, Barrels, Logs };

struct LevelFile {
    std::string path;  // for messages
    int level = 0;
    std::string title;
    std::vector<eng::Vec3> points;  // the route's control points, world coordinates
    float width = 8;                // road surface, shoulders included
    roads::Route route;
    std::vector<Span> lanes;    // three-lane stretches with lane buttons (run along the world x axis)
    std::vector<Span> bridges;  // raised stretches over water
    float spawn = 6;
    std::vector<Placement> coins, checkpoints, timers, stones, mines;
    std::vector<float> gates;  // gate volume at each; its barrier stands kGateBarrierAhead further on
    std::vector<WaterArea> water;
    float finish = 0;  // centre of the finish zone ("comp2"); "comp1" is kFinishLead before it
    CargoKind cargo = CargoKind::Crates;
    int cargoCount = 4;

    static constexpr float kGateBarrierAhead = 35;
    static constexpr float kFinishLead = 30;
    static constexpr float kFinishLength = 16;
    // What the gameplay world builds at each placement, as far as placing them needs it.
    static constexpr float kMineSize = 2;       // a mine's "fire" volume, square on the road
    static constexpr float kStoneRadius = 0.95f;
    static constexpr float kPickupSize = 1.6f;  // a coin's or a timer's volume, square on the road
    static constexpr float kGateBoomDepth = 0.5f;
    static constexpr int kMaxPlacements = 500;  // of each kind: a level has tens
};

class LevelFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and validates one level file; throws LevelFileError naming the file and the field. Besides each
// field's own range, the level must be playable as placed: the truck starts on its road and inside nothing
// that fails it, every gate it meets can open, a pickup is never inside a hazard, the hazards leave the
// truck a way past, and the finish zone lies on the road.
LevelFile loadLevelFile(const std::string& path, int expectedLevel);
// The same from text (for tests and fuzzing); `path` only names it in messages.
LevelFile parseLevelFile(const std::string& text, const std::string& path, int expectedLevel);
// The path of level n's file in a folder: "<dir>/level03.json".
std::string levelFilePath(const std::string& dir, int level);

}  // namespace content
