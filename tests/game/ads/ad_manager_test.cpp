// The ad manager: one per run, kept across scene loads; at start a rewarded video and an interstitial load
// and the banner goes up; interstitials and rewarded videos are shown once loaded, and a show that finds none
// loaded starts a load instead; the developer's test panel; the menu routine.
#include <gtest/gtest.h>

#include "ads_rig.hpp"
#include "engine/platform/services.hpp"
#include "game/frontend/main_menu.hpp"

using adsrig::kCloseFrames;
using adsrig::kLoadFrames;
using adsrig::Options;
using adsrig::Rig;
using V = std::vector<std::string>;

namespace {

// Logged for both the opening and the closing of an interstitial, so one full showing gives two
// equal lines.
const char* kAdEventLine = "OnAdLoaded event received.";

// The start-up's calls, in order, with the identifiers of the run's settings.
V startUpCalls(const char* position) {
    // Tests compare the whole list, so the order is part of what they check. The rewarded video is
    // one shared object that gets its handlers only here, after its load was requested, and later
    // loads reuse them. Each new interstitial needs its own two subscriptions.
    return {
        "mobile rewardBasedVideo -> rewardedVideo",
        "mobile.rewardedVideo loadAd request=plain unit=\"cfg-rewarded\"",
        "mobile createInterstitial unit=\"cfg-interstitial\" -> interstitial#1",
        "mobile.interstitial#1 loadAd request=plain",
        "mobile.interstitial#1 subscribe Opening",
        "mobile.interstitial#1 subscribe Closed",
        std::string("mobile createBannerView unit=\"cfg-banner\" size=320x50 position=") + position +
            " -> banner#1",
        "mobile.banner#1 loadAd request=plain",
        "mobile.rewardedVideo subscribe Rewarded",
        "mobile.rewardedVideo subscribe Closed",
    };
}

// A rig whose manager has started and whose first ads have loaded; the calls so far are read.
struct Started {
    Rig rig;
    explicit Started(Options o = {}, ads::AdConfig c = adsrig::config()) : rig(std::move(o), std::move(c)) {
        rig.app.start(scenes::SplashScene);
        // One frame runs the manager's start-up, which requests the ads, and the remaining frames
        // let the loads be answered.
        rig.frames(kLoadFrames + 1);
        // Reading the calls or the log lines also empties them, so a test sees only what happens
        // after this constructor.
        rig.calls();
        rig.logLines();
    }
    // Needs a living manager. The test that destroys its manager reads the static handle itself
    // afterwards.
    AdManager1& manager() { return *AdManager1::instance; }
};

}  // namespace

TEST(AdManager, TheFirstManagerRegistersItselfOutlivesTheSceneAndPutsUpItsAdsAtStart) {
    Rig rig;
    rig.app.start(scenes::SplashScene);
    AdManager1* first = rig.splashManager;
    EXPECT_EQ(AdManager1::instance.get(), first) << "registered in its creation step";
    // Creation and start-up are separate steps: loading the scene registers the manager and moves
    // its object to the persistent scene, and the first frame then makes the ad calls.
    EXPECT_TRUE(rig.calls().empty()) << "no ad call before the start-up";
    EXPECT_EQ(&first->gameObject().scene(), &rig.app.persistentScene());

    rig.frames(1);
    EXPECT_EQ(first->gameObject().name(), "AdManager1");
    EXPECT_EQ(first->gameObject().path(), "AdManager1");
    EXPECT_EQ(rig.calls(), startUpCalls("bottom"));

    // The banner is up from its creation and holds an ad once its load is answered.
    const auto banners = rig.mobile().banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_TRUE(banners[0].shown);
    // The 320 by 50 banner is centred on a 1280 by 720 screen: (1280 - 320) / 2 = 480 and 720 - 50
    // = 670, with y counted down from the top.
    EXPECT_EQ(banners[0].rect, (ads::Rect{480, 670, 320, 50}));
    rig.frames(kLoadFrames);
    EXPECT_TRUE(rig.mobile().banners()[0].loaded);

    // Empties the record, so the next check holds only the calls made by loading the menu.
    rig.calls();
    rig.load(scenes::MenuScene);
    rig.frames(1);
    EXPECT_EQ(rig.calls(), V{"video initialize gameId=\"7654321\" testMode=true"})
        << "the menu's video network only";
    rig.load(scenes::GameplayScene);
    rig.frames(1);
    EXPECT_EQ(AdManager1::instance.get(), first);
    EXPECT_TRUE(first->alive());
    EXPECT_TRUE(rig.calls().empty()) << "a scene load makes no ad call of the manager's";
    // A single awake, enable and start across three scenes shows that the object was carried over
    // and not built again.
    EXPECT_EQ(rig.trace, (V{"AdsObject#1 awake", "AdsObject#1 enable", "AdsObject#1 start"}));
}

