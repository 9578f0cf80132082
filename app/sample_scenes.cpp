/*
 * Builds two small scenes in code and registers them under build indices 0 and 1. The helpers
 * create an object under a parent, place it and hand back a reference to the new component, which
 * the builders then adjust or capture in button handlers. Those handlers hold plain references to
 * scene objects, so they are valid only while those objects exist. The small components do the
 * per-frame and timed work once their scene runs.
 */
#include "app/sample_scenes.hpp"

#include <string>

#include "engine/engine.hpp"
#include "game/state/cross_scene.hpp"

namespace hr {

namespace {

// Fills its image by a fixed step each frame, so a snapshot shows how many frames have run.
class GrowingFill : public eng::Component {
  public:
    void update() override {
        // The object needs an Image beside this component, as the pointer is used unchecked. From
        // the starting fill of 0, 60 frames bring it to about 0.5 and 120 to about 1.
        auto* img = gameObject().getComponent<eng::Image>();
        img->setFillAmount(img->fillAmount() + 1.0f / 120.0f);
    }
};

// Counts the frames in which the back key is held, in its text.
class BackCounter : public eng::Component {
  public:
    void update() override {
        // A frame without the key changes neither count nor text, so separate presses add up: 10
        // frames and later 5 more read 15.
        if (!eng::input().backKey()) return;
        ++frames_;
        gameObject().getComponent<eng::Text>()->text = "back held for " + std::to_string(frames_) + " frames";
    }

  private:
    int frames_ = 0;
};

// Logs once a second of game time has passed since the scene started.
class OneSecond : public eng::Component {
  public:
    void start() override { startRoutine(run()); }

  private:
    eng::Routine run() {
        co_await eng::waitSeconds(1.0);
        app().log().info("sample: one second of game time has passed");
    }
};

eng::GameObject& canvas(eng::Scene& s) {
    auto& c = s.create("Canvas");
    c.addComponent<eng::Canvas>();
    c.addComponent<eng::UiRect>().stretch();
    return c;
}

eng::Text& label(eng::Scene& s, eng::GameObject& parent, const char* name, eng::Vec2 at, const char* text) {
    auto& o = s.create(name, &parent);
    o.addComponent<eng::UiRect>().place({0, 0}, at, 600, 60);
    auto& t = o.addComponent<eng::Text>();
    t.text = text;
    return t;
}

eng::Button& button(eng::Scene& s, eng::GameObject& parent, const char* name, eng::Vec2 at,
                    std::string binding, std::function<void()> fn) {
    auto& o = s.create(name, &parent);
    o.addComponent<eng::UiRect>().place({0, 0}, at, 200, 60);
    o.addComponent<eng::Image>();
    auto& b = o.addComponent<eng::Button>();
    b.bind(std::move(binding), std::move(fn));
    // label() first gives the text its own 600 by 60 placement; stretching replaces that so it
    // follows the 200 by 60 button.
    label(s, o, "Label", {0, 0}, name).gameObject().getComponent<eng::UiRect>()->stretch();
    return b;
}

void buildStart(eng::Scene& s) {
    auto& c = canvas(s);
    eng::Text& title = label(s, c, "Title", {640, 60}, "Sample start");
    eng::Application& app = s.app();

    button(s, c, "Greet", {200, 200}, "Sample.greet", [&title] { title.text = "Hello"; });
    // The panel this button shows does not exist yet, so it starts with an empty handler and gets
    // the real one, under the same binding, once the panel is built.
    eng::Button& toggle = button(s, c, "Toggle", {200, 300}, "Sample.toggle", {});
    button(s, c, "Unlock", {200, 400}, "Sample.unlock", [] {
        progress::storeLevels(progress::readLevels() + 1);
        // Read back from the store instead of reusing the sum, so the menu's number is what the
        // store now returns.
        MainMenuStatics::levelNo = progress::readLevels();
    });
    button(s, c, "Next", {200, 500}, "Sample.next", [&app] { app.loadScene(1); });
    // The handler is there to give the lock away: the title changes to this text only if a press
    // gets through.
    button(s, c, "Locked", {200, 600}, "Sample.locked", [&title] { title.text = "unlocked?"; }).interactable =
        false;

    auto& bar = s.create("Bar", &c);
    bar.addComponent<eng::UiRect>().place({0, 0}, {800, 200}, 400, 40);
    auto& fill = bar.addComponent<eng::Image>();
    fill.fillMethod = eng::FillMethod::Horizontal;
    fill.setFillAmount(0);
    fill.raycastTarget = false;
    bar.addComponent<GrowingFill>();

    label(s, c, "BackCount", {800, 300}, "back not held").gameObject().addComponent<BackCounter>();

    // Drawn last, over everything: while it is shown only its own button can be pressed.
    auto& panel = s.create("Panel", &c);
    panel.addComponent<eng::UiRect>().stretch();
    panel.addComponent<eng::Image>().color = eng::Color{0, 0, 0, 0.8f};
    label(s, panel, "Message", {640, 300}, "The panel covers the buttons");
    button(s, panel, "Close", {640, 450}, "Sample.close", [&panel] { panel.setActive(false); });
    panel.setActive(false);
    toggle.bind("Sample.toggle", [&panel] { panel.setActive(!panel.activeSelf()); });

    s.create("Clock").addComponent<OneSecond>();
}

void buildOther(eng::Scene& s) {
    auto& c = canvas(s);
    label(s, c, "Title", {640, 60}, "Sample other");
    eng::Application& app = s.app();
    button(s, c, "Back", {200, 200}, "Sample.back", [&app] { app.loadScene(0); });
}

}  // namespace

// The indices must agree with the loadScene calls in the Next and Back handlers.
void registerSampleScenes(eng::Application& app) {
    app.registerScene(0, "SampleStart", buildStart);
    app.registerScene(1, "SampleOther", buildOther);
}

}  // namespace hr
