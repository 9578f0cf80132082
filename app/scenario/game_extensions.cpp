#include "app/scenario/game_extensions.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include <cmath>

#include "app/drivers/autopilot.hpp"
#include "app/player_keys.hpp"
#include "app/scenario/recorded_steps.hpp"
#include "app/scenario/runner.hpp"
#include "app/scenario/ui_paths.hpp"
#include "packages/ads/ads_system.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace hr::scenario {

namespace {

// Bounds the seconds `tap` accepts: at 60 frames a second the longest is about 166,667 seconds.
constexpr long kMaxTapFrames = 10'000'000;

// A finger held on the screen: down where a step put it, moving with `touchmove`, up with `touchup`. Each
// pointer id is a finger of its own (0 unless a step names another), so two hold two buttons at once.
struct Finger {
    bool held = false;
    eng::Vec2 at{};
    bool used = false;  // a touch step has put it down in this run (a recorded run sets the pointer itself)
};

struct PlayerInput {
    PlayerKeys keys;
    std::array<Finger, eng::kMaxPointers> fingers{};
};

// The pointer a touch step names: its last value when given, else 0.
int pointerArg(const Step& s, std::size_t i) {
    return s.has(i) ? static_cast<int>(s.integer(i)) : eng::kMousePointer;
}

// `touchdown NAME [ID]`: NAME is the rest of the line, so a last word that is a pointer id counts as one only
// when the words before it name a shown button and the whole line does not.
std::pair<std::string, int> buttonAndPointer(eng::Application& app, const std::string& text) {
    const auto space = text.find_last_of(' ');
    if (space == std::string::npos || findButton(app, text).shown) return {text, eng::kMousePointer};
    const std::string last = text.substr(space + 1);
    if (last.empty() || last.size() > 1 || last[0] < '0' || last[0] > '9') return {text, eng::kMousePointer};
    const std::string name = text.substr(0, text.find_last_not_of(' ', space) + 1);
    if (!findButton(app, name).shown) return {text, eng::kMousePointer};
    return {name, last[0] - '0'};
}

Finger& heldFinger(PlayerInput& p, int id) {
    Finger& f = p.fingers[static_cast<std::size_t>(id)];
    if (!f.held) throw StepFailed(id == 0 ? std::string("no finger is down") : fmt::format("finger {} is not down", id));
    return f;
}

// Any step that uses this must declare its first argument as a choice from playerKeyNames(),
// because the result of the lookup is dereferenced without a check.
PlayerKey keyArg(const Step& s) {
    return *playerKeyByName(s.arg(0));  // the parser has checked the name
}

void fingerDown(Runner& r, const Step& s, PlayerInput& p, int id, eng::Vec2 at, const std::string& what) {
    Finger& f = p.fingers[static_cast<std::size_t>(id)];
    if (f.held)
        throw StepFailed(id == 0 ? std::string("a finger is already down; `touchup` first")
                                 : fmt::format("finger {} is already down; `touchup {}` first", id, id));
    f = {true, at, true};
    eng::ui().pointerDown(id, at);
    r.note(s, id == 0 ? what : fmt::format("{} (finger {})", what, id));
}

// Installs the steps that press the game's keys and hold its on-screen controls as a player does.
void addPlayerInput(Extensions& ext) {
    auto p = std::make_shared<PlayerInput>();
    const std::vector<std::string>& keys = playerKeyNames();
    using A = Arg;
    ext.steps().define({"keydown",
                        {A::choice("KEY", keys)},
                        "a key goes down and stays held, as on the window's keyboard",
                        [p](Runner&, const Step& s) { p->keys.down(keyArg(s)); },
                        {}});
    ext.steps().define({"keyup",
                        {A::choice("KEY", keys)},
                        "a held key is let go",
                        [p](Runner&, const Step& s) { p->keys.up(keyArg(s)); },
                        {}});
    ext.steps().define({"tap",
                        {A::choice("KEY", keys), A::number("S", 0, kMaxTapFrames / 60.0)},
                        "a key held for S seconds' worth of frames, then let go (other held keys stay held)",
                        [p](Runner& r, const Step& s) {
                            p->keys.down(keyArg(s));
                            r.runFrames(std::max(1L, std::lround(s.number(1) / r.frameTime())));
                            p->keys.up(keyArg(s));
                        },
                        {}});
    ext.steps().define({"touchdown",
                        {A::text("NAME [ID]")},
                        "a finger (pointer ID, 0 unless given) goes down on the centre of the first shown button "
                        "NAME and stays there",
                        [p](Runner& r, const Step& s) {
                            eng::Application& app = r.app();
                            const auto [name, id] = buttonAndPointer(app, s.arg(0));
                            const ButtonMatch m = findButton(app, name);
                            const auto* rect =
                                m.button != nullptr ? m.button->gameObject().getComponent<eng::UiRect>() : nullptr;
                            if (!m.shown || rect == nullptr)
                                throw StepFailed(fmt::format("no shown button matches '{}'", s.arg(0)));
                            const eng::Vec2 c = rect->screenRect().center();
                            const auto hit = eng::ui().hitTest(app, c);
                            const std::string path = snapshotPath(app, m.button->gameObject());
                            fingerDown(r, s, *p, id, c,
                                       hit.button == m.button
                                           ? fmt::format("touchdown {} at {},{}", path, c.x, c.y)
                                           : fmt::format("touchdown {} at {},{}: covered by {}", path, c.x, c.y,
                                                         hit.object ? snapshotPath(app, *hit.object) : "nothing"));
                        },
                        {}});
    ext.steps().define({"touchat",
                        {A::number("X", 0, eng::kReferenceWidth), A::number("Y", 0, eng::kReferenceHeight),
                         A::optionalInteger("ID", 0, eng::kMaxPointers - 1)},
                        "a finger (pointer ID, 0 unless given) goes down at X, Y in reference pixels and stays there",
                        [p](Runner& r, const Step& s) {
                            const eng::Vec2 at{static_cast<float>(s.number(0)), static_cast<float>(s.number(1))};
                            fingerDown(r, s, *p, pointerArg(s, 2), at, fmt::format("touchat {},{}", at.x, at.y));
                        },
                        {}});
    ext.steps().define({"touchmove",
                        {A::number("X", 0, eng::kReferenceWidth), A::number("Y", 0, eng::kReferenceHeight),
                         A::optionalInteger("ID", 0, eng::kMaxPointers - 1)},
                        "the finger that is down (pointer ID, 0 unless given) moves to X, Y (dragging the "
                        "on-screen wheel; off the button it holds, it lets it go)",
                        [p](Runner&, const Step& s) {
                            const int id = pointerArg(s, 2);
                            Finger& f = heldFinger(*p, id);
                            f.at = {static_cast<float>(s.number(0)), static_cast<float>(s.number(1))};
                            eng::ui().pointerMove(id, f.at);
                        },
                        {}});
    ext.steps().define({"touchup",
                        {A::optionalInteger("ID", 0, eng::kMaxPointers - 1)},
                        "the finger that is down (pointer ID, 0 unless given) is lifted where it is",
                        [p](Runner&, const Step& s) {
                            const int id = pointerArg(s, 0);
                            Finger& f = heldFinger(*p, id);
                            f.held = false;
                            eng::ui().pointerUp(id, f.at);
                        },
                        {}});
    ext.beforeFrame([p](eng::Application& app) {
        // The frame about to run takes as long as the last one did (the runner's frame time is fixed).
        const float last = app.time().unscaledDeltaTime;
        for (const std::string& line : p->keys.beforeFrame(app, last > 0 ? last : 1.0 / 60))
            app.log().infof("{}", line);
        for (std::size_t id = 0; id < p->fingers.size(); ++id) {
            const Finger& f = p->fingers[id];
            const int pid = static_cast<int>(id);
            const bool inputHeld = std::any_of(eng::input().pointers().begin(), eng::input().pointers().end(),
                                               [&](const auto& q) { return q.id == pid && q.held; });
            if (f.used && (f.held || inputHeld)) eng::input().setPointer(pid, f.at, f.held);
        }
    });
    ext.onNewRun([p](eng::Application&) { *p = PlayerInput{}; });
}

}  // namespace

