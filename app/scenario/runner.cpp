/*
 * Plays a parsed scenario against the game. Each step's word is looked up in the step table and
 * its action calls back into the Runner to run frames, start runs or print. Every run gets a fresh
 * Application, while the settings store, the frame count and the stop reason belong to the Runner
 * and last across runs. Log lines are drained from the Application into a tail that snapshots
 * read, so draining has to happen before an Application is destroyed. The exit status is 1 for an
 * internal error, 2 for a bad script or failed step, and otherwise 0 or the game's own.
 */
#include "app/scenario/runner.hpp"

#include <algorithm>
#include <functional>
#include <ostream>

#include "app/scenario/steps.hpp"
#include "engine/engine.hpp"

namespace hr::scenario {

namespace {

// The settings store of one run: every call goes to the store the runner keeps across runs, and what the
// store logs on a write joins the run's log right after the line of the step that caused it.
class SessionPrefs : public eng::Prefs {
  public:
    // Holds only a reference, so the store has to outlive every run that uses it.
    SessionPrefs(eng::Prefs& store, std::function<void()> afterWrite)
        : store_(store), afterWrite_(std::move(afterWrite)) {}
    int getInt(const std::string& key, int defaultValue) override { return store_.getInt(key, defaultValue); }
    void setInt(const std::string& key, int value) override {
        store_.setInt(key, value);
        // Called after the write, when the store has already logged whatever it had to say about
        // it.
        afterWrite_();
    }
    bool hasKey(const std::string& key) override { return store_.hasKey(key); }

  private:
    eng::Prefs& store_;
    std::function<void()> afterWrite_;
};

// Hands the log lines written while a run is torn down (disable and destroy steps) to the runner's tail.
// It is the run's first system, so it goes while the log is still there.
class LastLines : public eng::System {
  public:
    LastLines(eng::Application& app, LogTail& tail) : app_(app), tail_(tail) {}
    ~LastLines() override { tail_.drain(app_.log()); }

