// The ad configuration file: a good file, the defaults, and bad files that each name the field at fault.
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "packages/ads/config.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own for the files it writes, and removes it afterwards with
// all its contents.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests apart when several run at the same
        // time, in one process or in many.
        dir_ = fs::temp_directory_path() /
               ("hr_ads_config_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Returns the path of the written file. Writing the same name again replaces the old content,
    // which the tests that loop over many texts rely on.
    fs::path write(const std::string& text, const std::string& name = "ads.json") {
        const fs::path p = dir_ / name;
        // Binary mode keeps every byte as given, which the NUL and size tests need. The stream is
        // a temporary that closes at the end of this statement, so the file is complete before its
        // path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    fs::path dir_;
};

TEST_F(ConfigFile, AGoodFileSetsEveryField) {
    const auto path = write(R"({
        "bannerAdId": "b-unit", "interstitialAdId": "i-unit", "rewardVideoAdId": "r-unit",
        "channelName": "Quillmont", "videoGameId": "0042", "videoPlacementId": "rewardedVideo",
        "storeUrl": "https://store.example.org/app?id=haulroad",
        "loadDelaySeconds": 2.5, "fillRate": 0.25, "seed": 18446744073709551615, "closeAfterFrames": 0
    })");
    const ads::AdConfig c = ads::loadConfig(path);
    EXPECT_EQ(c.bannerAdId, "b-unit");
    EXPECT_EQ(c.interstitialAdId, "i-unit");
    EXPECT_EQ(c.rewardVideoAdId, "r-unit");
    EXPECT_EQ(c.channelName, ads::ChannelName::Quillmont);
    // The game id is text, not a number, so its leading zeros survive.
    EXPECT_EQ(c.videoGameId, "0042");
    EXPECT_EQ(c.videoPlacementId, "rewardedVideo");
    EXPECT_EQ(c.storeUrl, "https://store.example.org/app?id=haulroad");
    EXPECT_EQ(c.loadDelaySeconds, 2.5);
    EXPECT_EQ(c.fillRate, 0.25);
    // This is 2^64 - 1, the largest 64-bit value. Reading it through a double would round it, so
    // it shows that the seed is taken as an integer.
    EXPECT_EQ(c.seed, 18446744073709551615ULL);
    EXPECT_EQ(c.closeAfterFrames, 0u);
}

TEST_F(ConfigFile, AnEmptyObjectGivesTheDefaultsWhichArePlainlyTestValues) {
    const ads::AdConfig c = ads::loadConfig(write("{}"));
    // Compares against a default-built config, which would still pass if a default were changed.
    // The literals below pin the values themselves.
    EXPECT_EQ(c, ads::AdConfig{});
    EXPECT_EQ(c.bannerAdId, "test-banner-unit");
    EXPECT_EQ(c.interstitialAdId, "test-interstitial-unit");
    EXPECT_EQ(c.rewardVideoAdId, "test-rewarded-unit");
    EXPECT_EQ(c.channelName, ads::ChannelName::Lumenfold);
    EXPECT_EQ(c.videoPlacementId, "video");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(c.storeUrl.rfind("https://example.com/", 0), 0u);
    EXPECT_EQ(c.fillRate, 1.0);
}

// The fill rate of 0 is a given value and must be kept, not mistaken for a missing field and
// replaced by the default of 1.
TEST_F(ConfigFile, AFieldLeftOutKeepsItsDefault) {
    const ads::AdConfig c = ads::loadConfig(write(R"({"fillRate": 0, "channelName": "GrayRiverPlay"})"));
    ads::AdConfig expected;
    expected.fillRate = 0.0;
    expected.channelName = ads::ChannelName::GrayRiverPlay;
    EXPECT_EQ(c, expected);
}

TEST_F(ConfigFile, EveryFieldHasALineOfHelp) {
    std::vector<std::string> names;
    for (const auto& f : ads::configFieldHelp()) {
        names.emplace_back(f.name);
        EXPECT_FALSE(f.help.empty()) << f.name;
    }
    // The order counts as well as the names, so a field that is added, renamed or moved in the
    // help must be changed here too.
    EXPECT_EQ(names, (std::vector<std::string>{"bannerAdId", "interstitialAdId", "rewardVideoAdId", "channelName",
                                               "videoGameId", "videoPlacementId", "storeUrl", "loadDelaySeconds",
                                               "fillRate", "seed", "closeAfterFrames"}));
}

struct BadFile {
    const char* text;
    const char* field;   // "" when the file as a whole is at fault
    const char* reason;  // a part of the reason
};

