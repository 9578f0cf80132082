// The gameplay interface: every widget the scene builder wires, the state the level starts in, the
// covering panels that take every press, the complete panel above the fail panel, the panel scripts
// placed on the panels, and the steering controls that follow the truck's scheme.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "content/gameplay_ui.hpp"
#include "content/ui/scene_rig.hpp"
#include "content/ui/steering_view.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace {

// Builds the interface in a scene of its own and records which buttons a press reaches. The
// widgets in g are filled in while the scene is built, so tests call open() before touching them.
struct GameplayUi : ::testing::Test {
    content::GameplayUi g;
    vehicle::TruckController* truck = nullptr;
    // Read while the scene is being built; a test has to set them before open(), as later changes
    // have no effect.
    bool withTruck = false, wireTruck = true;
    // Presses that reach a button, by binding.
    std::vector<std::string> pressed;
    // Declared after the members its builder writes to, so that it is destroyed before them.
    uitest::Game game{[this](eng::Scene& s) {
        g = content::buildGameplayUi(s, nullptr);
        if (withTruck) {
            eng::GameObject& t = s.create("Truck");
            truck = &t.addComponent<vehicle::TruckController>();
            // A second controller that is not the player's: the view is told which one to follow.
            if (wireTruck) {
                g.steeringView->truck = truck;
                // The decoy has the wheel switched on. A view that followed it would show the
                // wheel in the touch case, and checkSchemes would fail.
                s.create("Parked").addComponent<vehicle::TruckController>().steeringWheelMode = true;
            }
        }
        for (eng::Button* b : uitest::buttonsUnder(*g.canvas)) {
            const std::string name = b->gameObject().path();
            // The name is captured by value because the loop's variable is gone by the time a
            // press arrives. Each button reports its own path, so pressed lists paths in the order
            // of the clicks.
            b->bind(name, [this, name] { pressed.push_back(name); });
        }
    }};

    void open() {
        game.app.start(scenes::GameplayScene);
        game.frames(1);
    }
    // Every press on every button of the HUD that is shown now.
    std::vector<eng::Button*> hudButtons() {
        // A snapshot: buttons hidden at the time of the call, by their own flag or a parent's, are
        // left out, so a test shows what it wants covered first.
        std::vector<eng::Button*> out;
        for (eng::Button* b : uitest::buttonsUnder(*g.hud))
            if (b->gameObject().activeInHierarchy()) out.push_back(b);
        return out;
    }
};

TEST_F(GameplayUi, GivesTheSceneBuilderEveryWidget) {
    open();
    // Widgets of different types share one table as untyped pointers, enough for a null check,
    // with the name to tell which one is absent.
    const std::vector<std::pair<const char*, const void*>> widgets{
        {"canvas", g.canvas},
        {"hud", g.hud},
        {"levelTime", g.levelTime},
        {"coinsCounter", g.coinsCounter},
        {"coinsText", g.coinsText},
        {"checkpointCounter", g.checkpointCounter},
        {"checkpointText", g.checkpointText},
        {"completeImg", g.completeImg},
        {"pause", g.pause},
        {"changeCam", g.changeCam},
        {"steerBtn", g.steerBtn},
        {"tiltBtn", g.tiltBtn},
        {"touchBtn", g.touchBtn},
        {"laneButtons", g.laneButtons},
        {"laneLeft", g.laneLeft},
        {"laneRight", g.laneRight},
        {"gasPedal", g.gasPedal},
        {"brakePedal", g.brakePedal},
        {"steeringWheel", g.steeringWheel},
        {"steerLeft", g.steerLeft},
        {"steerRight", g.steerRight},
        {"steeringView", g.steeringView},
        {"textPanel", g.textPanel},
        {"textArea", g.textArea},
        {"closeText", g.closeText},
        {"pausePanel", g.pausePanel},
        {"resume", g.resume},
        {"pauseRestart", g.pauseRestart},
        {"pauseMenu", g.pauseMenu},
        {"levelFailPanel", g.levelFailPanel},
        {"levelFailReason", g.levelFailReason},
        {"failRestart", g.failRestart},
        {"failMenu", g.failMenu},
        {"levelCompletePanel", g.levelCompletePanel},
        {"completeNext", g.completeNext},
        {"completeRestart", g.completeRestart},
        {"completeMenu", g.completeMenu},
    };
    for (const auto& [name, p] : widgets) EXPECT_NE(p, nullptr) << name;
    // The texts the scripts write sit inside what the HUD shows and hides.
    EXPECT_EQ(g.coinsText->gameObject().parent(), g.coinsCounter);
    EXPECT_EQ(g.checkpointText->gameObject().parent(), g.checkpointCounter);
    EXPECT_EQ(g.textArea->gameObject().parent(), g.textPanel);
    EXPECT_EQ(g.levelFailReason->gameObject().parent(), g.levelFailPanel);
    // Named as the scheme switch expects.
    EXPECT_EQ(g.steerBtn->gameObject().name(), "SteerBtn");
    EXPECT_EQ(g.tiltBtn->gameObject().name(), "tiltBtn");
    EXPECT_EQ(g.touchBtn->gameObject().name(), "touchBtn");
}

