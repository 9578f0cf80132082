// The gameplay interface, in order: the HUD (top: time, counters, finish bar, pause, camera, scheme;
// sides: lanes; bottom: steering and pedals), the mission panel, then the pause, fail and complete
// panels, each drawn above the one before.
#include "content/gameplay_ui.hpp"

#include <iterator>
#include <utility>

#include "content/ui/drive_gauges.hpp"
#include "content/ui/steering_view.hpp"
#include "content/ui/widgets.hpp"
#include "game/ads/banner_ads.hpp"

namespace content {

namespace {

using ui::Box;
using ui::Look;

constexpr eng::Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0};
constexpr eng::Vec2 kLeft{0, 0.5f}, kRight{1, 0.5f};
constexpr eng::Vec2 kBottomLeft{0, 1}, kBottomRight{1, 1};

// A counter card in the top left: an icon and the number the truck's rules write.
eng::Text& counter(eng::GameObject& hud, const char* name, float y, const char* icon, eng::Color iconColor,
                   eng::GameObject*& card) {
    eng::Image& c = ui::panel(hud, name, Box::anchored(kTopLeft, {130, y}, 220, 76));
    ui::image(c.gameObject(), "Icon", icon, Box::anchored(kLeft, {44, 0}, 44, 44), iconColor);
    eng::Text& t = ui::text(c.gameObject(), "Count", "0", Box::fill(), ui::kHeadingText, eng::TextAlign::Center,
                            ui::palette::text, true);
    t.gameObject().getComponent<eng::UiRect>()->offsetMin.x = 80;
    c.gameObject().setActive(false);
    card = &c.gameObject();
    return t;
}

// A scheme button: "SWITCH TO" small over the name of the scheme it selects.
eng::Button& schemeButton(eng::GameObject& hud, const char* name, const char* scheme, const Box& box) {
    eng::Button& b = ui::button(hud, name, scheme, box, Look::Secondary);
    eng::UiRect& caption = *ui::captionOf(b).gameObject().getComponent<eng::UiRect>();
    caption.offsetMin.y = 36;
    caption.offsetMax.y = -8;
    ui::text(b.gameObject(), "SwitchTo", "SWITCH TO", Box::anchored({0.5f, 0}, {0, 24}, 140, 28), ui::kBodyText,
             eng::TextAlign::Center, ui::palette::text, false);
    return b;
}

void hudTop(eng::GameObject& hud, GameplayUi& g) {
    eng::Image& clock = ui::panel(hud, "Countdown", Box::anchored(kTop, {0, 50}, 200, 80));
    g.levelTime = &ui::text(clock.gameObject(), "LevelTime", "600", Box::fill(), 52, eng::TextAlign::Center,
                            ui::palette::text, true);
    g.completeImg = &ui::fillBar(hud, "Finish", Box::anchored(kTop, {0, 116}, 300, 22), ui::palette::good);
    ui::text(hud, "FinishLabel", "FINISH", Box::anchored(kTop, {0, 146}, 300, 30), ui::kBodyText,
             eng::TextAlign::Center, ui::palette::text, true);
    // To the bar's left, so it reads as the way to the finish.
    g.distanceGroup = &ui::group(hud, "FinishDistance", Box::anchored(kTop, {-240, 116}, 160, 34));
    g.distanceToFinish = &ui::text(*g.distanceGroup, "Metres", "", Box::fill(), ui::kBodyText,
                                   eng::TextAlign::Right, ui::palette::text, true);

    g.coinsText = &counter(hud, "CoinsCounter", 50, "ui.circle", ui::palette::accent, g.coinsCounter);
    g.checkpointText =
        &counter(hud, "CheckpointCounter", 136, "ui.ring", eng::Color::rgb(0x3ee0c8), g.checkpointCounter);

    g.pause = &ui::button(hud, "Pause", "II", Box::anchored(kTopRight, {-62, 60}, 96, 96), Look::Quiet);
    g.changeCam = &ui::button(hud, "ChangeCam", "CAM", Box::anchored(kTopRight, {-174, 60}, 96, 96), Look::Quiet);
    ui::captionOf(*g.changeCam).fontSize = 26;
    ui::keyBadge(*g.pause, "P");
    ui::keyBadge(*g.changeCam, "C");
    // One place, one shown at a time: each names the scheme it switches to.
    const Box scheme = Box::anchored(kTopRight, {-312, 60}, 148, 96);
    g.steerBtn = &schemeButton(hud, "SteerBtn", "WHEEL", scheme);
    g.tiltBtn = &schemeButton(hud, "tiltBtn", "TILT", scheme);
    g.touchBtn = &schemeButton(hud, "touchBtn", "TOUCH", scheme);
    g.tiltBtn->gameObject().setActive(false);
    g.touchBtn->gameObject().setActive(false);
}

void hudLanes(eng::GameObject& hud, GameplayUi& g) {
    g.laneButtons = &ui::group(hud, "LaneButtons", Box::fill());
    g.laneLeft = &ui::button(*g.laneButtons, "LaneLeft", "< LANE", Box::anchored(kLeft, {100, -20}, 168, 110),
                             Look::Secondary);
    g.laneRight = &ui::button(*g.laneButtons, "LaneRight", "LANE >", Box::anchored(kRight, {-100, -20}, 168, 110),
                              Look::Secondary);
    ui::keyBadge(*g.laneLeft, "Z");
    ui::keyBadge(*g.laneRight, "X");
    g.laneButtons->setActive(false);
}

void hudDriving(eng::GameObject& hud, GameplayUi& g) {
    // The road-edge warning: the screen's edge on the side the truck is leaving by flashes red, under
    // everything else of the HUD and taking no presses.
    eng::Image* bands[2] = {};
    for (int i = 0; i < 2; ++i) {
        Box side;
        side.anchorMin = {i == 0 ? 0.0f : 1.0f, 0};
        side.anchorMax = {i == 0 ? 0.0f : 1.0f, 1};
        side.offsetMin = {i == 0 ? 0.0f : -72.0f, 0};
        side.offsetMax = {i == 0 ? 72.0f : 0.0f, 0};
        bands[i] = &ui::image(hud, i == 0 ? "EdgeLeft" : "EdgeRight", "white", side, eng::Color::rgb(0xff2a1f, 0.8f));
        bands[i]->raycastTarget = false;
        bands[i]->gameObject().setActive(false);
    }
    g.edgeLeft = bands[0];
    g.edgeRight = bands[1];

    g.brakePedal = &ui::button(hud, "BrakePedal", "BRAKE", Box::anchored(kBottomRight, {-246, -100}, 136, 170),
                               Look::Danger);
    g.gasPedal = &ui::button(hud, "GasPedal", "GAS", Box::anchored(kBottomRight, {-88, -115}, 140, 200),
                             Look::Success);
    // The pedals' keys low on the pedals, clear of their captions at the top.
    for (auto [pedal, keys] : {std::pair{g.brakePedal, "\u2193 S"}, std::pair{g.gasPedal, "\u2191 W"}})
        ui::text(pedal->gameObject(), "Keys", keys, Box::anchored({0.5f, 1}, {0, -30}, 120, 36), ui::kBodyText,
                 eng::TextAlign::Center, ui::palette::text, true);

    // The speedometer, over the pedals where the driving hand is.
    eng::Image& meter = ui::panel(hud, "Speedometer", Box::anchored(kBottomRight, {-167, -262}, 200, 64));
    g.speed = &ui::text(meter.gameObject(), "Speed", "0", Box::anchored({0, 0.5f}, {62, 0}, 100, 56),
                        ui::kHeadingText, eng::TextAlign::Right, ui::palette::text, true);
    ui::text(meter.gameObject(), "Unit", "km/h", Box::anchored({1, 0.5f}, {-46, 2}, 76, 40), ui::kBodyText,
             eng::TextAlign::Left, ui::palette::textDim);
    auto& gauges = meter.gameObject().addComponent<ui::DriveGauges>();
    gauges.speed = g.speed;
    gauges.distance = g.distanceToFinish;
    gauges.distanceGroup = g.distanceGroup;
    g.gauges = &gauges;

    eng::GameObject& steering = ui::group(hud, "Steering", Box::fill());
    auto& view = steering.addComponent<ui::SteeringView>();
    g.steeringView = &view;
    // The wheel takes the presses on it, so a drag that starts on it reaches nothing beneath.
    eng::Image& wheel = ui::image(steering, "SteeringWheel", "ui.ring",
                                  Box::anchored(kBottomLeft, {172, -132}, 232, 232), ui::palette::text);
    wheel.raycastTarget = true;
    ui::image(wheel.gameObject(), "Hub", "ui.circle", Box::anchored({0.5f, 0.5f}, {0, 0}, 64, 64),
              ui::palette::accent);
    ui::image(wheel.gameObject(), "Mark", "ui.circle", Box::anchored({0.5f, 0}, {0, 18}, 22, 22),
              ui::palette::accent);
    g.steeringWheel = wheel.gameObject().getComponent<eng::UiRect>();
    wheel.gameObject().setActive(false);
    g.steerLeft = &ui::button(steering, "SteerLeft", "<", Box::anchored(kBottomLeft, {100, -100}, 136, 136),
                              Look::Quiet);
    g.steerRight = &ui::button(steering, "SteerRight", ">", Box::anchored(kBottomLeft, {256, -100}, 136, 136),
                               Look::Quiet);
    ui::captionOf(*g.steerLeft).fontSize = 56;
    ui::captionOf(*g.steerRight).fontSize = 56;
    eng::Text& hint = ui::text(steering, "TiltHint", "TILT TO STEER", Box::anchored(kBottomLeft, {180, -100}, 320, 48),
                               ui::kButtonText, eng::TextAlign::Center, ui::palette::text, true);
    // Under it, for a player at a keyboard: the keys that tilt.
    ui::text(hint.gameObject(), "Keys", "or the Q and E keys", Box::anchored({0.5f, 1}, {0, 16}, 320, 32),
             ui::kBodyText, eng::TextAlign::Center, ui::palette::text);
    hint.gameObject().setActive(false);

    view.wheel = &wheel.gameObject();
    view.leftButton = &g.steerLeft->gameObject();
    view.rightButton = &g.steerRight->gameObject();
    view.tiltHint = &hint.gameObject();
}

void missionPanel(eng::GameObject& canvas, GameplayUi& g) {
    eng::Image& panel = ui::panel(canvas, "TextPanel", Box::centred(640, 350, 700, 360));
    g.textPanel = &panel.gameObject();
    ui::text(panel.gameObject(), "Heading", "MISSION", Box::anchored(kTopLeft, {150, 46}, 220, 44), 30,
             eng::TextAlign::Left, ui::palette::accent, true);
    // A column with room around it; the briefing types into it line by line.
    eng::Text& area = ui::text(panel.gameObject(), "TextArea", "", Box::fill(), 28, eng::TextAlign::Left);
    auto* r = area.gameObject().getComponent<eng::UiRect>();
    r->offsetMin = {40, 106};  // below the close button, so no line runs under it
    r->offsetMax = {-40, -32};
    g.textArea = &area;
    g.closeText = &ui::button(panel.gameObject(), "CloseText", "X", Box::anchored(kTopRight, {-54, 54}, 96, 96),
                              Look::Quiet);
}

// A panel over the whole screen: a dimmed cover that takes every press, with a card in the middle.
eng::GameObject& coveringPanel(eng::GameObject& canvas, const char* name, const Box& card) {
    eng::GameObject& panel = ui::cover(canvas, name).gameObject();
    // Opaque, so nothing of the HUD beneath (the finish bar, the counters) reads through it.
    ui::panel(panel, "Card", card, ui::palette::cardOpaque);
    return panel;
}

// The desktop's keys, one a row, on a card of their own beside the pause card.
void keyLegend(eng::GameObject& panel, GameplayUi& g) {
    struct Row {
        const char* keys;
        const char* does;
    };
    static constexpr Row kRows[] = {
        {"\u2191 \u2193  W S", "gas, brake"}, {"\u2190 \u2192  A D", "steer"}, {"Q  E", "tilt"},
        {"Z  X", "change lane"},             {"C", "camera"},              {"P", "pause, resume"},
        {"Esc", "back"},                     {"Tab Enter", "buttons"},
    };
    constexpr float kRow = 40;
    const float height = 76 + kRow * static_cast<float>(std::size(kRows));
    // Opaque like the pause card: it stands over the HUD's lane button and speedometer.
    eng::Image& card =
        ui::panel(panel, "KeyLegend", Box::anchored(kRight, {-186, -30}, 352, height), ui::palette::cardOpaque);
    ui::text(card.gameObject(), "Heading", "KEYS", Box::anchored({0.5f, 0}, {0, 34}, 300, 40), ui::kBodyText,
             eng::TextAlign::Center, ui::palette::accent, true);
    float y = 76 + kRow / 2;
    for (const Row& r : kRows) {
        ui::text(card.gameObject(), "Keys", r.keys, Box::anchored({0, 0}, {82, y}, 144, kRow), ui::kBodyText,
                 eng::TextAlign::Right, ui::palette::text, true);
        ui::text(card.gameObject(), "Does", r.does, Box::anchored({0, 0}, {258, y}, 180, kRow), ui::kBodyText,
                 eng::TextAlign::Left, ui::palette::textDim);
        y += kRow;
    }
    g.keyLegend = &card.gameObject();
}

void pausePanel(eng::GameObject& canvas, GameplayUi& g) {
    eng::GameObject& panel = coveringPanel(canvas, "PausePanel", Box::centred(640, 330, 520, 470));
    ui::text(panel, "Heading", "PAUSED", Box::centred(640, 160, 440, 60), 48, eng::TextAlign::Center, ui::palette::text,
             true);
    g.resume = &ui::button(panel, "Resume", "RESUME", Box::centred(640, 265, 360, 96), Look::Success);
    ui::keyBadge(*g.resume, "P");  // as it paused
    g.pauseRestart = &ui::button(panel, "Restart", "RESTART", Box::centred(640, 381, 360, 96), Look::Secondary);
    g.pauseMenu = &ui::button(panel, "Menu", "MENU", Box::centred(640, 497, 360, 96), Look::Danger);
    keyLegend(panel, g);
    g.pausePanel = &panel;
    panel.setActive(false);
}

void failPanel(eng::GameObject& canvas, GameplayUi& g) {
    eng::GameObject& panel = coveringPanel(canvas, "LevelFailPanel", Box::centred(640, 330, 780, 460));
    ui::text(panel, "Heading", "LEVEL FAILED", Box::centred(640, 165, 700, 64), 52, eng::TextAlign::Center,
             ui::palette::bad, true);
    // The reason in large type: what happened, in the game's own words.
    g.levelFailReason = &ui::text(panel, "Reason", "", Box::centred(640, 248, 700, 84), 34, eng::TextAlign::Center,
                                  ui::palette::text, true);
    // The seconds before the failure, watched again: above the two ways out, so neither moves.
    g.failWatch = &ui::button(panel, "WatchAgain", "WATCH AGAIN", Box::centred(640, 343, 340, 96), Look::Primary);
    ui::captionOf(*g.failWatch).fontSize = 28;
    g.failRestart = &ui::button(panel, "Restart", "RESTART", Box::centred(500, 455, 250, 96), Look::Secondary);
    g.failMenu = &ui::button(panel, "Menu", "MENU", Box::centred(780, 455, 250, 96), Look::Danger);
    g.levelFailPanel = &panel;
    panel.setActive(false);
}

void completePanel(eng::GameObject& canvas, GameplayUi& g) {
    eng::GameObject& panel = coveringPanel(canvas, "LevelCompletePanel", Box::centred(640, 330, 780, 460));
    ui::text(panel, "Heading", "LEVEL COMPLETE", Box::centred(640, 165, 700, 64), 52, eng::TextAlign::Center,
             ui::palette::good, true);
    ui::text(panel, "Note", "The load arrived safely.", Box::centred(640, 225, 700, 40), 28, eng::TextAlign::Center,
             ui::palette::textDim);
    g.completeNext = &ui::button(panel, "Next", "NEXT", Box::centred(640, 330, 360, 100), Look::Success);
    g.completeRestart = &ui::button(panel, "Restart", "RESTART", Box::centred(500, 465, 250, 96), Look::Secondary);
    g.completeMenu = &ui::button(panel, "Menu", "MENU", Box::centred(780, 465, 250, 96), Look::Danger);
    g.levelCompletePanel = &panel;
    panel.setActive(false);
}

}  // namespace

