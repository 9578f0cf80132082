// Pointer presses as a player makes them: topmost shown, interactable button wins; blockers block.
#include <gtest/gtest.h>

#include "engine/engine.hpp"

using namespace eng;

namespace {

// Runs an application with a single scene that holds one canvas. Tests add widgets through the
// helpers and then press at coordinates. Widgets must be made after SetUp, because the scene
// builder is what sets the canvas they hang from.
struct UiFixture : ::testing::Test {
    Application app;
    GameObject* canvas = nullptr;
    // Names of the pressed buttons in the order their callbacks ran, so a test can check both
    // which button won and how often.
    std::vector<std::string> pressed;
    void SetUp() override {
        installEngineSystems(app);
        app.registerScene(0, "UI", [this](Scene& s) {
            canvas = &s.create("Canvas");
            canvas->addComponent<Canvas>();
        });
        app.start(0);
    }
    GameObject& button(const std::string& name, Rect r, GameObject* parent = nullptr) {
        auto& o = app.activeScene().create(name, parent ? parent : canvas);
        auto& rect = o.addComponent<UiRect>();
        // With both anchors on the parent's origin the offsets act as plain coordinates: {100,
        // 100, 200, 100} spans 100 to 300 across and 100 to 200 in height.
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.offsetMin = {r.x, r.y};
        rect.offsetMax = {r.x + r.w, r.y + r.h};
        o.addComponent<Image>();
        // The name is captured by value because the callback runs long after this function has
        // returned.
        o.addComponent<Button>().bind(name, [this, name] { pressed.push_back(name); });
        return o;
    }
    GameObject& panel(const std::string& name) {
        auto& o = app.activeScene().create(name, canvas);
        // Covers the whole canvas and has an image but no button, which is enough to stop a press
        // from reaching what lies beneath.
        o.addComponent<UiRect>().stretch();
        o.addComponent<Image>();
        return o;
    }
    // Runs a frame after the click, so the caller can check the outcome at once.
    void clickAt(float x, float y) {
        ui().click({x, y});
        app.frame(1.0 / 60);
    }
};

}  // namespace

TEST_F(UiFixture, TheTopmostShownInteractableButtonTakesThePress) {
    auto& a = button("a", {100, 100, 200, 100});
    button("b", {150, 120, 200, 100});  // drawn later: on top where they overlap
    app.frame(1.0 / 60);
    // The point (160, 130) lies in both buttons, as b begins at (150, 120); (110, 110) lies in a
    // alone.
    clickAt(160, 130);
    clickAt(110, 110);
    EXPECT_EQ(pressed, (std::vector<std::string>{"b", "a"}));
    pressed.clear();

    app.activeScene().find("Canvas/b")->setActive(false);
    clickAt(160, 130);  // b hidden: a gets it
    a.getComponent<Button>()->interactable = false;
    clickAt(160, 130);  // not interactable: nothing, and nothing beneath either
    clickAt(900, 600);  // empty space
    EXPECT_EQ(pressed, (std::vector<std::string>{"a"}));
}

TEST_F(UiFixture, AShownPanelAboveButtonsTakesEveryPressAimedAtThem) {
    button("under", {100, 100, 200, 100});
    auto& cover = panel("cover");
    app.frame(1.0 / 60);
    clickAt(150, 150);
    EXPECT_TRUE(pressed.empty());
    cover.setActive(false);
    clickAt(150, 150);
    EXPECT_EQ(pressed, (std::vector<std::string>{"under"}));
}

