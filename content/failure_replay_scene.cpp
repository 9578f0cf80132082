/*
 * Builds, in one pass, what a replay needs and hands each piece to a single FailureReplay
 * component through its reference fields. That component sits on an outer object that stays
 * active, so it can record during the level, while the ghosts, highlight box and camera hang under
 * an inner object that starts hidden. Witness components on the real truck and cargo pieces point
 * back at the component to report contacts. The overlay's buttons and the panel's watch button
 * call into it through references captured in their bindings.
 */
#include "content/failure_replay_scene.hpp"

#include <algorithm>

#include "content/assets.hpp"
#include "content/gameplay_scene.hpp"
#include "content/gameplay_world.hpp"
#include "content/replay_witness.hpp"
#include "content/ui/widgets.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace content {

// The world must already hold its truck and cargo sets, since the truck is dereferenced unchecked
// and the pieces are counted here. The fail panel and watch button may be null; the parts that
// depend on them are then left out.
FailureReplay& buildFailureReplay(eng::Scene& s, const GameplayWorld& w, const GameplayUiRefs& ui,
                                  eng::Button* watchButton, eng::GameObject* canvas) {
    const Assets& a = assets();
    // The stand-ins carry no names: they are no part of the level, and snapshots list named objects.
    auto& stage = s.create("");
    auto& replay = stage.addComponent<FailureReplay>();
    replay.truck = w.truck->getComponent<vehicle::TruckController>();
    // The order matters: record() stores the index of the first active set in each frame.
    for (auto* c : w.cargoSets) replay.cargoSets.push_back(c);
    replay.failPanel = ui.failPanel;
    replay.failReason = ui.failReason;
    replay.completePanel = ui.completePanel;
    replay.canvas = canvas;
    replay.watchButton = watchButton;

    auto& ghosts = s.create("", &stage);
    replay.stage = &ghosts;
    auto& truck = s.create("", &ghosts);
    replay.ghostTruck = &truck;
    auto& body = s.create("", &truck);
    replay.ghostBody = &body.addComponent<eng::MeshRenderer>();
    auto& fire = s.create("", &truck);
    fire.transform().setLocalPosition({0, 1.5f, 0});
    fire.addComponent<eng::FireEffect>().size = 4;
    fire.setActive(false);
    replay.ghostFire = &fire;
    // As many stand-in pieces as the largest cargo set has.
    std::size_t pieces = 0;
    for (const auto* set : w.cargoSets) pieces = std::max(pieces, set->children().size());
    for (std::size_t i = 0; i < pieces; ++i) {
        auto& piece = s.create("", &ghosts);
        s.create("", &piece).addComponent<eng::MeshRenderer>();
        replay.ghostCargo.push_back(&piece);
    }
    auto& box = s.create("", &ghosts);
    auto& hr = box.addComponent<eng::MeshRenderer>();
    hr.mesh = a.mesh("box");
    hr.setSharedMaterial(a.material("", eng::Color::rgb(0xff2a1f, 0.4f), eng::Shading::Transparent));
    replay.highlight = &hr;
    auto& cam = s.create("", &ghosts);
    auto& c = cam.addComponent<eng::Camera>();
    c.fieldOfView = 50;
    c.depth = 100;  // above the level's own cameras while it plays
    replay.camera = &c;
    // Hidden only after its children are made; the component itself is on the parent and keeps
    // updating.
    ghosts.setActive(false);

    // The witnesses.
    w.truck->addComponent<ReplayWitness>().replay = &replay;
    for (auto* set : w.cargoSets) {
        // Numbering restarts for each set and follows children(), the same order in which record()
        // stores the poses, so a witness's piece number is also an index into a frame's cargo
        // list.
        int i = 0;
        for (eng::GameObject* p : set->children()) {
            auto& wit = p->addComponent<ReplayWitness>();
            wit.replay = &replay;
            wit.piece = i++;
        }
    }

    // The overlay, inside the fail panel so that it goes with it: clear, taking every press.
    if (ui.failPanel != nullptr) {
        using ui::Box;
        eng::Image& view = ui::cover(*ui.failPanel, "Replay", ui::palette::clear);
        replay.view = &view.gameObject();
        eng::Image& band = ui::panel(view.gameObject(), "Band", Box::anchored({0.5f, 0}, {0, 62}, 900, 100));
        ui::text(band.gameObject(), "Title", "REPLAY", Box::anchored({0, 0.5f}, {110, -18}, 180, 40), 30,
                 eng::TextAlign::Center, ui::palette::accent, true);
        replay.caption = &ui::text(band.gameObject(), "Reason", "", Box::anchored({0.5f, 0.5f}, {40, 18}, 640, 40),
                                   ui::kBodyText, eng::TextAlign::Center, ui::palette::text);
        replay.clock = &ui::text(band.gameObject(), "Clock", "", Box::anchored({0.5f, 0.5f}, {40, -22}, 200, 44), 36,
                                 eng::TextAlign::Center, ui::palette::text, true);
        replay.progress = &ui::fillBar(view.gameObject(), "Progress", Box::anchored({0.5f, 0}, {0, 126}, 900, 10),
                                       ui::palette::accent);
        eng::Button& back = ui::button(view.gameObject(), "Back", "BACK", Box::anchored({1, 0}, {-110, 62}, 160, 96),
                                       ui::Look::Quiet);
        // The binding holds an eng::Ref rather than a raw pointer, so each press goes through
        // require() before the component is used.
        eng::Ref<FailureReplay> ref(&replay);
        ref.setFieldName("binding");
        back.bind("FailureReplay.Back", [ref] { ref.require().Back(); });
        // On the other side of the band: on to just before the cause (the F key presses it too).
        eng::Button& skip = ui::button(view.gameObject(), "Skip", "SKIP", Box::anchored({0, 0}, {110, 62}, 160, 96),
                                       ui::Look::Quiet);
        ui::keyBadge(skip, "F");
        skip.bind("FailureReplay.Skip", [ref] { ref.require().Skip(); });
        // update() keeps this pressable only until half a second before the cause: with a first
        // frame at 17 s and a cause at 20 s, for the first 2.5 game seconds.
        replay.skipButton = &skip;
        view.gameObject().setActive(false);
    }
    if (watchButton != nullptr) {
        eng::Ref<FailureReplay> ref(&replay);
        ref.setFieldName("binding");
        watchButton->bind("FailureReplay.Watch", [ref] { ref.require().Watch(); });
    }
    return replay;
}

}  // namespace content