GameplayUi buildGameplayUi(eng::Scene& s, eng::GameObject* parent) {
    GameplayUi g;
    g.canvas = &ui::canvas(s, "Canvas", parent);
    g.hud = &ui::group(*g.canvas, "Hud", Box::fill());
    g.hud->addComponent<BannerAds>();
    hudTop(*g.hud, g);
    hudLanes(*g.hud, g);
    hudDriving(*g.hud, g);
    missionPanel(*g.canvas, g);
    pausePanel(*g.canvas, g);
    failPanel(*g.canvas, g);
    completePanel(*g.canvas, g);
    return g;
}

GameplayUiRefs refsOf(const GameplayUi& g) {
    GameplayUiRefs r;
    r.levelTime = g.levelTime;
    r.coinCounter = g.coinsCounter;
    r.coinText = g.coinsText;
    r.checkpointCounter = g.checkpointCounter;
    r.checkpointText = g.checkpointText;
    r.completeFill = g.completeImg;
    r.pause = g.pause;
    r.camera = g.changeCam;
    r.steerBtn = g.steerBtn;
    r.tiltBtn = g.tiltBtn;
    r.touchBtn = g.touchBtn;
    r.laneButtons = g.laneButtons;
    r.laneLeft = g.laneLeft;
    r.laneRight = g.laneRight;
    r.gas = g.gasPedal;
    r.brake = g.brakePedal;
    r.steerLeft = g.steerLeft;
    r.steerRight = g.steerRight;
    r.wheel = g.steeringWheel;
    r.edgeLeft = g.edgeLeft;
    r.edgeRight = g.edgeRight;
    r.textPanel = g.textPanel;
    r.missionText = g.textArea;
    r.closeMission = g.closeText;
    r.pausePanel = g.pausePanel;
    r.resume = g.resume;
    r.pauseRestart = g.pauseRestart;
    r.pauseMenu = g.pauseMenu;
    r.failPanel = g.levelFailPanel;
    r.failReason = g.levelFailReason;
    r.failRestart = g.failRestart;
    r.failMenu = g.failMenu;
    r.failWatch = g.failWatch;
    r.canvas = g.canvas;
    r.completePanel = g.levelCompletePanel;
    r.next = g.completeNext;
    r.completeRestart = g.completeRestart;
    r.completeMenu = g.completeMenu;
    return r;
}

}  // namespace content
