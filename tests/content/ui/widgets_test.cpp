// The interface's building blocks: where a box puts a widget, what takes presses and what lets them
// through, and a button's look following its state.
#include <gtest/gtest.h>

#include "content/ui/button_style.hpp"
#include "content/ui/widgets.hpp"
#include "engine/engine.hpp"

namespace {

namespace ui = content::ui;
using ui::Box;

// Each test assigns build, calls open() and then reads the widgets. The pointers it keeps are
// filled while the scene is being created and are null until then.
struct Widgets : ::testing::Test {
    eng::Application app;
    eng::GameObject* canvas = nullptr;
    std::function<void(eng::GameObject&)> build;
    int presses = 0;

    // build must be set first, since calling an empty std::function throws. The engine systems go
    // in before the scene starts, and one frame has run by the time a test reads positions or
    // sends presses.
    void open() {
        eng::installEngineSystems(app);
        app.registerScene(0, "T", [this](eng::Scene& s) {
            canvas = &ui::canvas(s, "Canvas");
            build(*canvas);
        });
        app.start(0);
        app.frame(1.0 / 64);
    }
    eng::UiSystem::Hit hit(eng::Vec2 p) { return eng::ui().hitTest(app, p); }
};

TEST_F(Widgets, BoxesPlaceWidgetsInTheirParent) {
    eng::UiRect *at = nullptr, *corner = nullptr, *inner = nullptr, *whole = nullptr;
    build = [&](eng::GameObject& c) {
        eng::GameObject& card = ui::group(c, "Card", Box::at(300, 200, 200, 100));
        at = card.getComponent<eng::UiRect>();
        inner = ui::group(card, "Inner", Box::at(50, 25, 20, 10)).getComponent<eng::UiRect>();
        whole = ui::group(card, "Whole", Box::fill(10)).getComponent<eng::UiRect>();
        corner = ui::group(c, "Corner", Box::anchored({1, 1}, {-60, -50}, 96, 80)).getComponent<eng::UiRect>();
    };
    open();
    // Box::at takes the centre and the size: 300 - 200/2 = 200 and 200 - 100/2 = 150.
    EXPECT_EQ(at->screenRect(), (eng::Rect{200, 150, 200, 100}));
    // A child's centre counts from its parent's top left corner: 200 + 50 - 10 = 240 and 150 + 25
    // - 5 = 170.
    EXPECT_EQ(inner->screenRect(), (eng::Rect{240, 170, 20, 10}));
    // A fill of 10 pulls in all four sides, which takes 20 off the card's width and height.
    EXPECT_EQ(whole->screenRect(), (eng::Rect{210, 160, 180, 80}));
    // The anchor {1, 1} is the parent's bottom right corner. The offset leads from there to the
    // widget's centre, and half the size leads on to its top left.
    EXPECT_EQ(corner->screenRect(), (eng::Rect{1280 - 60 - 48, 720 - 50 - 40, 96, 80}));
}

TEST_F(Widgets, CardsCoversAndButtonsTakePressesTextsAndPicturesDoNot) {
    eng::GameObject *card = nullptr, *under = nullptr;
    build = [&](eng::GameObject& c) {
        // The button spans 440 to 840 by 210 to 510, so the text, the picture and the panel below
        // all lie on top of it.
        under = &ui::button(c, "Under", "UNDER", Box::at(640, 360, 400, 300), "T.under", [this] { ++presses; })
                     .gameObject();
        ui::text(c, "Label", "over", Box::at(540, 300, 100, 60));
        ui::image(c, "Picture", "", Box::at(740, 300, 100, 60));
        card = &ui::panel(c, "Card", Box::at(640, 450, 200, 80)).gameObject();
    };
    open();
    EXPECT_EQ(hit({540, 300}).object, under) << "through a text";
    EXPECT_EQ(hit({740, 300}).object, under) << "through a picture";
    EXPECT_EQ(hit({640, 450}).object, card);
    // The panel stops the press: no button is reported although one lies right beneath it.
    EXPECT_EQ(hit({640, 450}).button, nullptr);
    eng::ui().click({540, 300});
    app.frame(1.0 / 64);
    EXPECT_EQ(presses, 1);

    ui::cover(*canvas, "Cover");
    // The cover was added last, hence the last child. Two of the points sit 2 units inside
    // opposite corners of the 1280 by 720 canvas, to show that it reaches the edges.
    for (eng::Vec2 p : {eng::Vec2{540, 300}, eng::Vec2{2, 2}, eng::Vec2{1278, 718}})
        EXPECT_EQ(hit(p).object, &canvas->child(static_cast<long>(canvas->childCount()) - 1));
    eng::ui().click({540, 300});
    app.frame(1.0 / 64);
    // The same click as before leaves the count at 1, because the cover now lies over the button.
    EXPECT_EQ(presses, 1);
}

TEST_F(Widgets, AButtonLooksLockedHeldOrReady) {
    eng::Button* b = nullptr;
    build = [&](eng::GameObject& c) { b = &ui::button(c, "Level2", "2", Box::at(300, 300, 150, 110), ui::Look::Primary, true); };
    open();
    auto& face = *b->gameObject().getComponent<eng::Image>();
    auto& caption = ui::captionOf(*b);
    eng::GameObject& lock = *b->gameObject().find("Lock");
    const ui::LookColors look = ui::colorsOf(ui::Look::Primary);
    const auto* style = b->gameObject().getComponent<ui::ButtonStyle>();

    EXPECT_EQ(face.color, look.face);
    EXPECT_EQ(caption.color, look.caption);
    EXPECT_FALSE(lock.activeSelf());
    EXPECT_EQ(caption.fontSize, ui::kButtonText);

    // Setting the field is enough: the next frame brings the colours and the lock mark into line
    // with it.
    b->interactable = false;
    app.frame(1.0 / 64);
    EXPECT_EQ(face.color, style->disabledFace);
    EXPECT_EQ(caption.color, style->disabledCaption);
    EXPECT_TRUE(lock.activeInHierarchy());
    // The lock mark lies on the button without taking its presses.
    EXPECT_EQ(hit(lock.getComponent<eng::UiRect>()->screenRect().center()).object, &b->gameObject());

    b->interactable = true;
    // The press lands on the button's centre and is not released yet, so the button stays held
    // over both frames.
    eng::ui().pointerDown({300, 300});
    app.frame(1.0 / 64);
    app.frame(1.0 / 64);
    EXPECT_TRUE(b->held);
    EXPECT_EQ(face.color, look.pressed);
    EXPECT_FALSE(lock.activeSelf());
    eng::ui().pointerUp({300, 300});
    app.frame(1.0 / 64);
    app.frame(1.0 / 64);
    EXPECT_EQ(face.color, look.face);
}

TEST_F(Widgets, ABarStartsEmptyAndFillsFromTheLeft) {
    eng::Image* fill = nullptr;
    build = [&](eng::GameObject& c) { fill = &ui::fillBar(c, "Bar", Box::at(640, 500, 560, 28)); };
    open();
    EXPECT_EQ(fill->fillMethod, eng::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
    // Neither the fill nor the image it sits in takes presses.
    EXPECT_FALSE(fill->raycastTarget);
    EXPECT_FALSE(fill->gameObject().parent()->getComponent<eng::Image>()->raycastTarget);
}

}  // namespace
