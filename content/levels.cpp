#include "content/levels.hpp"

#include <array>
#include <memory>
#include <cmath>
#include <stdexcept>

namespace content {

namespace {
std::string g_dir = HR_LEVELS_DIR;
std::unique_ptr<std::array<LevelFile, kLevelCount>> g_levels;
}  // namespace

void setLevelsDir(std::string dir) {
    g_dir = std::move(dir);
    g_levels.reset();
}

const std::string& levelsDir() { return g_dir; }

void loadLevels() {
    if (g_levels) return;
    auto all = std::make_unique<std::array<LevelFile, kLevelCount>>();
    for (int n = 1; n <= kLevelCount; ++n) (*all)[static_cast<std::size_t>(n - 1)] = loadLevelFile(levelFilePath(g_dir, n), n);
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
        for (int i = 0; i <= 24; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 24.0f;
            pts.push_back({700 + 170 * std::sin(a), 0, -150 * std::cos(a)});
        }
        return roads::Route(pts);
    }();
    return route;
}

}  // namespace content
