#include "game/frontend/loading_bar.hpp"

#include "game/frontend/format00.hpp"

void LoadingBar::start() {
    app().setTimeScale(1);
    loadImg->setFillAmount(0);
}

void LoadingBar::update() {
    // The image clamps the sum to 0..1, so the bar stops at full.
    loadImg->setFillAmount(loadImg->fillAmount() + fillStep_ * app().timeScale());
    img->transform().rotate(0, 0, spinDegrees_);
    myText->text = frontend::format00(loadImg->fillAmount() * 100) + "%";
}
