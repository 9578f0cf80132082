#include "content/gameplay_scene.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "content/assets.hpp"
#include "content/failure_replay_scene.hpp"
#include "content/gameplay_ui.hpp"
#include "content/gameplay_world.hpp"
#include "content/levels.hpp"
#include "content/sounds.hpp"
#include "content/ui/edge_warning.hpp"
#include "game/ads/ad_manager1.hpp"
#include "game/ads/level_complete_ads.hpp"
#include "game/ads/level_fail_ads.hpp"
#include "game/frontend/level_lock.hpp"
#include "game/frontend/level_seletion.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/level/cam_change.hpp"
#include "game/level/car_selection.hpp"
#include "game/level/change_lane.hpp"
#include "game/level/control_choice.hpp"
#include "game/level/control_main.hpp"
#include "game/level/game_play.hpp"
#include "game/level/gate_open.hpp"
#include "game/level/luggage_controller.hpp"
#include "game/level/player_script.hpp"
#include "game/level/player_spawns_point.hpp"
#include "game/level/terrain_collusion.hpp"
#include "game/level/timer_test.hpp"
#include "game/presentation/road_tree_textures.hpp"
#include "game/presentation/sound_controller.hpp"
#include "game/presentation/texture_changer.hpp"
#include "game/presentation/write_text.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace content {

const char* const kMissionTexts[7] = {
    ("Your first delivery! Drive the crates to the depot at the end of the road. Pass the gate and stop "
     "in the green zone. Keep the load on the bed."),
    "The pass is frozen. Steer gently on the ice and pick up every coin along the curves.",
    "Checkpoint run: drive through every arch. The clocks on the road give you five more seconds.",
    // Levels 4 and 8 share this one, 5 and 9 the next, 6 and 10 the one after: each fits both of its
    // levels (logs over bridges and water; barrels on a road with no room to spare; stones and lanes).
    "A long haul with logs on the bed. Take the bridges with care: the water below is deep. Bring every "
    "log to the end of the road.",
    "No room for mistakes on this road. Keep a clear line past whatever lies ahead, stay well inside the "
    "edges and bring the barrels home.",
    "Rocks have fallen on the road. Switch lanes at speed and get through before time runs out.",
    "Glacier gates: drive into each gate to open it. Ice on the road and water beside it.",
};

namespace {

// Shows the lane buttons only while the truck is on one of its level's three-lane stretches: a lane press
// moves the truck a lane's width across, which on a road of one lane would put it off the road.
class LaneButtonsForLevel : public eng::Component {
public:
    eng::Ref<eng::GameObject> buttons{"buttons"};
    eng::Ref<eng::GameObject> truck{"truck"};
    void start() override {
        const int n = MainMenu::levelNo;
        level_ = n >= 1 && n <= kLevelCount && !level(n).lanes.empty() ? &level(n) : nullptr;
        along_ = -1;
        update();
    }
    void update() override {
        bool on = false;
        if (level_ != nullptr) {
            const eng::Vec3 at = truck->transform().position();
            along_ = level_->route.closestDistance(at, along_, 40);
            // Moved far since (a restart, a reset): the whole route is searched again.
            const eng::Vec3 near = level_->route.place(along_, 0);
            if (std::hypot(near.x - at.x, near.z - at.z) > 15) along_ = level_->route.closestDistance(at);
            for (const Span& l : level_->lanes) on = on || (along_ >= l.from && along_ <= l.to);
        }
        if (buttons->activeSelf() != on) buttons->setActive(on);
    }

private:
    const LevelFile* level_ = nullptr;
    float along_ = -1;  // the truck's distance along the route, the hint for the next frame's search
};

// Where the truck left the road: where the volume lies along the level's route (the free-drive road before any
// level) and how far the truck is from its centre line.
std::optional<PlayerScript::RoadContact> roadContact(const eng::GameObject& truck, const eng::GameObject& volume) {
    const int n = MainMenu::levelNo;
    const roads::Route& route = n >= 1 && n <= kLevelCount ? level(n).route : freeDriveRoute();
    if (route.empty()) return std::nullopt;
    PlayerScript::RoadContact c;
    c.along = route.closestDistance(volume.transform().position());
    const eng::Vec3 truckAt = truck.transform().position();
    c.across = route.offsetOf(truckAt, route.closestDistance(truckAt, c.along, 40));
    return c;
}

// The engine's hum follows the truck's speed.
class EngineSound : public eng::Component {
public:
    eng::Ref<vehicle::TruckController> truck{"truck"};
    void update() override {
        auto* s = gameObject().getComponent<eng::AudioSource>();
        if (s == nullptr) return;
        const float v = std::fabs(truck->speed());
        s->pitch = 0.8f + std::min(v, 22.0f) / 22.0f * 1.2f;
        s->volume = 0.35f + std::min(v, 22.0f) / 22.0f * 0.4f;
        s->apply();
    }
};

// Binds a button to an operation of a script; the script is held weakly, so a press after it is gone is
// a scene fault, never a call into freed memory.
template <class T>
void bind(eng::Button* b, std::string name, T& target, void (T::*op)()) {
    if (b == nullptr) return;
    eng::Ref<T> ref(&target);
    ref.setFieldName("binding");
    b->bind(std::move(name), [ref, op] { (ref.require().*op)(); });
}

}  // namespace

