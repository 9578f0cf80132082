// Where the game shows ads: the result panels and the pause ask the ad manager for an interstitial each time
// they are shown, whatever the time scale; with no manager alive they show without an ad. The video network's
// component initialises its network at start and shows its placement on request.
#include <gtest/gtest.h>

#include "ads_rig.hpp"

using adsrig::kCloseFrames;
using adsrig::kLoadFrames;
using adsrig::Options;
using adsrig::Rig;
using V = std::vector<std::string>;

namespace {

// Compared whole with the rendered log line, so the text and its punctuation must match exactly.
// The same line is expected for a placement still loading, a placement the network lacks and a
// network that did not initialise.
const char* kNotReady = "Interstitial ad not ready at the moment! Please try again later!";

// Splash (the manager starts), then the gameplay scene once the start-up's ads have loaded.
struct InLevel {
    Rig rig;
    explicit InLevel(Options o = {}, ads::AdConfig c = adsrig::config()) : rig(std::move(o), std::move(c)) {
        // The load delay is 16 frames of 1/64 s, or 0.25 s. Seventeen frames outlast it, so the
        // interstitial requested at start-up is ready before the level opens.
        rig.app.start(scenes::SplashScene);
        rig.frames(kLoadFrames + 1);
        rig.load(scenes::GameplayScene);
        rig.frames(1);  // the HUD's start-up
        // Both reads consume what they return. Dropping the start-up's calls and log lines here
        // leaves each test with only what it caused itself.
        rig.calls();
        rig.logLines();
    }
    // The ad counts frames, not game time, so this works with the time scale at 0 too. The ASSERT
    // returns from this helper alone: a test that calls it carries on after a failure here.
    void waitForTheAdToClose() {
        rig.frames(kCloseFrames + 1);
        ASSERT_FALSE(rig.fullScreenUp());
    }
};

// Matches on a part of the line, because a fault line carries more text than a test wants to pin
// down.
bool hasLine(const V& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(PlacementHooks, EachResultPanelAsksForAnInterstitialEveryTimeItIsShownWhateverTheTimeScale) {
    struct Case {
        const char* what;
        bool complete;
        float
            timeScale;  // the complete panel and most fail panels show with time stopped; the countdown's not
    };
    const Case cases[] = {
        {"fail panel, time stopped", false, 0},
        {"fail panel, time running", false, 1},
        {"complete panel, time stopped", true, 0},
        {"complete panel, time running", true, 1},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case, so the interstitials are numbered from #1 again and no spent
        // ad carries over.
        InLevel l;
        eng::GameObject* panel = c.complete ? l.rig.completePanel : l.rig.failPanel;
        l.rig.app.setTimeScale(c.timeScale);
        panel->setActive(true);
        // No frame has run since setActive, so the panel's hook makes its request inside that
        // call. A hook that waited for the next update would fail here.
        EXPECT_EQ(l.rig.callNames(), (V{"mobile.interstitial#1 isLoaded", "mobile.interstitial#1 show"}))
            << c.what;
        EXPECT_TRUE(l.rig.fullScreenUp()) << c.what;
        EXPECT_EQ(l.rig.app.timeScale(), c.timeScale) << c.what << ": the ad leaves the time scale alone";

        // Shown again while shown: no second request.
        panel->setActive(true);
        EXPECT_TRUE(l.rig.calls().empty()) << c.what;
        // The next request must find no ad on screen and #1 already used up.
        l.waitForTheAdToClose();
        l.rig.calls();

        // Hidden and shown again: a new request, which finds the shown one spent and starts the next load.
        panel->setActive(false);
        EXPECT_TRUE(l.rig.calls().empty()) << c.what << ": hiding asks for nothing";
        panel->setActive(true);
        EXPECT_EQ(l.rig.callNames(), (V{"mobile.interstitial#1 isLoaded", "mobile createInterstitial",
                                        "mobile.interstitial#2 loadAd", "mobile.interstitial#2 subscribe",
                                        "mobile.interstitial#2 subscribe"}))
            << c.what;
        // The request that starts a load does not show its ad later by itself; the new
        // interstitial waits for another request.
        EXPECT_FALSE(l.rig.fullScreenUp()) << c.what;
    }
}

// The fail hook sits on a child of the panel, so it is enabled only when both the child and the
// panel are active. The test tries each half alone before both together.
TEST(PlacementHooks, TheFailHookInsideThePanelFiresWhenThePanelIsShownAndOnlyThen) {
    InLevel l;
    l.rig.failHookObject->setActive(false);
    l.rig.failPanel->setActive(true);  // the hook's own object is hidden: nothing
    EXPECT_TRUE(l.rig.calls().empty());
    l.rig.failPanel->setActive(false);
    l.rig.failHookObject->setActive(true);  // its parent is hidden: still nothing
    EXPECT_TRUE(l.rig.calls().empty());
    l.rig.failPanel->setActive(true);
    // Still #1, and still loaded: the two half-shown states above did not use it up.
    EXPECT_EQ(l.rig.callNames(), (V{"mobile.interstitial#1 isLoaded", "mobile.interstitial#1 show"}));
}

TEST(PlacementHooks, AFailedLevelRestartedAndFailedAgainAsksOncePerFailure) {
    InLevel l;
    l.rig.app.setTimeScale(0);
    l.rig.failPanel->setActive(true);
    l.rig.press(l.rig.restartButton);  // under the interstitial: the ad takes the press
    // Two loads so far, the splash and the level. A press that reached the button would have made
    // it three.
    EXPECT_EQ(l.rig.app.sceneLoads(), 2u);
    l.waitForTheAdToClose();
    l.rig.press(l.rig.restartButton);
    EXPECT_EQ(l.rig.app.sceneLoads(), 3u) << "the restart reloads the level";
    l.rig.frames(1);
    // The reload runs the scene builder again, which points the rig's fields at the new objects.
    // Pointers copied from the rig before the restart must not be used after it.
    EXPECT_FALSE(l.rig.failPanel->activeInHierarchy()) << "the reload brings the panel back hidden";
    l.rig.app.setTimeScale(0);
    l.rig.failPanel->setActive(true);
    // The calls have not been read since the level opened, so this covers both failures. The first
    // gives isLoaded and show, the second isLoaded and createInterstitial, hence two, one and one
    // below.
    const V calls = l.rig.callNames();
    EXPECT_EQ(Rig::count(calls, "mobile.interstitial#1 isLoaded"), 2);
    EXPECT_EQ(Rig::count(calls, "mobile.interstitial#1 show"), 1);
    EXPECT_EQ(Rig::count(calls, "mobile createInterstitial"), 1) << "the second failure starts the next load";
}

// This test does not use InLevel, which would wait for the interstitial to load. Here the first
// pause has to come while #1 is still loading.
TEST(PlacementHooks, PausingAsksForAnInterstitialAndASecondPauseShowsTheOneTheFirstRequested) {
    Rig rig;
    rig.app.start(scenes::SplashScene);
    rig.frames(1);
    rig.load(scenes::GameplayScene);  // long before the start-up's interstitial has loaded
    rig.frames(1);
    rig.calls();

    rig.press(rig.pauseButton);
    EXPECT_EQ(rig.app.timeScale(), 0.0f);
    EXPECT_TRUE(rig.pausePanel->activeInHierarchy());
    EXPECT_FALSE(rig.fullScreenUp());
    // The manager does not wait for #1: finding it not loaded, it creates #2 and from then on asks
    // only about that one.
    EXPECT_EQ(rig.callNames(), (V{"mobile.interstitial#1 isLoaded", "mobile createInterstitial",
                                  "mobile.interstitial#2 loadAd", "mobile.interstitial#2 subscribe",
                                  "mobile.interstitial#2 subscribe"}));

    rig.frames(kLoadFrames + 1);  // the load goes on in real time while the game is paused
    rig.press(rig.resumeButton);
    EXPECT_EQ(rig.app.timeScale(), 1.0f);
    EXPECT_FALSE(rig.pausePanel->activeInHierarchy());
    rig.press(rig.pauseButton);
    EXPECT_EQ(rig.callNames(), (V{"mobile.interstitial#2 isLoaded", "mobile.interstitial#2 show"}));
    ASSERT_TRUE(rig.fullScreenUp());
    EXPECT_EQ(rig.adsSystem->networks().fullScreenAd()->object, "mobile.interstitial#2");

    // While the ad is up, the pause panel's resume cannot be pressed; afterwards it can.
    rig.press(rig.resumeButton);
    // The press lands on the ad, so the game stays paused. It also runs one of the ad's eight
    // frames, well short of closing it.
    EXPECT_EQ(rig.app.timeScale(), 0.0f);
    rig.frames(kCloseFrames + 1);
    rig.press(rig.resumeButton);
    EXPECT_EQ(rig.app.timeScale(), 1.0f);
}

// The level is opened directly and no splash is ever built, so no manager exists. Each request
// then ends in a fault that the engine catches and logs, and setActive or the press returns
// normally.
TEST(PlacementHooks, WithNoManagerAliveThePanelsAndThePauseShowWithoutAnAdAndTheFaultIsLogged) {
    Options o;
    o.managerInSplash = false;
    Rig rig(o);
    rig.app.start(scenes::GameplayScene);  // the gameplay scene opened on its own
    rig.frames(1);
    rig.logLines();

    rig.app.setTimeScale(0);
    rig.failPanel->setActive(true);
    EXPECT_TRUE(rig.failPanel->activeInHierarchy());
    V lines = rig.logLines();
    // Each read of the log starts where the last one ended, so one line here means one fault from
    // this panel alone.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        hasLine(lines, "error: scene fault in LevelFailADs on 'Canvas/LevelFailPanel/Ads' (onEnable)"))
        << lines[0];
    EXPECT_TRUE(hasLine(lines, "AdManager1.instance"));

    rig.completePanel->setActive(true);
    EXPECT_TRUE(rig.completePanel->activeInHierarchy());
    lines = rig.logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(hasLine(lines, "LevelCompleteAds"));
    EXPECT_TRUE(hasLine(lines, "AdManager1.instance"));

    // Both panels span the full 1280 by 720 area, which includes the pause button, so they are
    // hidden before it is pressed.
    rig.completePanel->setActive(false);
    rig.failPanel->setActive(false);
    // Back to 1, so that the 0 checked after the press can only come from the pause.
    rig.app.setTimeScale(1);
    rig.press(rig.pauseButton);
    EXPECT_EQ(rig.app.timeScale(), 0.0f) << "the pause is in force";
    EXPECT_TRUE(rig.pausePanel->activeInHierarchy());
    EXPECT_TRUE(hasLine(rig.logLines(), "AdManager1.instance"));

    rig.frames(10);
    EXPECT_TRUE(rig.calls().empty()) << "no ad was asked for";
    // One fault each from the fail panel, the complete panel and the pause.
    EXPECT_EQ(rig.app.faultCount(), 3u);
}

TEST(PlacementHooks, TheBannerScreensChangeNothingWhenShownOrHidden) {
    Rig rig;
    rig.app.start(scenes::SplashScene);
    rig.frames(1);
    rig.load(scenes::MenuScene);
    rig.frames(1);
    // Drops the calls of the manager's start-up and of the menu's video network, so that any call
    // found later comes from toggling the screen.
    rig.calls();
    for (int i = 0; i < 3; ++i) {
        rig.bannerScreen->setActive(false);
        rig.frames(1);
        rig.bannerScreen->setActive(true);
        rig.frames(1);
    }
    EXPECT_TRUE(rig.calls().empty());
    // The banner was created by the manager in the splash scene and is still up in the menu, so
    // the manager's banner outlives the scene that started it.
    ASSERT_EQ(rig.mobile().banners().size(), 1u);
    EXPECT_TRUE(rig.mobile().banners()[0].shown) << "the banner stays up";
}

TEST(AdsVista, StartsTheVideoNetworkWithTheRunsGameIdentifierAndShowsItsPlacementOnceReady) {
    Rig rig;
    // The menu is started directly, with no manager, so the calls recorded below come from the
    // video network alone.
    rig.app.start(scenes::MenuScene);
    EXPECT_EQ(rig.vista->idgame, "7654321");
    EXPECT_EQ(rig.vista->PlacementId, "video");
    EXPECT_TRUE(rig.vista->testMode);
    rig.frames(1);
    EXPECT_EQ(rig.calls(), V{"video initialize gameId=\"7654321\" testMode=true"});
    EXPECT_TRUE(rig.adsSystem->video().isInitialized());

    // Not loaded yet: said in the log, nothing shown, nothing retried.
    rig.logLines();
    rig.vista->DisplayInterstitial();
    EXPECT_EQ(rig.logLines(), V{kNotReady});
    EXPECT_EQ(rig.calls(), V{"video isReady placement=\"video\" -> false"});
    EXPECT_FALSE(rig.fullScreenUp());
    rig.frames(kLoadFrames + 1);
    EXPECT_TRUE(rig.calls().empty());

    // The same request as before, now after the load delay. The component kept nothing from the
    // refused one; only the network's answer has changed.
    rig.vista->DisplayInterstitial();
    EXPECT_EQ(rig.calls(),
              (V{"video isReady placement=\"video\" -> true", "video show placement=\"video\""}));
    ASSERT_TRUE(rig.fullScreenUp());
    EXPECT_EQ(rig.adsSystem->networks().fullScreenAd()->placement, "video");
    EXPECT_TRUE(rig.logLines().empty());
}

TEST(AdsVista, TheScenesSettingsTakeThePlaceOfTheDefaults) {
    struct Case {
        const char* what;
        const char* idgame;
        const char* placement;
        bool testMode;
        // Kept apart from the expected call, because the initialize call is recorded even when the
        // network rejects the identifier, as with "abc".
        bool initialised;
        const char* initCall;
    };
    const Case cases[] = {
        {"live mode", "1112223", "video", false, true, "video initialize gameId=\"1112223\" testMode=false"},
        {"a placement the network does not have", "1112223", "rewardedVideo", true, true,
         "video initialize gameId=\"1112223\" testMode=true"},
        {"a game identifier that is not digits", "abc", "video", true, false,
         "video initialize gameId=\"abc\" testMode=true"},
    };
    for (const Case& c : cases) {
        Options o;
        // Runs while the menu is being built, before the component starts, so the network is
        // initialised with these values. The reference stays valid because the cases outlive the
        // rig.
        o.setUpVista = [&c](ads_vista& v) {
            v.idgame = c.idgame;
            v.PlacementId = c.placement;
            v.testMode = c.testMode;
        };
        Rig rig(o);
        rig.app.start(scenes::MenuScene);
        rig.frames(1);
        EXPECT_EQ(rig.calls(), V{c.initCall}) << c.what;
        EXPECT_EQ(rig.adsSystem->video().isInitialized(), c.initialised) << c.what;
        // Waits out the load delay, so a refusal below is due to the settings and not to an ad
        // still loading.
        rig.frames(kLoadFrames + 1);
        rig.logLines();
        rig.vista->DisplayInterstitial();
        // True for the live mode case alone: "rewardedVideo" fails the placement test, and "abc"
        // never initialises.
        const bool shows = c.initialised && std::string(c.placement) == "video";
        EXPECT_EQ(rig.fullScreenUp(), shows) << c.what;
        EXPECT_EQ(rig.logLines(), shows ? V{} : V{kNotReady}) << c.what;
    }
}

TEST(AdCalls, ASessionMakesExactlyTheAdCallsOfItsPlacements) {
    Rig rig;
    rig.app.start(scenes::SplashScene);
    rig.frames(kLoadFrames + 1);
    // Reading empties the record, so this keeps the splash's calls and the loop below appends the
    // rest in order.
    V all = rig.callNames();
    rig.load(scenes::MenuScene);
    rig.frames(kLoadFrames + 1);
    rig.load(scenes::GameplayScene);
    rig.frames(1);
    rig.press(rig.pauseButton);  // shows the start-up's interstitial
    rig.frames(kCloseFrames + 1);
    rig.press(rig.resumeButton);
    rig.app.setTimeScale(0);
    rig.completePanel->setActive(true);  // finds the interstitial spent: starts the next load
    rig.frames(kLoadFrames + 1);
    rig.load(scenes::SplashScene);  // the menu command: the splash again, with its duplicate manager
    rig.frames(2);
    for (auto& c : rig.callNames()) all.push_back(c);
    // Compares the whole list in order, so an extra call anywhere fails it. It ends with the
    // complete panel's load: the second splash and its duplicate manager add nothing.
    EXPECT_EQ(all, (V{
                       // The manager's start-up.
                       "mobile rewardBasedVideo",
                       "mobile.rewardedVideo loadAd",
                       "mobile createInterstitial",
                       "mobile.interstitial#1 loadAd",
                       "mobile.interstitial#1 subscribe",
                       "mobile.interstitial#1 subscribe",
                       "mobile createBannerView",
                       "mobile.banner#1 loadAd",
                       "mobile.rewardedVideo subscribe",
                       "mobile.rewardedVideo subscribe",
                       // The menu's video network.
                       "video initialize",
                       // The pause.
                       "mobile.interstitial#1 isLoaded",
                       "mobile.interstitial#1 show",
                       // The level-complete panel.
                       "mobile.interstitial#1 isLoaded",
                       "mobile createInterstitial",
                       "mobile.interstitial#2 loadAd",
                       "mobile.interstitial#2 subscribe",
                       "mobile.interstitial#2 subscribe",
                   }));
}
