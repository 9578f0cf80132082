// The ten shipped level files load and keep the promises the game's rules need of them.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "content/gameplay_scene.hpp"
#include "content/level_file.hpp"
#include "content/levels.hpp"

TEST(ShippedLevels, AllTenLoadAndEachHasAFinishAndCargo) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        content::LevelFile f;
        ASSERT_NO_THROW(f = content::loadLevelFile(content::levelFilePath(HR_SOURCE_DIR "/content/levels", n), n));
        EXPECT_FALSE(f.title.empty());
        EXPECT_GT(f.finish, f.spawn);
        EXPECT_GE(f.cargoCount, 1);
    }
}

// A mission text names only what every level that types it has: levels 4 and 8, 5 and 9, 6 and 10 share
// one, so a text about one level's mines must not brief a level with none.
TEST(ShippedLevels, EachMissionTextFitsEveryLevelThatTypesIt) {
    content::loadLevels();
    using content::LevelFile;
    struct Word {
        const char* word;  // lower case, as a stem
        std::function<bool(const LevelFile&)> has;
    };
    const std::vector<Word> words{
        {"mine", [](const LevelFile& f) { return !f.mines.empty(); }},
        {"lane", [](const LevelFile& f) { return !f.lanes.empty(); }},
        {"bridge", [](const LevelFile& f) { return !f.bridges.empty(); }},
        {"water", [](const LevelFile& f) { return !f.water.empty(); }},
        {"river", [](const LevelFile& f) { return !f.water.empty(); }},
        {"rock", [](const LevelFile& f) { return !f.stones.empty(); }},
        {"stone", [](const LevelFile& f) { return !f.stones.empty(); }},
        {"coin", [](const LevelFile& f) { return !f.coins.empty(); }},
        {"gate", [](const LevelFile& f) { return !f.gates.empty(); }},
        {"arch", [](const LevelFile& f) { return !f.checkpoints.empty(); }},
        {"checkpoint", [](const LevelFile& f) { return !f.checkpoints.empty(); }},
        {"clock", [](const LevelFile& f) { return !f.timers.empty(); }},
        {"log", [](const LevelFile& f) { return f.cargo == content::CargoKind::Logs; }},
        {"barrel", [](const LevelFile& f) { return f.cargo == content::CargoKind::Barrels; }},
        {"crate", [](const LevelFile& f) { return f.cargo == content::CargoKind::Crates; }},
        // The icy look is the theme of levels 2 and 7.
        {"ice", [](const LevelFile& f) { return f.level == 2 || f.level == 7; }},
        {"frozen", [](const LevelFile& f) { return f.level == 2 || f.level == 7; }},
        {"glacier", [](const LevelFile& f) { return f.level == 2 || f.level == 7; }},
    };
    // Which text each level types (the briefing's own table).
    const int textOf[10] = {0, 1, 2, 3, 4, 5, 6, 3, 4, 5};
    for (int n = 1; n <= content::kLevelCount; ++n) {
        std::string text = content::kMissionTexts[textOf[n - 1]];
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const Word& w : words) {
            // As a word of its own or a word's start ("lanes", "logs"), not inside another ("clear").
            const std::regex re(std::string("\\b") + w.word);
            if (std::regex_search(text, re)) {
                EXPECT_TRUE(w.has(content::level(n))) << "level " << n << "'s briefing speaks of '" << w.word << "': " << text;
            }
        }
    }
}
