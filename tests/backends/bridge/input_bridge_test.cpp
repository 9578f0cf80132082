// The window's input as the engine sees it, from synthesized SDL events: no window, no devices.
#include "backends/sdl_gl/bridge/input_bridge.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/backends/bridge/bridge_support.hpp"

namespace {

using bridgetest::SceneRun;

// The event starts zeroed, so whatever is not set here reads as 0. The key is named by its
// scancode alone: keysym.sym stays 0, so a handler has to look at the scancode to know which key
// this is.
SDL_Event keyEvent(SDL_Scancode code, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Takes window pixels, not reference pixels. A `which` of 0 marks a real mouse; the finger test
// overwrites it with SDL_TOUCH_MOUSEID to get the mouse event SDL makes from a touch.
SDL_Event mouseButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// x and y are fractions of the window from 0 to 1, as SDL reports touches, so the window size is
// needed to place them. The id ties together the down, motion and up of one touch, and a caller
// must repeat it in each of them.
SDL_Event finger(float x, float y, Uint32 type, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The presses in the order they happened. Each test declares its log before its SceneRun, because
// the scene's buttons keep a pointer to it for as long as they live.
struct Pressed {
    std::vector<std::string> names;
};

// A canvas with buttons that note their presses, at reference rectangles.
struct Buttons {
    // Not owned. This pointer, not `this`, is what the button callbacks copy, so a Buttons may be
    // a local of the scene's build function and be gone before the first press.
    Pressed* log;
    eng::Scene& s;
    eng::GameObject& canvas;
    Buttons(eng::Scene& scene, Pressed* l) : log(l), s(scene), canvas(scene.create("Canvas")) {
        canvas.addComponent<eng::Canvas>();
        canvas.addComponent<eng::UiRect>().stretch();
    }
    // Places a button at (x, y) from its parent's corner, the canvas unless another parent is
    // given. Its binding is "Test." plus the name, which is what the lane and shortcut options
    // refer to.
    eng::Button& add(const std::string& name, float x, float y, float w = 100, float h = 100,
                     eng::GameObject* parent = nullptr) {
        auto& o = s.create(name, parent ? parent : &canvas);
        auto& r = o.addComponent<eng::UiRect>();
        // With both anchors on the same corner the offsets are plain coordinates: add("Play", 590,
        // 310) covers 590 to 690 by 310 to 410, so its centre is (640, 360).
        r.anchorMin = r.anchorMax = {0, 0};
        r.offsetMin = {x, y};
        r.offsetMax = {x + w, y + h};
        o.addComponent<eng::Image>();
        auto& b = o.addComponent<eng::Button>();
        b.bind("Test." + name, [l = log, name] { l->names.push_back(name); });
        return b;
    }
};

// Every step follows one order: events go to the bridge as they come, then beforeFrame passes on
// what they add up to, then the engine runs its frame. Keyboard focus moves can be checked right
// after `send`; presses and held state are checked once beforeFrame or the whole frame has run.
struct Input : ::testing::Test {
    sdlgl::InputBridge bridge;
    // The default size is the reference size, so in most tests window pixels and reference pixels
    // are the same numbers.
    void send(eng::Application& app, const SDL_Event& e, int w = 1280, int h = 720) { bridge.handle(e, app, w, h); }
    // beforeFrame has to come first, or the frame would run without the events sent since the last
    // one. Tests that look at the state between the two calls make them by hand instead.
    void frame(eng::Application& app) {
        bridge.beforeFrame(app, 1.0 / 60);
        app.frame(1.0 / 60);
    }
};

// The expected numbers follow from one scale for both axes, the smaller of w/1280 and h/720, with
// the scaled area centred in the window and the rest left as margins.
TEST(WindowToReference, FollowsTheRenderersLayoutAtAnySize) {
    struct Case {
        int w, h;
        float x, y;    // window pixels
        float rx, ry;  // reference pixels
    };
    // Two rows worked through: 2560x720 has scale min(2, 1) = 1 and a margin of (2560 - 1280) / 2
    // = 640, so window x 640 is reference x 0. 800x800 has scale min(0.625, 1.11) = 0.625, an area
    // 450 high and bars of 175, so window y 175 is reference y 0.
    const Case cases[] = {
        {1280, 720, 640, 360, 640, 360},  // the reference size itself
        {640, 360, 320, 180, 640, 360},   // half size: scaled up
        {1920, 1080, 0, 1080, 0, 720},    // full HD: corners to corners
        {2560, 720, 640, 0, 0, 0},        // twice as wide: 640 pixels of margin on the left
        {2560, 720, 0, 0, -640, 0},       // inside the margin: off the reference area
        {800, 800, 400, 175, 640, 0},     // square: bars above and below (the area is 800 x 450)
    };
    for (const Case& c : cases) {
        const eng::Vec2 r = sdlgl::windowToReference(c.x, c.y, c.w, c.h);
        EXPECT_NEAR(r.x, c.rx, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.ry, 1e-3) << c.w << "x" << c.h;
    }
}

TEST_F(Input, AClickOnAResizedWindowPressesTheButtonUnderIt) {
    Pressed pressed;
    SceneRun run([&](eng::Scene& s) {
        Buttons b(s, &pressed);
        b.add("Play", 590, 310);
    });
    // Half-size window: the button's centre (640, 360) is at (320, 180).
    send(run.app, mouseButton(320, 180, true), 640, 360);
    // The two halves of `frame` are called apart here, to show that a mouse press already counts
    // as a key press before the engine's frame starts.
    bridge.beforeFrame(run.app, 1.0 / 60);
    EXPECT_TRUE(eng::input().anyKeyDown()) << "for the frame about to run";
    run.app.frame(1.0 / 60);
    EXPECT_TRUE(eng::input().pointerHeld());
    EXPECT_NEAR(eng::input().pointer().x, 640, 1e-3);
    EXPECT_TRUE(pressed.names.empty()) << "pressed on release";
    send(run.app, mouseButton(320, 180, false), 640, 360);
    frame(run.app);
    EXPECT_EQ(pressed.names, std::vector<std::string>{"Play"});
    EXPECT_FALSE(eng::input().pointerHeld());
    // A click beside it presses nothing.
    send(run.app, mouseButton(100, 100, true), 640, 360);
    // Down and up both arrive before a single frame. At half size, window (100, 100) is reference
    // (200, 200), well outside the button, which starts at (590, 310).
    send(run.app, mouseButton(100, 100, false), 640, 360);
    frame(run.app);
    EXPECT_EQ(pressed.names.size(), 1u);
}

// Every finger presses on its own: the gas and a steering button held at once, a finger sliding off its
// button lets it go, a button two fingers touch is pressed once, and SDL's mouse made from a touch is no
// second press.
TEST_F(Input, EachFingerIsAPointerOfItsOwn) {
    Pressed pressed;
    eng::Button* gas = nullptr;
    eng::Button* left = nullptr;
    SceneRun run([&](eng::Scene& s) {
        Buttons b(s, &pressed);
        gas = &b.add("Gas", 1100, 500);
        left = &b.add("Left", 100, 500);
    });
    // Touch coordinates are fractions of the window.
    auto fingerAt = [](float x, float y, Uint32 type, SDL_FingerID id) { return finger(x / 1280, y / 720, type, id); };
    // The SDL finger ids are chosen far from 1 and 2, so the pointer ids checked below can't be
    // SDL's own passed through.
    send(run.app, fingerAt(1150, 550, SDL_FINGERDOWN, 21));
    send(run.app, fingerAt(150, 550, SDL_FINGERDOWN, 22));
    // Placed on the same button as finger 22, the way SDL would echo that touch. If it counted,
    // pointer 0 would be in the held list too and its size would be 3.
    SDL_Event fromTouch = mouseButton(150, 550, true);
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    send(run.app, fromTouch);
    frame(run.app);
    EXPECT_TRUE(gas->held);
    EXPECT_TRUE(left->held);
    const auto held = eng::input().heldPointers();
    ASSERT_EQ(held.size(), 2u) << "the fingers are pointers 1 and 2; the mouse (0) was never down";
    // Pointer ids follow the order of touching: finger 21 came first and is pointer 1, finger 22
    // is pointer 2.
    EXPECT_EQ(held[0].id, 1);
    EXPECT_NEAR(held[0].at.x, 1150, 1e-2);
    EXPECT_EQ(held[1].id, 2);
    EXPECT_NEAR(held[1].at.x, 150, 1e-2);

    // A third finger on the gas: still one press of it, held until the last finger leaves.
    send(run.app, fingerAt(1160, 560, SDL_FINGERDOWN, 23));
    frame(run.app);
    // The first finger leaves while finger 23 stays on the same button. The press is logged only
    // when the last finger on the button lifts, so the log must still be empty here.
    send(run.app, fingerAt(1150, 550, SDL_FINGERUP, 21));
    frame(run.app);
    EXPECT_TRUE(gas->held) << "the other finger on it still holds it";
    EXPECT_TRUE(pressed.names.empty());
    send(run.app, fingerAt(1160, 560, SDL_FINGERUP, 23));
    frame(run.app);
    EXPECT_FALSE(gas->held);
    EXPECT_EQ(pressed.names, std::vector<std::string>{"Gas"});
    EXPECT_TRUE(left->held) << "the steering finger is still down";

    // The steering finger slides off its button: let go, and lifted later it presses nothing.
    send(run.app, fingerAt(600, 300, SDL_FINGERMOTION, 22));
    // (600, 300) is outside Left, which covers 100 to 200 by 500 to 600. The frame has to run here
    // for the engine to see the finger off the button before it comes back.
    frame(run.app);
    EXPECT_FALSE(left->held);
    EXPECT_TRUE(eng::input().heldPointers().size() == 1u) << "the finger is still down, for dragging";
    // The finger returns to the button and lifts there. Since it had already slid off, the release
    // is no press, even though it ends on the button it started on.
    send(run.app, fingerAt(150, 550, SDL_FINGERMOTION, 22));
    send(run.app, fingerAt(150, 550, SDL_FINGERUP, 22));
    frame(run.app);
    EXPECT_EQ(pressed.names, std::vector<std::string>{"Gas"});
    EXPECT_TRUE(eng::input().heldPointers().empty());

    // A finger and the mouse at once, each on its own button.
    send(run.app, fingerAt(1150, 550, SDL_FINGERDOWN, 24));
    // This event keeps `which` at 0, so it is a real mouse and holds its button as pointer 0, next
    // to the finger.
    send(run.app, mouseButton(150, 550, true));
    frame(run.app);
    EXPECT_TRUE(gas->held && left->held);
    // The mouse is released before the finger, and both before one frame; the log then reads Left
    // before Gas.
    send(run.app, mouseButton(150, 550, false));
    send(run.app, fingerAt(1150, 550, SDL_FINGERUP, 24));
    frame(run.app);
    EXPECT_EQ(pressed.names, (std::vector<std::string>{"Gas", "Left", "Gas"}));
}

TEST_F(Input, ArrowsAndWasdAreTheDrivingKeysWhileHeld) {
    SceneRun run([](eng::Scene&) {});
    send(run.app, keyEvent(SDL_SCANCODE_UP, true));
    send(run.app, keyEvent(SDL_SCANCODE_A, true));
    bridge.beforeFrame(run.app, 1.0 / 60);
    EXPECT_TRUE(eng::input().anyKeyDown());
    run.app.frame(1.0 / 60);
    // Fields left out of the braces keep their defaults, so the comparison also fails if a
    // direction nobody asked for is set.
    EXPECT_EQ(eng::input().drive(eng::DriveSeat::Player), (eng::DriveCommand{.up = true, .left = true}));
    // A key held down repeats: still held, but no new key press.
    send(run.app, keyEvent(SDL_SCANCODE_UP, true, true));
    // Looks between the two halves of a frame, since anyKeyDown is about new presses and is
    // checked for the frame about to run.
    bridge.beforeFrame(run.app, 1.0 / 60);
    EXPECT_FALSE(eng::input().anyKeyDown());
    run.app.frame(1.0 / 60);
    // The Up arrow itself is never released in this test, yet `up` is expected to be gone below: a
    // direction is one state shared by its two keys, and letting go of either ends it.
    send(run.app, keyEvent(SDL_SCANCODE_W, false));  // the other key of the same direction
    send(run.app, keyEvent(SDL_SCANCODE_A, false));
    send(run.app, keyEvent(SDL_SCANCODE_S, true));
    send(run.app, keyEvent(SDL_SCANCODE_RIGHT, true));
    frame(run.app);
    EXPECT_EQ(eng::input().drive(eng::DriveSeat::Player), (eng::DriveCommand{.down = true, .right = true}));
}

TEST_F(Input, EscapeIsTheBackKeyWhileHeld) {
    SceneRun run([](eng::Scene&) {});
    send(run.app, keyEvent(SDL_SCANCODE_ESCAPE, true));
    frame(run.app);
    EXPECT_TRUE(eng::input().backKey());
    // A repeat event must not end the held state, and no key-up is needed between the two checks:
    // backKey tells that the key is down, not that it was just pressed.
    send(run.app, keyEvent(SDL_SCANCODE_ESCAPE, true, true));
    frame(run.app);
    EXPECT_TRUE(eng::input().backKey());
    send(run.app, keyEvent(SDL_SCANCODE_ESCAPE, false));
    frame(run.app);
    EXPECT_FALSE(eng::input().backKey());
}

TEST_F(Input, QAndETiltLikeAHandNotAJump) {
    SceneRun run([](eng::Scene&) {});
    send(run.app, keyEvent(SDL_SCANCODE_E, true));
    frame(run.app);
    // One frame is 1/60 s, so this is the first small step of the tilt. The upper bound of 0.2
    // fails if the key jumps straight to the full 0.55.
    const float first = eng::input().acceleration().x;
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 0.2f);
    // Sixty frames are one second, enough to reach the end of the tilt and stay there.
    for (int i = 0; i < 60; ++i) frame(run.app);
    const eng::Vec3 a = eng::input().acceleration();
    EXPECT_NEAR(a.x, 0.55f, 1e-3) << "tilted right, as far as it goes";
    // The vector is turned, not just pushed sideways: with x at 0.55, z has to be about -0.835,
    // since 0.3025 + 0.6975 = 1.
    EXPECT_NEAR(a.x * a.x + a.z * a.z, 1, 1e-3) << "still gravity's length";
    send(run.app, keyEvent(SDL_SCANCODE_E, false));
    send(run.app, keyEvent(SDL_SCANCODE_Q, true));
    // The same second now has to cover the whole swing from 0.55 to -0.55, twice the way from
    // flat.
    for (int i = 0; i < 60; ++i) frame(run.app);
    EXPECT_NEAR(eng::input().acceleration().x, -0.55f, 1e-3);
    send(run.app, keyEvent(SDL_SCANCODE_Q, false));
    for (int i = 0; i < 60; ++i) frame(run.app);
    EXPECT_NEAR(eng::input().acceleration().x, 0, 1e-3);
    EXPECT_NEAR(eng::input().acceleration().z, -1, 1e-3) << "back to lying flat";
}

TEST_F(Input, LaneKeysPressTheShownLaneButtonsOnlyWhenNothingCoversThem) {
    Pressed pressed;
    eng::GameObject* cover = nullptr;
    eng::GameObject* lanes = nullptr;
    sdlgl::InputOptions o;
    // These must match the names Buttons::add builds, "Test." plus the button's name. The keys
    // look for a button by its binding, not by its place on the screen.
    o.laneLeftBinding = "Test.Left";
    o.laneRightBinding = "Test.Right";
    // Options are given at construction, so this test has a bridge of its own and leaves the
    // fixture's alone. That is why it needs `step` in place of `frame`, which would drive the
    // other bridge.
    sdlgl::InputBridge lanesBridge(o);
    SceneRun run([&](eng::Scene& s) {
        Buttons b(s, &pressed);
        lanes = &s.create("Lanes", &b.canvas);
        lanes->addComponent<eng::UiRect>().stretch();
        b.add("Left", 20, 300, 100, 100, lanes);
        b.add("Right", 1160, 300, 100, 100, lanes);
        // Created after the lanes under the same canvas, so once active it lies over them. It
        // starts inactive so that the first two key presses reach the buttons.
        cover = &s.create("Pause", &b.canvas);
        cover->addComponent<eng::UiRect>().stretch();
        cover->addComponent<eng::Image>();
        cover->setActive(false);
    });
    auto step = [&] {
        lanesBridge.beforeFrame(run.app, 1.0 / 60);
        run.app.frame(1.0 / 60);
    };
    lanesBridge.handle(keyEvent(SDL_SCANCODE_Z, true), run.app, 1280, 720);
    step();
    lanesBridge.handle(keyEvent(SDL_SCANCODE_PERIOD, true), run.app, 1280, 720);
    step();
    EXPECT_EQ(pressed.names, (std::vector<std::string>{"Left", "Right"}));
    cover->setActive(true);  // a panel over everything: no shortcut reaches what it covers
    lanesBridge.handle(keyEvent(SDL_SCANCODE_X, true), run.app, 1280, 720);
    step();
    cover->setActive(false);
    lanes->setActive(false);  // a level without lanes
    // X goes down again without a key-up, but the event is not marked as a repeat, so it counts as
    // a new press. What stops it this time is the inactive lane buttons.
    lanesBridge.handle(keyEvent(SDL_SCANCODE_X, true), run.app, 1280, 720);
    step();
    // Still the two presses from the start, so one check covers both the covered and the hidden
    // case.
    EXPECT_EQ(pressed.names.size(), 2u);
}

TEST_F(Input, ShortcutKeysPressTheirBindingsButtonOncePerPress) {
    Pressed pressed;
    sdlgl::InputOptions o;
    // Ties a scancode to a binding name; the button added below as "Pause" gets exactly that
    // binding.
    o.shortcuts = {{SDL_SCANCODE_P, "Test.Pause"}};
    sdlgl::InputBridge keys(o);
    SceneRun run([&](eng::Scene& s) {
        Buttons b(s, &pressed);
        b.add("Pause", 1160, 20);
    });
    auto step = [&] {
        keys.beforeFrame(run.app, 1.0 / 60);
        run.app.frame(1.0 / 60);
    };
    keys.handle(keyEvent(SDL_SCANCODE_P, true), run.app, 1280, 720);
    keys.handle(keyEvent(SDL_SCANCODE_P, true, true), run.app, 1280, 720);  // held: repeats press nothing
    // The first step carries out the press. The second shows that nothing of it is left over to
    // press again.
    step();
    step();
    EXPECT_EQ(pressed.names, std::vector<std::string>{"Pause"});
}

TEST_F(Input, TheKeyboardFocusMovesOverWhatCanBePressedAndEnterPressesIt) {
    Pressed pressed;
    eng::Button* locked = nullptr;
    SceneRun run([&](eng::Scene& s) {
        Buttons b(s, &pressed);
        b.add("Play", 100, 100);
        b.add("Settings", 100, 250);
        // The buttons form a square: Play and Level2 above, Settings and Quit below. Locking
        // Level2 leaves a gap that both Tab and the Up arrow have to get across.
        locked = &b.add("Level2", 300, 100);
        locked->interactable = false;
        b.add("Quit", 300, 250);
    });
    // While this answers false, the arrow keys move the focus; when it answers true, they drive.
    bridge.driving = [](eng::Application&) { return false; };
    send(run.app, keyEvent(SDL_SCANCODE_TAB, true));
    // No frame has run since the Tab: the focus moves inside the event itself. focused() is a
    // pointer and may be null, so a failed move would crash here and not just fail the check.
    EXPECT_EQ(eng::ui().focus().focused()->gameObject().name(), "Play");
    send(run.app, keyEvent(SDL_SCANCODE_TAB, true));
    EXPECT_EQ(eng::ui().focus().focused()->gameObject().name(), "Settings") << "the locked button is skipped";
    send(run.app, keyEvent(SDL_SCANCODE_RIGHT, true));
    EXPECT_EQ(eng::ui().focus().focused()->gameObject().name(), "Quit");
    send(run.app, keyEvent(SDL_SCANCODE_UP, true));
    EXPECT_EQ(eng::ui().focus().focused()->gameObject().name(), "Play") << "nothing pressable straight up: the nearest above";
    send(run.app, keyEvent(SDL_SCANCODE_TAB, true, false, KMOD_LSHIFT));
    EXPECT_EQ(eng::ui().focus().focused()->gameObject().name(), "Quit") << "Shift+Tab goes back round";
    send(run.app, keyEvent(SDL_SCANCODE_RETURN, true));
    // Enter, unlike the moves, needs a frame before its press shows in the log.
    frame(run.app);
    EXPECT_EQ(pressed.names, std::vector<std::string>{"Quit"});
    // While driving, the arrows drive and leave the focus alone.
    bridge.driving = [](eng::Application&) { return true; };
    send(run.app, keyEvent(SDL_SCANCODE_LEFT, true));
    EXPECT_EQ(eng::ui().focus().focused()->gameObject().name(), "Quit");
    // A mouse press takes the ring away.
    send(run.app, mouseButton(10, 10, true));
    // (10, 10) is on no button, so it is the mouse press itself that clears the focus, not a press
    // on something else.
    EXPECT_EQ(eng::ui().focus().focused(), nullptr);
}

TEST_F(Input, OnlyTheTopmostPanelsButtonsKeepTheFocus) {
    Pressed pressed;
    eng::GameObject* prompt = nullptr;
    eng::Button* behind = nullptr;
    SceneRun run([&](eng::Scene& s) {
        Buttons b(s, &pressed);
        // Made before Play but lying below it. The second Tab is expected to land here, so Tab
        // follows the places on the screen and not the order of creation.
        behind = &b.add("Settings", 100, 250);
        b.add("Play", 100, 100);
        // A prompt over everything: a cover that takes every press, with its own two buttons.
        prompt = &s.create("Prompt", &b.canvas);
        prompt->addComponent<eng::UiRect>().stretch();
        prompt->addComponent<eng::Image>();
        b.add("No", 700, 300, 100, 100, prompt);
        b.add("Yes", 400, 300, 100, 100, prompt);
        prompt->setActive(false);
    });
    bridge.driving = [](eng::Application&) { return false; };
    send(run.app, keyEvent(SDL_SCANCODE_TAB, true));
    send(run.app, keyEvent(SDL_SCANCODE_TAB, true));
    ASSERT_EQ(eng::ui().focus().focused(), behind);
    prompt->setActive(true);
    // The focus is checked against what now covers it during the frame; showing the prompt alone
    // does not move it.
    frame(run.app);
    // The covered button gives the focus up; Enter then only shows it, on the prompt, pressing nothing.
    EXPECT_EQ(eng::ui().focus().focused(), nullptr);
    send(run.app, keyEvent(SDL_SCANCODE_RETURN, true));
    frame(run.app);
    ASSERT_NE(eng::ui().focus().focused(), nullptr);
    EXPECT_EQ(eng::ui().focus().focused()->gameObject().parent(), prompt);
    // Three Tabs over two buttons are enough to go round the end of the prompt's list, where a
    // slip to the buttons behind would show.
    for (int i = 0; i < 3; ++i) {
        send(run.app, keyEvent(SDL_SCANCODE_TAB, true));
        EXPECT_EQ(eng::ui().focus().focused()->gameObject().parent(), prompt) << "Tab stays on the prompt";
    }
    prompt->setActive(false);
    frame(run.app);
    ASSERT_NE(eng::ui().focus().focused(), nullptr);
    // Whichever prompt button had the focus, Settings is nearer: the prompt's buttons are centred
    // at y 350, Settings at y 300 and Play at y 150, the last two in the same column.
    EXPECT_EQ(eng::ui().focus().focused()->gameObject().name(), "Settings") << "back to the nearest one beneath";
    // With nothing left to press, the ring goes.
    behind->gameObject().parent()->setActive(false);
    frame(run.app);
    EXPECT_EQ(eng::ui().focus().focused(), nullptr);
    EXPECT_TRUE(pressed.names.empty());
}

TEST_F(Input, LeftAndRightStepAScreensChoiceAndTheFocusStaysPut) {
    Pressed pressed;
    eng::Button *select1 = nullptr, *select2 = nullptr, *arrow = nullptr;
    SceneRun run([&](eng::Scene& s) {
        Buttons b(s, &pressed);
        select1 = &b.add("Select1", 100, 300);
        // On the very same rectangle as Select1 but inactive, so at any time just one of the two
        // is there to take the focus.
        select2 = &b.add("Select2", 100, 300);
        select2->gameObject().setActive(false);
        arrow = &b.add("Right", 1000, 300);
        // Like the showcase's arrow: the next choice's button takes the place of this one's.
        arrow->onClick = [&, l = &pressed] {
            l->names.push_back("Right");
            select1->gameObject().setActive(false);
            select2->gameObject().setActive(true);
        };
    });
    bridge.driving = [](eng::Application&) { return false; };
    // Gets the direction, positive for Right, and returns the button that the key should press, or
    // null to let the key move the focus as usual.
    bridge.sideStep = [&](eng::Application&, int dx) { return dx > 0 ? arrow : nullptr; };
    send(run.app, keyEvent(SDL_SCANCODE_TAB, true));
    ASSERT_EQ(eng::ui().focus().focused(), select1);
    send(run.app, keyEvent(SDL_SCANCODE_RIGHT, true));
    EXPECT_EQ(eng::ui().focus().focused(), select1) << "the key pressed the arrow instead of moving the focus";
    // The arrow's press, and with it the swap of the two buttons, happens in these frames. Select1
    // goes inactive while it has the focus, and the focus passes to the button on the same spot.
    frame(run.app);
    frame(run.app);
    EXPECT_EQ(pressed.names, std::vector<std::string>{"Right"});
    EXPECT_EQ(eng::ui().focus().focused(), select2) << "the focus stays in its place, on the button now there";
    // No step that way: Left moves the focus as before (nothing lies to the left here).
    send(run.app, keyEvent(SDL_SCANCODE_LEFT, true));
    EXPECT_EQ(eng::ui().focus().focused(), select2);
    send(run.app, keyEvent(SDL_SCANCODE_RETURN, true));
    frame(run.app);
    EXPECT_EQ(pressed.names, (std::vector<std::string>{"Right", "Select2"}));
}

TEST_F(Input, LosingTheFocusLetsGoOfEverythingAndTellsTheGame) {
    Pressed pressed;
    int lost = 0;
    SceneRun run([&](eng::Scene& s) {
        Buttons b(s, &pressed);
        b.add("Pause", 590, 310);
    });
    // Captures the counter by reference, to tell both when the game is told and that it is told
    // just once.
    bridge.onFocusLost = [&](eng::Application&) { ++lost; };
    send(run.app, keyEvent(SDL_SCANCODE_UP, true));
    send(run.app, mouseButton(640, 360, true));
    frame(run.app);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Neither the arrow key nor the mouse button gets a release event before this, so the empty
    // drive command and the free pointer below can only come from the lost focus.
    send(run.app, e);
    EXPECT_EQ(lost, 0) << "told before the next frame, not inside the event";
    frame(run.app);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(eng::input().drive(eng::DriveSeat::Player), eng::DriveCommand{});
    EXPECT_FALSE(eng::input().pointerHeld());
    // The button held when the window went is not pressed by the release that comes later.
    send(run.app, mouseButton(640, 360, false));
    // The release lands on the button's centre, where the press began, but that press was dropped
    // with the focus, so there is nothing for it to complete.
    frame(run.app);
    EXPECT_TRUE(pressed.names.empty());
}

TEST_F(Input, WhileAFullScreenAdIsUpEnterAndEscapeCloseIt) {
    SceneRun run([](eng::Scene&) {});
    std::vector<eng::Vec2> clicks;
    // Notes each point it is asked about and returns true to claim it, standing in for an ad that
    // covers the whole screen.
    run.app.system<eng::UiSystem>()->setBlocker([&](eng::Vec2 p) {
        clicks.push_back(p);
        return true;
    });
    // A point here means that an ad is up, and says where its close button is in reference pixels.
    // The keys are turned into clicks at that point.
    bridge.adCloseButton = [](eng::Application&) { return std::optional<eng::Vec2>(eng::Vec2{1232, 48}); };
    send(run.app, keyEvent(SDL_SCANCODE_ESCAPE, true));
    frame(run.app);
    EXPECT_FALSE(eng::input().backKey()) << "the press closed the ad and did nothing else";
    send(run.app, keyEvent(SDL_SCANCODE_RETURN, true));
    frame(run.app);
    // Two key presses, two clicks: neither key clicks again by itself on a later frame.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], (eng::Vec2{1232, 48}));
}

}  // namespace
