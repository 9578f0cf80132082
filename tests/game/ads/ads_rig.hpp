#pragma once
// Small stand-ins for the three scenes as the ads see them, wired the way the real scenes will be: the
// splash scene carries the ad manager (built again on every load of it), the menu scene the video network's
// component and a banner screen, the gameplay scene the HUD with its pause, the pause panel and the two
// result panels with their ad hooks. The ad networks run with a deterministic configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/ads/ad_manager1.hpp"
#include "game/ads/ads_vista.hpp"
#include "game/ads/banner_ads.hpp"
#include "game/ads/level_complete_ads.hpp"
#include "game/ads/level_fail_ads.hpp"
#include "game/level/game_play.hpp"
#include "game/state/cross_scene.hpp"
#include "packages/ads/ads_system.hpp"

namespace adsrig {

constexpr double kFrame = 1.0 / 64;  // exact in binary, so the clocks add up exactly
constexpr int kLoadFrames = 16;      // the load delay below, in frames
constexpr int kCloseFrames = 8;      // a full-screen ad closes by itself after this many frames

inline ads::AdConfig config() {
    ads::AdConfig c;
    c.bannerAdId = "cfg-banner";
    c.interstitialAdId = "cfg-interstitial";
    c.rewardVideoAdId = "cfg-rewarded";
    c.channelName = ads::ChannelName::GrayRiverPlay;
    c.videoGameId = "7654321";
    c.videoPlacementId = "video";
    c.loadDelaySeconds = kLoadFrames * kFrame;
    c.fillRate = 1.0;
    c.seed = 11;
    c.closeAfterFrames = kCloseFrames;
    return c;
}

// Notes the lifecycle steps of the object it sits on.
struct LifeProbe : eng::Component {
    std::vector<std::string>* trace = nullptr;
    std::string id;
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void onDisable() override { note("disable"); }
    void note(const char* what) {
        if (trace) trace->push_back(id + " " + what);
    }
};

struct Options {
    bool managerInSplash = true;
    bool isDebug = false;
    bool isOnTop = false;
    // Run before the manager's object goes live, to set scene values on it.
    std::function<void(AdManager1&)> setUp;
    // Also a second manager inside the splash scene itself.
    bool twoManagersInSplash = false;
    std::function<void(ads_vista&)> setUpVista;
};

class Rig {
  public:
    explicit Rig(Options o = {}, ads::AdConfig c = config()) : options(std::move(o)) {
        eng::installEngineSystems(app);
        adsSystem = &ads::installAdsSystem(app, std::move(c));
        app.registerScene(scenes::SplashScene, "SplashScene", [this](eng::Scene& s) { buildSplash(s); });
        app.registerScene(scenes::MenuScene, "MenuScene", [this](eng::Scene& s) { buildMenu(s); });
        app.registerScene(scenes::GameplayScene, "GameplayScene",
                          [this](eng::Scene& s) { buildGameplay(s); });
    }

    // ---- running ----
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.frame(kFrame);
    }
    void load(int index) {
        app.loadScene(index);
        frames(1);
    }
    void clickAt(eng::Vec2 p) {
        eng::ui().click(p);
        frames(1);
    }
    void press(eng::GameObject* o) { clickAt(o->getComponent<eng::UiRect>()->screenRect().center()); }