TEST(AdManager, ExactlyOneManagerLivesAcrossManySplashLoadsAndTheDuplicatesNeverRun) {
    Options o;
    o.isDebug = true;  // a duplicate that got a GUI pass would draw a second panel
    Rig rig(o);
    rig.app.start(scenes::SplashScene);
    rig.frames(1);
    AdManager1* first = AdManager1::instance.get();
    // Drops the first manager's own start-up calls, so that the final check for an empty list
    // speaks only of the duplicates.
    rig.calls();
    for (int i = 0; i < 5; ++i) {
        rig.load(scenes::GameplayScene);
        rig.load(scenes::SplashScene);
        rig.frames(2);
        EXPECT_EQ(AdManager1::instance.get(), first);
        EXPECT_EQ(rig.managers(), std::vector<AdManager1*>{first});
        // One panel has six buttons, so a duplicate that drew its own would bring the count to
        // twelve.
        EXPECT_EQ(eng::ui().guiButtons().size(), 6u);
    }
    // One build at the start and five in the loop: proof that duplicates really were created and
    // then removed, without which the other checks would show nothing.
    EXPECT_EQ(rig.splashBuilds, 6);
    EXPECT_TRUE(rig.calls().empty()) << "no duplicate made an ad call";
    EXPECT_EQ(rig.mobile().banners().size(), 1u) << "no second banner";
    EXPECT_EQ(rig.app.activeScene().findByName("AdsObject"), nullptr) << "the duplicate's object is gone";
    EXPECT_NE(rig.app.activeScene().findByName("SplashTimer"), nullptr) << "the rest of the scene stays";
    // Only the first manager's object ever woke; the duplicates' went before their other scripts woke.
    EXPECT_EQ(rig.trace, (V{"AdsObject#1 awake", "AdsObject#1 enable", "AdsObject#1 start"}));
}

TEST(AdManager, ASecondManagerInTheSameSceneIsRemovedAtItsCreation) {
    Options o;
    o.twoManagersInSplash = true;
    Rig rig(o);
    rig.app.start(scenes::SplashScene);
    rig.frames(1);
    EXPECT_EQ(rig.managers().size(), 1u);
    EXPECT_EQ(AdManager1::instance.get(), rig.managers()[0]);
    EXPECT_EQ(rig.app.activeScene().findByName("SecondAdsObject"), nullptr);
    // A full match with one start-up list also rules out calls from the second manager, which
    // would appear as extra entries.
    EXPECT_EQ(rig.calls(), startUpCalls("bottom"));
}

TEST(AdManager, TheIdentifiersAndTheChannelComeFromTheRunsSettingsAndTheSceneMayOverrideThem) {
    {
        Rig rig;
        rig.app.start(scenes::SplashScene);
        const AdManager1& m = *rig.splashManager;
        EXPECT_EQ(m.bannerAdId, "cfg-banner");
        EXPECT_EQ(m.interstitialAdId, "cfg-interstitial");
        EXPECT_EQ(m.rewardVideoAdId, "cfg-rewarded");
        EXPECT_EQ(m.channelName, AdManager1::ChannelName::GrayRiverPlay);
    }
    Options o;
    // Changes the manager's field before the first frame, in which the banner is requested, so the
    // scene's value replaces the one from the settings.
    o.setUp = [](AdManager1& m) { m.bannerAdId = "scene-banner"; };
    Rig rig(o);
    rig.app.start(scenes::SplashScene);
    rig.frames(1);
    const V calls = rig.calls();
    EXPECT_EQ(
        Rig::count(calls,
                   "mobile createBannerView unit=\"scene-banner\" size=320x50 position=bottom -> banner#1"),
        1);
}

