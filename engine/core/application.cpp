/*
 * Runs the scenes, the components' life cycle and the frame. Each frame sets the clocks, then runs
 * system hooks, start-ups, updates, due routines, GUI and drawing in a fixed order, and leaves
 * freeing objects and loading scenes to its end. Activation changes pass through refreshHierarchy
 * and refreshLife, which call the component callbacks and keep the update and GUI lists in step.
 * Callbacks may hide, create or destroy objects at any point, so the walks go by index, removed
 * entries become null and destroyed objects wait in a graveyard.
 */
#include "engine/core/application.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace eng {

namespace {
Application* g_current = nullptr;
// A static inside a function is built on first use, so StaticReset objects in other source files
// can register during static initialisation in whatever order it happens.
std::vector<void (*)()>& resetHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}
}  // namespace

StaticReset::StaticReset(void (*reset)()) { resetHooks().push_back(reset); }
void StaticReset::runAll() {
    for (auto* r : resetHooks()) r();
}

float AsyncLoad::progress() const {
    if (done_) return 1.0f;
    // The value climbs by 0.3 for each frame waited: 3 frames left give 0, 1 gives 0.6 and 0 gives
    // 0.9. It stays at 0.9 until the scene has been activated, and only then reads 1.
    return 0.9f * static_cast<float>(3 - framesLeft_) / 3.0f;
}

Application::Application(AppConfig config)
    : config_(config), log_(config.logCapacity), scheduler_(*this), previous_(g_current) {
    log_.setEcho(config.logEcho);
    log_.setErrorEcho(config.logErrors);
    log_.setVerbose(config.logVerbose);
    persistent_ = std::make_unique<Scene>(*this, -1, "DontDestroyOnLoad");
    persistent_->live_ = true;
    // Set before the reset hooks run, so that a hook can already reach this application through
    // current(). The one that was current before is kept in previous_ and comes back in the
    // destructor.
    g_current = this;
    StaticReset::runAll();
}

Application::~Application() {
    // Scenes go first, while the systems their components talk to still exist.
    if (active_) {
        // Walks a copy of the roots, because a callback run by teardown can destroy another root
        // and so change the list.
        for (GameObject* r : std::vector<GameObject*>(active_->roots_)) teardown(*r);
    }
    for (GameObject* r : std::vector<GameObject*>(persistent_->roots_)) teardown(*r);
    freeGraveyard();
    active_.reset();
    persistent_.reset();
    systems_.clear();
    g_current = previous_;
}

Application& Application::current() {
    assert(g_current != nullptr && "no application is running");
    return *g_current;
}
bool Application::exists() { return g_current != nullptr; }

void Application::setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }

// ---- scenes ----

void Application::registerScene(int index, std::string name, std::function<void(Scene&)> build) {
    registry_[index] = SceneDef{std::move(name), std::move(build)};
}

void Application::start(int index) {
    doLoad(index);
    freeGraveyard();
}

// Only records the request; the load itself happens in endFrame, when no script is running. The
// first request of a frame wins and later ones are logged and ignored.
void Application::loadScene(int index) {
    if (!hasScene(index)) {
        log_.errorf("no scene with build index {}", index);
        return;
    }
    if (pendingLoad_ >= 0) {
        log_.infof("scene load {} ignored: load {} already requested this frame", index, pendingLoad_);
        return;
    }
    pendingLoad_ = index;
}

std::shared_ptr<AsyncLoad> Application::loadSceneAsync(int index) {
    if (!hasScene(index)) {
        log_.errorf("no scene with build index {}", index);
        return nullptr;
    }
    if (async_ && !async_->dropped_ && !async_->done_) {
        // Asking again for the scene already loading returns the same handle, so its progress is
        // not started over.
        if (async_->index_ == index) return async_;
        log_.infof("background load of {} replaces the load of {}", index, async_->index_);
        async_->dropped_ = true;
    }
    async_ = std::shared_ptr<AsyncLoad>(new AsyncLoad(index));
    return async_;
}

