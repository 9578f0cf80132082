#include "app/scenario/recorded_steps.hpp"

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "app/windowed_play.hpp"
#include "app/level_run.hpp"
#include "engine/engine.hpp"
#include "packages/ads/ads_system.hpp"

namespace hr::scenario {

namespace {

// A pointer may be dragged beyond the window's edges; further than this is no pointer of a screen.
constexpr double kPointerReach = 100'000;
// The engine cuts a longer frame to a third of a second; a recording keeps what the window measured.
constexpr double kLongestFrame = 60;

// Reads argument i as a float for the engine's vectors; the step must have declared it as a
// number.
float f(const Step& s, std::size_t i) { return static_cast<float>(s.number(i)); }

}  // namespace

void addRecordedSteps(Extensions& ext) {
    using A = Arg;
    StepTable& t = ext.steps();
    t.define({"frame",
              {A::number("S", 0, kLongestFrame)},
              "runs one frame whose real time was S seconds, as a window measured it",
              [](Runner& r, const Step& s) { r.runFrame(s.number(0)); },
              {}});
    t.define({"pointer",
              {A::choice("WHAT", {"down", "up", "move", "held", "free"}),
               A::number("X", -kPointerReach, kPointerReach), A::number("Y", -kPointerReach, kPointerReach),
               A::optionalInteger("ID", 0, eng::kMaxPointers - 1)},
              "pointer ID (0, the mouse, unless given; fingers 1 and up) goes down, moves or goes up at X, Y for "
              "the UI (down, move, up), or is held or free there for dragging (held, free)",
              [](Runner&, const Step& s) {
                  const eng::Vec2 p{f(s, 1), f(s, 2)};
                  const int id = s.has(3) ? static_cast<int>(s.integer(3)) : eng::kMousePointer;
                  const std::string& w = s.arg(0);
                  if (w == "down") {
                      eng::ui().pointerDown(id, p);
                  } else if (w == "up") {
                      eng::ui().pointerUp(id, p);
                  } else if (w == "move") {
                      eng::ui().pointerMove(id, p);
                  } else {
                      eng::input().setPointer(id, p, w == "held");
                  }
              },
              {}});
    t.define({"cancelpress",
              {},
              "the press in progress is let go without pressing its button",
              [](Runner&, const Step&) { eng::ui().cancelPress(); },
              {}});
    t.define({"command",
              {A::choice("SEAT", {"player", "script"}), A::number("THROTTLE", -1, 1), A::number("BRAKE", -1, 1),
               A::number("STEER", -1, 1), A::integer("UP", 0, 1), A::integer("DOWN", 0, 1),
               A::integer("LEFT", 0, 1), A::integer("RIGHT", 0, 1)},
              "a seat's whole drive command, held until changed: the player's (the keys held, 1 or 0, and a "
              "gamepad's pedals and steering) or a script's (the autopilot's)",
              [](Runner&, const Step& s) {
                  eng::DriveCommand c;
                  c.throttle = f(s, 1);
                  c.brake = f(s, 2);
                  c.steer = f(s, 3);
                  c.up = s.integer(4) != 0;
                  c.down = s.integer(5) != 0;
                  c.left = s.integer(6) != 0;
                  c.right = s.integer(7) != 0;
                  eng::input().setDrive(s.arg(0) == "player" ? eng::DriveSeat::Player : eng::DriveSeat::Script, c);
              },
              {}});
    // The two halves of the player's command as recordings made before `command` wrote them.
    t.define({"keys",
              {A::integer("UP", 0, 1), A::integer("DOWN", 0, 1), A::integer("LEFT", 0, 1), A::integer("RIGHT", 0, 1)},
              "the driving keys held (1) or not (0), until changed",
              [](Runner&, const Step& s) {
                  eng::DriveCommand c = eng::input().drive(eng::DriveSeat::Player);
                  c.up = s.integer(0) != 0;
                  c.down = s.integer(1) != 0;
                  c.left = s.integer(2) != 0;
                  c.right = s.integer(3) != 0;
                  eng::input().setDrive(eng::DriveSeat::Player, c);
              },
              {}});
    t.define({"pad",
              {A::number("THROTTLE", -1, 1), A::number("STEER", -1, 1), A::number("BRAKE", -1, 1)},
              "a gamepad's driving, held until changed",
              [](Runner&, const Step& s) {
                  eng::DriveCommand c = eng::input().drive(eng::DriveSeat::Player);
                  c.throttle = f(s, 0);
                  c.steer = f(s, 1);
                  c.brake = f(s, 2);
                  eng::input().setDrive(eng::DriveSeat::Player, c);
              },
              {}});
    t.define({"accel",
              {A::number("X", -16, 16), A::number("Y", -16, 16), A::number("Z", -16, 16)},
              "the accelerometer in g, held until changed",
              [](Runner&, const Step& s) { eng::input().setAcceleration({f(s, 0), f(s, 1), f(s, 2)}); },
              {}});
    t.define({"backkey",
              {A::integer("HELD", 0, 1)},
              "the back key held (1) or not (0), until changed",
              [](Runner&, const Step& s) { eng::input().setBackKey(s.integer(0) != 0); },
              {}});
    t.define({"anykey",
              {},
              "some key, button or touch goes down in the next frame (`keydown KEY` presses one of the game's keys)",
              [](Runner&, const Step&) { eng::input().keyDown(); },
              {}});
    // Older recordings noted a lane key on its own line; the press it made is in the pointer steps that
    // follow it, so the line is read and changes nothing.
    t.define({"lanekey",
              {A::integer("DIR", -1, 1)},
              "a lane key went down (in older recordings; the lane button's press is in the pointer steps after it)",
              [](Runner&, const Step&) {},
              {}});
    t.define({"focuslost",
              {},
              "the window loses the focus: a level whose time runs pauses, without an interstitial",
              [](Runner& r, const Step&) { pauseForFocusLoss(r.app()); },
              {}});

    // The rest is played as a window plays it: a new run on the clocks of a windowed run, in which
    // full-screen ads close only by their close button. It holds for the runs after it too.
    auto windowed = std::make_shared<bool>(false);
    auto closeByButton = [windowed](eng::Application& app) {
        if (!*windowed) return;
        if (auto* a = app.system<ads::AdsSystem>()) a->networks().setCloseAfterFrames(0);
    };
    t.define({"window",
              {},
              "a new run played as a window plays it: its clocks, and full-screen ads closed only by their "
              "close button (the first step of a recording)",
              [windowed](Runner& r, const Step& s) {
                  *windowed = true;
                  r.setAppConfig(windowedConfig());
                  r.newRun();
                  r.note(s, fmt::format("window: run {} starts", r.runNumber()));
              },
              {}});
    ext.onNewRun(closeByButton);

    // Straight into a level, as --level N --truck T does, with its result line when it ends. It belongs
    // to the run the step started; a later `newrun` ends it.
    struct Watch {
        std::optional<LevelResult> result;
        int run = 0;
    };
    auto watch = std::make_shared<Watch>();
    t.define({"level",
              {A::integer("N", 1, 10), A::integer("T", 1, 3)},
              "a new run that starts straight in level N with truck T, as --level does; prints the level's "
              "result line when it ends",
              [watch](Runner& r, const Step& s) {
                  const int level = static_cast<int>(s.integer(0)), truck = static_cast<int>(s.integer(1));
                  watch->result.emplace(level);
                  r.newRun([&](eng::Application& app) { startRun(app, level, truck, *watch->result); });
                  watch->run = r.runNumber();
                  r.note(s, fmt::format("level: run {} starts in level {}", r.runNumber(), level));
              },
              {}});
    ext.afterFrame([watch](Runner& r) {
        if (!watch->result || watch->run != r.runNumber()) return;
        if (auto line = watch->result->check(r.app())) r.say(*line);
    });
}

}  // namespace hr::scenario
