#pragma once
// What the two loading screens share: a bar that grows by a fixed step every frame (scaled by the time
// scale, not by the frame time), a spinner turned by a fixed angle every frame, and the bar's fill shown
// as a percentage. The bar follows no real loading progress; it only tells the player to wait.
#include "engine/engine.hpp"

class LoadingBar : public eng::Component {
public:
    // Set in the scene.
    eng::Ref<eng::Image> loadImg{"loadImg"};  // the bar; its fill amount (0..1) is the progress
    eng::Ref<eng::Image> img{"img"};          // the spinner
    eng::Ref<eng::Text> myText{"myText"};     // the percentage, "01%" to "100%"

    // Runs when the object first starts (for a panel hidden at load, when it is first shown): time runs
    // again and the bar starts empty.
    void start() override;
    // Fill, then spin, then the text from the fill read back, so the text never passes 100%.
    void update() override;

    float fillStep() const { return fillStep_; }
    float spinDegrees() const { return spinDegrees_; }

protected:
    LoadingBar(float fillStep, float spinDegrees) : fillStep_(fillStep), spinDegrees_(spinDegrees) {}

private:
    float fillStep_;
    float spinDegrees_;
};