// Replaces the active scene at once, so it must not be called from inside a component callback: it
// frees the old scene's objects. The order matters: systems hear of the unloading while the old
// objects still exist, and the old scene is gone before the new one is built.
void Application::doLoad(int index) {
    const auto began = std::chrono::steady_clock::now();
    auto it = registry_.find(index);
    if (it == registry_.end()) {
        log_.errorf("no scene with build index {}", index);
        return;
    }
    if (active_) {
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloading(*this, *active_);
        for (GameObject* r : std::vector<GameObject*>(active_->roots_)) teardown(*r);
        // Ownership moves to the graveyard before the scene is reset, so objects destroyed earlier
        // and those torn down here are freed together by the same call.
        for (auto& o : active_->objects_) graveyard_.push_back(std::move(o));
        active_->objects_.clear();
        freeGraveyard();
        active_.reset();
    }
    // A load supersedes a background load that has not activated.
    if (async_ && !async_->done_ && async_->index_ != index) {
        async_->dropped_ = true;
        async_.reset();
    }
    ++sceneLoads_;
    // Restarts the count that frameDeltaFor uses to limit the frames right after a load.
    framesSinceLoad_ = 0;
    active_ = std::make_unique<Scene>(*this, index, it->second.name);
    // The scene is not live while it is built, so its objects stay inactive and no awake runs
    // until the whole scene exists.
    it->second.build(*active_);
    // All creations run before any start-up: start-ups wait for the next frame.
    active_->live_ = true;
    // Over a copy: a root that keeps itself alive in its creation step leaves the scene's roots meanwhile.
    for (GameObject* r : std::vector<GameObject*>(active_->roots_)) refreshHierarchy(*r);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneLoaded(*this, *active_);
    lastLoadSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// Moves a root and everything below it to the persistent scene without touching its activation, so
// no enable or disable callbacks run. Objects already destroyed or already persistent are left as
// they are.
void Application::dontDestroyOnLoad(GameObject& o) {
    if (o.destroyed_ || &o.scene() == persistent_.get()) return;
    if (o.parent_ != nullptr) {
        log_.errorf("'{}' is not a root object and cannot outlive its scene", o.path());
        return;
    }
    Scene& from = o.scene();
    from.removeRoot(o);
    persistent_->roots_.push_back(&o);
    std::vector<GameObject*> subtree;
    struct Walk {
        static void go(GameObject& g, std::vector<GameObject*>& out) {
            out.push_back(&g);
            for (GameObject* c : g.children_) go(*c, out);
        }
    };
    // The subtree is listed first, then each object's ownership is handed from one scene to the
    // other; the parent and child links stay unchanged.
    Walk::go(o, subtree);
    for (GameObject* g : subtree) persistent_->adopt(from.release(*g));
}

// ---- lifecycle ----

void Application::attached(Component& c) {
    // A component added to an inactive object gets no callback yet; refreshHierarchy wakes it when
    // the object is first shown.
    if (c.object_->activeInHierarchy_) refreshLife(c);
}

// Recomputes whether the object is active from its own flag and its parent, or from the scene's
// live flag for a root. If nothing changed it stops there, so a hidden child under a parent being
// shown costs no walk of its subtree.
void Application::refreshHierarchy(GameObject& o) {
    const bool parentOn = o.parent_ != nullptr ? o.parent_->activeInHierarchy_ : o.scene_->live_;
    const bool now = !o.destroyed_ && o.activeSelf_ && parentOn;
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    // Components first, then the children in order; a callback may hide this object meanwhile.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        // A callback that flipped this object has already run a nested refresh for the newer
        // state, so carrying on with the old one would undo it.
        if (o.activeInHierarchy_ != now) return;
        Component& c = *o.components_[i];
        refreshLife(c);
        if (!now && c.ownsRoutines()) scheduler_.stopAll(c, false);
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i) {
        if (o.activeInHierarchy_ != now) return;
        refreshHierarchy(*o.children_[i]);
    }
}

