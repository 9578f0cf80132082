/*
 * Gives the built-in step words their grammar and their actions. defineBuiltinSteps ties each word
 * to a function, and the parser has checked the arguments before that function runs, so actions
 * index them without tests of their own. Actions pass input to the engine through eng::ui() and
 * eng::input(), then let the Runner run the frames that follow; drive and tilt run none, so later
 * steps must. Notes on a press or click are written before its frame, to describe the screen the
 * pointer met.
 */
#include "app/scenario/steps.hpp"

#include <fmt/format.h>

#include <cmath>

#include "app/scenario/runner.hpp"
#include "app/scenario/ui_paths.hpp"
#include "engine/engine.hpp"

namespace hr::scenario {

namespace {

// At 60 frames a second this is 6,000,000 frames, still below kMaxStepFrames.
constexpr double kMaxWaitSeconds = 100'000;

// What lies under the pointer at p, as a snapshot names it.
std::string under(eng::Application& app, eng::Vec2 p) {
    const auto hit = eng::ui().hitTest(app, p);
    return hit.object != nullptr ? snapshotPath(app, *hit.object) : "nothing";
}

// A press as a pointer makes it: down and up at the centre of the button's rectangle, so whatever
// covers the button takes it. A hidden or non-interactable button is not pressed at all. Either way
// the step runs one frame, so a scenario's frame count does not depend on what the screen shows.
void press(Runner& r, const Step& s) {
    eng::Application& app = r.app();
    const std::string& name = s.arg(0);
    const ButtonMatch m = findButton(app, name);
    // what is the text for the log in every case; target is filled only when the press should
    // reach a click handler.
    std::string what, target;
    if (m.button == nullptr) {
        what = "no button matches";
    } else {
        const std::string path = snapshotPath(app, m.button->gameObject());
        const auto* rect = m.button->gameObject().getComponent<eng::UiRect>();
        // Only the first reason that applies is reported. The missing rectangle must be ruled out
        // before rect is used below.
        if (!m.shown) {
            what = path + " is hidden";
        } else if (!m.button->interactable || !m.button->enabled()) {
            what = path + " is not interactable";
        } else if (rect == nullptr) {
            what = path + " has no rectangle";
        } else {
            const eng::Vec2 c = rect->screenRect().center();
            const auto hit = eng::ui().hitTest(app, c);
            // The hit test runs before the click, while the screen is still as the step found it.
            // Finding the right object is not enough: the hit must resolve to this very button.
            if (hit.button == m.button) {
                what = fmt::format("{} at {},{}", path, c.x, c.y);
                if (!m.button->binding.empty()) what += " (" + m.button->binding + ")";
                if (m.button->onClick) target = path;
            } else {
                what = fmt::format("{} at {},{} is covered by {}", path, c.x, c.y, under(app, c));
            }
            // The click is sent even when something covers the button, so the covering object
            // receives it as it would from a real pointer.
            eng::ui().click(c);
        }
    }
    r.note(s, fmt::format("press {}: {}", name, what));
    // The counter is read before the frame and compared after it; an unchanged count means no UI
    // press was registered. From here on only the copied path is used, not m.button, which the
    // frame may have destroyed. A stopped run is left out, as its frame may not have run.
    const std::uint64_t before = eng::ui().presses();
    r.runFrames(1);
    // Something the UI does not hold (the ad banner, the immediate-mode panel) may take the press.
    if (!target.empty() && !r.stopped() && eng::ui().presses() == before)
        r.note(s, fmt::format("press {}: the press did not reach {}", name, target));
}

void click(Runner& r, const Step& s) {
    const eng::Vec2 p{static_cast<float>(s.number(0)), static_cast<float>(s.number(1))};
    r.note(s, fmt::format("click {},{}: {}", p.x, p.y, under(r.app(), p)));
    eng::ui().click(p);
    r.runFrames(1);
}

// The key is released even if the run stops early. With N = 0 it goes down and up with no frame in
// between.
void back(Runner& r, const Step& s) {
    eng::input().setBackKey(true);
    r.runFrames(s.integer(0));
    eng::input().setBackKey(false);
}

// The step is ignored because its one argument accepts only "any".
void keyAny(Runner& r, const Step&) {
    eng::input().keyDown();
    r.runFrames(1);
}

void drive(Runner&, const Step& s) {
    // Written throttle, steer, brake, as the step has always read.
    eng::DriveCommand c;
    c.throttle = static_cast<float>(s.number(0));
    c.steer = static_cast<float>(s.number(1));
    c.brake = static_cast<float>(s.number(2));
    // No frame runs here: "drive 1 0 0" has its effect during a later step such as "frames 60".
    eng::input().setDrive(eng::DriveSeat::Script, c);
}

void tilt(Runner&, const Step& s) {
    // The current vector is read first so that y and z keep their values.
    eng::Vec3 a = eng::input().acceleration();
    a.x = static_cast<float>(s.number(0));
    eng::input().setAcceleration(a);
}

void frames(Runner& r, const Step& s) {
    r.runFrames(s.integer(0));
}

void wait(Runner& r, const Step& s) {
    // Rounding guards against a quotient just under a whole number, which truncation would turn
    // into one frame fewer. At 1/60, 0.5 s gives 30 frames, while 0.001 s gives 0.06 and so runs
    // none.
    r.runFrames(std::lround(s.number(0) / r.frameTime()));
}

}  // namespace

void defineBuiltinSteps(StepTable& t) {
    using A = Arg;
    // The braces follow StepDef's order: word, arguments, help, action, then the message for a
    // word without an action.
    t.define({"press",
              {A::text("NAME")},
              "presses the first shown button with this object name, path or binding, as a pointer would; "
              "runs one frame",
              press,
              {}});
    t.define({"click",
              {A::number("X", 0, eng::kReferenceWidth), A::number("Y", 0, eng::kReferenceHeight)},
              "a pointer press and release at X, Y in reference pixels; runs one frame",
              click,
              {}});
    t.define({"back", {A::integer("N", 0, kMaxStepFrames)}, "holds the back key for N frames", back, {}});
    t.define({"key", {A::choice("any", {"any"})}, "some key goes down; runs one frame", keyAny, {}});
    t.define({"drive",
              {A::number("THROTTLE", -1, 1), A::number("STEER", -1, 1), A::number("BRAKE", -1, 1)},
              "driving input, held until changed",
              drive,
              {}});
    t.define(
        {"tilt", {A::number("X", -1, 1)}, "the accelerometer's x component, held until changed", tilt, {}});
    t.define({"frames", {A::integer("N", 0, kMaxStepFrames)}, "runs N frames", frames, {}});
    t.define({"wait",
              {A::number("S", 0, kMaxWaitSeconds)},
              "runs S seconds' worth of frames at the fixed frame time",
              wait,
              {}});
    // With an empty action the word still parses, and running it fails with the last string until
    // setAction supplies one.
    t.define({"autopilot",
              {A::choice("MODE", {"on", "off"})},
              "the autopilot drives from now on, or stops",
              {},
              "autopilot is not available"});
    t.define({"newrun",
              {},
              "ends this run of the application and starts a new one on the same settings store",
              [](Runner& r, const Step& s) {
                  r.newRun();
                  // Noted after newRun so that the line goes into the new run's log and carries
                  // its number.
                  r.note(s, fmt::format("newrun: run {} starts", r.runNumber()));
              },
              {}});
    t.define({"dump",
              {},
              "prints one JSON snapshot on a line of its own",
              [](Runner& r, const Step&) { r.dump(); },
              {}});
}

}  // namespace hr::scenario
