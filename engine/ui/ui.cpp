/*
 * Places anchored UI rectangles in reference pixels and turns queued pointer events into button
 * presses. Events wait in events_ until inputPhase takes them in order, hit tests them against the
 * draw order read backwards, and tracks in pressing_ which pointer holds which button. A press
 * that lands on a rectangle guiBegin last set aside goes to the immediate-mode panel instead,
 * where guiButton reports it.
 */
#include "engine/ui/ui.hpp"

#include <algorithm>

namespace eng {

// Both anchors coincide, so the parent's size cancels out: anchor (0.5, 0.5), offset (0, -100) and
// 200 x 50 give offsets (-100, -125) and (100, -75) around the parent's centre.
void UiRect::place(Vec2 anchor, Vec2 offset, float w, float h) {
    anchorMin = anchorMax = anchor;
    offsetMin = {offset.x - w * 0.5f, offset.y - h * 0.5f};
    offsetMax = {offset.x + w * 0.5f, offset.y + h * 0.5f};
}

void UiRect::stretch(float margin) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    offsetMin = {margin, margin};
    // Negative because offsets are added to the bottom right corner: margin 10 in a parent 200
    // wide spans 10 to 190.
    offsetMax = {-margin, -margin};
}

namespace {

// Falls back to the reference area without an application or a UiSystem, so rectangles still
// resolve then.
Rect wholeScreen() {
    if (Application::exists())
        if (const auto* s = Application::current().system<UiSystem>()) return s->screen();
    return {0, 0, kReferenceWidth, kReferenceHeight};
}

}  // namespace

Rect UiRect::screenRect() const {
    Rect parent{};
    bool found = false;
    // The nearest ancestor with a UiRect is the parent; plain objects between are skipped. A
    // canvas without one ends the walk, which leaves the whole screen as the parent.
    for (GameObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
        if (auto* r = p->getComponent<UiRect>()) {
            parent = r->screenRect();
            found = true;
            break;
        }
        if (p->getComponent<Canvas>() != nullptr) break;
    }
    if (!found) parent = wholeScreen();
    // Each edge is resolved on its own: in a parent at 0 and 1280 wide, anchors of 0.5 with
    // offsets -100 and 100 give 540 to 740, so a width of 200.
    const float x0 = parent.x + parent.w * anchorMin.x + offsetMin.x;
    const float y0 = parent.y + parent.h * anchorMin.y + offsetMin.y;
    const float x1 = parent.x + parent.w * anchorMax.x + offsetMax.x;
    const float y1 = parent.y + parent.h * anchorMax.y + offsetMax.y;
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect UiSystem::screenOfWindow(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, kReferenceWidth, kReferenceHeight};
    // The smaller ratio makes the whole reference area fit. A 1024 x 768 window has ratios 0.8 and
    // 1.07, so 0.8 gives a screen of 1280 x 960 starting at y = -120.
    const float scale = std::min(static_cast<float>(w) / kReferenceWidth, static_cast<float>(h) / kReferenceHeight);
    const float sw = static_cast<float>(w) / scale, sh = static_cast<float>(h) / scale;
    return {(kReferenceWidth - sw) * 0.5f, (kReferenceHeight - sh) * 0.5f, sw, sh};
}

UiSystem& ui() { return Application::current().service<UiSystem>("eng::ui()"); }

void UiSystem::pointerDown(PointerId id, Vec2 p) {
    // The listener hears the event at once, while the press itself waits for inputPhase.
    events_.push_back({Kind::Down, id, p});
    if (listener_) listener_(PointerEvent::Down, p, id);
}
void UiSystem::pointerUp(PointerId id, Vec2 p) {
    events_.push_back({Kind::Up, id, p});
    if (listener_) listener_(PointerEvent::Up, p, id);
}
void UiSystem::pointerMove(PointerId id, Vec2 p) {
    events_.push_back({Kind::Move, id, p});
    if (listener_) listener_(PointerEvent::Move, p, id);
}

Button* UiSystem::pressedBy(PointerId id) const {
    for (const Press& pr : pressing_)
        if (pr.id == id) return pr.button.get();
    return nullptr;
}

Button* UiSystem::release(PointerId id) {
    auto it = std::find_if(pressing_.begin(), pressing_.end(), [id](const Press& pr) { return pr.id == id; });
    if (it == pressing_.end()) return nullptr;
    Button* b = it->button.get();
    // Erased before the search below, so that only other pointers count. With two fingers on one
    // button the first to lift gets nullptr and held stays true; the second gets the button.
    pressing_.erase(it);
    if (b == nullptr) return nullptr;
    for (const Press& pr : pressing_)
        if (pr.button.get() == b) return nullptr;  // another pointer still holds it
    b->held = false;
    return b;
}

