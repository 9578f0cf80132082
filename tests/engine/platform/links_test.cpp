#include "engine/platform/links.hpp"
#include "engine/text/text.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

TEST(CheckWebLink, AcceptsHttpAndHttpsLinksWithAHost) {
    // Between them these show that the scheme's case does not matter, that a port may be empty,
    // that an IPv6 host stands in brackets, that non-ASCII UTF-8 is allowed, and that a query may
    // follow the host directly.
    for (std::string_view url : {
             "http://example.com"sv,
             "https://example.com/path?q=1&r=2#frag"sv,
             "HTTPS://Example.COM/"sv,
             "HtTp://x"sv,
             "http://user:pw@host:8080/"sv,
             "http://host:/"sv,
             "http://[::1]:80/"sv,
             "https://[2001:db8::1]"sv,
             "https://\xe4\xbe\x8b\xe3\x81\x88.jp/\xe3\x83\x91\xe3\x82\xb9"sv,  // 例え.jp/パス
             "https://example.com/a;b$(c)`d`|e&f>g<h'i\"j"sv,  // odd, but one argument: no shell sees it
             "https://example.com?x"sv,
         }) {
        const eng::LinkCheck c = eng::checkWebLink(url);
        EXPECT_TRUE(c.ok) << url << ": " << c.reason;
    }
}

TEST(CheckWebLink, RefusesOtherSchemesMissingHostsAndSpaces) {
    // Each link is paired with a piece of the reason expected. White space is reported ahead of a
    // wrong scheme, as the link starting with xdg-open shows. The sv suffix on the link with a
    // zero byte keeps its full length, since a plain literal would end at that byte. Control
    // characters and spaces beyond ASCII count too, such as U+0085 and U+3000.
    const std::pair<std::string_view, const char*> cases[] = {
        {"", "empty"},
        {"file:///etc/passwd", "only http:// and https://"},
        {"javascript:alert(1)", "only http:// and https://"},
        {"data:text/html,hi", "only http:// and https://"},
        {"mailto:a@b.c", "only http:// and https://"},
        {"ftp://example.com", "only http:// and https://"},
        {"httpx://example.com", "only http:// and https://"},
        {"http:/example.com", "only http:// and https://"},
        {"https:example.com", "only http:// and https://"},
        {"example.com", "only http:// and https://"},
        {"--help", "only http:// and https://"},
        {"xdg-open http://x", "white space"},
        {"http://x; rm -rf /", "white space"},
        {" http://x", "white space"},
        {"http://x\ty", "control character"},
        {"http://x\n", "control character"},
        {"http://x\r\nHost: y", "control character"},
        {"http://x\x7f", "control character"},
        {"http://x\0y"sv, "control character"},
        {"http://x\xc2\x85y", "control character"},
        {"http://x\xc2\xa0y", "white space"},
        {"http://x\xe2\x80\xa8y", "white space"},
        {"http://x\xe3\x80\x80y", "white space"},
        {"http://\xff", "UTF-8"},
        {"http://", "no host"},
        {"https:///path", "no host"},
        {"https://?q", "no host"},
        {"https://#f", "no host"},
        {"http://user@", "no host"},
        {"http://user@/x", "no host"},
        {"http://:80/", "no host"},
        {"http://[]/", "no host"},
        {"http://[::1", "closing"},
        {"http://[::1]x/", "after its IPv6 host"},
        {"http://host:abc/", "port"},
        {"http://host:80:90/", "port"},
    };
    for (const auto& [url, why] : cases) {
        const eng::LinkCheck c = eng::checkWebLink(url);
        // The links hold control characters and broken UTF-8, so they are quoted before they go
        // into a message.
        EXPECT_FALSE(c.ok) << eng::quoteForLog(url);
        // Just a part of the reason is compared, which leaves its full wording free to change.
        EXPECT_NE(c.reason.find(why), std::string::npos) << eng::quoteForLog(url) << ": " << c.reason;
    }
}

TEST(RecordingLinkOpener, KeepsAcceptedLinksAndLogsRefusals) {
    eng::Log log;
    eng::RecordingLinkOpener opener(log);
    EXPECT_TRUE(opener.openLink("https://example.com/store"));
    EXPECT_FALSE(opener.openLink("file:///etc/passwd"));
    EXPECT_FALSE(opener.openLink("http://x; rm -rf /"));
    EXPECT_TRUE(opener.openLink("HTTP://example.com"));
    // Accepted links are kept in order and exactly as given, with the scheme still in capitals.
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{"https://example.com/store", "HTTP://example.com"}));

    const auto lines = log.since(0);
    // The two refusals make one line each and the accepted links none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, eng::LogLevel::Error);
    EXPECT_EQ(lines[0].text, "refused to open the link \"file:///etc/passwd\": only http:// and https:// links are opened");
    EXPECT_NE(lines[1].text.find("\"http://x; rm -rf /\""), std::string::npos) << lines[1].text;
    opener.clear();
    EXPECT_TRUE(opener.opened().empty());
}

// A copy of one start request, kept so that the strings can be examined after the call has
// returned.
struct SpawnCall {
    std::string program;
    std::vector<std::string> argv;
};

