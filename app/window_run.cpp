// The windowed run, in order: start-up (the slow parts on threads of their own while the window opens),
// the game's systems and the window's bridges, the frame loop, the figures.
#include "app/window_run.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "app/drivers/driver.hpp"
#include "app/drivers/screen_driver_keys.hpp"
#include "app/game_setup.hpp"
#include "app/input_recorder.hpp"
#include "app/scenario/game_extensions.hpp"
#include "app/scenario/snapshot.hpp"
#include "app/level_run.hpp"
#include "app/stats.hpp"
#include "app/window_look.hpp"
#include "backends/sdl_gl/audio/audio_mixer.hpp"
#include "backends/sdl_gl/bridge/input_bridge.hpp"
#include "backends/sdl_gl/bridge/mixer_backend.hpp"
#include "backends/sdl_gl/bridge/render_bridge.hpp"
#include "backends/sdl_gl/renderer.hpp"
#include "backends/sdl_gl/scene_scale.hpp"
#include "backends/sdl_gl/window.hpp"
#include "content/assets.hpp"
#include "content/levels.hpp"
#include "content/sound/clips.hpp"
#include "game/level/game_play.hpp"
#include "game/state/cross_scene.hpp"
#include "packages/ads/ads_system.hpp"
#include "packages/ads/config.hpp"
#if defined(HR_WEB)
#include <fmt/format.h>

#include "app/scenario/ui_paths.hpp"
#include "backends/sdl_gl/draw_list.hpp"
#include "backends/web/browser.hpp"
#include "packages/vehicle/truck_controller.hpp"
#endif

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: the leak checker can tell a graphics driver's own memory from a leak only while
// the driver is still loaded at exit, so libraries are never unloaded (as in the rendering tests).
extern "C" int dlclose(void*) { return 0; }
#endif

