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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <regex>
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

// Where a point of the interface (reference pixels, the 1280 x 720 layout centred in the window and
// scaled to fit it) lands in a picture of the whole window.
struct Layout {
    float scale = 1, x0 = 0, y0 = 0;
    int w = 0, h = 0;
    explicit Layout(const Picture& p) : w(p.w), h(p.h) {
        if (p.w <= 0 || p.h <= 0) return;
        scale = std::min(static_cast<float>(p.w) / 1280.0f, static_cast<float>(p.h) / 720.0f);
        x0 = (static_cast<float>(p.w) - 1280.0f * scale) / 2;
        y0 = (static_cast<float>(p.h) - 720.0f * scale) / 2;
    }
    int px(float x) const { return std::clamp(static_cast<int>(x0 + x * scale), 0, std::max(w - 1, 0)); }
    int py(float y) const { return std::clamp(static_cast<int>(y0 + y * scale), 0, std::max(h - 1, 0)); }
};

int luma(const unsigned char* c) { return (2126 * c[0] + 7152 * c[1] + 722 * c[2]) / 10000; }
int distance(const unsigned char* c, unsigned rgb) {
    return std::abs(c[0] - static_cast<int>(rgb >> 16 & 0xff)) + std::abs(c[1] - static_cast<int>(rgb >> 8 & 0xff)) +
           std::abs(c[2] - static_cast<int>(rgb & 0xff));
}
// Pixels of a reference rectangle within tolerance of a colour, as a share of all of them.
double shareNear(const Picture& p, float x, float y, float w, float h, unsigned rgb, int tolerance) {
    const Layout l(p);
    int n = 0, total = 0;
    for (int j = l.py(y); j <= l.py(y + h); ++j)
        for (int i = l.px(x); i <= l.px(x + w); ++i) {
            n += distance(p.at(i, j), rgb) <= tolerance ? 1 : 0;
            ++total;
        }
    return total > 0 ? static_cast<double>(n) / total : 0;
}

// The card colour of the panels that cover others, opaque so that nothing beneath reads through.
constexpr unsigned kOpaqueCard = 0x1c2430;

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
    // Runs the game in its window; a name for the screenshot and the arguments after it. size: the
    // window's, exactly ("" for the game's own choice, fitted to the display).
    Result game(const std::string& shot, std::vector<std::string> args, const std::string& size = "1280x720") {
        args.insert(args.begin(), {HR_HAULROAD_EXE, "--data-dir", dir_ + "/data", "--fixed-step", "--no-vsync",
                                   "--screenshot", shots_ + "/" + shot + ".png"});
        if (!size.empty()) args.insert(args.begin() + 1, {"--window", size});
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
    std::string shotPath(const std::string& name) const { return shots_ + "/" + name + ".png"; }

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
    // Stopped by --frames before the finish: the demo's "not completed", said in the run's last line.
    ASSERT_TRUE(first.status == 0 || first.status == 3) << first.status << " " << first.err;
    if (first.status == 3) {
        EXPECT_TRUE(std::regex_search(first.out, std::regex("level 1 not finished after [0-9]+\\.[0-9] s\n$")))
            << first.out;
    }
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

// The P key pauses, and on the pause panel resumes, as the window's keyboard presses it (Escape closes the
// interstitial the pause asked for).
TEST_F(WindowSmoke, PResumesThePauseItStarted) {
    const Result r = game("resumed", {"--level", "1", "--frames", "260", "--at", "200:P", "--at", "215:Escape", "--at",
                                      "225:shot:" + shotPath("paused"), "--at", "230:P"});
    if (r.err.find("cannot open the window") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture paused = shot("paused"), resumed = shot("resumed");
    ASSERT_TRUE(looksDrawn(paused, "paused"));
    ASSERT_TRUE(looksDrawn(resumed, "resumed"));
    // The pause card (640, 330; 520 x 470) left of its buttons, over the grass, and then the grass again.
    EXPECT_GT(shareNear(paused, 388, 330, 64, 100, kOpaqueCard, 6), 0.98) << "paused by P";
    EXPECT_LT(shareNear(resumed, 388, 330, 64, 100, kOpaqueCard, 6), 0.02) << "resumed by P";
}

// Stats lines ("name value") of a run, by name.
double stat(const std::string& out, const std::string& name) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + " ", 0) == 0) return std::stod(line.substr(name.size() + 1));
    return -1;
}

