// Scene loads at once and in the background, the object kept alive, scene faults, a second run, how far
// a frame moves the clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/application.hpp"

using namespace eng;

namespace {

// Counts through a pointer into the test, so several objects can share one count and it can be
// read after they are gone.
struct Counter : Component {
    int* starts;
    explicit Counter(int* s) : starts(s) {}
    void start() override { ++*starts; }
};

struct Loader : Component {
    int target = 1;
    void update() override { app().loadScene(target); }
};

}  // namespace

TEST(Scenes, ALoadTakesEffectAtTheEndOfTheFrameAndDestroysAllButTheKeptObject) {
    Application app;
    int starts = 0;
    // Declared outside the scene so they can be asked after the load; a Ref turns false once its
    // object is destroyed.
    Ref<GameObject> kept, plain;
    app.registerScene(0, "Zero", [&](Scene& s) {
        auto& k = s.create("kept");
        k.addComponent<Counter>(&starts);
        kept = k;
        plain = s.create("plain");
        s.create("loader").addComponent<Loader>().target = 1;
    });
    app.registerScene(1, "One", [](Scene& s) { s.create("one"); });
    app.start(0);
    // Has to come before the frame, because the loader asks for the next scene in its very first
    // update.
    app.dontDestroyOnLoad(*kept);
    app.frame(0.1);
    EXPECT_EQ(app.activeSceneIndex(), 1);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(plain);
    EXPECT_EQ(app.activeScene().name(), "One");
    // The kept object and "one"; the plain object and the loader went with the old scene.
    EXPECT_EQ(app.liveObjects(), 2u);
    app.frame(0.1);
    EXPECT_EQ(starts, 1);  // the kept object is not started again
}

// Keeping a root alive moves it to the persistent scene while the new scene's roots are still
// being woken. A walk by position over that shrinking list would step over "next", which is what
// this test watches for.
TEST(Scenes, ARootKeptAliveInItsCreationStepDoesNotKeepTheNextRootFromWaking) {
    struct KeepSelf : Component {
        void awake() override { app().dontDestroyOnLoad(gameObject()); }
    };
    Application app;
    int starts = 0;
    app.registerScene(0, "Zero", [&](Scene& s) {
        s.create("first").addComponent<Counter>(&starts);
        s.create("kept").addComponent<KeepSelf>();
        s.create("next").addComponent<Counter>(&starts);
        s.create("last").addComponent<Counter>(&starts);
    });
    app.start(0);
    EXPECT_TRUE(app.activeScene().find("next")->activeInHierarchy());
    EXPECT_TRUE(app.activeScene().find("last")->activeInHierarchy());
    EXPECT_TRUE(app.persistentScene().find("kept")->activeInHierarchy());
    app.frame(0.1);
    // One start for each of first, next and last; "kept" carries no Counter.
    EXPECT_EQ(starts, 3);
}

TEST(Scenes, TheFirstLoadRequestOfAFrameWins) {
    Application app;
    app.registerScene(0, "Zero", [](Scene& s) {
        // This loader was created first and updates first, so its request for scene 1 stands and
        // the later one for scene 2 is dropped.
        s.create("a").addComponent<Loader>().target = 1;
        s.create("b").addComponent<Loader>().target = 2;
    });
    app.registerScene(1, "One", [](Scene&) {});
    app.registerScene(2, "Two", [](Scene&) {});
    app.start(0);
    app.frame(0.1);
    EXPECT_EQ(app.activeSceneIndex(), 1);
}

TEST(Scenes, ABackgroundLoadBuildsNothingUntilItIsAllowedAndComplete) {
    Application app;
    int built = 0;
    app.registerScene(0, "Menu", [](Scene& s) { s.create("menu"); });
    app.registerScene(2, "Game", [&](Scene& s) {
        ++built;
        s.create("game");
    });
    app.start(0);
    auto op = app.loadSceneAsync(2);
    ASSERT_TRUE(op);
    // Ten frames are more than the load needs, yet progress holds at 0.9 and the build function is
    // not called until activation is allowed.
    for (int i = 0; i < 10; ++i) app.frame(0.1);
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->allowSceneActivation = true;
    // Allowing activation changes nothing by itself; the switch takes place in the next frame.
    EXPECT_EQ(app.activeSceneIndex(), 0);
    app.frame(0.1);
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(app.activeSceneIndex(), 2);
}

