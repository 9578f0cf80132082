#include "app/run.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "content/scenes.hpp"
#include "engine/engine.hpp"

namespace hr {

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
    double frameTime = 1.0 / 60.0;
};

// Runs the registered scenes from the first, without a window, at the fixed frame time.
int runHeadless(const Options& o) {
    eng::AppConfig cfg;
    cfg.logEcho = stdout;
    eng::Application app(cfg);
    eng::installEngineSystems(app);
    content::registerScenes(app);
    if (!app.hasScene(0)) {
        std::fprintf(stderr, "haulroad: no scene is registered\n");
        return 1;
    }
    app.start(0);
    for (long i = 0; (o.frames < 0 || i < o.frames) && !app.quitRequested(); ++i) app.frame(o.frameTime);
    std::fflush(stdout);
    return app.exitStatus();
}

}  // namespace

int runMain(int argc, char** argv) {
    CLI::App cli{"Haulroad: drive a cargo truck and its cargo through ten levels"};
    Options o;
    cli.add_flag("--headless", o.headless, "no window and no sound; the fixed frame time");
    cli.add_option("--frames", o.frames, "stops after N frames");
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
    if (o.headless && o.frames < 0) o.frames = 600;
    return runHeadless(o);
}

}  // namespace hr
