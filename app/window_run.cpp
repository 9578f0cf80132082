// The windowed run, in order: start-up (the slow parts on threads of their own while the window opens),
// the game's systems and the window's bridges, the frame loop, the figures.
#include "app/window_run.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>

#include "app/autopilot.hpp"
#include "app/game_setup.hpp"
#include "app/level_run.hpp"
#include "app/stats.hpp"
#include "app/window_look.hpp"
#include "backends/sdl_gl/audio/audio_mixer.hpp"
#include "backends/sdl_gl/bridge/input_bridge.hpp"
#include "backends/sdl_gl/bridge/mixer_backend.hpp"
#include "backends/sdl_gl/bridge/render_bridge.hpp"
#include "backends/sdl_gl/renderer.hpp"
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

// Resident memory now, in megabytes.
double residentMegabytes() {
#if defined(HR_WEB)
    return web::heapMegabytes();
#endif
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    if (n != 2) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

GamePlay* findGamePlay(eng::Scene& s) {
    GamePlay* found = nullptr;
    s.forEachObject([&](eng::GameObject& o) {
        if (found == nullptr && o.activeInHierarchy())
            if (auto* g = o.getComponent<GamePlay>(); g != nullptr && g->isActiveAndEnabled()) found = g;
    });
    return found;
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
    wo.vsync = o.vsync;
    wo.msaaSamples = 0;
    wo.hidden = true;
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

}  // namespace

bool pauseForFocusLoss(eng::Application& app) {
    if (!app.hasActiveScene() || app.activeSceneIndex() != scenes::GameplayScene || app.timeScale() <= 0) return false;
    if (auto* ads = app.system<ads::AdsSystem>(); ads != nullptr && ads->fullScreenUp()) return false;
    GamePlay* gp = findGamePlay(app.activeScene());
    if (gp == nullptr) return false;
    // The pause button itself must be one a pointer could press now, so covered controls stay covered.
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui == nullptr) return false;
    bool reachable = false;
    app.activeScene().forEachObject([&](eng::GameObject& o) {
        if (reachable || !o.activeInHierarchy()) return;
        auto* b = o.getComponent<eng::Button>();
        if (b == nullptr || b->binding != "GamePlay.Pause" || !b->interactable || !b->isActiveAndEnabled()) return;
        const auto* r = o.getComponent<eng::UiRect>();
        reachable = r != nullptr && ui->hitTest(app, r->screenRect().center()).button == b;
    });
    if (!reachable) return false;
    // The pause's last step asks for an interstitial; a focus loss is no press of the button, so for this
    // one call the step does nothing. The game's wiring is put back whatever the call does.
    auto request = std::move(gp->requestInterstitial);
    gp->requestInterstitial = [] {};
    const bool ok = app.guard(gp, "focus lost", [gp] { gp->Pause(); });
    gp->requestInterstitial = std::move(request);
    return ok && app.timeScale() == 0;
}

