// The video network: initialised with a game id, keeps its placement filled, shows it by name.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads_test_fixture.hpp"

namespace {

using ads::video::ShowResult;

// Exercises the video network from initialisation through loading and showing to the result given
// to the caller. Initialising starts the first load of the placement, and each video that has
// played makes way for another load, so the tests never request one themselves. A show takes a
// handler that is called with the outcome during a later pump, not inside the show or the close.
// The tests gather outcomes in results, through the handler from recordResult(), which writes to
// the fixture and so must not be run after the test has ended.
class Video : public ads_test::AdsFixture {
protected:
    ads::video::ShowResultHandler recordResult() {
        return [this](ShowResult r) { results.push_back(r); };
    }
    std::vector<ShowResult> results;
};

TEST_F(Video, ItsPlacementIsReadyAfterTheDelayOnceInitialised) {
    EXPECT_FALSE(video().isReady("video"));
    video().initialize("1234567", true);
    EXPECT_TRUE(video().isInitialized());
    EXPECT_TRUE(video().testMode());
    EXPECT_FALSE(video().isReady("video"));
    frames(30);
    EXPECT_FALSE(video().isReady("video"));
    // Frames 0 to 29 end just short of 0.5 s; this one is frame 30, at exactly 0.5 s, when the
    // load is due.
    frames(1);
    EXPECT_TRUE(video().isReady("video"));
    EXPECT_FALSE(video().isReady("rewardedVideo")) << "only the configured placement exists";
}

TEST_F(Video, AShowPlaysToItsEndReportsFinishedAndTheNextVideoLoads) {
    video().initialize("1234567", false);
    seconds(1);
    video().show("video", recordResult());
    EXPECT_FALSE(video().isReady("video"));
    ASSERT_TRUE(net->fullScreenAd());
    EXPECT_EQ(net->fullScreenAd()->object, "video");
    EXPECT_EQ(net->fullScreenAd()->placement, "video");
    frames(30);
    EXPECT_TRUE(results.empty());
    // The show came at frame 60, the 30 frames above were 60 to 89, and this is frame 90.
    frames(1);  // closes itself, and the result comes in that pump
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Finished}));
    // The next load has to wait out its own delay, so the placement is not ready in the pump that
    // delivers the result.
    EXPECT_FALSE(video().isReady("video"));
    seconds(1);
    EXPECT_TRUE(video().isReady("video"));
}

TEST_F(Video, ClosedEarlyItReportsSkipped) {
    video().initialize("1234567", true);
    seconds(1);
    video().show("video", recordResult());
    net->closeFullScreenAd(false);
    EXPECT_TRUE(results.empty());
    frames(1);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped}));
}

TEST_F(Video, WhatCannotBeShownFailsAtTheNextPump) {
    struct Case {
        std::string name;
        std::function<void()> before;
        std::string placement;
        std::string log;
    };
    const std::vector<Case> cases{
        {"not initialised", [] {}, "video", "ads: video show \"video\": the network is not initialised"},
        {"not ready yet", [this] { video().initialize("1", true); }, "video",
         "ads: video show \"video\": not ready"},
        {"unknown placement",
         [this] {
             video().initialize("1", true);
             seconds(1);
         },
         "other", "ads: video show \"other\": no such placement"},
        {"another ad up",
         [this] {
             video().initialize("1", true);
             auto ad = mobile().createInterstitial("unit");
             mobile().loadAd(ad, plain());
             seconds(1);
             mobile().show(ad);
         },
         "video", "ads: video show \"video\": another full-screen ad is up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a network that is not initialised: after an earlier good game id, a
        // further initialize would be ignored, and the first load would no longer lie ahead.
        net->reset();
        results.clear();
        c.before();
        video().show(c.placement, recordResult());
        EXPECT_TRUE(results.empty());
        frames(1);
        // Comparing the whole list also checks that the handler ran just once.
        EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed}));
        EXPECT_TRUE(logHas(c.log));
    }
}

TEST_F(Video, AGameIdThatIsNotDigitsLeavesItUninitialisedUntilAGoodOne) {
    video().initialize("12a4", true);
    EXPECT_FALSE(video().isInitialized());
    EXPECT_TRUE(logHas("error: ads: video initialize: the game id \"12a4\" is not decimal digits; not initialised"));
    video().initialize("", true);
    EXPECT_FALSE(video().isInitialized());
    video().initialize("42", false);
    EXPECT_TRUE(video().isInitialized());
    EXPECT_EQ(video().gameId(), "42");
    // The first good id holds for the run, and the test mode given with it: this call changes
    // neither.
    video().initialize("43", true);  // ignored
    EXPECT_EQ(video().gameId(), "42");
    EXPECT_FALSE(video().testMode());
    EXPECT_TRUE(logHas("ads: video initialize: already initialised, ignored"));
}

TEST_F(Video, AnUnfilledPlacementTriesAgainAfterEachDelay) {
    auto config = ads_test::testConfig();
    config.fillRate = 0.0;
    net->reset(config);
    video().initialize("1", true);
    seconds(3);
    EXPECT_FALSE(video().isReady("video"));
    int tries = 0;
    for (const auto& line : logLines())
        if (line == "ads: video placement \"video\" not filled, trying again") ++tries;
    // A sixth try would fall due at 3.0 s, which is frame 180, one past the last frame pumped.
    EXPECT_EQ(tries, 5);  // at 0.5, 1.0, ... 2.5 s: the last pump of the three seconds is at 179/60 s
}

TEST_F(Video, ANewRunForgetsTheInitialisation) {
    video().initialize("1", true);
    seconds(1);
    std::optional<ShowResult> result;
    video().show("video", [&](ShowResult r) { result = r; });
    net->reset();
    // Forty frames are more than the 30 after which a video closes itself and more than the load
    // delay, so a show or a placement carried over from the old run would have made itself known
    // by now.
    frames(40);
    EXPECT_FALSE(result) << "the old run's result handler never runs";
    EXPECT_FALSE(video().isInitialized());
    EXPECT_FALSE(video().isReady("video"));
}

}  // namespace