std::vector<GameObject*> UiSystem::drawOrder(Application& app) const {
    std::vector<std::pair<int, GameObject*>> canvases;
    auto collect = [&](Scene& s) {
        s.forEachObject([&](GameObject& o) {
            if (auto* c = o.getComponent<Canvas>(); c != nullptr && o.activeInHierarchy())
                canvases.emplace_back(c->sortOrder, &o);
        });
    };
    if (app.hasActiveScene()) collect(app.activeScene());
    collect(app.persistentScene());
    // Stable, so canvases of equal sortOrder keep the order collected: the persistent scene's draw
    // above the active scene's.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GameObject*> out;
    struct Walk {
        static void go(GameObject& o, std::vector<GameObject*>& out, bool root) {
            if (!o.activeInHierarchy()) return;
            // A nested canvas is drawn with its own sort order, not inside its parent's walk.
            if (!root && o.getComponent<Canvas>() != nullptr) return;
            // A parent goes in before its children, so children draw over it and are hit first.
            if (o.getComponent<UiRect>() != nullptr) out.push_back(&o);
            for (GameObject* c : o.children()) go(*c, out, false);
        }
    };
    for (auto& [order, o] : canvases) Walk::go(*o, out, true);
    return out;
}

UiSystem::Hit UiSystem::hitTest(Application& app, Vec2 p) const {
    const auto order = drawOrder(app);
    // Backwards through the draw order, so the topmost element comes first. The first taker that
    // contains p ends the search even when it offers no pressable button, which is how panels and
    // disabled buttons with an image cover what lies beneath.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        auto* button = o->getComponent<Button>();
        auto* image = o->getComponent<Image>();
        const bool takesPointer = (button != nullptr && button->enabled()) ||
                                  (image != nullptr && image->raycastTarget && image->enabled());
        if (!takesPointer) continue;
        // drawOrder lists only objects with a UiRect, so this needs no null check.
        if (!o->getComponent<UiRect>()->screenRect().contains(p)) continue;
        Hit h;
        h.object = o;
        if (button != nullptr && button->interactable && button->isActiveAndEnabled()) h.button = button;
        return h;
    }
    return {};
}

void UiSystem::inputPhase(Application& app) {
    // Taken out first, so an event queued by an onClick waits for the next phase and cannot
    // disturb this loop.
    auto events = std::move(events_);
    events_.clear();
    for (const Event& e : events) {
        switch (e.kind) {
            case Kind::Down: {
                // A pointer that goes down again without going up first starts afresh.
                release(e.id);
                // A blocked press holds nothing, so its later Up presses nothing either.
                if (blocker_ && blocker_(e.p)) continue;
                bool onGui = false;
                for (const auto& g : lastGui_)
                    if (g.rect.contains(e.p)) {
                        // Remembered by rectangle for guiButton to pick up; the UI beneath does
                        // not get this press.
                        guiHits_.push_back(g.rect);
                        onGui = true;
                        break;
                    }
                if (onGui) continue;
                const Hit h = hitTest(app, e.p);
                if (h.button != nullptr) {
                    pressing_.push_back({e.id, h.button});
                    h.button->held = true;
                }
                break;
            }
            case Kind::Move: {
                Button* held = pressedBy(e.id);
                // Slid off the button it holds: let go, unpressed.
                if (held != nullptr && hitTest(app, e.p).button != held) release(e.id);
                break;
            }
            case Kind::Up: {
                Button* pressed = release(e.id);
                if (pressed == nullptr) continue;
                const Hit h = hitTest(app, e.p);
                // Tested afresh, so a button covered or made not interactable since the Down is
                // let go without a press, and one with no onClick is not counted.
                if (h.button != pressed || !pressed->onClick) continue;
                ++presses_;
                // The binding may load a scene or destroy this very button: copy the call first.
                auto fn = pressed->onClick;
                app.guard(pressed, "button", fn);
                break;
            }
        }
    }
}

void UiSystem::cancelPress() {
    if (listener_) listener_(PointerEvent::Cancel, {}, kMousePointer);
    for (const Press& pr : pressing_)
        if (Button* b = pr.button.get()) b->held = false;
    pressing_.clear();
}

// Keeps the finished pass's buttons for inputPhase to test, as gui_ refills during the new pass.
void UiSystem::guiBegin(Application&) {
    lastGui_ = std::move(gui_);
    gui_.clear();
}

bool UiSystem::guiButton(const Rect& r, const std::string& caption) {
    gui_.push_back({r, caption});
    // Matched by exact rectangle, so a button that moved since it was hit misses its press. Each
    // hit is used up by one call, and afterGui drops the rest.
    auto it = std::find(guiHits_.begin(), guiHits_.end(), r);
    if (it == guiHits_.end()) return false;
    guiHits_.erase(it);
    return true;
}

void UiSystem::sceneUnloading(Application&, Scene&) {
    pressing_.clear();
    // Otherwise a button drawn at the same rectangle by the next scene could report a press meant
    // for this one.
    guiHits_.clear();
}

}  // namespace eng
