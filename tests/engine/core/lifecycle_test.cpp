// The lifecycle as scripts see it: which hooks run, in which order, in which frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.hpp"

using namespace eng;

namespace {

// Shared by all recorders, so the order of entries is the order of hooks across objects. It
// outlives a single test, which is why the fixture empties it in SetUp.
std::vector<std::string> g_events;

// Writes one entry per hook, made of its own id and the hook's name; the tests compare whole
// sequences, so an extra or repeated hook fails them too.
struct Recorder : Component {
    std::string id;
    explicit Recorder(std::string i) : id(std::move(i)) {}
    void awake() override { g_events.push_back(id + ".awake"); }
    void onEnable() override { g_events.push_back(id + ".enable"); }
    void start() override { g_events.push_back(id + ".start"); }
    void update() override { g_events.push_back(id + ".update"); }
    void onDisable() override { g_events.push_back(id + ".disable"); }
    void onDestroy() override { g_events.push_back(id + ".destroy"); }
};

struct Quiet : Component {};  // no per-frame hook: never on the update list

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    Application app;
};

}  // namespace

TEST_F(Lifecycle, SceneLoadWakesEverythingBeforeAnyStartAndStartsBeforeTheFirstUpdate) {
    app.registerScene(0, "A", [](Scene& s) {
        auto& a = s.create("a");
        a.addComponent<Recorder>("a");
        auto& b = s.create("b", &a);
        b.addComponent<Recorder>("b");
        auto& hidden = s.create("hidden");
        // Hidden before the component is added, so even awake is held back: no "h" entry turns up
        // in either list below.
        hidden.setActive(false);
        hidden.addComponent<Recorder>("h");
    });
    app.start(0);
    // Awake and enable run as a pair for each object, the parent before its child, and all of it
    // inside app.start().
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
    g_events.clear();
    app.frame(1.0 / 60);
    // The starts of all objects come first, then the updates; an update may therefore rely on
    // every other shown object having started.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update"}));
}

TEST_F(Lifecycle, AHiddenObjectStartsWhenFirstShownAndEnableFiresOnlyOnRealChanges) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    app.registerScene(0, "A", [&](Scene& s) {
        parent = &s.create("p");
        // Only the parent's own flag is off. The child's own flag stays on, yet it counts as
        // hidden because its parent is.
        parent->setActive(false);
        child = &s.create("c", parent);
        child->addComponent<Recorder>("c");
    });
    app.start(0);
    app.frame(0.1);
    EXPECT_TRUE(g_events.empty());

    parent->setActive(true);
    // Both hooks run inside setActive itself, without waiting for a frame; start is left to the
    // next frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.awake", "c.enable"}));
    g_events.clear();
    child->setActive(true);  // already active: no change, no hook
    EXPECT_TRUE(g_events.empty());
    app.frame(0.1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.start", "c.update"}));
    g_events.clear();

    parent->setActive(false);
    // This changes just the child's own flag. It was hidden through its parent already, so no
    // second disable follows, and the flag then keeps it hidden when the parent returns.
    child->setActive(false);  // already inactive in the hierarchy
    parent->setActive(true);  // the child stays hidden
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.disable"}));
    g_events.clear();
    child->setActive(true);
    app.frame(0.1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.enable", "c.update"}));  // started once only
}

TEST_F(Lifecycle, DisablingAComponentStopsItsUpdatesAndDestroyDisablesFirst) {
    Recorder* r = nullptr;
    GameObject* obj = nullptr;
    app.registerScene(0, "A", [&](Scene& s) {
        obj = &s.create("o");
        r = &obj->addComponent<Recorder>("r");
        obj->addComponent<Quiet>();
    });
    app.start(0);
    app.frame(0.1);
    g_events.clear();
    r->setEnabled(false);
    app.frame(0.1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.disable"}));
    r->setEnabled(true);
    // Drops the enable entry just made, so that the list below holds the hooks of destroy() alone.
    g_events.clear();
    Ref<Recorder> ref(r);
    obj->destroy();
    // The hooks have run and the Ref reads as empty before destroy() returns; the later frame adds
    // nothing to the two entries.
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.disable", "r.destroy"}));
    EXPECT_FALSE(ref);
    app.frame(0.1);
    EXPECT_EQ(g_events.size(), 2u);
}

TEST_F(Lifecycle, AnObjectDestroyedInItsOwnAwakeGetsNoEnableOrStart) {
    struct SelfDestruct : Component {
        void awake() override {
            g_events.push_back("awake");
            // The object goes away in the middle of being woken, so the engine has to check that
            // it is still alive before moving on to enable.
            gameObject().destroy();
        }
        void onEnable() override { g_events.push_back("enable"); }
        void start() override { g_events.push_back("start"); }
    };
    app.registerScene(0, "A", [](Scene& s) { s.create("x").addComponent<SelfDestruct>(); });
    app.start(0);
    app.frame(0.1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"awake"}));
    EXPECT_EQ(app.activeScene().objectCount(), 0u);
}

