#include "app/run.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/sample_scenes.hpp"
#include "app/scenario/game_extensions.hpp"
#include "content/scenes.hpp"
#include "engine/engine.hpp"

namespace hr {

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
    double frameTime = 1.0 / 60.0;
    std::string scenario;
    std::string dataDir;
    std::string scenes = "game";
};

void registerChosenScenes(const Options& o, eng::Application& app) {
    if (o.scenes == "sample")
        registerSampleScenes(app);
    else
        content::registerScenes(app);
}

// Runs the registered scenes from the first, without a window, at the fixed frame time.
int runHeadless(const Options& o) {
    eng::AppConfig cfg;
    cfg.logEcho = stdout;
    eng::Application app(cfg);
    eng::installEngineSystems(app);
    registerChosenScenes(o, app);
    if (!app.hasScene(0)) {
        std::fprintf(stderr, "haulroad: no scene is registered\n");
        return 1;
    }
    app.start(0);
    for (long i = 0; (o.frames < 0 || i < o.frames) && !app.quitRequested(); ++i) app.frame(o.frameTime);
    std::fflush(stdout);
    return app.exitStatus();
}

// The whole file, or false with the system's reason in `error`.
bool readFile(const std::string& path, std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) error = std::strerror(err);
    return !failed;
}

int runScenarioFile(const Options& o) {
    std::string text, error;
    if (!readFile(o.scenario, text, error)) {
        std::fprintf(stderr, "haulroad: cannot read the scenario '%s': %s\n", o.scenario.c_str(),
                     error.c_str());
        return 2;
    }
    scenario::RunSetup setup;
    setup.registerScenes = [&o](eng::Application& app) { registerChosenScenes(o, app); };
    setup.frameTime = o.frameTime;
    setup.maxFrames = o.frames;
    const scenario::Extensions ext = scenario::gameExtensions();
    std::fflush(stdout);
    const int status = scenario::runScenario(text, o.scenario, std::move(setup), ext, std::cout, std::cerr);
    std::cout.flush();
    return status;
}

std::string scenarioStepsHelp() {
    std::string s = "\nScenario steps (one a line, '#' starts a comment):\n";
    const scenario::Extensions ext = scenario::gameExtensions();
    for (const auto& [word, def] : ext.steps().all()) {
        std::string usage = def.usage();
        if (usage.size() < 32) usage.resize(32, ' ');
        s += "  " + usage + " " + def.help + "\n";
    }
    return s;
}

}  // namespace

int runMain(int argc, char** argv) {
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
    cli.footer(scenarioStepsHelp());
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help exits 0; a bad option gets CLI11's message naming it, and status 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    if (o.frames < -1) {
        std::fprintf(stderr, "haulroad: --frames must be 0 or more\n");
        return 2;
    }
    if (!o.scenario.empty()) return runScenarioFile(o);
    if (o.headless && o.frames < 0) o.frames = 600;
    return runHeadless(o);
}

}  // namespace hr
