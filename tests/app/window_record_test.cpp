// A drive in the window, played with real keys and clicks (xdotool on the X display) at the frame times
// the window really had, recorded with --record and played again headless: the same result line, and
// the same state at the end (every object, text, button, the truck's pose, the ad calls, the store) as
// the window's own run ended with. Needs the X display the smoke runs use (HR_SMOKE_DISPLAY=1, under
// Xvfb in CI) and xdotool; elsewhere it skips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts a program with its output in files; returns its process id (0 when it cannot start).
pid_t start(std::vector<std::string> args, const std::string& out, const std::string& err) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : 0;
}

int finish(pid_t pid) {
    int ws = 0;
    if (::waitpid(pid, &ws, 0) != pid) return -1;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

// Runs xdotool with these arguments and waits for it.
bool xdotool(std::vector<std::string> args, const std::string& dir) {
    args.insert(args.begin(), "xdotool");
    const pid_t p = start(args, dir + "/xdo.out", dir + "/xdo.err");
    return p != 0 && finish(p) == 0;
}

// The lines of a run's output that are not snapshots: the result lines.
std::vector<std::string> resultLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("level ", 0) == 0) lines.push_back(l);
    return lines;
}

TEST(WindowSmokeRecording, ADriveWithKeysAndClicksReplaysHeadlessToTheSameEnd) {
    const char* onDisplay = std::getenv("HR_SMOKE_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    if (onDisplay == nullptr || std::string(onDisplay) != "1" || display == nullptr || *display == '\0')
        GTEST_SKIP() << "needs the X display of the smoke runs (HR_SMOKE_DISPLAY=1)";
    std::string tmpl = ::testing::TempDir() + "haulroad_record_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::string dir = tmpl;
    if (!xdotool({"version"}, dir)) {
        fs::remove_all(dir);
        GTEST_SKIP() << "xdotool is not installed";
    }
    const std::string rec = dir + "/drive.scn";

    // The drive: full throttle and left lock off the road, the interstitial closed, WATCH AGAIN.
    const pid_t game = start({HR_HAULROAD_EXE, "--level", "1", "--data-dir", dir + "/played", "--frames", "500",
                              "--no-vsync", "--record", rec},
                             dir + "/win.out", dir + "/win.err");
    ASSERT_NE(game, 0);
    const bool up = xdotool({"search", "--sync", "--onlyvisible", "--name", "Haulroad"}, dir);
    if (up) {
        xdotool({"mousemove", "640", "600", "click", "1"}, dir);  // the focus; the road, nothing to press
        xdotool({"keydown", "Up", "keydown", "Left", "sleep", "5", "keyup", "Left", "keyup", "Up"}, dir);
        xdotool({"sleep", "1.5", "mousemove", "1232", "48", "click", "1"}, dir);
        xdotool({"sleep", "0.5", "mousemove", "640", "343", "click", "1"}, dir);
    }
    const int played = finish(game);
    ASSERT_TRUE(up) << "the window did not come up: " << slurp(dir + "/win.err");
    ASSERT_EQ(played, 0) << slurp(dir + "/win.err");
    const std::vector<std::string> windowResult = resultLines(slurp(dir + "/win.out"));
    ASSERT_EQ(windowResult.size(), 1u) << "the keys did not drive the truck off the road";

    // The recording, headless, on a fresh store as the window had.
    const pid_t replay = start({HR_HAULROAD_EXE, "--scenario", rec, "--data-dir", dir + "/replayed"},
                               dir + "/rep.out", dir + "/rep.err");
    ASSERT_NE(replay, 0);
    ASSERT_EQ(finish(replay), 0) << slurp(dir + "/rep.err");
    const std::string out = slurp(dir + "/rep.out");
    EXPECT_EQ(resultLines(out), windowResult);

    // The window's last state, written at the end of the recording, against the replay's last snapshot.
    const std::string text = slurp(rec);
    const std::string mark = "# the window's run ended with: ";
    const auto at = text.rfind(mark);
    ASSERT_NE(at, std::string::npos);
    Json window = Json::parse(text.substr(at + mark.size(), text.find('\n', at) - at - mark.size()));
    Json replayed;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] == '{') replayed = Json::parse(l);
    ASSERT_FALSE(replayed.is_null());
    for (const char* k : {"log", "run"}) {
        window.erase(k);
        replayed.erase(k);
    }
    for (auto& [key, value] : window.items()) EXPECT_EQ(value, replayed[key]) << key;
    EXPECT_EQ(slurp(dir + "/played/settings.json"), slurp(dir + "/replayed/settings.json"));
    fs::remove_all(dir);
}

}  // namespace
