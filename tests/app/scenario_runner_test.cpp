// The runner against a small test scene, in process: presses as a pointer makes them, held inputs,
// new runs over one settings store, snapshots that are the same bytes every time, and the extension points.
#include <gtest/gtest.h>

#include <sstream>

#include "app/scenario/game_extensions.hpp"
#include "app/scenario/runner.hpp"
#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"

using namespace hr::scenario;

namespace {

// What the test scene's components saw, frame by frame; reset by each test.
struct Seen {
    // These two hold frame numbers, the count being 1 in the first update. The vectors below
    // instead take one entry per update, so in a single run entry i belongs to frame i + 1.
    std::vector<std::uint64_t> backFrames, anyKeyFrames;
    std::vector<eng::DriveCommand> drive;
    std::vector<float> tiltX;
    std::vector<eng::DriveCommand> keys;  // the player's seat
    std::vector<bool> pointerHeld, goHeld;
    // Raised by the button callbacks themselves, so a press that is logged but never delivered
    // leaves them unchanged.
    int goPresses = 0, underPresses = 0, lanePresses = 0;
};
// A global, because the components and callbacks are built inside the runner and the tests have no
// handle on them. It is cleared in SetUp alone: a new run, or a second run() in the same test,
// adds to what is already there.
Seen seen;

// Samples the engine's input from within the frame, as a game component would. The tests can then
// check what the game sees in a given frame and not merely what a step claims to have set.
class Probe : public eng::Component {
  public:
    void update() override {
        const auto frame = app().time().frameCount;
        if (eng::input().backKey()) seen.backFrames.push_back(frame);
        if (eng::input().anyKeyDown()) seen.anyKeyFrames.push_back(frame);
        seen.drive.push_back(eng::input().drive(eng::DriveSeat::Script));
        seen.tiltX.push_back(eng::input().acceleration().x);
        seen.keys.push_back(eng::input().drive(eng::DriveSeat::Player));
        seen.pointerHeld.push_back(eng::input().pointerHeld());
        // Looked up again at each update, so no pointer to a button is kept from one scene to the
        // next. A scene without Go records false, which keeps this vector as long as the others.
        eng::GameObject* go = app().activeScene().find("Canvas/Go");
        seen.goHeld.push_back(go != nullptr && go->getComponent<eng::Button>()->held);
    }
    // Written while the scene is torn down, after the old run's last step. The new-run test uses
    // it to prove that such late lines still reach the next snapshot.
    void onDestroy() override { app().log().info("probe destroyed"); }
};

// Logs the same line every frame.
class Chatter : public eng::Component {
  public:
    void update() override { app().log().info("AAA:\t1"); }
};

// With both anchors at zero the offsets are plain canvas coordinates, so the centre a press is
// logged at can be worked out from the rectangle: {400, 400, 200, 100} gives 500,450. The Image
// matters too: Cover has nothing beyond what is added here, and it still takes the press meant for
// Go.
eng::GameObject& rectObject(eng::Scene& s, eng::GameObject* parent, const char* name, eng::Rect r) {
    auto& o = s.create(name, parent);
    auto& rect = o.addComponent<eng::UiRect>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.offsetMin = {r.x, r.y};
    rect.offsetMax = {r.x + r.w, r.y + r.h};
    o.addComponent<eng::Image>();
    return o;
}

// The binding is a second way to name the button in a script, beside its object name and path. The
// component is returned so that the caller can clear interactable or go through gameObject() to
// hide it.
eng::Button& button(eng::Scene& s, eng::GameObject* parent, const char* name, eng::Rect r,
                    const char* binding, std::function<void()> fn) {
    auto& b = rectObject(s, parent, name, r).addComponent<eng::Button>();
    b.bind(binding, std::move(fn));
    return b;
}

// Scene 0 "Test": Canvas/{Under, Hidden (above Under, hidden), Stiff (not interactable, above Under),
// Go, Twin (hidden), Box/Twin, Quit, Cover (hidden, over Go)}, a Status text, a probe. Scene 1 "Two".
void registerTestScenes(eng::Application& app) {
    // The builder runs again when a new run starts, so the Status text is back to "idle" and the
    // press counter of Go is back to zero. The application is captured by reference for the Quit
    // and Next callbacks, so it must outlive the scene.
    app.registerScene(0, "Test", [&app](eng::Scene& s) {
        auto& canvas = s.create("Canvas");
        canvas.addComponent<eng::Canvas>();
        auto& status = s.create("Status", &canvas);
        status.addComponent<eng::UiRect>();
        // The callbacks below capture this reference. That holds because Status belongs to the
        // same scene as the buttons and is not removed before them.
        eng::Text& text = status.addComponent<eng::Text>();
        text.text = "idle";
        // Created first, so the siblings that follow lie above it. It spans x from 0 to 300, with
        // Hidden over the first 100 units and Stiff over the last 100. A stray click at either
        // centre would therefore show up in underPresses if it got through.
        button(s, &canvas, "Under", {0, 0, 300, 100}, "Test.under", [] { ++seen.underPresses; });
        button(s, &canvas, "Hidden", {0, 0, 100, 100}, "Test.hidden",
               [&text] { text.text = "hidden pressed"; })
            .gameObject()
            .setActive(false);
        button(s, &canvas, "Stiff", {200, 0, 100, 100}, "Test.stiff", [&text] {
            text.text = "stiff pressed";
        }).interactable = false;
        // The counter sits behind a shared pointer so that the callback can change it without
        // being a mutable lambda, and so that copies of the callback share one count.
        button(s, &canvas, "Go", {400, 400, 200, 100}, "Test.go", [&text, n = std::make_shared<int>(0)] {
            ++seen.goPresses;
            text.text = "go " + std::to_string(++*n);
            // One value goes to a static and the next to the settings store. A new run must reset
            // the first and keep the second, which is how the tests tell the two kinds of state
            // apart.
            MainMenuStatics::levelNo = 7;
            progress::storeLevels(3);
        });
        // Two objects share the name Twin. This one comes first but is hidden, so a press by name
        // has to pass it over and take the one in Box.
        button(s, &canvas, "Twin", {700, 0, 100, 100}, "Test.twin1", [&text] { text.text = "twin 1"; })
            .gameObject()
            .setActive(false);
        auto& box = s.create("Box", &canvas);
        button(s, &box, "Twin", {800, 0, 100, 100}, "Test.twin2", [&text] { text.text = "twin 2"; });
        button(s, &canvas, "Quit", {0, 600, 100, 100}, "Test.quit", [&app] { app.quit(0); });
        button(s, &canvas, "Next", {200, 600, 100, 100}, "Test.next", [&app] { app.loadScene(1); });
        // Reaches from 350 to 650 across and 350 to 550 the other way, so it encloses the whole of
        // Go once it is shown.
        rectObject(s, &canvas, "Cover", {350, 350, 300, 200}).setActive(false);
        // The binding is the important part: the z key step finds its button through it, as the
        // key test shows.
        button(s, &canvas, "Lane", {1000, 300, 100, 100}, "ChangeLane.LeftBtn", [] { ++seen.lanePresses; });
        s.create("Probe").addComponent<Probe>();
    });
    // It holds no Probe, so nothing more is recorded in seen once this scene is active.
    app.registerScene(1, "Two", [](eng::Scene& s) { s.create("Lonely"); });
}

// The starting status of -1 is none of the values the tests expect: 0 for a run that ended
// normally, 1 for one that could not start, 2 for a script error.
struct Outcome {
    int status = -1;
    std::string out, err;
    // The snapshots printed, one a line.
    std::vector<Json> snapshots() const {
        // Parsing line by line also checks the output format: a line in the standard output that
        // is not a complete JSON value makes the parse throw and the test fail.
        std::vector<Json> v;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) v.push_back(Json::parse(line));
        return v;
    }
};

