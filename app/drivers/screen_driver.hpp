#pragma once
// A driver that sees only the drawn frame, as a person at the screen does: the picture (the 3D view and
// the interface over it) and a clock, nothing of the game behind them. It reads the road's edge lines and
// the speedometer's digits, decides at most ten times a second, acts a reaction time after the frame it
// read, and answers with presses of the player's keys held for at least a tenth of a second.
//
// This header and its source include only the standard library, and build as a library of their own with
// no include path into the game (CMakeLists.txt): what the driver may know is what is here.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace hr::screen {

// One drawn frame: width * height * 4 bytes, r, g, b, a, row after row, the top row first.
struct Image {
    int width = 0, height = 0;
    const std::uint8_t* rgba = nullptr;
    double time = 0;  // the driver's clock when the frame was shown, in seconds
};

// The player's keys the driver may press: the pedals, the steering keys and the lane keys.
enum class Key { Gas, Brake, Left, Right, LaneLeft, LaneRight };

// A key held from `from` to `to` on the driver's clock.
struct Press {
    Key key;
    double from, to;
};

// What one frame shows of the road: each row's edge lines, fitted as a flat road seen in perspective.
// A row at road width w (pixels between the inner sides of the two edge lines) has its road centre at
// `heading + offset * w + bend / w` pixels right of the picture's centre.
struct RoadView {
    struct Row {
        int y;
        int left, right;  // the first asphalt pixels inside either edge line
    };
    std::vector<Row> read;  // the rows that agreed with a flat road, top first
    int rows = 0;          // rows where both edges were found
    double nearWidth = 0;  // the widest road row seen, in pixels
    double farWidth = 0;   // the narrowest, where the road seen ends
    double heading = 0, offset = 0, bend = 0;
    int pictureWidth = 0;
    // Where the road's centre lies at a row of this road width, in road widths right of the picture's
    // centre line (the camera looks along the truck), from the fit.
    double centreAt(double width) const;
    // The same as measured: the median over the rows read about that wide, or over the nearest rows to it
    // that were read (no farther than the road was seen).
    double seenCentre(double width) const;
};

std::optional<RoadView> readRoad(const Image& frame);
// The speedometer's number (km/h), when its digits can be read.
std::optional<int> readSpeed(const Image& frame);

// How one person drives: drawn from a seed, as people vary.
struct Manner {
    double reaction = 0.25;  // s from the frame seen to the key going down, 0.2 to 0.35
    double tapScale = 1;     // how long this person's taps run, against the middle
    double cruise = 32;      // km/h wanted on a straight road
    double bendSpeed = 20;   // km/h wanted in the sharpest bends
    static Manner fromSeed(std::uint64_t seed);
};

class Driver {
  public:
    static constexpr double kDecideEvery = 0.1;  // s: at most ten decisions a second
    static constexpr double kMinReaction = 0.2;  // s from a frame to acting on it
    static constexpr double kMinHold = 0.1;      // s a key is held at the least

    explicit Driver(std::uint64_t seed) : Driver(Manner::fromSeed(seed)) {}
    explicit Driver(const Manner& manner);

    // Whether a frame shown at this time would be looked at (a decision is due).
    bool wantsFrame(double now) const { return now >= nextLook_; }
    // Looks at a frame; returns the presses decided on it (none when no decision is due yet).
    std::vector<Press> look(const Image& frame);

    const Manner& manner() const { return manner_; }
    long decisions() const { return decisions_; }

    // What the last decision saw and wanted, for a trace of the drive.
    struct Decision {
        double at = 0;
        bool road = false;
        double aim = 0, drift = 0, bend = 0;  // road widths; road widths a second
        int speed = -1;                       // km/h read, -1 when unread
        double wanted = 0;                    // km/h
        int steer = 0;                        // -1 a left tap, +1 a right tap, 0 none
        double tap = 0;                       // s
    };
    const Decision& last() const { return last_; }

  private:
    struct Seen {
        double at, aim;
    };
    Manner manner_;
    double nextLook_ = 0;
    double steerFreeAt_ = 0;  // when the last steering tap's effect has had time to show
    double pedalUntil_ = 0;   // when the last pedal press ends
    std::deque<Seen> seen_;
    std::deque<double> seenRaw_;  // the aim as read, before the median of three
    std::optional<int> lastSpeed_;
    long decisions_ = 0;
    int blind_ = 0;
    Decision last_;  // decisions in a row without a road read
};

// The presses decided so far, as held keys at a moment: what the window presses for the driver.
class PressSchedule {
  public:
    void add(const std::vector<Press>& presses);
    bool held(Key k, double now) const;
    // Keys that went down at or before `now` for the first time since the last call (the lane keys act
    // on going down).
    std::vector<Key> freshDowns(double now);
    void forget(double before);  // drops presses over before this time

  private:
    std::vector<Press> presses_;
    std::vector<bool> reported_;
};

}  // namespace hr::screen