TEST(SystemLinkOpener, HandsTheLinkToTheOpenerAsItsOnlyArgument) {
    eng::Log log;
    std::vector<SpawnCall> calls;
    // Stands in for the process start: it notes the request and returns 0, which means the program
    // started.
    eng::SystemLinkOpener opener(log, "xdg-open", [&](const std::string& program, const std::vector<std::string>& argv) {
        calls.push_back({program, argv});
        return 0;
    });
    const std::string url = "https://example.com/a?b=1&c=$(id)";
    EXPECT_TRUE(opener.openLink(url));
    EXPECT_FALSE(opener.openLink("javascript:alert(1)"));
    EXPECT_FALSE(opener.openLink("https://x y"));
    // The refused links must not reach the start function at all.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].program, "xdg-open");
    // By convention the first entry of argv is the program's own name, so the link is the single
    // real argument, with its shell characters unchanged.
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"xdg-open", url}));
    EXPECT_EQ(log.errorCount(), 2u);
}

TEST(SystemLinkOpener, AFailedStartIsLoggedNamingTheProgram) {
    eng::Log log;
    // The start function reports failure as an errno value. The opener turns ENOENT into the
    // system's text for it, which is checked below.
    eng::SystemLinkOpener opener(log, "no-such-opener", [](const std::string&, const std::vector<std::string>&) {
        return ENOENT;
    });
    EXPECT_FALSE(opener.openLink("https://example.com"));
    const auto lines = log.since(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("\"no-such-opener\""), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("No such file or directory"), std::string::npos) << lines[0].text;
}

// The real spawn, pointed at a small script that writes down the arguments it got.
class RealSpawnTest : public ::testing::Test {
protected:
    // Gives each test its own directory with the script in it. A fatal failure here keeps the test
    // body from running.
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
        // constant.
        std::string templ = (fs::path(::testing::TempDir()) / "hr_links_XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        script_ = dir_ / "opener";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before it is made executable and run. The script writes the argument count, each
        // argument in brackets, and whether its input is a terminal. It writes to a temporary name
        // and renames it, so the waiting test cannot see half a file.
        std::ofstream(script_) << "#!/bin/sh\n"
                                  "out=\"$(dirname \"$0\")/args\"\n"
                                  "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;"
                                  "  [ -t 0 ] && echo tty || echo notty; } > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
        ::chmod(script_.c_str(), 0755);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up does not fail the
        // test.
        fs::remove_all(dir_, ec);
    }

    // What the script wrote, once it has run (a generous bound: this waits for a process, it times nothing).
    std::string waitForArgs() {
        const fs::path out = dir_ / "args";
        // At most 1000 waits of 10 ms, about 10 s. If the file has not come by then, the result is
        // an empty string and the caller's comparison fails.
        for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
    fs::path script_;
};

TEST_F(RealSpawnTest, TheOpenerGetsTheLinkAsOneArgumentAndNoShellReadsIt) {
    eng::Log log;
    // No start function is passed, so the opener uses its real one.
    eng::SystemLinkOpener opener(log, script_.string());
    // Were this text ever read by a shell, it would create files next to the script.
    const std::string marker = (dir_ / "pwned").string();
    // The text holds several shell forms, each with its own file name: substitution, backticks, a
    // separator, and a redirection. ${IFS} takes the place of a space, because a real space would
    // make the check refuse the link before anything started.
    const std::string url = "https://example.com/$(touch${IFS}" + marker + ")`touch${IFS}" + marker +
                            "2`;touch${IFS}" + marker + "3|x&y>" + marker + "4";
    ASSERT_TRUE(opener.openLink(url)) << log.since(0).at(0).text;
    // One argument, identical to the link, and an input that is not a terminal.
    EXPECT_EQ(waitForArgs(), "1\n[" + url + "]\nnotty\n");
    // Looked at after the script has delivered its output, when files made by a shell reading the
    // link beforehand would already be there.
    for (const auto& e : fs::directory_iterator(dir_)) {
        EXPECT_EQ(e.path().filename().string().find("pwned"), std::string::npos) << e.path();
    }
    EXPECT_EQ(log.errorCount(), 0u);
}

TEST_F(RealSpawnTest, AProgramThatCannotBeStartedIsReported) {
    eng::Log log;
    // This name is a full path, while the one further down is a bare name to be searched for in
    // PATH. Both failures must come back from openLink itself.
    eng::SystemLinkOpener missing(log, (dir_ / "missing").string());
    EXPECT_FALSE(missing.openLink("https://example.com"));
    ASSERT_EQ(log.errorCount(), 1u);
    EXPECT_NE(log.since(0).at(0).text.find("No such file or directory"), std::string::npos) << log.since(0).at(0).text;

    eng::SystemLinkOpener notInPath(log, "hr-no-such-opener-anywhere");
    EXPECT_FALSE(notInPath.openLink("https://example.com"));
    // The log is shared by both openers, so the count includes the first failure.
    EXPECT_EQ(log.errorCount(), 2u);
}

}  // namespace
