// The screen-only driver: what it reads off pictures (drawn here, and real frames of the game kept small
// under screen_frames/), the limits of its hands (ten looks a second, a reaction of 0.2 to 0.35 s, taps of
// at least 0.1 s, the player's keys only), and that it is built from nothing but the picture.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/drivers/screen_driver.hpp"

namespace {

using namespace hr::screen;

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    Image image(double time = 0) const { return Image{w, h, rgba.data(), time}; }
    void set(int x, int y, std::uint32_t rgb) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        p[0] = rgb >> 16 & 0xff;
        p[1] = rgb >> 8 & 0xff;
        p[2] = rgb & 0xff;
        p[3] = 255;
    }
    void fill(int x0, int y0, int x1, int y1, std::uint32_t rgb) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, rgb);
    }
};

// A flat road in perspective as the chase camera shows it: sky, ground, the asphalt between two bright
// edge lines, a row at road width w having its centre at heading + offset * w + bend / w pixels right
// of the picture's middle.
struct Scene {
    double heading = 0, offset = 0, bend = 0;
    std::uint32_t ground = 0x6cbb45;  // grass; snow and sand are lighter
};

Picture draw(const Scene& s, int w = 640, int h = 360) {
    Picture p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    const int horizon = h * 29 / 100;
    p.fill(0, 0, w, horizon, 0x9fcaf2);
    p.fill(0, horizon, w, h, s.ground);
    for (int y = horizon + 1; y < h; ++y) {
        const double rw = 1.05 * (y - horizon) * w / h;  // about as wide as the game's road
        const double c = w / 2.0 + s.heading + s.offset * rw + s.bend / rw;
        const double line = std::max(2.0, rw * 0.05);
        const int l = static_cast<int>(std::lround(c - rw / 2)), r = static_cast<int>(std::lround(c + rw / 2));
        p.fill(static_cast<int>(l - line), y, l, y + 1, 0xfff3c1);
        p.fill(l, y, r, y + 1, 0x777d86);
        p.fill(r, y, static_cast<int>(r + line), y + 1, 0xfff3c1);
    }
    return p;
}

Picture load(const std::string& name) {
    const std::string path = std::string(HR_SOURCE_DIR) + "/tests/app/screen_frames/" + name;
    Picture p;
    int n = 0;
    unsigned char* d = stbi_load(path.c_str(), &p.w, &p.h, &n, 4);
    if (d == nullptr) return {};
    p.rgba.assign(d, d + static_cast<std::size_t>(p.w) * p.h * 4);
    stbi_image_free(d);
    return p;
}

TEST(ScreenDriverReading, FitsTheRoadDrawnInPerspective) {
    struct Case {
        const char* what;
        Scene scene;
    };
    const std::vector<Case> cases{
        {"straight, in the middle", {0, 0, 0}},
        {"left of the middle", {0, 0.25, 0}},
        {"right of the middle", {0, -0.25, 0}},
        {"pointing left of the road", {40, 0, 0}},
        {"a bend to the right ahead", {0, 0, 1500}},
        {"a bend to the left, on snow", {0, 0.1, -1500, 0xf2f4f8}},
        {"sand", {-20, -0.1, 0, 0xefd497}},
    };
    for (const Case& c : cases) {
        const Picture p = draw(c.scene);
        const auto road = readRoad(p.image());
        ASSERT_TRUE(road.has_value()) << c.what;
        EXPECT_GT(road->rows, 50) << c.what;
        if (c.scene.bend == 0) {
            EXPECT_NEAR(road->offset, c.scene.offset, 0.03) << c.what;
            EXPECT_NEAR(road->heading, c.scene.heading, 6) << c.what;
        }
        // Where it matters, at the rows seen: the road's centre a little way ahead and far ahead.
        for (double f : {1.0, 0.5, 0.25}) {
            const double rw = f * road->nearWidth;
            const double truth = (c.scene.heading + c.scene.offset * rw + c.scene.bend / rw) / rw;
            EXPECT_NEAR(road->centreAt(rw), truth, 0.04) << c.what << " at " << f << " of the near width";
        }
    }
}

