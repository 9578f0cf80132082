// The ad networks inside a running application: the frame's clock on every call, events after the GUI pass,
// presses on ads kept from the UI, and a full-screen ad holding back all input until it closes.
#include "packages/ads/ads_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace {

using ads::mobile::AdEventKind;
using ads::mobile::AdPosition;
using ads::mobile::AdSize;

constexpr double kFrame = 1.0 / 64;  // exact in binary, so clock comparisons are exact

// With `kFrame` steps, a load delay of 0.25 s is 0.25 * 64 = 16 frames, so `frames(20)` is enough
// to get an ad loaded. A fill rate of 1 makes the loads succeed, and `closeAfterFrames` gives a
// test fewer than 10 frames with a full-screen ad up before it closes unaided.
ads::AdConfig config() {
    ads::AdConfig c;
    c.loadDelaySeconds = 0.25;
    c.fillRate = 1.0;
    c.seed = 3;
    c.closeAfterFrames = 10;
    return c;
}

ads::mobile::AdRequest plain() {
    return ads::mobile::AdRequest::Builder().build();
}

// Runs a callback in one of a component's phases, and notes each phase it ran in.
struct Script : eng::Component {
    std::function<void()> onStart, onUpdate, onGui;
    std::vector<std::string>* trace = nullptr;
    void start() override {
        if (onStart) onStart();
    }
    void update() override {
        if (trace) trace->push_back("update");
        if (onUpdate) onUpdate();
    }
    void onGUI() override {
        if (trace) trace->push_back("gui");
        if (onGui) onGui();
    }
};

// What the game read from the input in each frame's update.
struct InputProbe : eng::Component {
    struct Seen {
        bool back, anyKey, pointerHeld;
        eng::DriveCommand script, player;
        eng::Vec3 accel;
    };
    std::vector<Seen> seen;
    void update() override {
        const eng::InputSystem& in = eng::input();
        seen.push_back({in.backKey(), in.anyKeyDown(), in.pointerHeld(), in.drive(eng::DriveSeat::Script),
                        in.drive(eng::DriveSeat::Player), in.acceleration()});
    }
};

class AdsSystemTest : public ::testing::Test {
  protected:
    // The ads system goes in after the engine's systems, and the scene must be registered before
    // `app.start(0)`, which builds it and so fills `canvas`, `script` and `probe`. No component's
    // `start` has run when this returns, so a test can still set `onStart`.
    AdsSystemTest() {
        eng::installEngineSystems(app);
        system = &ads::installAdsSystem(app, config());
        app.registerScene(0, "T", [this](eng::Scene& s) {
            canvas = &s.create("Canvas");
            canvas->addComponent<eng::Canvas>();
            script = &s.create("Script").addComponent<Script>();
            probe = &s.create("Probe").addComponent<InputProbe>();
        });
        app.start(0);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) app.frame(kFrame);
    }
    eng::Button& button(const std::string& name, eng::Rect r) {
        auto& o = app.activeScene().create(name, canvas);
        auto& rect = o.addComponent<eng::UiRect>();
        // With both anchors on one corner the rect does not stretch with its parent, so the
        // offsets alone set its place and size: {500, 300, 200, 100} spans x 500 to 700 and y 300
        // to 400.
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.offsetMin = {r.x, r.y};
        rect.offsetMax = {r.x + r.w, r.y + r.h};
        o.addComponent<eng::Image>();
        auto& b = o.addComponent<eng::Button>();
        // The name is captured by value because the parameter may refer to a temporary that is
        // gone long before the button is pressed.
        b.bind(name, [this, name] { pressed.push_back(name); });
        return b;
    }
    // The click is handed in between frames and the frame run here handles it, so a test can check
    // the outcome as soon as this returns. Each call also uses up one frame of a full-screen ad's
    // time.
    void clickAt(float x, float y) {
        eng::ui().click({x, y});
        app.frame(kFrame);
    }
    ads::mobile::MobileAds& mobile() { return system->mobile(); }
    // A loaded interstitial, shown now (inside no frame: the next frame begins with it up).
    ads::mobile::InterstitialAd showInterstitial() {
        auto ad = mobile().createInterstitial("unit");
        mobile().loadAd(ad, plain());
        // 20 frames cover the 16-frame load delay with a few to spare, so the ad is loaded before
        // `show`.
        frames(20);
        EXPECT_TRUE(mobile().isLoaded(ad));
        mobile().show(ad);
        EXPECT_TRUE(system->fullScreenUp());
        return ad;
    }
    // Empties the system's record of calls: a second use lists only the calls made since the
    // first.
    std::vector<std::string> callNames() {
        std::vector<std::string> out;
        for (const auto& c : system->takeCalls()) out.push_back(c.object + " " + c.operation);
        return out;
    }

    // The application owns the scene and the ads system; the raw pointers below only look into
    // them and are valid no longer than it is.
    eng::Application app;
    ads::AdsSystem* system = nullptr;
    eng::GameObject* canvas = nullptr;
    Script* script = nullptr;
    InputProbe* probe = nullptr;
    std::vector<std::string> pressed;
};

