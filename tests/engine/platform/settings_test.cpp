/*
 * Exercises the settings store against real files: it is opened on a directory, given integers by
 * key, and then usually opened a second time to see what reached settings.json. Each fixture test
 * works in its own temporary directory, and each store reports to a log whose error lines are
 * counted, so both silence and repeated complaints fail a test. Broken files, special files,
 * missing permissions and a killed writer are set up on disk before or while the store runs. The
 * permission and kill tests do their work in a forked child, and the parent judges it by exit
 * status or by the files left. The remaining tests cover how the data directory is chosen and
 * made.
 */
#include "engine/platform/settings.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Serves as both user id and group id when a test gives up root.
constexpr uid_t kNobody = 65534;

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes by length, not up to a terminator, so contents with NUL bytes arrive whole. Anything
// already in the file is dropped.
void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lists one level only, by bare name, in a set so that the order the directory yields does not
// matter. It throws when the directory is missing, so callers need one that exists.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Picks the error lines out of the whole log, oldest first, so tests can index them in the order
// they were reported.
std::vector<std::string> errorLines(const eng::Log& log) {
    std::vector<std::string> out;
    for (const auto& line : log.since(0))
        if (line.level == eng::LogLevel::Error) out.push_back(line.text);
    return out;
}

// Used as the failure message where an error count is off, so the unexpected lines show up in the
// test output.
std::string allLines(const eng::Log& log) {
    std::string out;
    for (const auto& line : log.since(0)) out += eng::Log::render(line) + "\n";
    return out;
}

