/*
 * Builds the widgets as scene objects: Box works out anchors and offsets, make() creates the child
 * with its rectangle, and each builder adds components and colours on top. Larger widgets are
 * composed from smaller ones, as fillBar() is from two images and button() from an image, a text
 * and a lock. A button's parts are also handed to its ButtonStyle, which is where captionOf()
 * later finds the caption.
 */
#include "content/ui/widgets.hpp"

#include "content/assets.hpp"

namespace content::ui {

// Both anchors share one point, so the offsets alone give the size. Anchor (1, 0) with offset
// (-22, 22) and 32 x 32 gives offsets (-38, 6) to (-6, 38): 6 pixels in from the top and right
// edges.
Box Box::anchored(eng::Vec2 anchor, eng::Vec2 offset, float w, float h) {
    Box b;
    b.anchorMin = b.anchorMax = anchor;
    b.offsetMin = {offset.x - w * 0.5f, offset.y - h * 0.5f};
    b.offsetMax = {offset.x + w * 0.5f, offset.y + h * 0.5f};
    return b;
}

// Layout coordinates become offsets from the middle: (700, 300) on 1280 x 720 is (60, -60) from
// the parent's centre.
Box Box::centred(float x, float y, float w, float h) {
    return anchored({0.5f, 0.5f}, {x - eng::kReferenceWidth * 0.5f, y - eng::kReferenceHeight * 0.5f}, w, h);
}

Box Box::onLeft(float x, float y, float w, float h) {
    return anchored({0, 0.5f}, {x, y - eng::kReferenceHeight * 0.5f}, w, h);
}

// x is still counted from the layout's left, so 1200 becomes -80, that is 80 pixels in from the
// right edge at any width.
Box Box::onRight(float x, float y, float w, float h) {
    return anchored({1, 0.5f}, {x - eng::kReferenceWidth, y - eng::kReferenceHeight * 0.5f}, w, h);
}

Box Box::fill(float margin) {
    Box b;
    b.anchorMin = {0, 0};
    b.anchorMax = {1, 1};
    b.offsetMin = {margin, margin};
    // The far corner's offset is measured from the parent's bottom right, so it must be negative
    // to move inwards.
    b.offsetMax = {-margin, -margin};
    return b;
}

void Box::applyTo(eng::UiRect& r) const {
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.offsetMin = offsetMin;
    r.offsetMax = offsetMax;
}

namespace {

eng::GameObject& make(eng::GameObject& parent, std::string name, const Box& box) {
    eng::GameObject& o = parent.scene().create(std::move(name), &parent);
    box.applyTo(o.addComponent<eng::UiRect>());
    return o;
}

// An empty name gives no sprite and leaves the image a plain colour.
eng::TexturePtr sprite(const std::string& texture) {
    return texture.empty() ? nullptr : assets().texture(texture);
}

}  // namespace

eng::GameObject& canvas(eng::Scene& s, std::string name, eng::GameObject* parent, int sortOrder) {
    eng::GameObject& o = s.create(std::move(name), parent);
    o.addComponent<eng::Canvas>().sortOrder = sortOrder;
    o.addComponent<eng::UiRect>().stretch();
    return o;
}

eng::GameObject& group(eng::GameObject& parent, std::string name, const Box& box) {
    return make(parent, std::move(name), box);
}

eng::Image& panel(eng::GameObject& parent, std::string name, const Box& box, eng::Color color) {
    eng::Image& img = make(parent, std::move(name), box).addComponent<eng::Image>();
    img.sprite = sprite("ui.card");
    img.color = color;
    img.cornerRadius = kCardRadius;
    return img;
}

eng::Image& cover(eng::GameObject& parent, std::string name, eng::Color color) {
    eng::Image& img = make(parent, std::move(name), Box::fill()).addComponent<eng::Image>();
    img.color = color;
    return img;
}

eng::Text& text(eng::GameObject& parent, std::string name, std::string content, const Box& box, float size,
                eng::TextAlign align, eng::Color color, bool bold) {
    eng::Text& t = make(parent, std::move(name), box).addComponent<eng::Text>();
    t.text = std::move(content);
    t.fontSize = size;
    t.alignment = align;
    t.color = color;
    t.bold = bold;
    return t;
}

eng::Image& image(eng::GameObject& parent, std::string name, const std::string& texture, const Box& box,
                  eng::Color color) {
    eng::Image& img = make(parent, std::move(name), box).addComponent<eng::Image>();
    img.sprite = sprite(texture);
    img.color = color;
    // Decorations lie over pressable widgets, as the lock does on its button, and must not catch
    // the press themselves.
    img.raycastTarget = false;
    return img;
}

eng::Image& fillBar(eng::GameObject& parent, std::string name, const Box& box, eng::Color fill) {
    eng::Image& track = image(parent, std::move(name), "ui.button", box, palette::track);
    // This is the height only when the box's top and bottom anchors coincide, as from Box::at or
    // Box::anchored; a Box::fill would give a negative number here.
    const float h = box.offsetMax.y - box.offsetMin.y;
    track.cornerRadius = h * 0.5f;
    eng::Image& bar = image(track.gameObject(), "Fill", "ui.button", Box::fill(3), fill);
    // The fill is inset by 3 on each side, so its radius shrinks by 3 to keep the ends concentric:
    // a bar 24 high has radius 12 outside and 9 inside.
    bar.cornerRadius = h * 0.5f - 3;
    bar.fillMethod = eng::FillMethod::Horizontal;
    bar.setFillAmount(0);
    return bar;
}

eng::Button& button(eng::GameObject& parent, std::string name, std::string caption, const Box& box, Look look,
                    bool lockable) {
    eng::GameObject& o = make(parent, std::move(name), box);
    eng::Image& face = o.addComponent<eng::Image>();
    face.sprite = sprite("ui.button");
    face.cornerRadius = kButtonRadius;
    eng::Button& b = o.addComponent<eng::Button>();
    auto& style = o.addComponent<ButtonStyle>();
    // The look comes first because the face colour and the caption's colour below are read from
    // the style.
    style.setLook(look);
    style.faceImage = &face;
    face.color = style.face;
    if (!caption.empty()) {
        eng::Text& t = text(o, "Caption", std::move(caption), Box::fill(6), kButtonText, eng::TextAlign::Center,
                            style.caption, true);
        // A caption keeps to one line: a long word is drawn a little smaller instead of broken in two.
        t.shrinkToFit = 0.7f;
        // Set only when there is a caption; a button built with an empty one makes captionOf()
        // throw.
        style.captionText = &t;
    }
    if (lockable) {
        // In the top right corner, clear of the caption.
        eng::Image& lock = image(o, "Lock", "ui.lock", Box::anchored({1, 0}, {-22, 22}, 32, 32), palette::text);
        style.lockMark = &lock.gameObject();
    }
    return b;
}

eng::Button& button(eng::GameObject& parent, std::string name, std::string caption, const Box& box,
                    std::string binding, std::function<void()> fn, Look look) {
    // The look in fifth place selects the unbound overload, with lockable left false, so a button
    // made this way has no lock mark.
    eng::Button& b = button(parent, std::move(name), std::move(caption), box, look);
    b.bind(std::move(binding), std::move(fn));
    return b;
}

// Works only on buttons carrying a ButtonStyle with a caption; anything else throws a SceneFault
// naming the object's path, so the returned reference is valid.
eng::Text& captionOf(eng::Button& b) {
    auto* style = b.gameObject().getComponent<ButtonStyle>();
    eng::Text* t = style != nullptr ? style->captionText.get() : nullptr;
    if (t == nullptr) throw eng::SceneFault("captionText", -1, "the button '" + b.gameObject().path() + "' has no caption");
    return *t;
}

// The badge spans 4 to 36 across and 4 to 32 down from the corner. It is not handed to
// ButtonStyle, so its colour does not follow the button's state. key must not be null, since a
// string is built from it.
eng::Text& keyBadge(eng::Button& b, const char* key) {
    return text(b.gameObject(), "Key", key, Box::anchored({0, 0}, {20, 18}, 32, 28), kBodyText, eng::TextAlign::Center,
                palette::textDim, true);
}

}  // namespace content::ui
