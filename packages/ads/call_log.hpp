#pragma once
// Every call the game makes on the two ad networks, in order, with the time it was made: what tests and
// scenario snapshots read to see which ads the game asked for. The player's own presses on ads (a banner, the
// close button of a full-screen ad) are recorded too, under the object "player".
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace ads {

struct AdCall {
    double time = 0.0;        // unscaled seconds, as last handed in by the host
    std::uint64_t frame = 0;  // frame number, likewise
    std::string object;       // "mobile", "mobile.banner#1", "mobile.interstitial#2", "mobile.rewardedVideo",
                              // "video", "player"; an empty handle shows as e.g. "mobile.banner(empty)"
    std::string operation;    // "createBannerView", "loadAd", "isLoaded", "show", "subscribe", ...
    std::string arguments;    // e.g. `unit="test-banner-unit" size=320x50 position=bottom`; may be empty
    std::string result;       // what a query or a creation returned ("true", "banner#1"); may be empty

    // One line: `t=1.250 f=75 mobile.interstitial#1 isLoaded -> true`.
    std::string text() const;

    friend bool operator==(const AdCall&, const AdCall&) = default;
};

class CallLog {
public:
    // Keeps at most `capacity` unread calls; older unread ones are dropped and counted.
    explicit CallLog(std::size_t capacity = 4096);

    void record(AdCall call);
    // The calls since the last take, oldest first.
    std::vector<AdCall> take();
    const std::deque<AdCall>& unread() const { return unread_; }
    // Calls dropped unread because the log was full (since construction or clear).
    std::uint64_t dropped() const { return dropped_; }
    void clear();

private:
    std::size_t capacity_;
    std::deque<AdCall> unread_;
    std::uint64_t dropped_ = 0;
};

}  // namespace ads
