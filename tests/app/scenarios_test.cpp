// The game's stories end to end: the scenario files under tests/scenarios, played by the executable on a
// fresh settings store, each checked on the few snapshot fields that prove its story.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/exe_fixture.hpp"
#include "content/levels.hpp"

namespace {

using Json = nlohmann::json;

// The countdown's limit of each level, in seconds.
constexpr int kLimits[10] = {140, 174, 153, 230, 152, 110, 156, 230, 152, 110};

const Json& entry(const Json& snap, const char* list, const std::string& path) {
    static const Json none;
    for (const Json& e : snap.at(list))
        if (e.at("path") == path) return e;
    ADD_FAILURE() << "no " << list << " entry '" << path << "' in the snapshot of frame " << snap.at("frame");
    return none;
}

bool shown(const Json& snap, const std::string& path) {
    const Json& e = entry(snap, "objects", path);
    return !e.is_null() && e.at("shown").get<bool>();
}

std::string text(const Json& snap, const std::string& path) {
    const Json& e = entry(snap, "texts", path);
    return e.is_null() ? std::string("(missing)") : e.at("text").get<std::string>();
}

double fill(const Json& snap, const std::string& path) {
    const Json& e = entry(snap, "images", path);
    return e.is_null() ? -1.0 : e.at("fillAmount").get<double>();
}

// Whether the button would take a press: shown and interactable.
bool pressable(const Json& snap, const std::string& path) {
    const Json& e = entry(snap, "buttons", path);
    return !e.is_null() && e.at("shown").get<bool>() && e.at("interactable").get<bool>();
}

const Json& statics(const Json& snap, const char* name) {
    return snap.at("statics").at(name);
}
std::string sceneName(const Json& snap) {
    return snap.at("scene").at("name").get<std::string>();
}
double timeScale(const Json& snap) {
    return snap.at("timeScale").get<double>();
}
double gameTime(const Json& snap) {
    return snap.at("time").get<double>();
}
Json storedLevels(const Json& snap) {
    return snap.at("settings").is_null() ? Json() : snap.at("settings").at("levels");
}

std::vector<std::string> logLines(const Json& snap) {
    std::vector<std::string> lines;
    for (const Json& l : snap.at("log"))
        lines.push_back(l.is_string() ? l.get<std::string>() : l.at("line").get<std::string>());
    return lines;
}

// Whether the snapshot's log has a line ending in this text.
bool logged(const Json& snap, const std::string& ending) {
    for (const std::string& l : logLines(snap))
        if (l.size() >= ending.size() && l.compare(l.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    return false;
}

// The debug line of a ground or water contact in a snapshot's log, taken apart; found is false without one.
struct LeftRoad {
    bool found = false;
    int count = 0;  // such lines in the snapshot
    std::string truck, parts, tag, volume, side;
    float along = 0, across = 0;
};
LeftRoad leftRoad(const Json& snap) {
    static const std::regex line(
        "left the road: '([^']+)' \\(its ([a-z ]+)\\) touched the \"([a-z]+)\" volume '([^']+)' ([0-9.]+) m along the "
        "route; the truck was ([0-9.]+) m (left|right) of the centre line$");
    LeftRoad r;
    for (const std::string& l : logLines(snap)) {
        std::smatch m;
        if (l.find("left the road:") != std::string::npos) ++r.count;
        if (r.found || !std::regex_search(l, m, line)) continue;
        r.found = true;
        r.truck = m[1], r.parts = m[2], r.tag = m[3], r.volume = m[4], r.side = m[7];
        r.along = std::stof(m[5]), r.across = std::stof(m[6]);
    }
    return r;
}

// Whether one of the ad calls of the snapshot contains this text.
bool adCall(const Json& snap, const std::string& part) {
    for (const Json& c : snap.at("adCalls"))
        if (c.get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

eng::Vec3 truckAt(const Json& snap) {
    const Json& p = snap.at("truck").at("position");
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

// The truck's place in a level's own terms: distance along the route and offset across it (+ left).
struct OnRoute {
    float along, across;
};
OnRoute onRoute(int level, const Json& snap) {
    content::loadLevels();
    const roads::Route& route = content::level(level).route;
    const eng::Vec3 p = truckAt(snap);
    const float d = route.closestDistance(p);
    return {d, route.offsetOf(p, d)};
}

// The level-fail panel shows this reason with time stopped; the level is not complete.
void expectFailed(const Json& snap, const std::string& reason) {
    SCOPED_TRACE("frame " + snap.at("frame").dump());
    EXPECT_TRUE(shown(snap, "Canvas/LevelFailPanel"));
    EXPECT_EQ(text(snap, "Canvas/LevelFailPanel/Reason"), reason);
    EXPECT_FALSE(shown(snap, "Canvas/LevelCompletePanel"));
    EXPECT_EQ(timeScale(snap), 0.0);
}

// Level n has just started: its content, the truck on its start, the countdown at its limit.
void expectStarted(const Json& snap, int n) {
    SCOPED_TRACE("level " + std::to_string(n) + " at frame " + snap.at("frame").dump());
    content::loadLevels();
    EXPECT_EQ(sceneName(snap), "GameplayScene");
    EXPECT_EQ(statics(snap, "MainMenu.levelNo"), n);
    EXPECT_EQ(timeScale(snap), 1.0);
    EXPECT_EQ(text(snap, "Canvas/Hud/Countdown/LevelTime"), std::to_string(kLimits[n - 1]));
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(shown(snap, "Level" + std::to_string(k)), k == n) << k;
    EXPECT_TRUE(shown(snap, "environ"));
    EXPECT_FALSE(shown(snap, "Canvas/LevelFailPanel"));
    EXPECT_FALSE(shown(snap, "Canvas/LevelCompletePanel"));
    const content::LevelFile& lf = content::level(n);
    const eng::Vec3 start = lf.route.at(lf.spawn).position, at = truckAt(snap);
    EXPECT_NEAR(at.x, start.x, 0.2);
    EXPECT_NEAR(at.z, start.z, 0.2);
}

class Scenario : public exe::Exe {
  protected:
    void TearDown() override {
        std::error_code ec;
        for (const char* store : {"/store", "/again"}) std::filesystem::remove_all(dir + store, ec);
        Exe::TearDown();
    }

    // Plays tests/scenarios/NAME on a fresh store; it must run to its end quietly.
    exe::Result playRaw(const std::string& name, const std::string& store = "/store") {
        const auto t0 = std::chrono::steady_clock::now();
        exe::Result r = run({"--headless", "--scenario", HR_SOURCE_DIR "/tests/scenarios/" + name,
                             "--data-dir", dir + store});
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("[ figures ] %s played in %.2f s\n", name.c_str(), s);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    }

    std::vector<Json> play(const std::string& name) {
        const exe::Result r = playRaw(name);
        std::vector<Json> snaps;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) snaps.push_back(Json::parse(l));
        return snaps;
    }
};

}  // namespace

TEST_F(Scenario, FromTheStartThroughSplashAndMenuIntoLevelOneAndOutByRestartMenuAndNext) {
    const std::vector<Json> s = play("road_from_start.scn");
    ASSERT_EQ(s.size(), 18u);

    // The splash: the bar fills by a step a frame, its text follows; the menu after 7 seconds.
    EXPECT_EQ(sceneName(s[0]), "SplashScene");
    EXPECT_EQ(s[0].at("scene").at("index"), 0);
    EXPECT_EQ(fill(s[0], "Canvas/Loading/Bar/Fill"), 0.0);
    EXPECT_TRUE(statics(s[0], "AdManager1.instance").get<bool>());
    EXPECT_EQ(fill(s[1], "Canvas/Loading/Bar/Fill"), 0.0062);
    EXPECT_EQ(text(s[1], "Canvas/Loading/Percent"), "01%");
    EXPECT_EQ(fill(s[2], "Canvas/Loading/Bar/Fill"), 1.0);
    EXPECT_EQ(text(s[2], "Canvas/Loading/Percent"), "100%");
    EXPECT_EQ(sceneName(s[3]), "SplashScene");
    EXPECT_EQ(gameTime(s[3]), 6.9833);

    // The menu at its main panel, the other panels hidden.
    EXPECT_EQ(sceneName(s[4]), "MenuScene");
    EXPECT_EQ(s[4].at("scene").at("index"), 1);
    EXPECT_TRUE(shown(s[4], "Menu/MainPanel"));
    for (const char* p : {"LoadingPanel", "LevelPanel", "TruckPanel", "QuitPanel", "SettingsPanel"})
        EXPECT_FALSE(shown(s[4], std::string("Menu/") + p)) << p;
    EXPECT_EQ(statics(s[4], "MainMenu.carNumber"), 1);

    // "play", two arrows: truck 3's arrangement of the showcase.
    EXPECT_FALSE(shown(s[5], "Menu/MainPanel"));
    EXPECT_TRUE(shown(s[5], "Menu/TruckPanel"));
    EXPECT_TRUE(statics(s[5], "MainMenu.isP3").get<bool>());
    EXPECT_TRUE(pressable(s[5], "Menu/TruckPanel/next3"));
    EXPECT_TRUE(pressable(s[5], "Menu/TruckPanel/left2"));
    for (const char* b : {"next1", "next2", "right1", "right2", "left1"})
        EXPECT_FALSE(shown(s[5], std::string("Menu/TruckPanel/") + b)) << b;

    // Back to truck 2, selected: the level panel with level 1 open and the rest locked.
    EXPECT_EQ(statics(s[6], "MainMenu.carNumber"), 2);
    EXPECT_TRUE(statics(s[6], "MainMenu.isP2").get<bool>());
    EXPECT_FALSE(shown(s[6], "Menu/TruckPanel"));
    EXPECT_TRUE(shown(s[6], "Menu/LevelPanel"));
    EXPECT_TRUE(pressable(s[6], "Menu/LevelPanel/Level1"));
    for (int n = 2; n <= 10; ++n)
        EXPECT_FALSE(pressable(s[6], "Menu/LevelPanel/Level" + std::to_string(n))) << n;

    // The locked level does nothing; level 1 shows the loading panel for 3 seconds.
    EXPECT_TRUE(logged(s[7], ": press Menu/LevelPanel/Level2: Menu/LevelPanel/Level2 is not interactable"));
    EXPECT_EQ(statics(s[7], "MainMenu.levelNo"), 1);
    EXPECT_TRUE(shown(s[7], "Menu/LoadingPanel"));
    EXPECT_FALSE(shown(s[7], "Menu/LevelPanel"));
    EXPECT_EQ(sceneName(s[8]), "MenuScene");
    EXPECT_TRUE(shown(s[8], "Menu/LoadingPanel"));
    EXPECT_EQ(fill(s[8], "Menu/LoadingPanel/Bar/Fill"), 1.0);
    EXPECT_EQ(text(s[8], "Menu/LoadingPanel/Percent"), "100%");
    EXPECT_NEAR(gameTime(s[8]) - gameTime(s[7]), 179.0 / 60, 1e-3);

    // GameplayScene, level 1 with truck 2, the mission text typing while the countdown runs.
    expectStarted(s[9], 1);
    EXPECT_EQ(s[9].at("scene").at("index"), 2);
    EXPECT_TRUE(shown(s[9], "Truck/Body2"));
    EXPECT_FALSE(shown(s[9], "Truck/Body1"));
    EXPECT_TRUE(shown(s[9], "Canvas/TextPanel"));
    EXPECT_TRUE(statics(s[9], "WriteText.isLevel").get<bool>());
    const std::string early = text(s[9], "Canvas/TextPanel/TextArea"),
                      later = text(s[10], "Canvas/TextPanel/TextArea");
    EXPECT_GT(later.size(), early.size() + 10);
    EXPECT_EQ(later.rfind(early, 0), 0u) << "'" << early << "' then '" << later << "'";
    EXPECT_EQ(text(s[10], "Canvas/Hud/Countdown/LevelTime"), "139");
    EXPECT_FALSE(shown(s[9], "Truck/Cargo1"));
    EXPECT_TRUE(shown(s[10], "Truck/Cargo1"));

    // Restart: the level afresh.
    expectStarted(s[11], 1);
    EXPECT_FALSE(shown(s[11], "Canvas/PausePanel"));
    EXPECT_FALSE(shown(s[11], "Truck/Cargo1"));
    EXPECT_EQ(text(s[11], "Canvas/TextPanel/TextArea"), "");

    // Menu: through the splash again, 7 seconds of it, then the main panel.
    EXPECT_EQ(sceneName(s[12]), "SplashScene");
    EXPECT_TRUE(statics(s[12], "Loading1.isAds").get<bool>());
    EXPECT_EQ(timeScale(s[12]), 1.0);
    EXPECT_EQ(fill(s[12], "Canvas/Loading/Bar/Fill"), 0.0062);
    EXPECT_EQ(sceneName(s[13]), "SplashScene");
    EXPECT_NEAR(gameTime(s[13]) - gameTime(s[12]), 418.0 / 60, 1e-3);
    EXPECT_EQ(sceneName(s[14]), "MenuScene");
    EXPECT_TRUE(shown(s[14], "Menu/MainPanel"));
    EXPECT_FALSE(shown(s[14], "Menu/LevelPanel"));

    // Next: level 1 finished by the autopilot, the menu opens at the level panel with level 2 open.
    expectStarted(s[15], 1);
    EXPECT_TRUE(shown(s[15], "Truck/Body1"));
    EXPECT_TRUE(shown(s[16], "Canvas/LevelCompletePanel"));
    EXPECT_FALSE(shown(s[16], "Canvas/LevelFailPanel"));
    EXPECT_EQ(timeScale(s[16]), 0.0);
    EXPECT_EQ(storedLevels(s[16]), 2);
    EXPECT_EQ(sceneName(s[17]), "MenuScene");
    EXPECT_TRUE(statics(s[17], "MainMenu.isNext").get<bool>());
    EXPECT_TRUE(shown(s[17], "Menu/LevelPanel"));
    EXPECT_FALSE(shown(s[17], "Menu/MainPanel"));
    EXPECT_EQ(statics(s[17], "MainMenu.carNumber"), 1);
    EXPECT_TRUE(pressable(s[17], "Menu/LevelPanel/Level2"));
    EXPECT_FALSE(pressable(s[17], "Menu/LevelPanel/Level3"));
}

TEST_F(Scenario, PauseStopsTimeAndAsksForAnInterstitialAndResumeRunsOn) {
    const std::vector<Json> s = play("pause_resume.scn");
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(timeScale(s[0]), 1.0);
    EXPECT_FALSE(shown(s[0], "Canvas/PausePanel"));
    const std::string countdown = text(s[0], "Canvas/Hud/Countdown/LevelTime");

    // Paused: time scale 0, the panel, the audio paused, and the interstitial loaded at the start shown.
    EXPECT_EQ(timeScale(s[1]), 0.0);
    EXPECT_TRUE(shown(s[1], "Canvas/PausePanel"));
    EXPECT_TRUE(s[1].at("audio").at("paused").get<bool>());
    EXPECT_TRUE(adCall(s[1], "interstitial#1 isLoaded -> true"));
    EXPECT_TRUE(adCall(s[1], "interstitial#1 show"));
    // A second later nothing has moved: the clock, the countdown, the mission text.
    EXPECT_TRUE(adCall(s[2], "player close"));
    EXPECT_TRUE(
        logged(s[2], ": press GamePlay.Pause: Canvas/Hud/Pause at 1218,60 is covered by Canvas/PausePanel"));
    EXPECT_EQ(timeScale(s[2]), 0.0);
    EXPECT_EQ(gameTime(s[2]), gameTime(s[1]));
    EXPECT_EQ(text(s[2], "Canvas/Hud/Countdown/LevelTime"), countdown);
    EXPECT_EQ(text(s[2], "Canvas/TextPanel/TextArea"), text(s[1], "Canvas/TextPanel/TextArea"));
    EXPECT_EQ(s[2].at("truck"), s[1].at("truck"));

    // Resumed: time runs again from where it stood.
    EXPECT_EQ(timeScale(s[3]), 1.0);
    EXPECT_FALSE(shown(s[3], "Canvas/PausePanel"));
    EXPECT_FALSE(s[3].at("audio").at("paused").get<bool>());
    EXPECT_NEAR(gameTime(s[4]) - gameTime(s[3]), 1.0, 1e-3);
    EXPECT_EQ(std::stoi(text(s[4], "Canvas/Hud/Countdown/LevelTime")), std::stoi(countdown) - 1);

    // Pausing again asks again; that interstitial was used, so a new one is loaded.
    EXPECT_EQ(timeScale(s[5]), 0.0);
    EXPECT_TRUE(adCall(s[5], "interstitial#1 isLoaded -> false"));
    EXPECT_TRUE(adCall(s[5], "interstitial#2 loadAd"));

    // The P key pauses as the button does (its interstitial shown), and on the pause panel resumes.
    EXPECT_TRUE(logged(s[6], "key p presses Canvas/Hud/Pause"));
    EXPECT_EQ(timeScale(s[6]), 0.0);
    EXPECT_TRUE(shown(s[6], "Canvas/PausePanel"));
    EXPECT_TRUE(adCall(s[6], "interstitial#2 show"));
    EXPECT_TRUE(logged(s[7], "key p presses Canvas/PausePanel/Resume"));
    EXPECT_EQ(timeScale(s[7]), 1.0);
    EXPECT_FALSE(shown(s[7], "Canvas/PausePanel"));
    EXPECT_FALSE(s[7].at("audio").at("paused").get<bool>());
}

TEST_F(Scenario, FreeModeBeforeAnyLevelDrivesTheSceneOwnRoadWithTheExpectedFaultsOnly) {
    const std::vector<Json> s = play("free_mode.scn");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(statics(s[0], "MainMenu.myMode"), "free");
    EXPECT_EQ(statics(s[0], "MainMenu.levelNo"), 0);
    EXPECT_TRUE(shown(s[0], "Menu/LoadingPanel"));

    // The gameplay scene with level number 0: no level shown, the truck at the free-drive start, the
    // countdown's own text.
    EXPECT_EQ(sceneName(s[1]), "GameplayScene");
    EXPECT_EQ(statics(s[1], "MainMenu.levelNo"), 0);
    EXPECT_EQ(text(s[1], "Canvas/Hud/Countdown/LevelTime"), "600");
    EXPECT_TRUE(shown(s[1], "environ"));
    for (int n = 1; n <= 10; ++n) EXPECT_FALSE(shown(s[1], "Level" + std::to_string(n))) << n;
    content::loadLevels();
    const roads::Frame start = content::freeDriveRoute().at(10);
    const eng::Vec3 at = truckAt(s[1]);
    EXPECT_NEAR(at.x, start.position.x, 0.1);
    EXPECT_NEAR(at.z, start.position.z, 0.1);
    EXPECT_EQ(text(s[2], "Canvas/Hud/Countdown/LevelTime"), "598");
    for (int n = 1; n <= 10; ++n) EXPECT_FALSE(shown(s[2], "Truck/Cargo" + std::to_string(n))) << n;

    // The autopilot drives the free road for half a minute; nothing fails.
    EXPECT_FALSE(shown(s[3], "Canvas/LevelFailPanel"));
    EXPECT_EQ(timeScale(s[3]), 1.0);
    EXPECT_GT(content::freeDriveRoute().closestDistance(truckAt(s[3])), 200.0f);

    // The per-level lookups fault, each once and at its moment: the spawn placement at the start, the
    // cargo after its second. Nothing else does.
    std::vector<std::string> errors;
    for (const Json& snap : s)
        for (const std::string& l : logLines(snap))
            if (l.rfind("error: ", 0) == 0) errors.push_back("frame " + snap.at("frame").dump() + ": " + l);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(": error: scene fault in PlayerSpawnsPoint"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("field 'spawnPoints'"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].rfind("frame " + s[1].at("frame").dump(), 0), 0u) << errors[0];
    EXPECT_NE(errors[1].find(": error: scene fault in luggageController"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("field 'samaan'"), std::string::npos) << errors[1];
    EXPECT_EQ(errors[1].rfind("frame " + s[2].at("frame").dump(), 0), 0u) << errors[1];
}

TEST_F(Scenario, EveryLevelIsFinishedByTheAutopilotInsideItsLimitAndOpensTheNext) {
    const std::vector<Json> s = play("all_levels.scn");
    ASSERT_EQ(s.size(), 30u);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const Json& started = s[3 * (n - 1)];
        const Json& ended = s[3 * (n - 1) + 1];
        const Json& menu = s[3 * (n - 1) + 2];
        expectStarted(started, n);
        const int truck = 1 + n % 3;
        EXPECT_TRUE(shown(started, "Truck/Body" + std::to_string(truck))) << truck;

        // Complete, with the cargo on board (a piece touching any ground would have failed the level),
        // inside the limit: the countdown stopped above zero.
        EXPECT_TRUE(shown(ended, "Canvas/LevelCompletePanel"));
        EXPECT_FALSE(shown(ended, "Canvas/LevelFailPanel")) << text(ended, "Canvas/LevelFailPanel/Reason");
        EXPECT_EQ(timeScale(ended), 0.0);
        EXPECT_TRUE(shown(ended, "Truck/Cargo" + std::to_string(n)));
        const double took = gameTime(ended) - gameTime(started);
        const int left = std::stoi(text(ended, "Canvas/Hud/Countdown/LevelTime"));
        EXPECT_GT(left, 0);
        EXPECT_LT(took, kLimits[n - 1]);
        // What the countdown shows beyond the limit less the time taken is 5 s for each timer picked up.
        const double extra = left - (kLimits[n - 1] - took);
        const long timers = std::lround(extra / 5);
        EXPECT_NEAR(extra, 5.0 * static_cast<double>(timers), 1.0);
        EXPECT_GE(timers, 0);
        EXPECT_LE(timers, static_cast<long>(content::level(n).timers.size()));
        std::printf("[ level %d ] complete in %.1f s of %d, truck %d\n", n, took, kLimits[n - 1], truck);

        // The progress stored, and the level panel opening one more level.
        EXPECT_EQ(storedLevels(ended), n + 1);
        EXPECT_EQ(sceneName(menu), "MenuScene");
        EXPECT_TRUE(shown(menu, "Menu/LevelPanel"));
        for (int k = 2; k <= 10; ++k)
            EXPECT_EQ(pressable(menu, "Menu/LevelPanel/Level" + std::to_string(k)), k <= n + 1) << k;
    }
}

TEST_F(Scenario, LevelOneFailsOffTheRoadOnTimeAndByItsCargo) {
    const std::vector<Json> s = play("failures_level1.scn");
    ASSERT_EQ(s.size(), 9u);
    content::loadLevels();
    const float half = content::level(1).width * 0.5f;

    // Off the road, steered by tilting in the tilt scheme (its button shows the next scheme, touch).
    EXPECT_TRUE(shown(s[0], "Canvas/Hud/touchBtn"));
    EXPECT_FALSE(shown(s[0], "Canvas/LevelFailPanel"));
    EXPECT_LT(std::fabs(onRoute(1, s[0]).across), 1.0f);
    expectFailed(s[1], "you didn't follow road, and fell down.");
    {
        // The debug log says what really happened: which part of the truck touched which volume, where.
        const LeftRoad l = leftRoad(s[1]);
        ASSERT_TRUE(l.found) << s[1].at("log").dump();
        EXPECT_EQ(l.count, 1);
        EXPECT_EQ(l.truck, "Truck");
        const std::string part = "(left rail|right rail|bed|cab|bonnet|nose)";
        EXPECT_TRUE(std::regex_match(l.parts, std::regex(part + "( and " + part + ")*"))) << l.parts;
        EXPECT_EQ(l.tag, "ground");
        EXPECT_EQ(l.volume, "ground");
        const OnRoute at = onRoute(1, s[1]);
        EXPECT_NEAR(l.along, at.along, 8.0f);  // a ground piece is at most 12 m long
        EXPECT_NEAR(l.across, std::fabs(at.across), 0.3f);
        EXPECT_EQ(l.side, at.across >= 0 ? "left" : "right");
        EXPECT_FALSE(leftRoad(s[0]).found);
    }
    EXPECT_GT(std::fabs(s[1].at("truck").at("rotation")[1].get<double>() -
                        s[0].at("truck").at("rotation")[1].get<double>()),
              10.0);
    EXPECT_TRUE(adCall(s[1], "interstitial#1 show"));

    // The countdown run out: the panel at "00" with time still running, time stopped 2.1 s later.
    expectStarted(s[2], 1);
    EXPECT_EQ(text(s[3], "Canvas/Hud/Countdown/LevelTime"), "01");
    EXPECT_FALSE(shown(s[3], "Canvas/LevelFailPanel"));
    EXPECT_EQ(text(s[4], "Canvas/Hud/Countdown/LevelTime"), "00");
    EXPECT_TRUE(shown(s[4], "Canvas/LevelFailPanel"));
    EXPECT_EQ(text(s[4], "Canvas/LevelFailPanel/Reason"), "Time has been over.");
    EXPECT_EQ(timeScale(s[4]), 1.0);
    EXPECT_NEAR(gameTime(s[4]) - gameTime(s[2]), 139.5, 0.1);
    EXPECT_TRUE(adCall(s[4], "interstitial#1 isLoaded"));
    EXPECT_EQ(timeScale(s[5]), 1.0);
    expectFailed(s[6], "Time has been over.");
    EXPECT_NEAR(gameTime(s[6]) - gameTime(s[4]), 2.1, 1e-3);

    // The cargo thrown off in a swerve, the truck still on the road.
    expectStarted(s[7], 1);
    expectFailed(s[8], "your luggage has been felled down.");
    EXPECT_LT(std::fabs(onRoute(1, s[8]).across), half);
    EXPECT_GT(s[8].at("truck").at("speed").get<double>(), 5.0);
}

TEST_F(Scenario, TheLaterLevelsFailInTheRiverOnAMineOnAStoneAndInAPond) {
    const std::vector<Json> s = play("failures_hazards.scn");
    ASSERT_EQ(s.size(), 12u);

    // Level 4: over the side of the bridge, into the river.
    expectStarted(s[0], 4);
    EXPECT_GT(truckAt(s[1]).y, 1.8f);  // on the deck, 2 m up
    expectFailed(s[2], "you fell down in water.");
    EXPECT_LT(truckAt(s[2]).y, 1.8f);
    {
        const LeftRoad l = leftRoad(s[2]);
        ASSERT_TRUE(l.found) << s[2].at("log").dump();
        EXPECT_EQ(l.truck, "Truck");
        EXPECT_EQ(l.tag, "water");
        EXPECT_EQ(l.volume, "Water");
        EXPECT_FALSE(l.parts.empty());
        EXPECT_NEAR(l.along, onRoute(4, s[2]).along, 4.0f);  // the river's volumes are 5 m pieces along the road
    }
    EXPECT_TRUE(shown(s[3], "Canvas/LevelCompletePanel"));
    EXPECT_EQ(storedLevels(s[3]), 5);

    // Level 5: in the left lane, past the first mine in the middle one, onto the next: the fire, and the
    // level fails when its two seconds are up.
    const OnRoute lane = onRoute(5, s[4]);
    EXPECT_NEAR(lane.across, 3.0f, 0.2f);
    EXPECT_GT(lane.along, 125.0f);
    EXPECT_FALSE(shown(s[4], "Truck/FireObj"));
    EXPECT_FALSE(shown(s[4], "Canvas/LevelFailPanel"));
    EXPECT_TRUE(shown(s[5], "Truck/FireObj"));
    EXPECT_FALSE(shown(s[5], "Canvas/LevelFailPanel"));
    EXPECT_EQ(timeScale(s[5]), 1.0);
    expectFailed(s[6], "you hitted a mine.");
    EXPECT_LE(gameTime(s[6]) - gameTime(s[5]), 2.0);
    EXPECT_TRUE(shown(s[7], "Canvas/LevelCompletePanel"));
    EXPECT_EQ(storedLevels(s[7]), 6);

    // Level 6: straight into the first stone.
    expectFailed(s[8], "you hitted the Stone.");
    EXPECT_TRUE(shown(s[9], "Canvas/LevelCompletePanel"));
    EXPECT_EQ(storedLevels(s[9]), 7);

    // Level 7: off the road beside the pond, slowly: in the water, not on the ground.
    content::loadLevels();
    const content::WaterArea& pond = content::level(7).water.at(0);
    const OnRoute beside = onRoute(7, s[10]);
    EXPECT_FALSE(shown(s[10], "Canvas/LevelFailPanel"));
    EXPECT_GT(beside.along, pond.at - pond.length * 0.5f);
    EXPECT_LT(std::fabs(beside.across), content::level(7).width * 0.5f);
    EXPECT_LT(s[10].at("truck").at("speed").get<double>(), 8.0);
    expectFailed(s[11], "you fell down in water.");
    EXPECT_GT(onRoute(7, s[11]).across, content::level(7).width * 0.5f);
}

TEST_F(Scenario, TwoRunsOfTheSameScenarioPrintTheSameBytes) {
    for (const char* name : {"road_from_start.scn", "failures_level1.scn"}) {
        SCOPED_TRACE(name);
        const exe::Result a = playRaw(name, "/store");
        const exe::Result b = playRaw(name, "/again");
        EXPECT_FALSE(a.out.empty());
        EXPECT_TRUE(a.out == b.out)
            << "the runs differ from byte "
            << std::distance(a.out.begin(),
                             std::mismatch(a.out.begin(), a.out.end(), b.out.begin(), b.out.end()).first);
    }
}
