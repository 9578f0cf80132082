// The ten shipped level files load and keep the promises the game's rules need of them.
#include <gtest/gtest.h>

#include "content/level_file.hpp"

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
