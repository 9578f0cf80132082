#pragma once
// One run of the program: the clocks, the scenes, the lifecycle, the systems (physics, input, UI, audio,
// ads) and every piece of process state a new run resets. Tests start a fresh Application per case.
//
// A frame, in order: systems' frame begin (the clocks have advanced); pending start-ups; systems' fixed steps (physics, with contact notifications);
// systems' input (button presses); per-frame updates; routines and delayed calls that are due; the GUI
// pass; systems after the GUI pass (ad events); drawing; then the end of the frame: destroyed objects are
// freed and a requested scene load happens.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/base/clock.hpp"
#include "engine/base/log.hpp"
#include "engine/base/system.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/time/routine.hpp"

namespace eng {

struct AppConfig {
    std::size_t logCapacity = 4096;
    std::FILE* logEcho = nullptr;    // print info lines as they come
    std::FILE* logErrors = nullptr;  // print error lines as they come (standard error)
    bool logVerbose = false;         // print the chatter too
    // The longest step one frame advances the clocks. A longer frame (a stall, a window being dragged, a
    // busy machine) runs the game slower for that frame instead of skipping ahead, so a countdown loses
    // at most this to any one hitch. The windowed run takes a tenth of a second (hr::windowedConfig).
    double maxFrameDelta = 1.0 / 3.0;
    // In a window the first frames of a freshly loaded scene take the time of the load itself and of the
    // first drawing of the new scene (its art going to the screen), no time of play: so many frames after
    // each load advance the clocks at most loadFrameDelta each, and a level starts its countdown at its
    // full limit however long the load took. 0 (runs at a fixed frame time, tests): no such frames.
    int loadFrames = 0;
    double loadFrameDelta = 1.0 / 60.0;
};

// A load in the background: nothing of the scene exists until it activates, at the end of the frame in
// which it is both complete and allowed.
class AsyncLoad {
public:
    bool allowSceneActivation = false;
    bool isDone() const { return done_; }
    // 0 to 0.9 while loading, 0.9 while waiting for activation, 1 when done (the usual convention).
    float progress() const;
    int buildIndex() const { return index_; }

private:
    friend class Application;
    explicit AsyncLoad(int index) : index_(index) {}
    int index_;
    int framesLeft_ = 3;
    bool done_ = false;
    bool dropped_ = false;
};

// A lookup of a service (eng::ui(), eng::input(), ...) that this application has not installed.
class MissingService : public std::logic_error {
public:
    explicit MissingService(const char* lookup)
        : std::logic_error(std::string(lookup) + ": that service is not installed in this application (a run " +
                           "installs its systems before its first scene)") {}
};

enum class ContactKind : std::uint8_t { TriggerEnter, TriggerStay, CollisionEnter };

// Reset hooks for the game's cross-scene statics; each new Application runs all of them.
class StaticReset {
public:
    explicit StaticReset(void (*reset)());
    static void runAll();
};

class Application final : private RoutineHost {
public:
    explicit Application(AppConfig config = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The run in progress (the last one constructed and not yet destroyed).
    static Application& current();
    static bool exists();

    Log& log() { return log_; }
    const Time& time() const { return time_; }
    float timeScale() const { return time_.timeScale; }
    void setTimeScale(float s);
    Scheduler& scheduler() { return scheduler_; }

    // Scenes, by build index.
    void registerScene(int index, std::string name, std::function<void(Scene&)> build);
    bool hasScene(int index) const { return registry_.count(index) != 0; }
    // Loads the scene now (for the first scene, outside any frame).
    void start(int index);
    // Requests a load at the end of this frame; the first request of a frame wins.
    void loadScene(int index);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int index);
    Scene& activeScene() { return *active_; }
    bool hasActiveScene() const { return active_ != nullptr; }
    int activeSceneIndex() const { return active_ ? active_->buildIndex() : -1; }
    // Moves a root object, with its subtree, out of the scene so that loads keep it.
    void dontDestroyOnLoad(GameObject& o);
    Scene& persistentScene() { return *persistent_; }
    std::size_t sceneLoads() const { return sceneLoads_; }
    // How long the last scene load took to build and activate, in seconds of real time.
    double lastLoadSeconds() const { return lastLoadSeconds_; }