// A fresh directory per test, removed afterwards whatever its permissions were left at.
class SettingsStoreTest : public ::testing::Test {
protected:
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own
    // writable buffer and the path is taken from it afterwards.
    void SetUp() override {
        std::string templ = (fs::path(::testing::TempDir()) / "hr_settings_XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        std::error_code ec;
        // A directory is yielded before the iterator descends into it, so opening its permissions
        // here lets the next increment enter it. Without this, a directory left at 0500 would keep
        // its entries from being removed.
        for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            ::chmod(it->path().c_str(), 0700);
        ::chmod(dir_.c_str(), 0700);
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }

    fs::path file() const { return dir_ / "settings.json"; }

    // Runs body in a child process that cannot ignore file permissions (root becomes nobody there, and the
    // test directory is handed to nobody first). Returns false when the child could not drop root.
    bool runWithoutRootPowers(const std::function<void()>& body) {
        // The handover needs root, so it happens before the fork. As owner, the child can later
        // change the directory's mode itself.
        if (::geteuid() == 0 && ::chown(dir_.c_str(), kNobody, kNobody) != 0) return false;
        // Text still buffered at the fork would exist in both processes and be printed twice.
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The groups go first and the user id last, because after setuid the process no longer
            // has the right to change its groups. Exit code 77 marks a failed drop, apart from 0
            // and 1 for the outcome of the checks.
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(77);
            // The body runs in a copy of the process, so failures recorded there do not reach the
            // parent's test result; only the exit code carries them over. An ASSERT inside the
            // body leaves just the body, and HasFailure still sees it. _exit then ends the child
            // without running the rest of the test program.
            body();
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Code 77 is looked at before the general check, so that a child that could not drop root
        // leads to a skip and not to a failure.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed (see above)";
        return true;
    }

    fs::path dir_;
};

// The fallback is passed once as 0 and once as -5 to show that the caller's value comes back, not
// a built-in zero. The directory must still be empty afterwards: reading alone creates no file.
TEST_F(SettingsStoreTest, AFreshDirectoryReadsDefaultsAndOpeningWritesNothing) {
    eng::Log log;
    eng::SettingsStore store(dir_, log);
    EXPECT_FALSE(store.hasKey("levels"));
    EXPECT_EQ(store.getInt("levels", 0), 0);
    EXPECT_EQ(store.getInt("levels", -5), -5);
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(log.since(0).size(), 0u);
    EXPECT_TRUE(namesIn(dir_).empty());
}

TEST_F(SettingsStoreTest, ASecondRunReadsWhatTheFirstWrote) {
    {
        // The inner scope destroys the first store before the second one opens, so the second can
        // only know what is on disk.
        eng::Log log;
        eng::SettingsStore first(dir_, log);
        EXPECT_TRUE(first.setInt("levels", 2));
        EXPECT_TRUE(first.setInt("levels", 11));
        EXPECT_TRUE(first.setInt("negative", -7));
        EXPECT_TRUE(first.setInt("min", std::numeric_limits<std::int32_t>::min()));
        EXPECT_TRUE(first.setInt("max", std::numeric_limits<std::int32_t>::max()));
        // The escapes are the UTF-8 bytes of an accented letter, two bytes each, so a key beyond
        // ASCII has to survive the trip through JSON. The empty string after it is a valid key
        // too.
        EXPECT_TRUE(first.setInt("niveau \xc3\xa9t\xc3\xa9", 3));
        EXPECT_TRUE(first.setInt("", 1));
        EXPECT_EQ(first.getInt("levels", 0), 11);
        EXPECT_TRUE(first.saved());
        EXPECT_EQ(log.errorCount(), 0u);
    }
    eng::Log log;
    eng::SettingsStore second(dir_, log);
    EXPECT_EQ(second.getInt("levels", 0), 11);
    EXPECT_EQ(second.getInt("negative", 0), -7);
    EXPECT_EQ(second.getInt("min", 0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(second.getInt("max", 0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(second.getInt("niveau \xc3\xa9t\xc3\xa9", 0), 3);
    EXPECT_TRUE(second.hasKey(""));
    // Seven writes leave six entries, since levels was written twice and the later 11 replaced the
    // 2.
    EXPECT_EQ(second.values().size(), 6u);
    EXPECT_EQ(log.errorCount(), 0u);
    // Only the settings file is left: no temporaries.
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"settings.json"});
    // The file is a plain JSON object a person can read.
    const auto doc = nlohmann::json::parse(readFile(file()));
    EXPECT_EQ(doc.at("levels"), 11);
}

TEST_F(SettingsStoreTest, KeysAreDataNeverPaths) {
    fs::create_directory(dir_ / "inner");
    // The store sits one level down so that a key such as ../escaped, if it were used as a path,
    // would show up in dir_, which is checked as well.
    const fs::path innerDir = dir_ / "inner";
    eng::Log log;
    {
        eng::SettingsStore store(innerDir, log);
        for (const char* key : {"../escaped", "/etc/passwd", "a/b", "..", "settings.json", "x\ny", "$(touch z)"})
            EXPECT_TRUE(store.setInt(key, 1)) << key;
    }
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"inner"});
    EXPECT_EQ(namesIn(innerDir), std::set<std::string>{"settings.json"});
    eng::SettingsStore again(innerDir, log);
    EXPECT_EQ(again.getInt("../escaped", 0), 1);
    EXPECT_EQ(again.getInt("x\ny", 0), 1);
    EXPECT_EQ(log.errorCount(), 0u);
}

TEST_F(SettingsStoreTest, AKeyThatIsNotUtf8IsRefusedAndNothingChanges) {
    eng::Log log;
    eng::SettingsStore store(dir_, log);
    // The byte 0xFF cannot occur in UTF-8, and JSON text has to be valid Unicode, so such a key
    // could not be written to the file.
    EXPECT_FALSE(store.setInt("bad\xff", 1));
    EXPECT_FALSE(store.hasKey("bad\xff"));
    ASSERT_EQ(errorLines(log).size(), 1u);
    // The message shows the bad byte as the four characters \xFF, which keeps the log line itself
    // readable text.
    EXPECT_NE(errorLines(log)[0].find("bad\\xFF"), std::string::npos);
    // One refused key must not spoil the store: the next good write succeeds, and only that key is
    // found on reopening.
    EXPECT_TRUE(store.setInt("levels", 2));
    eng::SettingsStore again(dir_, log);
    EXPECT_EQ(again.values().size(), 1u);
}

TEST_F(SettingsStoreTest, AMissingDirectoryIsMadeByTheFirstWrite) {
    // Three levels are missing, so making just the last directory would not be enough. Reading
    // before the write returns the default and logs nothing.
    const fs::path deep = dir_ / "a" / "b" / "haulroad";
    eng::Log log;
    eng::SettingsStore store(deep, log);
    EXPECT_EQ(store.getInt("levels", 0), 0);
    EXPECT_TRUE(store.setInt("levels", 4));
    eng::SettingsStore again(deep, log);
    EXPECT_EQ(again.getInt("levels", 0), 4);
    EXPECT_EQ(log.errorCount(), 0u);
}

TEST_F(SettingsStoreTest, ValuesThatAreNot32BitIntegersReadAsAbsentAndSurviveAWrite) {
    // The limits are tested from both sides: 2147483647 and -2147483648 are accepted, while
    // -2147483649, one below the minimum, and 3000000000 are not. A whole number written as 2.0 or
    // 1e3 is a floating-point value in JSON and is refused as well.
    writeFile(file(), R"({"levels": 3000000000, "low": -2147483649, "float": 1.5, "whole float": 2.0,
        "exp": 1e3, "text": "7", "flag": true, "nothing": null, "list": [1], "object": {"a": 1},
        "huge": 123456789012345678901234567890,
        "min": -2147483648, "max": 2147483647, "negative": -3})");
    eng::Log log;
    eng::SettingsStore store(dir_, log);
    for (const char* key : {"levels", "low", "float", "whole float", "exp", "text", "flag", "nothing", "list",
                            "object", "huge"}) {
        EXPECT_FALSE(store.hasKey(key)) << key;
        EXPECT_EQ(store.getInt(key, 42), 42) << key;
    }
    EXPECT_EQ(store.getInt("min", 0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.getInt("max", 0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.getInt("negative", 0), -3);

    // One error line per unreadable value, naming the file, the key and the value.
    const auto errors = errorLines(log);
    // Eleven keys were each asked for twice, through hasKey and getInt, yet there are eleven
    // lines: a lookup does not repeat the complaint.
    ASSERT_EQ(errors.size(), 11u) << allLines(log);
    bool sawLevels = false;
    for (const auto& e : errors) {
        EXPECT_NE(e.find(file().string()), std::string::npos) << e;
        if (e.find("\"levels\"") != std::string::npos) {
            sawLevels = true;
            EXPECT_NE(e.find("3000000000"), std::string::npos) << e;
            EXPECT_NE(e.find("not a 32-bit integer"), std::string::npos) << e;
        }
    }
    EXPECT_TRUE(sawLevels);
    // The file was not set aside: it is readable, only some values are not.
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"settings.json"});