TEST_F(ConfigFile, ABadFileGivesOneErrorNamingTheFileAndTheField) {
    // Besides wrong types, the cases sit just past the limits: 4294967296 is 2^32, one more than
    // closeAfterFrames can hold. Field names and channel names are matched with their case, and a
    // repeated field is an error rather than the last one winning.
    const std::vector<BadFile> cases{
        {"", "", "is not valid JSON"},
        {"{\"fillRate\": 0.5,}", "", "is not valid JSON"},
        {"[1, 2]", "", "must hold a JSON object (got array)"},
        {"{\"bannerAdId\": 12}", "bannerAdId", "must be a string (got number)"},
        {"{\"interstitialAdId\": null}", "interstitialAdId", "must be a string (got null)"},
        {"{\"rewardVideoAdId\": [\"a\"]}", "rewardVideoAdId", "must be a string (got array)"},
        {"{\"channelName\": \"lumenfold\"}", "channelName", "must be \"Lumenfold\", \"GrayRiverPlay\" or \"Quillmont\""},
        {"{\"channelName\": 0}", "channelName", "must be a string (got number)"},
        {"{\"videoGameId\": 1234567}", "videoGameId", "must be a string (got number)"},
        {"{\"videoGameId\": \"12-34\"}", "videoGameId", "must be a string of decimal digits"},
        {"{\"videoGameId\": \"\"}", "videoGameId", "must be a string of decimal digits"},
        {"{\"videoPlacementId\": true}", "videoPlacementId", "must be a string (got boolean)"},
        {"{\"storeUrl\": \"ftp://example.com/x\"}", "storeUrl", "must be an http:// or https:// address"},
        {"{\"storeUrl\": \"javascript:alert(1)\"}", "storeUrl", "must be an http:// or https:// address"},
        {"{\"storeUrl\": \"https://\"}", "storeUrl", "must be an http:// or https:// address"},
        {"{\"storeUrl\": \"https://example.com/a b\"}", "storeUrl", "must be an http:// or https:// address"},
        {"{\"storeUrl\": \"https://example.com/\\n\"}", "storeUrl", "must be an http:// or https:// address"},
        {"{\"loadDelaySeconds\": \"1\"}", "loadDelaySeconds", "must be a number (got string)"},
        {"{\"loadDelaySeconds\": -0.1}", "loadDelaySeconds", "must be 0 or more (got -0.1)"},
        {"{\"fillRate\": 1.5}", "fillRate", "must be from 0 to 1 (got 1.5)"},
        {"{\"fillRate\": -0.01}", "fillRate", "must be from 0 to 1 (got -0.01)"},
        {"{\"fillRate\": false}", "fillRate", "must be a number (got boolean)"},
        {"{\"seed\": -1}", "seed", "must be a whole number from 0 to"},
        {"{\"seed\": 1.5}", "seed", "must be a whole number from 0 to"},
        {"{\"closeAfterFrames\": 4294967296}", "closeAfterFrames", "must be a whole number from 0 to 4294967295"},
        {"{\"fillrate\": 0.5}", "fillrate", "is not a setting of the ad config"},
        {"{\"mobile\": {}}", "mobile", "is not a setting of the ad config"},
        {"{\"seed\": 1, \"seed\": 2}", "seed", "is given more than once"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text);
        const auto path = write(c.text);
        try {
            ads::loadConfig(path);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run, and the trace above names the text at fault.
            ADD_FAILURE() << "accepted";
        } catch (const ads::ConfigError& e) {
            EXPECT_EQ(e.file(), path.string());
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
            const std::string what = e.what();
            EXPECT_NE(what.find(path.string()), std::string::npos) << what;
            // An error about the whole file has an empty field, and then there is no field part in
            // the message to look for.
            if (*c.field != '\0') {
                EXPECT_NE(what.find(std::string("field \"") + c.field + "\""), std::string::npos) << what;
            }
        }
    }
}

TEST_F(ConfigFile, AValueNestedTooDeepIsRefusedInsteadOfOverflowingTheStack) {
    // Deep enough to overflow the stack of anything that walks it recursively (quoting it in the error).
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Covers number fields and a text field, since each kind has its own check of the type and
    // could quote the value in its error.
    for (const char* field : {"seed", "closeAfterFrames", "bannerAdId"}) {
        SCOPED_TRACE(field);
        try {
            // Parses from memory; the second argument serves as the file name for errors. The
            // valid fillRate in front shows that the error names the field that nests, not the
            // first one.
            ads::parseConfig(std::string("{\"fillRate\": 0.5, \"") + field + "\": " + deep + "}", "deep.json");
            ADD_FAILURE() << "accepted";
        } catch (const ads::ConfigError& e) {
            EXPECT_EQ(e.field(), field);
            EXPECT_EQ(e.reason(), "nests deeper than 64 levels");
        }
    }
    // Within the bound it is just a value of the wrong type.
    try {
        // 60 arrays, or 61 levels with the object around them, stay under the limit of 64, so the
        // value gets as far as the type check and fails there.
        ads::parseConfig("{\"seed\": " + std::string(60, '[') + std::string(60, ']') + "}", "nested.json");
        ADD_FAILURE() << "accepted";
    } catch (const ads::ConfigError& e) {
        EXPECT_EQ(e.field(), "seed");
        EXPECT_NE(e.reason().find("must be a whole number from 0 to"), std::string::npos) << e.reason();
    }
}

