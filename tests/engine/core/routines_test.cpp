// Routines waiting in game time: time scale, pauses, owners that go away.
#include <gtest/gtest.h>

#include "engine/core/application.hpp"

using namespace eng;

namespace {

// Notes the game clock each time a routine gets going again, so the size of resumedAt tells how
// far the routine has come.
struct Waiter : Component {
    std::vector<double> resumedAt;
    double seconds = 1.0;
    // Must point at a live bool before untilFlag() is started, since the condition reads through
    // it.
    bool* flag = nullptr;
    Routine run() {
        resumedAt.push_back(app().time().time);  // the first step runs at once
        co_await waitSeconds(seconds);
        resumedAt.push_back(app().time().time);
        co_await waitSeconds(seconds);
        resumedAt.push_back(app().time().time);
    }
    // Has no entry before its wait, unlike run(), so an empty list means that the condition has
    // not been met.
    Routine untilFlag() {
        co_await waitUntil([this] { return *flag; });
        resumedAt.push_back(app().time().time);
    }
};

// Starts scene 0 with a single Waiter. Scene 1 is empty and serves as the place to go when a test
// needs a scene load.
struct Fixture : ::testing::Test {
    Application app;
    Waiter* w = nullptr;
    GameObject* obj = nullptr;
    void SetUp() override {
        app.registerScene(0, "A", [this](Scene& s) {
            obj = &s.create("o");
            w = &obj->addComponent<Waiter>();
        });
        app.registerScene(1, "B", [](Scene&) {});
        app.start(0);
    }
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) app.frame(dt);
    }
};

}  // namespace

TEST_F(Fixture, AWaitResumesInTheFirstFrameWhoseGameClockHasReachedItsDeadline) {
    w->startRoutine(w->run());
    ASSERT_EQ(w->resumedAt.size(), 1u);
    // Nine steps of 0.1 bring the clock to 0.9, short of the 1.0 deadline; the tenth reaches it.
    frames(9);
    EXPECT_EQ(w->resumedAt.size(), 1u);
    frames(1);
    ASSERT_EQ(w->resumedAt.size(), 2u);
    EXPECT_NEAR(w->resumedAt[1], 1.0, 1e-6);
    frames(10);
    // The second wait counts from the first resumption, so it takes ten more frames.
    EXPECT_EQ(w->resumedAt.size(), 3u);
    EXPECT_EQ(app.scheduler().liveRoutines(), 0u);
}

TEST_F(Fixture, AWaitStandsStillAtTimeScaleZeroAndStretchesWithAPause) {
    w->startRoutine(w->run());
    frames(5);
    app.setTimeScale(0);
    // The clock gains nothing here, however many frames pass. The wait needs ten moving frames in
    // all: five before the pause, then four and one after it.
    frames(100);
    EXPECT_EQ(w->resumedAt.size(), 1u);
    app.setTimeScale(1);
    frames(4);
    EXPECT_EQ(w->resumedAt.size(), 1u);
    frames(1);
    EXPECT_EQ(w->resumedAt.size(), 2u);
}

// Each zero wait costs one frame. Were it to resume at once, both waits would be over inside
// startRoutine and the list would hold three entries straight away.
TEST_F(Fixture, AZeroWaitResumesNextFrameNeverInTheSameOne) {
    w->seconds = 0;
    w->startRoutine(w->run());
    EXPECT_EQ(w->resumedAt.size(), 1u);
    frames(1);
    EXPECT_EQ(w->resumedAt.size(), 2u);
    frames(1);
    EXPECT_EQ(w->resumedAt.size(), 3u);
}

TEST_F(Fixture, ConditionWaitsAreCheckedOncePerFrame) {
    bool flag = false;
    w->flag = &flag;
    w->startRoutine(w->untilFlag());
    frames(3);
    EXPECT_TRUE(w->resumedAt.empty());
    flag = true;
    frames(1);
    EXPECT_EQ(w->resumedAt.size(), 1u);
}

TEST_F(Fixture, DeactivatingOrDestroyingTheOwnerEndsItsRoutinesForGood) {
    w->startRoutine(w->run());
    obj->setActive(false);
    // The routine is gone as soon as the owner is hidden, without a frame in between. Showing the
    // owner again does not bring it back.
    EXPECT_EQ(app.scheduler().liveRoutines(), 0u);
    obj->setActive(true);
    frames(30);
    EXPECT_EQ(w->resumedAt.size(), 1u);

    w->startRoutine(w->run());
    EXPECT_EQ(app.scheduler().liveRoutines(), 1u);
    obj->destroy();
    EXPECT_EQ(app.scheduler().liveRoutines(), 0u);
    // These frames would trip over a routine left behind. From here on the test no longer reads w
    // or obj, as both are destroyed.
    frames(30);
}

TEST_F(Fixture, ASceneLoadEndsEveryRoutineOfTheOldScene) {
    w->startRoutine(w->run());
    w->startRoutine(w->run());
    app.loadScene(1);
    // The load is carried out at the end of this frame, and the old scene's routines go with it.
    frames(1);
    EXPECT_EQ(app.scheduler().liveRoutines(), 0u);
    frames(30);
}

TEST_F(Fixture, StartingARoutineOnAHiddenObjectIsRefused) {
    obj->setActive(false);
    const RoutineId id = w->startRoutine(w->run());
    EXPECT_FALSE(app.scheduler().running(id));
    // Not even the first step ran: calling run() merely creates the routine, and startRoutine
    // refused to step it. The refusal leaves one error line.
    EXPECT_TRUE(w->resumedAt.empty());
    EXPECT_EQ(app.log().errorCount(), 1u);
}

TEST_F(Fixture, ARoutineThatDestroysItsOwnObjectEndsSafely) {
    struct Suicide : Component {
        Routine run() {
            co_await waitSeconds(0.1);
            // The body is still running when its owner goes, so the coroutine's frame has to last
            // until the next co_await hands control back.
            gameObject().destroy();
            co_await waitSeconds(0.1);  // never resumed
            ADD_FAILURE();
        }
    };
    auto& s = obj->addComponent<Suicide>();
    s.startRoutine(s.run());
    frames(5);
    EXPECT_EQ(app.scheduler().liveRoutines(), 0u);
}

TEST_F(Fixture, DelayedCallsRunByNameAndCanBeCancelled) {
    int a = 0, b = 0;
    w->invoke("A", 0.25, [&] { ++a; });
    w->invoke("B", 0.25, [&] { ++b; });
    EXPECT_TRUE(w->isInvoking("B"));
    w->cancelInvoke("B");
    EXPECT_FALSE(w->isInvoking("B"));
    // Two frames make 0.2, less than the delay of 0.25; the third makes 0.3 and fires the call.
    frames(2);
    EXPECT_EQ(a, 0);
    frames(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(Fixture, AFaultInsideARoutineEndsThatRoutineWithAnErrorLine) {
    struct Broken : Component {
        // Given a name but no object, so using it is a fault that can say which field was empty.
        Ref<GameObject> missing{"panel"};
        Routine run() {
            co_await waitSeconds(0.1);
            missing->setActive(true);
        }
    };
    auto& b = obj->addComponent<Broken>();
    b.startRoutine(b.run());
    frames(2);
    EXPECT_EQ(app.scheduler().liveRoutines(), 0u);
    // The fault stays inside the engine: it does not reach the test as an exception, but is
    // counted and logged as the last line.
    EXPECT_EQ(app.faultCount(), 1u);
    EXPECT_NE(app.log().since(0).back().text.find("field 'panel': missing"), std::string::npos);
}