    // Runs one frame of unscaledDelta real seconds, clamped to AppConfig::maxFrameDelta (and in the first
    // frames of a scene to AppConfig::loadFrameDelta).
    void frame(double unscaledDelta);
    // The delta the next frame() would run for a given one: what a recording of a windowed run must write,
    // so that a headless replay (with its own limits) runs the very same frames.
    double frameDeltaFor(double unscaledDelta) const;
    bool inFrame() const { return inFrame_; }

    void quit(int status = 0);
    bool quitRequested() const { return quit_; }
    int exitStatus() const { return exitStatus_; }

    template <class S, class... A>
    S& addSystem(A&&... args) {
        auto s = std::make_unique<S>(std::forward<A>(args)...);
        S& ref = *s;
        systemIndex_[std::type_index(typeid(S))] = s.get();
        systems_.push_back(std::move(s));
        return ref;
    }
    // Adds a system that is looked up by an interface it implements (and by its own type).
    template <class I, class S, class... A>
    S& addSystemAs(A&&... args) {
        S& ref = addSystem<S>(std::forward<A>(args)...);
        systemIndex_[std::type_index(typeid(I))] = static_cast<I*>(&ref);
        return ref;
    }
    template <class S>
    S* system() const {
        auto it = systemIndex_.find(std::type_index(typeid(S)));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }
    // The installed system of type S for the lookup named; throws MissingService when there is none, so
    // the systems and their order in the frame are what the run installed, never what was used first.
    template <class S>
    S& service(const char* lookup) const {
        if (S* s = system<S>()) return *s;
        throw MissingService(lookup);
    }

    // Runs a callback of component c; a scene fault or other error it raises becomes an error line naming
    // the object, the component, the phase and the field, and the frame goes on. Returns false on a fault.
    template <class F>
    bool guard(const Component* c, const char* phase, F&& f) {
        try {
            f();
            return true;
        } catch (const SceneFault& e) {
            reportFault(c, phase, e.what());
        } catch (const std::exception& e) {
            reportFault(c, phase, e.what());
        }
        return false;
    }
    void reportFault(const Component* c, const char* phase, const char* what);
    std::uint64_t faultCount() const { return faults_; }

    // Delivers a contact to every live component of target that listens for it.
    void sendContact(GameObject& target, GameObject& other, ContactKind kind);

    // Counts for checks that nothing of an unloaded scene stays alive.
    std::size_t liveObjects() const;

    // The lifecycle's one place of transitions; called by GameObject and Component.
    void refreshHierarchy(GameObject& o);
    void refreshLife(Component& c);
    void destroy(GameObject& o);
    void notifyMoved(GameObject& o);
    void attached(Component& c);

private:
    // The scheduler's view of the run.
    const Time& routineClocks() const override { return time_; }
    void guardStep(const RoutineOwner* owner, const char* phase, const std::function<void()>& step) override;
    bool ownerDestroyed(const RoutineOwner& owner) const override;

    void runStartups();
    void runUpdates();
    void runGui();
    void endFrame();
    void doLoad(int index);
    void teardown(GameObject& o);
    void freeGraveyard();
    void listAdd(std::vector<Component*>& list, std::int32_t& slot, Component& c);
    void listRemove(std::vector<Component*>& list, std::int32_t& slot);
    static void compact(std::vector<Component*>& list, std::size_t& holes, bool update);

    AppConfig config_;
    Log log_;
    Time time_;
    Scheduler scheduler_;
    struct SceneDef {
        std::string name;
        std::function<void(Scene&)> build;
    };
    std::map<int, SceneDef> registry_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int pendingLoad_ = -1;
    std::shared_ptr<AsyncLoad> async_;
    std::size_t sceneLoads_ = 0;
    int framesSinceLoad_ = 0;  // frames begun since the last scene load
    double lastLoadSeconds_ = 0;

    std::vector<Component*> updaters_, guis_;
    std::size_t updateHoles_ = 0, guiHoles_ = 0;
    std::vector<Component*> startQueue_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;

    std::vector<std::unique_ptr<System>> systems_;
    std::map<std::type_index, System*> systemIndex_;

    bool inFrame_ = false;
    bool quit_ = false;
    int exitStatus_ = 0;
    std::uint64_t faults_ = 0;
    Application* previous_ = nullptr;
};

}  // namespace eng