TEST(AdManager, EnablingTheManagerEmptiesTheCommonLinkForEveryChannel) {
    for (auto channel : {AdManager1::ChannelName::Lumenfold, AdManager1::ChannelName::GrayRiverPlay,
                         AdManager1::ChannelName::Quillmont}) {
        Options o;
        // Gives the link a value first, since otherwise a manager that never cleared it would pass
        // as well.
        o.setUp = [channel](AdManager1& m) {
            m.channelName = channel;
            m.AllCommonUrl = "https://example.com/common";
        };
        Rig rig(o);
        rig.app.start(scenes::SplashScene);
        // Checked without running a frame, so the clearing has to happen while the scene loads and
        // not in the later start-up.
        EXPECT_EQ(rig.splashManager->AllCommonUrl, "") << static_cast<int>(channel);
    }
}

TEST(AdManager, TheBannerGoesWhereIsOnTopSays) {
    struct Case {
        bool isOnTop;
        const char* position;
        float y;
    };
    // Only the height and the position word differ: the banner stays centred at x = 480, with y =
    // 670 at the bottom and y = 0 at the top.
    for (const Case c : {Case{false, "bottom", 670}, Case{true, "top", 0}}) {
        Options o;
        o.isOnTop = c.isOnTop;
        Rig rig(o);
        rig.app.start(scenes::SplashScene);
        rig.frames(1);
        EXPECT_EQ(rig.calls(), startUpCalls(c.position));
        ASSERT_EQ(rig.mobile().banners().size(), 1u);
        EXPECT_EQ(rig.mobile().banners()[0].rect, (ads::Rect{480, c.y, 320, 50}));
    }
}

TEST(AdManager, AShowThatFindsNothingLoadedStartsALoadAndALaterShowShowsIt) {
    Rig rig;
    rig.app.start(scenes::SplashScene);
    rig.frames(1);
    rig.calls();
    // The start-up's interstitial is still loading.
    AdManager1::instance->showInterstitial();
    EXPECT_FALSE(rig.fullScreenUp());
    // The manager does not wait for #1. It replaces it with a new interstitial and subscribes
    // again, because handlers belong to a single interstitial.
    EXPECT_EQ(rig.calls(),
              (V{"mobile.interstitial#1 isLoaded -> false",
                 "mobile createInterstitial unit=\"cfg-interstitial\" -> interstitial#2",
                 "mobile.interstitial#2 loadAd request=plain", "mobile.interstitial#2 subscribe Opening",
                 "mobile.interstitial#2 subscribe Closed"}));
    rig.frames(kLoadFrames + 1);
    rig.logLines();
    AdManager1::instance->showInterstitial();
    EXPECT_TRUE(rig.fullScreenUp());
    // Number 1 was also requested and never shown, but the manager asks only its newest
    // interstitial.
    EXPECT_EQ(rig.adsSystem->networks().fullScreenAd()->object, "mobile.interstitial#2");
    EXPECT_EQ(rig.calls(), (V{"mobile.interstitial#2 isLoaded -> true", "mobile.interstitial#2 show"}));

    // Opening and closing each write the same line, from the pump after the GUI pass.
    EXPECT_TRUE(rig.logLines().empty()) << "no event inside the call";
    rig.frames(1);
    EXPECT_EQ(rig.logLines(), V{kAdEventLine});
    rig.frames(kCloseFrames);
    EXPECT_FALSE(rig.fullScreenUp());
    // The second line comes from the closing. Both events arrive during later frames, never inside
    // the call to show, so code after a show must not count on them having run.
    EXPECT_EQ(rig.logLines(), V{kAdEventLine});
    EXPECT_EQ(rig.app.timeScale(), 1.0f);
}