    // Writing a key replaces its bad value; the other bad values are written back untouched.
    EXPECT_TRUE(store.setInt("levels", 2));
    const auto doc = nlohmann::json::parse(readFile(file()));
    EXPECT_EQ(doc.at("levels"), 2);
    // The file is parsed directly here because the store itself reports these values as absent and
    // could not show that they were kept.
    EXPECT_EQ(doc.at("low"), -2147483649LL);
    EXPECT_EQ(doc.at("text"), "7");
    EXPECT_EQ(doc.at("object"), (nlohmann::json{{"a", 1}}));
    EXPECT_EQ(doc.at("negative"), -3);
    eng::Log log2;
    eng::SettingsStore again(dir_, log2);
    EXPECT_EQ(again.getInt("levels", 0), 2);
    // Ten of the eleven bad values are left, since levels now holds 2. None of the ten was looked
    // up in this store, so the complaints come from opening it.
    EXPECT_EQ(log2.errorCount(), 10u);
}

// Holds the file contents as std::string, because a plain C string would end at the first NUL
// byte. The name only labels failures.
struct CorruptCase {
    const char* name;
    std::string bytes;
};

TEST_F(SettingsStoreTest, ACorruptFileIsReportedKeptAsideAndReadAsEmpty) {
    // Two kinds of damage are mixed: text that is not valid JSON, and valid JSON whose top level
    // is not an object, such as an array or a bare 7. An empty file counts as broken too, unlike a
    // missing one, which is simply a first run.
    const CorruptCase cases[] = {
        {"garbage", "this is not json"},
        {"cut off", R"({"levels": 3)"},
        {"empty", ""},
        {"array", "[1, 2, 3]"},
        {"bare number", "7"},
        {"trailing junk", R"({"levels": 3} x)"},
        {"bad utf-8", "{\"lev\xff\": 3}"},
        {"nul bytes", std::string("\0\0\0\0", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. An old settings.json.corrupt would otherwise push
        // this case's copy to a numbered name and break the checks below.
        fs::remove_all(dir_ / "case");
        const fs::path dir = dir_ / "case";
        fs::create_directory(dir);
        writeFile(dir / "settings.json", c.bytes);

        eng::Log log;
        eng::SettingsStore store(dir, log);
        EXPECT_EQ(store.getInt("levels", 0), 0);
        EXPECT_TRUE(store.values().empty());
        const auto errors = errorLines(log);
        // One line has to cover both the problem and the place where the old file went.
        ASSERT_EQ(errors.size(), 1u) << allLines(log);
        EXPECT_NE(errors[0].find((dir / "settings.json").string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("settings.json.corrupt"), std::string::npos) << errors[0];
        // Kept aside byte for byte, never deleted.
        EXPECT_EQ(readFile(dir / "settings.json.corrupt"), c.bytes);
        EXPECT_FALSE(fs::exists(dir / "settings.json"));

        // The next write works and a second run reads it without complaint.
        EXPECT_TRUE(store.setInt("levels", 5));
        // A new log, because the first one already holds the error about the corrupt file.
        eng::Log log2;
        eng::SettingsStore again(dir, log2);
        EXPECT_EQ(again.getInt("levels", 0), 5);
        EXPECT_EQ(log2.errorCount(), 0u) << allLines(log2);
    }
}

TEST_F(SettingsStoreTest, AFileNestedTooDeepIsKeptAsideInsteadOfOverflowingTheStack) {
    // Deep enough to overflow the stack of anything that walks it recursively, and still under 1 MiB.
    const std::string deep =
        R"({"levels": 3, "x": )" + std::string(200000, '[') + std::string(200000, ']') + "}";
    writeFile(file(), deep);
    {
        eng::Log log;
        eng::SettingsStore store(dir_, log);
        EXPECT_TRUE(store.values().empty());
        ASSERT_EQ(errorLines(log).size(), 1u) << allLines(log);
        EXPECT_NE(errorLines(log)[0].find("nests deeper than 64 levels"), std::string::npos) << errorLines(log)[0];
        EXPECT_EQ(readFile(dir_ / "settings.json.corrupt"), deep);
        EXPECT_TRUE(store.setInt("levels", 4));
    }
    // Nesting within the bound is only a value that is not an integer: read as absent, kept by a write.
    const std::string nested = std::string(63, '[') + std::string(63, ']');
    writeFile(file(), R"({"levels": 4, "x": )" + nested + "}");
    {
        eng::Log log;
        eng::SettingsStore store(dir_, log);
        EXPECT_EQ(store.getInt("levels", 0), 4);
        EXPECT_FALSE(store.hasKey("x"));
        // The single error is for x, whose value is an array and not an integer.
        EXPECT_EQ(log.errorCount(), 1u) << allLines(log);
        EXPECT_TRUE(store.setInt("levels", 5));
    }
    // Compares parsed values and not text, so the layout the store chooses when writing does not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(readFile(file()))["x"], nlohmann::json::parse(nested));
}

TEST_F(SettingsStoreTest, ErrorLinesSayWhatIsWrong) {
    writeFile(file(), R"({"levels": 3)");
    eng::Log log;
    eng::SettingsStore store(dir_, log);
    ASSERT_EQ(errorLines(log).size(), 1u);
    const std::string line = errorLines(log)[0];
    EXPECT_NE(line.find("parse error"), std::string::npos) << line;
    // The JSON library starts its messages with a bracketed exception name; the log line has to
    // carry the explanation without that prefix.
    EXPECT_EQ(line.find("[json.exception"), std::string::npos) << line;

    // The first store moved the broken file away, so this creates a new one. It is valid JSON,
    // which leads to a different message from the cut-off text above.
    writeFile(file(), "[1]");
    eng::Log log2;
    eng::SettingsStore store2(dir_, log2);
    ASSERT_EQ(errorLines(log2).size(), 1u);
    EXPECT_NE(errorLines(log2)[0].find("does not hold a JSON object"), std::string::npos) << errorLines(log2)[0];
}

TEST_F(SettingsStoreTest, ALaterCorruptFileNeverReplacesAnEarlierOneKeptAside) {
    writeFile(file(), "first broken");
    {
        eng::Log log;
        eng::SettingsStore store(dir_, log);
    }
    writeFile(file(), "second broken");
    {
        eng::Log log;
        eng::SettingsStore store(dir_, log);
        // The plain .corrupt name is taken by the first file, so the second gets -2. Using at(0)
        // makes a missing error line throw instead of reading past the end.
        EXPECT_NE(errorLines(log).at(0).find("settings.json.corrupt-2"), std::string::npos);
    }
    EXPECT_EQ(readFile(dir_ / "settings.json.corrupt"), "first broken");
    EXPECT_EQ(readFile(dir_ / "settings.json.corrupt-2"), "second broken");
}

TEST_F(SettingsStoreTest, ADirectoryInPlaceOfTheFileIsKeptAside) {
    fs::create_directory(file());
    // Gives the directory some content, to prove that it is moved as a whole and not emptied or
    // recreated.
    writeFile(file() / "inside", "x");
    eng::Log log;
    eng::SettingsStore store(dir_, log);
    ASSERT_EQ(errorLines(log).size(), 1u);
    EXPECT_NE(errorLines(log)[0].find("not a regular file"), std::string::npos);
    EXPECT_EQ(readFile(dir_ / "settings.json.corrupt" / "inside"), "x");
    EXPECT_TRUE(store.setInt("levels", 3));
    eng::SettingsStore again(dir_, log);
    EXPECT_EQ(again.getInt("levels", 0), 3);
}

// A FIFO, a socket or a device where the file belongs (a symlink to /dev/null is how some players stop a
// program from saving): opening must not block, and the entry is neither read, moved nor replaced.
TEST_F(SettingsStoreTest, ASpecialFileInPlaceOfTheFileIsLeftAloneAndNothingIsSaved) {
    // make puts the entry at the given path, and kind is the wording the log must use for it. For
    // a symlink that wording describes the target, not the link.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* kind;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO"},
        {"symlink to a fifo",
         [](const fs::path& p) {
             ASSERT_EQ(::mkfifo((p.parent_path() / "pipe").c_str(), 0600), 0);
             // A relative link target is resolved from the link's own directory, so this points at
             // the FIFO made beside it.
             fs::create_symlink("pipe", p);
         },
         "a FIFO"},
        {"symlink to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
         "a character device"},
        {"symlink to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "a character device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = dir_ / "case";
        fs::remove_all(dir);
        fs::create_directory(dir);
        const fs::path path = dir / "settings.json";
        c.make(path);
        // symlink_status does not follow links, so the comparison further down notices a link that
        // was replaced by a regular file.
        const auto entryBefore = fs::symlink_status(path).type();
        const auto namesBefore = namesIn(dir);

        // Opened on another thread: a store that blocks in open() on the FIFO is unblocked by a writer
        // opened here, so that the test fails instead of hanging.
        eng::Log log;
        // Declared outside the task so the store outlives it. The main thread touches it only
        // after the future is ready, which also makes the other thread's assignment visible.
        std::unique_ptr<eng::SettingsStore> store;
        auto opened =
            std::async(std::launch::async, [&] { store = std::make_unique<eng::SettingsStore>(dir, log); });
        if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "opening the store blocked on " << c.name;
            // A non-blocking open for writing succeeds on a FIFO once a reader is waiting, and
            // that lets the reader's own open return. With no reader it fails at once, so this
            // side cannot hang either.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            opened.wait();
        }
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->values().empty());
        auto errors = errorLines(log);
        ASSERT_EQ(errors.size(), 1u) << allLines(log);
        EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::string("is ") + c.kind + ", not a regular file"), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find("left as it is"), std::string::npos) << errors[0];

        // The game runs on: a value is kept for the run, the write is refused once, the entry stays.
        EXPECT_FALSE(store->setInt("levels", 3));
        // The second refused write adds no line: the count below is two, one from opening and one
        // for the first failed save.
        EXPECT_FALSE(store->setInt("levels", 4));
        EXPECT_EQ(store->getInt("levels", 0), 4);
        EXPECT_FALSE(store->saved());
        errors = errorLines(log);
        ASSERT_EQ(errors.size(), 2u) << allLines(log);
        EXPECT_NE(errors[1].find("cannot save settings"), std::string::npos) << errors[1];
        EXPECT_NE(errors[1].find(c.kind), std::string::npos) << errors[1];
        EXPECT_EQ(fs::symlink_status(path).type(), entryBefore);
        EXPECT_EQ(namesIn(dir), namesBefore);

        // Once the player takes it away, the next write saves everything.
        fs::remove(path);
        EXPECT_TRUE(store->setInt("levels", 5));
        eng::Log later;
        EXPECT_EQ(eng::SettingsStore(dir, later).getInt("levels", 0), 5);
    }
}

