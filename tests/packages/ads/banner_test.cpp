// A banner view is on screen from its creation, at its edge of the screen, until hidden or destroyed.
#include <string>
#include <vector>

#include "ads_test_fixture.hpp"

namespace {

using ads::mobile::AdPosition;
using ads::mobile::AdSize;

using Banner = ads_test::AdsFixture;

// The rectangles are x, y, width and height. Centring a 320 wide banner at x 480 gives a screen
// 480 + 320 + 480 = 1280 wide, and the bottom strip ends at 670 + 50 = 720, the screen's height.
TEST_F(Banner, StandsCentredAtTheTopOrBottomEdgeFromItsCreation) {
    struct Case {
        AdPosition position;
        ads::Rect rect;
    };
    for (const Case& c : {Case{AdPosition::Top, {480, 0, 320, 50}}, Case{AdPosition::Bottom, {480, 670, 320, 50}}}) {
        // Each case needs its own run. The reset restarts the numbering, so the view is banner#1
        // both times, as the name check below expects.
        net->reset();
        auto view = mobile().createBannerView("test-banner-unit", AdSize::Banner, c.position);
        const auto state = mobile().bannerState(view);
        // The state is empty when no such view exists, so this must stop the test before the lines
        // below dereference it.
        ASSERT_TRUE(state);
        EXPECT_EQ(state->rect, c.rect);
        EXPECT_EQ(state->position, c.position);
        EXPECT_EQ(state->size, (AdSize{320, 50}));
        EXPECT_EQ(state->name, "banner#1");
        EXPECT_EQ(state->adUnitId, "test-banner-unit");
        EXPECT_TRUE(state->shown);
        EXPECT_FALSE(state->loaded) << "there is no ad in it until a load is filled";
    }
}

// A load is answered only once its delay is over and a pump has run, so the state reads loading
// straight after the call and loaded one second later.
TEST_F(Banner, LoadingFillsItAndHidingShowingAndDestroyingEndItsTimeOnScreen) {
    auto view = mobile().createBannerView("unit", AdSize::Banner, AdPosition::Bottom);
    watchAll(view);
    mobile().loadAd(view, plain());
    EXPECT_TRUE(mobile().bannerState(view)->loading);
    seconds(1);
    EXPECT_TRUE(mobile().bannerState(view)->loaded);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"banner#1 Loaded"}));

    mobile().hide(view);
    // Hiding keeps the object, so it still has a state and can be shown again; after destroy the
    // state is empty and the handle is stale.
    ASSERT_TRUE(mobile().bannerState(view));
    EXPECT_FALSE(mobile().bannerState(view)->shown);
    mobile().show(view);
    EXPECT_TRUE(mobile().bannerState(view)->shown);

    mobile().destroy(view);
    EXPECT_FALSE(mobile().bannerState(view));
    EXPECT_TRUE(mobile().banners().empty());
    // A show after destroy must not bring the view back: it logs one error and the list of banners
    // stays empty.
    mobile().show(view);
    EXPECT_TRUE(logHas("error: ads: mobile.banner#1(stale) show: stale handle, nothing done"));
    EXPECT_TRUE(mobile().banners().empty());
}

// Both views ask for the same unit, size and edge, yet each creation makes a separate object with
// its own handle and its own shown flag.
TEST_F(Banner, ASecondViewStandsBesideTheFirstAndHidingItLeavesTheFirst) {
    auto first = mobile().createBannerView("unit", AdSize::Banner, AdPosition::Bottom);
    auto second = mobile().createBannerView("unit", AdSize::Banner, AdPosition::Bottom);
    EXPECT_NE(first, second);
    mobile().hide(second);
    const auto all = mobile().banners();
    ASSERT_EQ(all.size(), 2u);
    // The list runs in creation order and keeps hidden views, so index 0 is the first view and
    // index 1 the hidden second one.
    EXPECT_EQ(all[0].handle, first);
    EXPECT_TRUE(all[0].shown);
    EXPECT_FALSE(all[1].shown);
}

