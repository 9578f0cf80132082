// The game holds up under random input and long play: the monkey and the soak, bounded for CI. Longer
// runs are one command: haulroad --monkey --seed S --seconds T, haulroad --soak 1000 --soak-drives 100.
#include "app/exe_fixture.hpp"

using exe::Exe;

TEST_F(Exe, TheMonkeyFindsNothingWrongWithAFewSeedsAndASeedRunsTheSameTwice) {
    for (const char* seed : {"1", "2", "3"}) {
        SCOPED_TRACE(seed);
        const auto r = run({"--monkey", "--seed", seed, "--seconds", "150", "--data-dir", dir + "/store"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("monkey: seed " + std::string(seed)), std::string::npos);
        EXPECT_NE(r.out.find("monkey: ok"), std::string::npos) << r.out;
    }
    const auto a = run({"--monkey", "--seed", "9", "--seconds", "60", "--data-dir", dir + "/a"});
    const auto b = run({"--monkey", "--seed", "9", "--seconds", "60", "--data-dir", dir + "/b"});
    EXPECT_EQ(a.out, b.out);
}

TEST_F(Exe, RestartsAndDrivesThroughEveryLevelKeepMemoryFlatAndLeaveNothingBehind) {
    const auto r = run({"--soak", "60", "--soak-drives", "1"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("soak: ok"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("10 completed"), std::string::npos) << r.out;
}

TEST_F(Exe, EveryLevelDrivenByTheAutopilotPrintsItsResultLine) {
    for (int n = 1; n <= 10; ++n) {
        const auto r = run({"--headless", "--level", std::to_string(n), "--truck", std::to_string(1 + n % 3),
                            "--autopilot", "--data-dir", dir + "/store"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("level " + std::to_string(n) + " complete in "), std::string::npos) << r.out;
    }
    // The progress was stored each time: all ten levels are open.
    const std::string stored = exe::slurp(dir + "/store/settings.json");
    EXPECT_NE(stored.find("\"levels\": 11"), std::string::npos) << stored;
}
