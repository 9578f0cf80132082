// Scenario files are checked line by line before anything runs: good lines give their step, every bad
// one is reported with its line number and text.
#include <gtest/gtest.h>

#include "app/scenario/runner.hpp"

using namespace hr::scenario;

namespace {

// One accepted line and the step it must give. args and values run in parallel: a number argument
// appears in both, and a text argument has 0 in values, so "press Play" gives {"Play"} and {0}.
struct Good {
    const char* line;
    const char* word;
    std::vector<std::string> args;
    std::vector<double> values;
};

// The static object lives until the process ends, so the returned reference stays valid in every
// test. It is const, so no test can add a word to the table the others share; a test that needs
// new words makes its own Extensions.
const StepTable& builtins() {
    static const Extensions ext;
    return ext.steps();
}

}  // namespace

TEST(ScenarioParse, GoodLinesGiveTheirWordsAndValues) {
    // The rows also fix how a line is cut up. A text argument is the whole rest of the line, so
    // "MainMenu.MenuSelection play" is one argument with its space. A comment, the blanks around
    // the words, tabs and a trailing carriage return all drop out. The limits are included: 0,
    // 720, 1280 and 10000000 are accepted.
    const std::vector<Good> cases = {
        {"press Play", "press", {"Play"}, {0}},
        {"press MainMenu.MenuSelection play", "press", {"MainMenu.MenuSelection play"}, {0}},
        {"  press   Canvas/Main/Play   # the big one", "press", {"Canvas/Main/Play"}, {0}},
        {"click 640 360", "click", {"640", "360"}, {640, 360}},
        {"click 0 720", "click", {"0", "720"}, {0, 720}},
        {"click 1280 0.5", "click", {"1280", "0.5"}, {1280, 0.5}},
        {"back 3", "back", {"3"}, {3}},
        {"back 0", "back", {"0"}, {0}},
        {"key any", "key", {"any"}, {0}},
        {"drive 1 -0.5 0", "drive", {"1", "-0.5", "0"}, {1, -0.5, 0}},
        {"drive -1 1 1", "drive", {"-1", "1", "1"}, {-1, 1, 1}},
        {"tilt -0.25", "tilt", {"-0.25"}, {-0.25}},
        {"frames 10000000", "frames", {"10000000"}, {10000000}},
        {"wait 1.5", "wait", {"1.5"}, {1.5}},
        {"wait 1e-3", "wait", {"1e-3"}, {0.001}},
        {"autopilot on", "autopilot", {"on"}, {0}},
        {"autopilot off", "autopilot", {"off"}, {0}},
        {"newrun", "newrun", {}, {}},
        {"dump\r", "dump", {}, {}},
        {"\tdump\t#", "dump", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Script s = parseScript(c.line, builtins());
        // The message after << is evaluated only when the assertion fails, so errors[0] is not
        // read for a line that parsed.
        ASSERT_TRUE(s.ok()) << s.errors[0].message;
        // This has to be an ASSERT: the checks below index steps[0].
        ASSERT_EQ(s.steps.size(), 1u);
        EXPECT_EQ(s.steps[0].line, 1);
        EXPECT_EQ(s.steps[0].word, c.word);
        EXPECT_EQ(s.steps[0].args, c.args);
        // The doubles are compared exactly, so "1e-3" must convert to the same value as the
        // literal 0.001.
        EXPECT_EQ(s.steps[0].values, c.values);
    }
}

TEST(ScenarioParse, EachBadLineIsNamedByItsNumberAndText) {
    // Each bad line goes at line 4 of a file whose other lines are good, blank or comments.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump 3", "unknown step 'jump'"},
        {"Press Play", "unknown step 'Press'"},
        {"press", "press needs NAME"},
        {"press    # a comment is no name", "press needs NAME"},
        {"click 640", "needs 2 values"},
        {"click 640 360 1", "takes 2 values"},
        {"click x 1", "X must be a number, not 'x'"},
        {"click 1,5 3", "X must be a number, not '1,5'"},
        {"click 1281 0", "X must be from 0 to 1280"},
        {"click 0 720.5", "Y must be from 0 to 720"},
        {"click -1 0", "X must be from 0 to 1280"},
        {"back", "back needs N"},
        {"back -1", "N must be a whole number"},
        {"back 1.0", "N must be a whole number"},
        {"back 10000001", "N must be a whole number from 0 to 10000000"},
        {"back 99999999999999999999999", "N must be a whole number"},
        {"key", "key needs any"},
        {"key enter", "key takes any, not 'enter'"},
        {"drive 1 0", "needs 3 values"},
        {"drive 1.5 0 0", "THROTTLE must be from -1 to 1"},
        {"drive 0 0 0 0", "takes 3 values"},
        {"tilt", "tilt needs X"},
        {"tilt nan", "X must be a number, not 'nan'"},
        {"tilt 2", "X must be from -1 to 1"},
        {"frames", "frames needs N"},
        {"frames 3x", "N must be a whole number"},
        {"wait -1", "S must be from 0 to 100000"},
        {"wait inf", "S must be a number"},
        {"wait 1s", "S must be a number, not '1s'"},
        {"autopilot", "autopilot needs on or off"},
        {"autopilot yes", "autopilot takes on or off, not 'yes'"},
        {"newrun now", "newrun takes no values"},
        {"dump 1", "dump takes no values"},
    };
    for (const auto& [bad, message] : cases) {
        SCOPED_TRACE(bad);
        const std::string file = "dump\n\n# comment\n" + bad + "\nframes 2\n";
        const Script s = parseScript(file, builtins());
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_EQ(s.errors[0].line, 4);
        // The text comes back as written, its comment included: "press    # a comment is no name"
        // is reported whole.
        EXPECT_EQ(s.errors[0].text, bad);
        // Only a fragment has to match, so the table can name the part that matters and leave the
        // rest of the wording free.
        EXPECT_NE(s.errors[0].message.find(message), std::string::npos) << s.errors[0].message;
        EXPECT_EQ(s.steps.size(), 2u);  // the good lines still parse
    }
}