TEST(AdManager, AfterAShowNothingLoadsTheNextInterstitialUntilAShowFindsNoneLoaded) {
    Started s;
    s.manager().showInterstitial();  // the start-up's interstitial, loaded by now
    s.rig.frames(kCloseFrames + 2);
    EXPECT_FALSE(s.rig.fullScreenUp());
    // Three load times are long enough for a load that nobody asked for to show up in the calls.
    s.rig.frames(3 * kLoadFrames);
    EXPECT_EQ(s.rig.callNames(), (V{"mobile.interstitial#1 isLoaded", "mobile.interstitial#1 show"}))
        << "nothing asks for another by itself";

    s.manager().showInterstitial();
    EXPECT_FALSE(s.rig.fullScreenUp());
    // A shown interstitial is spent and reports that it is not loaded, so this show takes the same
    // path as one that comes too early.
    EXPECT_EQ(s.rig.callNames(), (V{"mobile.interstitial#1 isLoaded", "mobile createInterstitial",
                                    "mobile.interstitial#2 loadAd", "mobile.interstitial#2 subscribe",
                                    "mobile.interstitial#2 subscribe"}));
    // The handlers of the spent interstitial are not carried over: one line per event of the new one.
    s.rig.frames(kLoadFrames + 1);
    s.rig.logLines();
    s.manager().showInterstitial();
    s.rig.frames(kCloseFrames + 1);
    EXPECT_EQ(s.rig.logLines(), (V{kAdEventLine, kAdEventLine}));
}

TEST(AdManager, ShowingBeforeAnyInterstitialWasCreatedStartsTheFirstLoadQuietly) {
    Rig rig;
    rig.app.start(scenes::SplashScene);  // created, not yet started
    rig.logLines();
    AdManager1::instance->showInterstitial();
    // The list has no isLoaded call: with no interstitial created yet, the manager must notice the
    // missing handle and go straight to creating one.
    EXPECT_EQ(rig.callNames(), (V{"mobile createInterstitial", "mobile.interstitial#1 loadAd",
                                  "mobile.interstitial#1 subscribe", "mobile.interstitial#1 subscribe"}));
    EXPECT_EQ(rig.app.log().errorCount(), 0u);
}

TEST(AdManager, HidingTheBannerBeforeAnyExistsDoesNothingAndLaterHidesOnlyTheNewest) {
    Rig rig;
    rig.app.start(scenes::SplashScene);
    // No banner exists before the first frame, so hiding must cope with an empty handle and make
    // no call to the network.
    AdManager1::instance->hideBannerAd();
    EXPECT_TRUE(rig.calls().empty());
    EXPECT_EQ(rig.app.log().errorCount(), 0u);

    rig.frames(1);  // the start-up's banner
    AdManager1::instance->showBannerAd();
    const auto two = rig.mobile().banners();
    ASSERT_EQ(two.size(), 2u) << "a second show makes a second banner view";
    rig.calls();
    AdManager1::instance->hideBannerAd();
    EXPECT_EQ(rig.calls(), V{"mobile.banner#2 hide"});
    const auto after = rig.mobile().banners();
    // The manager keeps one banner handle, and the second show overwrote it. The first banner
    // stays on screen and can no longer be reached through hideBannerAd.
    EXPECT_TRUE(after[0].shown);
    EXPECT_FALSE(after[1].shown);
}

TEST(AdManager, ACompletedRewardedVideoGrantsNothingAndAsksForNoOther) {
    Started s;
    // Level, coins and saved progress are noted before the video, so a reward that touched one of
    // them would show as a difference afterwards.
    MainMenu::levelNo = 4;
    PlayerScriptStatics::coins = 30;
    const int levelsBefore = progress::readLevels();
    s.manager().showRewardVideo();
    ASSERT_TRUE(s.rig.fullScreenUp());
    EXPECT_EQ(s.rig.adsSystem->networks().fullScreenAd()->object, "mobile.rewardedVideo");
    s.rig.frames(kCloseFrames + 2);  // plays to its end: Rewarded, then Closed
    EXPECT_FALSE(s.rig.fullScreenUp());
    EXPECT_EQ(MainMenu::levelNo, 4);
    EXPECT_EQ(PlayerScriptStatics::coins, 30.0f);
    EXPECT_EQ(progress::readLevels(), levelsBefore);
    EXPECT_TRUE(s.rig.logLines().empty()) << "the reward and the close write nothing";
    s.rig.frames(3 * kLoadFrames);
    // Only the show's own two calls appear, even after three load times, so closing the video does
    // not request the next one.
    EXPECT_EQ(s.rig.callNames(), (V{"mobile.rewardedVideo isLoaded", "mobile.rewardedVideo show"}));

    // The next show finds none loaded: it fetches the video again and loads it, and shows nothing.
    s.manager().showRewardVideo();
    EXPECT_FALSE(s.rig.fullScreenUp());
    // The same shared object is fetched and loaded again. No subscribe call follows, as the
    // handlers from the start-up are still attached; adding them again would run them twice per
    // event.
    EXPECT_EQ(s.rig.calls(),
              (V{"mobile.rewardedVideo isLoaded -> false", "mobile rewardBasedVideo -> rewardedVideo",
                 "mobile.rewardedVideo loadAd request=plain unit=\"cfg-rewarded\""}));
    s.rig.frames(kLoadFrames + 1);
    s.manager().showRewardVideo();
    EXPECT_TRUE(s.rig.fullScreenUp());
}

