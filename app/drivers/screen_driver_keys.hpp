#pragma once
// The screen-only driver at the game's side: the frames it asks for go to it as plain pictures, and its
// presses reach the game through the player's keys (app/player_keys), as a person's keyboard would; or,
// in touch mode, as a phone player's two thumbs on the on-screen pedals and steering buttons would.
#include <cstdint>
#include <vector>

#include "app/drivers/screen_driver.hpp"
#include "app/player_keys.hpp"
#include "engine/engine.hpp"
#include "engine/render/image.hpp"

namespace hr {

class ScreenDriverKeys {
  public:
    // trace: one line per decision on standard output (what it read and did).
    explicit ScreenDriverKeys(std::uint64_t seed, bool trace = false) : driver_(seed), trace_(trace) {}

    // Whether the frame drawn at this moment of the driver's clock should be read back for it.
    bool wantsFrame(double clock) const { return driver_.wantsFrame(clock); }
    // The frame as drawn (the picture a screenshot writes), shown at this moment.
    void see(const eng::ImageData& frame, double clock);
    // Before each frame: the keys held at this moment, pressed through the player's key path.
    void beforeFrame(eng::Application& app, double clock, double dt);

    // Touch mode: instead of the keys, two thumbs on the picture's buttons, one for the pedals (GAS, BRAKE)
    // and one for the steering buttons (<, >). Where those are is what a player learns of the layout: the
    // pedals at fixed places from the bottom-right corner, the steering buttons from the bottom-left, all
    // scaled with the picture (the interface's 1280x720 reference fitted into it). The game's state is not
    // read. Each change of what a thumb holds lifts it from one button and puts it down on the other.
    struct Touch {
        bool down = false;
        int finger = 0;    // kPedalThumb or kSteerThumb
        float x = 0, y = 0;  // fractions of the picture's width and height, from its top-left corner
    };
    static constexpr int kPedalThumb = 1, kSteerThumb = 2;
    // The touches due at this moment of the driver's clock (the picture's shape is the last frame seen's).
    std::vector<Touch> touchesAt(double clock);
    // A button's centre, in fractions of a picture of this size: Gas, Brake, Left or Right.
    static Touch place(screen::Key k, int width, int height);

    const screen::Driver& driver() const { return driver_; }

  private:
    screen::Driver driver_;
    screen::PressSchedule schedule_;
    PlayerKeys keys_;
    bool trace_ = false;
    int seenWidth_ = 0, seenHeight_ = 0;
    int pedalHeld_ = -1, steerHeld_ = -1;  // the screen::Key each thumb is on, -1 when lifted
};

}  // namespace hr
