// The interface part of the frame: canvases, images, texts and buttons of a small scene as the UI
// commands they become; the immediate-mode panel, the keyboard focus and the ads on top.
#include <gtest/gtest.h>

#include <variant>

#include "backends/sdl_gl/bridge/frame_builder.hpp"
#include "tests/backends/bridge/bridge_support.hpp"

namespace {

using bridgetest::RecordingGpu;
using bridgetest::SceneRun;

// The UiRect is stretched over the whole reference area, so elements placed directly on a canvas
// have screen coordinates for their offsets.
eng::GameObject& canvas(eng::Scene& s, const char* name, int order = 0) {
    auto& c = s.create(name);
    c.addComponent<eng::Canvas>().sortOrder = order;
    c.addComponent<eng::UiRect>().stretch();
    return c;
}

// Both anchors sit on the parent's corner, so x and y count from there: a child at (10, 10) in a
// parent at (100, 100) ends up at (110, 110).
eng::GameObject& element(eng::GameObject& parent, const char* name, float x, float y, float w, float h) {
    auto& o = parent.scene().create(name, &parent);
    auto& r = o.addComponent<eng::UiRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.offsetMin = {x, y};
    r.offsetMax = {x + w, y + h};
    return o;
}

// A test builds its scene with a SceneRun, which has already run one frame, may then change
// objects by hand, and calls `build` to turn the state into commands. No frame runs inside
// `build`, so what a test sets is what gets drawn.
struct Ui : ::testing::Test {
    // Baked on the first call and kept in a static, so the tests share one atlas instead of baking
    // the fonts again for each fixture.
    static const sdlgl::FontAtlas* fonts() {
        static const std::unique_ptr<sdlgl::FontAtlas> atlas = [] {
            std::string error;
            return sdlgl::FontAtlas::bake({}, error);
        }();
        return atlas.get();
    }
    // Declared before the cache, which is built from it. Members are destroyed in reverse order,
    // so the cache goes while the recorder is still there.
    RecordingGpu gpu;
    sdlgl::ResourceCache cache{gpu};
    std::vector<sdlgl::UiCommand> ui;

    // Uses a new FrameBuilder each time but the fixture's cache, and empties `ui` first, so the
    // list holds the commands of the last build only. A focus is set just before building, as the
    // ring is drawn from it.
    void build(SceneRun& run, sdlgl::BridgeHooks hooks = {}, int w = 1280, int h = 720,
               eng::Button* focus = nullptr) {
        sdlgl::FrameBuilder fb(cache, fonts(), std::move(hooks));
        if (focus != nullptr) eng::ui().focus().focusOn(*focus);
        ui.clear();
        fb.buildUi(run.app, w, h, ui);
    }
    // Picks one kind of command out of the list, in drawing order. The order between different
    // kinds is lost, so a check on that has to look at `ui` itself.
    template <class T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const auto& c : ui)
            if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
        return out;
    }
};

TEST_F(Ui, CanvasesDrawBySortOrderAndChildrenOverTheirParents) {
    SceneRun run([](eng::Scene& s) {
        // The canvas with the higher order is created first, so drawing in order of creation would
        // put blue first and fail the test.
        auto& top = canvas(s, "Top", 5);
        element(top, "TopPanel", 0, 0, 10, 10).addComponent<eng::Image>().color = eng::Color::rgb(0x0000ff);
        auto& bottom = canvas(s, "Bottom", 0);
        auto& parent = element(bottom, "Parent", 100, 100, 200, 100);
        parent.addComponent<eng::Image>().color = eng::Color::rgb(0xff0000);
        element(parent, "Child", 10, 10, 50, 20).addComponent<eng::Image>().color = eng::Color::rgb(0x00ff00);
    });
    build(run);
    const auto panels = all<sdlgl::UiPanel>();
    ASSERT_EQ(panels.size(), 3u);
    // The colours tell the panels apart: red is the parent, green its child and blue the canvas on
    // top.
    EXPECT_EQ(panels[0].colour.r, 1);
    EXPECT_EQ(panels[1].colour.g, 1);
    EXPECT_EQ(panels[1].rect, (sdlgl::UiRect{110, 110, 50, 20})) << "placed inside its parent";
    EXPECT_EQ(panels[2].colour.b, 1);
}