TEST_F(Lifecycle, ShowingAnObjectDuringAFrameWakesItAtOnceAndUpdatesItFromTheNextFrame) {
    struct Shower : Component {
        GameObject* target = nullptr;
        void update() override {
            // The guard makes the call happen once; after that the target's own flag is on.
            if (!target->activeSelf()) target->setActive(true);
        }
    };
    app.registerScene(0, "A", [](Scene& s) {
        auto& t = s.create("t");
        t.setActive(false);
        t.addComponent<Recorder>("t");
        s.create("s").addComponent<Shower>().target = &t;
    });
    app.start(0);
    app.frame(0.1);  // Shower starts and shows t during its update
    // The target is awake and enabled within the frame, but gets neither start nor update in it,
    // as the starts of this frame were already done.
    EXPECT_EQ(g_events, (std::vector<std::string>{"t.awake", "t.enable"}));
    g_events.clear();
    app.frame(0.1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"t.start", "t.update"}));
}

TEST_F(Lifecycle, SetActiveRecursivelyShowsAWholeSubtree) {
    GameObject* root = nullptr;
    app.registerScene(0, "A", [&](Scene& s) {
        root = &s.create("root");
        auto& a = s.create("a", root);
        auto& b = s.create("b", &a);
        // With both own flags off, showing the root alone would leave b hidden; the recursive call
        // has to switch on each flag on the way down.
        a.setActive(false);
        b.setActive(false);
        b.addComponent<Recorder>("b");
    });
    app.start(0);
    root->setActiveRecursively(true);
    EXPECT_TRUE(root->find("a/b")->activeInHierarchy());
    root->setActiveRecursively(false);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(root->find("a")->activeSelf());
    // One enable and one disable in total: b is not told again for each ancestor whose flag
    // changes.
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.awake", "b.enable", "b.disable"}));
}

// The watcher reads the frame count in frameBegin and finds 1 in the first frame, so the clock has
// moved on before that hook runs. The fixed phase falls between the starts and the updates, once
// in each of these frames.
TEST_F(Lifecycle, SystemsSeeTheFrameBeginWithItsClocksSetBeforeAnyStartUp) {
    struct Watcher : System {
        void frameBegin(Application& a) override {
            g_events.push_back("begin " + std::to_string(a.time().frameCount));
        }
        void fixedPhase(Application&) override { g_events.push_back("fixed"); }
    };
    app.addSystem<Watcher>();
    app.registerScene(0, "A", [](Scene& s) { s.create("r").addComponent<Recorder>("r"); });
    app.start(0);
    g_events.clear();
    app.frame(0.1);
    app.frame(0.1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"begin 1", "r.start", "fixed", "r.update", "begin 2", "fixed",
                                                  "r.update"}));
}
