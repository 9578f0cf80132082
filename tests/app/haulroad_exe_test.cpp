// The executable end to end: scenarios of the sample scenes from the command line.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/exe_fixture.hpp"

using exe::Exe;
using exe::Result;
using exe::slurp;

// The example of docs/SCENARIOS.md (the block under its "Example" heading; the page shows other
// scenarios too), so that what the page says it prints stays true.
static std::string docsExample() {
    const std::string page = slurp(HR_SOURCE_DIR "/docs/SCENARIOS.md");
    const std::string open = "```scenario\n";
    const auto heading = page.find("\n## Example\n");
    if (heading == std::string::npos) return {};
    const auto from = page.find(open, heading);
    if (from == std::string::npos) return {};
    const auto to = page.find("```", from + open.size());
    return page.substr(from + open.size(), to - from - open.size());
}

TEST_F(Exe, TheDocumentedSampleScenarioPrintsTheSameBytesOnEveryRun) {
    const std::string example = docsExample();
    ASSERT_NE(example.find("press Greet"), std::string::npos);
    const std::string f = scenario(example);
    const Result a = run({"--headless", "--scenes", "sample", "--scenario", f});
    const Result b = run({"--headless", "--scenes", "sample", "--scenario", f});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err, "");
    EXPECT_EQ(a.out, b.out);

    std::istringstream lines(a.out);
    std::vector<nlohmann::ordered_json> snaps;
    for (std::string l; std::getline(lines, l);) snaps.push_back(nlohmann::ordered_json::parse(l));
    ASSERT_EQ(snaps.size(), 2u);
    const auto& first = snaps[0];
    EXPECT_EQ(
        a.out.rfind(
            R"({"run":1,"frame":66,"time":1.1,"scene":{"index":0,"name":"SampleStart"},"timeScale":1.0,)", 0),
        0u);
    EXPECT_EQ(first["texts"][0], (nlohmann::ordered_json{{"path", "Canvas/Title"}, {"text", "Hello"}}));
    EXPECT_NE(a.out.find(R"({"path":"Canvas/BackCount","text":"back held for 2 frames"})"),
              std::string::npos);
    EXPECT_NE(a.out.find(R"({"path":"Canvas/Bar","fillAmount":0.55})"), std::string::npos);
    EXPECT_EQ(first["log"][0], "scenario line 2: press Greet: Canvas/Greet at 200,200 (Sample.greet)");
    EXPECT_EQ(first["log"][2],
              "scenario line 4: press Greet: Canvas/Greet at 200,200 is covered by Canvas/Panel");
    EXPECT_EQ(first["log"].back(), "sample: one second of game time has passed");
    EXPECT_EQ(snaps[1]["run"], 2);
    EXPECT_EQ(snaps[1]["scene"]["name"], "SampleOther");
    EXPECT_EQ(snaps[1]["settings"]["levels"], 1);
    EXPECT_EQ(snaps[1]["statics"]["MainMenu.levelNo"], 0);
}

TEST_F(Exe, ABadLineExitsWithStatusTwoNamingTheLineBeforeAnythingRuns) {
    const std::string f = scenario("dump\n\nclick 10 800\ndump\n");
    const Result r = run({"--headless", "--scenes", "sample", "--scenario", f});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, f + ":3: \"click 10 800\": Y must be from 0 to 720, not '800'\n");
}

