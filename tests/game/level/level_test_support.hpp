#pragma once
// Helpers for the level scripts' tests: frames by game or real time, the log's error lines, and HUD
// buttons that a test presses as a player would.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace leveltest {

constexpr double kFrame = 1.0 / 60;

// Runs frames of dt real seconds until at least `seconds` of real time have passed.
inline void runFor(eng::Application& app, double seconds, double dt = kFrame) {
    const double end = app.time().unscaledTime + seconds - 1e-9;
    while (app.time().unscaledTime < end) app.frame(dt);
}

// Runs frames until pred holds (checked after each frame); returns the frames run, or -1 if it never did.
template <class P>
int runUntil(eng::Application& app, P pred, int maxFrames = 100000, double dt = kFrame) {
    for (int i = 1; i <= maxFrames; ++i) {
        app.frame(dt);
        if (pred()) return i;
    }
    return -1;
}

inline std::vector<std::string> errorsSince(eng::Application& app, std::uint64_t seq) {
    std::vector<std::string> out;
    for (const eng::LogLine& l : app.log().since(seq))
        if (l.level == eng::LogLevel::Error) out.push_back(l.text);
    return out;
}

// True when exactly one error line came after seq and it contains every one of the parts.
inline ::testing::AssertionResult oneErrorNaming(eng::Application& app, std::uint64_t seq,
                                                 std::initializer_list<const char*> parts) {
    const auto errors = errorsSince(app, seq);
    if (errors.size() != 1) {
        auto r = ::testing::AssertionFailure() << errors.size() << " error lines:";
        for (const auto& e : errors) r << "\n  " << e;
        return r;
    }
    for (const char* p : parts)
        if (errors[0].find(p) == std::string::npos)
            return ::testing::AssertionFailure() << "'" << errors[0] << "' does not name '" << p << "'";
    return ::testing::AssertionSuccess();
}

// A button of size w x h at (x, y) in reference pixels, on the canvas parent.
inline eng::GameObject& makeButton(eng::Scene& s, eng::GameObject& parent, const std::string& name,
                                   eng::Rect r) {
    auto& o = s.create(name, &parent);
    auto& rect = o.addComponent<eng::UiRect>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.offsetMin = {r.x, r.y};
    rect.offsetMax = {r.x + r.w, r.y + r.h};
    o.addComponent<eng::Image>();
    o.addComponent<eng::Button>();
    return o;
}

// Presses the point as a player would and runs the frame that handles it.
inline void press(eng::Application& app, eng::Vec2 p) {
    eng::ui().click(p);
    app.frame(kFrame);
}

}  // namespace leveltest