// JSON text holds no NUL byte, but the parser takes one for the end of the text: what follows it would be
// dropped silently by the next write. Such a file is as broken as any other.
TEST_F(SettingsStoreTest, AFileWithANulByteIsKeptAsideLikeAnyBrokenFile) {
    // The explicit lengths are needed because the constructor without one would stop at the first
    // NUL. In the literals \0 must not be followed by an octal digit, which would become part of
    // the escape.
    const CorruptCase cases[] = {
        {"after the object", std::string("{\"levels\": 3}\0{\"other\": 4}", 27)},
        {"at the end", std::string("{\"levels\": 3}\n\0", 15)},
        {"between entries", std::string("{\"levels\": 3,\n \0\"other\": 4}", 27)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = dir_ / "case";
        fs::remove_all(dir);
        fs::create_directory(dir);
        writeFile(dir / "settings.json", c.bytes);
        eng::Log log;
        eng::SettingsStore store(dir, log);
        EXPECT_TRUE(store.values().empty());
        const auto errors = errorLines(log);
        ASSERT_EQ(errors.size(), 1u) << allLines(log);
        EXPECT_NE(errors[0].find("NUL byte"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("settings.json.corrupt"), std::string::npos) << errors[0];
        // The copy is compared in full, including what lies behind the NUL byte.
        EXPECT_EQ(readFile(dir / "settings.json.corrupt"), c.bytes);
    }
}

TEST_F(SettingsStoreTest, ATemporaryLeftByAKilledWriterIsRemovedOnlyWhenItsWriterIsGone) {
    // A process id that is certainly not running: a child that has exited and been reaped.
    const pid_t gone = ::fork();
    // The child leaves at once, and the wait that follows reaps it; until then it would still hold
    // its process id as a zombie.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The names follow the pattern tmp-, process id, suffix. The parent process stands for a live
    // writer, since it is still running while the test does.
    const std::string stale = "settings.json.tmp-" + std::to_string(gone) + "-abcdef";
    const std::string live = "settings.json.tmp-" + std::to_string(::getppid()) + "-ghijkl";
    writeFile(dir_ / stale, "{\"levels\": 9");
    writeFile(dir_ / live, "{\"levels\": 9");
    // No process id can be read from this name, so nothing shows that its writer is gone, and it
    // has to stay.
    writeFile(dir_ / "settings.json.tmp-notapid", "x");
    writeFile(file(), R"({"levels": 8})");
    eng::Log log;
    eng::SettingsStore store(dir_, log);
    EXPECT_EQ(store.getInt("levels", 0), 8);
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"settings.json", live, "settings.json.tmp-notapid"}));
    EXPECT_EQ(log.errorCount(), 0u);
}

