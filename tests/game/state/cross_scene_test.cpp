// The state that outlives a scene: statics that every new run starts afresh, and "levels", which
// outlives the run.
#include "game/state/cross_scene.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/frontend_rig.hpp"

using rig::kFrame;

namespace {

// Gives the plain-valued statics values that differ from what expectStartingValues wants, so a
// field the reset leaves out shows up there. A new static belongs in both functions and in the
// expected list of the last test.
void scribbleOnEveryStatic() {
    MainMenuStatics::levelNo = 7;
    MainMenuStatics::soundNo = 1;
    MainMenuStatics::controlNo = 2;
    MainMenuStatics::carNumber = 3;
    MainMenuStatics::myMode = MainMenuStatics::mode::free;
    MainMenuStatics::isNext = true;
    MainMenuStatics::isP1 = MainMenuStatics::isP2 = MainMenuStatics::isP3 = true;
    PlayerScriptStatics::coins = 40;
    PlayerScriptStatics::checkPoint = 3;
    PlayerScriptStatics::timer = 1.5f;
    GateOpenStatics::isGate = true;
    WriteTextStatics::stringIndex = 4;
    WriteTextStatics::isLevel = true;
    Loading1Statics::isAds = true;
}

void expectStartingValues() {
    EXPECT_EQ(MainMenuStatics::levelNo, 0);
    EXPECT_EQ(MainMenuStatics::soundNo, 0);
    EXPECT_EQ(MainMenuStatics::controlNo, 0);
    EXPECT_EQ(MainMenuStatics::carNumber, 0);
    EXPECT_EQ(MainMenuStatics::myMode, MainMenuStatics::mode::checkpoint);
    EXPECT_FALSE(MainMenuStatics::isNext);
    EXPECT_FALSE(MainMenuStatics::isP1 || MainMenuStatics::isP2 || MainMenuStatics::isP3);
    EXPECT_EQ(PlayerScriptStatics::coins, 0.0f);
    EXPECT_EQ(PlayerScriptStatics::checkPoint, 0.0f);
    EXPECT_EQ(PlayerScriptStatics::timer, 0.0f);
    EXPECT_FALSE(GateOpenStatics::isGate);
    // The two object references must start empty, yet an empty one still knows its qualified field
    // name.
    EXPECT_FALSE(TimerTestStatics::Instance);
    EXPECT_STREQ(TimerTestStatics::Instance.fieldName(), "TimerTest.Instance");
    EXPECT_EQ(WriteTextStatics::stringIndex, 0);
    EXPECT_FALSE(WriteTextStatics::isLevel);
    EXPECT_FALSE(AdManager1Statics::instance);
    EXPECT_STREQ(AdManager1Statics::instance.fieldName(), "AdManager1.instance");
    EXPECT_FALSE(Loading1Statics::isAds);
}

}  // namespace

// The first run ends with its block before the second begins, so the old values could only reach
// the second through state that outlives a run.
TEST(CrossSceneState, EveryNewRunStartsFromTheStartingValues) {
    {
        eng::Application first;
        scribbleOnEveryStatic();
    }
    eng::Application second;
    eng::installEngineSystems(second);
    expectStartingValues();
    // Pins the numeric values of these modes, which a reordering of the enumerators would change.
    EXPECT_EQ(static_cast<int>(MainMenuStatics::mode::challenging), 1);
    EXPECT_EQ(static_cast<int>(MainMenuStatics::mode::free), 2);
    EXPECT_EQ(eng::audio().volume(), 1.0f);
    EXPECT_EQ(second.timeScale(), 1.0f);
}

TEST(CrossSceneState, ProgressReadsZeroWhenAbsentAndStoresWhatItIsGiven) {
    eng::Application app;
    eng::installEngineSystems(app);
    EXPECT_EQ(progress::readLevels(), 0);
    // Reading a missing key yields 0 without creating it.
    EXPECT_FALSE(eng::prefs().hasKey("levels"));
    progress::storeLevels(3);
    EXPECT_EQ(eng::prefs().getInt("levels", 0), 3);
    EXPECT_EQ(progress::readLevels(), 3);
    progress::storeLevels(-2);  // kept as it is
    EXPECT_EQ(progress::readLevels(), -2);
}