TEST(AdManager, WithNoFillEveryShowStartsALoadAndNothingIsEverShown) {
    ads::AdConfig c = adsrig::config();
    // With a fill rate of zero no load request ever yields an ad, so each show finds nothing and
    // takes the loading path.
    c.fillRate = 0.0;
    Started s({}, c);
    for (int i = 0; i < 3; ++i) {
        s.manager().showInterstitial();
        s.manager().showRewardVideo();
        s.rig.frames(kLoadFrames + 1);
        EXPECT_FALSE(s.rig.fullScreenUp());
    }
    const V calls = s.rig.callNames();
    EXPECT_EQ(Rig::count(calls, "mobile createInterstitial"), 3);
    EXPECT_EQ(Rig::count(calls, "mobile.rewardedVideo loadAd"), 3);
    // The start-up created #1 and its calls were already read, so the three shows account for #2,
    // #3 and #4.
    EXPECT_EQ(Rig::count(calls, "mobile.interstitial#4 loadAd"), 1);
    EXPECT_EQ(s.rig.app.log().errorCount(), 0u) << "an unfilled ad is no error of the game's";
}

TEST(AdManager, EmptyIdentifiersGoToTheNetworkAsTheyAre) {
    Options o;
    o.setUp = [](AdManager1& m) { m.bannerAdId = m.interstitialAdId = m.rewardVideoAdId = ""; };
    Rig rig(o);
    rig.app.start(scenes::SplashScene);
    rig.frames(kLoadFrames + 2);
    const V calls = rig.calls();
    EXPECT_EQ(Rig::count(calls, "mobile createInterstitial unit=\"\" -> interstitial#1"), 1);
    EXPECT_EQ(Rig::count(calls, "mobile createBannerView unit=\"\" size=320x50 position=bottom -> banner#1"),
              1);
    AdManager1::instance->showInterstitial();
    EXPECT_FALSE(rig.fullScreenUp());
    // The line names #1, so the load that the show above has just started for #2 cannot add to the
    // count.
    EXPECT_EQ(Rig::count(rig.logLines(),
                         "ads: mobile.interstitial#1 failed to load: invalid request: empty ad unit id"),
              1);
}

TEST(AdManager, TheTestPanelIsDrawnOnlyWhenIsDebugIsSetOnEveryPassAlsoWithTimeStopped) {
    {
        Rig rig;
        rig.app.start(scenes::SplashScene);
        rig.frames(3);
        EXPECT_TRUE(eng::ui().guiButtons().empty());
    }
    Options o;
    o.isDebug = true;
    Rig rig(o);
    rig.app.start(scenes::SplashScene);
    rig.frames(1);
    // Two columns, at x = 20 and x = 200, with rows 80 apart. The list is in drawing order,
    // because the loop below compares it index by index.
    const std::vector<std::pair<std::string, eng::Rect>> expected = {
        {"Load Full", {20, 0, 100, 60}},     {"Load Video", {20, 80, 100, 60}},
        {"Show Banner", {20, 160, 100, 60}}, {"Show Full", {200, 0, 100, 60}},
        {"Show Video", {200, 80, 100, 60}},  {"Hide Banner", {200, 160, 100, 60}},
    };
    rig.load(scenes::GameplayScene);
    // Stopping game time shows that the panel is drawn per frame and does not depend on the game
    // clock.
    rig.app.setTimeScale(0);
    for (int pass = 0; pass < 3; ++pass) {
        rig.frames(1);
        const auto& drawn = eng::ui().guiButtons();
        // The count stays at six on each pass, so the list is built anew every time and does not
        // grow.
        ASSERT_EQ(drawn.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(drawn[i].caption, expected[i].first);
            EXPECT_EQ(drawn[i].rect, expected[i].second);
        }
    }
}

