#pragma once
// Building blocks of the game's screens, over the engine's canvas, rectangles, images, texts and
// buttons. Each makes one named object as the last child of its parent (so later siblings draw above
// earlier ones) and returns its main component. Sizes are reference pixels (1280 x 720).
//
// What takes presses: cards, covers and buttons do (a press on a card never reaches what lies beneath
// it); texts, decorations, bars and groups do not.
#include <functional>
#include <string>

#include "content/ui/button_style.hpp"
#include "content/ui/style.hpp"
#include "engine/engine.hpp"

namespace content::ui {

// Where a widget sits inside its parent's rectangle.
struct Box {
    eng::Vec2 anchorMin{0, 0}, anchorMax{0, 0};
    eng::Vec2 offsetMin{0, 0}, offsetMax{0, 0};

    // w x h centred on (x, y), measured from the parent's top left corner.
    static Box at(float x, float y, float w, float h) { return anchored({0, 0}, {x, y}, w, h); }
    // w x h centred on a point of the parent given as a fraction of it (0.5, 0.5 is its centre; 1, 0
    // its top right corner) moved by an offset: it keeps to that corner on any screen shape.
    static Box anchored(eng::Vec2 anchor, eng::Vec2 offset, float w, float h);
    // For the content of a parent as large as the screen: w x h centred on (x, y) of the 1280 x 720
    // layout, which stays in the middle of the screen whatever the window's shape (4:3 adds room above
    // and below it, 21:9 on both sides).
    static Box centred(float x, float y, float w, float h);
    // The same on a layout that keeps to the screen's left (or right) edge, centred from top to bottom:
    // a column or an arrow that belongs to that side.
    static Box onLeft(float x, float y, float w, float h);
    static Box onRight(float x, float y, float w, float h);
    // The parent's whole rectangle, less a margin all round.
    static Box fill(float margin = 0);

    void applyTo(eng::UiRect& r) const;
};

// A root of UI: a canvas stretched over the screen (a child canvas draws with its own sort order,
// above its parent's when higher).
eng::GameObject& canvas(eng::Scene& s, std::string name, eng::GameObject* parent = nullptr, int sortOrder = 0);

// A rectangle that only holds and places children; presses go through it.
eng::GameObject& group(eng::GameObject& parent, std::string name, const Box& box);

// A rounded dark card.
eng::Image& panel(eng::GameObject& parent, std::string name, const Box& box, eng::Color color = palette::card);

// The whole of the parent, taking every press aimed at anything beneath: the backdrop of a prompt.
eng::Image& cover(eng::GameObject& parent, std::string name, eng::Color color = palette::cover);

eng::Text& text(eng::GameObject& parent, std::string name, std::string content, const Box& box,
                float size = kBodyText, eng::TextAlign align = eng::TextAlign::Center,
                eng::Color color = palette::text, bool bold = false);

// A picture from the art set ("" for a plain colour) that takes no presses.
eng::Image& image(eng::GameObject& parent, std::string name, const std::string& texture, const Box& box,
                  eng::Color color = eng::Color::white());

// A rounded track with a fill drawn over it from the left; returns the fill, whose fill amount is the
// bar's value (it starts empty).
eng::Image& fillBar(eng::GameObject& parent, std::string name, const Box& box, eng::Color fill = palette::accent);

// A bright rounded button with its caption, in the given look, not bound to anything yet (held-only
// controls such as pedals stay unbound). lockable adds the lock mark shown while it cannot be pressed.
eng::Button& button(eng::GameObject& parent, std::string name, std::string caption, const Box& box,
                    Look look = Look::Primary, bool lockable = false);
// The same, bound: binding is how snapshots and scenarios name what it does.
eng::Button& button(eng::GameObject& parent, std::string name, std::string caption, const Box& box,
                    std::string binding, std::function<void()> fn, Look look = Look::Primary);

// The caption of a button made above.
eng::Text& captionOf(eng::Button& b);
// The key that presses a button, small in its top left corner, for a player at a keyboard.
eng::Text& keyBadge(eng::Button& b, const char* key);

}  // namespace content::ui
