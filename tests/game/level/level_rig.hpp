#pragma once
// A small gameplay scene with every level rule script wired as the real scene wires them, the splash
// and menu scenes it leaves for, and contacts delivered as the physics system delivers them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/level/game_play.hpp"
#include "game/level/gate_open.hpp"
#include "game/level/player_script.hpp"
#include "game/level/terrain_collusion.hpp"
#include "game/level/timer_test.hpp"
#include "level_test_support.hpp"

namespace leveltest {

// Contacts queued by a test reach the scripts in the next frame's physics step, as the physics system
// sends them (a trigger names the volume's object, a collision the other body's). At time scale 0 no
// step runs, so what was queued then never arrives; a hidden object takes part in no contact.
class ContactFeed : public eng::System {
  public:
    struct Contact {
        eng::Ref<eng::GameObject> target, other;
        eng::ContactKind kind;
    };
    void queue(eng::GameObject& target, eng::GameObject& other, eng::ContactKind kind) {
        pending_.push_back({eng::Ref<eng::GameObject>(target), eng::Ref<eng::GameObject>(other), kind});
    }
    void fixedPhase(eng::Application& app) override {
        auto step = std::move(pending_);
        pending_.clear();
        if (app.timeScale() == 0) {
            dropped += step.size();
            return;
        }
        // Every notification collected for the step is delivered, even once one of them stops time; one
        // whose object was hidden earlier in the delivery is dropped (hidden objects leave the world).
        for (Contact& c : step)
            if (c.target && c.other && c.target->activeInHierarchy() && c.other->activeInHierarchy())
                app.sendContact(*c.target, *c.other, c.kind);
    }
    std::size_t dropped = 0;

  private:
    std::vector<Contact> pending_;
};

// Screen spots of the HUD and panel buttons (reference pixels).
namespace spot {
constexpr eng::Vec2 pause{1220, 60}, closeWriting{640, 600};
constexpr eng::Vec2 resume{440, 360}, restart{640, 360}, menu{840, 360}, next{640, 500};
}  // namespace spot

struct LevelRig;

struct LevelOptions {
    bool countdown = true;
    std::string sceneTime = "600";  // the countdown's own text in the scene
    bool clickSound = true;
    int gateAnimators = 10;
    bool adHook = true;  // the pause's interstitial request wired up
    // Called at the end of every build of the gameplay scene, to add to it (a truck that drives, bodies).
    std::function<void(LevelRig&, eng::Scene&)> furnish = nullptr;
};

struct LevelRig {
    using Options = LevelOptions;

    eng::Application app;
    ContactFeed* feed = nullptr;
    Options options;
    int splashLoads = 0, menuLoads = 0, gameplayLoads = 0;
    int interstitials = 0;  // requests that reached the ad manager's stand-in

    // Set afresh at every load of the gameplay scene.
    eng::GameObject *truck = nullptr, *fireObj = nullptr, *ground = nullptr;
    eng::GameObject *failPanel = nullptr, *completePanel = nullptr, *pausePanel = nullptr,
                    *writingPanel = nullptr;
    eng::GameObject *coinsObj = nullptr, *checksObj = nullptr;
    PlayerScript* player = nullptr;
    TimerTest* countdown = nullptr;
    GamePlay* gamePlay = nullptr;
    GateOpen* gates = nullptr;
    eng::Text *failReason = nullptr, *coinsText = nullptr, *checksText = nullptr, *timeText = nullptr;
    eng::Image* completeImg = nullptr;
    eng::AudioSource *pickSound = nullptr, *clickSound = nullptr;
    std::vector<eng::Animator*> gateAnims;
    std::vector<eng::GameObject*> openingGates;

    explicit LevelRig(Options o = {}) : options(std::move(o)) {
        eng::installEngineSystems(app);
        feed = &app.addSystem<ContactFeed>();
        app.registerScene(scenes::SplashScene, "SplashScene", [this](eng::Scene& s) {
            ++splashLoads;
            s.create("Splash");
        });
        app.registerScene(scenes::MenuScene, "MenuScene", [this](eng::Scene& s) {
            ++menuLoads;
            s.create("Menu");
        });
        app.registerScene(scenes::GameplayScene, "GameplayScene", [this](eng::Scene& s) { build(s); });
    }

