#include "backends/web/browser.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/stack.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/platform/links.hpp"
#include "engine/text/text.hpp"

// ---- JavaScript --------------------------------------------------------------------------------------------

// noopener: the store page gets no handle on the game's tab.
EM_JS(int, hr_web_open_tab, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return w === null ? 0 : 1;
});

EM_JS(int, hr_web_online, (), { return navigator.onLine ? 1 : 0; });

EM_JS(void, hr_web_sync_store, (), {
    if (Module.hrSyncing) {
        Module.hrSyncAgain = true;
        return;
    }
    Module.hrSyncing = true;
    var done = function(err) {
        if (err) console.warn("haulroad: the settings could not be saved in the browser: " + err);
        Module.hrSyncing = false;
        if (Module.hrSyncAgain) {
            Module.hrSyncAgain = false;
            _hr_web_sync_again();
        }
    };
    FS.syncfs(false, done);
});

// NaN when there is no tilt (see pre.js, which listens to the orientation events).
EM_JS(double, hr_web_tilt, (), {
    return typeof Module.hrTiltX === "number" ? Module.hrTiltX : NaN;
});

EM_JS(char*, hr_web_program_dir, (), {
    var d = "";
    if (typeof process !== "undefined" && process.argv && process.argv.length > 1) {
        var p = require("path");
        d = p.dirname(p.resolve(process.argv[1]));
    }
    var n = lengthBytesUTF8(d) + 1;
    var s = _malloc(n);
    stringToUTF8(d, s, n);
    return s;
});

EM_JS(double, hr_web_heap_mb, (), { return HEAP8.length / (1024 * 1024); });

EM_JS(char*, hr_web_query, (), {
    var q = location.search || "";
    var n = lengthBytesUTF8(q) + 1;
    var p = _malloc(n);
    stringToUTF8(q, p, n);
    return p;
});

EM_JS(void, hr_web_first_frame, (), {
    if (Module.hrFirstFrame) Module.hrFirstFrame();
});

EM_JS(void, hr_web_scene_scale, (float scale), { Module.hrSceneScale = scale; });

// A touch on the canvas as the browser delivers a finger's: a touchstart or touchend event with every
// finger still down in `touches` and this one in `changedTouches`, at client coordinates. The page's own
// touch handling (emscripten's, then SDL's) takes it from there.
EM_JS(void, hr_web_touch_canvas, (int finger, int down, float x, float y), {
    var c = Module.canvas;
    if (!c || typeof Touch === "undefined" || typeof TouchEvent === "undefined") return;
    var r = c.getBoundingClientRect();
    var cx = r.left + x * r.width, cy = r.top + y * r.height;
    var t = new Touch({identifier: finger, target: c, clientX: cx, clientY: cy, pageX: cx + window.scrollX,
                       pageY: cy + window.scrollY, screenX: cx, screenY: cy, force: down ? 1 : 0});
    var held = Module.hrDriverTouches = Module.hrDriverTouches || {};
    if (down) held[finger] = t; else delete held[finger];
    var all = Object.keys(held).map(function (k) { return held[k]; });
    c.dispatchEvent(new TouchEvent(down ? "touchstart" : "touchend", {touches: all, targetTouches: all,
        changedTouches: [t], bubbles: true, cancelable: true}));
});

EM_JS(void, hr_web_keep_stack, (std::uintptr_t sp), { Module.hrLiveStack = sp; });

extern "C" EMSCRIPTEN_KEEPALIVE void hr_web_sync_again() { hr_web_sync_store(); }

namespace {
std::function<std::string(const std::string&)> g_locate;
std::function<std::string()> g_truck;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* hr_web_button(const char* name) {
    static std::string answer;
    answer = g_locate ? g_locate(name) : "null";
    return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* hr_web_truck() {
    static std::string answer;
    answer = g_truck ? g_truck() : "null";
    return answer.c_str();
}

namespace web {

namespace {

class TabLinkOpener final : public eng::LinkOpener {
public:
    using eng::LinkOpener::LinkOpener;

protected:
    bool launch(const std::string& url) override {
        if (hr_web_open_tab(url.c_str()) != 0) return true;
        log().errorf("the browser did not open the link {} (a pop-up blocker?)", eng::quoteForLog(url));
        return false;
    }
};

std::function<bool()>* g_frame = nullptr;

void frameThunk() {
    if (!(*g_frame)()) emscripten_cancel_main_loop();
}

}  // namespace

void wirePlatform(eng::Application& app, eng::PlatformServices& services) {
    auto opener = std::make_shared<TabLinkOpener>(app.log());
    services.opener = [opener](const std::string& url) { return opener->openLink(url); };
    services.reachable = [] { return hr_web_online() != 0; };
}

void SyncedPrefs::setInt(const std::string& k, int v) {
    to_.setInt(k, v);
    hr_web_sync_store();
}

std::optional<float> deviceTiltX() {
    const double t = hr_web_tilt();
    if (std::isnan(t)) return std::nullopt;
    return static_cast<float>(t);
}

void setButtonLocator(std::function<std::string(const std::string&)> locate) { g_locate = std::move(locate); }

void setTruckReader(std::function<std::string()> read) { g_truck = std::move(read); }

void firstFrameDrawn() { hr_web_first_frame(); }

void sceneScaleNow(float scale) { hr_web_scene_scale(scale); }

double heapMegabytes() { return hr_web_heap_mb(); }

void runFrames(std::function<bool()> frame) {
    g_frame = new std::function<bool()>(std::move(frame));  // lives as long as the page
    // The run's state lives in the frames of the callers, which the browser's frames keep using. Going
    // back to the browser unwinds them with a JavaScript exception, and every C++ frame with a clean-up
    // it passes sets the stack pointer back above itself. So the page puts the stack pointer back here
    // once main has returned (pre.js), before anything else runs: later calls into the program stay below
    // the live frames instead of writing over them.
    hr_web_keep_stack(emscripten_stack_get_current());
    // 0 frames a second: the browser's own frame rate (requestAnimationFrame); true: never returns.
    emscripten_set_main_loop(frameThunk, 0, true);
    std::abort();  // not reached
}

std::string programDir() {
    char* d = hr_web_program_dir();
    std::string s(d);
    std::free(d);
    return s;
}

std::string pageQuery() {
    char* q = hr_web_query();
    std::string s(q);
    std::free(q);
    return s;
}

void touchCanvas(int finger, bool down, float x, float y) {
    hr_web_touch_canvas(finger, down ? 1 : 0, x, y);
}

}  // namespace web
