#pragma once
// The interface of an engine service with hooks into the frame (physics, input, UI, audio, drawing, the
// settings store). It sits below the runtime so that a service's header needs only this, not the whole
// application.
namespace eng {

class Application;
class GameObject;
class Scene;

// Hooks run in the order the systems were installed.
class System {
public:
    virtual ~System() = default;
    // The frame's clocks are set and nothing of the frame has run yet, not even the start-ups.
    virtual void frameBegin(Application&) {}
    virtual void fixedPhase(Application&) {}
    virtual void inputPhase(Application&) {}
    virtual void guiBegin(Application&) {}
    virtual void afterGui(Application&) {}
    virtual void draw(Application&) {}
    virtual void frameEnd(Application&) {}
    // A transform's pose was written; the subtree of o moved with it.
    virtual void objectMoved(Application&, GameObject& o) { (void)o; }
    // Around a scene load: before the old scene's objects go, and after the new one is live.
    virtual void sceneUnloading(Application&, Scene&) {}
    virtual void sceneLoaded(Application&, Scene&) {}
};

}  // namespace eng