TEST_F(WindowSmoke, TheFirstWindowFitsTheUsablePartOfItsDisplay) {
    const Result r = game("first-window", {"--frames", "2", "--stats"}, "");
    if (r.err.find("cannot open the window") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    const double w = stat(r.out, "window_width"), h = stat(r.out, "window_height");
    const double dw = stat(r.out, "display_usable_width"), dh = stat(r.out, "display_usable_height");
    ASSERT_GT(w, 0) << r.out;
    ASSERT_GT(dw, 0) << "the display's usable bounds: " << r.out;
    EXPECT_LE(w, dw);
    EXPECT_LE(h, dh);
    EXPECT_NEAR(w / h, 16.0 / 9.0, 0.01) << "the reference shape, made smaller";
    if (dw >= 1280 && dh >= 720) {
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
    } else {
        EXPECT_TRUE(w == std::floor(std::min(dw, dh * 16 / 9)) || h == std::floor(std::min(dh, dw * 9 / 16)))
            << "as large as fits: " << w << "x" << h << " on " << dw << "x" << dh;
    }
    const Picture p = shot("first-window");
    EXPECT_EQ(p.w, static_cast<int>(w));
    EXPECT_EQ(p.h, static_cast<int>(h));
}

// The screen-only driver on level 1 at a small window, for the first 20 s of the drive (10 s in the
// sanitizers' builds) (the whole table is
// bench/screen_drives.sh): it looks at most ten times a second, gets the truck going on the road and keeps
// it there, and a seed is the same drive every time, to the pixel; another seed is another person.
// (A suite of its own: the release and sanitizer suites run it offscreen; it has no threads of its own for
// the thread sanitizer's windowed runs to look at.)
class WindowScreenDriverSmoke : public WindowSmoke {};

TEST_F(WindowScreenDriverSmoke, DrivesFromThePictureAndASeedIsOneDrive) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int seconds = 10;  // the sanitizers' builds draw several times slower
#else
    const int seconds = 20;
#endif
    auto drive = [&](const std::string& shotName, const char* seed) {
        return game(shotName, {"--level", "1", "--screen-driver", "--seed", seed, "--frames", std::to_string(seconds * 60),
                               "--verbose"},
                    "640x360");
    };
    const Result a = drive("screen-seed1", "1");
    if (a.err.find("cannot open the window") != std::string::npos) GTEST_SKIP() << a.err;
    struct Trace {
        std::string lines;
        int looks = 0, fastest = -1;
    };
    auto trace = [](const std::string& out) {
        Trace t;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("screen driver ", 0) != 0) continue;
            t.lines += line + "\n";
            ++t.looks;
            const auto at = line.find(" speed ");
            if (at != std::string::npos) t.fastest = std::max(t.fastest, std::stoi(line.substr(at + 7)));
        }
        return t;
    };
    for (const Result* r : {&a}) {
        // Stopped by --frames before the finish: not completed, and not failed either.
        EXPECT_EQ(r->status, 3) << r->err;
        EXPECT_EQ(r->out.find("failed after"), std::string::npos) << r->out.substr(r->out.find("level 1"));
    }
    const Trace ta = trace(a.out);
    EXPECT_LE(ta.looks, seconds * 10 + 1) << "more than ten looks a second";
    EXPECT_GE(ta.looks, seconds * 9);
    EXPECT_GE(ta.fastest, 12) << "it never got going";

    const Result again = drive("screen-seed1-again", "1");
    EXPECT_EQ(trace(again.out).lines, ta.lines) << "the same seed drove differently";
    EXPECT_EQ(slurp(shotPath("screen-seed1")), slurp(shotPath("screen-seed1-again"))) << "the same seed, another picture";

    const Result b = drive("screen-seed2", "2");
    EXPECT_EQ(b.status, 3) << b.err;
    EXPECT_EQ(b.out.find("failed after"), std::string::npos);
    EXPECT_NE(trace(b.out).lines, ta.lines) << "two seeds, one person";
}

class WindowSmokeSizes : public WindowSmoke, public ::testing::WithParamInterface<const char*> {};

