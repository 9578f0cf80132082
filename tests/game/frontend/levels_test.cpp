// Level unlock progress: the complete panel raises "levels", the level panel opens buttons up to it,
// and the gameplay scene shows the chosen level's objects only.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "game/frontend/frontend_rig.hpp"

using rig::kFrame;

namespace {

// The level-complete panel and the menu's level panel side by side, over a store that counts writes.
struct UnlockRig {
    // The store and the counter are declared before app, so they are destroyed after it;
    // SharedPrefs inside app refers to both.
    eng::MemoryPrefs store;
    int writes = 0;
    eng::Application app;
    eng::GameObject* completePanel = nullptr;
    eng::GameObject* levelPanel = nullptr;
    LevelLockImages* images = nullptr;
    // Index i is level i + 2. A Ref tests false once its button is destroyed, which openButtons
    // depends on.
    std::vector<eng::Ref<eng::Button>> buttons;  // levels 2 to 10

    explicit UnlockRig(std::optional<int> stored) {
        // Goes straight into the store and past the counter, so writes still starts at 0.
        if (stored) store.setInt("levels", *stored);
        eng::installEngineSystems(app);
        // Registered as eng::Prefs, so what the components store passes through the counter.
        app.addSystemAs<eng::Prefs, rig::SharedPrefs>(store, writes);
        app.registerScene(0, "Unlock", [this](eng::Scene& s) {
            completePanel = &s.create("LevelCompletePanel");
            s.create("Content", completePanel).addComponent<LevelLock>();  // inside the panel
            completePanel->setActive(false);
            levelPanel = &s.create("LevelPanel");
            images = &levelPanel->addComponent<LevelLockImages>();
            for (int n = 2; n <= 10; ++n) {
                auto& b = s.create("level" + std::to_string(n), levelPanel);
                buttons.emplace_back(&b.addComponent<eng::Button>());
                buttons.back()->interactable = false;
                images->levels.push_back(&b);
            }
            // Starts hidden, so opening buttons takes a deliberate showing.
            levelPanel->setActive(false);
        });
        app.start(0);
        app.frame(kFrame);
    }
    void complete(int level) {
        // The level number is read when the panel is enabled, so it has to be set first.
        MainMenu::levelNo = level;
        completePanel->setActive(true);
    }
    int openButtons() {
        // Buttons are opened in the panel's enable step. Hiding first makes sure that step runs,
        // even if the panel was already shown.
        levelPanel->setActive(false);
        levelPanel->setActive(true);
        int n = 0;
        for (const auto& b : buttons) n += (b && b->interactable) ? 1 : 0;
        return n;
    }
};

}  // namespace

