#pragma once
// A headless run of the game's own scenes for the interface tests: the engine's systems, the game's
// scenes, and a small gameplay scene of our own (the real one is built elsewhere), driven frame by frame
// and pressed through the UI the way a finger would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/scenes.hpp"
#include "engine/engine.hpp"
#include "packages/ads/ads_system.hpp"

namespace uitest {

// Exact in binary, so sums of frames are exact game times: 64 frames are one second.
constexpr double kFrame = 1.0 / 64.0;
constexpr int kFramesPerSecond = 64;

struct Game {
    eng::Application app;
    int gameplayLoads = 0;

    // gameplay builds scene 2; by default an empty stand-in that counts its loads.
    explicit Game(std::function<void(eng::Scene&)> gameplay = {}) {
        eng::installEngineSystems(app);
        ads::installAdsSystem(app);
        content::registerScenes(app);
        if (!gameplay) gameplay = [this](eng::Scene& s) {
            ++gameplayLoads;
            s.create("GameplayStandIn");
        };
        app.registerScene(2, "GameplayScene", std::move(gameplay));
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) app.frame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s * kFramesPerSecond + 0.5)); }

    eng::GameObject& at(const std::string& path) {
        eng::GameObject* o = app.activeScene().find(path);
        if (o == nullptr) throw std::runtime_error("no object at '" + path + "'");
        return *o;
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    eng::Button& button(const std::string& path) {
        auto* b = at(path).getComponent<eng::Button>();
        if (b == nullptr) throw std::runtime_error("'" + path + "' is no button");
        return *b;
    }
    eng::Vec2 centre(const std::string& path) {
        return at(path).getComponent<eng::UiRect>()->screenRect().center();
    }
    // What a finger at the centre of the object would press (nullptr: nothing, or something covering it).
    eng::UiSystem::Hit hitAt(eng::Vec2 p) { return eng::ui().hitTest(app, p); }

    // A finger's press and release at the centre of the button, then the frame that handles it. Fails the
    // test when something else lies on top of the button there.
    void press(const std::string& path) {
        eng::Button& b = button(path);
        const eng::Vec2 c = centre(path);
        const auto hit = hitAt(c);
        EXPECT_EQ(hit.button, &b) << "the press on '" << path << "' lands on '"
                                  << (hit.object ? hit.object->path() : std::string("nothing")) << "'";
        eng::ui().click(c);
        frames(1);
    }
    // A press at a point whatever lies there.
    void click(eng::Vec2 p) {
        eng::ui().click(p);
        frames(1);
    }
};

// Every object under root (root included), depth-first.
inline void forEach(eng::GameObject& root, const std::function<void(eng::GameObject&)>& f) {
    f(root);
    for (eng::GameObject* c : root.children()) forEach(*c, f);
}

inline std::vector<eng::Button*> buttonsUnder(eng::GameObject& root) {
    std::vector<eng::Button*> out;
    forEach(root, [&](eng::GameObject& o) {
        if (auto* b = o.getComponent<eng::Button>()) out.push_back(b);
    });
    return out;
}

inline std::vector<eng::Button*> allButtons(eng::Application& app) {
    std::vector<eng::Button*> out;
    for (eng::GameObject* r : app.activeScene().roots()) {
        auto some = buttonsUnder(*r);
        out.insert(out.end(), some.begin(), some.end());
    }
    return out;
}

// The buttons a finger can press now: shown, and not covered at their centre.
inline std::vector<eng::Button*> pressable(eng::Application& app) {
    std::vector<eng::Button*> out;
    for (eng::Button* b : allButtons(app)) {
        if (!b->gameObject().activeInHierarchy()) continue;
        const eng::Vec2 c = b->gameObject().getComponent<eng::UiRect>()->screenRect().center();
        if (eng::ui().hitTest(app, c).object == &b->gameObject()) out.push_back(b);
    }
    return out;
}

inline eng::Rect rectOf(const eng::Button& b) { return b.gameObject().getComponent<eng::UiRect>()->screenRect(); }

inline bool overlap(const eng::Rect& a, const eng::Rect& b, float gap = 0) {
    return a.x < b.x + b.w + gap && b.x < a.x + a.w + gap && a.y < b.y + b.h + gap && b.y < a.y + a.h + gap;
}

// The ad banner's place, where the ad manager puts it: the standard 320 x 50 at the bottom centre.
inline const eng::Rect kBanner{(1280 - 320) / 2.0f, 720 - 50, 320, 50};

// The banners on screen now, in reference pixels.
inline std::vector<eng::Rect> banners() {
    std::vector<eng::Rect> out;
    for (const auto& b : ads::adsSystem().mobile().banners())
        if (b.shown) out.push_back({b.rect.x, b.rect.y, b.rect.w, b.rect.h});
    return out;
}

}  // namespace uitest