TEST_F(Ui, ImagesKeepTheirColourRoundnessAndFill) {
    const auto sprite = bridgetest::texture("ui.button", 64);
    const auto circle = bridgetest::texture("ui.circle", 32);
    SceneRun run([&](eng::Scene& s) {
        auto& c = canvas(s, "C");
        auto& card = element(c, "Card", 100, 100, 400, 200).addComponent<eng::Image>();
        card.color = eng::Color::rgb(0x1c2430, 0.86f);
        card.cornerRadius = 24;
        auto& bar = element(c, "Bar", 100, 400, 300, 20).addComponent<eng::Image>();
        bar.sprite = sprite;
        bar.cornerRadius = 10;
        bar.fillMethod = eng::FillMethod::Horizontal;
        bar.setFillAmount(0.5f);
        auto& clock = element(c, "Clock", 600, 100, 64, 64).addComponent<eng::Image>();
        clock.sprite = circle;
        clock.fillMethod = eng::FillMethod::Radial360;
        clock.setFillAmount(0.25f);
        auto& empty = element(c, "Empty", 600, 300, 64, 64).addComponent<eng::Image>();
        empty.fillMethod = eng::FillMethod::Horizontal;
        // A fill of 0 leaves nothing to draw, and neither does the image below, whose alpha is 0.
        // Neither may add a command.
        empty.setFillAmount(0);
        element(c, "Clear", 0, 0, 50, 50).addComponent<eng::Image>().color = eng::Color::rgb(0, 0.0f);
    });
    sdlgl::BridgeHooks hooks;
    // Tells the builder how wide a texture's fixed border is: 30 for the bar's sprite, and 0,
    // meaning no slicing, for the rest.
    hooks.sliceBorder = [&](const eng::Texture& t) { return &t == sprite.get() ? 30.0f : 0.0f; };
    build(run, hooks);
    const auto panels = all<sdlgl::UiPanel>();
    // An image without a sprite becomes a panel, one with a sprite becomes an image command. Of
    // the three without sprites only the card is left.
    ASSERT_EQ(panels.size(), 1u) << "an empty fill and a clear image draw nothing";
    EXPECT_FLOAT_EQ(panels[0].colour.a, 0.86f);
    EXPECT_EQ(panels[0].cornerRadius, 24);
    const auto images = all<sdlgl::UiImage>();
    ASSERT_EQ(images.size(), 2u);
    // The sliced bar shortened to its fill, so its rounded end moves with it.
    const sdlgl::UiImage& barImg = images[0];
    // The width is 300 x 0.5 = 150, with the left edge where it was.
    EXPECT_EQ(barImg.rect, (sdlgl::UiRect{100, 400, 150, 20}));
    EXPECT_EQ(barImg.sliceBorder, 30);
    // The bar is 20 high and the border 30, so unscaled corners would need 60. The scale has to be
    // a third or less.
    EXPECT_LE(barImg.sliceBorder * barImg.sliceScale * 2, 20.0f + 1e-4f) << "two corners never overlap";
    // The rectangle is already cut to the fill, and a fill method here would cut it a second time.
    EXPECT_EQ(barImg.fill, sdlgl::FillMethod::None);
    const sdlgl::UiImage& clockImg = images[1];
    // A part of a circle can't be had by shortening the rectangle, so the radial fill is passed on
    // with its amount.
    EXPECT_EQ(clockImg.fill, sdlgl::FillMethod::Radial360);
    EXPECT_FLOAT_EQ(clockImg.fillAmount, 0.25f);
    EXPECT_EQ(clockImg.sliceBorder, 0);
    EXPECT_FALSE(gpu.textureUploads[0].repeat) << "UI images stop at their edges";
}

TEST_F(Ui, AScreenCoverReachesIntoTheMarginsOfAWiderWindow) {
    SceneRun run([](eng::Scene& s) {
        auto& c = canvas(s, "C");
        auto& cover = s.create("Cover", &c);
        // Stretched over the whole canvas, unlike the card below. That is what sets a cover apart
        // from an ordinary element here.
        cover.addComponent<eng::UiRect>().stretch();
        cover.addComponent<eng::Image>().color = eng::Color::rgb(0, 0.6f);
        element(c, "Card", 100, 100, 50, 50).addComponent<eng::Image>();
    });
    build(run, {}, 2560, 720);  // twice as wide: 640 reference pixels of margin each side
    const auto panels = all<sdlgl::UiPanel>();
    ASSERT_EQ(panels.size(), 2u);
    // The scale is min(2560 / 1280, 720 / 720) = 1, so the window spans 640 + 1280 + 640 = 2560
    // reference pixels and its left edge is at -640.
    EXPECT_FLOAT_EQ(panels[0].rect.x, -640);
    EXPECT_FLOAT_EQ(panels[0].rect.w, 2560);
    EXPECT_EQ(panels[1].rect, (sdlgl::UiRect{100, 100, 50, 50})) << "the rest keeps the reference layout";
}

