#pragma once
// A host for the ad networks as the engine will be: frames of 1/60 s of real time, the clock handed in at the
// start of each frame and the networks pumped at its end, with a recorder of the events the handlers saw.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "packages/ads/ad_networks.hpp"

namespace ads_test {

inline ads::AdConfig testConfig() {
    ads::AdConfig c;
    c.loadDelaySeconds = 0.5;
    c.fillRate = 1.0;
    c.seed = 7;
    c.closeAfterFrames = 30;
    return c;
}

class AdsFixture : public ::testing::Test {
protected:
    explicit AdsFixture(ads::AdConfig config = testConfig())
        : net(std::make_unique<ads::AdNetworks>(std::move(config), log)) {}

    ads::mobile::MobileAds& mobile() { return net->mobile(); }
    ads::video::VideoAds& video() { return net->video(); }

    static ads::mobile::AdRequest plain() { return ads::mobile::AdRequest::Builder().build(); }

    // Ends the current frame (pump) and begins the next (setTime): what the game does between two calls of
    // `frames` happens inside one frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            net->pump(now(), frame);
            ++frame;
            net->setTime(now(), frame);
        }
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    double now() const { return static_cast<double>(frame) / 60.0; }

    // Records "source Kind" for every event of `kind` on `object`.
    template <class H>
    void watch(H object, ads::mobile::AdEventKind kind) {
        mobile().subscribe(object, kind, [this](const ads::mobile::AdEvent& e) {
            events.push_back(e.source + " " + std::string(ads::mobile::eventName(e.kind)));
            lastEvent = e;
        });
    }
    // Every event the object raises.
    void watchAll(ads::mobile::BannerView v) {
        using K = ads::mobile::AdEventKind;
        for (K k : {K::Loaded, K::FailedToLoad, K::Clicked}) watch(v, k);
    }
    void watchAll(ads::mobile::InterstitialAd a) {
        using K = ads::mobile::AdEventKind;
        for (K k : {K::Loaded, K::FailedToLoad, K::Opening, K::Closed}) watch(a, k);
    }
    void watchAll(ads::mobile::RewardBasedVideoAd r) {
        using K = ads::mobile::AdEventKind;
        for (K k : {K::Loaded, K::FailedToLoad, K::Opening, K::Started, K::Rewarded, K::Closed}) watch(r, k);
    }
    std::vector<std::string> takeEvents() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        for (const auto& line : log.since(0)) out.push_back(eng::Log::render(line));
        return out;
    }
    bool logHas(const std::string& part) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::vector<std::string> callTexts() {
        std::vector<std::string> out;
        for (const auto& c : net->takeCalls()) out.push_back(c.object + " " + c.operation +
                                                             (c.arguments.empty() ? "" : " " + c.arguments) +
                                                             (c.result.empty() ? "" : " -> " + c.result));
        return out;
    }

    eng::Log log;
    std::unique_ptr<ads::AdNetworks> net;
    std::uint64_t frame = 0;
    std::vector<std::string> events;
    ads::mobile::AdEvent lastEvent;
};

}  // namespace ads_test
