#pragma once
// Components: the scripts and engine parts attached to objects.
//
// Lifecycle, driven only by Application::refreshLife (one place for every transition):
//   Created --(object first active in hierarchy)--> awake() --> Dormant
//   Dormant --(object active and component enabled)--> onEnable() --> Live; start() once, next frame
//   Live --(object hidden or component disabled)--> onDisable() --> Dormant
//   any --(object destroyed)--> onDisable() if Live, routines ended, onDestroy() if awake --> Destroyed
// Per-frame hooks are called only for Live components, and only if the class overrides them.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/ref.hpp"
#include "engine/time/routine.hpp"

namespace eng {

class Application;
class GameObject;
class Transform;

enum class LifeState : std::uint8_t { Created, Dormant, Live, Destroyed };

namespace hook {
constexpr std::uint8_t Update = 1, Gui = 2, Trigger = 4, Collision = 8;
}

class Component : public Tracked, public RoutineOwner {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Application& app() const;
    const std::string& typeName() const { return *typeName_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return state_ == LifeState::Live; }
    LifeState lifeState() const { return state_; }
    bool started() const { return started_; }

    // Starts a routine owned by this component; its first step runs now. Refused (logged) when the
    // object is not active in the hierarchy.
    RoutineId startRoutine(Routine routine);
    // A call of fn after delay seconds of game time, known by its name so it can be cancelled.
    void invoke(std::string name, double delaySeconds, std::function<void()> fn);
    void cancelInvoke(const std::string& name);
    bool isInvoking(const std::string& name) const;

    // Lifecycle hooks; see the table above. Each runs inside Application::guard.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onGUI() {}
    virtual void onDestroy() {}
    // Contact hooks, called after a physics step with the other object.
    virtual void onTriggerEnter(GameObject& other) { (void)other; }
    virtual void onTriggerStay(GameObject& other) { (void)other; }
    virtual void onCollisionEnter(GameObject& other) { (void)other; }

private:
    friend class Application;
    friend class GameObject;

    GameObject* object_ = nullptr;
    const std::string* typeName_ = nullptr;
    LifeState state_ = LifeState::Created;
    bool enabled_ = true;
    bool started_ = false;
    bool startQueued_ = false;
    std::uint8_t hooks_ = 0;
    std::int32_t updateSlot_ = -1;
    std::int32_t guiSlot_ = -1;
};

// Which per-frame hooks a component class overrides, found at compile time.
template <class T>
constexpr std::uint8_t hooksOf() {
    std::uint8_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= hook::Update;
    if constexpr (!std::is_same_v<decltype(&T::onGUI), void (Component::*)()>) h |= hook::Gui;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(GameObject&)> ||
                  !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(GameObject&)>)
        h |= hook::Trigger;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), void (Component::*)(GameObject&)>)
        h |= hook::Collision;
    return h;
}

}  // namespace eng
