// Calls through an empty handle, or one whose object is gone, do nothing but log.
#include <functional>
#include <string>
#include <vector>

#include "ads_test_fixture.hpp"

namespace {

using ads::mobile::AdEventKind;
using ads::mobile::BannerView;
using ads::mobile::InterstitialAd;
using ads::mobile::RewardBasedVideoAd;

using Handles = ads_test::AdsFixture;

TEST_F(Handles, EveryOperationThroughAnEmptyHandleOnlyLogsAndIsRecorded) {
    // A banner and an interstitial that exist, to see that nothing touches them.
    auto view = mobile().createBannerView("unit", ads::mobile::AdSize::Banner, ads::mobile::AdPosition::Top);
    // This one is loaded and left unshown, so a call that wrongly reached it would show up at the
    // end as a full-screen ad or a lost load.
    auto ad = mobile().createInterstitial("unit");
    mobile().loadAd(ad, plain());
    seconds(1);
    // Clears the calls made by the setup; each case below expects to find its own call and nothing
    // else.
    net->takeCalls();

    // Pairs an operation with the exact line it must leave in the call log. The operation takes
    // the ads object as a parameter, so the table can be built before anything runs.
    struct Case {
        std::string call;  // as the call log shows it
        std::function<void(ads::mobile::MobileAds&)> run;
    };
    const auto req = plain();
    // Operations with a result must still return a harmless one: isLoaded gives false, and
    // subscribe gives 0, the id that stands for no subscription.
    const std::vector<Case> cases{
        {"mobile.banner(empty) loadAd request=plain", [&](auto& m) { m.loadAd(BannerView{}, req); }},
        {"mobile.banner(empty) show", [](auto& m) { m.show(BannerView{}); }},
        {"mobile.banner(empty) hide", [](auto& m) { m.hide(BannerView{}); }},
        {"mobile.banner(empty) destroy", [](auto& m) { m.destroy(BannerView{}); }},
        {"mobile.interstitial(empty) loadAd request=plain", [&](auto& m) { m.loadAd(InterstitialAd{}, req); }},
        {"mobile.interstitial(empty) isLoaded -> false", [](auto& m) { EXPECT_FALSE(m.isLoaded(InterstitialAd{})); }},
        {"mobile.interstitial(empty) show", [](auto& m) { m.show(InterstitialAd{}); }},
        {"mobile.interstitial(empty) destroy", [](auto& m) { m.destroy(InterstitialAd{}); }},
        {"mobile.rewardedVideo(empty) loadAd request=plain unit=\"u\"",
         [&](auto& m) { m.loadAd(RewardBasedVideoAd{}, req, "u"); }},
        {"mobile.rewardedVideo(empty) isLoaded -> false",
         [](auto& m) { EXPECT_FALSE(m.isLoaded(RewardBasedVideoAd{})); }},
        {"mobile.rewardedVideo(empty) show", [](auto& m) { m.show(RewardBasedVideoAd{}); }},
        {"mobile.banner(empty) subscribe Loaded",
         [](auto& m) { EXPECT_EQ(m.subscribe(BannerView{}, AdEventKind::Loaded, [](const auto&) {}), 0u); }},
        {"mobile.interstitial(empty) subscribe Opening",
         [](auto& m) { EXPECT_EQ(m.subscribe(InterstitialAd{}, AdEventKind::Opening, [](const auto&) {}), 0u); }},
        {"mobile.rewardedVideo(empty) subscribe Closed",
         [](auto& m) { EXPECT_EQ(m.subscribe(RewardBasedVideoAd{}, AdEventKind::Closed, [](const auto&) {}), 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The error count and log position are taken before the call, so the checks after it cover
        // just the lines this one call adds: exactly one, and an error.
        const auto errors = log.errorCount();
        const auto from = log.nextSeq();
        c.run(mobile());
        EXPECT_EQ(log.errorCount(), errors + 1);
        const auto lines = log.since(from);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find("(empty)"), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find("empty handle, nothing done"), std::string::npos) << lines[0].text;
        // The call is recorded although it was refused. Reading the texts also empties the call
        // log, which keeps the cases independent of each other.
        EXPECT_EQ(callTexts(), (std::vector<std::string>{c.call}));
    }
    // Gives anything the calls might have queued time to be delivered before the two real objects
    // are checked.
    seconds(1);
    ASSERT_TRUE(mobile().bannerState(view));
    EXPECT_TRUE(mobile().bannerState(view)->shown);
    EXPECT_TRUE(mobile().isLoaded(ad));
    EXPECT_FALSE(net->fullScreenAd());
}

TEST_F(Handles, AHandleOfADestroyedObjectIsStaleAndNeverReachesANewOne) {
    auto old = mobile().createInterstitial("unit");
    mobile().destroy(old);
    auto fresh = mobile().createInterstitial("unit");
    // The new interstitial must be ready, or a show that wrongly reached it would open nothing and
    // the test would pass for the wrong reason.
    mobile().loadAd(fresh, plain());
    seconds(1);
    mobile().show(old);
    EXPECT_FALSE(net->fullScreenAd());
    // The log still gives the old object's number, marked as stale, so the message points to the
    // handle that was misused.
    EXPECT_TRUE(logHas("error: ads: mobile.interstitial#1(stale) show: stale handle, nothing done"));
    // Still loaded, so the stale show did not use up the new object's ad.
    EXPECT_TRUE(mobile().isLoaded(fresh));
}

// Numbering restarts with each run, so both banners here are number 1 and the serial alone cannot
// tell them apart. A handle must also be tied to its run, or the hide below would act on the new
// banner.
TEST_F(Handles, HandlesOfAnEarlierRunAreStaleEvenWhenANewObjectHasTheSameNumber) {
    auto old = mobile().createBannerView("unit", ads::mobile::AdSize::Banner, ads::mobile::AdPosition::Top);
    net->reset();
    auto fresh = mobile().createBannerView("unit", ads::mobile::AdSize::Banner, ads::mobile::AdPosition::Top);
    // Checks the premise of the test: without equal serials, the stale result below would prove no
    // more than the previous test does.
    EXPECT_EQ(old.serial(), fresh.serial());
    mobile().hide(old);
    EXPECT_TRUE(mobile().bannerState(fresh)->shown);
    EXPECT_FALSE(mobile().bannerState(old));
    EXPECT_TRUE(logHas("error: ads: mobile.banner#1(stale) hide: stale handle, nothing done"));
}

}  // namespace