// Moves a component between Created, Dormant and Live. Created is left once and not entered again,
// which is why awake runs a single time, and it runs even for a disabled component as long as its
// object is active. The state is written before each callback, so a nested call made from that
// callback sees the new state and does not repeat the step.
void Application::refreshLife(Component& c) {
    if (c.state_ == LifeState::Destroyed) return;
    GameObject& o = *c.object_;
    if (o.activeInHierarchy_ && c.state_ == LifeState::Created) {
        c.state_ = LifeState::Dormant;
        guard(&c, "awake", [&] { c.awake(); });
        // awake may have hidden or destroyed the object, in which case enabling must not follow.
        if (!o.activeInHierarchy_ || c.state_ == LifeState::Destroyed) return;
    }
    const bool want = o.activeInHierarchy_ && c.enabled_;
    if (want && c.state_ == LifeState::Dormant) {
        c.state_ = LifeState::Live;
        if (c.hooks_ & hook::Update) listAdd(updaters_, c.updateSlot_, c);
        if (c.hooks_ & hook::Gui) listAdd(guis_, c.guiSlot_, c);
        // A component that has started is not queued again when it is shown later, and one already
        // waiting is not queued twice.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
        guard(&c, "onEnable", [&] { c.onEnable(); });
    } else if (!want && c.state_ == LifeState::Live) {
        c.state_ = LifeState::Dormant;
        if (c.updateSlot_ >= 0) {
            listRemove(updaters_, c.updateSlot_);
            ++updateHoles_;
        }
        if (c.guiSlot_ >= 0) {
            listRemove(guis_, c.guiSlot_);
            ++guiHoles_;
        }
        guard(&c, "onDisable", [&] { c.onDisable(); });
    }
}

void Application::listAdd(std::vector<Component*>& list, std::int32_t& slot, Component& c) {
    slot = static_cast<std::int32_t>(list.size());
    list.push_back(&c);
}

// The entry is set to null instead of erased because a walk over the list may be under way;
// erasing would shift the rest and make that walk skip a component.
void Application::listRemove(std::vector<Component*>& list, std::int32_t& slot) {
    list[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
}

// Closes the gaps while keeping the order and gives the survivors their new slots: [A, null, B]
// becomes [A, B] and B's slot goes from 2 to 1. It must not run during a walk over the list.
void Application::compact(std::vector<Component*>& list, std::size_t& holes, bool update) {
    if (holes == 0) return;
    std::size_t w = 0;
    for (Component* c : list) {
        if (c == nullptr) continue;
        (update ? c->updateSlot_ : c->guiSlot_) = static_cast<std::int32_t>(w);
        list[w++] = c;
    }
    list.resize(w);
    holes = 0;
}

// Runs the ending callbacks for an object and then for its children, but frees nothing and leaves
// the parent and child links in place. The destroyed flag is set first, so a destroy called from
// one of these callbacks returns at once.
void Application::teardown(GameObject& o) {
    if (o.destroyed_) return;
    o.destroyed_ = true;
    // Disable steps first, then routines end without resuming, then the destroy hooks.
    for (auto& up : o.components_) {
        Component& c = *up;
        if (c.state_ == LifeState::Live) {
            // The object still counts as active here, so clearing enabled_ is what makes
            // refreshLife take the disable branch.
            c.enabled_ = false;
            refreshLife(c);
        }
    }
    for (auto& up : o.components_) {
        Component& c = *up;
        if (c.ownsRoutines()) scheduler_.stopAll(c, true);
        if (c.startQueued_) {
            std::replace(startQueue_.begin(), startQueue_.end(), &c, static_cast<Component*>(nullptr));
            c.startQueued_ = false;
        }
        // A component whose object was never shown has not had its awake, so it gets no onDestroy
        // either.
        const bool wasAwake = c.state_ != LifeState::Created;
        c.state_ = LifeState::Destroyed;
        if (wasAwake) guard(&c, "onDestroy", [&] { c.onDestroy(); });
        c.markDead();
    }
    o.activeInHierarchy_ = false;
    for (std::size_t i = 0; i < o.children_.size(); ++i) teardown(*o.children_[i]);
    o.markDead();
}

void Application::destroy(GameObject& o) {
    if (o.destroyed_) return;
    teardown(o);
    Scene& s = o.scene();
    if (o.parent_ != nullptr) {
        // A parent that is itself being torn down is walking its child list by index, so the list
        // is left alone in that case.
        if (!o.parent_->destroyed_) std::erase(o.parent_->children_, &o);
        o.parent_ = nullptr;
    } else {
        s.removeRoot(o);
    }
    std::vector<GameObject*> subtree;
    struct Walk {
        static void go(GameObject& g, std::vector<GameObject*>& out) {
            out.push_back(&g);
            for (GameObject* c : g.children_) go(*c, out);
        }
    };
    Walk::go(o, subtree);
    // An object destroyed by a hook during this teardown may already be in the graveyard; its
    // release then yields nothing and it is passed over.
    for (GameObject* g : subtree)
        if (auto up = s.release(*g)) graveyard_.push_back(std::move(up));
}

void Application::freeGraveyard() {
    // Destroyed objects are freed only here, outside every callback (the end of a frame, after a load),
    // so no running script's `this` goes away under it.
    while (!graveyard_.empty()) {
        // The batch is moved out before it is freed, so anything a destructor adds to the
        // graveyard lands in a fresh list and is taken by the next round.
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        dead.clear();
    }
    compact(updaters_, updateHoles_, true);
    compact(guis_, guiHoles_, false);
}

void Application::notifyMoved(GameObject& o) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->objectMoved(*this, o);
}

