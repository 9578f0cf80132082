// Level set-up: the truck and camera rig on the level's spawn marker, the chosen truck body, the level's
// cargo one second in, and the steering-scheme button with the menu's choice applied at start.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/level/car_selection.hpp"
#include "game/level/control_choice.hpp"
#include "game/level/control_main.hpp"
#include "game/level/luggage_controller.hpp"
#include "game/level/player_spawns_point.hpp"
#include "level_test_support.hpp"
#include "packages/vehicle/truck_controller.hpp"

using namespace eng;
using leveltest::kFrame;
using leveltest::oneErrorNaming;

namespace {

// A gameplay scene with the set-up scripts: ten markers with distinct poses, a truck with three bodies
// and ten hidden cargo sets, a camera rig, and the three steering buttons stacked on one spot.
struct SetupScene {
    // The raw pointers below own nothing. They are filled while the scene is built and point into
    // objects held by this application, so they must not be used once it is gone.
    Application app;
    GameObject* truck = nullptr;
    GameObject* rig = nullptr;
    std::vector<GameObject*> markers, bodies, cargo;
    GameObject *touchBtn = nullptr, *steerBtn = nullptr, *tiltBtn = nullptr;
    vehicle::TruckController* controller = nullptr;
    ControlMain* controls = nullptr;
    PlayerSpawnsPoint* spawns = nullptr;
    CarSelection* cars = nullptr;
    luggageController* luggage = nullptr;

    // All three scheme buttons share this rectangle, so a press at its centre, (1160, 460),
    // reaches whichever button is active at that moment.
    static constexpr Rect kSchemeButton{1100, 400, 120, 120};

    struct Options {
        // The defaults describe a complete scene, and a test overrides only what it is about.
        // Designated initialisers must follow the declaration order, so reordering these members
        // breaks the callers that name several of them.
        int level = 1, car = 1, control = 0;
        std::size_t markers = 10, cargoSets = 10;
        bool withController = true, withCam = true, withChoice = true;
    };

