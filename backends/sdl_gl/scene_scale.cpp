#include "backends/sdl_gl/scene_scale.hpp"

#include <algorithm>
#include <cmath>

namespace sdlgl {

namespace {

constexpr double kOver = 1.10;      // a median above budget * this runs over: lower the scale
constexpr double kRoom = 0.75;      // below budget * this there is room: raise it a step
constexpr double kAimFor = 0.85;    // when lowering, aim for this part of the budget
constexpr double kMaxProbeWait = 60;
constexpr double kProbeHeld = 1;  // seconds a try one step up must hold
// A step down pays when the frame got at least this part of what it would if its time went with the
// scene's pixels (the square of the scale) alone.
constexpr double kPays = 0.3;
constexpr double kMaxRetryWait = 120;

}  // namespace

SceneScaleGovernor::SceneScaleGovernor(SceneScaleOptions options, float start) : o_(options) {
    o_.minScale = std::clamp(o_.minScale, 0.25f, 1.0f);
    o_.maxScale = std::clamp(o_.maxScale, o_.minScale, 1.0f);
    o_.windowFrames = std::max(o_.windowFrames, 1);
    if (!(o_.budgetSeconds > 0)) o_.budgetSeconds = 1.0 / 60.0;
    scale_ = clampScale(std::isfinite(start) ? start : 1.0f);
    probeWait_ = o_.probeSeconds;
    retryWait_ = o_.retrySeconds;
    window_.reserve(static_cast<std::size_t>(o_.windowFrames));
}

float SceneScaleGovernor::clampScale(float s) const {
    s = std::round(s / kStep) * kStep;
    return std::clamp(s, o_.minScale, o_.maxScale);
}

float SceneScaleGovernor::frame(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return scale_;
    window_.push_back(seconds);
    sinceChange_ += seconds;
    windowSeconds_ += seconds;
    if (window_.size() < static_cast<std::size_t>(o_.windowFrames)) return scale_;
    std::nth_element(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(window_.size() / 2), window_.end());
    const double median = window_[window_.size() / 2];
    window_.clear();

    const double budget = o_.budgetSeconds;
    holdFloor_ = std::max(0.0, holdFloor_ - windowSeconds_);
    windowSeconds_ = 0;
    if (checking_) {
        checking_ = false;
        const double ratio = static_cast<double>(scale_) / static_cast<double>(fromScale_);
        const double expected = fromMedian_ * (1 - ratio * ratio);
        if (fromMedian_ - median < expected * kPays) {
            // Lower bought (almost) nothing: back up, and stay there a while, longer each time.
            floor_ = fromScale_;
            holdFloor_ = retryWait_;
            retryWait_ = std::min(retryWait_ * 2, kMaxRetryWait);
            scale_ = fromScale_;
            sinceChange_ = 0;
            probing_ = false;
            return scale_;
        }
        retryWait_ = o_.retrySeconds;
    }
    float next = scale_;
    bool stepDown = false;
    if (median > budget * kOver) {
        // The pixels shaded go with the square of the scale.
        const auto aim = static_cast<float>(scale_ * std::sqrt(budget * kAimFor / median));
        next = std::min(std::floor(aim / kStep) * kStep, scale_ - kStep);
        if (holdFloor_ > 0) next = std::max(next, floor_);
        if (probing_) probeWait_ = std::min(probeWait_ * 2, kMaxProbeWait);
        stepDown = !probing_;  // (a try up that failed goes back to what was known to hold)
        probing_ = false;
    } else if (median < budget * kRoom) {
        next = scale_ + kStep;
        probing_ = false;
    } else {
        if (probing_ && sinceChange_ >= kProbeHeld) {
            probing_ = false;  // the last try held: the next may come as soon as the first did
            probeWait_ = o_.probeSeconds;
        }
        if (!probing_ && scale_ < o_.maxScale && sinceChange_ >= probeWait_) {
            next = scale_ + kStep;
            probing_ = true;
        }
    }
    next = clampScale(next);
    if (stepDown && next < scale_) {
        checking_ = true;
        fromScale_ = scale_;
        fromMedian_ = median;
    }
    if (next != scale_) {
        scale_ = next;
        sinceChange_ = 0;
    }
    return scale_;
}

}  // namespace sdlgl