TEST_F(AdsSystemTest, EveryCallCarriesTheClockAndNumberOfTheFrameItWasMadeIn) {
    script->onStart = [this] { mobile().createInterstitial("at-start"); };
    frames(1);  // the start-up runs before any other phase of the first frame
    script->onUpdate = [this] {
        // The callback runs in each of frames 2 to 6, so the test on the frame number is what
        // keeps it to a single call, made at 5/64 s.
        if (app.time().frameCount == 5) mobile().createInterstitial("in-update");
    };
    frames(5);
    const auto calls = system->takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].frame, 1u);
    EXPECT_DOUBLE_EQ(calls[0].time, kFrame);
    EXPECT_EQ(calls[1].frame, 5u);
    EXPECT_DOUBLE_EQ(calls[1].time, 5 * kFrame);
    EXPECT_TRUE(system->takeCalls().empty()) << "a take returns only what came since the last one";
}

TEST_F(AdsSystemTest, EventsReachTheirHandlersAfterTheGuiPassOfTheFrameTheyAreDue) {
    std::vector<std::string> trace;
    script->trace = &trace;
    frames(1);
    ads::mobile::InterstitialAd ad;
    script->onUpdate = [&] {
        // The handle stays empty until the first run, so the create, subscribe and load happen
        // once, in frame 2, and later updates do nothing.
        if (!ad.empty()) return;
        ad = mobile().createInterstitial("unit");
        mobile().subscribe(ad, AdEventKind::Loaded,
                           [&](const ads::mobile::AdEvent&) { trace.push_back("Loaded"); });
        mobile().loadAd(ad, plain());
    };
    trace.clear();
    // The load asked for in frame 2 is due 0.25 s (16 frames) later, in frame 18.
    frames(16);
    EXPECT_FALSE(std::count(trace.begin(), trace.end(), "Loaded"));
    trace.clear();
    frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "gui", "Loaded"}));
    EXPECT_TRUE(mobile().isLoaded(ad));
}

TEST_F(AdsSystemTest, LoadsGoOnInRealTimeWhileTheGameIsStopped) {
    auto ad = mobile().createInterstitial("unit");
    mobile().loadAd(ad, plain());
    app.setTimeScale(0);
    // The same 20 frames that suffice with time running, so a load measured in scaled time would
    // still be waiting here.
    frames(20);
    EXPECT_TRUE(mobile().isLoaded(ad));
}

TEST_F(AdsSystemTest, ABannerTakesThePressesInsideItsStripAndNoOther) {
    // A button under the bottom banner's strip and one beside it.
    button("under", {560, 680, 160, 40});
    button("beside", {100, 680, 160, 40});
    mobile().createBannerView("unit", AdSize::Banner, AdPosition::Bottom);
    frames(1);
    clickAt(640, 700);
    clickAt(150, 700);
    EXPECT_EQ(pressed, (std::vector<std::string>{"beside"}));
    // Only the press on the strip is recorded as a call; the one that reached the button beside it
    // leaves no trace with the networks.
    EXPECT_EQ(callNames(), (std::vector<std::string>{"mobile createBannerView", "player pressBanner"}));

    // Hidden, the banner takes nothing.
    const auto banners = mobile().banners();
    ASSERT_EQ(banners.size(), 1u);
    mobile().hide(banners[0].handle);
    clickAt(640, 700);
    // `pressed` is never cleared, so "beside" is still there from the earlier click.
    EXPECT_EQ(pressed, (std::vector<std::string>{"beside", "under"}));
}