  private:
    eng::Application& app_;
    LogTail& tail_;
};

std::string quoted(const Step& s) {
    return "\"" + s.text + "\"";
}

}  // namespace

// The built-in steps go in first, so that later code can give one of them an action.
Extensions::Extensions() {
    defineBuiltinSteps(steps_);
}

void Extensions::addContributor(std::string key, Contributor fn) {
    const auto& builtin = builtinSnapshotKeys();
    if (std::find(builtin.begin(), builtin.end(), key) != builtin.end())
        throw std::logic_error("snapshot key '" + key + "' is the snapshot's own");
    for (const auto& c : contributors_)
        if (c.key == key) throw std::logic_error("snapshot key '" + key + "' has a contributor already");
    contributors_.push_back({std::move(key), std::move(fn)});
}

Runner::Runner(RunSetup setup, const Extensions& ext, std::ostream& out, std::ostream& err)
    : setup_(std::move(setup)), ext_(ext), out_(out), err_(err) {
    // Without a store from the caller, settings live in memory: they carry over from run to run
    // but end with this Runner.
    if (setup_.store == nullptr) {
        ownStore_ = std::make_unique<eng::MemoryPrefs>();
        setup_.store = ownStore_.get();
    }
}

Runner::~Runner() = default;

// Builds one run. Systems and scenes are in place before the new-run hooks, and the hooks finish
// before the first scene starts, so no state from the previous run is visible to it. A start hook
// takes over the choice of scene; without one, the first scene must be registered or this throws.
void Runner::startRun(const RunHook& start) {
    ++run_;
    log_.restart();
    app_ = std::make_unique<eng::Application>(appConfig_);
    eng::Application& app = *app_;
    app.addSystem<LastLines>(app, log_);
    app.addSystemAs<eng::Prefs, SessionPrefs>(*setup_.store, [this] { takeStoreLines(); });
    takeStoreLines();  // what the store said when it was opened comes first in the first run
    eng::installEngineSystems(app);
    if (setup_.registerScenes) setup_.registerScenes(app);
    for (const auto& hook : ext_.runHooks()) hook(app);
    if (start) {
        start(app);
    } else {
        if (!app.hasScene(setup_.firstScene))
            throw std::runtime_error("no scene is registered at build index " +
                                     std::to_string(setup_.firstScene));
        app.start(setup_.firstScene);
    }
    log_.drain(app.log());
}

void Runner::takeStoreLines() {
    // Lines that cannot be delivered yet are not lost: the cursor stays put, so the next call with
    // an Application picks them up.
    if (setup_.storeLog == nullptr || !app_) return;
    for (const eng::LogLine& line : setup_.storeLog->since(storeCursor_)) {
        app_->log().write(line.level, line.text);
        err_ << eng::Log::render(line) << '\n';
    }
    // Moves past everything just copied, so no store line is logged twice.
    storeCursor_ = setup_.storeLog->nextSeq();
}

void Runner::newRun(const RunHook& start) {
    // Needs a run in progress. Its remaining lines are taken first, then destroying it hands over
    // the teardown lines through LastLines, and only then does startRun restart the tail.
    log_.drain(app_->log());
    app_.reset();  // the old run goes first: one Application at a time is the current one
    startRun(start);
}

void Runner::frame(double dt) {
    // A negative limit means none. The test comes before the frame, so a limit of 100 runs exactly
    // 100 and the next request stops; a limit of 0 stops before the first. The count covers all
    // runs together.
    if (setup_.maxFrames >= 0 && framesRun_ >= static_cast<std::uint64_t>(setup_.maxFrames)) {
        stop_ = Stop::FrameLimit;
        return;
    }
    for (const auto& hook : ext_.frameHooks()) hook(*app_);
    app_->frame(dt);
    ++framesRun_;
    // Drained before the after-frame hooks, so a hook that starts from the tail finds this frame's
    // lines in it.
    log_.drain(app_->log());
    for (const auto& hook : ext_.afterHooks()) hook(*this);
    if (app_->quitRequested()) stop_ = Stop::Quit;
}

void Runner::runFrames(long n) {
    // Ends early when a frame sets a stop reason, so a long wait does not run on after the game
    // quits.
    for (long i = 0; i < n && stop_ == Stop::None; ++i) frame(setup_.frameTime);
}

void Runner::runFrame(double dt) {
    if (stop_ == Stop::None) frame(dt);
}

void Runner::say(std::string_view line) {
    out_ << line << '\n';
    out_.flush();
}

void Runner::dump() {
    const Json s = takeSnapshot(*app_, run_, ext_.contributors(), log_);
    // An indent of -1 keeps the snapshot on one line. Text that is not valid UTF-8 gets
    // replacement characters, where the default handler would throw.
    out_ << s.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    out_.flush();
}

void Runner::note(const Step& step, std::string_view text) {
    app_->log().infof("scenario line {}: {}", step.line, text);
}

int Runner::run(const Script& script, std::string_view source) {
    try {
        // A failure to start is reported here with status 1, and the atEnd hook is then skipped.
        // It does run after a failed step.
        if (!app_) startRun();
    } catch (const std::exception& e) {
        err_ << "haulroad: " << e.what() << '\n';
        return 1;
    }
    const int status = runSteps(script, source);
    if (setup_.atEnd && app_) setup_.atEnd(*app_);
    return status;
}

int Runner::runSteps(const Script& script, std::string_view source) {
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        const StepDef* def = ext_.steps().find(step.word);
        try {
            // Thrown inside the try so that an unknown or unavailable word is reported with its
            // line and text, like any other failed step.
            if (def == nullptr) throw StepFailed("unknown step '" + step.word + "'");
            if (!def->action)
                throw StepFailed(def->unavailable.empty() ? step.word + " is not available"
                                                          : def->unavailable);
            def->action(*this, step);
        } catch (const StepFailed& e) {
            err_ << source << ':' << step.line << ": " << quoted(step) << ": " << e.what() << '\n';
            return 2;
        } catch (const std::exception& e) {
            err_ << source << ':' << step.line << ": " << quoted(step) << ": internal error: " << e.what()
                 << '\n';
            return 1;
        }
        // The stop reason is looked at only after the whole step, so an action finishes its own
        // work even when a frame inside it ended the run.
        if (stop_ == Stop::None) continue;
        const bool more = i + 1 < script.steps.size();
        if (stop_ == Stop::FrameLimit) {
            err_ << source << ':' << step.line << ": stopped after " << framesRun_
                 << " frames (the frame limit)" << (more ? "; the steps after it did not run" : "") << '\n';
            return 0;
        }
        if (more) err_ << source << ':' << step.line << ": the game quit; the steps after it did not run\n";
        // Steps left over after a quit bring a message but no failure: the status is the one the
        // game asked for.
        return app_->exitStatus();
    }
    return 0;
}

int runScenario(std::string_view text, std::string_view source, RunSetup setup, const Extensions& ext,
                std::ostream& out, std::ostream& err) {
    // The whole text is checked before anything runs, so one bad line means no step is played, and
    // all the errors found are listed together.
    const Script script = parseScript(text, ext.steps());
    if (!script.ok()) {
        for (const LineError& e : script.errors)
            err << source << ':' << e.line << ": \"" << e.text << "\": " << e.message << '\n';
        return 2;
    }
    Runner runner(std::move(setup), ext, out, err);
    return runner.run(script, source);
}

}  // namespace hr::scenario