TEST(ScreenDriverReading, ReadsPastTheInterfaceAndSeesNoRoadWhereThereIsNone) {
    Picture p = draw({0, 0.15, 0});
    // The buttons and the speedometer over the road's sides, and a white panel across the far road.
    p.fill(0, 270, 170, 360, 0xf4f6f8);
    p.fill(480, 250, 640, 360, 0xe44c46);
    p.fill(505, 210, 610, 246, 0x253832);
    p.fill(150, 90, 490, 160, 0xf4f6f8);
    const auto road = readRoad(p.image());
    ASSERT_TRUE(road.has_value());
    EXPECT_NEAR(road->centreAt(road->nearWidth), 0.15, 0.03);

    Picture grass = draw({});
    grass.fill(0, 0, grass.w, grass.h, 0x6cbb45);
    EXPECT_FALSE(readRoad(grass.image()).has_value());
    EXPECT_FALSE(readRoad(Image{}).has_value());
    EXPECT_FALSE(readSpeed(grass.image()).has_value());
}

// Real frames of the game at 320 x 180: the driver reads them as it reads its own window's.
TEST(ScreenDriverReading, ReadsTheGamesOwnFrames) {
    struct Case {
        const char* file;
        int speed;
        bool bend;  // the road ahead bends away from the near road's line
    };
    for (const Case& c : {Case{"level1_start.png", 0, false}, Case{"level1_bend_67.png", 67, true},
                          Case{"level1_mission_38.png", 38, false}, Case{"level2_snow.png", 0, false},
                          Case{"level5_lanes.png", 0, false}}) {
        const Picture p = load(c.file);
        ASSERT_GT(p.w, 0) << c.file;
        const auto speed = readSpeed(p.image());
        ASSERT_TRUE(speed.has_value()) << c.file;
        EXPECT_EQ(*speed, c.speed) << c.file;
        const auto road = readRoad(p.image());
        ASSERT_TRUE(road.has_value()) << c.file;
        EXPECT_GT(road->rows, 15) << c.file;
        // The truck is near the road's middle in all of them (it was driven well).
        EXPECT_LT(std::fabs(road->centreAt(road->nearWidth)), 0.08) << c.file;
        const double bend = std::fabs(road->centreAt(std::max(0.2 * road->nearWidth, road->farWidth)) -
                                      road->centreAt(0.6 * road->nearWidth));
        if (c.bend) {
            EXPECT_GT(bend, 0.03) << c.file;
        } else {
            EXPECT_LT(bend, 0.03) << c.file;
        }
    }
}

// The driver's hands: fed a frame every 1/60 s of a road that drifts across under it.
TEST(ScreenDriverLimits, TenLooksASecondAReactionTimeAndTapsOfATenthAtLeast) {
    for (std::uint64_t seed : {1u, 2u, 3u, 17u}) {
        Driver d(seed);
        EXPECT_GE(d.manner().reaction, Driver::kMinReaction);
        EXPECT_LE(d.manner().reaction, 0.35);
        std::vector<Press> all;
        const int frames = 60 * 20;
        for (int f = 0; f < frames; ++f) {
            const double t = f / 60.0;
            const Picture p = draw({0, 0.3 * std::sin(t * 0.7), 300 * std::sin(t * 0.3)}, 320, 180);
            const long before = d.decisions();
            const std::vector<Press> got = d.look(p.image(t));
            if (d.decisions() == before) {
                EXPECT_TRUE(got.empty());
            }
            for (const Press& k : got) {
                EXPECT_GE(k.from, t + d.manner().reaction - 1e-9) << "acted before it could react";
                EXPECT_GE(k.from, t + Driver::kMinReaction - 1e-9);
                EXPECT_GE(k.to - k.from, Driver::kMinHold - 1e-9) << "a press shorter than a person's";
            }
            all.insert(all.end(), got.begin(), got.end());
        }
        EXPECT_LE(d.decisions(), 20 * 10 + 1) << "more than ten decisions a second";
        EXPECT_GE(d.decisions(), 20 * 9) << "it stopped looking";
        std::set<Key> used;
        for (const Press& k : all) used.insert(k.key);
        EXPECT_TRUE(used.count(Key::Left) && used.count(Key::Right) && used.count(Key::Gas)) << "seed " << seed;
    }
}