TEST(Scenes, AnActivationAllowedAtOnceStillWaitsForTheLoadToComplete) {
    Application app;
    app.registerScene(0, "Menu", [](Scene&) {});
    app.registerScene(2, "Game", [](Scene&) {});
    app.start(0);
    auto op = app.loadSceneAsync(2);
    // Permission given up front does not shorten the load: after two frames the menu is still
    // active, and the third brings the switch.
    op->allowSceneActivation = true;
    app.frame(0.1);
    app.frame(0.1);
    EXPECT_EQ(app.activeSceneIndex(), 0);
    app.frame(0.1);
    EXPECT_EQ(app.activeSceneIndex(), 2);
}

namespace {
struct Faulty : Component {
    // The strings are the names that faults report, so the messages can point to the field.
    Ref<GameObject> target{"target"};
    RefArray<GameObject> points{"spawnPoints"};
    int reached = 0;
    void update() override {
        points.at(3);  // beyond the array: abandons this step
        ++reached;
    }
};
struct Healthy : Component {
    int updates = 0;
    void update() override { ++updates; }
};
}  // namespace

TEST(Scenes, ASceneFaultAbandonsTheStepWithALineNamingObjectComponentFieldAndIndex) {
    Application app;
    Faulty* f = nullptr;
    Healthy* h = nullptr;
    app.registerScene(0, "A", [&](Scene& s) {
        auto& root = s.create("Level");
        f = &s.create("Truck", &root).addComponent<Faulty>();
        // Three entries with the last one null, which gives two different faults: index 3 lies
        // beyond the array, while index 2 is within it but empty.
        f->points = {&root, &root, nullptr};
        h = &s.create("Other").addComponent<Healthy>();
    });
    app.start(0);
    app.frame(0.1);
    app.frame(0.1);
    // The statement after the failing access was not reached in either frame.
    EXPECT_EQ(f->reached, 0);
    EXPECT_EQ(h->updates, 2);
    // One fault per frame: the faulty component is not switched off and is updated again, and the
    // healthy one gets its updates regardless.
    EXPECT_EQ(app.faultCount(), 2u);
    const auto lines = app.log().since(0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, LogLevel::Error);
    EXPECT_EQ(lines.back().text,
              "scene fault in Faulty on 'Level/Truck' (update): field 'spawnPoints' index 3: "
              "beyond the array's 3 elements");
    // Called directly from the test rather than from a hook, so the exception arrives here instead
    // of being turned into a log line.
    EXPECT_THROW(f->points.at(2), SceneFault);
    EXPECT_THROW(f->target->name(), SceneFault);
}

TEST(Scenes, ANegativeArrayIndexIsNamedInTheFault) {
    RefArray<GameObject> points{"spawnPoints"};
    try {
        points.at(-1);
        FAIL() << "no fault";
    } catch (const SceneFault& e) {
        // No application is involved and no component is running, so the text names the field and
        // the index alone.
        EXPECT_STREQ(e.what(), "field 'spawnPoints': index -1 is before the array's first element");
    }
}

namespace {
struct Statics {
    static int levelNo;
};
int Statics::levelNo = 0;
// Registered while the program's statics are set up. The function puts the value back for a new
// run; a static without such a reset would carry the 7 over.
StaticReset resetStatics([] { Statics::levelNo = 0; });
}  // namespace

TEST(Scenes, ASecondRunStartsWithFreshStaticsAndTimeScale) {
    {
        // The inner block ends the first run before the second application is made, so the two do
        // not overlap.
        Application first;
        Statics::levelNo = 7;
        first.setTimeScale(0);
    }
    Application second;
    EXPECT_EQ(Statics::levelNo, 0);
    EXPECT_EQ(second.timeScale(), 1.0f);
    EXPECT_EQ(&Application::current(), &second);
}

