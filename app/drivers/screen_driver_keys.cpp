#include "app/drivers/screen_driver_keys.hpp"

#include <cstdio>

namespace hr {

void ScreenDriverKeys::see(const eng::ImageData& frame, double clock) {
    screen::Image im;
    im.width = frame.width;
    im.height = frame.height;
    im.rgba = frame.pixels.data();
    im.time = clock;
    if (frame.pixels.size() < static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4) return;
    const long before = driver_.decisions();
    schedule_.add(driver_.look(im));
    if (trace_ && driver_.decisions() != before) {
        const screen::Driver::Decision& d = driver_.last();
        std::printf("screen driver %.2f: road %d aim %+.3f drift %+.3f bend %.3f speed %d wanted %.1f steer %+d %.2f\n", d.at,
                    d.road ? 1 : 0, d.aim, d.drift, d.bend, d.speed, d.wanted, d.steer, d.tap);
    }
}

void ScreenDriverKeys::beforeFrame(eng::Application& app, double clock, double dt) {
    using screen::Key;
    auto set = [&](PlayerKey k, bool on) {
        if (on)
            keys_.down(k);
        else
            keys_.up(k);
    };
    set(PlayerKey::Up, schedule_.held(Key::Gas, clock));
    set(PlayerKey::Down, schedule_.held(Key::Brake, clock));
    set(PlayerKey::Left, schedule_.held(Key::Left, clock));
    set(PlayerKey::Right, schedule_.held(Key::Right, clock));
    // The lane keys act as they go down; each press is a key going down once.
    for (Key k : schedule_.freshDowns(clock)) {
        if (k == Key::LaneLeft) keys_.down(PlayerKey::Z);
        if (k == Key::LaneRight) keys_.down(PlayerKey::X);
    }
    if (!schedule_.held(Key::LaneLeft, clock)) keys_.up(PlayerKey::Z);
    if (!schedule_.held(Key::LaneRight, clock)) keys_.up(PlayerKey::X);
    schedule_.forget(clock - 1);
    keys_.beforeFrame(app, dt);
}

}  // namespace hr
