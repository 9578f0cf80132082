#pragma once

namespace hr {
// Parses the command line and runs the game; returns the process exit status.
int runMain(int argc, char** argv);
}  // namespace hr
