/*
 * Builds a canvas of bare text, image, button and panel objects in the given scene and returns a
 * GameplayUiRefs filled with them. Four small lambdas do the work: obj makes a named object with a
 * UiRect, and text, button and panel build on it. The objects belong to the scene passed in, so
 * the refs are meant for use while that scene lives.
 */
#pragma once
// A plain stand-in for the gameplay HUD: every widget the level's scripts need, unstyled.
#include "content/gameplay_scene.hpp"

namespace testui {

inline content::GameplayUiRefs make(eng::Scene& s) {
    content::GameplayUiRefs u;
    auto& canvas = s.create("Canvas");
    canvas.addComponent<eng::Canvas>();
    // A null parent means directly under the canvas. Names repeat, such as Restart under three
    // panels, so tell such objects apart by path.
    auto obj = [&](const std::string& name, eng::GameObject* parent) -> eng::GameObject& {
        auto& o = s.create(name, parent ? parent : &canvas);
        o.addComponent<eng::UiRect>();
        return o;
    };
    auto text = [&](const std::string& name, eng::GameObject* parent) {
        return &obj(name, parent).addComponent<eng::Text>();
    };
    // Shared by all the buttons, whatever their parent, so no two get the same offset: Pause is
    // placed at 50, Camera at 150, and a size of 90 leaves 10 between such neighbours.
    float x = 0;
    auto button = [&](const std::string& name, eng::GameObject* parent) {
        auto& o = obj(name, parent);
        o.getComponent<eng::UiRect>()->place({0, 0}, {50 + x, 50}, 90, 90);
        x += 100;
        o.addComponent<eng::Image>();
        return &o.addComponent<eng::Button>();
    };
    auto panel = [&](const std::string& name) {
        auto& p = obj(name, nullptr);
        p.getComponent<eng::UiRect>()->stretch();
        p.addComponent<eng::Image>();
        return &p;
    };
    u.levelTime = text("Time", nullptr);
    u.coinCounter = &obj("Coins", nullptr);
    // The text sits on the counter object itself, so switching the counter off hides both.
    u.coinText = &u.coinCounter->addComponent<eng::Text>();
    u.coinCounter->setActive(false);
    u.checkpointCounter = &obj("Checkpoints", nullptr);
    u.checkpointText = &u.checkpointCounter->addComponent<eng::Text>();
    u.checkpointCounter->setActive(false);
    u.completeFill = &obj("Fill", nullptr).addComponent<eng::Image>();
    u.pause = button("Pause", nullptr);
    u.camera = button("Camera", nullptr);
    u.steerBtn = button("SteerBtn", nullptr);
    u.tiltBtn = button("tiltBtn", nullptr);
    u.touchBtn = button("touchBtn", nullptr);
    u.laneButtons = &obj("Lanes", nullptr);
    u.laneLeft = button("LaneLeft", u.laneButtons);
    u.laneRight = button("LaneRight", u.laneButtons);
    u.gas = button("Gas", nullptr);
    u.brake = button("Brake", nullptr);
    u.steerLeft = button("Left", nullptr);
    u.steerRight = button("Right", nullptr);
    u.wheel = obj("Wheel", nullptr).getComponent<eng::UiRect>();
    u.textPanel = panel("TextPanel");
    u.textPanel->getComponent<eng::Image>()->raycastTarget = false;  // the briefing lets the HUD be pressed
    u.missionText = text("Mission", u.textPanel);
    u.closeMission = button("CloseMission", u.textPanel);
    u.pausePanel = panel("PausePanel");
    u.resume = button("Resume", u.pausePanel);
    u.pauseRestart = button("Restart", u.pausePanel);
    u.pauseMenu = button("Menu", u.pausePanel);
    // Switched off once its children exist, as are the fail and complete panels below; the text
    // panel stays active.
    u.pausePanel->setActive(false);
    u.failPanel = panel("LevelFailPanel");
    u.failReason = text("Reason", u.failPanel);
    u.failRestart = button("Restart", u.failPanel);
    u.failMenu = button("Menu", u.failPanel);
    u.failPanel->setActive(false);
    u.completePanel = panel("LevelCompletePanel");
    u.next = button("Next", u.completePanel);
    u.completeRestart = button("Restart", u.completePanel);
    u.completeMenu = button("Menu", u.completePanel);
    u.completePanel->setActive(false);
    return u;
}

}  // namespace testui
