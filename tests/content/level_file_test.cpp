// Level files are validated whole: a bad one is refused with one message naming the file and field.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "content/level_file.hpp"

using content::LevelFileError;
using nlohmann::json;

namespace {

// Cases edit this document by index and distance, so moving one item can change what several of
// them prove. The road runs straight along -x for 400 m, then bends for about 64 m. The water at
// 120 m is 60 m wide and crosses the road, which is allowed only because the bridge from 100 to
// 140 m spans it. The second water, 10 m wide at offset 25, stays clear of a road reaching 4 m
// each side.
json goodLevel() {
    return json::parse(R"({
        "level": 5, "title": "Minefield",
        "route": [[0, 0], [-200, 0], [-400, 0], [-450, 40]],
        "lanes": [{"from": 20, "to": 300}],
        "bridges": [{"from": 100, "to": 140}],
        "water": [{"at": 120, "length": 20, "width": 60}, {"at": 200, "length": 30, "offset": 25, "width": 10}],
        "coins": [{"at": 50}, {"at": 60, "offset": 3}],
        "checkpoints": [{"at": 80}],
        "timers": [{"at": 90, "offset": -3}],
        "stones": [{"at": 150, "offset": 3}],
        "mines": [{"at": 170, "offset": -3}],
        "gates": [{"at": 250}],
        "finish": 400,
        "cargo": {"kind": "barrels", "count": 3}
    })");
}