// A writer killed at any moment leaves the old value or the new one: never a broken file, never less.
TEST_F(SettingsStoreTest, AKillDuringWritesLeavesTheOldOrTheNewValue) {
    // The fixed seed gives the same series of delays in each run, though the moment the kill lands
    // still depends on scheduling.
    std::mt19937 rng(7);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The directory does not exist yet; the child's first write makes it, so an early kill can
        // hit that step as well.
        const fs::path dir = dir_ / ("run" + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(stdout);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            eng::Log log(16);
            eng::SettingsStore store(dir, log);
            // A number goes into the pipe only after setInt has returned true, so each number the
            // parent reads stands for a finished save. Exit codes 3 and 4 tell a failed save from
            // a failed report.
            for (std::int32_t i = 1; i < 1000000; ++i) {
                if (!store.setInt("levels", i)) ::_exit(3);
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(fds[1]);

        // Let the child confirm a growing number of writes, then kill it a random moment later.
        const std::int32_t target = round * 6;
        std::int32_t confirmed = 0;
        std::string pending;
        // A read may end in the middle of a number, so bytes collect in pending and are taken off
        // four at a time. From 10 bytes, two numbers are decoded and 2 bytes wait for the next
        // read. confirmed ends up as the latest number. False means end of file or an error.
        const auto readConfirmations = [&]() {
            char buf[256];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
            while (pending.size() >= sizeof(std::int32_t)) {
                std::memcpy(&confirmed, pending.data(), sizeof confirmed);
                pending.erase(0, sizeof confirmed);
            }
            return true;
        };
        while (confirmed < target && readConfirmations()) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Picks up confirmations still in the pipe, so that confirmed is the child's last report.
        // The loop ends because the parent closed its own write end and the child is dead; with a
        // writer left, the read would block.
        while (readConfirmations()) {
        }
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed on its own";

        eng::Log log;
        eng::SettingsStore after(dir, log);
        EXPECT_EQ(log.errorCount(), 0u) << allLines(log);
        const std::int32_t v = after.getInt("levels", 0);
        // The kill can fall between a save and its report. If 12 was the last number reported, the
        // file may hold 12 or already 13, but nothing older or newer.
        EXPECT_TRUE(v == confirmed || v == confirmed + 1) << "read " << v << " after " << confirmed << " writes";
        // Nothing but the settings file is left once the next run has opened the store.
        if (fs::exists(dir)) {
            const auto names = namesIn(dir);
            // An empty directory is possible when the writer died before its first file was in
            // place. A leftover temporary is gone by now, as the writer was reaped before the
            // store was opened.
            EXPECT_TRUE(names.empty() || names == std::set<std::string>{"settings.json"});
        }
    }
}

TEST_F(SettingsStoreTest, AReadOnlyDirectoryKeepsValuesForTheRunLogsOnceAndRetries) {
    {
        eng::Log log;
        eng::SettingsStore seed(dir_, log);
        ASSERT_TRUE(seed.setInt("levels", 3));
        // The parent may be root while the reader in the child is nobody, so the file needs the
        // read bit for others.
        ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
    }
    const fs::path dir = dir_;
    const fs::path path = file();
    const bool ran = runWithoutRootPowers([&] {
        // Mode 0500 leaves the directory readable but lets no entry be created or renamed in it,
        // whatever the mode of the file itself.
        ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
        eng::Log log;
        eng::SettingsStore store(dir, log);
        EXPECT_EQ(store.getInt("levels", 0), 3);

        EXPECT_FALSE(store.setInt("levels", 4));
        EXPECT_FALSE(store.saved());
        EXPECT_EQ(store.getInt("levels", 0), 4);
        EXPECT_FALSE(store.setInt("levels", 5));
        EXPECT_FALSE(store.setInt("other", 1));
        EXPECT_EQ(store.getInt("levels", 0), 5);
        const auto errors = errorLines(log);
        // Three writes in a row failed, yet one line is logged, so a lasting problem does not fill
        // the log.
        ASSERT_EQ(errors.size(), 1u) << allLines(log);
        EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("Permission denied"), std::string::npos) << errors[0];

        // The old file is still there and still whole.
        eng::Log other;
        EXPECT_EQ(eng::SettingsStore(dir, other).getInt("levels", 0), 3);
        EXPECT_EQ(other.errorCount(), 0u);

        // Once the directory can be written again, the next write saves everything kept.
        ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
        EXPECT_TRUE(store.setInt("levels", 6));
        EXPECT_TRUE(store.saved());
        // The count stays at one because the message about the recovery is an ordinary line, not
        // an error.
        EXPECT_EQ(log.errorCount(), 1u);
        EXPECT_NE(allLines(log).find("saved to"), std::string::npos);
        eng::Log later;
        eng::SettingsStore next(dir, later);
        EXPECT_EQ(next.getInt("levels", 0), 6);
        // The value of other was set only while saving failed, so finding it here shows that the
        // later write of levels carried it along.
        EXPECT_EQ(next.getInt("other", 0), 1);
    });
    if (!ran) GTEST_SKIP() << "cannot run without root's power over file permissions here";
}