namespace hr {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Work that needs no window, on a thread of its own where there are threads (a page has none: there it
// runs when its result is first asked for).
template <class F>
auto inBackground(F f) {
#if defined(HR_WEB)
    return std::async(std::launch::deferred, std::move(f));
#else
    return std::async(std::launch::async, std::move(f));
#endif
}

// Fills the mixer from the synthesized clips, under the names the game's clip handles carry.
void loadSounds(sdlgl::MixerBackend& backend, const sound::SoundBank& bank) {
    for (std::size_t i = 0; i < sound::kClipCount; ++i) {
        const auto which = static_cast<sound::Clip>(i);
        const sound::Pcm& pcm = bank[which];
        backend.addClip(std::string(sound::clipName(which)), pcm.samples, pcm.rate, pcm.channels);
    }
}

// The sound output for the engine. Sources that began a loop before there was one (a level's hum in its
// first frame) start it now; a one-shot that is over by now is not worth playing late.
void attachSound(eng::Application& app, sdlgl::MixerBackend& backend) {
    eng::audio().setBackend(&backend);
    auto replay = [](eng::Scene& s) {
        s.forEachObject([](eng::GameObject& o) {
            if (!o.activeInHierarchy()) return;
            for (eng::AudioSource* a : o.getComponents<eng::AudioSource>())
                if (a->loop && a->isActiveAndEnabled() && a->isPlaying()) a->Play();
        });
    };
    if (app.hasActiveScene()) replay(app.activeScene());
    replay(app.persistentScene());
}

// libasound prints its own complaints about a missing sound card on stderr, many lines of them, while
// SDL probes it; the mixer says it in one log line, so the library's are silenced.
extern "C" void quietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
void quietAlsa() {
#if defined(HR_WEB)
    return;  // the browser's audio
#endif
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);  // kept open: SDL opens the same library
    if (lib == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler")))
        set(quietAlsaHandler);
}

// The window: first without multisampling and hidden, which is quick; a software renderer (where
// multisampling would cost several times the frame) keeps it and shows it, a GPU gets a window with
// multisampling instead.
std::unique_ptr<sdlgl::Window> openWindow(const WindowRunOptions& o, std::string& error) {
    sdlgl::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fitDisplay = !o.exactSize;
    wo.vsync = o.vsync;
    wo.msaaSamples = 0;
    wo.hidden = true;
    wo.needsDisplay = true;
#if defined(HR_WEB)
    // One canvas, opened once: WebGL 2 (OpenGL ES 3.0) without multisampling, which a phone's browser
    // would pay for on every pixel; the canvas follows the page (SDL sizes it from its CSS size).
    wo.preferGles = true;
    wo.resizable = true;
    wo.hidden = false;
    return sdlgl::Window::open(wo, error);
#endif
    std::unique_ptr<sdlgl::Window> w = sdlgl::Window::open(wo, error);
    if (!w) return nullptr;
    const std::string& d = w->description();
    const bool software = d.find("llvmpipe") != std::string::npos || d.find("softpipe") != std::string::npos ||
                          d.find("SwiftShader") != std::string::npos;
    if (software) {
        SDL_ShowWindow(w->sdlWindow());
        return w;
    }
    w.reset();
    wo.msaaSamples = 4;
    wo.hidden = false;
    return sdlgl::Window::open(wo, error);
}

// One step of --at: a key pressed for one frame, or a screenshot of the frame.
struct AtStep {
    long frame = 0;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    std::string shot;
};

bool parseAt(const std::vector<std::string>& in, std::vector<AtStep>& out, std::string& error) {
    for (const std::string& a : in) {
        const auto colon = a.find(':');
        const std::string n = a.substr(0, colon);
        if (colon == std::string::npos || n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) {
            error = "--at '" + a + "': give it as FRAME:KEY or FRAME:shot:FILE";
            return false;
        }
        AtStep step;
        step.frame = std::stol(n);
        const std::string what = a.substr(colon + 1);
        if (what.rfind("shot:", 0) == 0 && what.size() > 5) {
            step.shot = what.substr(5);
        } else {
            step.key = SDL_GetScancodeFromName(what.c_str());
            if (step.key == SDL_SCANCODE_UNKNOWN) {
                error = "--at '" + a + "': '" + what + "' is no key name SDL knows (Tab, Return, Escape, Left, ...)";
                return false;
            }
        }
        out.push_back(step);
    }
    return true;
}

void pushKey(SDL_Window* w, SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(w);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
}

// A thumb of the screen-only driver going down on the screen or lifting, as a touch screen's driver
// reports it (no mouse event is made from it: those SDL makes itself only for real touches).
// In the page, a touch event on the canvas instead, as the browser sends a finger's: the path a phone's
// touches take, through the page's touch handling into SDL.
void pushTouch(SDL_Window* w, const ScreenDriverKeys::Touch& t) {
#if defined(HR_WEB)
    (void)w;
    web::touchCanvas(t.finger, t.down, t.x, t.y);
#else
    SDL_Event e{};
    e.type = t.down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.type = e.type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = t.finger;
    e.tfinger.x = t.x;
    e.tfinger.y = t.y;
    e.tfinger.pressure = t.down ? 1.0f : 0.0f;
    e.tfinger.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&e);
#endif
}

sdlgl::SceneScaleOptions sceneScaleOptions(const sdlgl::Window& window) {
    sdlgl::SceneScaleOptions so;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window.sdlWindow(), &w, &h);
    window.drawableSize(pw, ph);
    so.minScale = lowestSceneScale(w, pw);
    return so;
}

}  // namespace

float lowestSceneScale(int windowWidth, int drawableWidth) {
    const float least = sdlgl::SceneScaleOptions{}.minScale;
    if (windowWidth <= 0 || drawableWidth <= windowWidth) return least;
    return std::max(least * static_cast<float>(windowWidth) / static_cast<float>(drawableWidth),
                    sdlgl::Renderer::kMinSceneScale);
}