TEST(AdManager, EachTestButtonCallsTheOperationItNames) {
    struct Case {
        const char* caption;
        // The middle of a 100 by 60 button: "Load Full" starts at (20, 0), so its middle is (70,
        // 30).
        eng::Vec2 at;
        // Call names without arguments or results. Numbers continue from the start-up, which
        // already made interstitial #1 and banner #1: loading gives #2, while showing and hiding
        // act on #1.
        V calls;
        bool fullScreen;
    };
    const Case cases[] = {
        {"Load Full",
         {70, 30},
         {"mobile createInterstitial", "mobile.interstitial#2 loadAd", "mobile.interstitial#2 subscribe",
          "mobile.interstitial#2 subscribe"},
         false},
        {"Load Video", {70, 110}, {"mobile rewardBasedVideo", "mobile.rewardedVideo loadAd"}, false},
        {"Show Banner", {70, 190}, {"mobile createBannerView", "mobile.banner#2 loadAd"}, false},
        {"Show Full", {250, 30}, {"mobile.interstitial#1 isLoaded", "mobile.interstitial#1 show"}, true},
        {"Show Video", {250, 110}, {"mobile.rewardedVideo isLoaded", "mobile.rewardedVideo show"}, true},
        {"Hide Banner", {250, 190}, {"mobile.banner#1 hide"}, false},
    };
    for (const Case& c : cases) {
        Options o;
        o.isDebug = true;
        // Each row gets its own run, so the numbering starts over and a full-screen ad from an
        // earlier row cannot cover the panel.
        Started s(o);
        s.rig.clickAt(c.at);
        EXPECT_EQ(s.rig.callNames(), c.calls) << c.caption;
        EXPECT_EQ(s.rig.fullScreenUp(), c.fullScreen) << c.caption;
    }
}

TEST(AdManager, TheTestPanelCannotBePressedWhileAFullScreenAdIsUp) {
    Options o;
    o.isDebug = true;
    Started s(o);
    s.manager().showInterstitial();
    s.rig.calls();
    s.rig.clickAt({70, 190});  // "Show Banner", under the ad
    EXPECT_TRUE(s.rig.callNames().empty()) << "the ad took the press";
    EXPECT_TRUE(s.rig.fullScreenUp());
    // Still the start-up's banner alone; a press that got through to "Show Banner" would have made
    // a second.
    EXPECT_EQ(s.rig.mobile().banners().size(), 1u);
}

TEST(AdManager, OpenMenuSceneWaitsInGameTimeAndOnlyTheFirstToFinishActs) {
    Started s;
    AdManager1& m = s.manager();
    bool delayedRan = false, otherRan = false;
    // The delayed call shares its name with the routine, which cancels it by that name. The other
    // call is the control: it must run, which shows that only the matching name is cancelled.
    m.invoke("OpenMenuScene", 10.0, [&] { delayedRan = true; });
    m.invoke("SomethingElse", 3.0, [&] { otherRan = true; });
    // The two waits run side by side. The shorter one acts and sets IsMenuLoaded, and the longer
    // one finds it set when its own wait ends.
    m.startRoutine(m.OpenMenuScene(1.0f, true));
    m.startRoutine(m.OpenMenuScene(2.0f, false));
    // Stopped time holds the waits.
    s.rig.app.setTimeScale(0);
    s.rig.frames(200);
    EXPECT_FALSE(m.IsMenuLoaded);
    s.rig.app.setTimeScale(1);
    s.rig.frames(64);
    EXPECT_TRUE(m.IsMenuLoaded);
    EXPECT_EQ(s.rig.logLines(), V{"-------- CallToOpenMenuScene IsFromXml=True"});
    // Long enough for the second routine and the three-second call to finish, and for the
    // ten-second call to have run had it not been cancelled.
    s.rig.frames(64 * 12);
    EXPECT_TRUE(s.rig.logLines().empty()) << "the second routine ends silently";
    EXPECT_FALSE(delayedRan) << "the delayed call by that name is cancelled";
    EXPECT_TRUE(otherRan);
    EXPECT_EQ(s.rig.app.activeSceneIndex(), scenes::SplashScene) << "it loads no scene";
    // The one load counted is the splash scene at the start, so the routine only sets its flag,
    // logs and cancels.
    EXPECT_EQ(s.rig.app.sceneLoads(), 1u);
}

