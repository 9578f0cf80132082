#pragma once
// The scenario runner: runs the steps of a checked scenario against a headless application at a fixed
// frame time and prints a JSON snapshot for each `dump`.
//
// Extension points (Extensions), so that later layers plug in without editing the runner:
//   steps().define(StepDef)          a new step word with its grammar and action
//   steps().setAction(word, action)   an action for a word the parser already knows (`autopilot`)
//   addContributor(key, fn)           one more field in every snapshot, after the built-in ones
//   onNewRun(hook)                    called for every new Application, before its first scene starts
//   beforeFrame(hook)                 called before every frame the runner runs (feeding input)
//   afterFrame(hook)                  called after every frame, with the runner (watching for results)
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenario/script.hpp"
#include "app/scenario/snapshot.hpp"
#include "engine/platform/prefs.hpp"

namespace hr::scenario {

using RunHook = std::function<void(eng::Application&)>;
class Runner;
using FrameHook = std::function<void(Runner&)>;

class Extensions {
  public:
    // The built-in steps of the format, with their actions (`autopilot` without one).
    Extensions();

    StepTable& steps() { return steps_; }
    const StepTable& steps() const { return steps_; }

    // A std::logic_error when the key is a built-in one or already taken.
    void addContributor(std::string key, Contributor fn);
    void onNewRun(RunHook hook) { runHooks_.push_back(std::move(hook)); }
    void beforeFrame(RunHook hook) { frameHooks_.push_back(std::move(hook)); }
    void afterFrame(FrameHook hook) { afterHooks_.push_back(std::move(hook)); }

    const std::vector<NamedContributor>& contributors() const { return contributors_; }
    const std::vector<RunHook>& runHooks() const { return runHooks_; }
    const std::vector<RunHook>& frameHooks() const { return frameHooks_; }
    const std::vector<FrameHook>& afterHooks() const { return afterHooks_; }

  private:
    StepTable steps_;
    std::vector<NamedContributor> contributors_;
    std::vector<RunHook> runHooks_, frameHooks_;
    std::vector<FrameHook> afterHooks_;
};

// How each run of the application is made.
struct RunSetup {
    // Registers the scenes of a fresh Application (its engine systems and settings store are in place).
    std::function<void(eng::Application&)> registerScenes;
    int firstScene = 0;
    double frameTime = 1.0 / 60.0;
    // Stops the scenario once this many frames have run in all (-1: no limit).
    long maxFrames = -1;
    // The settings store every run uses; it outlives the runs. nullptr: the runner keeps one in memory.
    eng::Prefs* store = nullptr;
    // The log the store writes its lines into (a file set aside, a bad value, a failed write), which outlives
    // the runs. The runner moves each line into the current run's log as soon as it is written, so snapshots
    // show it in its place, and prints it on err. nullptr: the store writes no lines of its own.
    const eng::Log* storeLog = nullptr;
    // Called with the last run once the steps are over (however they ended), before it is torn down.
    std::function<void(eng::Application&)> atEnd;
};

class Runner {
  public:
    Runner(RunSetup setup, const Extensions& ext, std::ostream& out, std::ostream& err);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Starts the first run and runs the steps. Returns 0 when they ran (or the game's exit status when it
    // quit), 2 when a step failed (reported on err with its line), 1 when the run could not start.
    // `source` names the file in messages.
    int run(const Script& script, std::string_view source);

    // For step actions and contributors.
    eng::Application& app() { return *app_; }
    int runNumber() const { return run_; }
    double frameTime() const { return setup_.frameTime; }
    std::uint64_t framesRun() const { return framesRun_; }
    // Runs n frames (fewer when the game quits or the frame limit is reached).
    void runFrames(long n);
    // Runs one frame whose real time was dt seconds (a frame time a window measured).
    void runFrame(double dt);
    // Ends this run of the application and starts a new one on the same settings store; `start` starts
    // it (empty: the first scene, as every run does).
    void newRun(const RunHook& start = {});
    // Prints a line of its own on the snapshots' stream (a level's result line).
    void say(std::string_view line);
    // How the applications of the runs after this are made (their clocks); the runner's default is the
    // engine's.
    void setAppConfig(const eng::AppConfig& c) { appConfig_ = c; }
    // Prints one snapshot on a line of its own.
    void dump();
    // Writes "scenario line N: text" into the game's log, so snapshots show what the scenario did.
    void note(const Step& step, std::string_view text);
    bool stopped() const { return stop_ != Stop::None; }

  private:
    enum class Stop { None, Quit, FrameLimit };
    void startRun(const RunHook& start = {});
    // Moves the store's new lines into this run's log and onto err.
    void takeStoreLines();
    int runSteps(const Script& script, std::string_view source);
    void frame(double dt);

    RunSetup setup_;
    const Extensions& ext_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<eng::MemoryPrefs> ownStore_;
    LogTail log_;  // before app_: the run's last lines reach it while the run is torn down
    std::unique_ptr<eng::Application> app_;
    eng::AppConfig appConfig_;
    int run_ = 0;
    std::uint64_t framesRun_ = 0;
    std::uint64_t storeCursor_ = 0;  // the store's first line not yet taken
    Stop stop_ = Stop::None;
};

// Parses and runs a scenario: 2 with every bad line reported on err (nothing runs), else Runner::run.
int runScenario(std::string_view text, std::string_view source, RunSetup setup, const Extensions& ext,
                std::ostream& out, std::ostream& err);

}  // namespace hr::scenario