    // Builds and starts the scene but runs no frame. A test can therefore still alter the objects
    // or take a log position before the scripts act in the first frame, which it must run itself.
    explicit SetupScene(Options o) {
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();  // the truck's controller drives its body
        // The statics are reset by the new run; the menu's choices come after.
        MainMenu::levelNo = o.level;
        MainMenu::carNumber = o.car;
        MainMenu::controlNo = o.control;
        // The builder captures this, and so do the button handlers inside it, so a SetupScene must
        // stay at its address while the application can call them. The options are captured by
        // copy.
        app.registerScene(scenes::GameplayScene, "GameplayScene", [this, o](Scene& s) {
            auto& canvas = s.create("Canvas");
            canvas.addComponent<Canvas>();
            for (std::size_t i = 0; i < o.markers; ++i) {
                auto& m = s.create("spawn" + std::to_string(i));
                const float f = static_cast<float>(i);
                // Each marker differs from the others in x, z and yaw, so a wrong index cannot
                // pass unnoticed. Marker 3, for example, stands at (31, 1.5, -9) with a yaw of 95
                // degrees, and even marker 0 is not at the origin or unrotated.
                m.transform().setPosition({10 * f + 1, 0.5f * f, -3 * f});
                m.transform().setRotation(Quat::euler(0, 30 * f + 5, 0));
                markers.push_back(&m);
            }
            truck = &s.create("Truck");
            // The markers' x runs from 1 to 91, so an x of -50 shows that the truck was never
            // placed.
            truck->transform().setPosition({-50, 1, 7});
            for (int i = 1; i <= 3; ++i) bodies.push_back(&s.create("body" + std::to_string(i), truck));
            for (std::size_t i = 0; i < o.cargoSets; ++i) {
                auto& c = s.create("cargo" + std::to_string(i), truck);
                // The sets start hidden, so one that is active later must have been shown by a
                // script.
                c.setActive(false);
                cargo.push_back(&c);
            }
            if (o.withController) {
                controller = &truck->addComponent<vehicle::TruckController>();
                controller->accelerometerSteering = true;  // the scene's own scheme: tilt
            }
            controls = &truck->addComponent<ControlMain>();
            if (o.withChoice) truck->addComponent<ControlChoice>();
            touchBtn = &leveltest::makeButton(s, canvas, "touchBtn", kSchemeButton);
            steerBtn = &leveltest::makeButton(s, canvas, "SteerBtn", kSchemeButton);
            tiltBtn = &leveltest::makeButton(s, canvas, "tiltBtn", kSchemeButton);
            steerBtn->setActive(false);
            tiltBtn->setActive(false);  // the scene shows the touch button, to go on from tilt
            touchBtn->getComponent<Button>()->bind("ControlMain.touch", [this] { controls->touch(); });
            steerBtn->getComponent<Button>()->bind("ControlMain.steer", [this] { controls->steer(); });
            tiltBtn->getComponent<Button>()->bind("ControlMain.Tilt", [this] { controls->Tilt(); });
            controls->touchBtn = touchBtn;
            controls->SteerBtn = steerBtn;
            controls->tiltBtn = tiltBtn;

            rig = &s.create("CameraRig");
            // This x differs from the truck's start as well as from the markers, so a rig left
            // alone can be told from one moved to either.
            rig->transform().setPosition({-60, 5, 7});
            auto& setup = s.create("LevelSetup");
            spawns = &setup.addComponent<PlayerSpawnsPoint>();
            spawns->Player = truck;
            // When left out, the reference stays unset although the rig exists, so a test can
            // still check that the rig did not move.
            if (o.withCam) spawns->cam = rig;
            for (GameObject* m : markers) spawns->spawnPoints.push_back(m);
            cars = &setup.addComponent<CarSelection>();
            cars->body1 = bodies[0];
            cars->body2 = bodies[1];
            cars->body3 = bodies[2];
            luggage = &setup.addComponent<luggageController>();
            for (GameObject* c : cargo) luggage->samaan.push_back(c);
        });
        // Starting runs the builder, so the pointers above are set when the constructor returns.
        app.start(scenes::GameplayScene);
    }

    // Reads each object's own active flag, in the order of the given list, so the result can be
    // compared with a table row.
    std::vector<bool> shown(const std::vector<GameObject*>& objs) const {
        std::vector<bool> v;
        for (GameObject* g : objs) v.push_back(g->activeSelf());
        return v;
    }
    // The order is touch, steer, tilt, and the expected lists in the tests depend on it.
    std::vector<bool> buttons() const {
        return {touchBtn->activeSelf(), steerBtn->activeSelf(), tiltBtn->activeSelf()};
    }
};

// Compares the position and the yaw only, which is enough because the markers are turned about the
// y axis alone. The tolerances absorb float rounding in the transforms and in the conversion to
// Euler angles.
void expectPose(const GameObject& o, const GameObject& marker) {
    const Vec3 p = o.transform().position(), m = marker.transform().position();
    EXPECT_NEAR(p.x, m.x, 1e-4);
    EXPECT_NEAR(p.y, m.y, 1e-4);
    EXPECT_NEAR(p.z, m.z, 1e-4);
    EXPECT_NEAR(o.transform().rotation().eulerAngles().y, marker.transform().rotation().eulerAngles().y,
                1e-3);
}

}  // namespace

// Level n belongs to marker n - 1: level 1 goes to marker 0 at (1, 0, 0), level 10 to marker 9 at
// (91, 4.5, -27). Each pass builds a fresh scene, so no pose carries over from the level before.
TEST(LevelSetup, EveryLevelPutsTruckAndCameraRigOnItsOwnMarker) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        SetupScene s({.level = level});
        s.app.frame(kFrame);
        expectPose(*s.truck, *s.markers[static_cast<std::size_t>(level - 1)]);
        expectPose(*s.rig, *s.markers[static_cast<std::size_t>(level - 1)]);
        EXPECT_EQ(s.app.faultCount(), 0u);
    }
}

