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

}  // namespace

SceneScaleGovernor::SceneScaleGovernor(SceneScaleOptions options, float start) : o_(options) {
    o_.minScale = std::clamp(o_.minScale, 0.25f, 1.0f);
    o_.maxScale = std::clamp(o_.maxScale, o_.minScale, 1.0f);
    o_.windowFrames = std::max(o_.windowFrames, 1);
    if (!(o_.budgetSeconds > 0)) o_.budgetSeconds = 1.0 / 60.0;
    scale_ = clampScale(std::isfinite(start) ? start : 1.0f);
    probeWait_ = o_.probeSeconds;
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
    if (window_.size() < static_cast<std::size_t>(o_.windowFrames)) return scale_;
    std::nth_element(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(window_.size() / 2), window_.end());
    const double median = window_[window_.size() / 2];
    window_.clear();

    const double budget = o_.budgetSeconds;
    float next = scale_;
    if (median > budget * kOver) {
        // The pixels shaded go with the square of the scale.
        const auto aim = static_cast<float>(scale_ * std::sqrt(budget * kAimFor / median));
        next = std::min(std::floor(aim / kStep) * kStep, scale_ - kStep);
        if (probing_) probeWait_ = std::min(probeWait_ * 2, kMaxProbeWait);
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
    if (next != scale_) {
        scale_ = next;
        sinceChange_ = 0;
    }
    return scale_;
}

}  // namespace sdlgl