TEST(AdManager, OpenMenuSceneSaysFalseAndDoesNothingOnceTheMenuIsLoaded) {
    Started s;
    AdManager1& m = s.manager();
    m.startRoutine(m.OpenMenuScene(0.5f, false));
    s.rig.frames(40);
    EXPECT_EQ(s.rig.logLines(), V{"-------- CallToOpenMenuScene IsFromXml=False"});
    // IsMenuLoaded stays set after the first routine, so this one logs nothing even with no wait
    // and the other argument.
    m.startRoutine(m.OpenMenuScene(0.0f, true));
    s.rig.frames(2);
    EXPECT_TRUE(s.rig.logLines().empty());
    EXPECT_TRUE(m.IsMenuLoaded);
}

TEST(AdManager, ReachabilityFollowsThePlatform) {
    Started s;
    eng::platform().reachable = [] { return true; };
    EXPECT_TRUE(s.manager().isWifi_OR_Data_Availble());
    // Replacing the function changes the next answer, so the manager asks the platform on each
    // call and keeps no earlier result.
    eng::platform().reachable = [] { return false; };
    EXPECT_FALSE(s.manager().isWifi_OR_Data_Availble());
    EXPECT_TRUE(s.rig.calls().empty()) << "no ad operation asks";
}

TEST(AdManager, ThePromotionsDoNothing) {
    Started s;
    s.manager().showBiGPromot();
    s.manager().showadPromo();
    // Two frames give work that was put off for later a chance to appear before the checks for
    // silence.
    s.rig.frames(2);
    EXPECT_TRUE(s.rig.calls().empty());
    EXPECT_TRUE(s.rig.logLines().empty());
}

TEST(AdManager, ANewRunStartsWithNoManagerAndNoAdsOfTheOldRun) {
    {
        // This run ends at the closing brace with an ad still on screen and two banners up, so the
        // next one starts right after an unfinished state.
        Started first;
        first.manager().showBannerAd();
        first.manager().showInterstitial();
        ASSERT_TRUE(first.rig.fullScreenUp());
    }
    Rig rig;
    // These handles are static and would outlive the run, so they have to be empty again before
    // the new run creates its manager.
    EXPECT_EQ(AdManager1::instance.get(), nullptr);
    EXPECT_TRUE(AdManager1::rewardBasedVideo.empty());
    rig.app.start(scenes::SplashScene);
    // Before the start-up: the old run's interstitial handle is not asked about.
    AdManager1::instance->showInterstitial();
    AdManager1::instance->hideBannerAd();
    // There is no isLoaded call, which would mean that the old handle had been kept, and the
    // numbering starts again at #1.
    EXPECT_EQ(rig.callNames(), (V{"mobile createInterstitial", "mobile.interstitial#1 loadAd",
                                  "mobile.interstitial#1 subscribe", "mobile.interstitial#1 subscribe"}));
    EXPECT_FALSE(rig.fullScreenUp());
    rig.frames(1);
    EXPECT_EQ(rig.mobile().banners().size(), 1u);
    EXPECT_EQ(rig.app.log().errorCount(), 0u);
}

TEST(AdManager, EventsOfAManagerThatIsGoneAreDroppedSafely) {
    Started s;
    s.manager().showInterstitial();
    // The ad is already showing, so its events are still to come. They must not reach the
    // destroyed manager, whose handler would write a log line for each.
    s.manager().gameObject().destroy();
    s.rig.frames(kCloseFrames + 2);  // Opening and Closed arrive with no manager to take them
    EXPECT_FALSE(s.rig.fullScreenUp());
    EXPECT_TRUE(s.rig.logLines().empty());
    // The static handle reads as null once its manager is destroyed, so code that may run later
    // has to test it before use.
    EXPECT_EQ(AdManager1::instance.get(), nullptr);
}
