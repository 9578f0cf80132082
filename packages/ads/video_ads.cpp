/*
 * Keeps video placements loaded and shows them one at a time, reporting each outcome to the
 * caller's handler. Once initialize() accepts a game id, startLoad() and its scheduled callback
 * cycle each placement from loading to ready, and the close callback of show() starts the next
 * load. Deferred callbacks capture the epoch and do nothing if it has changed, so work queued
 * before a reset cannot touch the new run's state.
 */
#include "packages/ads/video_ads.hpp"

#include <fmt/format.h>

#include "packages/ads/core.hpp"

namespace ads::video {

using detail::quoteText;

std::string_view resultName(ShowResult result) {
    switch (result) {
        case ShowResult::Finished: return "Finished";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Failed: return "Failed";
    }
    return "unknown";
}

VideoAds::VideoAds(detail::Core& core) : core_(core) {}

void VideoAds::reset() {
    initialized_ = false;
    testMode_ = false;
    gameId_.clear();
    placements_.clear();
}

void VideoAds::initialize(std::string gameId, bool testMode) {
    core_.record("video", "initialize", fmt::format("gameId={} testMode={}", quoteText(gameId), testMode));
    if (initialized_) {
        core_.log.info("ads: video initialize: already initialised, ignored");
        return;
    }
    // Starting from non-empty makes an empty id fail; one bad character keeps the flag false, so
    // "12a4" is refused and "0123" passes.
    bool digits = !gameId.empty();
    for (char c : gameId) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        core_.log.errorf("ads: video initialize: the game id {} is not decimal digits; not initialised",
                         quoteText(gameId));
        return;
    }
    initialized_ = true;
    testMode_ = testMode;
    gameId_ = std::move(gameId);
    // With no configured placement the network still counts as initialised, but every show() then
    // fails with "no such placement".
    if (!core_.config.videoPlacementId.empty()) placements_.push_back(Placement{core_.config.videoPlacementId});
    for (std::size_t i = 0; i < placements_.size(); ++i) startLoad(i);
}

VideoAds::Placement* VideoAds::find(std::string_view name) {
    for (Placement& p : placements_)
        if (p.name == name) return &p;
    return nullptr;
}

// The fill is drawn when the load starts, not when it falls due. An unfilled load calls this
// again, so retries go on, one delay apart, until one fills or the epoch changes.
void VideoAds::startLoad(std::size_t index) {
    placements_[index].loading = true;
    const bool filled = core_.drawFill(core_.videoDraws);
    const std::uint32_t epoch = core_.epoch;
    core_.schedule(core_.loadDueTime(), [this, epoch, index, filled] {
        // Must come before the indexing: reset() empties placements_, so an old index could be out
        // of range.
        if (epoch != core_.epoch) return;
        Placement& p = placements_[index];
        p.loading = false;
        if (filled) {
            p.ready = true;
            return;
        }
        core_.log.infof("ads: video placement {} not filled, trying again", quoteText(p.name));
        startLoad(index);
    });
}

bool VideoAds::isReady(std::string_view placementId) {
    const Placement* p = initialized_ ? find(placementId) : nullptr;
    const bool ready = p != nullptr && p->ready;
    core_.record("video", "isReady", "placement=" + quoteText(placementId), ready ? "true" : "false");
    return ready;
}

void VideoAds::fail(std::string_view placementId, std::string_view why, ShowResultHandler onResult) {
    core_.log.infof("ads: video show {}: {}", quoteText(placementId), why);
    if (!onResult) return;
    const std::uint32_t epoch = core_.epoch;
    // Queued even though the outcome is already known, so the handler never runs inside the
    // caller's show().
    core_.post([this, epoch, onResult = std::move(onResult)] {
        if (epoch == core_.epoch) core_.guarded("video show result", [&] { onResult(ShowResult::Failed); });
    });
}

void VideoAds::show(std::string_view placementId, ShowResultHandler onResult) {
    core_.record("video", "show", "placement=" + quoteText(placementId));
    if (!initialized_) return fail(placementId, "the network is not initialised", std::move(onResult));
    Placement* p = find(placementId);
    if (p == nullptr) return fail(placementId, "no such placement", std::move(onResult));
    if (!p->ready) return fail(placementId, p->showing ? "already showing" : "not ready", std::move(onResult));
    if (core_.fullScreenBusy()) return fail(placementId, "another full-screen ad is up", std::move(onResult));

    // Cleared before opening, so a second show() during playback is refused as "already showing".
    p->ready = false;
    p->showing = true;
    const std::size_t index = static_cast<std::size_t>(p - placements_.data());
    const std::uint32_t epoch = core_.epoch;
    core_.openFullScreen(
        FullScreenAd{"video", p->name, core_.now, core_.frame},
        [this, epoch, index, onResult = std::move(onResult)](bool completed) {
            if (epoch != core_.epoch) return;
            placements_[index].showing = false;
            if (onResult) {
                const ShowResult result = completed ? ShowResult::Finished : ShowResult::Skipped;
                core_.post([this, epoch, onResult, result] {
                    // Checked again because a reset may fall between the close and the delivery of
                    // the result.
                    if (epoch == core_.epoch) core_.guarded("video show result", [&] { onResult(result); });
                });
            }
            startLoad(index);
        });
}

}  // namespace ads::video
