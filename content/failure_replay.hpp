#pragma once
// The seconds before a failure, watched again.
//
// While a level runs, FailureReplay keeps a bounded ring of what was drawn each frame in which game time
// passed: the truck's pose, its speed and steering (the drawn wheels follow from them), the poses of the
// cargo pieces, whether the mine's fire burned and the countdown's seconds. Small witnesses on the truck
// and on each cargo piece note the contacts that fail a level (a ground, water or fire volume, a stone,
// a piece of cargo on a ground body), so the playback can point at what did it.
//
// The "WATCH AGAIN" button on the level-fail panel plays the ring back slowly, on the unscaled clock,
// from about three seconds of game time before the cause (the contact that failed the level, or the
// countdown reaching zero) to the end, from a camera that circles the truck, with the cause highlighted: a
// red box on the volume, the stone or the piece of cargo, or the countdown in red. SKIP (and the F key)
// jumps to half a second before the cause. It is drawn with stand-ins (ghosts without colliders), so
// nothing of the level moves: the real truck and its cargo are only not drawn while it plays. The panel
// stays shown all the while (its ad hook does not fire again); its card is hidden and its backdrop made
// clear, the interface's other panels move aside, and everything is put back as it was when the playback ends or BACK is pressed. The time scale,
// the stored progress and the ad calls are never touched.
//
// In files of their own: the ring (replay_ring), the causes (failure_cause), the witnesses (replay_witness),
// the playback (replay_playback.cpp) and the making of it all in the scene (failure_replay_scene).
#include <cstddef>
#include <string_view>
#include <vector>

#include "content/failure_cause.hpp"
#include "content/replay_ring.hpp"
#include "engine/engine.hpp"

namespace vehicle {
class TruckController;
}

namespace content {

class FailureReplay : public eng::Component {
public:
    static constexpr double kSeconds = 10;
    static constexpr std::size_t kMaxFrames = 1200;  // 10 s even at 120 frames a second
    static constexpr double kSpeed = 0.4;             // of real time
    static constexpr double kHold = 1.5;              // real seconds on the last frame before returning
    static constexpr double kBeforeCause = 3;         // game seconds shown before the cause
    static constexpr double kSkipLands = 0.5;         // game seconds before the cause that SKIP jumps to

    // Set by the scene builder.
    eng::Ref<vehicle::TruckController> truck{"truck"};
    eng::RefArray<eng::GameObject> cargoSets{"cargoSets"};
    eng::Ref<eng::GameObject> failPanel{"failPanel"};
    eng::Ref<eng::Text> failReason{"failReason"};
    eng::Ref<eng::GameObject> completePanel{"completePanel"};
    // The interface's root: its other panels (the HUD, the mission text) move out of sight while it plays.
    eng::Ref<eng::GameObject> canvas{"canvas"};
    eng::Ref<eng::Button> watchButton{"watchButton"};
    eng::Ref<eng::Button> skipButton{"skipButton"};  // on the overlay: SKIP
    eng::Ref<eng::GameObject> view{"view"};        // the overlay while it plays, inside the fail panel
    eng::Ref<eng::Text> caption{"caption"};
    eng::Ref<eng::Text> clock{"clock"};
    eng::Ref<eng::Image> progress{"progress"};
    // The stand-ins, under a root of their own that is hidden until it plays.
    eng::Ref<eng::GameObject> stage{"stage"};
    eng::Ref<eng::GameObject> ghostTruck{"ghostTruck"};
    eng::Ref<eng::MeshRenderer> ghostBody{"ghostBody"};
    eng::Ref<eng::GameObject> ghostFire{"ghostFire"};
    eng::RefArray<eng::GameObject> ghostCargo{"ghostCargo"};  // each with its mesh on a child
    eng::Ref<eng::MeshRenderer> highlight{"highlight"};
    eng::Ref<eng::Camera> camera{"camera"};

    // The panel's button: plays the ring back. Does nothing while it plays or when nothing was recorded.
    void Watch();
    // The overlay's BACK button, and the end of the playback: back to the panel as it was.
    void Back();
    // The overlay's SKIP button: on to just before the cause. Does nothing once it is that far.
    void Skip();

    // From the witnesses: a contact that fails a level, at the game time of this frame.
    void noteContact(FailureCause c, eng::GameObject& other, int cargoPiece = -1);

    bool playing() const { return playing_; }
    const ReplayRing& ring() const { return ring_; }
    // While it plays: the cause shown, the frames played (from a little before the cause to the end), the
    // game time of the cause and of the frame drawn, and the drawn wheels' steering and roll.
    FailureCause cause() const { return cause_; }
    const std::vector<ReplayFrame>& played() const { return frames_; }
    double causeTime() const { return causeAt_; }
    double shownTime() const { return frames_.empty() ? 0 : frames_[shownIndex_].time; }
    float ghostSteer() const { return ghostSteer_; }
    float ghostRoll() const { return ghostRoll_; }

    void start() override;
    void update() override;
    void onDisable() override;

private:
    struct Contact {
        FailureCause cause = FailureCause::None;
        double time = 0;
        eng::Ref<eng::GameObject> other;
        int piece = -1;
    };
    struct Hidden {
        std::vector<eng::Ref<eng::Component>> drawn;   // the real truck's renderers, switched off
        std::vector<eng::Ref<eng::GameObject>> panelChildren;  // the panel's card and buttons, hidden
        eng::Color cover;
        struct Moved {
            eng::Ref<eng::UiRect> rect;
            eng::Vec2 min, max;
        };
        std::vector<Moved> moved;  // the other panels of the interface, out of sight
    };
    void record();
    void show(double at);
    void restore();
    void placeHighlight(double at);
    // Where the playback stands: game seconds from its first frame.
    double position() const;

    ReplayRing ring_{kSeconds, kMaxFrames};
    std::vector<Contact> contacts_;  // the last few, newest last
    bool playing_ = false;
    double startedAt_ = 0;     // unscaled clock
    double skipped_ = 0;       // game seconds jumped over by SKIP
    double causeAt_ = 0;       // game time of the cause, or of the last frame when it is not known
    std::size_t shownIndex_ = 0;
    FailureCause cause_ = FailureCause::None;
    Contact shownContact_;
    std::vector<ReplayFrame> frames_;  // the ring as it was when the playback began
    std::vector<float> roll_;          // the drawn wheels' roll at each of those frames
    float ghostSteer_ = 0, ghostRoll_ = 0;
    Hidden hidden_;
    eng::Ref<eng::GameObject> fire_;  // the truck's child with the fire effect, when it has one
    bool fireMissing_ = true;
    std::size_t fireSearchedAmong_ = ~std::size_t{0};  // how many children the truck had when it was looked for
};

}  // namespace content
