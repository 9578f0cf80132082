// The menu scene, in order: the panels (loading, main, levels, trucks,
// quit prompt, settings, free mode); the showcase's meshes and objects; the scene's assembly.
#include "content/menu_scene.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "content/assets.hpp"
#include "content/art/trucks.hpp"
#include "content/sounds.hpp"
#include "content/ui/choice_marks.hpp"
#include "content/ui/widgets.hpp"
#include "engine/render/mesh_data.hpp"
#include "game/ads/banner_ads.hpp"
#include "game/frontend/level_lock_images.hpp"
#include "game/frontend/loading2.hpp"
#include "game/frontend/main_menu.hpp"
#include "packages/ads/ads_system.hpp"

namespace content {

namespace {

using ui::Box;
using ui::Look;

// A button that sends its command word to the menu.
eng::Button& command(eng::GameObject& parent, std::string name, std::string caption, const Box& box, MainMenu& menu,
                     const std::string& word, Look look = Look::Primary) {
    return ui::button(parent, std::move(name), std::move(caption), box, "MainMenu.MenuSelection " + word,
                      [menu = eng::Ref<MainMenu>(&menu), word] { menu->MenuSelection(word); }, look);
}

// ---- the panels ----

// Child 0: shown for the last seconds before a level. Its own canvas draws it above every other panel,
// and its opaque backdrop takes every press, so nothing behind it can be pressed meanwhile.
void loadingPanel(eng::GameObject& menu) {
    eng::GameObject& panel = ui::canvas(menu.scene(), "LoadingPanel", &menu, 10);
    panel.addComponent<eng::Image>().color = ui::palette::backdrop;
    auto& loading = panel.addComponent<Loading2>();
    ui::text(panel, "Title", "LOADING", Box::centred(640, 300, 600, 64), 48, eng::TextAlign::Center, ui::palette::text,
             true);
    loading.img = &ui::image(panel, "Spinner", "ui.spinner", Box::centred(640, 395, 72, 72), ui::palette::accent);
    loading.loadImg = &ui::fillBar(panel, "Bar", Box::centred(640, 475, 560, 28));
    loading.myText = &ui::text(panel, "Percent", "00%", Box::centred(640, 525, 300, 44), 32, eng::TextAlign::Center,
                               ui::palette::text, true);
    ui::text(panel, "Tip", "Keep the load on the truck: every piece has to arrive.", Box::centred(640, 600, 1000, 40),
             ui::kBodyText, eng::TextAlign::Center, ui::palette::textDim);
    panel.setActive(false);
}

// The left column card that the main and truck panels share, so the truck panel's hides the main one's.
const Box kColumn = Box::onLeft(260, 360, 420, 640);

// Child 1: over the showcase, which shows through on the right.
void mainPanel(eng::GameObject& menu, MainMenu& m) {
    eng::GameObject& panel = ui::group(menu, "MainPanel", Box::fill());
    ui::panel(panel, "Card", kColumn);
    ui::text(panel, "Title", "Haulroad", Box::onLeft(260, 112, 400, 84), 72, eng::TextAlign::Center, ui::palette::accent,
             true);
    ui::text(panel, "Tagline", "Cargo truck driving", Box::onLeft(260, 168, 400, 36), ui::kBodyText,
             eng::TextAlign::Center, ui::palette::textDim);
    command(panel, "Play", "PLAY", Box::onLeft(260, 260, 340, 100), m, "play");
    command(panel, "Settings", "SETTINGS", Box::onLeft(260, 376, 340, 96), m, "setting", Look::Secondary);
    command(panel, "RateUs", "RATE US", Box::onLeft(260, 488, 340, 96), m, "rateus", Look::Quiet);
    // One shows at a time, in the same place: the one saying how the sound is now. Inside the column, so
    // that the truck panel's column hides it on the road through the settings.
    const Box toggle = Box::onLeft(260, 600, 340, 96);
    m.SoundOn = &command(panel, "SoundOn", "SOUND ON", toggle, m, "soundon", Look::Quiet).gameObject();
    m.SoundOff = &command(panel, "SoundOff", "SOUND OFF", toggle, m, "soundoff", Look::Quiet).gameObject();
    m.SoundOff->setActive(false);
}

// Child 2: level 1 is always open; 2 to 10 stay locked until the stored progress reaches them.
void levelPanel(eng::GameObject& menu, MainMenu& m) {
    eng::GameObject& panel = ui::cover(menu, "LevelPanel").gameObject();
    auto& locks = panel.addComponent<LevelLockImages>();
    ui::panel(panel, "Card", Box::centred(640, 330, 1000, 540));
    ui::text(panel, "Heading", "CHOOSE A LEVEL", Box::centred(640, 115, 800, 56), ui::kHeadingText, eng::TextAlign::Center,
             ui::palette::text, true);
    for (int level = 1; level <= 10; ++level) {
        const int i = level - 1;
        const Box box = Box::centred(288.0f + 176.0f * static_cast<float>(i % 5), i < 5 ? 250.0f : 395.0f, 150, 110);
        const std::string n = std::to_string(level);
        eng::Button& b = ui::button(panel, "Level" + n, n, box, Look::Primary, true);
        b.bind("MainMenu.MenuSelection level" + n,
               [menu = eng::Ref<MainMenu>(&m), word = "level" + n] { menu->MenuSelection(word); });
        ui::captionOf(b).fontSize = ui::kHeadingText;
        if (level >= 2) {
            b.interactable = false;
            locks.levels.push_back(&b.gameObject());
        }
    }
    command(panel, "BackFromLevel", "BACK", Box::centred(640, 530, 260, 96), m, "backfromlevel", Look::Quiet);
    panel.setActive(false);
}

struct TruckLook {
    const char* mesh;
    const char* name;
    eng::Color color;
};
const std::array<TruckLook, 3> kTrucks{{
    {"truck.red", "RED TRUCK", eng::Color::rgb(0xf0504a)},
    {"truck.yellow", "YELLOW TRUCK", eng::Color::rgb(0xffc93c)},
    {"truck.blue", "BLUE TRUCK", eng::Color::rgb(0x4aa8ff)},
}};

// Child 3: the showcase's controls. Only the shown truck's select button and the arrows leading away
// from it are visible; the scene starts in truck 1's arrangement.
void truckPanel(eng::GameObject& menu, MainMenu& m) {
    // Clear but taking presses: the main panel may still be shown beneath it (the settings road).
    eng::GameObject& panel = ui::cover(menu, "TruckPanel", ui::palette::clear).gameObject();
    // Opaque: on the settings road the main panel stays shown beneath, and none of it may read through.
    ui::panel(panel, "Card", kColumn, ui::palette::cardOpaque);
    ui::text(panel, "Heading", "YOUR TRUCK", Box::onLeft(260, 112, 400, 56), ui::kHeadingText, eng::TextAlign::Center,
             ui::palette::text, true);
    ui::text(panel, "Hint", "Pick the truck to haul with", Box::onLeft(260, 162, 400, 36), ui::kBodyText,
             eng::TextAlign::Center, ui::palette::textDim);
    std::array<eng::Ref<eng::GameObject>*, 3> next{&m.next1, &m.next2, &m.next3};
    for (std::size_t i = 0; i < kTrucks.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        eng::Button& b = command(panel, "next" + n, "SELECT", Box::onLeft(260, 420, 340, 100), m, "next" + n);
        // The truck's name rides on its select button, so it shows exactly when the button does.
        ui::text(b.gameObject(), "Name", kTrucks[i].name, Box::anchored({0.5f, 0}, {0, -70}, 420, 56),
                 ui::kHeadingText, eng::TextAlign::Center, kTrucks[i].color, true);
        *next[i] = &b.gameObject();
    }
    const Box leftArrow = Box::onLeft(600, 360, 96, 120), rightArrow = Box::onRight(1200, 360, 96, 120);
    auto arrow = [&](const char* name, const char* caption, const Box& box, const char* word) -> eng::GameObject& {
        eng::Button& b = command(panel, name, caption, box, m, word, Look::Secondary);
        ui::captionOf(b).fontSize = 56;
        return b.gameObject();
    };
    m.right1 = &arrow("right1", ">", rightArrow, "right1");
    m.right2 = &arrow("right2", ">", rightArrow, "right2");
    m.left1 = &arrow("left1", "<", leftArrow, "left1");
    // Truck 3 leads back to truck 2, which only "right1" shows.
    m.left2 = &arrow("left2", "<", leftArrow, "right1");
    command(panel, "BackFromCar", "BACK", Box::onLeft(260, 600, 340, 96), m, "backfromcar", Look::Quiet);

    m.right2->setActive(false);
    m.left1->setActive(false);
    m.left2->setActive(false);
    m.next2->setActive(false);
    m.next3->setActive(false);
    panel.setActive(false);
}

// Child 4: opened by the back key on the main panel, which may have the settings (or, on the settings
// road, the loading panel) over it: its own canvas draws it above every other panel, and its cover takes
// every press meant for what lies beneath.
void quitPanel(eng::GameObject& menu, MainMenu& m) {
    eng::GameObject& panel = ui::canvas(menu.scene(), "QuitPanel", &menu, 20);
    panel.addComponent<eng::Image>().color = ui::palette::cover;
    ui::panel(panel, "Card", Box::centred(640, 330, 600, 320), ui::palette::cardOpaque);
    ui::text(panel, "Question", "Quit Haulroad?", Box::centred(640, 240, 540, 56), ui::kHeadingText,
             eng::TextAlign::Center, ui::palette::text, true);
    ui::text(panel, "Note", "Your unlocked levels are kept.", Box::centred(640, 292, 540, 36), ui::kBodyText,
             eng::TextAlign::Center, ui::palette::textDim);
    command(panel, "Yes", "YES", Box::centred(520, 400, 200, 96), m, "yes", Look::Danger);
    command(panel, "No", "NO", Box::centred(760, 400, 200, 96), m, "no", Look::Secondary);
    panel.setActive(false);
}

// A choice button with the mark it shows while it is the choice in force: a green frame round it
// (beneath it) and a badge on its corner.
void choice(eng::GameObject& panel, ui::ChoiceMarks& marks, const char* name, const char* caption, eng::Vec2 at,
            MainMenu& m, const char* word, Look look, std::function<bool()> chosen) {
    constexpr float kW = 256, kH = 96, kFrame = 7;
    eng::Image& frame = ui::image(panel, std::string(name) + "Chosen", "ui.button",
                                  Box::centred(at.x, at.y, kW + 2 * kFrame, kH + 2 * kFrame), ui::palette::good);
    frame.cornerRadius = ui::kButtonRadius + kFrame;
    eng::Button& b = command(panel, name, caption, Box::centred(at.x, at.y, kW, kH), m, word, look);
    eng::Image& badge = ui::image(b.gameObject(), "Chosen", "ui.circle", Box::anchored({0, 0}, {4, 4}, 30, 30),
                                  ui::palette::good);
    ui::image(badge.gameObject(), "Dot", "ui.circle", Box::anchored({0.5f, 0.5f}, {0, 0}, 12, 12), ui::palette::text);
    marks.marks.push_back({&frame.gameObject(), chosen});
    marks.marks.push_back({&badge.gameObject(), std::move(chosen)});
}

// Child 5: opened over the main panel, which stays shown beneath it. The mode and the scheme in force
// are marked as chosen.
void settingsPanel(eng::GameObject& menu, MainMenu& m) {
    eng::GameObject& panel = ui::cover(menu, "SettingsPanel").gameObject();
    auto& marks = panel.addComponent<ui::ChoiceMarks>();
    ui::panel(panel, "Card", Box::centred(640, 335, 860, 570), ui::palette::cardOpaque);
    ui::text(panel, "ModeHeading", "GAME MODE", Box::centred(640, 100, 760, 40), 28, eng::TextAlign::Center,
             ui::palette::textDim, true);
    const float row[3] = {366, 640, 914};
    using Mode = MainMenu::mode;
    choice(panel, marks, "Checkpoint", "CHECKPOINT", {row[0], 170}, m, "checkpoint", Look::Primary,
           [] { return MainMenu::myMode == Mode::checkpoint; });
    choice(panel, marks, "Challenging", "CHALLENGING", {row[1], 170}, m, "challenging", Look::Primary,
           [] { return MainMenu::myMode == Mode::challenging; });
    choice(panel, marks, "Free", "FREE", {row[2], 170}, m, "free", Look::Primary,
           [] { return MainMenu::myMode == Mode::free; });
    ui::text(panel, "ControlHeading", "CONTROLS", Box::centred(640, 270, 760, 40), 28, eng::TextAlign::Center,
             ui::palette::textDim, true);
    choice(panel, marks, "Steer", "WHEEL", {row[0], 340}, m, "steer", Look::Secondary,
           [] { return MainMenu::controlNo == 1; });
    choice(panel, marks, "Tilt", "TILT", {row[1], 340}, m, "tilt", Look::Secondary,
           [] { return MainMenu::controlNo == 2; });
    choice(panel, marks, "Touch", "TOUCH", {row[2], 340}, m, "touch", Look::Secondary,
           [] { return MainMenu::controlNo == 3; });
    ui::text(panel, "Note", "The scheme can be changed while driving, too.", Box::centred(640, 430, 760, 36),
             ui::kBodyText, eng::TextAlign::Center, ui::palette::textDim);
    command(panel, "BackFromMode", "BACK", Box::centred(640, 535, 260, 96), m, "backfrommode", Look::Quiet);
    panel.setActive(false);
}

// Child 6: nothing of the menu shows it; the free command closes it and drives off.
void freeModePanel(eng::GameObject& menu, MainMenu& m) {
    eng::GameObject& panel = ui::cover(menu, "FreeModePanel").gameObject();
    ui::panel(panel, "Card", Box::centred(640, 330, 640, 340));
    ui::text(panel, "Heading", "FREE DRIVE", Box::centred(640, 220, 560, 56), ui::kHeadingText, eng::TextAlign::Center,
             ui::palette::text, true);
    ui::text(panel, "Body", "No truck or level to choose: just drive.", Box::centred(640, 280, 560, 36), ui::kBodyText,
             eng::TextAlign::Center, ui::palette::textDim);
    command(panel, "Free", "DRIVE", Box::centred(640, 400, 300, 96), m, "free");
    panel.setActive(false);
}

// ---- the showcase ----

eng::MeshVertex vertex(eng::Vec3 p, eng::Vec3 n, eng::Vec2 uv) {
    eng::MeshVertex v;
    v.position = p;
    v.normal = n;
    v.uv = uv;
    return v;
}

// A square of side 2 * half on y = 0 facing up, its texture repeated `repeat` times along each side.
std::shared_ptr<eng::MeshData> groundMesh(float half, float repeat) {
    auto m = std::make_shared<eng::MeshData>();
    const eng::Vec3 up{0, 1, 0};
    m->vertices = {vertex({-half, 0, -half}, up, {0, 0}), vertex({half, 0, -half}, up, {repeat, 0}),
                   vertex({half, 0, half}, up, {repeat, repeat}), vertex({-half, 0, half}, up, {0, repeat})};
    m->indices = {0, 2, 1, 0, 3, 2};
    m->recomputeBounds();
    return m;
}

// A low round platform: a top of the given radius at y = height and its rim down to y = 0.
std::shared_ptr<eng::MeshData> platformMesh(float radius, float height, int segments) {
    auto m = std::make_shared<eng::MeshData>();
    const eng::Vec3 up{0, 1, 0};
    m->vertices.push_back(vertex({0, height, 0}, up, {0.5f, 0.5f}));
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        m->vertices.push_back(vertex({radius * c, height, radius * s}, up, {0.5f + 0.5f * c, 0.5f + 0.5f * s}));
    }
    for (int i = 0; i < segments; ++i) {
        const auto a = static_cast<std::uint32_t>(1 + i);
        m->indices.insert(m->indices.end(), {0, a + 1, a});
    }
    // The rim, with outward normals of its own.
    const auto rim = static_cast<std::uint32_t>(m->vertices.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
        const eng::Vec3 n{std::cos(a), 0, std::sin(a)};
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        m->vertices.push_back(vertex({radius * n.x, height, radius * n.z}, n, {u, 0}));
        m->vertices.push_back(vertex({radius * n.x, 0, radius * n.z}, n, {u, 1}));
    }
    for (int i = 0; i < segments; ++i) {
        const auto top = rim + static_cast<std::uint32_t>(2 * i), bottom = top + 1;
        m->indices.insert(m->indices.end(), {top, bottom + 2, bottom, top, top + 2, bottom + 2});
    }
    m->recomputeBounds();
    return m;
}

eng::MeshRenderer& renderer(eng::GameObject& o, eng::MeshPtr mesh, eng::MaterialPtr material) {
    auto& r = o.addComponent<eng::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.setSharedMaterial(std::move(material));
    return r;
}

// Trucks stand in a row along -x, so that going on to the next truck moves the view to the right.
constexpr float kStandSpacing = 32;
constexpr float kPlatformHeight = 0.2f;
// Where the camera views a truck from, from its stand: in front of it and to its side, so the truck
// stands in the right part of the screen, clear of the menu's left column.
const eng::Vec3 kViewPoint{4.2f, 2.6f, -9.5f};
const eng::Quat kViewRotation = eng::Quat::euler(8, 0, 0);  // looking along +z, a little down

void showcase(eng::Scene& s, MainMenu& m) {
    const Assets& art = assets();
    eng::GameObject& root = s.create("Showcase");
    eng::GameObject& floor = s.create("Floor", &root);
    floor.transform().setLocalPosition({-kStandSpacing, 0, 20});
    auto grass = art.material("grass");
    renderer(floor, std::make_shared<eng::Mesh>("showcase.floor", groundMesh(160, 24)), grass);

    const auto platform = std::make_shared<eng::Mesh>("showcase.platform", platformMesh(5.5f, kPlatformHeight, 48));
    const auto platformMaterial = art.material("road.asphalt", eng::Color::rgb(0xb8c0cc));
    const auto wheel = art.mesh("truck.wheel");
    const auto wheelMaterial = art.material("");
    std::array<eng::Ref<eng::GameObject>*, 3> points{&m.p1, &m.p2, &m.p3};
    for (std::size_t i = 0; i < kTrucks.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        eng::GameObject& stand = s.create("Stand" + n, &root);
        stand.transform().setLocalPosition({-kStandSpacing * static_cast<float>(i), 0, 0});
        renderer(s.create("Platform", &stand), platform, platformMaterial);

        eng::GameObject& truck = s.create("Truck", &stand);
        truck.transform().setLocalPose({0, kPlatformHeight, 0}, eng::Quat::euler(0, 145, 0));
        renderer(truck, art.mesh(kTrucks[i].mesh), art.material(""));
        // The wheels where this truck's body has its wheel arches; the right-hand ones turned round, hub out.
        const art::TruckLayout layout = art::truckLayout(static_cast<art::TruckLook>(i));
        for (std::size_t w = 0; w < layout.wheels.size(); ++w) {
            eng::GameObject& o = s.create("Wheel" + std::to_string(w), &truck);
            const bool right = layout.wheels[w].x < 0;
            o.transform().setLocalPose(layout.wheels[w], eng::Quat::euler(0, right ? 180.0f : 0.0f, 0));
            renderer(o, wheel, wheelMaterial);
        }
        eng::GameObject& point = s.create("p" + n, &stand);
        point.transform().setLocalPosition(kViewPoint);
        *points[i] = &point;
    }

    // A line of pines behind the stands, far enough to sit in the fog's first reach.
    eng::GameObject& trees = s.create("Trees", &root);
    const auto pine = art.mesh("tree.pine");
    const auto pineMaterial = art.material("tree.grassy");
    for (int k = 0; k < 14; ++k) {
        eng::GameObject& t = s.create("Pine" + std::to_string(k), &trees);
        const float x = 14.0f - 6.5f * static_cast<float>(k);
        const float z = 26.0f + 5.0f * static_cast<float>((k * 7) % 3);
        t.transform().setLocalPose({x, 0, z}, eng::Quat::euler(0, 37.0f * static_cast<float>(k), 0));
        t.transform().setLocalScale(eng::Vec3{1, 1, 1} * (1.0f + 0.15f * static_cast<float>((k * 5) % 4)));
        renderer(t, pine, pineMaterial);
    }

    eng::GameObject& cam = s.create("MenuCamera");
    // At truck 1's point: the menu's start-up chooses truck 1 without moving the camera.
    cam.transform().setPose(m.p1->transform().position(), kViewRotation);
    cam.addComponent<eng::Camera>().fieldOfView = 50;
    m.cam = &cam;
}

void lights() {
    eng::RenderSettings look;
    look.skyTop = eng::Color::rgb(0x3f86d8);
    look.skyHorizon = eng::Color::rgb(0xd6e8f5);
    look.fogColor = look.skyHorizon;
    look.fogStart = 40;
    look.fogEnd = 140;
    look.sunDirection = eng::Vec3{-0.45f, -0.75f, 0.5f}.normalized();  // from behind the camera, a little left
    look.sunColor = eng::Color::rgb(0xfff0d6);
    look.ambient = eng::Color::rgb(0x8ea4bf);
    eng::render().settings = look;
}

}  // namespace

void buildMenuScene(eng::Scene& s) {
    eng::GameObject& menu = ui::canvas(s, "Menu");
    auto& m = menu.addComponent<MainMenu>();
    menu.addComponent<BannerAds>();
    addSound(menu, sound::Clip::Click, false);
    m.storeUrl = ads::adsSystem().config().storeUrl;
    // The panels in the order the menu addresses them by.
    loadingPanel(menu);
    mainPanel(menu, m);
    levelPanel(menu, m);
    truckPanel(menu, m);
    quitPanel(menu, m);
    settingsPanel(menu, m);
    freeModePanel(menu, m);
    showcase(s, m);
    lights();
}

}  // namespace content
