/*
 * Sends four messages through a three-line log and checks what is kept, rendered and counted.
 */
#include "engine/base/log.hpp"

#include <gtest/gtest.h>

TEST(Log, KeepsTheNewestLinesInItsRingAndCountsErrors) {
    eng::Log log(3);
    log.info("a");
    log.error("b");
    log.infof("c {}", 1);
    log.info("d");
    const auto lines = log.since(0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "b");
    EXPECT_EQ(eng::Log::render(lines[0]), "error: b");
    EXPECT_EQ(lines[1].text, "c 1");
    // Numbers start at 0 and count dropped lines too, so "d" is 3.
    EXPECT_EQ(lines[2].seq, 3u);
    EXPECT_EQ(log.errorCount(), 1u);
    EXPECT_EQ(log.since(3).size(), 1u);
    EXPECT_TRUE(log.since(4).empty());
}