TEST_F(Ui, TextsWrapOnlyWhenTheyDoNotFitOnOneLine) {
    SceneRun run([](eng::Scene& s) {
        auto& c = canvas(s, "C");
        auto& shortText = element(c, "Short", 0, 0, 400, 40).addComponent<eng::Text>();
        shortText.text = "PLAY";
        shortText.fontSize = 32;
        shortText.bold = true;
        shortText.alignment = eng::TextAlign::Center;
        auto& longText = element(c, "Long", 0, 100, 300, 300).addComponent<eng::Text>();
        longText.text = "Drive the crates to the depot at the end of the road and stop in the green zone.";
        longText.fontSize = 24;
        longText.alignment = eng::TextAlign::Left;
        longText.color = eng::Color::rgb(0x1b1f24);
        // Kept between the real texts' checks to show that an empty string adds no command, not
        // even an empty one.
        element(c, "Blank", 0, 500, 100, 40).addComponent<eng::Text>().text = "";
    });
    build(run);
    const auto texts = all<sdlgl::UiText>();
    ASSERT_EQ(texts.size(), 2u) << "an empty text draws nothing";
    EXPECT_FALSE(texts[0].wrap);
    EXPECT_EQ(texts[0].face, sdlgl::FontFace::Bold);
    EXPECT_EQ(texts[0].align, sdlgl::TextAlign::Centre);
    EXPECT_EQ(texts[0].valign, sdlgl::TextVAlign::Middle);
    EXPECT_GT(texts[0].shadowColour.a, 0) << "light text gets a shadow";
    EXPECT_TRUE(texts[1].wrap);
    EXPECT_EQ(texts[1].align, sdlgl::TextAlign::Left);
    // The box is 300 high, far more than a line of 24 needs. The short text's box, 40 high for a
    // size of 32, is centred instead.
    EXPECT_EQ(texts[1].valign, sdlgl::TextVAlign::Top) << "a tall column fills from the top";
    EXPECT_EQ(texts[1].shadowColour.a, 0) << "dark text needs none";
    // What it wraps to fits the box.
    const sdlgl::TextLayout l = fonts()->layout(texts[1].text, texts[1].rect, texts[1].size, texts[1].face,
                                                texts[1].align, texts[1].valign, true);
    // Lays the text out again from the values in the command itself, so the check covers the size,
    // face and box that the renderer would be given. Half a pixel is allowed for rounding.
    EXPECT_GT(l.lines, 1);
    EXPECT_LE(l.width, 300.5f);
}