// A test changes ext and setup before calling run(), and both stay in force for later calls in the
// same test. The scene itself is built afresh by each call.
struct RunnerTest : ::testing::Test {
    Extensions ext;
    RunSetup setup;
    void SetUp() override {
        seen = {};
        setup.registerScenes = registerTestScenes;
    }
    Outcome run(const std::string& text) {
        std::ostringstream out, err;
        Outcome o;
        // The name given here is the prefix of the runner's error messages, as in "t.scn:3:", so
        // the expected texts depend on it.
        o.status = runScenario(text, "t.scn", setup, ext, out, err);
        o.out = out.str();
        o.err = err.str();
        return o;
    }
};

// The result points into the snapshot, so the snapshot must be a named object that outlives it. A
// path that is not there gives null, and callers that dereference at once rely on the text being
// present.
const Json* textAt(const Json& snap, const std::string& path) {
    for (const auto& t : snap["texts"])
        if (t["path"] == path) return &t["text"];
    return nullptr;
}

bool logHas(const Json& snap, const std::string& fragment) {
    // Entries that are not strings are skipped: a line repeated in succession is stored as an
    // object with its text and count, and this search does not find it.
    for (const auto& l : snap["log"])
        if (l.is_string() && l.get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(RunnerTest, PressingAButtonAndDumpingGivesTheSameBytesOnEveryRun) {
    const std::string scenario = "dump\npress Go\nframes 3\ndump\npress Test.go\nwait 0.5\ndump\n";
    const Outcome a = run(scenario);
    // No store is set here, and Go writes levels = 3 during the first call. Equal bytes therefore
    // also show that the setting did not leak into the second call, whose first snapshot must
    // again have null there.
    const Outcome b = run(scenario);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, "");

    const auto snaps = a.snapshots();
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(*textAt(snaps[0], "Canvas/Status"), "idle");
    EXPECT_EQ(*textAt(snaps[1], "Canvas/Status"), "go 1");
    EXPECT_EQ(*textAt(snaps[2], "Canvas/Status"), "go 2");
    // A press takes one frame of its own: 1 for the press and 3 for the step after it make 4. The
    // second press makes 5 and half a second adds 30, giving 35. At 60 frames a second that is
    // 0.58333 s, printed with four decimals.
    EXPECT_EQ(snaps[1]["frame"], 4);
    EXPECT_EQ(snaps[2]["frame"], 35);
    EXPECT_EQ(snaps[2]["time"], 0.5833);
    EXPECT_TRUE(logHas(snaps[1], "scenario line 2: press Go: Canvas/Go at 500,450 (Test.go)"));
    EXPECT_FALSE(logHas(snaps[2], "line 2"));  // the log holds what came since the last snapshot

    // The keys come in a fixed order.
    std::vector<std::string> keys;
    for (const auto& [k, v] : snaps[0].items()) keys.push_back(k);
    EXPECT_EQ(keys, builtinSnapshotKeys());
    EXPECT_EQ(snaps[0]["scene"], (Json{{"index", 0}, {"name", "Test"}}));
    EXPECT_EQ(snaps[0]["statics"]["MainMenu.levelNo"], 0);
    EXPECT_EQ(snaps[0]["statics"]["AdManager1.instance"], false);
    EXPECT_EQ(snaps[0]["settings"]["levels"], nullptr);
    EXPECT_EQ(snaps[1]["settings"]["levels"], 3);
}

TEST_F(RunnerTest, PressFindsTheFirstShownMatchByNamePathOrBinding) {
    // The bare name matches both twins and must settle on the shown one, while the path and the
    // binding each match one button. All three presses therefore leave the same text.
    const Outcome o = run("press Twin\ndump\npress Canvas/Box/Twin\ndump\npress Test.twin2\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto snaps = o.snapshots();
    for (const auto& s : snaps) EXPECT_EQ(*textAt(s, "Canvas/Status"), "twin 2");
    EXPECT_TRUE(logHas(snaps[0], "press Twin: Canvas/Box/Twin at 850,50 (Test.twin2)"));
}

TEST_F(RunnerTest, PressOnAHiddenOrNonInteractableButtonDoesNothing) {
    // Both lie over "Under": a click at their centres would press it, a press of them must not.
    const Outcome o = run("press Hidden\npress Stiff\npress Test.hidden\npress Nobody\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto snap = o.snapshots().at(0);
    EXPECT_EQ(*textAt(snap, "Canvas/Status"), "idle");
    EXPECT_EQ(seen.underPresses, 0);
    EXPECT_EQ(snap["frame"], 4);  // each press runs its frame all the same
    EXPECT_TRUE(logHas(snap, "press Hidden: Canvas/Hidden is hidden"));
    EXPECT_TRUE(logHas(snap, "press Stiff: Canvas/Stiff is not interactable"));
    EXPECT_TRUE(logHas(snap, "press Nobody: no button matches"));

    // The control for the part above, using raw clicks at the same two centres. The one at 50,50
    // passes through the inactive Hidden and presses Under. The one at 250,50 is stopped by Stiff,
    // which takes the pointer although it cannot be pressed, so the count is 1 and not 2.
    const Outcome c = run("click 50 50\nclick 250 50\n");  // a pointer on Under, and on Stiff above it
    EXPECT_EQ(seen.underPresses, 1);
    EXPECT_EQ(c.status, 0);
}

TEST_F(RunnerTest, WhatCoversAButtonTakesItsPress) {
    // The cover is shown by a step of this test's own.
    ext.steps().define(
        {"cover",
         {},
         "shows the cover",
         [](Runner& r, const Step&) { r.app().activeScene().find("Canvas/Cover")->setActive(true); },
         {}});
    // Unlike Cover, this blocker is no object in the scene. The runner cannot name it beforehand,
    // so it logs an ordinary press and then reports that the press did not arrive.
    ext.steps().define({"banner",
                        {},
                        "a rectangle above the UI takes every press",
                        [](Runner&, const Step&) { eng::ui().setBlocker([](eng::Vec2) { return true; }); },
                        {}});
    const Outcome o = run("cover\npress Go\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(seen.goPresses, 0);
    EXPECT_TRUE(logHas(o.snapshots().at(0), "press Go: Canvas/Go at 500,450 is covered by Canvas/Cover"));

    // The scene is rebuilt for this call, so Cover is hidden again and the blocker alone stops the
    // press.
    const Outcome b = run("banner\npress Go\ndump\n");
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(seen.goPresses, 0);
    const Json snap = b.snapshots().at(0);
    EXPECT_TRUE(logHas(snap, "press Go: Canvas/Go at 500,450 (Test.go)"));
    EXPECT_TRUE(logHas(snap, "press Go: the press did not reach Canvas/Go"));
}

TEST_F(RunnerTest, BackHoldsTheBackKeyForExactlyNFrames) {
    const Outcome o = run("frames 2\nback 3\nframes 2\nback 0\nback 1\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // Frames 1 and 2 pass first, the key is held in 3 to 5, and 6 and 7 are free again. A hold of
    // 0 runs no frame at all, so the last one falls in frame 8.
    EXPECT_EQ(seen.backFrames, (std::vector<std::uint64_t>{3, 4, 5, 8}));
}

TEST_F(RunnerTest, KeyAnyGoesDownInOneFrameAndDriveAndTiltAreHeldUntilChanged) {
    const Outcome o =
        run("frames 1\nkey any\ndrive 1 -0.5 0.25\nframes 2\ntilt 0.5\ndrive 0 0 1\nframes 1\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(seen.anyKeyFrames, (std::vector<std::uint64_t>{2}));
    // The five frames are one plain, one run by the key step itself, two with the first drive
    // command and one with the second. The drive step takes throttle, steering and brake in that
    // order, which differs from the order of the fields below.
    ASSERT_EQ(seen.drive.size(), 5u);
    EXPECT_EQ(seen.drive[1], (eng::DriveCommand{}));
    EXPECT_EQ(seen.drive[2], (eng::DriveCommand{.throttle = 1, .brake = 0.25f, .steer = -0.5f}));
    EXPECT_EQ(seen.drive[3], (eng::DriveCommand{.throttle = 1, .brake = 0.25f, .steer = -0.5f}));
    EXPECT_EQ(seen.drive[4], (eng::DriveCommand{.brake = 1}));
    EXPECT_EQ(seen.tiltX, (std::vector<float>{0, 0, 0, 0, 0.5f}));
}

TEST_F(RunnerTest, WaitRunsTheSecondsWorthOfFixedFrames) {
    const Outcome o = run("wait 1\ndump\nwait 0.5\ndump\nwait 0.001\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto snaps = o.snapshots();
    EXPECT_EQ(snaps[0]["frame"], 60);
    EXPECT_EQ(snaps[1]["frame"], 90);
    // 0.001 s is 0.06 of a frame, which comes to no frame, so the count stays at 90.
    EXPECT_EQ(snaps[2]["frame"], 90);
}

TEST_F(RunnerTest, NewRunKeepsTheStoredSettingsAndResetsTheStatics) {
    eng::MemoryPrefs store;
    setup.store = &store;
    const Outcome o = run("press Next\ndump\nnewrun\ndump\nnewrun\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // This script never presses Go, so starting new runs must not write the setting by itself. It
    // also leaves the store empty for the second script, which uses the same one.
    EXPECT_FALSE(store.hasKey("levels"));

    const Outcome p = run("press Go\ndump\nnewrun\ndump\n");
    ASSERT_EQ(p.status, 0) << p.err;
    const auto snaps = p.snapshots();
    EXPECT_EQ(snaps[0]["run"], 1);
    EXPECT_EQ(snaps[0]["statics"]["MainMenu.levelNo"], 7);
    EXPECT_EQ(snaps[0]["settings"]["levels"], 3);
    EXPECT_EQ(snaps[1]["run"], 2);
    // The frame count starts over with the run, although the scenario goes on.
    EXPECT_EQ(snaps[1]["frame"], 0);
    EXPECT_EQ(snaps[1]["statics"]["MainMenu.levelNo"], 0);
    EXPECT_EQ(snaps[1]["settings"]["levels"], 3);
    EXPECT_EQ(*textAt(snaps[1], "Canvas/Status"), "idle");
    EXPECT_EQ(store.getInt("levels", 0), 3);
    // The old run's last lines (its objects being destroyed) come with the next snapshot.
    EXPECT_TRUE(logHas(snaps[1], "probe destroyed"));
    EXPECT_TRUE(logHas(snaps[1], "scenario line 3: newrun: run 2 starts"));

    const auto other = o.snapshots();
    EXPECT_EQ(other[0]["scene"]["name"], "Two");
    EXPECT_EQ(other[1]["scene"]["name"], "Test");  // a new run starts from the first scene
    EXPECT_EQ(other[2]["run"], 3);
}

// A store that writes into a log of its own, as the file store does: a line when it is opened, one per write.
class TalkativeStore : public eng::MemoryPrefs {
  public:
    // It writes before a run exists, so the runner has to pick up lines that were already waiting
    // in the log.
    explicit TalkativeStore(eng::Log& log) : log_(log) { log_.error("store: the file was broken"); }
    // The base class stores the value first, so the line reports a write that has already
    // happened.
    void setInt(const std::string& key, int value) override {
        MemoryPrefs::setInt(key, value);
        log_.infof("store: {} = {}", key, value);
    }

  private:
    eng::Log& log_;
};

TEST_F(RunnerTest, TheStoresOwnLinesJoinTheRunsLogInTheirPlaceAndStandardError) {
    // Declared before the store because the store keeps a reference to it, and objects are
    // destroyed in reverse order.
    eng::Log storeLog;
    TalkativeStore store(storeLog);
    setup.store = &store;
    setup.storeLog = &storeLog;
    const Outcome o = run("dump\npress Go\ndump\nnewrun\npress Go\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto snaps = o.snapshots();
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(snaps[0]["log"].at(0), "error: store: the file was broken");
    // The whole array is compared, so the order counts: the line of the press comes before the
    // line of the write that press caused.
    EXPECT_EQ(snaps[1]["log"], (Json::array({"scenario line 2: press Go: Canvas/Go at 500,450 (Test.go)",
                                             "store: levels = 3"})));
    EXPECT_TRUE(logHas(snaps[2], "store: levels = 3"));
    // Standard error gets the store's lines and not the runner's own press lines. Errors carry a
    // prefix and plain information does not. The write after the new run appears as well.
    EXPECT_EQ(o.err, "error: store: the file was broken\nstore: levels = 3\nstore: levels = 3\n");
}

TEST_F(RunnerTest, AutopilotIsAnErrorNamingItsLineUntilAnActionIsSet) {
    const Outcome o = run("dump\nframes 1\nautopilot on\ndump\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "t.scn:3: \"autopilot on\": autopilot is not available\n");
    EXPECT_EQ(o.snapshots().size(), 1u);  // the steps before it ran, the ones after did not

    std::vector<std::string> calls;
    // Gives the step that is already defined something to do. The recorded frame counts, 1 and 3,
    // show that the step takes no frame of its own.
    ext.steps().setAction("autopilot", [&calls](Runner& r, const Step& s) {
        calls.push_back(s.arg(0) + "@" + std::to_string(r.framesRun()));
    });
    const Outcome p = run("frames 1\nautopilot on\nframes 2\nautopilot off\n");
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(calls, (std::vector<std::string>{"on@1", "off@3"}));
}

TEST_F(RunnerTest, AStepThatFailsStopsTheRunWithStatusTwo) {
    // An exception of this type is how an action reports failure. The runner adds the script name,
    // the line number and the step's text, with the indentation and the trailing remark removed.
    ext.steps().define({"explode", {}, "", [](Runner&, const Step&) { throw StepFailed("no fuse"); }, {}});
    const Outcome o = run("frames 1\n  explode  # boom\ndump\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "t.scn:2: \"explode\": no fuse\n");
    EXPECT_EQ(o.out, "");
}

TEST_F(RunnerTest, ABadLineStopsEverythingBeforeAnyStepRuns) {
    // The press and the dump are valid and come first, yet neither takes effect: the whole text is
    // checked before the first step is carried out.
    const Outcome o = run("press Go\ndump\nfly away\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(seen.goPresses, 0);
    EXPECT_EQ(o.err, "t.scn:3: \"fly away\": unknown step 'fly'\n");
}

TEST_F(RunnerTest, ContributorsAddRoundedFieldsBeforeTheLog) {
    int runs = 0, frames = 0;
    ext.addContributor("truck", [](eng::Application& app) {
        return Json{
            {"frame", app.time().frameCount}, {"x", 0.123456789}, {"y", -0.00001}, {"z", 2.0f / 3.0f}};
    });
    // Called for the first run as well as for the one newrun starts, hence the count of 2.
    ext.onNewRun([&runs](eng::Application& app) {
        ++runs;
        EXPECT_FALSE(app.hasActiveScene());  // before the first scene starts
    });
    ext.beforeFrame([&frames](eng::Application&) { ++frames; });
    // A contributor's name becomes a key of the snapshot, so a built-in key and a name already
    // taken are both refused on registration, before a scenario runs.
    EXPECT_THROW(ext.addContributor("log", [](eng::Application&) { return Json(); }), std::logic_error);
    EXPECT_THROW(ext.addContributor("truck", [](eng::Application&) { return Json(); }), std::logic_error);

    const Outcome o = run("frames 2\nnewrun\nframes 3\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(frames, 5);
    const Json snap = o.snapshots().at(0);
    std::vector<std::string> keys;
    for (const auto& [k, v] : snap.items()) keys.push_back(k);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[keys.size() - 2], "truck");
    EXPECT_EQ(keys.back(), "log");
    // Compared as text because parsing would hide a difference: -0.00001 must round to 0.0 and not
    // to -0.0, and the two are equal as numbers. The frame is 3 and not 5, since newrun restarted
    // the count.
    EXPECT_NE(o.out.find(R"("truck":{"frame":3,"x":0.1235,"y":0.0,"z":0.6667})"), std::string::npos) << o.out;
}

TEST_F(RunnerTest, RepeatedLogLinesCollapseWithTheirCountEvenPastTheLogsRing) {
    setup.registerScenes = [](eng::Application& app) {
        app.registerScene(0, "Chat", [](eng::Scene& s) { s.create("Chatter").addComponent<Chatter>(); });
    };
    const Outcome o = run("frames 5000\ndump\nframes 1\ndump\n");  // more lines than the log keeps
    ASSERT_EQ(o.status, 0) << o.err;
    const auto snaps = o.snapshots();
    EXPECT_EQ(snaps[0]["log"], (Json::array({Json{{"line", "AAA:\t1"}, {"count", 5000}}})));
    // A line seen once since the last snapshot stays a plain string, without a count of 1, and the
    // 5000 before it are not counted again.
    EXPECT_EQ(snaps[1]["log"], (Json::array({"AAA:\t1"})));
}

TEST_F(RunnerTest, WhenTheGameQuitsTheStepsAfterItDoNotRun) {
    const Outcome o = run("frames 1\npress Quit\ndump\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "t.scn:2: the game quit; the steps after it did not run\n");
}

TEST_F(RunnerTest, TheFrameLimitStopsTheScenario) {
    setup.maxFrames = 10;
    const Outcome o = run("frames 4\ndump\nframes 20\ndump\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.snapshots().size(), 1u);
    EXPECT_EQ(o.err, "t.scn:3: stopped after 10 frames (the frame limit); the steps after it did not run\n");
}

TEST_F(RunnerTest, ARunWithoutItsFirstSceneDoesNotStart) {
    // An empty function registers nothing, so the run cannot open its first scene. That gives
    // status 1, apart from the 2 used for mistakes in the script.
    setup.registerScenes = {};
    const Outcome o = run("dump\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("no scene is registered at build index 0"), std::string::npos);
}

TEST_F(RunnerTest, TextThatIsNotUtf8StillPrintsALine) {
    // The byte 0xE9 opens a three-byte UTF-8 sequence that never continues, so the string is not
    // valid text as it stands.
    ext.addContributor("bytes", [](eng::Application&) { return Json("caf\xe9"); });
    const Outcome o = run("dump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.snapshots().at(0)["bytes"], "caf\xef\xbf\xbd");  // U+FFFD in place of the stray byte
}

// The game's key and touch steps, on the test scene: the same engine input the window's keyboard and a
// finger give.
TEST_F(RunnerTest, KeyStepsHoldTheDrivingKeysAndALaneKeyPressesItsButtonOncePerPress) {
    ext = gameExtensions();
    // The tap lasts 0.05 s, which is 3 frames, so frames 4 to 6 have left held together with up.
    // In frame 8 up has been released, but w went down and holds the same direction, so the
    // command does not change until w is let go.
    const Outcome o = run(
        "frames 1\nkeydown up\nframes 2\ntap left 0.05\nkeydown z\nkeydown z\nframes 1\n"
        "keyup z\nkeyup up\nkeydown w\nkeydown escape\nframes 1\nkeyup w\nkeyup escape\nframes 1\n");
    ASSERT_EQ(o.status, 0) << o.err;
    using K = eng::DriveCommand;
    const K none{}, up{.up = true}, upLeft{.up = true, .left = true};
    EXPECT_EQ(seen.keys, (std::vector<K>{none, up, up, upLeft, upLeft, upLeft, up, up, none}));
    // A key down counts as "any key" in the frame after it, once; a repeat (z held) presses nothing again.
    EXPECT_EQ(seen.anyKeyFrames, (std::vector<std::uint64_t>{2, 4, 7, 8}));
    EXPECT_EQ(seen.lanePresses, 1);
    EXPECT_EQ(seen.backFrames, (std::vector<std::uint64_t>{8}));
}

TEST_F(RunnerTest, TiltKeysEaseTheAccelerometerLikeAHandAndLetItGoAtRest) {
    ext = gameExtensions();
    const Outcome o = run("keydown e\nframes 20\nkeyup e\nframes 20\ntilt -0.3\nframes 1\n");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(seen.tiltX.size(), 41u);
    const float step = 4.0f * 0.55f / 60.0f;  // the window's stand-in: 4 g/s of its 0.55 g reach
    // The second frame has taken two steps of about 0.0367, or 0.0733. The full 0.55 is reached
    // after 15 frames, so the 20 run here also show that the tilt stops there, and the same holds
    // on the way back to zero.
    EXPECT_NEAR(seen.tiltX[1], 2 * step, 1e-4);
    EXPECT_NEAR(seen.tiltX[19], 0.55f, 1e-4);
    EXPECT_NEAR(seen.tiltX[39], 0.0f, 1e-4);
    EXPECT_EQ(seen.tiltX[40], -0.3f);  // back at rest, the scenario's own tilt holds again
}

TEST_F(RunnerTest, TouchdownHoldsAFingerOnAButtonUntilTouchupPressesIt) {
    ext = gameExtensions();
    // Putting the finger down takes no frame, so the three held frames come from the step after
    // it. The press is counted when the finger lifts, as with a real button.
    const Outcome o = run("touchdown Go\nframes 3\ntouchup\nframes 1\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(seen.pointerHeld, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(seen.goHeld, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(seen.goPresses, 1);
    EXPECT_TRUE(logHas(o.snapshots().at(0), "touchdown Canvas/Go at 500,450"));
}

// Several fingers at once, each its own pointer: the one on Go holds it while another goes down, slides off
// the lane button (letting it go unpressed) and lifts; a button two fingers hold is pressed once.
TEST_F(RunnerTest, TouchStepsWithAPointerIdHoldSeveralFingersAtOnce) {
    ext = gameExtensions();
    // Finger 2 ends at 20,20, far from Lane, so lifting it must not press that button. Finger 3
    // lands at 510,460, which is inside Go. When finger 1 lifts, Go is still held by finger 3, and
    // it is released in the sixth frame.
    const Outcome o = run(
        "touchdown Go 1\ntouchdown Lane 2\nframes 1\ntouchmove 20 20 2\nframes 1\ntouchup 2\nframes 1\n"
        "touchat 510 460 3\nframes 1\ntouchup 1\nframes 1\ntouchup 3\nframes 1\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(seen.goHeld, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(seen.lanePresses, 0) << "slid off before it was lifted";
    EXPECT_EQ(seen.goPresses, 1) << "two fingers on it, one press";
    EXPECT_TRUE(logHas(o.snapshots().at(0), "touchdown Canvas/Lane at 1050,350 (finger 2)"));
}

TEST_F(RunnerTest, KeyAndTouchStepsRefuseWhatAPlayerCannotDo) {
    ext = gameExtensions();
    struct Case {
        const char* script;
        const char* err;
    };
    // The message fragments are matched without the script name and line. Steps without an ID
    // speak of "a finger" or "no finger", those with one name its number, and a hidden button
    // counts as no match.
    for (const Case& c : {Case{"keydown shift\n", "not 'shift'"},
                          Case{"tap left\n", "needs 2 values"},
                          Case{"touchup\n", "no finger is down"},
                          Case{"touchmove 10 10\n", "no finger is down"},
                          Case{"touchdown Nope\n", "no shown button matches 'Nope'"},
                          Case{"touchdown Hidden\n", "no shown button matches 'Hidden'"},
                          Case{"touchat 1 1\ntouchdown Go\n", "a finger is already down"},
                          Case{"touchat 1 1 4\ntouchat 2 2 4\n", "finger 4 is already down"},
                          Case{"touchup 3\n", "finger 3 is not down"},
                          Case{"touchat 1 1 10\n", "ID must be a whole number from 0 to 9"},
                          Case{"touchmove 1 1 2 3\n", "touchmove takes 3 values"}}) {
        const Outcome o = run(c.script);
        EXPECT_EQ(o.status, 2) << c.script;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << c.script << o.err;
    }
}
