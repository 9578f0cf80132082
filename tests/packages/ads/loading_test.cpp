// Loads answer after the configured delay of real time, filled or not by the seeded draws.
#include <string>
#include <vector>

#include "ads_test_fixture.hpp"

namespace {

using ads::mobile::AdEventKind;
using ads_test::AdsFixture;

using Loading = AdsFixture;

// Checks when a load is answered and whether it is filled. A load request is settled by the first
// pump whose time has reached the request time plus the delay; until then the ad counts as not
// loaded. The fixture tests mostly step through frames of 1/60 s to pin down that moment, while
// the fill tests jump far ahead in time so that each load is settled by a single pump. Fills come
// from a seeded sequence of draws that a reset starts over, so the number and order of the draws
// decide the pattern.
TEST_F(Loading, AnInterstitialIsLoadedInTheFirstPumpAtOrAfterTheDelay) {
    frames(10);  // requested at t = 10/60
    auto ad = mobile().createInterstitial("unit");
    watchAll(ad);
    mobile().loadAd(ad, plain());
    EXPECT_FALSE(mobile().isLoaded(ad));

    // Due at 10/60 + 0.5 s = frame 40: frames 10 to 39 are pumped first.
    frames(30);
    EXPECT_FALSE(mobile().isLoaded(ad));
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_TRUE(mobile().isLoaded(ad));
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Loaded"}));
}

TEST_F(Loading, TheDelayIsRealTimeWhateverTheFramesInBetween) {
    // A paused game still pumps with the real clock: one long frame is as good as thirty short ones.
    auto ad = mobile().createInterstitial("unit");
    mobile().loadAd(ad, plain());
    // The load was requested at time 0 with a delay of 0.5 s, so 0.49 falls short and exactly 0.5
    // is enough, although just two frames are pumped.
    net->pump(0.49, 1);
    EXPECT_FALSE(mobile().isLoaded(ad));
    net->pump(0.5, 2);
    EXPECT_TRUE(mobile().isLoaded(ad));
}

TEST_F(Loading, AZeroDelayStillAnswersOnlyAtThePump) {
    auto config = ads_test::testConfig();
    config.loadDelaySeconds = 0.0;
    net->reset(config);
    // The ad is created after the reset because a reset begins a new run, and handles must come
    // from the run they are used in.
    auto ad = mobile().createInterstitial("unit");
    mobile().loadAd(ad, plain());
    EXPECT_FALSE(mobile().isLoaded(ad));
    frames(1);
    EXPECT_TRUE(mobile().isLoaded(ad));
}

// The pattern of fills of `count` interstitial loads, one after the other.
std::string fillPattern(ads::AdNetworks& net, int count) {
    std::string pattern;
    for (int i = 0; i < count; ++i) {
        auto ad = net.mobile().createInterstitial("unit");
        net.mobile().loadAd(ad, ads::mobile::AdRequest::Builder().build());
        // Each step of a million seconds is far longer than the delay, so every load is settled
        // before the next begins: load 0 at 1e6 s in frame 1, load 1 at 2e6 s in frame 2. The
        // clock starts low again on each call, so a network that has already been pumped needs a
        // reset first.
        net.pump(1e6 * (i + 1), static_cast<std::uint64_t>(i + 1));
        pattern += net.mobile().isLoaded(ad) ? 'x' : '.';
    }
    return pattern;
}

TEST(FillRate, TheSameSeedGivesTheSameFillsAndAnotherSeedOthers) {
    ads::AdConfig config = ads_test::testConfig();
    config.fillRate = 0.5;
    config.seed = 42;
    eng::Log log;
    ads::AdNetworks a(config, log);
    // Both networks write to one log but have the same seed and draws of their own; running a
    // through 400 loads must not move b along its sequence.
    ads::AdNetworks b(config, log);
    const std::string first = fillPattern(a, 400);
    EXPECT_EQ(fillPattern(b, 400), first);

    const auto fills = std::count(first.begin(), first.end(), 'x');
    // With 400 draws at a rate of 0.5 the mean is 200 and the standard deviation 10, so the bounds
    // lie four deviations to either side.
    EXPECT_GT(fills, 160);
    EXPECT_LT(fills, 240);

    // A new run draws from the seed again.
    a.reset();
    EXPECT_EQ(fillPattern(a, 400), first);

    config.seed = 43;
    ads::AdNetworks c(config, log);
    EXPECT_NE(fillPattern(c, 400), first);
}

TEST(FillRate, TheRateIsHonouredAtItsEnds) {
    eng::Log log;
    for (double rate : {0.0, 0.25, 1.0}) {
        ads::AdConfig config = ads_test::testConfig();
        config.fillRate = rate;
        ads::AdNetworks net(config, log);
        const std::string pattern = fillPattern(net, 400);
        const double share = static_cast<double>(std::count(pattern.begin(), pattern.end(), 'x')) / 400.0;
        // The ends can be compared exactly, as 0/400 and 400/400 have no rounding error. At 0.25
        // the standard deviation of the share is about 0.022, so 0.07 leaves a little over three
        // deviations, or 28 fills out of 400.
        if (rate == 0.0 || rate == 1.0) EXPECT_EQ(share, rate);
        else EXPECT_NEAR(share, rate, 0.07);
    }
}

TEST_F(Loading, AnUnfilledLoadRaisesFailedToLoadWithItsReason) {
    auto config = ads_test::testConfig();
    config.fillRate = 0.0;
    net->reset(config);
    auto ad = mobile().createInterstitial("unit");
    watchAll(ad);
    mobile().loadAd(ad, plain());
    seconds(1);
    EXPECT_FALSE(mobile().isLoaded(ad));
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 FailedToLoad"}));
    EXPECT_EQ(lastEvent.error, "no fill");
    EXPECT_TRUE(logHas("ads: mobile.interstitial#1 failed to load: no fill"));
}

TEST_F(Loading, AnEmptyAdUnitNeverFillsAndTakesNoDraw) {
    auto config = ads_test::testConfig();
    config.fillRate = 0.5;
    net->reset(config);
    const std::string expected = fillPattern(*net, 20);

    net->reset(config);
    auto bad = mobile().createInterstitial("");
    watchAll(bad);
    mobile().loadAd(bad, plain());
    // This uses up frame 1, which is why the loop below counts from i + 2: its first pump is frame
    // 2 at 2e6 s.
    net->pump(1.0, 1);
    EXPECT_FALSE(mobile().isLoaded(bad));
    EXPECT_EQ(lastEvent.error, "invalid request: empty ad unit id");
    // The fills of the good loads that follow are those of a run without the bad one.
    std::string pattern;
    for (int i = 0; i < 20; ++i) {
        auto ad = mobile().createInterstitial("unit");
        mobile().loadAd(ad, plain());
        net->pump(1e6 * (i + 2), static_cast<std::uint64_t>(i + 2));
        pattern += mobile().isLoaded(ad) ? 'x' : '.';
    }
    EXPECT_EQ(pattern, expected);
}

TEST_F(Loading, ASecondLoadWhileOneIsUnderWayIsIgnored) {
    auto ad = mobile().createInterstitial("unit");
    watchAll(ad);
    mobile().loadAd(ad, plain());
    frames(15);
    mobile().loadAd(ad, plain());  // would be due at 0.75 s
    // The two calls pump 31 frames, 0 to 30, and frame 30 falls at 0.5 s, when the first load is
    // due. Had the second request restarted the delay, the ad would not be loaded yet.
    frames(16);
    EXPECT_TRUE(mobile().isLoaded(ad));
    seconds(2);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Loaded"}));
    EXPECT_TRUE(logHas("ads: mobile.interstitial#1 loadAd: a load is already under way"));
}

TEST_F(Loading, DestroyingAnObjectWhileItLoadsCancelsTheAnswer) {
    auto ad = mobile().createInterstitial("unit");
    watchAll(ad);
    mobile().loadAd(ad, plain());
    mobile().destroy(ad);
    seconds(2);
    EXPECT_TRUE(events.empty());
}

}  // namespace
