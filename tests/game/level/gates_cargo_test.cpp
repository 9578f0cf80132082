// Gates and cargo loss: the gate flag becomes the opening of the current level's gate at the next poll,
// and cargo that reaches a ground body fails the level at once.
#include <gtest/gtest.h>

#include "level_rig.hpp"

using namespace eng;
using leveltest::kFrame;
using leveltest::LevelRig;
using leveltest::oneErrorNaming;
using leveltest::runFor;

namespace {

// Reads the flags in array order, so one comparison covers every gate at once: entry i belongs to
// level i + 1, and a gate opened by mistake shows up as well as one left shut.
std::vector<bool> enabled(const std::vector<Animator*>& anims) {
    std::vector<bool> v;
    for (Animator* a : anims) v.push_back(a->enabled());
    return v;
}

}  // namespace

// Each level gets its own rig, because an animator enabled in one pass would spoil the next. All
// ten gates must start disabled, and a single gate volume may enable only the entry at level - 1.
TEST(Gates, AGateVolumeOpensTheCurrentLevelsGateOnly) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        LevelRig rig;
        rig.startLevel(level);
        EXPECT_EQ(enabled(rig.gateAnims), std::vector<bool>(10, false));
        rig.enter("gate");  // the flag is raised in the physics step, polled in the same frame's update
        EXPECT_FALSE(GateOpen::isGate);
        std::vector<bool> want(10, false);
        // Levels count from 1 and the array from 0: level 1 expects index 0, level 10 expects
        // index 9, the last of the rig's ten animators.
        want[static_cast<std::size_t>(level - 1)] = true;
        EXPECT_EQ(enabled(rig.gateAnims), want);
        // The opening plays in game time and holds its last pose.
        runFor(rig.app, 2);
        // The rig's clip lifts a gate from y 0 to y 5 within one second, so after two seconds it
        // must be finished and still stand at 5.
        EXPECT_TRUE(rig.gateAnims[static_cast<std::size_t>(level - 1)]->finished());
        EXPECT_FLOAT_EQ(rig.gateAnims[static_cast<std::size_t>(level - 1)]->transform().localPosition().y, 5);
        // Looks at a gate that must have stayed shut: index 1 when level 1 is played, index 0 for
        // every other level.
        EXPECT_FLOAT_EQ(rig.gateAnims[0 == level - 1 ? 1 : 0]->transform().localPosition().y, 0);
    }
}

// The flag is static and outlives a scene load. Checking the flag alone would not do, since a
// normal poll also clears it; the animators, all still disabled, show that it was dropped without
// opening anything.
TEST(Gates, AFlagLeftFromTheLevelBeforeDoesNotOpenTheNewLevelsGate) {
    LevelRig rig;
    GateOpen::isGate = true;  // the last level ended right after its gate volume
    rig.startLevel(3);
    runFor(rig.app, 1);
    EXPECT_FALSE(GateOpen::isGate);
    EXPECT_EQ(enabled(rig.gateAnims), std::vector<bool>(10, false));
}

// The rig builds these objects hidden, so finding them active after the first frame proves that
// the start-up showed them.
TEST(Gates, TheStartUpShowsTheOpeningGateObjects) {
    LevelRig rig;
    rig.startLevel(1);
    for (GameObject* o : rig.openingGates) EXPECT_TRUE(o->activeSelf());
}

TEST(Gates, SeveralGateVolumesEnableTheSameAnimatorAgainWhichChangesNothing) {
    LevelRig rig;
    rig.startLevel(6);
    GameObject& first = rig.enter("gate");
    // The volume hides itself once entered, and hidden objects take part in no contact, so the
    // second entry below needs a fresh volume.
    EXPECT_FALSE(first.activeSelf());
    runFor(rig.app, 0.5);
    const float half = rig.gateAnims[5]->playhead();
    rig.enter("gate");
    // Entering runs exactly one frame, so the playhead may advance by kFrame only; a restarted
    // opening would be back near 0.
    EXPECT_NEAR(rig.gateAnims[5]->playhead(), half + kFrame, 1e-4);  // not restarted
    EXPECT_EQ(enabled(rig.gateAnims),
              (std::vector<bool>{false, false, false, false, false, true, false, false, false, false}));
}

TEST(Gates, AGateWithoutAnimatorForTheLevelIsAFaultAndClearsTheFlag) {
    struct Case {
        const char* what;
        int level, animators;
        const char* index;
    };
    // The index is the level less one: level 0 gives -1, and level 9 gives 8, one past the end of
    // eight animators (0 to 7).
    const Case cases[] = {{"free mode before any level", 0, 10, "index -1 is before"},
                          {"a level beyond the array", 9, 8, "index 8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelRig rig({.gateAnimators = c.animators});
        rig.startLevel(c.level);
        const auto seq = rig.app.log().nextSeq();
        rig.enter("gate");
        // Further polls follow the fault here. A flag that stayed raised would raise the fault
        // again in each of them.
        runFor(rig.app, 0.5);
        EXPECT_TRUE(oneErrorNaming(rig.app, seq, {"GateOpen", "Gates", "update", "myAnim", c.index}));
        EXPECT_FALSE(GateOpen::isGate);
    }
}

TEST(CargoLoss, OnlyCargoTouchingTheGroundFailsTheLevel) {
    struct Case {
        const char* tag;
        bool fails;
    };
    // The tag must match exactly, case included: "Cargo" fails the level, "cargo" does not.
    const Case cases[] = {{"Cargo", true}, {"cargo", false},    {"Player", false}, {"stone", false},
                          {"coin", false}, {"Untagged", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        LevelRig rig;
        rig.startLevel(2);
        rig.hitGround(c.tag);
        EXPECT_EQ(rig.failed(), c.fails);
        EXPECT_EQ(rig.timeScale(), c.fails ? 0.0f : 1.0f);
        EXPECT_EQ(rig.failReason->text, c.fails ? "your luggage has been felled down." : "");
    }
}

TEST(CargoLoss, WithTimeStoppedNoFurtherCargoContactArrives) {
    LevelRig rig;
    rig.startLevel(2);
    rig.hitGround("Cargo");
    // The first failure is wiped by hand, so that a second one would be visible. Time still stands
    // at 0, where the rig's feed drops queued contacts instead of delivering them.
    rig.failReason->text.clear();
    rig.failPanel->setActive(false);
    rig.hitGround("Cargo");
    EXPECT_FALSE(rig.failed());
    EXPECT_EQ(rig.failReason->text, "");
}

TEST(CargoLoss, AMissingPanelIsAFaultAfterTheReasonAndTheStop) {
    LevelRig rig;
    rig.startLevel(2);
    // Only the panel reference is cleared. The handler sets the reason and stops time before it
    // touches the panel, so both effects remain when the fault cuts it short.
    rig.ground->getComponent<TerrainCollusion>()->levelFailPanel.reset();
    const auto seq = rig.app.log().nextSeq();
    rig.hitGround("Cargo");
    EXPECT_TRUE(
        oneErrorNaming(rig.app, seq, {"TerrainCollusion", "Ground", "onCollisionEnter", "levelFailPanel"}));
    EXPECT_EQ(rig.failReason->text, "your luggage has been felled down.");
    EXPECT_EQ(rig.timeScale(), 0);
}