TEST(LevelSetup, ALevelWithoutMarkerMovesNothingAndAMissingRigLeavesTheTruckPlaced) {
    struct Case {
        const char* what;
        SetupScene::Options options;
        bool truckMoved;
        const char* field;
        const char* index;
    };
    // Level 0 gives index -1, and level 10 with nine markers gives index 9, one past the last. The
    // third case has a valid marker but no rig reference, so the truck is placed before the fault
    // arises.
    const Case cases[] = {
        {"free mode before any level", {.level = 0}, false, "spawnPoints", "index -1 is before"},
        {"a level beyond the array", {.level = 10, .markers = 9}, false, "spawnPoints", "index 9"},
        {"no camera rig", {.level = 4, .withCam = false}, true, "cam", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupScene s(c.options);
        // Taken between start and the first frame, so the error the spawn script raises in that
        // frame is counted.
        const auto seq = s.app.log().nextSeq();
        s.app.frame(kFrame);
        EXPECT_TRUE(oneErrorNaming(s.app, seq, {"PlayerSpawnsPoint", "LevelSetup", c.field, c.index}));
        if (c.truckMoved) {
            // Level 4 stands on marker 3.
            expectPose(*s.truck, *s.markers[3]);
        } else {
            EXPECT_FLOAT_EQ(s.truck->transform().position().x, -50);
        }
        EXPECT_FLOAT_EQ(s.rig->transform().position().x, -60);  // the rig is never placed without a marker
    }
}

TEST(LevelSetup, OnlyTheChosenTruckBodyIsShown) {
    struct Case {
        int car;
        std::vector<bool> shown;
    };
    // The bodies are created active, so a row of three false values proves that the script hid
    // them and not merely that it showed none.
    const Case cases[] = {{1, {true, false, false}},  {2, {false, true, false}},
                          {3, {false, false, true}},  {0, {false, false, false}},
                          {4, {false, false, false}}, {-1, {false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car);
        SetupScene s({.car = c.car});
        s.app.frame(kFrame);
        EXPECT_EQ(s.shown(s.bodies), c.shown);
        EXPECT_EQ(s.app.faultCount(), 0u);  // an unknown truck number is no fault
    }
}

TEST(LevelSetup, AMissingBodyStopsTheSelectionWhereItStands) {
    SetupScene s({.car = 1});
    s.app.frame(kFrame);
    EXPECT_TRUE(s.bodies[0]->activeSelf());
    // Car 1 left body3 hidden. Showing it by hand makes it a witness: a selection that got as far
    // as body3 would hide it again.
    s.bodies[2]->setActive(true);
    s.bodies[1]->destroy();  // body2 now reads as destroyed
    const auto seq = s.app.log().nextSeq();
    // The selection is called directly, outside a frame, so the guard stands in for the engine: it
    // turns the fault into a logged error under the script's name instead of letting it end the
    // test.
    s.app.guard(s.cars, "start", [&] { s.cars->selectCars(); });
    EXPECT_TRUE(oneErrorNaming(s.app, seq, {"body2", "destroyed"}));
    EXPECT_FALSE(s.bodies[0]->activeSelf());  // hidden before the fault, and not shown again
    EXPECT_TRUE(s.bodies[2]->activeSelf());   // never reached
}

TEST(LevelSetup, TheLevelsCargoSetAppearsAfterOneSecondOfGameTimeAndOnlyThatSet) {
    for (int level : {1, 6, 10}) {
        SCOPED_TRACE(level);
        SetupScene s({.level = level});
        s.app.frame(kFrame);
        EXPECT_EQ(s.shown(s.cargo), std::vector<bool>(10, false));
        // After this, 0.95 seconds have passed since the first frame, just short of the delay. The
        // next 0.1 brings it to 1.05, so the set must appear between the two checks.
        leveltest::runFor(s.app, 0.95);
        EXPECT_EQ(s.shown(s.cargo), std::vector<bool>(10, false));
        leveltest::runFor(s.app, 0.1);
        std::vector<bool> want(10, false);
        want[static_cast<std::size_t>(level - 1)] = true;
        EXPECT_EQ(s.shown(s.cargo), want);
    }
}

TEST(LevelSetup, AStopOfTimeDuringTheFirstSecondDelaysTheCargo) {
    SetupScene s({.level = 2});
    s.app.frame(kFrame);
    leveltest::runFor(s.app, 0.5);
    s.app.setTimeScale(0);
    // runFor counts unscaled time, so it ends even with game time stopped. These ten seconds add
    // nothing to the cargo's wait.
    leveltest::runFor(s.app, 10);
    EXPECT_FALSE(s.cargo[1]->activeSelf());
    s.app.setTimeScale(1);
    // Game time since the first frame is now 0.5 + 0.4 = 0.9 seconds, still too early. The 0.15
    // that follows makes it 1.05.
    leveltest::runFor(s.app, 0.4);
    EXPECT_FALSE(s.cargo[1]->activeSelf());
    leveltest::runFor(s.app, 0.15);
    EXPECT_TRUE(s.cargo[1]->activeSelf());
}

TEST(LevelSetup, ALevelWithoutCargoSetShowsNothingAndSaysSo) {
    // Level 0 asks for index -1, and level 10 with nine sets asks for index 9, one past the end.
    for (auto [level, sets, index] : {std::tuple{0, 10, "index -1"}, std::tuple{10, 9, "index 9"}}) {
        SCOPED_TRACE(level);
        SetupScene s({.level = level, .markers = 10, .cargoSets = static_cast<std::size_t>(sets)});
        s.app.frame(kFrame);
        // Taken after the first frame on purpose: at level 0 the spawn script has already logged
        // its own index error there, and counting it would make two errors instead of one.
        const auto seq = s.app.log().nextSeq();
        leveltest::runFor(s.app, 1.1);
        EXPECT_TRUE(oneErrorNaming(s.app, seq, {"luggageController", "routine", "samaan", index}));
        for (GameObject* c : s.cargo) EXPECT_FALSE(c->activeSelf());
    }
}

TEST(LevelSetup, EachSchemeOperationShowsTheNextSchemesButtonAndSetsBothSwitches) {
    struct Case {
        const char* op;
        void (ControlMain::*fn)();
        std::vector<bool> buttons;  // touch, steer, tilt
        bool wheel, accelerometer;
    };
    // The button left showing is the one for the scheme that comes next: steer leads to tilt, Tilt
    // to touch, and touch to steer. Touch steering is the state with both switches off.
    const Case cases[] = {
        {"steer", &ControlMain::steer, {false, false, true}, true, false},
        {"Tilt", &ControlMain::Tilt, {true, false, false}, false, true},
        {"touch", &ControlMain::touch, {false, true, false}, false, false},
    };
    SetupScene s({});
    s.app.frame(kFrame);
    // From every earlier scheme, and again from itself: the result depends on the operation only.
    for (const Case& before : cases)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(before.op) + " then " + c.op);
            (s.controls->*before.fn)();
            (s.controls->*c.fn)();
            EXPECT_EQ(s.buttons(), c.buttons);
            EXPECT_EQ(s.controller->steeringWheelMode, c.wheel);
            EXPECT_EQ(s.controller->accelerometerSteering, c.accelerometer);
        }
}

