// Events wait for the host's pump and come in the order they happened; handlers may do what they like.
#include <stdexcept>
#include <string>
#include <vector>

#include "ads_test_fixture.hpp"

namespace {

using ads::mobile::AdEvent;
using ads::mobile::AdEventKind;

using Events = ads_test::AdsFixture;

TEST_F(Events, NoneIsDeliveredBeforeThePumpEvenWhenDue) {
    auto ad = mobile().createInterstitial("unit");
    watchAll(ad);
    mobile().loadAd(ad, plain());
    net->setTime(5.0, 300);  // long past due, but no pump yet
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(mobile().isLoaded(ad));
    EXPECT_EQ(net->pump(5.0, 300), 1u);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Loaded"}));
}

TEST_F(Events, ComeInTheOrderTheyHappenedAcrossObjectsAndKinds) {
    auto late = mobile().createInterstitial("unit");
    watchAll(late);
    frames(6);
    auto early = mobile().createInterstitial("unit");
    watchAll(early);
    // All three are requested at 0.1 s and due at 0.6 s: they answer in the order they were asked, whatever
    // the order the objects were created in.
    mobile().loadAd(early, plain());
    auto video = mobile().rewardBasedVideo();
    watchAll(video);
    mobile().loadAd(late, plain());
    mobile().loadAd(video, plain(), "unit");
    net->pump(2.0, 120);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#2 Loaded", "interstitial#1 Loaded",
                                                      "rewardedVideo Loaded"}));

    // A load due earlier than a call made in the same frame comes first; calls keep their own order.
    auto third = mobile().createInterstitial("unit");
    watchAll(third);
    net->setTime(2.1, 126);
    mobile().loadAd(third, plain());  // due 2.6
    net->setTime(3.0, 180);
    mobile().show(early);             // Opening at 3.0
    net->closeFullScreenAd();         // Closed at 3.0
    net->pump(3.0, 180);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#3 Loaded", "interstitial#2 Opening",
                                                      "interstitial#2 Closed"}));

    // A host that pumps seldom still hears them in the order of their times, not of their requests: a load
    // asked for at 4.0 s is answered at 4.5 s, after a show at 4.2 s; the show's time is up by this pump, so
    // it closes here and its Closed event comes last.
    auto fourth = mobile().createInterstitial("unit");
    watchAll(fourth);
    net->setTime(4.0, 240);
    mobile().loadAd(fourth, plain());
    net->setTime(4.2, 252);
    mobile().show(late);
    net->pump(6.0, 360);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Opening", "interstitial#4 Loaded",
                                                      "interstitial#1 Closed"}));
}

TEST_F(Events, WhatAHandlerCausesWaitsForTheNextPump) {
    auto config = ads_test::testConfig();
    config.loadDelaySeconds = 0.0;
    net->reset(config);
    auto ad = mobile().createInterstitial("unit");
    watchAll(ad);
    mobile().subscribe(ad, AdEventKind::Loaded, [&](const AdEvent&) { mobile().show(ad); });
    mobile().loadAd(ad, plain());
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Loaded"}));
    EXPECT_TRUE(net->fullScreenAd());
    frames(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"interstitial#1 Opening"}));
}

TEST_F(Events, AHandlerThatReloadsAtOnceDoesNotLoopInsideOnePump) {
    auto config = ads_test::testConfig();
    config.loadDelaySeconds = 0.0;
    config.fillRate = 0.0;
    net->reset(config);
    auto video = mobile().rewardBasedVideo();
    int failures = 0;
    mobile().subscribe(video, AdEventKind::FailedToLoad, [&](const AdEvent&) {
        ++failures;
        mobile().loadAd(video, plain(), "unit");
    });
    mobile().loadAd(video, plain(), "unit");
    frames(3);
    EXPECT_EQ(failures, 3);
}

TEST_F(Events, HandlersRunInSubscriptionOrderAndAFailingOneIsLoggedNotFatal) {
    auto ad = mobile().createInterstitial("unit");
    std::vector<int> ran;
    mobile().subscribe(ad, AdEventKind::Loaded, [&](const AdEvent&) { ran.push_back(1); });
    mobile().subscribe(ad, AdEventKind::Loaded, [&](const AdEvent&) -> void { throw std::runtime_error("boom"); });
    mobile().subscribe(ad, AdEventKind::Loaded, [&](const AdEvent&) { ran.push_back(3); });
    mobile().loadAd(ad, plain());
    seconds(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(logHas("error: ads: interstitial#1 Loaded handler failed: boom"));
}

TEST_F(Events, AHandlerMayUnsubscribeItselfOrDestroyItsObject) {
    auto ad = mobile().createInterstitial("unit");
    std::vector<std::string> heard;
    ads::mobile::SubscriptionId self = 0;
    // The captured text is what the handler reads after it has unsubscribed: it must still be there.
    const std::string tag = "the opening handler, with a name too long to fit in place";
    self = mobile().subscribe(ad, AdEventKind::Opening, [&, tag](const AdEvent&) {
        mobile().unsubscribe(self);
        heard.push_back(tag);
    });
    mobile().subscribe(ad, AdEventKind::Opening, [&](const AdEvent&) { mobile().destroy(ad); });
    mobile().subscribe(ad, AdEventKind::Closed, [&](const AdEvent&) { heard.push_back("closed"); });
    mobile().loadAd(ad, plain());
    seconds(1);
    mobile().show(ad);
    net->closeFullScreenAd();
    frames(2);
    // The destroyed interstitial's Closed event is dropped with it.
    EXPECT_EQ(heard, (std::vector<std::string>{tag}));
}

TEST_F(Events, AResetFromAHandlerDropsTheRestOfThePump) {
    auto a = mobile().createInterstitial("unit");
    auto b = mobile().createInterstitial("unit");
    int heardB = 0;
    mobile().subscribe(a, AdEventKind::Loaded, [&](const AdEvent&) { net->reset(); });
    mobile().subscribe(b, AdEventKind::Loaded, [&](const AdEvent&) { ++heardB; });
    mobile().loadAd(a, plain());
    mobile().loadAd(b, plain());
    seconds(2);
    EXPECT_EQ(heardB, 0);
    EXPECT_TRUE(net->takeCalls().empty());
}

TEST_F(Events, APumpFromInsideAHandlerIsRefused) {
    auto ad = mobile().createInterstitial("unit");
    std::size_t inner = 99;
    mobile().subscribe(ad, AdEventKind::Loaded, [&](const AdEvent&) { inner = net->pump(100.0, 1000); });
    mobile().loadAd(ad, plain());
    seconds(1);
    EXPECT_EQ(inner, 0u);
    EXPECT_TRUE(logHas("error: ads: pump called from inside an ad event handler; ignored"));
}

TEST_F(Events, SubscribingToAnEventTheObjectNeverRaisesIsRefused) {
    auto ad = mobile().createInterstitial("unit");
    EXPECT_EQ(mobile().subscribe(ad, AdEventKind::Rewarded, [](const AdEvent&) {}), 0u);
    EXPECT_TRUE(logHas("error: ads: mobile.interstitial#1 subscribe: Rewarded is not an event of this object"));
    auto view = mobile().createBannerView("unit", ads::mobile::AdSize::Banner, ads::mobile::AdPosition::Top);
    EXPECT_EQ(mobile().subscribe(view, AdEventKind::Opening, [](const AdEvent&) {}), 0u);
    EXPECT_EQ(mobile().subscribe(view, AdEventKind::Loaded, {}), 0u);
    EXPECT_NE(mobile().subscribe(view, AdEventKind::Loaded, [](const AdEvent&) {}), 0u);
}

}  // namespace
