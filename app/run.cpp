#include "app/run.hpp"

#include <CLI/CLI.hpp>

namespace hr {

int runMain(int argc, char** argv) {
    CLI::App cli{"Haulroad: drive a cargo truck through ten levels"};
    bool headless = false;
    long frames = 0;
    cli.add_flag("--headless", headless, "no window and no sound; the fixed frame time");
    cli.add_option("--frames", frames, "stops after N frames");
    CLI11_PARSE(cli, argc, argv);
    return 0;
}

}  // namespace hr