TEST(ScreenDriverLimits, SteersTowardsTheRoadItSeesAndNotBeforeItCould) {
    for (double side : {-1.0, 1.0}) {
        Driver d(5);
        // The road's middle to the right of the truck (a truck left of it) asks for a right tap.
        const Picture p = draw({0, 0.3 * side, 0});
        const std::vector<Press> got = d.look(p.image(10));
        const auto steer = std::find_if(got.begin(), got.end(), [](const Press& k) {
            return k.key == Key::Left || k.key == Key::Right;
        });
        ASSERT_NE(steer, got.end());
        EXPECT_EQ(steer->key, side > 0 ? Key::Right : Key::Left);
        EXPECT_GE(steer->from, 10 + Driver::kMinReaction);
        // Looking again before a tenth of a second has passed decides nothing.
        EXPECT_TRUE(d.look(p.image(10.05)).empty());
    }
}

TEST(ScreenDriverLimits, ASeedIsOnePersonEveryTimeAndSeedsDiffer) {
    std::set<long> reactions, cruises, taps;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const Manner m = Manner::fromSeed(seed);
        EXPECT_GE(m.reaction, 0.2);
        EXPECT_LE(m.reaction, 0.35);
        EXPECT_GT(m.cruise, m.bendSpeed);
        reactions.insert(std::lround(m.reaction * 1000));
        cruises.insert(std::lround(m.cruise * 10));
        taps.insert(std::lround(m.tapScale * 100));
        const Manner again = Manner::fromSeed(seed);
        EXPECT_EQ(m.reaction, again.reaction);
        EXPECT_EQ(m.cruise, again.cruise);
        EXPECT_EQ(m.tapScale, again.tapScale);
    }
    EXPECT_GT(reactions.size(), 20u);
    EXPECT_GT(cruises.size(), 20u);
    EXPECT_GT(taps.size(), 20u);

    // The same frames to the same person: the same presses.
    auto drive = [](std::uint64_t seed) {
        Driver d(seed);
        std::vector<Press> all;
        for (int f = 0; f < 600; ++f) {
            const Picture p = draw({0, 0.25 * std::sin(f / 60.0), 0}, 320, 180);
            for (const Press& k : d.look(p.image(f / 60.0))) all.push_back(k);
        }
        return all;
    };
    const auto a = drive(9), b = drive(9);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].key, b[i].key);
        EXPECT_EQ(a[i].from, b[i].from);
        EXPECT_EQ(a[i].to, b[i].to);
    }
}

TEST(ScreenDriverLimits, ThePressScheduleHoldsEachKeyForItsPress) {
    PressSchedule s;
    s.add({{Key::Left, 1.0, 1.1}, {Key::Gas, 1.0, 1.5}, {Key::LaneRight, 2.0, 2.1}});
    EXPECT_FALSE(s.held(Key::Left, 0.99));
    EXPECT_TRUE(s.held(Key::Left, 1.05));
    EXPECT_FALSE(s.held(Key::Left, 1.1));
    EXPECT_TRUE(s.held(Key::Gas, 1.4));
    EXPECT_FALSE(s.held(Key::Right, 1.05));
    EXPECT_EQ(s.freshDowns(1.0).size(), 2u);
    EXPECT_TRUE(s.freshDowns(1.5).empty());
    const auto lane = s.freshDowns(2.0);
    ASSERT_EQ(lane.size(), 1u);
    EXPECT_EQ(lane[0], Key::LaneRight);
    s.forget(3);
    EXPECT_FALSE(s.held(Key::Gas, 1.4));
}

// Its two files include the standard library and each other, nothing else: the build compiles them with
// no include path into the game (CMakeLists.txt), and this names the rule.
TEST(ScreenDriverLimits, ItsSourcesIncludeNothingOfTheGame) {
    const std::set<std::string> standard{"algorithm", "array", "cmath", "cstdint", "deque", "optional",
                                         "random",    "vector", "cstddef", "utility", "limits"};
    for (const char* file : {"app/drivers/screen_driver.hpp", "app/drivers/screen_driver.cpp"}) {
        std::ifstream in(std::string(HR_SOURCE_DIR) + "/" + file);
        ASSERT_TRUE(in) << file;
        std::string line;
        int includes = 0;
        const std::regex inc(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, inc)) continue;
            ++includes;
            if (m[1] == "\"") {
                EXPECT_EQ(m[2], "screen_driver.hpp") << file << ": " << line;
            } else {
                EXPECT_TRUE(standard.count(m[2])) << file << " includes <" << m[2] << ">";
            }
        }
        EXPECT_GT(includes, 0) << file;
    }
}

}  // namespace
