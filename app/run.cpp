/*
 * Turns the command line into one run of the game and its exit status. runMain parses everything
 * into Options, checks the values the parser cannot, and picks a single kind of run in a fixed
 * order: soak, monkey, scenario, window, and last the plain headless loop. The headless and
 * scenario runs are carried out here, while the others get an options struct of their own filled
 * from Options. Options that need a window are mostly refused once it is clear that the run has
 * none.
 */
#include "app/run.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/drivers/driver.hpp"
#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "app/monkey.hpp"
#include "app/soak.hpp"
#include "app/sample_scenes.hpp"
#include "app/stats.hpp"
#include "app/temp_dir.hpp"
#include "content/levels.hpp"
#if defined(HR_WEB)
#include "backends/web/browser.hpp"
#endif
#include "packages/ads/config.hpp"
#include "game/state/cross_scene.hpp"
#include "app/scenario/game_extensions.hpp"
#include "content/scenes.hpp"
#include "engine/engine.hpp"
#include "engine/platform/file_text.hpp"
#ifdef HR_HAVE_WINDOW
#include "app/window_run.hpp"
#include "app/window_shot.hpp"
#include "content/assets.hpp"
#endif

namespace hr {

namespace {

// Far more than any scenario needs: a step is one short line.
constexpr std::size_t kMaxScenarioBytes = 16u << 20;

// The defaults are what a run uses when an option is absent, and some of them mean "not given":
// frames = -1 is no limit, level = 0 starts from the splash, and soakRestarts = -1 is no soak at
// all, which leaves 0 free as a real soak without restarts.
struct Options {
    bool headless = false;
    long frames = -1;
    double frameTime = 1.0 / 60.0;
    std::string scenario;
    std::string dataDir;
    std::string scenes = "game";
    int level = 0;
    int truck = 1;
    bool autopilot = false;
    bool stateDriver = false;
    bool screenDriver = false;
    bool touch = false;
    bool stats = false;
    std::string config;
    bool monkey = false;
    int soakRestarts = -1;
    int soakDrives = 0;
    std::uint64_t seed = 1;
    double seconds = 60;
    std::string screenshot;
    bool noVsync = false;
    bool fixedStep = false;
    bool verbose = false;
    std::vector<std::string> at;  // FRAME:WHAT, for the windowed run
    std::string window;  // WxH, empty: the default size fitted to the display
    std::string renderScale = "auto";
    std::string record;
    bool passTimes = false;
};

// The parser lets at most one driver flag through, so the order of these tests decides nothing.
// The screen driver is not a DriverKind here: it reads drawn frames, and runMain passes it to the
// windowed run as a flag of its own.
DriverKind driverOf(const Options& o) {
    if (o.autopilot) return DriverKind::Autopilot;
    if (o.stateDriver) return DriverKind::State;
    return DriverKind::None;
}

// "1280x720" into its two numbers; false for anything else. (Only a build with the window reads it.)
[[maybe_unused]] bool parseWindowSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    // An 'x' at either end would leave one of the two numbers empty. The split is at the first
    // 'x', so in "1280x720x2" the second part is "720x2", which the digit test below refuses.
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    // Digits only, so signs, spaces and fractions are refused, and at most five of them, so
    // std::stoi cannot overflow: the largest value is 99999. A zero is refused too. The output is
    // written before that last test, so the caller must not use the numbers when the result is
    // false.
    auto number = [](const std::string& t, int& out) {
        if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(t);
        return out >= 1;
    };
    return number(s.substr(0, x), w) && number(s.substr(x + 1), h);
}

// --render-scale: "auto", or a fixed fraction of the window from the renderer's lowest to 1.
bool parseRenderScale(const std::string& text, float& scale) {
    if (text == "auto") {
        // 0 stands for "auto"; it lies outside the range accepted below, so it cannot be mistaken
        // for a fixed scale.
        scale = 0;
        return true;
    }
    try {
        std::size_t used = 0;
        const float v = std::stof(text, &used);
        // Text left over after the number, as in "0.5x", makes used smaller than the length. The
        // range test is written as a negation so that "nan", which std::stof reads without
        // complaint, is refused as well.
        if (used != text.size() || !(v >= 0.25f && v <= 1.0f)) return false;
        scale = v;
        return true;
    } catch (const std::exception&) {
        // std::stof throws when there is no number ("half") and when the number does not fit a
        // float ("1e99"). The scale keeps its old value in both cases.
        return false;
    }
}

// Runs the game without a window, at the fixed frame time: from the splash, or straight into a level.
int runHeadless(const Options& o) {
    // Taken before the level files are read, so the cold start figure covers all the set-up and
    // not just the first frame.
    const auto started = std::chrono::steady_clock::now();
    if (o.scenes == "game" && !loadLevelsOrSay()) return 1;
    eng::AppConfig cfg;
    // With --stats the log's echo is off, so that its lines do not mix with the figures on
    // standard output. Errors still go to standard error.
    cfg.logEcho = o.stats ? nullptr : stdout;
    cfg.logErrors = stderr;
    cfg.logVerbose = o.verbose && !o.stats;
    eng::Application app(cfg);
    GameSetup setup;
    setup.headless = true;
    setup.configFile = o.config;
    std::function<void(eng::Application&)> sample;
    if (o.scenes == "sample")
        sample = [](eng::Application& a) {
            eng::installEngineSystems(a);
            registerSampleScenes(a);
        };
    auto store = openStoreAndSetUp(app, o.dataDir, setup, sample);
    if (!store) return 1;
    if (!app.hasScene(0)) {
        std::fprintf(stderr, "haulroad: no scene is registered\n");
        return 1;
    }
    RunStats stats;
    LevelResult result(o.level);
    const std::unique_ptr<Driver> driver = makeDriver(driverOf(o));
    startRun(app, o.level, o.truck, result);
    // The load made by the start is noted here, and the load count is read after it, so the loop
    // adds only the loads that come later.
    stats.load(app.lastLoadSeconds());
    std::size_t loads = app.sceneLoads();
    // A negative limit runs until the game asks to quit; a limit of 0 draws no frame at all and
    // goes straight to the closing lines.
    for (long i = 0; (o.frames < 0 || i < o.frames) && !app.quitRequested(); ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // The driver acts before the frame so that its input is there when the frame reads it. Its
        // own time falls inside the measured frame time.
        if (driver) driver->beforeFrame(app);
        app.frame(o.frameTime);
        stats.frame(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (i == 0)
            stats.set("cold_start_to_first_frame_ms",
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        if (app.sceneLoads() != loads) {
            loads = app.sceneLoads();
            stats.load(app.lastLoadSeconds());
        }
        if (o.level > 0) {
            // The check gives the line only once, on the frame where the end is first seen.
            // Without a driver the loop then goes on to its frame limit or until the game quits.
            if (auto line = result.check(app)) {
                std::fprintf(stdout, "%s\n", line->c_str());
                if (driver) break;  // the drive is over
            }
        }
    }
    // A level run always says how the level went, a run stopped before its end too.
    if (o.level > 0 && !result.ended()) std::fprintf(stdout, "%s\n", result.unfinishedLine().c_str());
    if (o.stats) {
        stats.set("game_seconds", app.time().time);
        stats.print(stdout);
    }
    std::fflush(stdout);
    // A driven level answers whether it was completed, and the application's own status is not
    // looked at. A failed level and one cut short by --frames both give 3.
    if (o.level > 0 && driver) return result.completed() ? 0 : 3;
    return app.exitStatus();
}

int runScenarioFile(const Options& o) {
    // Named on the command line, so a pipe is read like a file; the cap keeps /dev/zero from eating memory.
    const eng::FileText file = eng::readFileText(o.scenario, kMaxScenarioBytes, eng::SpecialFiles::Read);
    if (!file.ok()) {
        // The text for a file over the cap is worded to follow a subject, so "it " goes in front
        // of it.
        const std::string why = file.status == eng::FileText::Status::TooLarge ? "it " + file.error : file.error;
        std::fprintf(stderr, "haulroad: cannot read the scenario '%s': %s\n", o.scenario.c_str(), why.c_str());
        return 2;
    }
    const std::string& text = file.text;
    if (o.scenes == "game" && !loadLevelsOrSay()) return 1;
    // A scenario never touches the player's store: without --data-dir its settings live in a folder of its
    // own, shared by its runs and removed at the end.
    std::optional<TempDir> ownDir;
    std::string storeError;
    // An empty result means no folder could be had, with the reason in storeError. The store is
    // then not opened, and the one message below serves both failures. ownDir is declared before
    // the store, so the store is closed before the folder goes.
    const std::string dataDir = givenOrFreshDir(o.dataDir, "haulroad-scenario-", ownDir, storeError);
    eng::Log storeLog;
    auto store = dataDir.empty() ? nullptr : openStore(dataDir, storeLog, storeError);
    if (!store) {
        std::fprintf(stderr, "haulroad: the settings store: %s\n", storeError.c_str());
        return 1;
    }
    scenario::RunSetup setup;
    setup.store = store.get();
    setup.storeLog = &storeLog;
    // No application exists yet: the runner makes its own and hands it over here to be filled. The
    // GameSetup carries no store, unlike the monkey's, because the store travels in the RunSetup.
    // The options are captured by reference, which holds since the runner returns before they go
    // away.
    setup.registerScenes = [&o](eng::Application& app) {
        if (o.scenes == "sample") {
            registerSampleScenes(app);
        } else {
            GameSetup g;
            g.headless = true;
            g.configFile = o.config;
            setupGame(app, g);
        }
    };
    setup.frameTime = o.frameTime;
    setup.maxFrames = o.frames;
    // The picture of how the scenario ends: the art is made for drawing (it changes none of the game), and
    // the window outlives the run that it drew.
    bool shotFailed = false;
#ifdef HR_HAVE_WINDOW
    WindowShot shot;
    if (!o.screenshot.empty()) {
        // Done before the runner starts, so the art is already there when the scenes load.
        content::generateAssetData(true);
        // The callback has no result to return, so a failed screenshot is kept in shotFailed and
        // turned into an exit status after the run.
        setup.atEnd = [&](eng::Application& app) {
            std::string why;
            if (!shot.take(app, o.screenshot, why)) {
                std::fprintf(stderr, "haulroad: cannot write the screenshot '%s': %s\n", o.screenshot.c_str(),
                             why.c_str());
                shotFailed = true;
            }
        };
    }
#else
    // Refused before any step runs, so that a long scenario is not played for a picture that
    // cannot be written.
    if (!o.screenshot.empty()) {
        std::fprintf(stderr, "haulroad: --screenshot needs the window, and this build has none\n");
        return 2;
    }
#endif
    const scenario::Extensions ext = scenario::gameExtensions();
    // The runner writes through std::cout and the code around it through stdio, so one is flushed
    // before the run and the other after it to keep the lines in order.
    std::fflush(stdout);
    // The setup is moved into the runner and must not be used after this line.
    const int status = scenario::runScenario(text, o.scenario, std::move(setup), ext, std::cout, std::cerr);
    std::cout.flush();
    // A failed screenshot only turns a success into 1; a scenario that failed keeps its own
    // status.
    return status == 0 && shotFailed ? 1 : status;
}

// What a run's exit status says; the README lists the same.
const char* const kExitStatusHelp =
    "\nExit status:\n"
    "  0  the run went as asked (a level driven by --autopilot or another driver: it was completed)\n"
    "  1  the game could not run: its level files, the settings store, no display or window, a screenshot\n"
    "     or recording not written, a rule the monkey or the soak found broken\n"
    "  2  a bad command line, or a scenario that cannot be read or has a bad line\n"
    "  3  a level driven by --autopilot or another driver was not completed: it failed, or the run stopped first\n"
    "A run with --level ends with the level's line: 'level 3 complete in 97.4 s', 'level 3 failed after\n"
    "41.3 s: ...' or, stopped before the level ended, 'level 3 not finished after 20.0 s'.\n";

// Lists the steps from the same extensions that runScenarioFile gives the runner, so a step added
// there shows up in --help without a change here.
std::string scenarioStepsHelp() {
    std::string s = std::string(kExitStatusHelp) + "\nScenario steps (one a line, '#' starts a comment):\n";
    const scenario::Extensions ext = scenario::gameExtensions();
    for (const auto& [word, def] : ext.steps().all()) {
        std::string usage = def.usage();
        // Short usages are padded to 32 characters to line up the help column: one of 10
        // characters gets 22 blanks. A longer one is not cut, and its help simply starts further
        // right.
        if (usage.size() < 32) usage.resize(32, ' ');
        s += "  " + usage + " " + def.help + "\n";
    }
    return s;
}

}  // namespace

// Returns the status for the whole process. The order of the branches matters: the soak and the
// monkey return before the later checks, so options they do not take over, such as --frames, have
// no effect on them.
int runMain(int argc, char** argv) {
#if defined(HR_WEB)
    // No /proc/self/exe to find the program's folder by: the page's root, or haulroad.js's folder under node.
    content::setLevelsDir(web::programDir() + "/levels");
#endif
    CLI::App cli{"Haulroad: drive a cargo truck and its cargo through ten levels"};
    Options o;
    cli.add_flag("--headless", o.headless, "no window and no sound; the fixed frame time of 1/60 s");
    cli.add_option("--scenario", o.scenario,
                   "runs a scenario file (headless) and exits: 0 when it ran, 2 on a bad line or a file that "
                   "cannot be read")
        ->type_name("FILE");
    cli.add_option("--frames", o.frames, "stops after N frames (with --scenario: after N frames in all)")
        ->type_name("N");
    cli.add_option("--data-dir", o.dataDir,
                   "where the settings store lives (default: the user's data directory)")
        ->type_name("DIR");
    cli.add_option("--scenes", o.scenes,
                   "which scenes run: 'game' (the game's own) or 'sample' (two tiny scenes for checking the "
                   "scenario runner)")
        ->type_name("SET")
        ->check(CLI::IsMember({"game", "sample"}));
    cli.add_option("--config", o.config,
                   "a JSON file with the ad units, the video network's game identifier and the store page's "
                   "address (default: test values)")
        ->type_name("FILE");
    // The range applies only to a value that was given, so the default 0, which means the splash,
    // gets past it while "--level 0" is refused.
    cli.add_option("--level", o.level, "goes straight into level N (1 to 10), as if the menu had chosen it")
        ->type_name("N")
        ->check(CLI::Range(1, 10));
    cli.add_option("--truck", o.truck, "with --level: the truck, 1 to 3")->type_name("T")->check(CLI::Range(1, 3));
    // The returned flags are kept so that the other two drivers can exclude them, which makes two
    // drivers at once a parse error.
    auto* pilotFlag =
        cli.add_flag("--autopilot", o.autopilot, "the autopilot drives; with --level the run ends with the level");
    auto* humanFlag = cli.add_flag("--state-driver,--human", o.stateDriver,
                 "the state driver drives: it reads the game's exact state (the truck, the road, the obstacles) but "
                 "only what is on screen, decides ten times a second with 200 ms to react, and presses the "
                 "digital keys only; with --level the run ends with the level")
        ->excludes(pilotFlag);
    auto* screenFlag = cli.add_flag("--screen-driver", o.screenDriver,
                 "with a window: the screen-only driver drives, from the drawn frames alone (ten looks a second "
                 "at most, 0.2 to 0.35 s to react, the player's keys only), with --seed for the person it is; with "
                 "--level the run ends with the level; with --verbose a line per decision says what it read")
        ->excludes(pilotFlag)
        ->excludes(humanFlag);
    cli.add_flag("--touch", o.touch,
                 "with --screen-driver: it presses by touch, one thumb on the on-screen pedals and one on the "
                 "steering buttons, as a touch screen's fingers (in the page, as its touch events; the touch scheme, "
                 "steering by buttons, must be the one in force: it is unless another was chosen in the menu)")
        ->needs(screenFlag);
    cli.add_flag("--verbose", o.verbose,
                 "prints every line of the game's log, the per-frame ones too (a normal run prints its "
                 "errors on standard error and the other lines, but for the per-frame ones, on standard "
                 "output)");
    cli.add_flag("--stats", o.stats,
                 "at exit, prints figures (frame time median and 99th percentile, scene loads, peak memory), "
                 "one 'name value' a line, instead of the log");
    cli.add_flag("--monkey", o.monkey, "the seeded random-input stress run (headless), checking the game's rules every frame");
    cli.add_option("--seed", o.seed, "with --monkey or --screen-driver: the seed; the same seed gives the same run (with --screen-driver, "
                   "under --fixed-step)")->type_name("S");
    cli.add_option("--seconds", o.seconds, "with --monkey: how many seconds of frames to run")
        ->type_name("T")
        ->check(CLI::Range(0.0, 1e7));
    cli.add_option("--soak", o.soakRestarts,
                   "the soak run (headless): restarts level 1 N times, then drives all ten levels "
                   "--soak-drives times, checking that memory stays flat")
        ->type_name("N")
        ->check(CLI::Range(0, 1000000));
    cli.add_option("--soak-drives", o.soakDrives, "with --soak: how many drives through all ten levels")
        ->type_name("N")
        ->check(CLI::Range(0, 100000));
    cli.add_option("--screenshot", o.screenshot,
                   "with a window: writes a PNG of the last frame (of frame N with --frames N); with --scenario: "
                   "of how the scenario ends, drawn in a hidden window")
        ->type_name("FILE");
    cli.add_flag("--no-vsync", o.noVsync, "with a window: draws frames as fast as it can, not at the screen's rate");
    cli.add_flag("--fixed-step", o.fixedStep,
                 "with a window: the game's clock advances 1/60 s a frame whatever the real time, so frame N "
                 "shows the same moment on any machine (screenshots, smoke runs)");
    cli.add_option("--window", o.window,
                   "with a window: its size in pixels, exactly (default: 1280x720, made smaller where the "
                   "display is smaller)")
        ->type_name("WxH");
    cli.add_option("--at", o.at,
                   "with a window, for smoke runs and bug reports: at frame N, press a key for one frame "
                   "(N:Tab, N:Return, N:Escape, N:Left, ...: SDL's key names) or write a screenshot of that "
                   "frame (N:shot:FILE); may be given many times")
        ->type_name("N:WHAT");
    // Read as text because it takes a word or a number; parseRenderScale checks it after the
    // parse.
    cli.add_option("--render-scale", o.renderScale,
                   "with a window: the 3D scene's resolution as a fraction of the window's, 0.25 to 1, or 'auto' "
                   "(the default): from 1, lowered while frames miss 60 a second where that makes them faster; "
                   "the interface is always drawn at full resolution. With --fixed-step, 'auto' is 1")
        ->type_name("S");
    cli.add_flag("--pass-times", o.passTimes,
                 "with a window and --stats: also prints what each of the renderer's passes costs a frame "
                 "(milliseconds, fragments written, draw calls; the pipeline is finished around each pass, "
                 "so frames are slower than without it)");
    cli.add_option("--record", o.record,
                   "with a window: writes what the player did, with the frame times the window had, as a "
                   "scenario that replays the run headless")
        ->type_name("FILE");
    // The footer is built on every start, also when no help is asked for.
    cli.footer(scenarioStepsHelp());
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help exits 0; a bad option gets CLI11's message naming it, and status 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // -1 cannot be told from the default and passes as "no limit"; -2 and below are refused.
    if (o.frames < -1) {
        std::fprintf(stderr, "haulroad: --frames must be 0 or more\n");
        return 2;
    }
    [[maybe_unused]] float sceneScale = 0;  // only a window has a scene to scale
    // Checked before the kind of run is known, so a bad value ends with status 2 even where no
    // window would use it.
    if (!parseRenderScale(o.renderScale, sceneScale)) {
        std::fprintf(stderr, "haulroad: --render-scale must be 'auto' or a number from 0.25 to 1, not '%s'\n",
                     o.renderScale.c_str());
        return 2;
    }
    // Any count from 0 up asks for the soak, since the default is -1. Only the two counts are
    // passed on.
    if (o.soakRestarts >= 0) {
        SoakOptions so;
        so.restarts = o.soakRestarts;
        so.drives = o.soakDrives;
        return runSoak(so);
    }
    if (o.monkey) {
        MonkeyOptions m;
        m.seed = o.seed;
        m.seconds = o.seconds;
        m.dataDir = o.dataDir;
        m.config = o.config;
        return runMonkey(m);
    }
    if (!o.scenario.empty() && !o.record.empty()) {
        std::fprintf(stderr, "haulroad: --record records a run in a window; a scenario is already a recording\n");
        return 2;
    }
    // Comes before the window branch, so a scenario runs without the game's window whether or not
    // --headless is given.
    if (!o.scenario.empty()) return runScenarioFile(o);
    if (!o.headless) {
#ifdef HR_HAVE_WINDOW
        WindowRunOptions w;
        w.frames = o.frames;
        w.dataDir = o.dataDir;
        w.config = o.config;
        w.level = o.level;
        w.truck = o.truck;
        w.driver = driverOf(o);
        w.screenDriver = o.screenDriver;
        w.screenTouch = o.touch;
        w.seed = o.seed;
        w.stats = o.stats;
        w.screenshot = o.screenshot;
        w.vsync = !o.noVsync;
        w.fixedStep = o.fixedStep;
        w.at = o.at;
        w.verbose = o.verbose;
        if (!o.window.empty()) {
            // The parse stands first, so the sizes are compared only once both numbers are read.
            // "100x100" parses but is refused here, as its width is below 160.
            if (!parseWindowSize(o.window, w.width, w.height) || w.width < 160 || w.height < 90 || w.width > 16384 ||
                w.height > 16384) {
                std::fprintf(stderr, "haulroad: --window '%s': give the size as WxH, from 160x90 to 16384x16384\n",
                             o.window.c_str());
                return 2;
            }
            // Set only for a size given by the user; without it the size stays the default one,
            // which may be fitted to the display.
            w.exactSize = true;
        }
        w.sceneScale = sceneScale;
        w.record = o.record;
        w.passTimes = o.passTimes;
        if (o.scenes != "game") {
            std::fprintf(stderr, "haulroad: --scenes %s runs headless only\n", o.scenes.c_str());
            return 2;
        }
        return runWindowed(w);
#else
        std::fprintf(stderr, "haulroad: this build has no window; running headless\n");
        // Goes on below as if --headless had been given, so the checks for window options and the
        // default frame limit apply here too.
        o.headless = true;
#endif
    }
    // From here on the run has no window. These options would be lost without a word, so they end
    // the run with status 2; --no-vsync, --fixed-step and --render-scale are let through and
    // change nothing.
    if (o.screenDriver) {
        std::fprintf(stderr, "haulroad: --screen-driver reads the drawn frames and needs a window (leave out --headless)\n");
        return 2;
    }
    if (!o.window.empty() || !o.at.empty()) {
        std::fprintf(stderr, "haulroad: --window and --at need a window (leave out --headless)\n");
        return 2;
    }
    if (!o.screenshot.empty()) {
        std::fprintf(stderr, "haulroad: --screenshot needs a window (leave out --headless)\n");
        return 2;
    }
    if (!o.record.empty()) {
        std::fprintf(stderr, "haulroad: --record needs a window (leave out --headless)\n");
        return 2;
    }
    if (o.passTimes) {
        std::fprintf(stderr, "haulroad: --pass-times needs a window (leave out --headless)\n");
        return 2;
    }
    // A headless run without an end of its own stops after ten seconds of frames; a level driven by the
    // autopilot ends with the level.
    if (o.headless && o.frames < 0 && !(o.level > 0 && driverOf(o) != DriverKind::None)) o.frames = 600;
    // The limit of 600 frames is ten seconds because the frame time stays at 1/60 s: no option
    // changes it. A level without a driver gets that limit as well, and may end with its "not
    // finished" line.
    return runHeadless(o);
}

}  // namespace hr