// The menu as a keyboard player goes through it, at each size: the main panel with the banner on the
// window's bottom edge; the settings with the chosen mode marked; the quit prompt over the settings,
// with the focus on it and no ring showing through from beneath; then the settings road to the truck
// panel, where Right steps to the next truck and the focus stays on its select button.
TEST_P(WindowSmokeSizes, TheMenuPanelsAsAKeyboardPlayerMeetsThem) {
    const std::string size = GetParam();
    const std::string tag = "-" + size;
    auto at = [&](int frame, const std::string& what) { return std::to_string(frame) + ":" + what; };
    const Result panels = game("quit" + tag, {"--frames", "521", "--at", at(500, "shot:" + shotPath("menu" + tag)),
                                              "--at", at(500, "Tab"), "--at", at(502, "Down"), "--at", at(504, "Return"),
                                              "--at", at(515, "shot:" + shotPath("settings" + tag)), "--at",
                                              at(516, "Escape")},
                               size);
    if (panels.err.find("cannot open the window") != std::string::npos) GTEST_SKIP() << panels.err;
    ASSERT_EQ(panels.status, 0) << panels.err;
    const Result road = game("truck" + tag, {"--frames", "600", "--at", at(500, "Tab"), "--at", at(502, "Down"),
                                             "--at", at(504, "Return"), "--at", at(510, "Up"), "--at", at(512, "Return"),
                                             "--at", at(520, "Right")},
                             size);
    ASSERT_EQ(road.status, 0) << road.err;

    const Picture menu = shot("menu" + tag), settings = shot("settings" + tag), quit = shot("quit" + tag),
                  truck = shot("truck" + tag);
    for (const Picture* p : {&menu, &settings, &quit, &truck}) {
        ASSERT_TRUE(p->ok());
        EXPECT_EQ(std::to_string(p->w) + "x" + std::to_string(p->h), size);
        EXPECT_TRUE(looksDrawn(*p, size.c_str()));
    }
    // The banner (320 x 50, white) on the bottom edge of the window, whatever its shape.
    {
        const Layout l(menu);
        const int x = menu.w / 2 + static_cast<int>(148 * l.scale);
        const int y = menu.h - 1 - std::max(3, static_cast<int>(4 * l.scale));
        EXPECT_GT(luma(menu.at(x, y)), 200) << "no banner at the bottom edge";
    }
    // The chosen mode's green frame round CHECKPOINT (366, 170; 256 x 96), to its left.
    EXPECT_GT(shareNear(settings, 366 - 128 - 3.5f, 150, 0, 40, 0x39c46a, 60), 0.7) << "the chosen mode is not marked";
    // The prompt's YES (520, 400) is not covered: its red face shows beside the caption.
    EXPECT_GT(shareNear(quit, 440, 380, 14, 40, 0xf0504a, 90), 0.6) << "the quit prompt is covered";
    // No ring left round SETTINGS (260, 376; 340 x 96) beneath the prompt: its left edge stays dim.
    {
        const Layout l(quit);
        int bright = 0;
        for (int dx = -4; dx <= 4; ++dx) bright += luma(quit.at(l.px(260 - 176) + dx, l.py(376))) > 180 ? 1 : 0;
        EXPECT_EQ(bright, 0) << "a focus ring shows through the quit prompt";
    }
    // The truck panel over the main panel: its card is whole, none of the main panel (PLAY at 260, 260)
    // reads through between the hint and the truck's name.
    EXPECT_GT(shareNear(truck, 110, 200, 300, 56, kOpaqueCard, 6), 0.98) << "the main panel ghosts through";
    // Right stepped to truck 2: its name (above the select button) is yellow, not truck 1's red.
    EXPECT_GT(shareNear(truck, 110, 285, 300, 30, 0xffc93c, 60), 0.05) << "Right did not change the truck";
    EXPECT_LT(shareNear(truck, 110, 285, 300, 30, 0xf0504a, 40), 0.002);
    // And the focus ring is still round the select button (260, 420; 340 x 100): its top edge 6 above.
    {
        const Layout l(truck);
        int ring = 0;
        for (int y = l.py(364) - 3; y <= l.py(370) + 3; ++y) {
            const unsigned char* c = truck.at(l.px(260), y);
            ring += std::min({c[0], c[1], c[2]}) > 215 ? 1 : 0;
        }
        EXPECT_GT(ring, 0) << "the focus left the select button";
    }
}

// A level at each size: the pause panel (its interstitial closed) over the HUD, whose finish bar must not
// read through the card, and the banner at the bottom edge.
TEST_P(WindowSmokeSizes, ThePausePanelCoversTheHud) {
    const std::string size = GetParam();
    const Result r = game("pause-" + size, {"--level", "1", "--frames", "240", "--at", "200:P", "--at", "215:Escape"},
                          size);
    if (r.err.find("cannot open the window") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture p = shot("pause-" + size);
    ASSERT_TRUE(looksDrawn(p, "the pause panel"));
    // The card (640, 330; 520 x 470) where the HUD's finish bar lies on a 16:9 window (640, 116; 300 x 22).
    EXPECT_GT(shareNear(p, 500, 104, 280, 26, kOpaqueCard, 6), 0.98) << "the HUD reads through the pause card";
    const Layout l(p);
    EXPECT_GT(luma(p.at(p.w / 2 + static_cast<int>(148 * l.scale), p.h - 1 - std::max(3, static_cast<int>(4 * l.scale)))),
              200)
        << "no banner at the bottom edge";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSmokeSizes, ::testing::Values("1280x720", "1920x1080", "800x600"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), 'x', '_');
                             return "w" + n;
                         });

}  // namespace