TEST(LevelSetup, PressingTheOneShownSchemeButtonCyclesWheelTiltTouch) {
    SetupScene s({});
    s.app.frame(kFrame);
    const Vec2 spot = SetupScene::kSchemeButton.center();
    // The scene starts in tilt with the touch button shown; ControlMain itself changed nothing.
    EXPECT_EQ(s.buttons(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(s.controller->accelerometerSteering);
    struct Step {
        bool wheel, accelerometer;
        std::vector<bool> buttons;
    };
    // The fourth row repeats the first, which shows that the cycle closes after three presses.
    const Step cycle[] = {{false, false, {false, true, false}},   // touch pressed: touch in force
                          {true, false, {false, false, true}},    // steer pressed: wheel
                          {false, true, {true, false, false}},    // Tilt pressed: tilt
                          {false, false, {false, true, false}}};  // and round again
    for (const Step& st : cycle) {
        // The same spot is pressed each time. Were two buttons active at once, or the wrong one,
        // the press would not lead to the expected next scheme.
        leveltest::press(s.app, spot);
        EXPECT_EQ(s.buttons(), st.buttons);
        EXPECT_EQ(s.controller->steeringWheelMode, st.wheel);
        EXPECT_EQ(s.controller->accelerometerSteering, st.accelerometer);
    }
    EXPECT_EQ(s.app.faultCount(), 0u);
}

TEST(LevelSetup, ASchemeSwitchWithoutVehicleControllerKeepsTheButtonsItSet) {
    SetupScene s({.withController = false});
    s.app.frame(kFrame);
    // The missing controller is noticed only when a scheme is switched, so the log position is
    // taken just before the press. The error names the button because the operation runs inside
    // its handler.
    const auto seq = s.app.log().nextSeq();
    leveltest::press(s.app, SetupScene::kSchemeButton.center());  // the touch button
    EXPECT_TRUE(oneErrorNaming(
        s.app, seq, {"Canvas/touchBtn", "button", "vehicle::TruckController", "no vehicle controller"}));
    // The buttons are switched before the controller is looked up, so the change from touch to
    // steer stays although the operation then fails.
    EXPECT_EQ(s.buttons(), (std::vector<bool>{false, true, false}));
}

TEST(LevelSetup, TheMenusControlChoiceIsInForceFromTheFirstFrame) {
    struct Case {
        int controlNo;
        std::vector<bool> buttons;
        bool wheel, accelerometer;
    };
    const Case cases[] = {
        {0, {true, false, false}, false, true},   // no choice in this run: the scene's own setting
        {1, {false, false, true}, true, false},   // as if steer had been pressed
        {2, {true, false, false}, false, true},   // Tilt
        {3, {false, true, false}, false, false},  // touch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlNo);
        SetupScene s({.control = c.controlNo});
        // Both switches on is a state that none of the three schemes produces. It is set before
        // the first frame, when the menu's choice is applied.
        s.controller->steeringWheelMode = true;  // make the scene's own setting unlike any scheme's
        s.controller->accelerometerSteering = true;
        s.app.frame(kFrame);
        EXPECT_EQ(s.buttons(), c.buttons);
        // With no choice made, both hand-set switches must survive, so the wheel and accelerometer
        // values of that row are not used.
        if (c.controlNo == 0) {
            EXPECT_TRUE(s.controller->steeringWheelMode);
            EXPECT_TRUE(s.controller->accelerometerSteering);
        } else {
            EXPECT_EQ(s.controller->steeringWheelMode, c.wheel);
            EXPECT_EQ(s.controller->accelerometerSteering, c.accelerometer);
        }
        EXPECT_EQ(s.app.faultCount(), 0u);
    }
}

TEST(LevelSetup, AControlChoiceWithoutSchemeSwitchIsAFault) {
    Application app;
    installEngineSystems(app);
    // As in SetupScene, the choice is set after the application exists, because a new run resets
    // the menu's statics.
    MainMenu::controlNo = 2;
    // The truck gets the choice script alone, without the ControlMain that a non-zero choice has
    // to call.
    app.registerScene(2, "G", [](Scene& s) { s.create("Truck").addComponent<ControlChoice>(); });
    app.start(2);
    const auto seq = app.log().nextSeq();
    app.frame(kFrame);
    EXPECT_TRUE(oneErrorNaming(app, seq, {"ControlChoice", "Truck", "start", "ControlMain"}));
}
