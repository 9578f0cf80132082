// An interstitial is good for one show: it opens, stays up until closed, and is then spent.
#include <string>
#include <vector>

#include "ads_test_fixture.hpp"

namespace {

using ads::mobile::AdEventKind;

// Tests of the one-show life of an interstitial: most begin with an ad from loaded(), act on it,
// then pump frames and compare the events that arrived. State changes are visible as soon as a
// call returns, while events wait for a later pump, so a check of events needs frames() or
// seconds() before it.
class Interstitial : public ads_test::AdsFixture {
protected:
    // Pumps one second so the load can finish, then discards the Loaded event, so that a test's
    // later event list starts with what the test itself caused. Each call makes a new ad, so a
    // second call in one test gives interstitial#2.
    ads::mobile::InterstitialAd loaded() {
        auto ad = mobile().createInterstitial("unit");
        watchAll(ad);
        mobile().loadAd(ad, plain());
        seconds(1);
        EXPECT_TRUE(mobile().isLoaded(ad));
        takeEvents();
        return ad;
    }
};

TEST_F(Interstitial, IsShownOnceAndThenNoLongerLoaded) {
    auto ad = loaded();
    mobile().show(ad);
    // The show itself spends the ad; it does not stay loaded until it is closed.
    EXPECT_FALSE(mobile().isLoaded(ad));
    ASSERT_TRUE(net->fullScreenAd());
    EXPECT_EQ(net->fullScreenAd()->object, "mobile.interstitial#1");
    EXPECT_TRUE(events.empty()) << "no event inside the call that caused it";

    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Opening"}));

    // Were this second show to count, another Opening would appear beside Closed in the list
    // below.
    mobile().show(ad);  // up already, and spent
    EXPECT_TRUE(net->closeFullScreenAd());
    EXPECT_FALSE(net->fullScreenAd());
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Closed"}));

    mobile().show(ad);
    frames(1);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(net->fullScreenAd());
    EXPECT_TRUE(logHas("ads: mobile.interstitial#1 show: already shown once"));
}

TEST_F(Interstitial, ASpentInterstitialCannotBeLoadedAgain) {
    auto ad = loaded();
    mobile().show(ad);
    net->closeFullScreenAd();
    // No frame has run since the show, so Opening and Closed are still waiting; the next second
    // delivers them ahead of the refusal, in the order they were caused.
    mobile().loadAd(ad, plain());
    seconds(1);
    EXPECT_FALSE(mobile().isLoaded(ad));
    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{"interstitial#1 Opening", "interstitial#1 Closed", "interstitial#1 FailedToLoad"}));
    EXPECT_EQ(lastEvent.error, "this interstitial was already shown; create a new one");

    // A fresh one is what the next show needs.
    auto next = mobile().createInterstitial("unit");
    mobile().loadAd(next, plain());
    seconds(1);
    EXPECT_TRUE(mobile().isLoaded(next));
}

// Neither refused show is remembered: when the load completes, Loaded arrives but the ad does not
// open by itself.
TEST_F(Interstitial, ShowingOneThatIsNotLoadedShowsNothing) {
    auto ad = mobile().createInterstitial("unit");
    watchAll(ad);
    mobile().show(ad);
    mobile().loadAd(ad, plain());
    mobile().show(ad);
    seconds(1);
    EXPECT_FALSE(net->fullScreenAd());
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Loaded"}));
    EXPECT_TRUE(logHas("ads: mobile.interstitial#1 show: not loaded"));
    EXPECT_TRUE(logHas("ads: mobile.interstitial#1 show: still loading"));
}

TEST_F(Interstitial, HeadlessItClosesItselfAfterTheSetNumberOfFrames) {
    auto ad = loaded();
    // Taken before the show, this is the next frame to be pumped. If it is 60, frames 60 to 89
    // leave the ad up and frame 90 closes it, 30 after the show.
    const std::uint64_t shownAt = frame;
    mobile().show(ad);
    EXPECT_EQ(net->fullScreenAd()->shownFrame, shownAt);
    frames(30);  // pumps frames shownAt .. shownAt + 29
    EXPECT_TRUE(net->fullScreenAd());
    frames(1);  // frame shownAt + 30
    EXPECT_FALSE(net->fullScreenAd());
    // The closing and its event come in the same pump.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Opening", "interstitial#1 Closed"}));
}

TEST_F(Interstitial, WithNoFrameCountItStaysUpUntilClosed) {
    // Zero turns self-closing off; the minute pumped below would otherwise far outlast the 30
    // frames of the test above.
    net->setCloseAfterFrames(0);
    auto ad = loaded();
    mobile().show(ad);
    seconds(60);
    EXPECT_TRUE(net->fullScreenAd());
    EXPECT_TRUE(net->closeFullScreenAd());
    // Nothing is up any more, so a second close reports false.
    EXPECT_FALSE(net->closeFullScreenAd());
}

TEST_F(Interstitial, TakesEveryPressAndItsCloseButtonClosesIt) {
    net->setCloseAfterFrames(0);
    auto banner = mobile().createBannerView("b", ads::mobile::AdSize::Banner, ads::mobile::AdPosition::Top);
    auto ad = loaded();
    mobile().show(ad);
    EXPECT_TRUE(net->press(640.0f, 400.0f));  // the middle of the screen: taken, still up
    EXPECT_TRUE(net->press(640.0f, 10.0f));   // on the banner beneath: taken by the interstitial
    EXPECT_TRUE(net->fullScreenAd());
    // Asking for the button's rectangle and pressing its centre keeps the test valid if the layout
    // moves.
    const ads::Rect close = ads::fullScreenCloseButton();
    EXPECT_TRUE(net->press(close.x + close.w / 2, close.y + close.h / 2));
    EXPECT_FALSE(net->fullScreenAd());
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Opening", "interstitial#1 Closed"}));
    (void)banner;
}

TEST_F(Interstitial, OnlyOneFullScreenAdIsUpAtATime) {
    auto first = loaded();
    // Loaded before the first is shown, so the refusal can only come from the other ad being up.
    auto second = loaded();
    mobile().show(first);
    mobile().show(second);
    EXPECT_EQ(net->fullScreenAd()->object, "mobile.interstitial#1");
    EXPECT_TRUE(mobile().isLoaded(second)) << "a refused show keeps the ad";
    EXPECT_TRUE(logHas("ads: mobile.interstitial#2 show: another full-screen ad is up"));
}

TEST_F(Interstitial, DestroyingOneThatIsUpTakesItDownWithoutEvents) {
    auto ad = loaded();
    mobile().show(ad);
    // Destroyed before any frame has run, so the Opening still waiting from the show must be
    // dropped too, not just a Closed.
    mobile().destroy(ad);
    EXPECT_FALSE(net->fullScreenAd());
    seconds(1);
    EXPECT_TRUE(events.empty());
}

}  // namespace