TEST(ScenarioParse, EveryBadLineOfAFileIsReportedInOrder) {
    const Script s = parseScript("frames 1\r\njump\r\n\r\nclick 1\r\ndump\r\nwait -2", builtins());
    ASSERT_EQ(s.errors.size(), 3u);
    EXPECT_EQ(s.errors[0].line, 2);
    EXPECT_EQ(s.errors[1].line, 4);
    // The carriage return is not part of the reported text.
    EXPECT_EQ(s.errors[1].text, "click 1");
    EXPECT_EQ(s.errors[2].line, 6);
}

TEST(ScenarioParse, AnEmptyFileOrOneOfCommentsHasNoSteps) {
    for (const char* text : {"", "\n\n", "# only\n   # comments\n"}) {
        const Script s = parseScript(text, builtins());
        EXPECT_TRUE(s.ok());
        EXPECT_TRUE(s.steps.empty());
    }
}

TEST(ScenarioParse, NewWordsJoinTheGrammarWithoutTouchingTheParser) {
    Extensions ext;
    // The number comes first because a text argument takes all that is left of the line and so has
    // to be the last one.
    ext.steps().define(
        {"teleport", {Arg::number("X", -10, 10), Arg::text("WHERE")}, "moves the truck", {}, {}});
    // 11 is above the argument's upper limit of 10, so the second line becomes an error while the
    // first still gives its step.
    const Script s = parseScript("teleport 2.5 the  old bridge\nteleport 11 x\n", ext.steps());
    ASSERT_EQ(s.steps.size(), 1u);
    EXPECT_EQ(s.steps[0].number(0), 2.5);
    // Blanks inside a text argument are kept, here the two after "the".
    EXPECT_EQ(s.steps[0].arg(1), "the  old bridge");
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].line, 2);

    // An action can be set only for a word that is already defined.
    EXPECT_THROW(ext.steps().setAction("fly", [](Runner&, const Step&) {}), std::logic_error);
    // A text argument followed by another is refused when the word is defined: it would swallow
    // the rest of the line and leave nothing for B.
    EXPECT_THROW(ext.steps().define({"bad", {Arg::text("A"), Arg::number("B", 0, 1)}, "", {}, {}}),
                 std::logic_error);
}
