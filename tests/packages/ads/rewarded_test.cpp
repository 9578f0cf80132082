// The rewarded video is one object per run: fetched as often as wanted, loaded, shown, rewarded when watched.
#include <string>
#include <vector>

#include "ads_test_fixture.hpp"

namespace {

using Rewarded = ads_test::AdsFixture;

// Follows the rewarded video through fetching, loading, showing and closing, and checks the
// handle, the events and the reward. Each fetch within a run gives a handle to the same object, so
// subscriptions and load state carry over from one fetch to the next, until a reset makes the old
// handles stale. A show uses up the loaded video, and how it is closed decides whether a Rewarded
// event precedes Closed.
TEST_F(Rewarded, IsTheSameObjectEveryTimeItIsFetched) {
    auto a = mobile().rewardBasedVideo();
    watch(a, ads::mobile::AdEventKind::Loaded);
    mobile().loadAd(a, plain(), "unit");
    auto b = mobile().rewardBasedVideo();
    EXPECT_EQ(a, b);
    seconds(1);
    EXPECT_TRUE(mobile().isLoaded(b));
    // A handler subscribed through one fetch hears the object whichever fetch loaded it.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"rewardedVideo Loaded"}));
}

TEST_F(Rewarded, WatchedToTheEndItRewardsThenCloses) {
    auto video = mobile().rewardBasedVideo();
    watchAll(video);
    mobile().loadAd(video, plain(), "unit");
    seconds(1);
    takeEvents();
    mobile().show(video);
    EXPECT_FALSE(mobile().isLoaded(video));
    EXPECT_EQ(net->fullScreenAd()->object, "mobile.rewardedVideo");
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"rewardedVideo Opening", "rewardedVideo Started"}));
    // The video was shown at frame 60, which has been pumped already; these are frames 61 to 90,
    // and it closes itself in the last of them.
    frames(30);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"rewardedVideo Rewarded", "rewardedVideo Closed"}));
    // The Closed event came last; the reward is in the one before it.
}

TEST_F(Rewarded, CarriesTheRewardInItsRewardedEvent) {
    auto video = mobile().rewardBasedVideo();
    ads::mobile::Reward got;
    mobile().subscribe(video, ads::mobile::AdEventKind::Rewarded,
                       [&](const ads::mobile::AdEvent& e) { got = e.reward; });
    mobile().loadAd(video, plain(), "unit");
    seconds(1);
    mobile().show(video);
    // Closing without an argument counts as watched to the end, so the reward is due although the
    // video was not up for its 30 frames.
    net->closeFullScreenAd();
    frames(1);
    EXPECT_EQ(got, (ads::mobile::Reward{1.0, "test-reward"}));
}

TEST_F(Rewarded, CutShortItClosesWithoutAReward) {
    auto video = mobile().rewardBasedVideo();
    watchAll(video);
    mobile().loadAd(video, plain(), "unit");
    seconds(1);
    mobile().show(video);
    // Passing false marks the video as cut short, which leaves out the Rewarded event but not
    // Closed.
    net->closeFullScreenAd(false);
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"rewardedVideo Loaded", "rewardedVideo Opening",
                                                      "rewardedVideo Started", "rewardedVideo Closed"}));
}

TEST_F(Rewarded, ShowingItWithNoneLoadedLoadsOne) {
    auto video = mobile().rewardBasedVideo();
    watchAll(video);
    net->takeCalls();
    mobile().show(video);
    EXPECT_FALSE(net->fullScreenAd());
    EXPECT_TRUE(logHas("ads: mobile.rewardedVideo show: none loaded, loading one"));
    mobile().show(video);  // a second show while that load runs starts no other
    EXPECT_TRUE(logHas("ads: mobile.rewardedVideo show: still loading"));
    seconds(1);
    EXPECT_TRUE(mobile().isLoaded(video));
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"rewardedVideo Loaded"}));
    // The load begun by the first show does not lead to a showing by itself; it takes another show
    // once the video is loaded.
    mobile().show(video);
    EXPECT_TRUE(net->fullScreenAd());
}

TEST_F(Rewarded, ALoadAfterItWasShownLoadsItAgain) {
    auto video = mobile().rewardBasedVideo();
    mobile().loadAd(video, plain(), "unit");
    seconds(1);
    mobile().show(video);
    mobile().loadAd(video, plain(), "unit");  // refused while it plays
    EXPECT_TRUE(logHas("ads: mobile.rewardedVideo loadAd: a video is showing"));
    net->closeFullScreenAd();
    // The load is accepted straight after the close, with no pump in between, and through a new
    // fetch, which yields the same object that the check below reads through the first handle.
    mobile().loadAd(mobile().rewardBasedVideo(), plain(), "unit");
    seconds(1);
    EXPECT_TRUE(mobile().isLoaded(video));
}

TEST_F(Rewarded, ANewRunHasItsOwnObject) {
    auto old = mobile().rewardBasedVideo();
    mobile().loadAd(old, plain(), "unit");
    seconds(1);
    net->reset();
    // A stale handle is answered with false and a log line, and does not reach the new run's
    // video.
    EXPECT_FALSE(mobile().isLoaded(old));
    EXPECT_TRUE(logHas("ads: mobile.rewardedVideo(stale) isLoaded: stale handle, nothing done"));
    auto fresh = mobile().rewardBasedVideo();
    EXPECT_NE(old, fresh);
    EXPECT_FALSE(mobile().isLoaded(fresh));
}

}  // namespace