int runWindowed(const WindowRunOptions& o) {
    const auto started = Clock::now();
    // Before anything else, so that a recording that cannot be written stops the run at once; it outlives
    // the application, whose pointer events it hears.
    InputRecorder recorder;
    if (!o.record.empty()) {
        std::string why;
        if (!recorder.open(o.record, why)) {
            std::fprintf(stderr, "haulroad: cannot write the recording '%s': %s\n", o.record.c_str(), why.c_str());
            return 2;
        }
    }
    // A run that stops before it starts leaves no empty recording behind.
    auto dropRecording = [&] {
        if (o.record.empty()) return;
        std::string ignored;
        recorder.finish(ignored);
        std::remove(o.record.c_str());
    };

    // A bad option is the command line's fault (status 2), checked before the display is.
    std::string error;
    std::vector<AtStep> at;
    if (!parseAt(o.at, at, error)) {
        std::fprintf(stderr, "haulroad: %s\n", error.c_str());
        dropRecording();
        return 2;
    }
#if !defined(HR_WEB)
    // Without a display SDL would draw into nothing, and the game would run on unseen: say so at once.
    if (const std::string why = sdlgl::noDisplayReason(); !why.empty()) {
        std::fprintf(stderr, "haulroad: cannot open the window: %s; --headless runs the game without one\n",
                     why.c_str());
        dropRecording();
        return 1;
    }
#endif

    // What takes a while and needs no window: the fonts, the art and the sounds, each on a thread.
    sdlgl::RendererOptions ro;
    ro.sceneProgramsLater = true;  // the splash first; the 3D programs right after its first frame
    auto fonts = inBackground([files = ro.fonts] {
        std::string ignored;  // a failure is baked again, and reported, by Renderer::create
        return sdlgl::FontAtlas::bake(files, ignored);
    });
    content::generateAssetData(true);
    auto art = inBackground([] { (void)content::assets(); });
    auto sounds = inBackground([] { return sound::SoundBank::synthesizeAll(); });

    if (!loadLevelsOrSay()) return 1;

    std::unique_ptr<sdlgl::Window> window = openWindow(o, error);
    if (!window) {
        std::fprintf(stderr, "haulroad: cannot open the window: %s (try --headless)\n", error.c_str());
        return 1;
    }
    std::unique_ptr<sdlgl::Renderer> renderer = sdlgl::Renderer::create(window->isGles(), ro, fonts.get(), error);
    if (!renderer) {
        std::fprintf(stderr, "haulroad: cannot draw in the window: %s\n", error.c_str());
        return 1;
    }

    // The scene's resolution: fixed when asked (and at 1 under --fixed-step, so a frame looks the same on
    // any machine), else adapted to the frame time, from full resolution: lowered only where that buys
    // frame time.
    const bool adaptScale = o.sceneScale <= 0 && !o.fixedStep;
    sdlgl::SceneScaleGovernor governor(sceneScaleOptions(*window), 1.0f);
    renderer->setSceneScale(adaptScale ? governor.scale() : (o.sceneScale > 0 ? o.sceneScale : 1.0f));
    float lowestScale = renderer->sceneScale();
    // --pass-times: each frame's cost by part, kept per frame for their medians.
    const bool passTimes = o.passTimes && o.stats;
    renderer->setPassTiming(passTimes);
    struct PartTimes {
        std::vector<double> ms, samples, calls;
    };
    std::vector<PartTimes> passParts(sdlgl::kPassCount);
    PartTimes gameMs, swapMs;
    double drawCalls = 0, scenePixels = 0, uiPixels = 0, uiLayers = 0;  // summed over the frames, for --stats

    eng::AppConfig cfg = windowedConfig();
    cfg.logEcho = o.stats ? nullptr : stdout;
    cfg.logErrors = stderr;
    cfg.logVerbose = o.verbose && !o.stats;
    eng::Application app(cfg);
    renderer->setLog([&app](std::string_view s) { app.log().error(std::string(s)); });
    GameSetup setup;
    setup.headless = false;
    setup.configFile = o.config;
    art.get();  // the scenes pick their meshes and textures from the art
#if defined(HR_WEB)
    // The store's folder is kept in IndexedDB, and each write copied there at once.
    std::unique_ptr<web::SyncedPrefs> synced;
    setup.wrapStore = [&synced](eng::Prefs& p) -> eng::Prefs* {
        synced = std::make_unique<web::SyncedPrefs>(p);
        return synced.get();
    };
    setup.platform = web::wirePlatform;
    auto store = openStoreAndSetUp(app, o.dataDir.empty() ? web::kStoreDir : o.dataDir, setup);
#else
    auto store = openStoreAndSetUp(app, o.dataDir, setup);
#endif
    if (!store) return 1;
    // Here the player closes a full-screen ad with its close button; it never closes by itself.
    if (auto* ads = app.system<ads::AdsSystem>()) ads->networks().setCloseAfterFrames(0);

    // The sound device opens once the first frame is up (see below): without one, SDL takes a tenth of a
    // second to give up, which the first frame need not wait for.
    std::unique_ptr<sdlgl::AudioMixer> mixer;
    std::unique_ptr<sdlgl::MixerBackend> sound;
    struct Detach {
        eng::Application& app;
        ~Detach() {
            // The sources let go of their voices while the mixer is still there.
            if (auto* a = app.system<eng::AudioSystem>()) a->setBackend(nullptr);
        }
    } detach{app};

    auto& bridge = app.addSystem<sdlgl::RenderBridge>(*window, *renderer, gameLook());
    sdlgl::InputOptions io;
    io.laneLeftBinding = "ChangeLane.LeftBtn";
    io.laneRightBinding = "ChangeLane.RightBtn";
    // P and Start resume on the pause panel as they paused: of each key's buttons only one is there to press.
    io.shortcuts = {{SDL_SCANCODE_P, "GamePlay.Pause"},
                    {SDL_SCANCODE_P, "GamePlay.Resume"},
                    {SDL_SCANCODE_C, "CamChange.ChangeCam"},
                    {SDL_SCANCODE_F, "FailureReplay.Skip"}};
    io.padShortcuts = {{SDL_CONTROLLER_BUTTON_START, "GamePlay.Pause"},
                       {SDL_CONTROLLER_BUTTON_START, "GamePlay.Resume"},
                       {SDL_CONTROLLER_BUTTON_Y, "CamChange.ChangeCam"}};
    sdlgl::InputBridge input(io);
    input.openDevices();
    input.driving = arrowsDrive;
    input.onFocusLost = [&recorder, &o](eng::Application& a) {
        if (!o.record.empty()) recorder.focusLost();
        pauseForFocusLoss(a);
    };
    input.adCloseButton = adCloseButtonOf;
    input.sideStep = showcaseStep;
#if defined(HR_WEB)
    input.deviceTilt = web::deviceTiltX;
    web::setButtonLocator([&app, &window](const std::string& name) -> std::string {
        const scenario::ButtonMatch m = scenario::findButton(app, name);
        const auto* r = m.button != nullptr && m.shown ? m.button->gameObject().getComponent<eng::UiRect>() : nullptr;
        if (r == nullptr) return "null";
        int w = 0, h = 0;
        SDL_GetWindowSize(window->sdlWindow(), &w, &h);
        const eng::Vec2 c = sdlgl::uiViewport(w, h).toWindow(r->screenRect().center());
        return fmt::format(R"({{"x":{},"y":{},"pressable":{},"held":{}}})", c.x, c.y,
                           m.button->interactable && m.button->isActiveAndEnabled(), m.button->held);
    });
    web::setTruckReader([&app]() -> std::string {
        eng::GameObject* t = app.hasActiveScene() ? app.activeScene().find("Truck") : nullptr;
        const auto* c = t != nullptr ? t->getComponent<vehicle::TruckController>() : nullptr;
        if (c == nullptr || !t->activeInHierarchy()) return "null";
        const eng::Vec3 f = t->transform().forward();
        return fmt::format(R"({{"heading":{},"speed":{}}})", std::atan2(f.x, f.z) * eng::kRadToDeg, c->speed());
    });
#endif

    RunStats stats;
    LevelResult result(o.level);
    const std::unique_ptr<Driver> driver = makeDriver(o.driver);
    std::optional<ScreenDriverKeys> screen;
    if (o.screenDriver) screen.emplace(o.seed, o.verbose && !o.stats);
    startRun(app, o.level, o.truck, result);
    if (!o.record.empty()) recorder.begin(app, o.level, o.truck);
    stats.load(app.lastLoadSeconds());
    std::size_t loads = app.sceneLoads();

    bool soundsLoaded = false;
    double firstFrameMs = -1;
    double menuMegabytes = -1;
    long menuFrames = 0;
    long menuRun = 0;  // frames in a row with the menu the active scene
    long afterResult = -1;  // frames drawn since the level's end, in a demo
    auto last = Clock::now();
    long frame = 0;
    std::optional<eng::ImageData> lastPixels;  // the last frame's, when an --at shot took it first
    int failed = 0;                            // the run's status when a frame ends it with an error
    // One frame; false when the run is over.
    auto step = [&]() -> bool {
        if (o.frames >= 0 && frame >= o.frames) return false;
        const auto t0 = Clock::now();
        if (o.beforeFrame) o.beforeFrame(app, frame);
        bool shotNow = false;
        for (const AtStep& a : at) {
            if (a.key != SDL_SCANCODE_UNKNOWN && a.frame == frame) pushKey(window->sdlWindow(), a.key, true);
            if (a.key != SDL_SCANCODE_UNKNOWN && a.frame + 1 == frame) pushKey(window->sdlWindow(), a.key, false);
            if (!a.shot.empty() && a.frame == frame) shotNow = true;
        }
        // The screen-only driver's clock: the frames' fixed step, or the real time since the first frame.
        const double clock = o.fixedStep ? static_cast<double>(frame) / 60.0 : std::chrono::duration<double>(t0 - started).count();
        // Its thumbs touch before the window's events are taken, so they arrive with them.
        if (screen && o.screenTouch)
            for (const ScreenDriverKeys::Touch& t : screen->touchesAt(clock)) pushTouch(window->sdlWindow(), t);
        bool open = true;
        open = window->pumpEvents([&](const SDL_Event& e) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window->sdlWindow(), &w, &h);
            input.handle(e, app, w, h);
        });
        if (!open) return false;
        {
            // The UI lays itself out on the window's own shape, from this frame's presses on.
            int w = 0, h = 0;
            window->drawableSize(w, h);
            if (w > 0 && h > 0) eng::ui().setScreen(eng::UiSystem::screenOfWindow(w, h));
        }
        const double dt = std::chrono::duration<double>(t0 - last).count();
        last = t0;
        input.beforeFrame(app, dt);
        if (driver) driver->beforeFrame(app);  // after the window's keys: its own keys are what count
        if (screen && !o.screenTouch) screen->beforeFrame(app, clock, dt);
        const bool driverLooks = screen && screen->wantsFrame(clock);
        const bool lastShot = !o.screenshot.empty() && o.frames >= 0 && frame == o.frames - 1;
        if (lastShot || shotNow || driverLooks) bridge.requestCapture();
        // The clocks hold a long frame, and the first frames of each scene, to a short step (windowedConfig);
        // a recording writes the step the game really ran.
        const double step = app.frameDeltaFor(o.fixedStep ? 1.0 / 60.0 : dt);
        if (!o.record.empty()) recorder.beforeFrame(app, step);
        const auto beforeFrame = Clock::now();
        app.frame(step);
        const auto beforeSwap = Clock::now();
        if (!o.record.empty()) recorder.afterFrame(app);
        window->swap();
        if (passTimes) {
            const sdlgl::FrameStats& fs = renderer->lastFrame();
            for (int p = 0; p < sdlgl::kPassCount; ++p) {
                const sdlgl::PassCost& c = fs.passes[static_cast<std::size_t>(p)];
                PartTimes& t = passParts[static_cast<std::size_t>(p)];
                if (fs.samplesCounted) {
                    t.samples.push_back(static_cast<double>(c.samples));
                } else {
                    t.ms.push_back(c.ms);
                    t.calls.push_back(c.drawCalls);
                }
            }
            // The drawing was finished within the frame, so the swap is the presenting alone.
            if (!fs.samplesCounted) {
                gameMs.ms.push_back(std::chrono::duration<double, std::milli>(beforeSwap - beforeFrame).count() - fs.drawMs);
                swapMs.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - beforeSwap).count());
            }
        }
        // The frame as drawn, the interface over the scene: all the screen-only driver sees.
        std::optional<eng::ImageData> pixels;
        if (shotNow || driverLooks) pixels = bridge.takeCapture();
        if (driverLooks && pixels) screen->see(*pixels, clock);
        if (lastShot && driverLooks && !shotNow) lastPixels = std::move(pixels);
        if (shotNow) {
            for (const AtStep& a : at)
                if (!a.shot.empty() && a.frame == frame && (!pixels || !sdlgl::writePng(a.shot, *pixels, error))) {
                    std::fprintf(stderr, "haulroad: cannot write the screenshot '%s': %s\n", a.shot.c_str(),
                                 pixels ? error.c_str() : "nothing was drawn");
                    failed = 1;
                    return false;
                }
            if (lastShot) lastPixels = std::move(pixels);
        }
        if (firstFrameMs < 0) {
            firstFrameMs = msSince(started);
#if defined(HR_WEB)
            web::firstFrameDrawn();
#endif
        }