TEST_F(SettingsStoreTest, AnUnreadableFileThatCannotBeMovedAsideIsNeverOverwritten) {
    const fs::path dir = dir_;
    const fs::path path = file();
    const bool ran = runWithoutRootPowers([&] {
        // Written inside the child, so that the unprivileged user owns the file and may change its
        // mode.
        writeFile(path, R"({"levels": 7})");
        ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
        // Mode 0000 on the file stops the reading and 0500 on the directory stops the renaming, so
        // both ways of dealing with the file are closed when the store opens.
        ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
        eng::Log log;
        eng::SettingsStore store(dir, log);
        EXPECT_EQ(store.getInt("levels", 0), 0);
        ASSERT_EQ(errorLines(log).size(), 1u) << allLines(log);
        EXPECT_NE(errorLines(log)[0].find("could not be kept aside"), std::string::npos) << allLines(log);

        // The directory becomes writable, but the file is still in the way: it is moved aside first.
        ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
        EXPECT_TRUE(store.setInt("levels", 1));
        // Renaming keeps the mode, so the file is still at 0000 and must be opened up before its
        // contents can be compared.
        ASSERT_EQ(::chmod((dir / "settings.json.corrupt").c_str(), 0600), 0);
        EXPECT_EQ(readFile(dir / "settings.json.corrupt"), R"({"levels": 7})");
        eng::Log later;
        EXPECT_EQ(eng::SettingsStore(dir, later).getInt("levels", 0), 1);
    });
    if (!ran) GTEST_SKIP() << "cannot run without root's power over file permissions here";
}