TEST_F(Ui, AHeldButtonDrawsLowerAndOneThatCannotBePressedIsGreyed) {
    eng::Button* held = nullptr;
    eng::Button* locked = nullptr;
    SceneRun run([&](eng::Scene& s) {
        auto& c = canvas(s, "C");
        auto& a = element(c, "Held", 100, 100, 200, 96);
        a.addComponent<eng::Image>().color = eng::Color::rgb(0xff0000);
        held = &a.addComponent<eng::Button>();
        element(a, "Caption", 0, 0, 200, 96).addComponent<eng::Text>().text = "GO";
        auto& b = element(c, "Locked", 400, 100, 200, 96);
        b.addComponent<eng::Image>().color = eng::Color::rgb(0xff0000);
        locked = &b.addComponent<eng::Button>();
        locked->interactable = false;
    });
    // Set by hand after the scene's only frame. No other frame runs before the build, so no
    // pointer state can take it back.
    held->held = true;
    build(run);
    const auto panels = all<sdlgl::UiPanel>();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_FLOAT_EQ(panels[0].rect.y, 100 + sdlgl::kPressedDrop);
    // The caption is a child with a command of its own, so it has to be moved by the same drop or
    // it would seem to float over the pressed button.
    EXPECT_FLOAT_EQ(all<sdlgl::UiText>()[0].rect.y, 100 + sdlgl::kPressedDrop) << "the caption goes down with it";
    EXPECT_EQ(panels[0].colour, (sdlgl::Colour{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(panels[1].rect.y, 100);
    // The image is pure red, (1, 0, 0). Turning grey pulls red down and lifts green from 0, and
    // just darkening it would fail the second check.
    EXPECT_LT(panels[1].colour.r, 0.6f);
    EXPECT_GT(panels[1].colour.g, 0.05f) << "red turned towards grey";
}

TEST_F(Ui, ATurnedObjectTurnsItsChildrenAboutItsCentre) {
    eng::GameObject* wheel = nullptr;
    SceneRun run([&](eng::Scene& s) {
        auto& c = canvas(s, "C");
        wheel = &element(c, "Wheel", 100, 100, 200, 200);
        wheel->addComponent<eng::Image>().sprite = bridgetest::texture("ring");
        element(*wheel, "Mark", 90, 0, 20, 20).addComponent<eng::Image>().sprite = bridgetest::texture("dot");
    });
    // The rotation is set after the layout frame, so the builder has to take it from the transform
    // when the commands are made.
    wheel->transform().setLocalRotation(eng::Quat::euler(0, 0, 90));  // a quarter turn clockwise
    build(run);
    const auto images = all<sdlgl::UiImage>();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_NEAR(images[0].rotationDegrees, 90, 1e-3);
    EXPECT_NEAR(images[1].rotationDegrees, 90, 1e-3);
    // The mark at the top moves to the right side of the wheel (y runs down).
    const float cx = images[1].rect.x + images[1].rect.w / 2, cy = images[1].rect.y + images[1].rect.h / 2;
    // The wheel's centre is (200, 200). The mark's centre starts at (100 + 90 + 10, 100 + 10) =
    // (200, 110), 90 above it, and a quarter turn clockwise puts it 90 to the right, at (290,
    // 200).
    EXPECT_NEAR(cx, 290, 1e-3);
    EXPECT_NEAR(cy, 200, 1e-3);
}

TEST_F(Ui, ThePanelsButtonsTheFocusAndTheAdsDrawOverTheInterface) {
    eng::Button* focus = nullptr;
    SceneRun run([&](eng::Scene& s) {
        auto& c = canvas(s, "C");
        auto& b = element(c, "Play", 100, 100, 200, 96);
        b.addComponent<eng::Image>().cornerRadius = 18;
        focus = &b.addComponent<eng::Button>();
    });
    // Called outside a frame, after the one SceneRun ran, so the button is still waiting to be
    // drawn when `build` comes.
    run.app.system<eng::UiSystem>()->guiButton({20, 20, 160, 40}, "debug");
    sdlgl::BridgeHooks hooks;
    hooks.ads = [](eng::Application&) {
        sdlgl::AdOverlay a;
        a.banners.push_back({{480, 670, 320, 50}, true, "banner#1"});
        // The flag is false here: a banner place with no ad in it, which must not add a panel.
        a.banners.push_back({{480, 0, 320, 50}, false, "banner#2"});
        a.fullScreen = sdlgl::AdOverlay::FullScreen{"Test interstitial", "mobile.interstitial#1", {1200, 16, 64, 64}};
        return a;
    };
    build(run, hooks, 1280, 720, focus);
    const auto panels = all<sdlgl::UiPanel>();
    const auto texts = all<sdlgl::UiText>();
    // The button, then the panel's button, the focus ring, then the banner and the full-screen ad.
    ASSERT_GE(panels.size(), 5u);
    EXPECT_EQ(panels[1].rect, (sdlgl::UiRect{20, 20, 160, 40}));
    // The ring's panel has a clear fill and only an outline, so the button beneath stays visible.
    EXPECT_EQ(panels[2].colour.a, 0);
    EXPECT_GT(panels[2].outlineWidth, 0) << "the focus is a ring round the button";
    EXPECT_EQ(panels[3].rect, (sdlgl::UiRect{480, 670, 320, 50})) << "only the banner with an ad in it";
    // Looks texts up by content, as their places in the list depend on how many labels the ad and
    // the panel add.
    auto has = [&](const std::string& s) {
        return std::any_of(texts.begin(), texts.end(), [&](const sdlgl::UiText& t) { return t.text == s; });
    };
    EXPECT_TRUE(has("debug"));
    EXPECT_TRUE(has("Test interstitial"));
    EXPECT_EQ(panels.back().rect, (sdlgl::UiRect{1200, 16, 64, 64})) << "the close button is on top of all";
    // Nothing of the ad is under the game's interface: the last commands are the ad's.
    EXPECT_TRUE(std::holds_alternative<sdlgl::UiText>(ui.back()));
}

}  // namespace