namespace {
// Requests a load of scene 0 in the third update of the run, once.
struct Restarter : Component {
    // Lives in the test, not in the scene. The reloaded scene's new Restarter goes on counting
    // from 3, so the comparison does not match again and there is just one restart.
    int* updates;
    explicit Restarter(int* u) : updates(u) {}
    void update() override {
        if (++*updates == 3) app().loadScene(0);
    }
};
}  // namespace

// How far one frame moves the clocks: real time, held to the longest step, and in the first frames
// after each scene load (the load itself, the first drawing of the scene) to a nominal step.
TEST(FrameClock, ALongFrameAndTheFramesAfterALoadAdvanceOnlyAShortStep) {
    struct Case {
        const char* what;
        int loadFrames;
        std::vector<double> real;      // the frames' real seconds, from the start of the first scene
        std::vector<double> expected;  // how far each moved the scaled clock
    };
    const double n = 1.0 / 60;
    // In the fourth case the first two frames, 1.5 and 0.09, are each cut to 1/60; the third keeps
    // its 0.09 and the fourth is cut from 0.4 to 0.1. The nominal step is an upper limit and not a
    // fixed length, as the last case shows: 0.001 stays 0.001.
    const Case cases[] = {
        {"frames up to the longest step run in real time", 0, {0.016, 0.05, 0.1}, {0.016, 0.05, 0.1}},
        {"a stall advances only the longest step", 0, {2.0, 0.3, 0.02}, {0.1, 0.1, 0.02}},
        {"a backwards or broken frame time advances nothing", 0, {-1.0, std::nan("")}, {0, 0}},
        {"the first frames of a scene advance a nominal step", 2, {1.5, 0.09, 0.09, 0.4}, {n, n, 0.09, 0.1}},
        {"short first frames keep their own time", 2, {0.001, 0.004}, {0.001, 0.004}},
    };
    for (const Case& c : cases) {
        AppConfig cfg;
        cfg.maxFrameDelta = 0.1;
        cfg.loadFrames = c.loadFrames;
        cfg.loadFrameDelta = n;
        // A new application for each case, so that the count of frames since the load starts over.
        Application app(cfg);
        app.registerScene(0, "Zero", [](Scene&) {});
        app.start(0);
        for (std::size_t i = 0; i < c.real.size(); ++i) {
            // Measures the clock's gain per frame, which keeps an error in one frame from spilling
            // into the checks of the next.
            const double before = app.time().time;
            app.frame(c.real[i]);
            EXPECT_NEAR(app.time().time - before, c.expected[i], 1e-6) << c.what << ", frame " << i;
        }
    }
}

TEST(FrameClock, EveryLoadStartsItsShortFramesAfreshAndTimeScaleStillApplies) {
    AppConfig cfg;
    cfg.maxFrameDelta = 0.1;
    cfg.loadFrames = 2;
    cfg.loadFrameDelta = 1.0 / 60;
    Application app(cfg);
    int updates = 0;
    app.registerScene(0, "Zero", [&](Scene& s) { s.create("restarter").addComponent<Restarter>(&updates); });
    app.start(0);
    app.frame(1.0);
    app.frame(1.0);
    // The third frame of the first scene is a play frame: held to the longest step only. Its update
    // requests the restart, which happens at the end of it.
    app.frame(1.0);
    EXPECT_NEAR(app.time().deltaTime, 0.1, 1e-6);
    // The first start counts as a load too, so the restart makes two.
    ASSERT_EQ(app.sceneLoads(), 2u);
    app.setTimeScale(0.5f);
    app.frame(1.0);
    // The frame's full second is first cut to 1/60 and then halved by the time scale, which gives
    // 0.5/60.
    EXPECT_NEAR(app.time().deltaTime, 0.5 / 60, 1e-6) << "the frame after the reload";
    app.frame(1.0);
    EXPECT_NEAR(app.time().deltaTime, 0.5 / 60, 1e-6) << "the first drawing of the reloaded scene";
    app.frame(1.0);
    // Past the two short frames the limit is 0.1 again, and half of it is 0.05. The unscaled step
    // keeps the 0.1: it is held to the limit but not scaled.
    EXPECT_NEAR(app.time().deltaTime, 0.05, 1e-6);
    EXPECT_NEAR(app.time().unscaledDeltaTime, 0.1, 1e-6);
}