TEST_F(SettingsStoreTest, AWriteWhileTheUnreadableFileIsStillInTheWayFails) {
    const fs::path dir = dir_;
    const fs::path path = file();
    const bool ran = runWithoutRootPowers([&] {
        writeFile(path, R"({"levels": 7})");
        ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
        ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
        eng::Log log;
        eng::SettingsStore store(dir, log);
        // The directory stays locked here, unlike in the previous test, so the write has to fail
        // while the value is still kept in memory for the run.
        EXPECT_FALSE(store.setInt("levels", 1));
        EXPECT_EQ(store.getInt("levels", 0), 1);
        ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
        // Both modes are restored only so that this check can read the file and see the old
        // contents intact.
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(readFile(path), R"({"levels": 7})");
    });
    if (!ran) GTEST_SKIP() << "cannot run without root's power over file permissions here";
}

// ---- Data directory -------------------------------------------------------------------------------------

TEST(DataDir, FollowsXdgDataHomeThenHome) {
    // A null pointer stands for an unset variable and an empty string for one that is set but
    // empty.
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;  // nullptr: an error
    };
    // Empty and relative values of XDG_DATA_HOME are passed over in favour of the home directory,
    // as if unset. An absolute one is enough without any home. A relative home is no use either,
    // so the last case is an error.
    const Case cases[] = {
        {"/data", "/home/u", "/data/haulroad"},
        {nullptr, "/home/u", "/home/u/.local/share/haulroad"},
        {"", "/home/u", "/home/u/.local/share/haulroad"},
        {"relative/dir", "/home/u", "/home/u/.local/share/haulroad"},
        {"/data", nullptr, "/data/haulroad"},
        {nullptr, nullptr, nullptr},
        {"", "", nullptr},
        {nullptr, "home", nullptr},
    };
    for (const auto& c : cases) {
        const eng::DataDirResult r = eng::resolveDataDir(c.xdg, c.home);
        if (c.expected == nullptr) {
            EXPECT_FALSE(r.ok());
            EXPECT_NE(r.error.find("XDG_DATA_HOME"), std::string::npos) << r.error;
        } else {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.path, fs::path(c.expected));
        }
    }
}