TEST_F(Banner, TakesThePressesInsideItsRectangleWhileOnScreen) {
    auto view = mobile().createBannerView("unit", AdSize::Banner, AdPosition::Bottom);
    watchAll(view);
    // The return value says whether the banner took the press. It does so even without an ad, but
    // no Clicked event follows.
    EXPECT_TRUE(net->press(640, 700)) << "an empty banner still holds its strip";
    frames(1);
    EXPECT_TRUE(events.empty()) << "nothing to click before an ad is in it";

    mobile().loadAd(view, plain());
    seconds(1);
    // Drops the Loaded event, and the next line the calls made so far, so that the checks below
    // see only what the presses cause.
    takeEvents();
    net->takeCalls();
    // The rectangle includes its left and top edges but not its right one: x runs from 480 up to
    // but not including 480 + 320 = 800, and y starts at 670.
    EXPECT_TRUE(net->press(480, 670));        // top-left corner is inside
    EXPECT_FALSE(net->press(800, 700));       // right edge is outside
    EXPECT_FALSE(net->press(640, 669.5f));    // just above
    EXPECT_TRUE(events.empty());
    // The click is queued at the press and delivered by the pump in this frame, which is why the
    // list was still empty just before.
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"banner#1 Clicked"}));
    // The two presses that missed leave no line in the call log; only the one that was taken is
    // recorded, with its coordinates.
    EXPECT_EQ(callTexts(), (std::vector<std::string>{"player pressBanner banner#1 x=480 y=670"}));

    mobile().hide(view);
    EXPECT_FALSE(net->press(640, 700));
}

// Both views cover x 480 to 800 and y 0 to 50, so the press at 640, 25 lies in both. It goes to
// one view only, and hiding the newer lets the same press reach the older.
TEST_F(Banner, TheNewestOfOverlappingViewsTakesThePress) {
    auto first = mobile().createBannerView("unit", AdSize::Banner, AdPosition::Top);
    auto second = mobile().createBannerView("unit", AdSize::Banner, AdPosition::Top);
    watchAll(first);
    watchAll(second);
    mobile().loadAd(first, plain());
    mobile().loadAd(second, plain());
    seconds(1);
    takeEvents();
    EXPECT_TRUE(net->press(640, 25));
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"banner#2 Clicked"}));
    mobile().hide(second);
    EXPECT_TRUE(net->press(640, 25));
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"banner#1 Clicked"}));
}

TEST_F(Banner, ARefreshThatIsNotFilledKeepsTheAdItHas) {
    auto config = ads_test::testConfig();
    config.fillRate = 0.5;
    net->reset(config);
    auto view = mobile().createBannerView("unit", AdSize::Banner, AdPosition::Top);
    watchAll(view);
    bool sawFill = false;
    bool sawFailureAfterFill = false;
    // Loads again until a failure comes after a fill: with the answers failed, filled, failed it
    // stops after the third. The limit of 64 ends the loop should that pattern not turn up.
    for (int i = 0; i < 64 && !sawFailureAfterFill; ++i) {
        mobile().loadAd(view, plain());
        seconds(1);
        const bool filled = lastEvent.kind == ads::mobile::AdEventKind::Loaded;
        if (sawFill && !filled) sawFailureAfterFill = true;
        sawFill = sawFill || filled;
    }
    // Without this the last check could pass on a run of fills alone, which would say nothing
    // about a failed refresh.
    ASSERT_TRUE(sawFailureAfterFill);
    EXPECT_TRUE(mobile().bannerState(view)->loaded);
}

TEST_F(Banner, ASizeThatDoesNotFitTheScreenNeverLoads) {
    // 2000 is wider than the 1280 of the screen. The view is still created; the refusal arrives
    // later, as the error of the load's event.
    auto view = mobile().createBannerView("unit", AdSize{2000, 50}, AdPosition::Top);
    watchAll(view);
    mobile().loadAd(view, plain());
    seconds(1);
    EXPECT_FALSE(mobile().bannerState(view)->loaded);
    EXPECT_EQ(lastEvent.error, "invalid request: ad size does not fit the screen");
}

}  // namespace
