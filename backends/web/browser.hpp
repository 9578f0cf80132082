#pragma once
// The browser's side of the platform, for the game built with emscripten: links in a new tab, reachability
// from the browser, the settings store on the browser's durable storage, the device's tilt, the frame loop.
// Under node (the headless runs) only the libc gaps matter; nothing here is called there.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/application.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/services.hpp"

namespace web {

// Where the settings store lives in the page: a folder of emscripten's file system kept in IndexedDB. The
// page fills it from IndexedDB before the game starts (pre.js).
inline constexpr const char* kStoreDir = "/data";
// The program's folder: the page's root, where its files are packed ("" for "/"), or haulroad.js's folder
// under node.
std::string programDir();

// Links open in a new tab (http and https only, as everywhere); reachability is the browser's own.
void wirePlatform(eng::Application& app, eng::PlatformServices& services);

// The store with every write copied to IndexedDB at once, so a finished level survives a reload or a
// closed tab. A copy asked for while one is on its way follows it.
class SyncedPrefs : public eng::Prefs {
public:
    explicit SyncedPrefs(eng::Prefs& to) : to_(to) {}
    int getInt(const std::string& k, int d) override { return to_.getInt(k, d); }
    void setInt(const std::string& k, int v) override;
    bool hasKey(const std::string& k) override { return to_.hasKey(k); }

private:
    eng::Prefs& to_;
};

// The device's tilt across the screen in g (x of the game's accelerometer), from the page's orientation
// events; nothing when the device sends none or the player refused them.
std::optional<float> deviceTiltX();

// The page's heap, in megabytes (what the tab holds for the game).
double heapMegabytes();

// Runs frame once per browser frame until it returns false; does not return to the caller (the page keeps
// the program's state alive between frames).
[[noreturn]] void runFrames(std::function<bool()> frame);

// Tells the page the first frame is up (it drops its loading note and keeps the time for the figures).
void firstFrameDrawn();
// The 3D scene's resolution scale now, for the page's tests and figures (Module.hrSceneScale).
void sceneScaleNow(float scale);

// What the page's tests ask of the running game: where a button (found as a scenario's `press NAME` finds
// it) is on the page, in CSS pixels, and whether it takes a press: {"x":..,"y":..,"pressable":..}, or
// null when none is shown; "held" while a pointer holds it. Read through Module.hrButton(name) (pre.js); it
// presses nothing.
void setButtonLocator(std::function<std::string(const std::string& name)> locate);
// And how the truck goes, in a level: {"heading":degrees about up,"speed":m/s}, or null. Module.hrTruck().
void setTruckReader(std::function<std::string()> read);

// A finger going down on the canvas or lifting, dispatched as the browser's own touch event on it (x, y in
// fractions of the canvas from its top-left corner): for a driver that plays the page by touch.
void touchCanvas(int finger, bool down, float x, float y);

// Query flags of the page's address (?autopilot, ?level=1), for demos and the browser test.
std::string pageQuery();

}  // namespace web