TEST_F(SettingsStoreTest, EnsureDirectoryMakesMissingParentsPrivately) {
    const fs::path deep = dir_ / "x" / "y" / "z";
    const eng::DataDirResult r = eng::ensureDirectory(deep);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(fs::is_directory(deep));
    struct stat st {};
    ASSERT_EQ(::stat(deep.c_str(), &st), 0);
    // The mask drops the file type bits that stat returns with the permissions. 0700 leaves access
    // to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(eng::ensureDirectory(deep).ok());  // already there
    // Joining an empty component adds a trailing slash, and the path still has to count as the
    // existing directory.
    EXPECT_TRUE(eng::ensureDirectory(dir_ / "x" / "y" / "z" / "").ok());

    writeFile(dir_ / "plain", "x");
    // The path leads through a regular file, so no directory can be made below it; the error must
    // name that file and not just the full path.
    const eng::DataDirResult blocked = eng::ensureDirectory(dir_ / "plain" / "haulroad");
    EXPECT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error.find((dir_ / "plain").string()), std::string::npos) << blocked.error;
    EXPECT_NE(blocked.error.find("not a directory"), std::string::npos) << blocked.error;
    EXPECT_FALSE(eng::ensureDirectory("").ok());
}

TEST_F(SettingsStoreTest, TheDefaultDataDirectoryIsMadeOnDemand) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the pointer from getenv may stop being valid once the variable
    // is changed.
    const std::string saved = oldXdg != nullptr ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", (dir_ / "share").c_str(), 1);
    const eng::DataDirResult r = eng::defaultDataDir();
    // The environment is put back before the first ASSERT, which would leave the test early and
    // let the changed variable reach later tests. An unset variable is unset again, not left
    // empty.
    if (oldXdg != nullptr) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.path, dir_ / "share" / "haulroad");
    EXPECT_TRUE(fs::is_directory(r.path));
}

TEST_F(SettingsStoreTest, AStoreWhoseDirectoryIsAFileSaysSo) {
    writeFile(dir_ / "plain", "x");
    eng::Log log;
    // The file stands where the directory should be. Opening logs one error, the failed save a
    // second, and the value still reads back for the run.
    eng::SettingsStore store(dir_ / "plain", log);
    EXPECT_EQ(log.errorCount(), 1u);
    EXPECT_FALSE(store.setInt("levels", 2));
    EXPECT_EQ(store.getInt("levels", 0), 2);
    EXPECT_EQ(log.errorCount(), 2u);
    EXPECT_NE(errorLines(log)[1].find("not a directory"), std::string::npos) << errorLines(log)[1];
    EXPECT_EQ(readFile(dir_ / "plain"), "x");
}

}  // namespace
