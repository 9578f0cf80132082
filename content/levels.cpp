/*
 * Finds the folder of level files, keeps the ten parsed levels in one process-wide array and lends
 * out references to them. loadLevels must succeed before level() is called; it resolves the folder
 * through levelsDir, which searches once and remembers the result. The free-drive loop is
 * independent of both.
 */
#include "content/levels.hpp"

#include <array>
#include <memory>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/platform/executable.hpp"

namespace content {

namespace {
std::string g_dir;  // empty until set or found
std::unique_ptr<std::array<LevelFile, kLevelCount>> g_levels;
}  // namespace

// Drops the loaded levels, so references from level() dangle and loadLevels must run again. An
// empty dir brings back the search.
void setLevelsDir(std::string dir) {
    g_dir = std::move(dir);
    g_levels.reset();
}

std::vector<std::string> levelsDirCandidates() {
    const std::filesystem::path exe = eng::executableDir();
    if (exe.empty()) return {};
    return {(exe / "levels").string(), (exe.parent_path() / "share" / "haulroad" / "levels").string()};
}

std::string findLevelsDir() {
    const std::vector<std::string> places = levelsDirCandidates();
    std::string looked;
    for (const std::string& dir : places) {
        // With an error code, a folder that cannot be examined counts as not found instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(levelFilePath(dir, 1), ec)) return dir;
        looked += (looked.empty() ? "" : " or ") + dir;
    }
    throw LevelFileError("the level files are missing: no level01.json in " +
                         (looked.empty() ? std::string("the executable's folder, which the system does not tell") : looked));
}

const std::string& levelsDir() {
    if (g_dir.empty()) g_dir = findLevelsDir();
    return g_dir;
}

void loadLevels() {
    if (g_levels) return;
    // Filled aside and published last: if a file throws, g_levels stays null and a later call
    // starts over.
    auto all = std::make_unique<std::array<LevelFile, kLevelCount>>();
    for (int n = 1; n <= kLevelCount; ++n) (*all)[static_cast<std::size_t>(n - 1)] = loadLevelFile(levelFilePath(levelsDir(), n), n);
    g_levels = std::move(all);
}

const LevelFile& level(int n) {
    if (!g_levels) throw std::logic_error("the levels are not loaded");
    if (n < 1 || n > kLevelCount) throw std::out_of_range("no level " + std::to_string(n));
    return (*g_levels)[static_cast<std::size_t>(n - 1)];
}

const roads::Route& freeDriveRoute() {
    // A loop east of the levels' ground, so its road and its edges never meet a level's.
    static const roads::Route route = [] {
        std::vector<eng::Vec3> pts;
        // Point 24 comes back to point 0 at (700, 0, -150), closing the loop.
        for (int i = 0; i <= 24; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 24.0f;
            pts.push_back({700 + 170 * std::sin(a), 0, -150 * std::cos(a)});
        }
        return roads::Route(pts);
    }();
    return route;
}

}  // namespace content