void buildGameplayScene(eng::Scene& s) {
    const GameplayUi ui = buildGameplayUi(s, nullptr);
    buildGameplayWorldAndScripts(s, refsOf(ui));
}

void buildGameplayWorldAndScripts(eng::Scene& s, const GameplayUiRefs& ui) {
    GameplayWorld w = buildGameplayWorld(s);

    // The level's scripts, on objects that stay shown for the whole level.
    auto& scripts = s.create("LevelScripts");
    auto& selection = scripts.addComponent<LevelSeletion>();
    selection.environ = w.environ;
    for (auto* l : w.levels) selection.levels.push_back(l);
    auto& spawn = scripts.addComponent<PlayerSpawnsPoint>();
    spawn.Player = w.truck;
    spawn.cam = w.cameraRig;
    for (auto* m : w.spawnPoints) spawn.spawnPoints.push_back(m);
    auto& cars = scripts.addComponent<CarSelection>();
    cars.body1 = w.body1;
    cars.body2 = w.body2;
    cars.body3 = w.body3;
    auto& luggage = scripts.addComponent<luggageController>();
    for (auto* c : w.cargoSets) luggage.samaan.push_back(c);
    auto& gates = scripts.addComponent<GateOpen>();
    for (auto* a : w.gateAnimators) gates.myAnim.push_back(a);
    auto& themes = scripts.addComponent<TextureChanger>();
    themes.trn = w.terrain;
    themes.SnowTex = w.snow;
    themes.SnowTex2 = w.grassy;
    themes.SnowTex3 = w.desert;
    themes.SnowTex4 = w.meadow;
    themes.SnowTex5 = w.dunes;
    auto& roadsLook = scripts.addComponent<Road_TreeTextures>();
    const Assets& a = assets();
    // Bare surfaces: the road builder paints the lines, following the lanes.
    roadsLook.desertRoad = a.texture("road.asphalt.bare");
    roadsLook.iceRoad = a.texture("road.ice.bare");
    roadsLook.grassyTree = a.texture("tree.grassy");
    roadsLook.iceTree = a.texture("tree.ice");
    roadsLook.DesertTree = a.texture("tree.desert");
    roadsLook.tree = w.treeMaterial;
    for (auto* r : w.roads) roadsLook.roads.push_back(r);
    auto& cams = scripts.addComponent<CamChange>();
    for (auto* c : w.cameras) cams.cams.push_back(c);

    auto& countdown = s.create("Countdown").addComponent<TimerTest>();
    countdown.levelTime = ui.levelTime;
    countdown.reason = ui.failReason;
    countdown.LevelFailPanel = ui.failPanel;
    // Free mode before any level: a long drive.
    if (ui.levelTime != nullptr) ui.levelTime->text = "600";

    auto& hud = s.create("GamePlay");
    addSound(hud, sound::Clip::Click, false);
    auto& gp = hud.addComponent<GamePlay>();
    gp.pausePanel = ui.pausePanel;
    gp.writingPanel = ui.textPanel;
    gp.coinsCounter = ui.coinCounter;
    gp.checkpointCounter = ui.checkpointCounter;
    gp.requestInterstitial = [] { AdManager1::instance->showInterstitial(); };

    // The briefing: typing sound while it types, the level's ambient sound after.
    auto& typing = s.create("TypewriterSound");
    addSound(typing, sound::Clip::TypewriterLoop, true, 0.6f);
    typing.setActive(false);
    auto& ambient = s.create("LevelSound");
    addSound(ambient, sound::Clip::Ambient, true, 0.5f);
    ambient.setActive(false);
    auto& briefing = s.create("Briefing").addComponent<WriteText>();
    briefing.TextPanel = ui.textPanel;
    briefing.mysound = &ambient;
    briefing.typeWriterSoud = &typing;
    briefing.textArea = ui.missionText;
    briefing.strings.assign(std::begin(kMissionTexts), std::end(kMissionTexts));
    briefing.speed = 0.04f;
    if (ui.pausePanel != nullptr) ui.pausePanel->addComponent<SoundController>().WritingPanel = ui.textPanel;

    // The truck's rules and controls.
    auto& player = w.truck->addComponent<PlayerScript>();
    player.completeImg = ui.completeFill;
    player.levelFailReason = ui.failReason;
    player.coinsCounter = ui.coinText;
    player.checkPointCounter = ui.checkpointText;
    player.levelFailPanel = ui.failPanel;
    player.levelCompletePanel = ui.completePanel;
    player.FireObj = w.fire;
    {
        eng::Ref<eng::GameObject> ref(w.truck);
        player.whereOnRoad = [ref](const eng::GameObject& volume) -> std::optional<PlayerScript::RoadContact> {
            const eng::GameObject* t = ref.get();
            if (t == nullptr) return std::nullopt;
            return roadContact(*t, volume);
        };
    }
    auto& pickups = s.create("PickupSound", w.truck);
    player.pickSound = &addSound(pickups, sound::Clip::Coin, false);
    auto& hum = s.create("EngineSound", w.truck);
    addSound(hum, sound::Clip::EngineHum, true, 0.4f);
    hum.addComponent<EngineSound>().truck = w.truck->getComponent<vehicle::TruckController>();
    {
        auto& edge = s.create("EdgeWarning");
        auto& warning = edge.addComponent<ui::EdgeWarning>();
        warning.truck = w.truck->getComponent<vehicle::TruckController>();
        warning.leftBand = ui.edgeLeft;
        warning.rightBand = ui.edgeRight;
        auto& rumble = s.create("EdgeRumble", w.truck);
        addSound(rumble, sound::Clip::EdgeRumble, true, 0.8f);
        rumble.setActive(false);
        warning.rumble = &rumble;
    }
    auto& control = w.truck->addComponent<ControlMain>();
    control.SteerBtn = ui.steerBtn ? &ui.steerBtn->gameObject() : nullptr;
    control.tiltBtn = ui.tiltBtn ? &ui.tiltBtn->gameObject() : nullptr;
    control.touchBtn = ui.touchBtn ? &ui.touchBtn->gameObject() : nullptr;
    w.truck->addComponent<ControlChoice>();
    auto& driving = *w.truck->getComponent<vehicle::TruckController>();
    driving.gasPedal = ui.gas;
    driving.brakePedal = ui.brake;
    driving.leftButton = ui.steerLeft;
    driving.rightButton = ui.steerRight;
    driving.steeringWheel = ui.wheel;
    // The scene starts in the touch scheme, showing the button of the next one: the wheel.
    driving.steeringWheelMode = false;
    driving.accelerometerSteering = false;
    if (ui.steerBtn) ui.steerBtn->gameObject().setActive(true);
    if (ui.tiltBtn) ui.tiltBtn->gameObject().setActive(false);
    if (ui.touchBtn) ui.touchBtn->gameObject().setActive(false);

    auto& lanes = s.create("LaneControls");
    auto& laneScript = lanes.addComponent<ChangeLane>();
    laneScript.Player = w.truck;
    if (ui.laneButtons) {
        auto& shown = lanes.addComponent<LaneButtonsForLevel>();
        shown.buttons = ui.laneButtons;
        shown.truck = w.truck;
    }

    for (auto* g : w.groundBodies) {
        auto& t = g->addComponent<TerrainCollusion>();
        t.levelFailPanel = ui.failPanel;
        t.reason = ui.failReason;
    }
    if (ui.completePanel) {
        ui.completePanel->addComponent<LevelLock>();
        ui.completePanel->addComponent<LevelCompleteAds>();
    }
    if (ui.failPanel) ui.failPanel->addComponent<LevelFailADs>();
    buildFailureReplay(s, w, ui, ui.failWatch, ui.canvas);

    // Button bindings, named as snapshots show them.
    bind(ui.pause, "GamePlay.Pause", gp, &GamePlay::Pause);
    bind(ui.resume, "GamePlay.Resume", gp, &GamePlay::Resume);
    for (eng::Button* b : {ui.pauseRestart, ui.failRestart, ui.completeRestart})
        bind(b, "GamePlay.Restart", gp, &GamePlay::Restart);
    for (eng::Button* b : {ui.pauseMenu, ui.failMenu, ui.completeMenu}) bind(b, "GamePlay.Menu", gp, &GamePlay::Menu);
    bind(ui.next, "GamePlay.Next", gp, &GamePlay::Next);
    bind(ui.closeMission, "GamePlay.CloseWritingPanel", gp, &GamePlay::CloseWritingPanel);
    bind(ui.camera, "CamChange.ChangeCam", cams, &CamChange::ChangeCam);
    bind(ui.steerBtn, "ControlMain.steer", control, &ControlMain::steer);
    bind(ui.tiltBtn, "ControlMain.Tilt", control, &ControlMain::Tilt);
    bind(ui.touchBtn, "ControlMain.touch", control, &ControlMain::touch);
    bind(ui.laneLeft, "ChangeLane.LeftBtn", laneScript, &ChangeLane::LeftBtn);
    bind(ui.laneRight, "ChangeLane.RightBtn", laneScript, &ChangeLane::RightBtn);
}

}  // namespace content