// Each snapshot field added here needs a key of its own: addContributor throws a logic_error for a
// key already taken or one that belongs to the snapshot itself.
Extensions gameExtensions() {
    Extensions ext;
    addPlayerInput(ext);
    // One autopilot for the whole scenario: `autopilot on` lasts across scene loads until `autopilot off`.
    struct Pilot {
        bool on = false;
        Autopilot pilot;
    };
    auto pilot = std::make_shared<Pilot>();
    ext.steps().setAction("autopilot", [pilot](Runner& r, const Step& step) {
        pilot->on = step.arg(0) == "on";
        // Release runs on every `autopilot off`, even if the pilot was not driving.
        if (!pilot->on) pilot->pilot.release(r.app());
    });
    ext.beforeFrame([pilot](eng::Application& app) {
        if (pilot->on) pilot->pilot.beforeFrame(app);
    });
    // Only the pilot is replaced; the switch stays as it was, so a pilot left on drives the new
    // run from a fresh state.
    ext.onNewRun([pilot](eng::Application&) { pilot->pilot = Autopilot{}; });

    // The truck's pose and speed, in a level.
    ext.addContributor("truck", [](eng::Application& app) -> Json {
        if (!app.hasActiveScene()) return nullptr;
        eng::GameObject* t = app.activeScene().find("Truck");
        // The field is null both without an active scene and in a scene that has no Truck.
        if (t == nullptr) return nullptr;
        const eng::Vec3 p = t->transform().position();
        const eng::Vec3 e = t->transform().rotation().eulerAngles();
        Json j;
        j["position"] = {p.x, p.y, p.z};
        j["rotation"] = {e.x, e.y, e.z};
        // The speed is left out, not set to zero, when the truck has no controller.
        if (auto* c = t->getComponent<vehicle::TruckController>()) j["speed"] = c->speed();
        return j;
    });
    // The ad calls the game made since the last snapshot.
    ext.addContributor("adCalls", [](eng::Application& app) -> Json {
        // Without an ads system the field is an empty array, not null, so a reader can loop over
        // it in either case.
        Json calls = Json::array();
        if (auto* a = app.system<ads::AdsSystem>())
            for (const auto& c : a->takeCalls()) calls.push_back(c.text());
        return calls;
    });
    addRecordedSteps(ext);
    return ext;
}

}  // namespace hr::scenario