TEST_F(AdsSystemTest, AFullScreenAdTakesEveryPressUntilItsCloseButtonClosesIt) {
    button("play", {500, 300, 200, 100});
    int guiPresses = 0;
    script->onGui = [&] {
        if (eng::ui().guiButton({20, 0, 100, 60}, "Load Full")) ++guiPresses;
    };
    frames(1);
    showInterstitial();
    clickAt(600, 350);  // the UI beneath
    clickAt(50, 30);    // the immediate-mode panel
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(guiPresses, 0);
    // Only two frames have passed since the ad came up, well under the 10 after which it closes
    // unaided, so the closing below is the button's doing.
    EXPECT_TRUE(system->fullScreenUp());

    const ads::Rect close = ads::fullScreenCloseButton();
    clickAt(close.x + close.w / 2, close.y + close.h / 2);
    EXPECT_FALSE(system->fullScreenUp());
    clickAt(600, 350);
    clickAt(50, 30);
    // Exactly one press each: the clicks made under the ad were dropped, not kept back and
    // delivered after it closed.
    EXPECT_EQ(pressed, (std::vector<std::string>{"play"}));
    EXPECT_EQ(guiPresses, 1);
}

TEST_F(AdsSystemTest, AHeadlessFullScreenAdClosesByItselfAfterTheSetFramesAndNeverTouchesTheTimeScale) {
    app.setTimeScale(0);
    frames(1);
    showInterstitial();
    // Taken between frames with the ad just shown, so the first frame under the ad counts as 1 and
    // the closing is expected at 10.
    const std::uint64_t shown = app.time().frameCount;
    int closedAt = -1;
    // The bound of 12 ends the loop even if the ad never closes; `closedAt` then stays -1 and the
    // check below fails.
    for (int i = 1; i <= 12 && closedAt < 0; ++i) {
        frames(1);
        EXPECT_EQ(app.timeScale(), 0.0f);
        if (!system->fullScreenUp()) closedAt = static_cast<int>(app.time().frameCount - shown);
    }
    EXPECT_EQ(closedAt, 10);
    app.setTimeScale(1);
    showInterstitial();  // a second one, with time running
    frames(12);
    EXPECT_FALSE(system->fullScreenUp());
    EXPECT_EQ(app.timeScale(), 1.0f);
}

TEST_F(AdsSystemTest, WhileAFullScreenAdIsUpTheGameSeesNoInputAndAfterwardsWhatIsReallyHeld) {
    eng::InputSystem& in = eng::input();
    const eng::DriveCommand drive{.throttle = 0.8f, .brake = 0.1f, .steer = -0.3f};
    const eng::Vec3 tilt{0.4f, 0.0f, -0.9f};
    in.setDrive(eng::DriveSeat::Script, drive);
    const eng::DriveCommand hands{.throttle = 0.5f, .steer = 0.5f, .up = true, .left = true};
    in.setDrive(eng::DriveSeat::Player, hands);
    in.setAcceleration(tilt);
    in.setPointerHeld(true);
    frames(1);
    showInterstitial();
    // The load ran 20 frames with the input passing through; dropping those samples leaves only
    // frames with the ad up.
    probe->seen.clear();

    // The player keeps holding everything, and presses keys and the back key during the ad.
    in.setBackKey(true);
    in.keyDown();
    frames(3);
    ASSERT_EQ(probe->seen.size(), 3u);
    for (const auto& s : probe->seen) {
        EXPECT_FALSE(s.back);
        EXPECT_FALSE(s.anyKey);
        EXPECT_FALSE(s.pointerHeld);
        EXPECT_EQ(s.script, eng::DriveCommand{});
        EXPECT_EQ(s.player, eng::DriveCommand{});
        // The neutral reading is {0, 0, -1}, a device at rest, and not a zero vector.
        EXPECT_EQ(s.accel, (eng::Vec3{0, 0, -1}));
    }
    // Between frames, the feeder and the scenario steps see what the player really holds.
    EXPECT_EQ(in.drive(eng::DriveSeat::Script), drive);
    EXPECT_EQ(in.drive(eng::DriveSeat::Player), hands);
    EXPECT_EQ(in.acceleration(), tilt);
    EXPECT_TRUE(in.backKey());
    EXPECT_GT(system->heldBackFrames(), 0u);

    in.setBackKey(false);
    // Closes the ad without a click, so no pointer event disturbs the held input being checked.
    // Drive, tilt and pointer are not set again: the next frame must see the values given before
    // the ad.
    system->networks().closeFullScreenAd();
    probe->seen.clear();
    in.keyDown();
    frames(1);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_EQ(probe->seen[0].script, drive);
    EXPECT_EQ(probe->seen[0].accel, tilt);
    EXPECT_TRUE(probe->seen[0].pointerHeld);
    EXPECT_TRUE(probe->seen[0].anyKey);
    EXPECT_EQ(probe->seen[0].player, hands);
}