TEST_F(GameplayUi, PanelsAreSiblingsInTheOrderTheyDraw) {
    open();
    std::vector<std::string> names;
    // Later siblings draw over earlier ones, so this order is what puts the panels above the HUD
    // and the complete panel on top of them all.
    for (eng::GameObject* c : g.canvas->children()) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Hud", "TextPanel", "PausePanel", "LevelFailPanel",
                                               "LevelCompletePanel"}));
}

TEST_F(GameplayUi, TheLevelBeginsWithTheMissionTextOverARunningHud) {
    open();
    EXPECT_TRUE(g.textPanel->activeInHierarchy());
    // Each of these must be off by its own flag, not merely through a hidden parent. The buttons
    // checked next must be visible with all their parents.
    for (eng::GameObject* hidden : {g.coinsCounter, g.checkpointCounter, g.laneButtons, g.pausePanel,
                                    g.levelFailPanel, g.levelCompletePanel, &g.tiltBtn->gameObject(),
                                    &g.touchBtn->gameObject(), &g.steeringWheel->gameObject()})
        EXPECT_FALSE(hidden->activeSelf()) << hidden->path();
    for (eng::Button* shown : {g.steerBtn, g.pause, g.changeCam, g.gasPedal, g.brakePedal, g.steerLeft, g.steerRight})
        EXPECT_TRUE(shown->gameObject().activeInHierarchy()) << shown->gameObject().path();
    EXPECT_EQ(g.levelTime->text, "600");
    EXPECT_EQ(g.textArea->text, "");
    EXPECT_EQ(g.levelFailReason->text, "");
    EXPECT_EQ(g.completeImg->fillMethod, eng::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(g.completeImg->fillAmount(), 0.0f);
    // The mission panel leaves every control of the HUD reachable.
    for (eng::Button* b : hudButtons()) {
        const auto hit = game.hitAt(uitest::rectOf(*b).center());
        // Comparing the button found at the centre with the button itself catches an overlap by
        // anything drawn later. The message allows for a point where nothing was hit.
        EXPECT_EQ(hit.button, b) << b->gameObject().path() << " is covered by "
                                 << (hit.object ? hit.object->path() : std::string("nothing"));
    }
}

TEST_F(GameplayUi, CoveringPanelsTakeEveryPressAimedBeneathThem) {
    open();
    // The lane buttons and the wheel start hidden; they are shown here so that the panels have to
    // cover them too.
    g.laneButtons->setActive(true);
    g.steeringWheel->gameObject().setActive(true);
    for (eng::GameObject* panel : {g.pausePanel, g.levelFailPanel, g.levelCompletePanel}) {
        SCOPED_TRACE(panel->name());
        panel->setActive(true);
        // Cleared for each panel, so that a press that gets through is blamed on the right one.
        pressed.clear();
        for (eng::Button* b : hudButtons()) {
            game.click(uitest::rectOf(*b).center());
            EXPECT_EQ(game.hitAt(uitest::rectOf(*b).center()).button, nullptr) << b->gameObject().path();
            EXPECT_FALSE(b->held) << "a held pedal under a panel would keep driving";
        }
        // The mission text's close button belongs to the text panel, not the HUD, so the loop
        // above does not reach it.
        game.click(g.closeText->gameObject().getComponent<eng::UiRect>()->screenRect().center());
        // front() is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(pressed.empty()) << "pressed " << pressed.front();
        // A grid of 27 by 15 points, 48 apart, over the 1280 by 720 screen, to find gaps between
        // the buttons as well.
        for (float x = 4; x < 1280; x += 48)
            for (float y = 4; y < 720; y += 48) {
                eng::GameObject* o = game.hitAt({x, y}).object;
                bool inside = false;
                // Climbs from the object hit to the root, and counts the point as inside when the
                // panel is that object or one of its ancestors. Nothing hit leaves the flag false
                // and fails.
                for (; o != nullptr; o = o->parent()) inside = inside || o == panel;
                ASSERT_TRUE(inside) << x << "," << y;
            }
        // Hidden again, so the next panel has to do the covering by itself.
        panel->setActive(false);
    }
}

TEST_F(GameplayUi, PauseCannotBePressedOnceTheLevelHasFailed) {
    open();
    g.levelFailPanel->setActive(true);
    // A click at the pause button's place on the screen, which now lands on the panel; the restart
    // below shows that the panel's own buttons still respond.
    game.click(uitest::rectOf(*g.pause).center());
    EXPECT_TRUE(pressed.empty());
    game.press(g.failRestart->gameObject().path());
    EXPECT_EQ(pressed, std::vector<std::string>{"Canvas/LevelFailPanel/Restart"});
}

TEST_F(GameplayUi, TheCompletePanelDrawsAboveTheFailPanel) {
    open();
    g.levelFailPanel->setActive(true);
    g.levelCompletePanel->setActive(true);
    const auto order = eng::ui().drawOrder(game.app);
    // The position in the draw order; a larger one is drawn later and lies on top.
    auto index = [&](eng::GameObject* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
    EXPECT_LT(index(g.levelFailPanel), index(g.levelCompletePanel));
    for (eng::Button* b : {g.completeNext, g.completeRestart, g.completeMenu}) {
        pressed.clear();
        game.press(b->gameObject().path());
        EXPECT_EQ(pressed, std::vector<std::string>{b->gameObject().path()});
    }
    pressed.clear();
    game.click(uitest::rectOf(*g.failMenu).center());
    // The click may land on nothing or on one of the complete panel's own buttons, but not on the
    // fail panel's. rfind with position 0 tests whether the path starts with the prefix.
    for (const auto& p : pressed) EXPECT_EQ(p.rfind("Canvas/LevelCompletePanel/", 0), 0u) << p;
}

TEST_F(GameplayUi, HandsTheLevelsScriptsTheSameWidgets) {
    open();
    const content::GameplayUiRefs r = content::refsOf(g);
    // Pairs each reference the scripts use with the widget it must be. A new reference needs its
    // line here to be checked.
    const std::vector<std::pair<const void*, const void*>> same{
        {r.levelTime, g.levelTime},        {r.coinCounter, g.coinsCounter},
        {r.coinText, g.coinsText},         {r.checkpointCounter, g.checkpointCounter},
        {r.checkpointText, g.checkpointText}, {r.completeFill, g.completeImg},
        {r.pause, g.pause},                {r.camera, g.changeCam},
        {r.steerBtn, g.steerBtn},          {r.tiltBtn, g.tiltBtn},
        {r.touchBtn, g.touchBtn},          {r.laneButtons, g.laneButtons},
        {r.laneLeft, g.laneLeft},          {r.laneRight, g.laneRight},
        {r.gas, g.gasPedal},               {r.brake, g.brakePedal},
        {r.steerLeft, g.steerLeft},        {r.steerRight, g.steerRight},
        {r.wheel, g.steeringWheel},        {r.textPanel, g.textPanel},
        {r.missionText, g.textArea},       {r.closeMission, g.closeText},
        {r.pausePanel, g.pausePanel},      {r.resume, g.resume},
        {r.pauseRestart, g.pauseRestart},  {r.pauseMenu, g.pauseMenu},
        {r.failPanel, g.levelFailPanel},   {r.failReason, g.levelFailReason},
        {r.failRestart, g.failRestart},    {r.failMenu, g.failMenu},
        {r.completePanel, g.levelCompletePanel}, {r.next, g.completeNext},
        {r.completeRestart, g.completeRestart},  {r.completeMenu, g.completeMenu},
    };
    for (std::size_t i = 0; i < same.size(); ++i) {
        // Two nulls would compare equal, so the null check is needed beside the comparison.
        EXPECT_NE(same[i].first, nullptr) << i;
        EXPECT_EQ(same[i].first, same[i].second) << i;
    }
}

// The truck's scheme, switched as the scheme buttons do, and what the HUD then shows.
void checkSchemes(GameplayUi& t) {
    // The truck's two switches, then what the HUD must show for them. The rows run in order on one
    // truck, so each also tests the change from the row before; the last repeats the first to show
    // that the touch buttons come back after both switches were on.
    struct Case {
        bool wheel, tilt;
        bool wheelShown, buttonsShown, hintShown;
    };
    const Case cases[] = {
        {false, false, false, true, false},  // touch: the two buttons
        {true, false, true, false, false},   // wheel
        {false, true, false, false, true},   // tilt: neither, and the hint
        {true, true, true, false, false},    // both switches: the wheel wins
        {false, false, false, true, false},
    };
    for (const Case& c : cases) {
        t.truck->steeringWheelMode = c.wheel;
        t.truck->accelerometerSteering = c.tilt;
        // The view picks up the switches as frames run, so one has to pass before the HUD is read.
        t.game.frames(1);
        SCOPED_TRACE(::testing::Message() << "wheel " << c.wheel << " tilt " << c.tilt);
        EXPECT_EQ(t.g.steeringWheel->gameObject().activeSelf(), c.wheelShown);
        EXPECT_EQ(t.g.steerLeft->gameObject().activeSelf(), c.buttonsShown);
        EXPECT_EQ(t.g.steerRight->gameObject().activeSelf(), c.buttonsShown);
        EXPECT_EQ(t.game.at("Canvas/Hud/Steering/TiltHint").activeSelf(), c.hintShown);
    }
}

TEST_F(GameplayUi, SteeringControlsFollowTheTruckTheyAreGiven) {
    // wireTruck stays true, so the scene also holds the parked truck that the view must ignore.
    withTruck = true;
    open();
    checkSchemes(*this);
}

TEST_F(GameplayUi, SteeringControlsFindTheScenesTruckWhenNotGivenOne) {
    withTruck = true;
    // This leaves the parked truck out as well, so the scene has a single controller for the view
    // to find.
    wireTruck = false;
    open();
    EXPECT_EQ(g.steeringView->truck.get(), truck);
    checkSchemes(*this);
}

}  // namespace