#if defined(HR_WEB)
        // The browser draws after the frame returns, in another process: what a frame costs shows as the
        // time from one frame's start to the next (the first frame has none yet).
        const double frameSeconds = frame == 0 ? std::chrono::duration<double>(Clock::now() - t0).count() : dt;
#else
        const double frameSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
#endif
        stats.frame(frameSeconds);
        {
            const sdlgl::FrameStats& fs = renderer->lastFrame();
            drawCalls += static_cast<double>(fs.drawCalls);
            scenePixels += static_cast<double>(fs.scenePixels);
            uiPixels += static_cast<double>(fs.uiPixelsRedrawn);
            uiLayers += static_cast<double>(fs.uiLayerPixels);
        }
        if (adaptScale) {
            renderer->setSceneScale(governor.frame(frameSeconds));
            lowestScale = std::min(lowestScale, renderer->sceneScale());
        }
#if defined(HR_WEB)
        web::sceneScaleNow(renderer->sceneScale());
#endif

        if (frame == 0 && !renderer->finishSetup(error)) {
            std::fprintf(stderr, "haulroad: cannot draw in the window: %s\n", error.c_str());
            failed = 1;
            return false;
        }
        if (!mixer) {
            quietAlsa();
            mixer = std::make_unique<sdlgl::AudioMixer>(app.log());
            sound = std::make_unique<sdlgl::MixerBackend>(*mixer);
            attachSound(app, *sound);
        }
        // (A deferred job, in a page, is ready whenever it is asked for.)
        if (!soundsLoaded && sounds.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) {
            loadSounds(*sound, sounds.get());
            soundsLoaded = true;
        }
        if (app.sceneLoads() != loads) {
            loads = app.sceneLoads();
            stats.load(app.lastLoadSeconds());
        }
        // The menu's memory, once it has drawn for a second and settled.
        if (app.activeSceneIndex() == scenes::MenuScene && menuMegabytes < 0 && ++menuFrames == 60)
            menuMegabytes = RunStats::residentMegabytes();
        // The menu's own frame times, from its tenth frame on (the first ones upload its art).
        menuRun = app.activeSceneIndex() == scenes::MenuScene ? menuRun + 1 : 0;
        if (menuRun > 10) stats.menuFrame(frameSeconds);
        if (o.level > 0) {
            if (auto line = result.check(app)) {
                std::fprintf(stdout, "%s\n", line->c_str());
                std::fflush(stdout);
                if (driver || screen) afterResult = 0;
            }
        }
        // The demo shows its result panel for a moment, then ends.
        if (afterResult >= 0 && ++afterResult > 90) return false;
        if (app.quitRequested()) return false;
        ++frame;
        return true;
    };