    // Starts the level as the menu would have chosen it, and runs its first frame.
    void startLevel(int level) {
        MainMenu::levelNo = level;
        app.start(scenes::GameplayScene);
        app.frame(kFrame);
    }

    // A fresh tagged object, standing where the truck meets it.
    eng::GameObject& tagged(const std::string& tag) {
        auto& o = app.activeScene().create(tag + "#" + std::to_string(++made_));
        o.setTag(tag);
        return o;
    }
    // The truck passes into a volume: its entry, then its first stay, in the next physics step.
    eng::GameObject& enter(const std::string& tag) {
        eng::GameObject& v = tagged(tag);
        enter(v);
        return v;
    }
    void enter(eng::GameObject& v) {
        feed->queue(*truck, v, eng::ContactKind::TriggerEnter);
        feed->queue(*truck, v, eng::ContactKind::TriggerStay);
        app.frame(kFrame);
    }
    // One physics step with the truck inside the volume.
    void stay(eng::GameObject& v) {
        feed->queue(*truck, v, eng::ContactKind::TriggerStay);
        app.frame(kFrame);
    }
    // The truck's body hits a solid body.
    void hit(const std::string& tag) {
        feed->queue(*truck, tagged(tag), eng::ContactKind::CollisionEnter);
        app.frame(kFrame);
    }
    // A body hits the level's ground body.
    void hitGround(const std::string& tag) {
        feed->queue(*ground, tagged(tag), eng::ContactKind::CollisionEnter);
        app.frame(kFrame);
    }

    bool failed() const { return failPanel->activeSelf(); }
    bool completed() const { return completePanel->activeSelf(); }
    float timeScale() const { return app.timeScale(); }

