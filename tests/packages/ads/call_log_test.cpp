// The call log shows which ad calls were made, with what, and when.
#include <string>
#include <vector>

#include "ads_test_fixture.hpp"
#include "packages/ads/call_log.hpp"

namespace {

using ads::mobile::AdEventKind;
using ads::mobile::AdPosition;
using ads::mobile::AdSize;

using CallLogging = ads_test::AdsFixture;

// Frames last 1/60 s, so 3 frames give t=0.050 and 60 more give t=1.050 at f=63. Loads asked for
// at 0.05 s have a 0.5 s delay, so the interstitial is ready by the time isLoaded is called.
TEST_F(CallLogging, RecordsAStartUpLikeTheAdManagersWithTimesAndResults) {
    frames(3);
    auto& m = mobile();
    auto video = m.rewardBasedVideo();
    m.loadAd(video, plain(), "test-rewarded-unit");
    auto ad = m.createInterstitial("test-interstitial-unit");
    m.loadAd(ad, plain());
    // The handlers are empty because only the act of subscribing is under test. Events delivered
    // during the 60 frames add no lines to the call log.
    m.subscribe(ad, AdEventKind::Opening, [](const auto&) {});
    m.subscribe(ad, AdEventKind::Closed, [](const auto&) {});
    auto view = m.createBannerView("test-banner-unit", AdSize::Banner, AdPosition::Bottom);
    m.loadAd(view, plain());
    m.subscribe(video, AdEventKind::Rewarded, [](const auto&) {});
    m.subscribe(video, AdEventKind::Closed, [](const auto&) {});
    frames(60);
    m.isLoaded(ad);
    m.show(ad);

    std::vector<std::string> lines;
    // The text puts time and frame first, then the object and operation, the arguments, and a
    // result after an arrow for calls that record one. An object's number is given at creation, so
    // later lines can be matched to the creating call.
    for (const auto& call : net->takeCalls()) lines.push_back(call.text());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "t=0.050 f=3 mobile rewardBasedVideo -> rewardedVideo",
                         "t=0.050 f=3 mobile.rewardedVideo loadAd request=plain unit=\"test-rewarded-unit\"",
                         "t=0.050 f=3 mobile createInterstitial unit=\"test-interstitial-unit\" -> interstitial#1",
                         "t=0.050 f=3 mobile.interstitial#1 loadAd request=plain",
                         "t=0.050 f=3 mobile.interstitial#1 subscribe Opening",
                         "t=0.050 f=3 mobile.interstitial#1 subscribe Closed",
                         "t=0.050 f=3 mobile createBannerView unit=\"test-banner-unit\" size=320x50 position=bottom "
                         "-> banner#1",
                         "t=0.050 f=3 mobile.banner#1 loadAd request=plain",
                         "t=0.050 f=3 mobile.rewardedVideo subscribe Rewarded",
                         "t=0.050 f=3 mobile.rewardedVideo subscribe Closed",
                         "t=1.050 f=63 mobile.interstitial#1 isLoaded -> true",
                         "t=1.050 f=63 mobile.interstitial#1 show",
                     }));
    EXPECT_TRUE(net->takeCalls().empty()) << "a take reads each call once";
}

// A request with nothing added prints as the single word plain. Otherwise each kind of content is
// listed, with keywords in the order they were added, and a quote inside an identifier is escaped
// so that the line can still be read back unambiguously.
TEST_F(CallLogging, ShowsWhatARequestCarriesAndQuotesIdentifiers) {
    auto request = ads::mobile::AdRequest::Builder()
                       .addTestDevice("dev")
                       .addKeyword("truck")
                       .addKeyword("cargo")
                       .addExtra("k", "v")
                       .build();
    EXPECT_FALSE(request.isPlain());
    EXPECT_TRUE(plain().isPlain());
    auto ad = mobile().createInterstitial("odd \"unit\"");
    mobile().loadAd(ad, request);
    // These texts carry no time and frame, unlike the full lines in the start-up test, so the
    // expectation does not depend on the clock.
    EXPECT_EQ(callTexts(), (std::vector<std::string>{
                               "mobile createInterstitial unit=\"odd \\\"unit\\\"\" -> interstitial#1",
                               "mobile.interstitial#1 loadAd request=testDevices=[\"dev\"] "
                               "keywords=[\"truck\",\"cargo\"] extras={\"k\":\"v\"}",
                           }));
}

// The video network's calls and the player's actions share one log with the mobile ads, in the
// order they were made.
TEST_F(CallLogging, RecordsThePlayersPressesAndTheVideoNetworksCalls) {
    net->setCloseAfterFrames(0);
    video().initialize("1234567", true);
    seconds(1);
    video().isReady("video");
    video().show("video");
    // The expected list has no line for this press, and the video is still open for the explicit
    // close that follows.
    net->press(10, 10);  // taken by the video, not a close
    // The false argument is what makes the log say the player closed early.
    net->closeFullScreenAd(false);
    EXPECT_EQ(callTexts(), (std::vector<std::string>{
                               "video initialize gameId=\"1234567\" testMode=true",
                               "video isReady placement=\"video\" -> true",
                               "video show placement=\"video\"",
                               "player close early",
                           }));
}

TEST(CallLogCapacity, DropsTheOldestUnreadCallsAndCountsThem) {
    // Room for three unread calls. Of the five recorded, 0 to 4, the first two are pushed out,
    // which leaves 2, 3 and 4 and a dropped count of 2.
    ads::CallLog calls(3);
    for (int i = 0; i < 5; ++i) calls.record(ads::AdCall{0.0, 0, "o", std::to_string(i), {}, {}});
    EXPECT_EQ(calls.dropped(), 2u);
    const auto taken = calls.take();
    // Must hold before the elements are indexed; a shorter result would be read out of bounds.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].operation, "2");
    EXPECT_EQ(taken[2].operation, "4");
    EXPECT_TRUE(calls.take().empty());
}

TEST_F(CallLogging, ANewRunStartsWithAnEmptyLogAndTheClockAtZero) {
    // Moves the clock and frame counter away from zero and leaves a call unread, so the checks
    // after the reset can tell a real restart from values that were zero anyway.
    frames(100);
    mobile().createInterstitial("unit");
    net->reset();
    EXPECT_TRUE(net->takeCalls().empty());
    mobile().createInterstitial("unit");
    const auto calls = net->takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].time, 0.0);
    EXPECT_EQ(calls[0].frame, 0u);
    // Numbering restarts too: this is the second interstitial of the test but the first of the new
    // run.
    EXPECT_EQ(calls[0].result, "interstitial#1");
}

TEST_F(CallLogging, TheLogNeverCarriesTheIdentifiersOfTheConfiguration) {
    ads::AdConfig config = ads_test::testConfig();
    // Values unlike any other text in the log, so finding one in a line can only mean that the
    // configuration was written out.
    config.bannerAdId = "secret-looking-banner";
    config.videoGameId = "987654321";
    config.storeUrl = "https://example.com/page";
    net->reset(config);
    for (const auto& line : logLines()) {
        EXPECT_EQ(line.find("secret-looking-banner"), std::string::npos) << line;
        EXPECT_EQ(line.find("987654321"), std::string::npos) << line;
        EXPECT_EQ(line.find("example.com"), std::string::npos) << line;
    }
    // The reset does log its harmless settings. This check also shows that the lines searched
    // above were not simply an empty list.
    EXPECT_TRUE(logHas("ads: stand-in ad networks (channel Lumenfold, load delay 0.5 s, fill rate 1, seed 7)"));
}

}  // namespace
