#pragma once
// The screen-only driver at the game's side: the frames it asks for go to it as plain pictures, and its
// presses reach the game through the player's keys (app/player_keys), as a person's keyboard would.
#include <cstdint>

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

    const screen::Driver& driver() const { return driver_; }

  private:
    screen::Driver driver_;
    screen::PressSchedule schedule_;
    PlayerKeys keys_;
    bool trace_ = false;
};

}  // namespace hr