void Application::sendContact(GameObject& target, GameObject& other, ContactKind kind) {
    const std::uint8_t need = kind == ContactKind::CollisionEnter ? hook::Collision : hook::Trigger;
    for (std::size_t i = 0; i < target.components_.size(); ++i) {
        // Checked again before each component, since the previous callback may have hidden the
        // target or destroyed the other object.
        if (!target.activeInHierarchy_ || !other.alive()) return;
        Component& c = *target.components_[i];
        if (!(c.hooks_ & need) || c.state_ != LifeState::Live) continue;
        switch (kind) {
            case ContactKind::TriggerEnter: guard(&c, "onTriggerEnter", [&] { c.onTriggerEnter(other); }); break;
            case ContactKind::TriggerStay: guard(&c, "onTriggerStay", [&] { c.onTriggerStay(other); }); break;
            case ContactKind::CollisionEnter:
                guard(&c, "onCollisionEnter", [&] { c.onCollisionEnter(other); });
                break;
        }
    }
}

void Application::guardStep(const RoutineOwner* owner, const char* phase, const std::function<void()>& step) {
    // Every routine owner is a component.
    guard(static_cast<const Component*>(owner), phase, step);
}

bool Application::ownerDestroyed(const RoutineOwner& owner) const {
    return static_cast<const Component&>(owner).lifeState() == LifeState::Destroyed;
}

void Application::reportFault(const Component* c, const char* phase, const char* what) {
    ++faults_;
    if (c == nullptr) {
        log_.errorf("scene fault ({}): {}", phase, what);
        return;
    }
    log_.errorf("scene fault in {} on '{}' ({}): {}", c->typeName(), c->gameObject().path(), phase, what);
}

std::size_t Application::liveObjects() const {
    return (active_ ? active_->objectCount() : 0) + persistent_->objectCount();
}

// ---- the frame ----