TEST_F(AdsSystemTest, APressBegunBeforeTheAdCameUpIsNotCompletedUnderIt) {
    auto& pause = button("pause", {500, 300, 200, 100});
    frames(1);
    eng::ui().pointerDown({600, 350});
    frames(1);
    // Without this check the later one would prove nothing, as a button that was never held also
    // reads as not held.
    ASSERT_TRUE(pause.held);
    showInterstitial();
    frames(1);
    EXPECT_FALSE(pause.held) << "the pedal under the ad is let go";
    eng::ui().pointerUp({600, 350});
    frames(1);
    system->networks().closeFullScreenAd();
    // A second release, now with the ad gone and no new press before it: it must not complete the
    // press begun before the ad either.
    eng::ui().pointerUp({600, 350});
    frames(1);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(AdsSystemTest, EachRunOfTheApplicationHasNetworksOfItsOwn) {
    mobile().createBannerView("unit", AdSize::Banner, AdPosition::Top);
    frames(1);
    ASSERT_EQ(mobile().banners().size(), 1u);
    {
        eng::Application second;
        eng::installEngineSystems(second);
        ads::AdsSystem& fresh = ads::installAdsSystem(second, config());
        EXPECT_NE(&fresh, system);
        EXPECT_TRUE(fresh.mobile().banners().empty());
        EXPECT_TRUE(fresh.takeCalls().empty());
        EXPECT_EQ(&ads::adsSystem(), &fresh) << "the running application's";
        const auto view = fresh.mobile().createBannerView("unit", AdSize::Banner, AdPosition::Top);
        // Serials are counted per system: the fixture already has a banner of its own, yet this
        // one is numbered 1.
        EXPECT_EQ(view.serial(), 1u);
    }
    EXPECT_EQ(&ads::adsSystem(), system);
    EXPECT_EQ(mobile().banners().size(), 1u);
}

TEST_F(AdsSystemTest, InstallingAgainStartsTheNetworksAfreshWithTheNewSettings) {
    mobile().createBannerView("unit", AdSize::Banner, AdPosition::Top);
    ads::AdConfig other = config();
    other.bannerAdId = "other-banner";
    ads::AdsSystem& again = ads::installAdsSystem(app, other);
    // The system is reset in place, so references and the fixture's `system` pointer stay valid,
    // while the banner made before is gone and the new settings apply.
    EXPECT_EQ(&again, system);
    EXPECT_EQ(again.config().bannerAdId, "other-banner");
    EXPECT_TRUE(again.mobile().banners().empty());
}

TEST(AdsSystemOnDemand, ARunWithoutAdSettingsGetsTheTestDefaultsAndSaysSo) {
    eng::Application app;
    eng::installEngineSystems(app);
    // Nothing has installed the ads system here; this first call creates it with a default
    // `AdConfig`, and the second call below must return the same object.
    ads::AdsSystem& s = ads::adsSystem();
    EXPECT_EQ(s.config(), ads::AdConfig{});
    EXPECT_EQ(&ads::adsSystem(), &s);
    bool said = false;
    for (const auto& line : app.log().since(0))
        said = said || line.text == "ads: this run was given no ad settings; the test configuration serves";
    EXPECT_TRUE(said);
}

TEST(AdsSystemOnDemand, TheBlockerIsInstalledOnceTheUiExists) {
    eng::Application app;
    ads::AdsSystem& s = ads::installAdsSystem(app, config());  // before the engine's systems
    eng::installEngineSystems(app);
    app.registerScene(0, "T", [](eng::Scene&) {});
    app.start(0);
    s.mobile().createBannerView("unit", AdSize::Banner, AdPosition::Top);
    app.frame(kFrame);
    eng::ui().click({640, 20});
    app.frame(kFrame);
    const auto calls = s.takeCalls();
    // An assertion and not an expectation, because `calls[1]` is read next. The two calls are the
    // banner's creation and the press on it, the latter showing that presses are caught despite
    // the early installation.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].object + " " + calls[1].operation, "player pressBanner");
}

}  // namespace