TEST_F(UiFixture, APressNeedsDownAndUpOnTheSameButton) {
    button("a", {0, 0, 100, 100});
    button("b", {200, 0, 100, 100});
    app.frame(1.0 / 60);
    ui().pointerDown({50, 50});
    // Released at x = 250, inside b, which spans 200 to 300. Neither the button pressed nor the
    // one released over may fire.
    ui().pointerUp({250, 50});
    app.frame(1.0 / 60);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(UiFixture, TheImmediateModePanelTakesPressesBeforeTheUiBeneath) {
    struct Panel : Component {
        int hits = 0;
        // guiButton both draws the button and reports its press, so it has to be called on every
        // pass.
        void onGUI() override {
            if (ui().guiButton({0, 0, 300, 80}, "Load Full")) ++hits;
        }
    };
    button("under", {0, 0, 300, 80});
    auto& p = app.activeScene().create("gui").addComponent<Panel>();
    app.frame(1.0 / 60);
    app.frame(1.0 / 60);  // the panel has drawn its button once
    clickAt(10, 10);
    EXPECT_EQ(p.hits, 1);
    EXPECT_TRUE(pressed.empty());
    ASSERT_EQ(ui().guiButtons().size(), 1u);
    EXPECT_EQ(ui().guiButtons()[0].caption, "Load Full");
}

TEST(UiModel, FillAmountIsClampedAndAnchoredRectsFollowTheirParents) {
    Application app;
    Image* img = nullptr;
    UiRect* inner = nullptr;
    app.registerScene(0, "UI", [&](Scene& s) {
        auto& c = s.create("Canvas");
        c.addComponent<Canvas>();
        auto& bar = s.create("bar", &c);
        bar.addComponent<UiRect>().place({0.5f, 1.0f}, {0, -60}, 600, 40);
        img = &bar.addComponent<Image>();
        inner = &s.create("fill", &bar).addComponent<UiRect>();
        inner->stretch(4);
    });
    app.start(0);
    // Values outside 0 to 1 are pulled to the nearer end, so -0.5 becomes 0 and 7 becomes 1, while
    // 0.62 is kept.
    for (float f : {-0.5f, 0.0f, 0.62f, 1.0f, 7.0f}) {
        img->setFillAmount(f);
        EXPECT_FLOAT_EQ(img->fillAmount(), std::clamp(f, 0.0f, 1.0f));
    }
    // On a 1280 by 720 screen the bar is centred on (640, 660), so it starts at (340, 640); the
    // inset of 4 on each side gives 344, 644 and 592 by 32.
    EXPECT_EQ(inner->screenRect(), (Rect{344, 644, 592, 32}));
}

TEST_F(UiFixture, ACancelledPressLetsItsButtonGoWithoutPressingIt) {
    auto& a = button("a", {0, 0, 100, 100});
    app.frame(1.0 / 60);
    ui().pointerDown({50, 50});
    app.frame(1.0 / 60);
    EXPECT_TRUE(a.getComponent<Button>()->held);
    ui().cancelPress();
    EXPECT_FALSE(a.getComponent<Button>()->held);
    // This release would have completed the press, as it is over the same button; after the cancel
    // it must have no effect.
    ui().pointerUp({50, 50});
    app.frame(1.0 / 60);
    EXPECT_TRUE(pressed.empty());
    clickAt(50, 50);  // the next whole press works as before
    EXPECT_EQ(pressed, (std::vector<std::string>{"a"}));
}

// The keyboard focus is the interface's own, without a window: it rests only on what a pointer could press,
// goes round in reading order, hands itself on when its button goes, and Enter presses as a pointer would.
TEST_F(UiFixture, TheKeyboardFocusMovesOverReachableButtonsAndSettlesEachFrame) {
    button("top", {100, 100, 100, 50});
    auto& right = button("right", {400, 110, 100, 50});
    auto& below = button("below", {100, 300, 100, 50});
    app.frame(1.0 / 60);
    KeyboardFocus& f = ui().focus();
    f.press(app);  // nothing picked: the first press only shows the focus
    app.frame(1.0 / 60);
    ASSERT_NE(f.focused(), nullptr);
    EXPECT_EQ(f.focused()->binding, "top");
    EXPECT_TRUE(pressed.empty());
    f.cycle(app, 1);
    EXPECT_EQ(f.focused()->binding, "right") << "reading order: the same row first";
    f.cycle(app, -1);
    f.move(app, 0, 1);
    EXPECT_EQ(f.focused()->binding, "below");
    f.press(app);
    app.frame(1.0 / 60);
    EXPECT_EQ(pressed, (std::vector<std::string>{"below"}));

    // Its button hidden: the nearest reachable one takes the focus at the next frame.
    below.setActive(false);
    app.frame(1.0 / 60);
    ASSERT_NE(f.focused(), nullptr);
    EXPECT_EQ(f.focused()->binding, "top");
    // Covered by a panel that came up over it: the focus goes, and Tab finds the panel's own button.
    f.focusOn(*right.getComponent<Button>());
    auto& cover = panel("cover");
    button("ok", {600, 400, 100, 50}, &cover);
    app.frame(1.0 / 60);
    EXPECT_EQ(f.focused(), nullptr);
    f.cycle(app, 1);
    ASSERT_NE(f.focused(), nullptr);
    EXPECT_EQ(f.focused()->binding, "ok");
    EXPECT_EQ(KeyboardFocus::reachable(app).size(), 1u);
}