double Application::frameDeltaFor(double unscaledDelta) const {
    if (!(unscaledDelta >= 0)) unscaledDelta = 0;  // also a delta that is not a number
    if (unscaledDelta > config_.maxFrameDelta) unscaledDelta = config_.maxFrameDelta;
    // The counter is raised after this test, so with loadFrames at 2 exactly the two frames after
    // a load are limited. This keeps the time spent loading from reaching the game as one long
    // step.
    if (framesSinceLoad_ < config_.loadFrames && unscaledDelta > config_.loadFrameDelta)
        unscaledDelta = config_.loadFrameDelta;
    return unscaledDelta;
}

void Application::frame(double unscaledDelta) {
    unscaledDelta = frameDeltaFor(unscaledDelta);
    // Must follow frameDeltaFor, or one frame fewer would be limited after a load.
    if (framesSinceLoad_ < config_.loadFrames) ++framesSinceLoad_;
    inFrame_ = true;
    time_.frameCount++;
    time_.unscaledDeltaTime = static_cast<float>(unscaledDelta);
    time_.deltaTime = static_cast<float>(unscaledDelta * time_.timeScale);
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaledDelta;

    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameBegin(*this);
    runStartups();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedPhase(*this);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->inputPhase(*this);
    // What a press showed starts now, before the per-frame steps, so that a panel opened by a button is
    // first drawn as its start-up and first step leave it (a loading bar's first frame reads 01%).
    runStartups();
    runUpdates();
    scheduler_.runDue(time_);
    runGui();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterGui(*this);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->draw(*this);
    endFrame();
    inFrame_ = false;
}

void Application::runStartups() {
    // Only those queued before this frame; one shown during a start-up starts next frame.
    std::vector<Component*> batch;
    // Taking the whole queue first means that components queued by a start wait for the next call.
    // One destroyed by an earlier start in this batch is still in memory, because the graveyard is
    // not freed yet, and the state test below skips it.
    batch.swap(startQueue_);
    for (Component*& c : batch) {
        if (c == nullptr) continue;
        c->startQueued_ = false;
        if (c->state_ != LifeState::Live || c->started_) {
            // Hidden again before its first frame: it starts when next shown.
            continue;
        }
        c->started_ = true;
        Component* self = c;
        guard(self, "start", [&] { self->start(); });
    }
    // Components hidden before starting were dropped above; queue them again on their next enable.
}

void Application::runUpdates() {
    const std::size_t n = updaters_.size();  // those enabled during the walk update from the next frame
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        // Null marks a component disabled since the list was last compacted; one that is enabled
        // but has not started yet waits until it has.
        if (c == nullptr || !c->started_) continue;
        guard(c, "update", [c] { c->update(); });
    }
}

void Application::runGui() {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->guiBegin(*this);
    const std::size_t n = guis_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = guis_[i];
        if (c == nullptr || !c->started_) continue;
        guard(c, "onGUI", [c] { c->onGUI(); });
    }
}

// The only place in a frame where objects are freed and scenes replaced, since no component's
// update or GUI step is running any more.
void Application::endFrame() {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameEnd(*this);
    freeGraveyard();
    if (async_ && !async_->dropped_ && !async_->done_) {
        if (async_->framesLeft_ > 0) --async_->framesLeft_;
        // A direct request goes ahead of a background load that is ready; if it is for another
        // scene, doLoad drops the background load.
        if (async_->framesLeft_ == 0 && async_->allowSceneActivation && pendingLoad_ < 0) {
            // Holds the handle through the load, so done_ can be set once the new scene is live.
            auto op = async_;
            doLoad(op->index_);
            op->done_ = true;
            async_.reset();
        }
    }
    if (pendingLoad_ >= 0) {
        const int index = pendingLoad_;
        // Cleared before loading, so a loadScene call made while the new scene wakes is accepted
        // and carried out at the end of the next frame.
        pendingLoad_ = -1;
        doLoad(index);
    }
}

// Only sets a flag, so the current frame runs to its end. The status of the first call is kept
// when quit is called again.
void Application::quit(int status) {
    if (!quit_) exitStatus_ = status;
    quit_ = true;
}

}  // namespace eng