TEST_F(ConfigFile, AGoodAddressIsKeptAsItIs) {
    // The scheme is accepted in either case, and a port, query and fragment are allowed. The
    // address is stored exactly as written, with no lowering of case.
    for (const char* url : {"http://example.com", "HTTPS://Example.com/Path", "https://example.com:8443/a?b=c#d"}) {
        const ads::AdConfig c = ads::parseConfig(std::string("{\"storeUrl\": \"") + url + "\"}", "inline");
        EXPECT_EQ(c.storeUrl, url);
    }
}

TEST_F(ConfigFile, AFileThatCannotBeReadSaysWhy) {
    struct Case {
        fs::path path;
        const char* reason;
    };
    // The second case passes the test's own directory, which exists but cannot be read as a file.
    // The reasons end with the system's own error text.
    for (const Case& c : {Case{dir_ / "missing.json", "cannot be read: No such file or directory"},
                          Case{dir_, "cannot be read: Is a directory"}}) {
        try {
            ads::loadConfig(c.path);
            ADD_FAILURE() << c.path << " accepted";
        } catch (const ads::ConfigError& e) {
            EXPECT_EQ(e.file(), c.path.string());
            EXPECT_EQ(e.field(), "");
            EXPECT_EQ(e.reason(), c.reason);
            // Compares the whole message, so it also shows that no field part appears when the
            // file itself is at fault.
            EXPECT_EQ(std::string(e.what()), "ad config \"" + c.path.string() + "\": " + c.reason);
        }
    }
}

// The file is read up to a cap, like the level and settings files: /dev/zero or a huge file is an error
// naming the file, not a run out of memory.
TEST_F(ConfigFile, AFileLargerThanOneMebibyteIsRefusedByName) {
    // An object padded with spaces to the given size.
    const auto padded = [](std::size_t bytes) {
        // Spaces between the braces are plain JSON whitespace, so any size gives a valid empty
        // object and only the size can be refused. The size must be at least 2, or the braces
        // would not both fit.
        std::string text(bytes, ' ');
        text.front() = '{';
        text.back() = '}';
        return text;
    };
    // One byte over: 2^20 + 1 = 1048577. The file of exactly 1048576 bytes at the end of the test
    // must load, so the cap itself is allowed.
    const auto big = write(padded((1u << 20) + 1), "big.json");
    // /dev/zero has no end and reports no size, so it is refused only if the cap is applied while
    // reading, not by asking for the file size first.
    for (const fs::path& path : {big, fs::path("/dev/zero")}) {
        SCOPED_TRACE(path);
        try {
            ads::loadConfig(path);
            ADD_FAILURE() << "accepted";
        } catch (const ads::ConfigError& e) {
            EXPECT_EQ(e.file(), path.string());
            EXPECT_EQ(e.field(), "");
            EXPECT_EQ(e.reason(), "is larger than 1 MiB");
            EXPECT_EQ(std::string(e.what()), "ad config \"" + path.string() + "\": is larger than 1 MiB");
        }
    }
    // Just under the cap is fine.
    EXPECT_EQ(ads::loadConfig(write(padded(1u << 20), "full.json")), ads::AdConfig{});
}

// The parser takes a NUL byte for the end of the text and would drop what follows it unseen.
TEST_F(ConfigFile, ANulByteIsBrokenJsonAndSaysWhere) {
    // The length of 29 is passed because a string built from the literal alone would end at the
    // NUL. In the first text the part before the NUL is a complete object, so a parser stopping
    // there would accept it and lose the seed; in the second the NUL falls inside the object.
    for (const std::string& text : {std::string("{\"fillRate\": 0.5}\0{\"seed\": 2}", 29),
                                   std::string("{\"fillRate\": 0.5,\n\0\"seed\": 2}", 29)}) {
        try {
            ads::loadConfig(write(text));
            ADD_FAILURE() << "accepted";
        } catch (const ads::ConfigError& e) {
            EXPECT_EQ(e.field(), "");
            EXPECT_NE(e.reason().find("is not valid JSON: "), std::string::npos) << e.reason();
            EXPECT_NE(e.reason().find("NUL byte"), std::string::npos) << e.reason();
        }
    }
}

TEST_F(ConfigFile, AnErrorMessageReadsAsOneLine) {
    try {
        ads::parseConfig("{\"fillRate\": 2}", "settings/ads.json");
        FAIL();
    } catch (const ads::ConfigError& e) {
        // The message holds the file, the field, the rule and the value received, in that order
        // and without a line break.
        EXPECT_STREQ(e.what(), "ad config \"settings/ads.json\": field \"fillRate\" must be from 0 to 1 (got 2)");
    }
}

}  // namespace