#if defined(HR_WEB)
    // In a page the browser calls each frame. When the run is over (a quit, a demo's end) the canvas keeps
    // its last frame until the tab closes.
    if (o.frames < 0) web::runFrames(step);
#endif
    while (step()) {
    }
    // A level run always says how the level went, a run stopped before its end too.
    if (o.level > 0 && !result.ended()) {
        std::fprintf(stdout, "%s\n", result.unfinishedLine().c_str());
        std::fflush(stdout);
    }
    if (failed != 0) return failed;
    if (!o.screenshot.empty()) {
        std::optional<eng::ImageData> shot = lastPixels ? std::move(lastPixels) : bridge.takeCapture();
        if (!shot) {
            // The run ended before the frame asked for: the last frame drawn, drawn again.
            bridge.requestCapture();
            bridge.draw(app);
            shot = bridge.takeCapture();
        }
        if (!shot || !sdlgl::writePng(o.screenshot, *shot, error)) {
            std::fprintf(stderr, "haulroad: cannot write the screenshot '%s': %s\n", o.screenshot.c_str(),
                         shot ? error.c_str() : "nothing was drawn");
            return 1;
        }
    }
    if (!o.record.empty()) {
        scenario::LogTail tail;
        const scenario::Extensions ext = scenario::gameExtensions();
        recorder.end(scenario::takeSnapshot(app, 1, ext.contributors(), tail)
                         .dump(-1, ' ', false, scenario::Json::error_handler_t::replace));
        std::string why;
        if (!recorder.finish(why)) {
            std::fprintf(stderr, "haulroad: %s\n", why.c_str());
            return 1;
        }
        std::fprintf(stderr, "haulroad: recorded %ld frames in '%s'\n", recorder.framesRecorded(), o.record.c_str());
    }
    if (o.stats) {
        stats.set("first_frame_ms", firstFrameMs);
        if (menuMegabytes >= 0) stats.set("menu_memory_mb", menuMegabytes);
        stats.set("game_seconds", app.time().time);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window->sdlWindow(), &ww, &wh);
        stats.set("window_width", ww);
        stats.set("window_height", wh);
        stats.set("display_usable_width", window->displayWidth());
        stats.set("display_usable_height", window->displayHeight());
        stats.set("scene_scale_last", renderer->sceneScale());
        stats.set("scene_scale_lowest", lowestScale);
        // Counts that do not depend on how busy the machine is, per frame drawn.
        const double frames = std::max<double>(static_cast<double>(frame), 1);
        stats.set("draw_calls_mean", drawCalls / frames);
        stats.set("scene_pixels_mean", scenePixels / frames);
        stats.set("ui_pixels_redrawn_mean", uiPixels / frames);
        stats.set("ui_layer_pixels_mean", uiLayers / frames);
        if (passTimes) {
            auto median = [](std::vector<double> v) {
                if (v.empty()) return 0.0;
                std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
                return v[v.size() / 2];
            };
            auto mean = [](const std::vector<double>& v) {
                double sum = 0;
                for (double x : v) sum += x;
                return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
            };
            for (int p = 0; p < sdlgl::kPassCount; ++p) {
                const PartTimes& t = passParts[static_cast<std::size_t>(p)];
                const std::string name = std::string("pass_") + sdlgl::passName(static_cast<sdlgl::Pass>(p));
                stats.set(name + "_ms_median", median(t.ms));
                stats.set(name + "_ms_mean", mean(t.ms));
                stats.set(name + "_samples_median", median(t.samples));
                stats.set(name + "_calls_median", median(t.calls));
            }
            stats.set("pass_game_ms_median", median(gameMs.ms));
            stats.set("pass_game_ms_mean", mean(gameMs.ms));
            stats.set("pass_swap_ms_median", median(swapMs.ms));
            stats.set("pass_swap_ms_mean", mean(swapMs.ms));
        }
        std::fprintf(stderr, "haulroad: drawn with %s\n", window->description().c_str());
        stats.print(stdout);
    }
    std::fflush(stdout);
    if (o.level > 0 && (driver || screen)) return result.completed() ? 0 : 3;
    return app.exitStatus();
}

}  // namespace hr