// The rule behind the table: completing level n stores the larger of the old value and n + 1,
// stopping at INT_MAX. A stored value v then opens v - 1 of the nine buttons, held between 0 and
// 9. With 2 stored, completing level 2 stores 3 and opens levels 2 and 3.
TEST(Unlock, TheCompletePanelRaisesTheProgressAndTheLevelPanelOpensUpToIt) {
    struct Case {
        const char* what;
        std::optional<int> stored;  // before; empty: never stored
        std::optional<int> completed;
        std::optional<int> after;  // empty: still absent
        int open;                  // buttons of levels 2 to 10 made pressable
    };
    const Case cases[] = {
        {"a fresh device offers level 1 only", {}, {}, {}, 0},
        {"completing level 1 stores 2", {}, 1, 2, 1},
        {"completing level 2 stores 3", 2, 2, 3, 2},
        {"completing level 9 stores 10", 9, 9, 10, 9},
        {"completing level 10 stores 11, all open", 10, 10, 11, 9},
        {"an earlier level again never lowers it", 6, 3, 6, 5},
        {"the same level again changes nothing", 4, 3, 4, 3},
        {"1 opens nothing, like 0", 1, {}, 1, 0},
        {"0 opens nothing", 0, {}, 0, 0},
        {"a negative value is kept", -5, {}, -5, 0},
        {"a negative value is raised", -5, 1, 2, 1},
        {"the largest value opens every button and stops there", INT_MAX, {}, INT_MAX, 9},
        {"the largest value is never lowered", INT_MAX, 10, INT_MAX, 9},
        {"the smallest value opens nothing", INT_MIN, {}, INT_MIN, 0},
        {"the smallest value is raised", INT_MIN, 1, 2, 1},
        {"free mode before any level stores 1, which opens nothing", {}, 0, 1, 0},
        {"a level number at the top of the range does not overflow", 5, INT_MAX, INT_MAX, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnlockRig r(c.stored);
        if (c.completed) r.complete(*c.completed);
        // Stored at once, on the panel's showing, without waiting for a frame.
        EXPECT_EQ(r.store.hasKey("levels"), c.after.has_value());
        // No case stores 12345, so getting it back means that the key is absent.
        EXPECT_EQ(r.store.getInt("levels", 12345), c.after.value_or(12345));
        // Compares optionals, so going from absent to 1 counts as raised, while 6 staying 6 does
        // not.
        const bool raised = c.completed && c.after != c.stored;
        EXPECT_EQ(r.writes, raised ? 1 : 0);  // nothing is written when nothing is raised
        EXPECT_EQ(r.openButtons(), c.open);
    }
}

TEST(Unlock, OneCompletionStoresOnceAndAShownPanelDoesNotStoreAgain) {
    UnlockRig r({});
    r.complete(3);
    EXPECT_EQ(r.writes, 1);
    // With 1 in the store, a second run of the panel would show at once by putting 4 back.
    r.store.setInt("levels", 1);       // as if lowered behind its back
    r.completePanel->setActive(true);  // already shown: no new enable
    r.app.frame(kFrame);
    EXPECT_EQ(r.store.getInt("levels", 0), 1);
    r.completePanel->setActive(false);
    // The level number is still 3, so this showing raises 1 to 4.
    r.completePanel->setActive(true);  // shown again: a new completion
    EXPECT_EQ(r.store.getInt("levels", 0), 4);
}

TEST(Unlock, TheLevelPanelOnlyEverOpensButtons) {
    // Progress 3 opens levels 2 and 3, at indices 0 and 1. With level 8 already open, at index 6,
    // the count is 3.
    UnlockRig r(3);
    r.buttons[6]->interactable = true;  // the scene left level 8 open
    EXPECT_EQ(r.openButtons(), 3);
    EXPECT_TRUE(r.buttons[0]->interactable && r.buttons[1]->interactable && r.buttons[6]->interactable);
    EXPECT_FALSE(r.buttons[2]->interactable);
    EXPECT_EQ(r.writes, 0);  // showing the panel never writes
}

TEST(Unlock, AMissingOrBareButtonIsASceneFaultAfterTheOnesBeforeIt) {
    // Progress 10 would open all nine, so a button left locked shows where the loop stopped.
    UnlockRig r(10);
    // Index 4 is level 6. The frame that follows lets the destruction take effect.
    r.buttons[4]->gameObject().destroy();
    r.app.frame(kFrame);
    auto seq = r.app.log().nextSeq();
    r.openButtons();
    EXPECT_TRUE(rig::logHas(
        r.app, seq, "scene fault in LevelLockImages on 'LevelPanel' (onEnable): field 'levels' index 4"));
    EXPECT_TRUE(r.buttons[3]->interactable);
    // Level 7 stays locked although the progress covers it: the fault ends the loop.
    EXPECT_FALSE(r.buttons[5]->interactable);

    UnlockRig bare(10);
    // This object exists but has no button of its own, which separates a bare entry from a missing
    // one.
    bare.images->levels.assign(std::vector<eng::GameObject*>{bare.completePanel});
    seq = bare.app.log().nextSeq();
    bare.openButtons();
    EXPECT_TRUE(rig::logHas(bare.app, seq, "field 'levels' index 0: carries no button"));
}

namespace {

struct SelectionRig {
    eng::Application app;
    rig::Game game;
    SelectionRig() {
        eng::installEngineSystems(app);
        game.registerScenes(app);
    }
    std::vector<int> play(int levelNo) {
        // Set before the first frame, in which the selection's start-up reads it.
        MainMenu::levelNo = levelNo;
        app.start(scenes::GameplayScene);
        app.frame(kFrame);
        return game.gameplay.shownLevels();
    }
};

}  // namespace

TEST(LevelSelection, OnlyTheChosenLevelsObjectsAndTheSharedEnvironmentAreShown) {
    struct Case {
        int levelNo;
        std::vector<int> shown;
    };
    // Numbers outside 1 to 10 hide every level object and count as ordinary input: the environment
    // still appears and no fault is raised.
    const Case cases[] = {
        {1, {1}}, {4, {4}}, {10, {10}}, {0, {}}, {11, {}}, {-1, {}}, {INT_MIN, {}}, {INT_MAX, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelNo);
        SelectionRig r;
        EXPECT_EQ(r.play(c.levelNo), c.shown);
        EXPECT_TRUE(r.game.gameplay.environ->activeSelf());
        EXPECT_EQ(r.app.faultCount(), 0u);
    }
}

TEST(LevelSelection, ARestartSelectsAgain) {
    SelectionRig r;
    EXPECT_EQ(r.play(2), std::vector<int>{2});
    // The level number is static, so the rebuilt scene selects level 2 again without being told.
    r.app.loadScene(scenes::GameplayScene);  // the level's restart command
    // The first frame switches scenes and the second runs the new scene's start-up.
    rig::frames(r.app, 2);
    EXPECT_EQ(r.game.gameplay.shownLevels(), std::vector<int>{2});
}

TEST(LevelSelection, AMissingEnvironmentIsASceneFault) {
    SelectionRig r;
    r.app.start(scenes::GameplayScene);
    // Cleared between the build and the first frame, so the selection's start-up is the first to
    // meet it.
    r.game.gameplay.selection->environ = static_cast<eng::GameObject*>(nullptr);
    const auto seq = r.app.log().nextSeq();
    r.app.frame(kFrame);
    EXPECT_TRUE(
        rig::logHas(r.app, seq, "scene fault in LevelSeletion on 'LevelSelection' (start): field 'environ'"));
}
