// The game in its window, end to end: a few hundred frames of the splash and the menu, and of a level
// under the autopilot, with screenshots that must show a picture (not a blank or one-colour window) and
// change where the game moves: the splash's loading bar fills, the menu brings the 3D showcase, the truck
// drives on. Frames advance the game's clock by a fixed 1/60 s, so frame N is the same moment anywhere.
//
// It draws through SDL's offscreen driver (no display needed, nothing pops up on a desktop during the
// tests), or on the X display with HR_SMOKE_DISPLAY=1 (CI runs it so under Xvfb: run these one at a time
// there, since another window taking the focus pauses a level, as it should). Where no window can be
// opened it skips. With HR_SMOKE_SHOTS naming a directory the screenshots are kept there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool ok() const { return w > 0 && h > 0; }
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

Picture load(const std::string& path) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
    if (data == nullptr) return {};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 3);
    stbi_image_free(data);
    return p;
}

// A picture, not a blank window: its brightness varies and it has a good many colours.
::testing::AssertionResult looksDrawn(const Picture& p, const char* what) {
    if (!p.ok()) return ::testing::AssertionFailure() << what << ": no picture";
    double sum = 0, sq = 0;
    std::set<int> colours;
    const std::size_t n = static_cast<std::size_t>(p.w) * p.h;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* c = &p.rgb[i * 3];
        const double l = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
        sum += l;
        sq += l * l;
        colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
    }
    const double mean = sum / static_cast<double>(n);
    const double spread = std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean));
    if (spread < 12 || colours.size() < 60)
        return ::testing::AssertionFailure() << what << " looks blank: brightness spread " << spread << ", "
                                             << colours.size() << " colours";
    return ::testing::AssertionSuccess();
}

// The share of pixels in a rectangle (reference pixels of a 1280 x 720 picture) that differ clearly.
double changed(const Picture& a, const Picture& b, int x0, int y0, int w, int h) {
    if (!a.ok() || a.w != b.w || a.h != b.h) return 0;
    int n = 0, total = 0;
    for (int y = y0; y < y0 + h && y < a.h; ++y)
        for (int x = x0; x < x0 + w && x < a.w; ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24 ? 1 : 0;
            ++total;
        }
    return total > 0 ? static_cast<double>(n) / total : 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "haulroad_smoke_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        if (const char* keep = std::getenv("HR_SMOKE_SHOTS"); keep != nullptr && *keep != '\0') {
            shots_ = keep;
            fs::create_directories(shots_);
        } else {
            shots_ = dir_;
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    struct Result {
        int status = -1;
        std::string out, err;
    };
    // Runs the game in its window; a name for the screenshot and the arguments after it.
    Result game(const std::string& shot, std::vector<std::string> args) {
        args.insert(args.begin(), {HR_HAULROAD_EXE, "--data-dir", dir_ + "/data", "--fixed-step", "--no-vsync",
                                   "--screenshot", shots_ + "/" + shot + ".png"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        const char* onDisplay = std::getenv("HR_SMOKE_DISPLAY");
        if (onDisplay == nullptr || std::string(onDisplay) != "1") {
            std::erase_if(env, [](const std::string& e) { return e.rfind("SDL_VIDEODRIVER=", 0) == 0; });
            env.emplace_back("SDL_VIDEODRIVER=offscreen");
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string out = dir_ + "/out", err = dir_ + "/err";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Result r;
        const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return r;
        int ws = 0;
        if (::waitpid(pid, &ws, 0) != pid) return r;
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    Picture shot(const std::string& name) { return load(shots_ + "/" + name + ".png"); }

    std::string dir_, shots_;
};

TEST_F(WindowSmoke, TheSplashFillsItsBarAndTheMenuShowsTheTrucks) {
    const Result early = game("splash-early", {"--frames", "20"});
    if (early.err.find("cannot open the window") != std::string::npos)
        GTEST_SKIP() << "no window can be opened here: " << early.err;
    ASSERT_EQ(early.status, 0) << early.err;
    const Result late = game("splash-late", {"--frames", "150"});
    ASSERT_EQ(late.status, 0) << late.err;
    // Past the splash's seven seconds and the menu's load: the menu for about a second.
    const Result menu = game("menu", {"--frames", "500", "--stats"});
    ASSERT_EQ(menu.status, 0) << menu.err;
    EXPECT_NE(menu.out.find("menu_memory_mb"), std::string::npos) << menu.out;
    std::printf("%s", menu.out.c_str());

    const Picture a = shot("splash-early"), b = shot("splash-late"), m = shot("menu");
    ASSERT_EQ(a.w, 1280);
    ASSERT_EQ(a.h, 720);
    EXPECT_TRUE(looksDrawn(a, "the splash"));
    EXPECT_TRUE(looksDrawn(m, "the menu"));
    // The loading bar (560 x 28 about the point 640, 530) has filled on between the two.
    EXPECT_GT(changed(a, b, 360, 516, 560, 28), 0.1);
    // And the title above it stands still.
    EXPECT_LT(changed(a, b, 340, 190, 600, 120), 0.01);
    // The menu is another picture altogether: the world behind a card.
    EXPECT_GT(changed(b, m, 0, 0, 1280, 720), 0.5);
}

TEST_F(WindowSmoke, ALevelUnderTheAutopilotDrawsTheTruckDrivingOn) {
    const Result first = game("level-a", {"--level", "1", "--autopilot", "--frames", "300"});
    if (first.err.find("cannot open the window") != std::string::npos)
        GTEST_SKIP() << "no window can be opened here: " << first.err;
    // Stopped by --frames before the finish: the demo's "not completed".
    ASSERT_TRUE(first.status == 0 || first.status == 3) << first.status << " " << first.err;
    const Result second = game("level-b", {"--level", "1", "--autopilot", "--frames", "400", "--stats"});
    ASSERT_TRUE(second.status == 0 || second.status == 3) << second.status << " " << second.err;
    std::printf("%s", second.out.c_str());
    const Picture a = shot("level-a"), b = shot("level-b");
    EXPECT_TRUE(looksDrawn(a, "the level"));
    EXPECT_TRUE(looksDrawn(b, "the level later"));
    // The road in front of the camera, between the steering buttons and the pedals, has moved on.
    EXPECT_GT(changed(a, b, 360, 480, 560, 170), 0.05);
    // The pause button in its corner has not.
    EXPECT_LT(changed(a, b, 1170, 12, 96, 96), 0.02);
}

}  // namespace
