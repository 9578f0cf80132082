#pragma once
// Chooses the 3D scene's resolution scale (Renderer::setSceneScale) from the measured frame times, so a
// renderer bound by the pixels it shades holds the frame budget: lower when frames run over it, higher
// again when there is room. Decisions are taken on the median of a window of frames, so a single slow
// frame (a scene load) moves nothing; a held scale below the top is tried one step higher now and then,
// because under vsync a frame never looks faster than the budget. A step down that does not buy the frame
// time it should (a frame bound by something else than the scene's pixels: the game's own work, the
// window's full-size passes, a busy machine) is taken back, and no step down below it is tried for a while.
#include <cstddef>
#include <vector>

namespace sdlgl {

struct SceneScaleOptions {
    float minScale = 0.5f;  // the lowest the scene may go (a fraction of the window's width and height)
    float maxScale = 1.0f;
    double budgetSeconds = 1.0 / 60.0;
    int windowFrames = 15;     // frames a decision looks at
    double probeSeconds = 4;   // a held scale below the top is tried one step higher this often
    double retrySeconds = 15;  // after a step down that bought too little, the wait before another is tried
};

class SceneScaleGovernor {
public:
    explicit SceneScaleGovernor(SceneScaleOptions options = {}, float start = 1.0f);

    // One frame took `seconds` (start to presented); returns the scale for the next frame.
    float frame(double seconds);
    float scale() const { return scale_; }

    static constexpr float kStep = 1.0f / 16.0f;  // scales are whole sixteenths: stable sizes, few changes

private:
    float clampScale(float s) const;

    SceneScaleOptions o_;
    float scale_;
    std::vector<double> window_;
    double sinceChange_ = 0;
    double windowSeconds_ = 0;  // of the frames in window_
    bool probing_ = false;      // the last change was a try one step up
    double probeWait_ = 0;      // grows each time a try fails, so a scale that cannot hold is not retried every few seconds
    // The last step down, until the next decision tells whether it paid.
    bool checking_ = false;
    float fromScale_ = 1;
    double fromMedian_ = 0;
    float floor_ = 0;           // no lower than this while holdFloor_ > 0 (seconds)
    double holdFloor_ = 0;
    double retryWait_ = 0;      // grows each time a step down fails to pay
};

}  // namespace sdlgl