// Gives the refusal text, or an empty string when the document is accepted. Callers then fail on
// their prefix check, so an accepted bad document cannot pass unnoticed. Another exception type is
// not caught here and fails the running test.
std::string messageFor(const json& doc) {
    try {
        content::parseLevelFile(doc.dump(), "levels/level05.json", 5);
    } catch (const LevelFileError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(LevelFile, AGoodFileLoadsWithEverythingPlacedAlongItsRoute) {
    const auto f = content::parseLevelFile(goodLevel().dump(), "levels/level05.json", 5);
    EXPECT_EQ(f.level, 5);
    // The straight legs add up to 400 + 64.03 = 464.03 m. The 5 m tolerance absorbs the difference
    // between the corner points and the curve laid through them.
    EXPECT_NEAR(f.route.length(), 400 + std::hypot(50.0, 40.0), 5.0);  // the curve rounds the corner
    EXPECT_EQ(f.coins.size(), 2u);
    EXPECT_FLOAT_EQ(f.coins[1].offset, 3);
    EXPECT_EQ(f.cargo, content::CargoKind::Barrels);
    EXPECT_EQ(f.cargoCount, 3);
    // Neither width nor spawn appears in goodLevel(), so these two lines pin the defaults: a road
    // 8 m wide and a start 6 m along it. The limits expected elsewhere, such as offsets of -4 to
    // 4, follow from that width.
    EXPECT_FLOAT_EQ(f.width, 8);
    EXPECT_FLOAT_EQ(f.spawn, 6);
    // The level number is padded to two digits, so 5 becomes level05.json.
    EXPECT_EQ(content::levelFilePath("levels", 5), "levels/level05.json");
}

// Every case breaks one thing in an otherwise good document, so the field named in the message
// must be the one that was edited.
TEST(LevelFile, EachBadFieldIsNamedWithTheFile) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        // Matched as a substring, so an entry may stop early: "field 'mines[0].at'" checks the
        // field alone and leaves the wording of the reason free.
        const char* expected;
    };
    // The values lean on goodLevel(). A lane stretched to 440 m runs past the bend at 400 m and no
    // longer heads towards -x. A finish at 10 m is only 4 m beyond the default spawn at 6 m.
    // Emptying the bridges leaves water[0] lying across open road.
    const Case cases[] = {
        {"missing title", [](json& j) { j.erase("title"); }, "field 'title': expected a text"},
        {"wrong level", [](json& j) { j["level"] = 4; }, "field 'level': says 4 but the file is level 5's"},
        {"level as text", [](json& j) { j["level"] = "5"; }, "field 'level': expected a whole number"},
        {"unknown field", [](json& j) { j["colour"] = "red"; }, "field 'colour': is not a known field"},
        {"unknown nested field", [](json& j) { j["coins"][0]["value"] = 10; }, "field 'coins[0].value'"},
        {"one point", [](json& j) { j["route"] = json::array({json::array({0, 0})}); }, "field 'route': needs at least two points"},
        {"bad point", [](json& j) { j["route"][1] = json::array({1}); }, "field 'route[1]': expected [x, z] or [x, y, z]"},
        {"repeated point", [](json& j) { j["route"][1] = j["route"][0]; }, "field 'route[1]': is less than 1 m"},
        {"far point", [](json& j) { j["route"][1] = json::array({1e7, 0}); }, "field 'route[1]': coordinates must be"},
        {"coin beyond the end", [](json& j) { j["coins"][1]["at"] = 5000; }, "field 'coins[1].at': 5000 is beyond the route's"},
        {"coin off the road", [](json& j) { j["coins"][1]["offset"] = 9; }, "field 'coins[1].offset': 9 is outside -4 to 4"},
        {"negative distance", [](json& j) { j["mines"][0]["at"] = -1; }, "field 'mines[0].at'"},
        {"offset checkpoint", [](json& j) { j["checkpoints"][0]["offset"] = 1; }, "field 'checkpoints[0].offset'"},
        {"lanes on a bend", [](json& j) { j["lanes"][0]["to"] = 440; }, "field 'lanes[0]': the route does not run towards -x"},
        {"span backwards", [](json& j) { j["bridges"][0]["to"] = 90; }, "field 'bridges[0].to': must lie beyond 'from'"},
        {"water without a bridge", [](json& j) { j["bridges"] = json::array(); }, "field 'water[0]': lies across the road"},
        {"gate at the very end", [](json& j) { j["gates"][0]["at"] = 450; }, "field 'gates[0].at': leaves no room"},
        {"no finish", [](json& j) { j.erase("finish"); }, "field 'finish': is missing"},
        {"finish at the start", [](json& j) { j["finish"] = 10; }, "field 'finish': is too near the start"},
        {"cargo kind", [](json& j) { j["cargo"]["kind"] = "pianos"; }, "field 'cargo.kind': 'pianos' is not"},
        {"too much cargo", [](json& j) { j["cargo"]["count"] = 40; }, "field 'cargo.count': 40 is outside 1 to 6"},
        {"not an array", [](json& j) { j["stones"] = 3; }, "field 'stones': expected an array"},
        {"a route of hundreds of kilometres",
         [](json& j) {
             j["route"] = json::array();
             // The points swing between x = -1900 and x = 1900 while z climbs 10 m a step, from
             // -1500 to 1490. That makes 299 legs of about 3800.01 m, or 1136.2 km, without any
             // single point being far out or too close to its neighbour. Only the total length is
             // left to refuse.
             for (int i = 0; i < 300; ++i) j["route"].push_back(json::array({i % 2 ? 1900 : -1900, i * 10 - 1500}));
         },
         "field 'route': is 1136.2 km long; a level's route is at most 10 km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, so one edit never carries over into the next.
        json doc = goodLevel();
        c.edit(doc);
        const std::string msg = messageFor(doc);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // "begins with" check: the file name has to come first.
        EXPECT_EQ(msg.rfind("levels/level05.json: ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
}

// A level must be playable as placed: the truck starts on its road and inside nothing that fails it, each
// gate it meets can open, no pickup lies inside a hazard, the hazards leave a way past, and the finish zone
// lies on the road. Each misplacement is refused naming the file and the field; edits of the shipped level 10.
TEST(LevelFile, APlacementThatLeavesTheLevelUnplayableIsRefusedByField) {
    std::ifstream in(HR_SOURCE_DIR "/content/levels/level10.json");
    const json shipped = json::parse(in);
    // The unedited level has to load first. Otherwise a refusal below could come from the shipped
    // file itself and not from the edit.
    ASSERT_NO_THROW(content::parseLevelFile(shipped.dump(), "levels/level10.json", 10));
    // Replaces the whole document instead of editing it. The corner points put the tip of the turn
    // near 150 + 11.7 = 161.7 m and its end near 173.3 m, so a zone starting at 168 m begins
    // inside the bend and runs straight on while the road curves away.
    auto hairpin = [](json& j) {
        // Out along x, a tight turn, and back: the finish zone, straight, would reach off the road's bend.
        j = json::parse(R"({"level": 10, "title": "Hairpin", "route": [[0, 0], [-150, 0], [-160, 6], [-150, 12],
                            [0, 12]], "finish": 168})");
    };
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* expected;
    };
    // Distances and indexes here belong to the shipped level 10: moving its mines, stones or gate
    // means updating these entries. Some cases miss the hazard's centre on purpose. A spawn at 472
    // m is 3 m short of the stone at 475 m, yet the truck's length still reaches it.
    const Case cases[] = {
        {"spawn at the road's start", [](json& j) { j["spawn"] = 0; },
         "field 'spawn': 0 m puts the truck's back 3.4 m before the road's start; the truck needs 3.4 m"},
        {"spawn on a mine", [](json& j) { j["spawn"] = 400; },
         "field 'spawn': the truck would start inside mines[0] at 400 m, which fails the level"},
        {"spawn against a stone", [](json& j) { j["spawn"] = 472; },
         "field 'spawn': the truck would start inside stones[1] at 475 m, which fails the level"},
        {"spawn under a gate's barrier", [](json& j) { j["spawn"] = 885; },
         "field 'gates[0].at': its barrier at 885 m stands where the truck starts"},
        {"spawn past a gate, before its barrier", [](json& j) { j["spawn"] = 860; },
         "field 'gates[0].at': the truck starts past it (spawn 860 m), so its barrier at 885 m never opens"},
        {"a coin on a mine", [](json& j) { j["coins"] = json::parse(R"([{"at": 50}, {"at": 450, "offset": 3}])"); },
         "field 'coins[1]': lies inside mines[1] at 450 m, so taking it fails the level"},
        {"a timer on a stone", [](json& j) { j["timers"] = json::parse(R"([{"at": 525.5, "offset": 2.6}])"); },
         "field 'timers[0]': lies inside stones[2] at 525 m, so taking it fails the level"},
        {"mines across the road",
         [](json& j) {
             // The shipped level has five mines, so the new ones become mines[5] to mines[7] and
             // the message is filed under the first. Their centres are 3.5 m apart, and the mines'
             // own size cuts each gap below the truck's 2.4 m.
             for (float o : {-3.5f, 0.0f, 3.5f}) j["mines"].push_back({{"at", 300}, {"offset", o}});
         },
         "field 'mines[5]': at 300 m with mines[6], mines[7] leaves the truck (2.4 m wide) no way past on the road"},
        {"a stone and a mine a few metres apart",
         [](json& j) {
             // Neither hazard closes the road alone. They sit on opposite sides only 5 m apart
             // along it, too short a stretch to swerve from one side to the other, so the check
             // has to weigh neighbouring hazards together. A braced list of name and value pairs
             // becomes a JSON object here.
             j["stones"].push_back({{"at", 300}, {"offset", -2}});
             j["mines"].push_back({{"at", 305}, {"offset", 2}});
         },
         "field 'stones[4]': at 300 m with mines[5] leaves the truck (2.4 m wide) no way past on the road"},
        {"a finish on a hairpin", hairpin, "field 'finish': its zone, 16 m straight, ends 5.7 m from the road's centre line on the bend there, off the road (4.0 m each side)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = shipped;
        c.edit(doc);
        // Stays empty if the document is accepted, which makes the prefix check below fail.
        std::string msg;
        try {
            content::parseLevelFile(doc.dump(), "levels/level10.json", 10);
        } catch (const LevelFileError& e) {
            msg = e.what();
        }
        EXPECT_EQ(msg.rfind("levels/level10.json: ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
    // The shipped slalom keeps loading: a stone and a mine 25 m apart on opposite sides leave a way.
    json slalom = shipped;
    // Counterpart to the refused stone and mine 5 m apart: these have 25 m between them, so the
    // truck has room to cross over. It guards against a check that grows too strict.
    slalom["stones"].push_back({{"at", 300}, {"offset", -3}});
    slalom["mines"].push_back({{"at", 325}, {"offset", 3}});
    EXPECT_NO_THROW(content::parseLevelFile(slalom.dump(), "levels/level10.json", 10));
}

TEST(LevelFile, BrokenTextAndMissingFilesAreNamed) {
    try {
        content::parseLevelFile("{\"level\": 5,", "levels/level05.json", 5);
        // Reached only if the cut-off text was accepted. It records a failure without throwing, so
        // the handler below does not see it.
        ADD_FAILURE();
    } catch (const LevelFileError& e) {
        EXPECT_NE(std::string(e.what()).find("levels/level05.json: not valid JSON"), std::string::npos);
    }
    // A file that cannot be opened surfaces as the same error type as bad content, so callers need
    // one handler for both.
    EXPECT_THROW(content::loadLevelFile("/nonexistent/level01.json", 1), LevelFileError);
}

// Broken text reads as the configuration's and the settings' messages do: the parser's words, without its
// library's tag, and a NUL byte (which the parser would take for the end of the text) is named.
TEST(LevelFile, BrokenTextIsNamedInTheParsersWordsWithoutItsTag) {
    struct Case {
        // Held as std::string because two of the texts contain a NUL byte, where a plain C string
        // would end.
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"{\"level\": 5,", "levels/level05.json: not valid JSON: parse error at line 1, column 13: "},
        {R"({"level": 1e400})", "levels/level05.json: not valid JSON: number overflow parsing '1e400'"},
        {std::string("{\"level\": 5}\0{", 14),
         "levels/level05.json: not valid JSON: a NUL byte at line 1, column 13"},
        {std::string("{\"level\": 5,\n  \0", 16),
         "levels/level05.json: not valid JSON: a NUL byte at line 2, column 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            content::parseLevelFile(c.text, "levels/level05.json", 5);
            ADD_FAILURE() << "accepted";
        } catch (const LevelFileError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(c.expected, 0), 0u) << what;
            EXPECT_EQ(what.find("[json."), std::string::npos) << what;
        }
    }
}

// Level files are the game's own data: a FIFO in a level's place is refused without waiting for a writer,
// and /dev/zero or an oversized file without reading it all.
TEST(LevelFile, AFileThatIsNotARegularFileOrIsTooLargeIsRefusedByName) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
    // directory path may be taken from it only afterwards.
    std::string templ = (fs::path(::testing::TempDir()) / "hr_level_XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.json");
    fs::create_directory(dir / "dir.json");
    // One byte over the limit: 1,048,577 against 1,048,576. The temporary stream closes at the end
    // of the statement, so the file is complete before it is loaded. Spaces alone are not valid
    // JSON either, so the expected message also shows that size is judged before content.
    std::ofstream(dir / "big.json") << std::string((1u << 20) + 1, ' ');
    // The link's target is its own name, resolved within the same directory, so following it never
    // ends and the system reports too many links.
    fs::create_symlink("loop.json", dir / "loop.json");
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"fifo.json", "cannot be read: is a FIFO, not a regular file"},
                          Case{"zero.json", "cannot be read: is a character device, not a regular file"},
                          Case{"dir.json", "cannot be read: Is a directory"},
                          Case{"big.json", "is larger than 1 MiB"},
                          Case{"loop.json", "cannot be read: Too many levels of symbolic links"},
                          Case{"missing.json", "cannot be read: No such file or directory"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        // Loading runs on its own thread so that a blocked open shows up as a timeout instead of
        // hanging the whole test run. Capturing the path by reference holds because the result is
        // collected before this iteration ends.
        auto loaded = std::async(std::launch::async, [&]() -> std::string {
            try {
                content::loadLevelFile(path, 1);
            } catch (const LevelFileError& e) {
                return e.what();
            }
            return "accepted";
        });
        if (loaded.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "loading blocked";
            // Opening the write end releases a reader stuck on the FIFO, and closing it gives that
            // reader end of file. Without this, get() below would wait forever. O_NONBLOCK makes
            // the open fail at once if nobody is reading, so the test itself cannot get stuck
            // here.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);  // lets the reader go
            if (fd >= 0) ::close(fd);
        }
        // Compares the whole message, so the path must appear once, in front, with nothing after
        // the reason.
        EXPECT_EQ(loaded.get(), path + ": " + c.reason);
    }
    // Removes the symbolic links themselves and does not follow them, so /dev/zero is untouched.
    fs::remove_all(dir);
}

TEST(LevelFile, NumbersBeyondADoubleAreBrokenTextToo) {
    // The JSON reader refuses these with an exception of its own, not a syntax error.
    for (const char* text : {R"({"level": 1e400})", R"({"level": 5, "finish": -1e999})",
                             R"({"level": 5, "route": [[0, 0], [1e309, 0]]})"}) {
        SCOPED_TRACE(text);
        try {
            content::parseLevelFile(text, "levels/level05.json", 5);
            ADD_FAILURE();
        } catch (const LevelFileError& e) {
            EXPECT_NE(std::string(e.what()).find("levels/level05.json: not valid JSON"), std::string::npos)
                << e.what();
        }
    }
}
