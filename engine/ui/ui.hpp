#pragma once
// The UI model: rectangles anchored in a 1280 x 720 reference resolution (origin top left, y down),
// images with a fill amount, texts, buttons bound to operations, and pointer hit testing. A window
// backend draws it; headless runs and tests press it through UiSystem.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/focus.hpp"

namespace eng {

class Texture;

constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The root of a UI tree; canvases with a higher sort order draw (and take presses) above lower ones.
class Canvas : public Component {
public:
    int sortOrder = 0;
};

// Placement of a UI object inside its parent's rectangle (the screen for a canvas): anchors are
// fractions of the parent, offsets are reference pixels added to the anchored corners. The screen is
// the real window in reference pixels (UiSystem::screen): the 1280 x 720 reference area, scaled to fit,
// sits in its middle, and the screen reaches past it on a window of another shape (4:3 is taller, 21:9
// wider). So a rectangle anchored to a corner or an edge keeps to the window's own corner or edge, and
// one anchored to the middle stays in the middle; headless, the screen is the reference area.
class UiRect : public Component {
public:
    Vec2 anchorMin{0, 0}, anchorMax{1, 1};
    Vec2 offsetMin{0, 0}, offsetMax{0, 0};

    // Fixed size w x h centred on a point given as a fraction of the parent plus a pixel offset.
    void place(Vec2 anchor, Vec2 offset, float w, float h);
    // Stretched over the parent with a margin in pixels.
    void stretch(float margin = 0);
    // The rectangle in reference pixels.
    Rect screenRect() const;
};

enum class FillMethod : unsigned char { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    Color color = Color::white();
    std::shared_ptr<Texture> sprite;
    FillMethod fillMethod = FillMethod::None;
    bool fillClockwise = true;
    // An image that is hit by pointers blocks presses to what lies beneath it.
    bool raycastTarget = true;
    float cornerRadius = 0;  // in reference pixels; drawn rounded

    float fillAmount() const { return fill_; }
    // Clamped to 0..1, as the bar relies on.
    void setFillAmount(float f) { fill_ = f < 0 ? 0 : (f > 1 ? 1 : f); }

private:
    float fill_ = 1;
};

enum class TextAlign : unsigned char { Left, Center, Right };

class Text : public Component {
public:
    std::string text;
    float fontSize = 24;
    Color color = Color::white();
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    // A label that must stay on one line (a button's caption): where it is wider than its rectangle it is
    // drawn smaller until it fits, down to this share of fontSize, and only wraps below that. 1: never.
    float shrinkToFit = 1;
};

class Button : public Component {
public:
    bool interactable = true;
    // What pressing does, and how snapshots name it ("MainMenu.MenuSelection play", "GamePlay.Pause").
    std::function<void()> onClick;
    std::string binding;
    // Set while a pointer is held on it (for the pressed look).
    bool held = false;

    void bind(std::string name, std::function<void()> fn) {
        binding = std::move(name);
        onClick = std::move(fn);
    }
};

// Which pointer: 0 is the mouse (and the one pointer of a scenario's or a test's presses); each finger on a
// touch screen is another, 1 and up, for as long as it is down.
using PointerId = int;
constexpr PointerId kMousePointer = 0;
constexpr PointerId kMaxPointers = 10;

// Turns pointer presses into button presses, and serves the immediate-mode GUI panel.
//
// Every pointer presses on its own: it holds the button it went down on (Button::held) until it goes up
// (pressing it when it goes up over it) or slides off it (letting it go unpressed), so one finger holds the
// gas while another holds a steering button. A button several pointers hold is held once and pressed once,
// when the last of them goes up over it.
class UiSystem : public System {
public:
    // Pointer events, in reference pixels, queued by the backend or a scenario for the next input phase.
    void pointerDown(Vec2 p) { pointerDown(kMousePointer, p); }
    void pointerUp(Vec2 p) { pointerUp(kMousePointer, p); }
    void pointerDown(PointerId id, Vec2 p);
    void pointerUp(PointerId id, Vec2 p);
    // A held pointer moved to p: off the button it holds, it lets it go.
    void pointerMove(PointerId id, Vec2 p);
    // Presses a button as a pointer would (down and up at its centre) in the next input phase.
    void click(Vec2 p) {
        pointerDown(p);
        pointerUp(p);
    }
    // Hears every pointer event and cancelled press as it is queued or made, in order (a recording of
    // what the player did); empty: nobody listens.
    enum class PointerEvent : std::uint8_t { Down, Up, Move, Cancel };
    using Listener = std::function<void(PointerEvent, Vec2, PointerId)>;
    void setListener(Listener l) { listener_ = std::move(l); }
    // A rectangle that takes the presses inside it before the UI (the ad banner, an open interstitial).
    using Blocker = std::function<bool(Vec2)>;
    void setBlocker(Blocker b) { blocker_ = std::move(b); }
    // Forgets the presses in progress: their buttons are let go without being pressed, whatever the pointers
    // do next (something came up over them, like a full-screen ad).
    void cancelPress();
    // The button a pointer holds now (nullptr: none).
    Button* pressedBy(PointerId id) const;

    // The topmost shown element under p that takes pointers, with its button when it is one that
    // can be pressed now (shown, interactable); nullptr when nothing is there.
    struct Hit {
        GameObject* object = nullptr;
        Button* button = nullptr;
    };
    Hit hitTest(Application& app, Vec2 p) const;
    // UI objects in draw order, bottom first (canvases by sort order, then hierarchy order).
    std::vector<GameObject*> drawOrder(Application& app) const;

    // Immediate-mode panel: call from onGUI. Puts a captioned button at a pixel rectangle for this
    // pass and says whether it was pressed.
    bool guiButton(const Rect& r, const std::string& caption);
    struct GuiButton {
        Rect rect;
        std::string caption;
    };
    const std::vector<GuiButton>& guiButtons() const { return gui_; }

    std::uint64_t presses() const { return presses_; }

    // The keyboard's focus over the buttons; settled at the start of every frame.
    KeyboardFocus& focus() { return focus_; }
    const KeyboardFocus& focus() const { return focus_; }

    // The whole screen in reference pixels; a window backend sets it from the window's shape each frame.
    const Rect& screen() const { return screen_; }
    void setScreen(const Rect& r) { screen_ = r; }
    // The screen of a window of w x h pixels: the reference area scaled uniformly to fit inside it and
    // centred, and the margins that leaves on two sides, all in reference pixels.
    static Rect screenOfWindow(int w, int h);

    void frameBegin(Application& app) override { focus_.settle(app); }
    void inputPhase(Application& app) override;
    void guiBegin(Application& app) override;
    void afterGui(Application&) override { guiHits_.clear(); }
    void sceneUnloading(Application& app, Scene& s) override;

private:
    enum class Kind : std::uint8_t { Down, Up, Move };
    struct Event {
        Kind kind;
        PointerId id;
        Vec2 p;
    };
    struct Press {
        PointerId id;
        Ref<Button> button;
    };
    // Lets go of what pointer id holds; the button when no other pointer still holds it, else nullptr.
    Button* release(PointerId id);
    std::vector<Event> events_;
    std::vector<Press> pressing_;
    std::vector<GuiButton> gui_, lastGui_;
    std::vector<Rect> guiHits_;
    Blocker blocker_;
    Listener listener_;
    KeyboardFocus focus_;
    std::uint64_t presses_ = 0;
    Rect screen_{0, 0, kReferenceWidth, kReferenceHeight};
};

// The UiSystem of the running application (added on demand).
UiSystem& ui();

}  // namespace eng
