// The game holds up under random input and long play: the monkey and the soak, bounded for CI. Longer
// runs are one command: haulroad --monkey --seed S --seconds T, haulroad --soak 1000 --soak-drives 100.
#include <filesystem>
#include <fstream>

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

// Without --data-dir each monkey run has a fresh folder of its own: another run of the same seed (whose
// folder a fixed name would share and delete) is left alone, and nothing is left behind.
TEST_F(Exe, TheMonkeyWithoutADataDirectoryUsesAFreshFolderAndRemovesIt) {
    namespace fs = std::filesystem;
    const fs::path tmp = dir + "/tmp", other = tmp / "haulroad-monkey-4";
    fs::create_directories(other);
    std::ofstream(other / "settings.json") << "{\"levels\": 3}\n";
    const auto r = run({"--monkey", "--seed", "4", "--seconds", "20"}, {"TMPDIR=" + tmp.string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("monkey: ok"), std::string::npos) << r.out;
    EXPECT_EQ(exe::slurp((other / "settings.json").string()), "{\"levels\": 3}\n");
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(tmp)) entries += e.path() != other;
    EXPECT_EQ(entries, 0u);
}

// What the store finds in a given folder (here a broken file it keeps aside) is said, not swallowed.
TEST_F(Exe, TheMonkeySaysWhatItsStoreFound) {
    const std::string store = dir + "/store";
    std::filesystem::create_directories(store);
    std::ofstream(store + "/settings.json") << "{\"levels\": ";
    const auto r = run({"--monkey", "--seed", "2", "--seconds", "5", "--data-dir", store});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("error: settings file \"" + store + "/settings.json\" cannot be used"), std::string::npos)
        << r.err;
    EXPECT_EQ(exe::slurp(store + "/settings.json.corrupt"), "{\"levels\": ");
}

TEST_F(Exe, RestartsAndDrivesThroughEveryLevelKeepMemoryFlatAndLeaveNothingBehind) {
    const auto r = run({"--soak", "60", "--soak-drives", "1"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("soak: ok"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("10 completed"), std::string::npos) << r.out;
    // Drives alone: their growth is measured from the first round, not from nothing.
    const auto drives = run({"--soak", "0", "--soak-drives", "1"});
    EXPECT_EQ(drives.status, 0) << drives.out << drives.err;
    EXPECT_NE(drives.out.find("soak: ok"), std::string::npos) << drives.out;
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