    // ---- what happened ----
    // The ad calls since the last read, as `object operation arguments -> result`.
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const auto& c : adsSystem->takeCalls())
            out.push_back(c.object + " " + c.operation + (c.arguments.empty() ? "" : " " + c.arguments) +
                          (c.result.empty() ? "" : " -> " + c.result));
        return out;
    }
    // The operations alone, `object operation`.
    std::vector<std::string> callNames() {
        std::vector<std::string> out;
        for (const auto& c : adsSystem->takeCalls()) out.push_back(c.object + " " + c.operation);
        return out;
    }
    std::vector<std::string> logLines() {
        std::vector<std::string> out;
        for (const auto& line : app.log().since(logMark)) out.push_back(eng::Log::render(line));
        logMark = app.log().nextSeq();
        return out;
    }
    static long count(const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    }
    // Every live AdManager1 of the run, in either scene.
    std::vector<AdManager1*> managers() {
        std::vector<AdManager1*> out;
        auto collect = [&](eng::Scene& s) {
            s.forEachObject([&](eng::GameObject& o) {
                if (!o.alive()) return;
                for (auto* m : o.getComponents<AdManager1>()) out.push_back(m);
            });
        };
        collect(app.persistentScene());
        if (app.hasActiveScene()) collect(app.activeScene());
        return out;
    }
    bool fullScreenUp() const { return adsSystem->fullScreenUp(); }
    ads::mobile::MobileAds& mobile() { return adsSystem->mobile(); }

    std::vector<std::string> trace;  // before the application, which its probes write into to the end
    eng::Application app;
    Options options;
    ads::AdsSystem* adsSystem = nullptr;
    std::uint64_t logMark = 0;

    // Splash: valid while it is the active scene (the manager, once kept, for the whole run).
    AdManager1* splashManager = nullptr;  // the manager built by the last splash load
    eng::GameObject* splashManagerObject = nullptr;
    int splashBuilds = 0;

    // Menu.
    ads_vista* vista = nullptr;
    eng::GameObject* bannerScreen = nullptr;

    // Gameplay.
    GamePlay* gamePlay = nullptr;
    eng::GameObject *pauseButton = nullptr, *resumeButton = nullptr, *restartButton = nullptr;
    eng::GameObject *pausePanel = nullptr, *failPanel = nullptr, *completePanel = nullptr;
    eng::GameObject* failHookObject = nullptr;

  private:
    AdManager1& addManager(eng::Scene& s, const std::string& name) {
        auto& o = s.create(name);
        auto& m = o.addComponent<AdManager1>();
        auto& probe = o.addComponent<LifeProbe>();  // after the manager: sees what its object goes through
        probe.trace = &trace;
        probe.id = name + "#" + std::to_string(splashBuilds);
        m.isDebug = options.isDebug;
        m.isOnTop = options.isOnTop;
        if (options.setUp) options.setUp(m);
        return m;
    }
    void buildSplash(eng::Scene& s) {
        ++splashBuilds;
        s.create("SplashTimer");
        if (options.managerInSplash) {
            splashManager = &addManager(s, "AdsObject");
            splashManagerObject = &splashManager->gameObject();
            if (options.twoManagersInSplash) addManager(s, "SecondAdsObject");
        }
    }
    void buildMenu(eng::Scene& s) {
        auto& menu = s.create("Menu");
        vista = &menu.addComponent<ads_vista>();
        if (options.setUpVista) options.setUpVista(*vista);
        bannerScreen = &s.create("MainPanel", &menu);
        bannerScreen->addComponent<BannerAds>();
    }
    static eng::GameObject& uiObject(eng::Scene& s, const std::string& name, eng::GameObject* parent,
                                     eng::Rect r) {
        auto& o = s.create(name, parent);
        auto& rect = o.addComponent<eng::UiRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.offsetMin = {r.x, r.y};
        rect.offsetMax = {r.x + r.w, r.y + r.h};
        o.addComponent<eng::Image>();
        return o;
    }
    eng::GameObject& button(eng::Scene& s, const std::string& name, eng::GameObject* parent, eng::Rect r,
                            const std::string& binding, std::function<void()> fn) {
        auto& o = uiObject(s, name, parent, r);
        o.addComponent<eng::Button>().bind(binding, std::move(fn));
        return o;
    }
    void buildGameplay(eng::Scene& s) {
        auto& canvas = s.create("Canvas");
        canvas.addComponent<eng::Canvas>();
        auto& hud = s.create("HUD", &canvas);
        auto& click = hud.addComponent<eng::AudioSource>();
        click.clip = std::make_shared<eng::AudioClip>("click", 0.1f);
        gamePlay = &hud.addComponent<GamePlay>();
        // Clear of the banner strip at the bottom centre and of the test panel at the top left.
        pauseButton =
            &button(s, "Pause", &hud, {1100, 300, 120, 80}, "GamePlay.Pause", [this] { gamePlay->Pause(); });
        pausePanel = &uiObject(s, "PausePanel", &canvas, {0, 0, 1280, 720});
        resumeButton = &button(s, "Resume", pausePanel, {500, 300, 200, 100}, "GamePlay.Resume",
                               [this] { gamePlay->Resume(); });
        pausePanel->setActive(false);
        auto& writing = s.create("WritingPanel", &canvas);
        auto& coins = s.create("CoinsCounter", &canvas);
        auto& checks = s.create("CheckpointCounter", &canvas);
        coins.setActive(false);
        checks.setActive(false);
        gamePlay->pausePanel = pausePanel;
        gamePlay->writingPanel = &writing;
        gamePlay->coinsCounter = &coins;
        gamePlay->checkpointCounter = &checks;
        // How the gameplay scene wires the pause's ad request.
        gamePlay->requestInterstitial = [] { AdManager1::instance->showInterstitial(); };

        failPanel = &uiObject(s, "LevelFailPanel", &canvas, {0, 0, 1280, 720});
        restartButton = &button(s, "Restart", failPanel, {500, 300, 200, 100}, "GamePlay.Restart",
                                [this] { gamePlay->Restart(); });
        failHookObject = &s.create("Ads", failPanel);  // the hook on an object inside the panel
        failHookObject->addComponent<LevelFailADs>();
        failPanel->setActive(false);
        completePanel = &uiObject(s, "LevelCompletePanel", &canvas, {0, 0, 1280, 720});
        completePanel->addComponent<LevelCompleteAds>();
        completePanel->setActive(false);
    }
};

}  // namespace adsrig
