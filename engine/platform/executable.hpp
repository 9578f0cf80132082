#pragma once
// Where the running program's file is, so that what ships beside it (the level files) is found wherever
// the game was built or installed.
#include <filesystem>

namespace eng {

// The folder of the running executable, with links resolved; empty when the system does not say.
std::filesystem::path executableDir();

}  // namespace eng
