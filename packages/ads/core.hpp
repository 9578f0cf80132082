#pragma once
// Machinery shared by the two stand-in networks, internal to this folder: the clock the host hands in, the
// queue of events waiting for the next pump, the seeded fill draws, the call log and the one full-screen slot.
// Main thread only; nothing here takes a lock or starts a thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.hpp"
#include "packages/ads/call_log.hpp"
#include "packages/ads/config.hpp"
#include "packages/ads/full_screen.hpp"

namespace ads::detail {

// SplitMix64: tiny, and the same numbers from the same seed on every standard library (the std distributions
// are not specified bit for bit).
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

class Core {
public:
    Core(AdConfig config, eng::Log& log);
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // A new run: a new epoch (so every handle of the old run reads as stale), nothing queued, no calls, the
    // clock at zero, nothing on screen, the draws from the seed again.
    void reset(AdConfig config);

    eng::Log& log;
    AdConfig config;
    double now = 0.0;
    std::uint64_t frame = 0;
    std::uint32_t epoch = 0;  // the first reset, in the constructor, makes it 1
    std::uint32_t closeAfterFrames = 0;
    CallLog calls;
    Random mobileDraws;
    Random videoDraws;

    void record(std::string object, std::string operation, std::string arguments = {}, std::string result = {});

    // True when a load should be filled: one draw from `draws` against the fill rate.
    bool drawFill(Random& draws) { return draws.unit() < config.fillRate; }
    double loadDueTime() const { return now + config.loadDelaySeconds; }

    // Queues `deliver` to run in the first pump whose time is at least `due`, never in the call that queued it
    // nor in the pump that is running. Items due together run in the order they were queued.
    void schedule(double due, std::function<void()> deliver);
    void post(std::function<void()> deliver) { schedule(now, std::move(deliver)); }
    // Runs what is due; returns how many ran. Stops early when a handler starts a new run (reset).
    std::size_t deliverDue();
    bool delivering() const { return delivering_; }

    // Runs a handler of the game's; what escapes it is logged, and the other handlers still run.
    void guarded(std::string_view what, const std::function<void()>& handler);

    // The full-screen slot. `close` ends the ad (its state and its queued events); `completed` says whether
    // it played to its end.
    bool fullScreenBusy() const { return fullScreen_.has_value(); }
    const std::optional<FullScreenAd>& fullScreen() const { return fullScreenInfo_; }
    void openFullScreen(FullScreenAd info, std::function<void(bool completed)> close);
    bool closeFullScreen(bool completed);
    // Takes the ad down without its close steps (its object was destroyed).
    void dropFullScreen();
    // Called by the pump: closes the ad that has been up for closeAfterFrames frames.
    void closeIfDue();

private:
    struct Item {
        double due;
        std::uint64_t seq;
        std::function<void()> deliver;
    };
    std::vector<Item> queue_;
    std::uint64_t nextSeq_ = 0;
    bool delivering_ = false;
    std::optional<std::function<void(bool)>> fullScreen_;
    std::optional<FullScreenAd> fullScreenInfo_;
};

// `"text"` with quotes and backslashes escaped: identifiers in the call log, unambiguous on one line.
std::string quoteText(std::string_view text);

}  // namespace ads::detail
