#include "engine/ui/focus.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui.hpp"

namespace eng {

namespace {

Vec2 centreOf(const Button& b) {
    const auto* r = b.gameObject().getComponent<UiRect>();
    return r != nullptr ? r->screenRect().center() : Vec2{};
}

bool contains(const std::vector<Button*>& all, const Button* b) {
    return std::find(all.begin(), all.end(), b) != all.end();
}

}  // namespace

std::vector<Button*> KeyboardFocus::reachable(Application& app) {
    std::vector<Button*> out;
    UiSystem* ui = app.system<UiSystem>();
    if (ui == nullptr) return out;
    for (GameObject* o : ui->drawOrder(app)) {
        auto* b = o->getComponent<Button>();
        if (b == nullptr || !b->isActiveAndEnabled() || !b->interactable) continue;
        // The same test a pointer press makes: what is drawn on top at the button's centre takes it.
        if (ui->hitTest(app, centreOf(*b)).button == b) out.push_back(b);
    }
    return out;
}

bool KeyboardFocus::pressBinding(Application& app, const std::string& binding) {
    if (binding.empty()) return false;
    UiSystem* ui = app.system<UiSystem>();
    if (ui == nullptr) return false;
    for (Button* b : reachable(app))
        if (b->binding == binding) {
            ui->click(centreOf(*b));
            return true;
        }
    return false;
}

void KeyboardFocus::focusOn(Button& b) {
    focus_ = &b;
    focusAt_ = centreOf(b);
}

void KeyboardFocus::cycle(Application& app, int step) {
    std::vector<Button*> all = reachable(app);
    if (all.empty()) {
        focus_.reset();
        return;
    }
    // Reading order: rows from the top, each from the left.
    std::stable_sort(all.begin(), all.end(), [](Button* a, Button* b) {
        const Vec2 p = centreOf(*a), q = centreOf(*b);
        const int ra = static_cast<int>(std::floor(p.y / 48)), rb = static_cast<int>(std::floor(q.y / 48));
        return ra != rb ? ra < rb : p.x < q.x;
    });
    auto it = std::find(all.begin(), all.end(), focus_.get());
    long i = it == all.end() ? (step > 0 ? -1 : 0) : it - all.begin();
    const long n = static_cast<long>(all.size());
    i = ((i + step) % n + n) % n;
    focusOn(*all[static_cast<std::size_t>(i)]);
}

void KeyboardFocus::move(Application& app, int dx, int dy) {
    const std::vector<Button*> all = reachable(app);
    Button* current = focus_.get();
    if (current == nullptr || !contains(all, current)) {
        focus_.reset();
        cycle(app, 1);
        return;
    }
    const Vec2 c = centreOf(*current);
    Button* best = nullptr;
    float bestScore = 0;
    for (Button* b : all) {
        if (b == current) continue;
        const Vec2 p = centreOf(*b);
        const float along = (p.x - c.x) * static_cast<float>(dx) + (p.y - c.y) * static_cast<float>(dy);
        const float across = std::fabs((p.x - c.x) * static_cast<float>(dy) - (p.y - c.y) * static_cast<float>(dx));
        if (along <= 1) continue;
        const float score = along + 2 * across;
        if (best == nullptr || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    if (best != nullptr) focusOn(*best);
}

void KeyboardFocus::sideways(Application& app, int dx, Button* sideStep) {
    if (sideStep != nullptr && contains(reachable(app), sideStep)) {
        if (auto* ui = app.system<UiSystem>()) ui->click(centreOf(*sideStep));
        return;
    }
    move(app, dx, 0);
}

void KeyboardFocus::settle(Application& app) {
    Button* f = focus_.get();
    if (f == nullptr) return;
    const std::vector<Button*> all = reachable(app);
    if (contains(all, f)) {
        focusAt_ = centreOf(*f);
        return;
    }
    if (f->isActiveAndEnabled() && f->interactable) {
        // Still there, but a panel came up over it: the ring goes, and the next key shows it on that
        // panel (so Enter on a prompt that just opened presses nothing by itself).
        focus_.reset();
        return;
    }
    // It went (its panel closed, or another took its place): the nearest button that can be pressed now
    // takes the focus, as the next truck's select button takes the last one's.
    Button* best = nullptr;
    float bestDistance = 0;
    for (Button* b : all) {
        const Vec2 p = centreOf(*b);
        const float d = (p.x - focusAt_.x) * (p.x - focusAt_.x) + (p.y - focusAt_.y) * (p.y - focusAt_.y);
        if (best == nullptr || d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    focus_.reset();
    if (best != nullptr) focusOn(*best);
}

void KeyboardFocus::press(Application& app) {
    UiSystem* ui = app.system<UiSystem>();
    if (ui == nullptr) return;
    Button* b = focus_.get();
    if (b == nullptr || !contains(reachable(app), b)) {
        // Nothing picked (or it went): the first press shows where the focus is instead of pressing.
        focus_.reset();
        cycle(app, 1);
        return;
    }
    ui->click(centreOf(*b));
}

}  // namespace eng