int runWindowed(const WindowRunOptions& o) {
    const auto started = Clock::now();

    // What takes a while and needs no window: the fonts, the art and the sounds, each on a thread.
    sdlgl::RendererOptions ro;
    auto fonts = inBackground([files = ro.fonts] {
        std::string ignored;  // a failure is baked again, and reported, by Renderer::create
        return sdlgl::FontAtlas::bake(files, ignored);
    });
    content::generateAssetData(true);
    auto art = inBackground([] { (void)content::assets(); });
    auto sounds = inBackground([] { return sound::SoundBank::synthesizeAll(); });

#if defined(HR_WEB)
    content::setLevelsDir(web::kLevelsDir);  // packed into the page
#endif
    if (!loadLevelsOrSay()) return 1;

    std::string error;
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

    eng::AppConfig cfg;
    cfg.logEcho = o.stats ? nullptr : stdout;
    eng::Application app(cfg);
    renderer->setLog([&app](std::string_view s) { app.log().error(std::string(s)); });
#if defined(HR_WEB)
    auto store = openStore(o.dataDir.empty() ? web::kStoreDir : o.dataDir, app.log(), error);
#else
    auto store = openStore(o.dataDir, app.log(), error);
#endif
    if (!store) {
        std::fprintf(stderr, "haulroad: the settings store: %s\n", error.c_str());
        return 1;
    }
    GameSetup setup;
    setup.headless = false;
    setup.store = store.get();
#if defined(HR_WEB)
    web::SyncedPrefs synced(*store);
    setup.store = &synced;
    setup.platform = web::wirePlatform;
#endif
    setup.configFile = o.config;
    art.get();  // the scenes pick their meshes and textures from the art
    try {
        setupGame(app, setup);
    } catch (const ads::ConfigError& e) {
        std::fprintf(stderr, "haulroad: %s\n", e.what());
        return 1;
    }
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
    io.shortcuts = {{SDL_SCANCODE_P, "GamePlay.Pause"}, {SDL_SCANCODE_C, "CamChange.ChangeCam"}};
    sdlgl::InputBridge input(io);
    input.openDevices();
    input.driving = arrowsDrive;
    input.onFocusLost = [](eng::Application& a) { pauseForFocusLoss(a); };
    input.adCloseButton = adCloseButtonOf;
#if defined(HR_WEB)
    input.deviceTilt = web::deviceTiltX;
    web::setButtonLocator([&app, &window](const std::string& name) -> std::string {
        const scenario::ButtonMatch m = scenario::findButton(app, name);
        const auto* r = m.button != nullptr && m.shown ? m.button->gameObject().getComponent<eng::UiRect>() : nullptr;
        if (r == nullptr) return "null";
        int w = 0, h = 0;
        SDL_GetWindowSize(window->sdlWindow(), &w, &h);
        const eng::Vec2 c = sdlgl::uiViewport(w, h).toWindow(r->screenRect().center());
        return fmt::format(R"({{"x":{},"y":{},"pressable":{}}})", c.x, c.y,
                           m.button->interactable && m.button->isActiveAndEnabled());
    });
#endif

    RunStats stats;
    LevelResult result(o.level);
    Autopilot pilot;
    startRun(app, o.level, o.truck, result);
    stats.load(app.lastLoadSeconds());
    std::size_t loads = app.sceneLoads();

    bool soundsLoaded = false;
    double firstFrameMs = -1;
    double menuMegabytes = -1;
    long menuFrames = 0;
    long afterResult = -1;  // frames drawn since the level's end, in a demo
    auto last = Clock::now();
    long frame = 0;
    // One frame; false when the run is over.
    auto step = [&]() -> bool {
        if (o.frames >= 0 && frame >= o.frames) return false;
        const auto t0 = Clock::now();
        bool open = true;
        open = window->pumpEvents([&](const SDL_Event& e) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window->sdlWindow(), &w, &h);
            input.handle(e, app, w, h);
        });
        if (!open) return false;
        const double dt = std::chrono::duration<double>(t0 - last).count();
        last = t0;
        input.beforeFrame(app, dt);
        bridge.builder().setFocus(input.focus());
        if (o.autopilot) pilot.beforeFrame(app);
        if (!o.screenshot.empty() && o.frames >= 0 && frame == o.frames - 1) bridge.requestCapture();
        app.frame(frame == 0 || o.fixedStep ? 1.0 / 60.0 : dt);
        window->swap();
        if (firstFrameMs < 0) {
            firstFrameMs = msSince(started);
#if defined(HR_WEB)
            web::firstFrameDrawn();
#endif
        }
        stats.frame(std::chrono::duration<double>(Clock::now() - t0).count());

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
            menuMegabytes = residentMegabytes();
        if (o.level > 0) {
            if (auto line = result.check(app)) {
                std::fprintf(stdout, "%s\n", line->c_str());
                std::fflush(stdout);
                if (o.autopilot) afterResult = 0;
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
    if (!o.screenshot.empty()) {
        std::optional<eng::ImageData> shot = bridge.takeCapture();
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
    if (o.stats) {
        stats.set("first_frame_ms", firstFrameMs);
        if (menuMegabytes >= 0) stats.set("menu_memory_mb", menuMegabytes);
        stats.set("game_seconds", app.time().time);
        std::fprintf(stderr, "haulroad: drawn with %s\n", window->description().c_str());
        stats.print(stdout);
    }
    std::fflush(stdout);
    if (o.level > 0 && o.autopilot) return result.completed() ? 0 : 3;
    return app.exitStatus();
}

}  // namespace hr