TEST(CrossSceneState, TheChosenLevelSurvivesScenesButTheTruckChoiceDoesNot) {
    eng::Application app;
    eng::installEngineSystems(app);
    rig::Game game;
    game.registerScenes(app);
    app.start(scenes::MenuScene);
    app.frame(kFrame);
    // Kept by reference: the menu scene is built a second time later in the test, and the checks
    // then read the rig's new pointers through m.
    rig::Menu& m = game.menu;
    m.menu->MenuSelection("soundon");  // sound off
    m.menu->MenuSelection("tilt");
    m.menu->MenuSelection("play");
    m.menu->MenuSelection("right2");
    m.menu->MenuSelection("next3");
    m.menu->MenuSelection("level3");
    rig::frames(app, 13);
    ASSERT_EQ(app.activeSceneIndex(), scenes::GameplayScene);
    EXPECT_EQ(eng::audio().volume(), 0.0f);  // the level starts silent
    EXPECT_EQ(MainMenu::carNumber, 3);

    // The level's menu command goes through the splash scene back to the menu.
    Loading1::isAds = true;
    app.loadScene(scenes::SplashScene);
    rig::frames(app, 30);
    ASSERT_EQ(app.activeSceneIndex(), scenes::MenuScene);
    app.frame(kFrame);
    // The menu built again takes over the silent setting and leaves the level and control choice,
    // but puts carNumber back from 3 to 1 and has isP3 cleared.
    EXPECT_FALSE(m.soundOn->activeSelf());
    EXPECT_TRUE(m.soundOff->activeSelf());
    EXPECT_EQ(MainMenu::soundNo, 0);
    EXPECT_EQ(MainMenu::levelNo, 3);
    EXPECT_EQ(MainMenu::controlNo, 2);
    EXPECT_EQ(MainMenu::carNumber, 1);
    EXPECT_FALSE(MainMenu::isP3);
    EXPECT_TRUE(Loading1::isAds);
}

TEST(CrossSceneState, ASecondRunKeepsTheProgressAndNothingElse) {
    // Declared before both applications, so the stored values and the write count outlive the
    // first run and are still there for the second.
    eng::MemoryPrefs device;
    int writes = 0;
    {
        eng::Application app;
        eng::installEngineSystems(app);
        // Added after the engine's own systems so that it serves as Prefs in place of theirs.
        app.addSystemAs<eng::Prefs, rig::SharedPrefs>(device, writes);
        rig::Game game;
        game.registerScenes(app);
        app.start(scenes::MenuScene);
        app.frame(kFrame);
        game.menu.menu->MenuSelection("soundon");
        game.menu.menu->MenuSelection("setting");
        game.menu.menu->MenuSelection("challenging");
        game.menu.menu->MenuSelection("next2");
        game.menu.menu->MenuSelection("level3");
        rig::frames(app, 14);
        ASSERT_EQ(app.activeSceneIndex(), scenes::GameplayScene);
        // Showing the panel is what stores the progress: completing level 3 stores 4, the highest
        // level now open.
        game.gameplay.completePanel->setActive(true);  // level 3 completed
        EXPECT_EQ(device.getInt("levels", 0), 4);
    }
    eng::Application app;
    eng::installEngineSystems(app);
    app.addSystemAs<eng::Prefs, rig::SharedPrefs>(device, writes);
    // Checked before the menu starts, since the menu sets some statics itself: soundNo is 0 here
    // and 1 after its first frame.
    expectStartingValues();
    EXPECT_EQ(eng::audio().volume(), 1.0f);  // sound on again
    rig::Game game;
    game.registerScenes(app);
    app.start(scenes::MenuScene);
    app.frame(kFrame);
    EXPECT_EQ(MainMenu::soundNo, 1);
    EXPECT_TRUE(game.menu.soundOn->activeSelf());
    game.menu.menu->MenuSelection("play");
    game.menu.menu->MenuSelection("next1");
    std::vector<bool> open;
    for (auto* b : game.menu.levelButtons) open.push_back(b->interactable);
    // The stored 4 opens the first four of the ten buttons.
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, true, false, false, false, false, false, false}));
    // Counted over both runs: the one write is the completed level, so neither opening the menu
    // nor choosing a level writes.
    EXPECT_EQ(writes, 1);
}

// The one list of the cross-scene state is what snapshots show: each field under the qualified name the
// scripts use, once, and a new run starts every one of them from its start value.
TEST(CrossSceneState, TheOneListNamesEveryFieldOnceAsTheScriptsDo) {
    const std::vector<std::string> expected{
        "MainMenu.levelNo",     "MainMenu.soundNo",        "MainMenu.controlNo",   "MainMenu.carNumber",
        "MainMenu.myMode",      "MainMenu.isNext",         "MainMenu.isP1",        "MainMenu.isP2",
        "MainMenu.isP3",        "PlayerScript.coins",      "PlayerScript.checkPoint", "PlayerScript.timer",
        "GateOpen.isGate",      "TimerTest.Instance",      "WriteText.stringIndex", "WriteText.isLevel",
        "AdManager1.instance",  "Loading1.isAds"};
    std::vector<std::string> names;
    // The callback is generic because the fields have different types. Only names are collected,
    // in list order, so the comparison also catches a moved or repeated field.
    cross_scene::forEachField([&](const char* name, const auto&) { names.emplace_back(name); });
    EXPECT_EQ(names, expected);

    eng::Application first;
    scribbleOnEveryStatic();
    // Called directly here, so the check covers the list's own reset apart from the start of a new
    // run.
    cross_scene::resetAll();
    expectStartingValues();
}
