// The executable end to end: scenarios of the sample scenes from the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/exe_fixture.hpp"

using exe::Exe;
using exe::Result;
using exe::slurp;

// The example of docs/SCENARIOS.md, so that what the page says it prints stays true.
static std::string docsExample() {
    const std::string page = slurp(HR_SOURCE_DIR "/docs/SCENARIOS.md");
    const std::string open = "```scenario\n";
    const auto from = page.find(open);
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

TEST_F(Exe, HelpDescribesEveryOptionAndStep) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* s : {"--headless", "--scenario FILE", "--frames N", "--data-dir DIR", "--scenes",
                          "press NAME", "click X Y", "back N", "key any", "drive THROTTLE STEER BRAKE",
                          "tilt X", "frames N", "wait S", "autopilot on|off", "newrun", "dump"})
        EXPECT_NE(r.out.find(s), std::string::npos) << s;
    const Result bad = run({"--scenes", "nonsense"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--scenes"), std::string::npos) << bad.err;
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