TEST_F(Exe, AScenarioThatCannotBeReadIsReportedByName) {
    const Result r = run({"--scenes", "sample", "--scenario", dir + "/missing.scn"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "haulroad: cannot read the scenario '" + dir + "/missing.scn': No such file or directory\n");
}

// Read up to a cap, like every file the game reads whole: /dev/zero is an error, not a run out of memory.
TEST_F(Exe, AScenarioLargerThanTheCapIsRefusedByName) {
    const Result r = run({"--scenes", "sample", "--scenario", "/dev/zero"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "haulroad: cannot read the scenario '/dev/zero': it is larger than 16 MiB\n");
}

TEST_F(Exe, TheFrameLimitCapsAScenario) {
    const std::string f = scenario("frames 5\ndump\nframes 100\ndump\n");
    const Result r = run({"--headless", "--scenes", "sample", "--frames", "20", "--scenario", f});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    EXPECT_NE(r.err.find("stopped after 20 frames"), std::string::npos) << r.err;
}

TEST_F(Exe, AHeadlessRunWithoutAScenarioEchoesTheLog) {
    const Result r = run({"--headless", "--scenes", "sample", "--frames", "61"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "sample: one second of game time has passed\n");
}

// The terminal of a normal run: errors on standard error (never standard output), the per-frame typing
// line and the start-up's accelerometer reading kept out of it; --verbose prints them too.
TEST_F(Exe, ANormalRunPrintsErrorsOnStandardErrorAndTheChatterOnlyWhenVerbose) {
    struct Case {
        std::vector<std::string> args;
        const char* chatter;  // a line the run writes to its log
    };
    const Case cases[] = {
        {{"--headless", "--level", "2", "--frames", "120"}, "AAA:\t"},
        {{"--headless", "--frames", "450"}, "accelration: "},  // through the splash into the menu
    };
    for (const Case& c : cases) {
        for (const bool verbose : {false, true}) {
            SCOPED_TRACE(std::string(c.chatter) + (verbose ? " verbose" : ""));
            // A broken store: one error line at the start (the run puts the file aside).
            std::ofstream(dir + "/settings.json") << "{\"levels\": ";
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--data-dir", dir});
            if (verbose) args.push_back("--verbose");
            const Result r = run(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out.find(c.chatter) != std::string::npos, verbose) << r.out.substr(0, 400);
            EXPECT_EQ(r.err.find(c.chatter), std::string::npos);
            EXPECT_NE(r.err.find("error: settings file"), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find("error:"), std::string::npos) << "an error on standard output";
        }
    }
}

// The window's size and the smoke runs' key steps: a bad value is one clear error naming it, and nothing runs.
TEST_F(Exe, ABadWindowSizeOrKeyStepIsRefusedByName) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--window", "12x12"}, "--window '12x12'"},
        {{"--window", "800"}, "--window '800'"},
        {{"--window", "-800x600"}, "--window '-800x600'"},
        {{"--window", "800x600", "--headless"}, "--window and --at need a window"},
        {{"--at", "5:Nokey", "--frames", "1"}, "'Nokey' is no key name"},
        {{"--at", "x:Tab", "--frames", "1"}, "--at 'x:Tab'"},
        {{"--at", "5:shot:", "--frames", "1"}, "--at '5:shot:'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", dir});
        const Result r = run(args, {"SDL_VIDEODRIVER=offscreen"});
        EXPECT_EQ(r.status, 2) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Without a display the windowed game stops at once with one line naming it and the way to run without
// one, rather than drawing unseen into SDL's stand-in driver.
TEST_F(Exe, AWindowWithoutADisplayFailsAtOnceSayingSo) {
    struct Case {
        std::vector<std::string> env;
        const char* says;
    };
    // Nothing listens on TCP port 6099 here (display 99 on the loopback), so it refuses the connection.
    const Case cases[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "no display: DISPLAY is not set"},
        {{"DISPLAY=127.0.0.1:99", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "the X display '127.0.0.1:99' refuses the connection"},
    };
    for (const Case& c : cases) {
        // No frame limit: before this check, such a run went on for ever.
        const Result r = run({"--data-dir", dir}, c.env);
        EXPECT_EQ(r.status, 1) << c.says << ": " << r.err;
        EXPECT_EQ(r.err, std::string("haulroad: cannot open the window: ") + c.says +
                             "; --headless runs the game without one\n");
        EXPECT_EQ(r.out, "");
    }
}

// A level run stopped before the level ends says so in its last line, with the level's game time; a driven
// one exits 3 (not completed), one nobody drives 0.
TEST_F(Exe, ALevelRunStoppedEarlySaysSoInItsLastLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* last;
    };
    const Case cases[] = {
        {{"--level", "3", "--autopilot", "--frames", "1200"}, 3, "level 3 not finished after 20.0 s\n"},
        {{"--level", "2", "--frames", "120"}, 0, "level 2 not finished after 2.0 s\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--headless", "--data-dir", dir});
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << c.last << r.err;
        const std::string last = c.last;
        ASSERT_GE(r.out.size(), last.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
    }
}

// A level run says how it ended, with the game time on failure as on completion.
TEST_F(Exe, ALevelRunsResultLineCarriesTheTimeOnFailureToo) {
    // Nobody drives: level 6's 110 s run out (its panel at once, the time stopped 2.1 s later).
    const Result r = run({"--headless", "--level", "6", "--frames", "7000", "--data-dir", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("level 6 failed after ([0-9]+\\.[0-9]) s: Time has been over\\.\n")))
        << r.out;
    EXPECT_GE(std::stod(m[1].str()), 110.0) << "the time of the level, not of the run";
    EXPECT_LE(std::stod(m[1].str()), 113.0);
}

// The driver that reads the game's state is --state-driver; --human, its first name, still starts it.
TEST_F(Exe, TheStateDriverAnswersToItsOldNameTooAndExcludesTheAutopilot) {
    const Result a = run({"--headless", "--level", "1", "--state-driver", "--data-dir", dir + "/a"});
    const Result b = run({"--headless", "--level", "1", "--human", "--data-dir", dir + "/b"});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("level 1 complete in "), std::string::npos) << a.out;
    EXPECT_EQ(a.out, b.out);
    const Result both = run({"--headless", "--level", "1", "--human", "--autopilot"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("excludes"), std::string::npos) << both.err;
}

// ./play.sh prints docs/haulroad-help.txt when asked for help before the game is built: it is the game's own.
TEST_F(Exe, TheHelpsCopyInDocsIsTheGamesOwn) {
    Result r = run({"--help"});
    ASSERT_EQ(r.status, 0);
    // The usage line names the program as it was started.
    r.out = std::regex_replace(r.out, std::regex("^(.*\n)Usage: [^\n]* \\[OPTIONS\\]"), "$1Usage: haulroad [OPTIONS]");
    EXPECT_EQ(r.out, slurp(HR_SOURCE_DIR "/docs/haulroad-help.txt"))
        << "write it again: build/release/haulroad --help | sed '2s|^Usage: .* \\[OPTIONS\\]|Usage: haulroad [OPTIONS]|' "
           "> docs/haulroad-help.txt";
}

TEST_F(Exe, HelpDescribesEveryOptionAndStep) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* s : {"--headless", "--scenario FILE", "--frames N", "--data-dir DIR", "--scenes",
                          "press NAME", "click X Y", "back N", "key any", "drive THROTTLE STEER BRAKE",
                          "tilt X", "frames N", "wait S", "autopilot on|off", "newrun", "dump", "Exit status:",
                          "\n  0  the run went as asked", "\n  1  the game could not run", "\n  2  a bad command line",
                          "\n  3  a level driven by --autopilot or another driver was not completed",
                          "'level 3 not finished after 20.0 s'"})
        EXPECT_NE(r.out.find(s), std::string::npos) << s;
    const Result bad = run({"--scenes", "nonsense"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--scenes"), std::string::npos) << bad.err;
}

namespace {

namespace fs = std::filesystem;

// Every entry under root with its bytes (a directory's as "<dir>", a FIFO's as "<fifo>"), to compare a tree
// before and after a run.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    const auto end = fs::recursive_directory_iterator();
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != end; it.increment(ec)) {
        const std::string name = fs::relative(it->path(), root).string();
        const auto type = it->symlink_status().type();
        out[name] = type == fs::file_type::directory ? "<dir>"
                    : type == fs::file_type::fifo    ? "<fifo>"
                                                     : slurp(it->path().string());
    }
    return out;
}