  private:
    void build(eng::Scene& s) {
        ++gameplayLoads;
        made_ = 0;
        auto& canvas = s.create("Canvas");
        canvas.addComponent<eng::Canvas>();
        auto text = [&](const std::string& name, eng::GameObject& parent) -> eng::Text& {
            auto& o = s.create(name, &parent);
            o.addComponent<eng::UiRect>().place({0.5f, 0.1f}, {0, 0}, 200, 40);
            return o.addComponent<eng::Text>();
        };
        auto panel = [&](const std::string& name) -> eng::GameObject& {
            auto& o = s.create(name, &canvas);
            o.addComponent<eng::UiRect>().stretch();
            o.addComponent<eng::Image>();  // covers the screen: nothing beneath can be pressed
            o.setActive(false);
            return o;
        };
        auto button = [&](eng::GameObject& parent, const std::string& name, eng::Vec2 at,
                          const std::string& binding, void (GamePlay::*op)()) {
            auto& b = makeButton(s, parent, name, {at.x - 60, at.y - 30, 120, 60});
            b.getComponent<eng::Button>()->bind(binding, [this, op] { (gamePlay->*op)(); });
        };

        // The HUD.
        auto& hudRoot = s.create("HUD", &canvas);
        hudRoot.addComponent<eng::UiRect>().stretch();
        coinsText = &text("coinsCounter", hudRoot);
        coinsObj = &coinsText->gameObject();
        coinsObj->setActive(false);
        checksText = &text("checkPointCounter", hudRoot);
        checksObj = &checksText->gameObject();
        checksObj->setActive(false);
        timeText = &text("levelTime", hudRoot);
        timeText->text = options.sceneTime;
        auto& fill = s.create("completeImg", &hudRoot);
        fill.addComponent<eng::UiRect>().place({0.5f, 0.2f}, {0, 0}, 300, 20);
        completeImg = &fill.addComponent<eng::Image>();
        completeImg->fillMethod = eng::FillMethod::Horizontal;
        completeImg->setFillAmount(0.75f);  // the scene's value; the level starts it at 0
        completeImg->raycastTarget = false;
        button(hudRoot, "PauseBtn", spot::pause, "GamePlay.Pause", &GamePlay::Pause);
        writingPanel = &s.create("writingPanel", &canvas);
        writingPanel->addComponent<eng::UiRect>().stretch();  // buttons placed in screen pixels
        button(*writingPanel, "CloseBtn", spot::closeWriting, "GamePlay.CloseWritingPanel",
               &GamePlay::CloseWritingPanel);

        pausePanel = &panel("pausePanel");
        button(*pausePanel, "ResumeBtn", spot::resume, "GamePlay.Resume", &GamePlay::Resume);
        button(*pausePanel, "RestartBtn", spot::restart, "GamePlay.Restart", &GamePlay::Restart);
        button(*pausePanel, "MenuBtn", spot::menu, "GamePlay.Menu", &GamePlay::Menu);
        failPanel = &panel("levelFailPanel");
        failReason = &text("reason", *failPanel);
        button(*failPanel, "RestartBtn", spot::restart, "GamePlay.Restart", &GamePlay::Restart);
        button(*failPanel, "MenuBtn", spot::menu, "GamePlay.Menu", &GamePlay::Menu);
        // Drawn above the fail panel, should both end up shown.
        completePanel = &panel("levelCompletePanel");
        button(*completePanel, "NextBtn", spot::next, "GamePlay.Next", &GamePlay::Next);
        button(*completePanel, "RestartBtn", spot::restart, "GamePlay.Restart", &GamePlay::Restart);
        button(*completePanel, "MenuBtn", spot::menu, "GamePlay.Menu", &GamePlay::Menu);

        // The truck with its rules.
        truck = &s.create("Truck");
        truck->setTag("Player");
        fireObj = &s.create("Fire", truck);
        fireObj->setActive(false);
        auto& sound = s.create("PickSound", truck);
        pickSound = &sound.addComponent<eng::AudioSource>();
        pickSound->clip = std::make_shared<eng::AudioClip>("pick", 0.3f);
        player = &truck->addComponent<PlayerScript>();
        player->completeImg = completeImg;
        player->levelFailReason = failReason;
        player->coinsCounter = coinsText;
        player->checkPointCounter = checksText;
        player->levelFailPanel = failPanel;
        player->levelCompletePanel = completePanel;
        player->FireObj = fireObj;
        player->pickSound = pickSound;

        // The countdown.
        countdown = nullptr;
        if (options.countdown) {
            countdown = &s.create("Countdown").addComponent<TimerTest>();
            countdown->levelTime = timeText;
            countdown->reason = failReason;
            countdown->LevelFailPanel = failPanel;
            countdown->timer = 9999;  // a scene value; start-up overwrites it
        }

        // The HUD controller with its click.
        auto& hud = s.create("GamePlay");
        clickSound = nullptr;
        if (options.clickSound) {
            clickSound = &hud.addComponent<eng::AudioSource>();
            clickSound->clip = std::make_shared<eng::AudioClip>("click", 0.1f);
        }
        gamePlay = &hud.addComponent<GamePlay>();
        gamePlay->pausePanel = pausePanel;
        gamePlay->writingPanel = writingPanel;
        gamePlay->coinsCounter = coinsObj;
        gamePlay->checkpointCounter = checksObj;
        if (options.adHook) gamePlay->requestInterstitial = [this] { ++interstitials; };

        // The gates: one animator per level, disabled, and objects the start-up shows.
        auto& gateRoot = s.create("Gates");
        gates = &gateRoot.addComponent<GateOpen>();
        gateAnims.clear();
        openingGates.clear();
        for (int i = 0; i < options.gateAnimators; ++i) {
            auto& g = s.create("gate" + std::to_string(i + 1), &gateRoot);
            auto& a = g.addComponent<eng::Animator>();
            a.clip = {{0, {0, 0, 0}, eng::Quat{}}, {1, {0, 5, 0}, eng::Quat{}}};
            a.setEnabled(false);
            gateAnims.push_back(&a);
            gates->myAnim.push_back(&a);
        }
        for (int i = 0; i < 2; ++i) {
            auto& o = s.create("opening" + std::to_string(i), &gateRoot);
            o.setActive(false);
            openingGates.push_back(&o);
            gates->openingGate.push_back(&o);
        }

        // A ground body that the cargo must not touch.
        ground = &s.create("Ground");
        auto& loss = ground->addComponent<TerrainCollusion>();
        loss.levelFailPanel = failPanel;
        loss.reason = failReason;

        if (options.furnish) options.furnish(*this, s);
    }

    int made_ = 0;
};

}  // namespace leveltest