std::vector<nlohmann::json> snapshotsOf(const std::string& out) {
    std::vector<nlohmann::json> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(nlohmann::json::parse(l));
    return v;
}

bool logHas(const nlohmann::json& snap, const std::string& fragment) {
    for (const auto& l : snap["log"])
        if (l.is_string() && l.get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace

// Without --data-dir a scenario's settings live in a fresh temporary folder of their own: the player's
// store is not made, read, swept or moved, and nothing is left behind.
TEST_F(Exe, AScenarioWithoutADataDirectoryNeverTouchesThePlayersStore) {
    const pid_t gone = ::fork();  // a writer that is certainly gone, whose temporary a store would sweep
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path xdg = dir + "/xdg", home = dir + "/home", tmp = dir + "/tmp";
    fs::create_directories(xdg / "haulroad");
    fs::create_directories(home);
    fs::create_directories(tmp);
    std::ofstream(xdg / "haulroad" / "settings.json") << "{\"levels\": 4, broken";
    std::ofstream(xdg / "haulroad" / ("settings.json.tmp-" + std::to_string(gone) + "-abcdef")) << "{}";
    const auto xdgBefore = treeOf(xdg);

    const std::string f = scenario("press Unlock\nnewrun\ndump\n");
    for (const char* xdgValue : {xdg.c_str(), ""}) {  // the store under XDG_DATA_HOME, then under HOME
        SCOPED_TRACE(xdgValue);
        const Result r = run({"--scenes", "sample", "--scenario", f},
                             {std::string("XDG_DATA_HOME=") + xdgValue, "HOME=" + home.string(),
                              "TMPDIR=" + tmp.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto snaps = snapshotsOf(r.out);
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_EQ(snaps[0]["settings"]["levels"], 1);  // the runs of one scenario share its store
        EXPECT_EQ(treeOf(xdg), xdgBefore);
        EXPECT_TRUE(fs::is_empty(home));
        EXPECT_TRUE(fs::is_empty(tmp));
    }
}

// The settings store's lines (a broken file kept aside, a bad value, a write that fails) reach the snapshot's
// log in their place and standard error, like the game's own.
TEST_F(Exe, TheSettingsStoresLinesReachTheSnapshotAndStandardError) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* atOpen;   // in the first snapshot
        const char* atWrite;  // in the snapshot after the press that stores "levels"; "" for none
    };
    const Case cases[] = {
        {"broken file", [](const fs::path& p) { std::ofstream(p) << "{\"levels\": "; },
         "cannot be used: parse error", ""},
        {"bad value", [](const fs::path& p) { std::ofstream(p) << "{\"levels\": 1.5}"; },
         "is 1.5, which is not a 32-bit integer", ""},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is a FIFO, not a regular file", "cannot save settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path store = dir + "/store-" + std::to_string(&c - cases);
        fs::create_directories(store);
        c.make(store / "settings.json");
        const std::string f = scenario("dump\npress Unlock\ndump\n");
        const Result r = run({"--scenes", "sample", "--data-dir", store.string(), "--scenario", f});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto snaps = snapshotsOf(r.out);
        ASSERT_EQ(snaps.size(), 2u) << r.out;
        const std::string named = "error: settings file \"" + (store / "settings.json").string();
        EXPECT_TRUE(logHas(snaps[0], named)) << snaps[0]["log"];
        EXPECT_TRUE(logHas(snaps[0], c.atOpen)) << snaps[0]["log"];
        EXPECT_NE(r.err.find(c.atOpen), std::string::npos) << r.err;
        if (*c.atWrite != '\0') {
            EXPECT_TRUE(logHas(snaps[1], c.atWrite)) << snaps[1]["log"];
            EXPECT_NE(r.err.find(c.atWrite), std::string::npos) << r.err;
        }
    }
}

TEST_F(Exe, ARecordingIsRefusedWhereItCannotBeMade) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string s = scenario("dump\n");
    const Case cases[] = {
        {{"--headless", "--record", dir + "/r.scn"}, "--record needs a window"},
        {{"--scenario", s, "--record", dir + "/r.scn"}, "a scenario is already a recording"},
        // Refused before any window opens, so nothing is played that could not be kept.
        {{"--level", "1", "--record", dir + "/no/such/dir/r.scn"}, "cannot write the recording"},
        // A run refused after the recording was opened leaves none behind.
        {{"--level", "1", "--record", dir + "/r.scn", "--at", "x:Tab"}, "--at 'x:Tab'"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/r.scn"));
}

TEST_F(Exe, TheStepsOfARecordingAreCheckedLikeAnyOther) {
    const Result r = run({"--scenario", scenario("window\nlevel 11 1\nkeys 1 0 2 0\nframe -0.1\npointer sideways 1 2\n"
                                                 "accel 0 0\nlanekey 0.5\ncommand driver 0 0 0 0 0 0 0\n"
                                                 "command player 0 0 0 2 0 0 0\ncommand script 0 0 0 0 0 0\n"
                                                 "frame 0.02\n")});
    EXPECT_EQ(r.status, 2);
    for (const char* line : {":2:", ":3:", ":4:", ":5:", ":6:", ":7:", ":8:", ":9:", ":10:"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line;
    EXPECT_EQ(r.err.find(":1:"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(":11:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// A level placed where it cannot be played (level 10's truck starting at the road's very start, where its
// back is over the "ground" volume and the level used to fail at 0.0 s) stops the game before it starts,
// with one line naming the file and the field.
TEST_F(Exe, ALevelThatCannotBePlayedAsPlacedStopsTheGameNamingTheFileAndField) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(dir) / "bin";
    fs::create_directories(bin / "levels");
    fs::copy_file(HR_HAULROAD_EXE, bin / "haulroad");
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "level" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".json";
        std::string text = slurp(std::string(HR_SOURCE_DIR "/content/levels/") + name);
        if (n == 10) text = std::regex_replace(text, std::regex("\"spawn\": [0-9]+"), "\"spawn\": 0");
        std::ofstream(bin / "levels" / name) << text;
    }
    const Result r = run({"--headless", "--level", "10", "--autopilot", "--data-dir", dir + "/data"}, {},
                         (bin / "haulroad").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "haulroad: " + (bin / "levels" / "level10.json").string() +
                         ": field 'spawn': 0 m puts the truck's back 3.4 m before the road's start; the truck "
                         "needs 3.4 m\n");
    EXPECT_EQ(r.out, "");
}

// A built game can move: it finds its level files beside itself or in the share folder of an install
// (bin/haulroad and share/haulroad/levels), and without them it says where it looked and does not start.
TEST_F(Exe, TheGameFindsItsLevelsBesideItselfOrInItsInstallAndSaysWhereItLookedWithout) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(dir) / "prefix" / "bin";
    fs::create_directories(bin);
    const fs::path program = bin / "haulroad";
    fs::copy_file(HR_HAULROAD_EXE, program);
    const std::vector<std::string> args{"--headless", "--level", "1", "--truck", "1", "--frames", "2",
                                        "--data-dir", dir + "/data"};

    Result missing = run(args, {}, program.string());
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("the level files are missing: no level01.json in " + (bin / "levels").string() +
                               " or " + (bin.parent_path() / "share" / "haulroad" / "levels").string()),
              std::string::npos)
        << missing.err;

    struct Layout {
        const char* name;
        fs::path levels;
    };
    for (const Layout& l : {Layout{"installed", bin.parent_path() / "share" / "haulroad" / "levels"},
                            Layout{"beside the executable", bin / "levels"}}) {
        SCOPED_TRACE(l.name);
        fs::create_directories(l.levels);
        for (const auto& f : fs::directory_iterator(HR_SOURCE_DIR "/content/levels"))
            fs::copy_file(f.path(), l.levels / f.path().filename(), fs::copy_options::overwrite_existing);
        Result r = run(args, {}, program.string());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("level files"), std::string::npos) << r.err;
        fs::remove_all(l.levels);  // the next layout is tried on its own
    }
}

TEST_F(Exe, RefusesARenderScaleOutsideItsRangeWithOneLineNamingIt) {
    for (const char* value : {"0.1", "1.5", "half", "0.5x", ""}) {
        const Result r = run({"--headless", "--scenes", "sample", "--frames", "1", "--render-scale", value});
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_NE(r.err.find("--render-scale"), std::string::npos) << value << ": " << r.err;
        EXPECT_EQ(r.out, "") << value;
    }
    for (const char* value : {"auto", "0.25", "1"})
        EXPECT_EQ(run({"--headless", "--scenes", "sample", "--frames", "1", "--render-scale", value}).status, 0) << value;
}
