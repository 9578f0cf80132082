/*
 * Hands each drawn frame to the driver, files the presses it answers with in a schedule, and plays
 * that schedule back on the same clock. Playback is either key states (beforeFrame) or touches of
 * two thumbs (touchesAt), and both drop presses that ended over a second ago. The touch side also
 * needs the picture size stored by see, so it gives nothing before the first complete frame.
 */
#include "app/drivers/screen_driver_keys.hpp"

#include <algorithm>
#include <cstdio>

namespace hr {

void ScreenDriverKeys::see(const eng::ImageData& frame, double clock) {
    screen::Image im;
    im.width = frame.width;
    im.height = frame.height;
    im.rgba = frame.pixels.data();
    im.time = clock;
    // A buffer shorter than the size promises is dropped before the driver can read past its end:
    // 1280x720 needs 3,686,400 bytes. The casts come before the product so that it is not computed
    // in int.
    if (frame.pixels.size() < static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4) return;
    seenWidth_ = frame.width;
    seenHeight_ = frame.height;
    // Comparing the count before and after the look keeps a frame that came too early from
    // printing the previous decision again.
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
    // The key stays down for the press's whole span, while freshDowns reports each press once, so
    // holding it does not press again.
    if (!schedule_.held(Key::LaneLeft, clock)) keys_.up(PlayerKey::Z);
    if (!schedule_.held(Key::LaneRight, clock)) keys_.up(PlayerKey::X);
    schedule_.forget(clock - 1);
    keys_.beforeFrame(app, dt);
}

ScreenDriverKeys::Touch ScreenDriverKeys::place(screen::Key k, int width, int height) {
    using screen::Key;
    // Centres in reference pixels from the corner each group is drawn against (the bottom-right for the
    // pedals, the bottom-left for the steering buttons), y up from the bottom edge.
    struct At {
        bool right;
        double dx, dy;
    };
    At a{};
    switch (k) {
        case Key::Gas: a = {true, -88, 115}; break;
        case Key::Brake: a = {true, -246, 100}; break;
        case Key::Left: a = {false, 100, 100}; break;
        case Key::Right: a = {false, 256, 100}; break;
        default: return {};
    }
    const double w = std::max(width, 1), h = std::max(height, 1);
    // The smaller ratio fits the 1280x720 layout into the picture, and spare width falls between
    // the two groups. At 2560x720 the scale is 1 and Gas sits at x = (2560 - 88) / 2560, about
    // 0.966.
    const double s = std::min(w / 1280.0, h / 720.0);
    Touch t;
    t.x = static_cast<float>(((a.right ? w : 0) + a.dx * s) / w);
    t.y = static_cast<float>((h - a.dy * s) / h);
    return t;
}

std::vector<ScreenDriverKeys::Touch> ScreenDriverKeys::touchesAt(double clock) {
    using screen::Key;
    std::vector<Touch> out;
    if (seenWidth_ <= 0 || seenHeight_ <= 0) return out;
    // Reports changes, not states: a steady hold adds nothing. From gas to brake the finger first
    // lifts at Gas, then goes down at Brake, in that order because both touches carry the same
    // finger number.
    auto thumb = [&](int finger, int& on, int wanted) {
        if (wanted == on) return;
        if (on >= 0) {
            Touch t = place(static_cast<Key>(on), seenWidth_, seenHeight_);
            t.finger = finger;
            out.push_back(t);
        }
        if (wanted >= 0) {
            Touch t = place(static_cast<Key>(wanted), seenWidth_, seenHeight_);
            t.finger = finger;
            t.down = true;
            out.push_back(t);
        }
        on = wanted;
    };
    // One thumb for the pedals: the brake over the gas when both are wanted.
    const int pedal = schedule_.held(Key::Brake, clock) ? static_cast<int>(Key::Brake)
                      : schedule_.held(Key::Gas, clock) ? static_cast<int>(Key::Gas) : -1;
    const bool left = schedule_.held(Key::Left, clock), right = schedule_.held(Key::Right, clock);
    // Both keys held, or neither, leaves the steering thumb lifted.
    const int steer = left == right ? -1 : static_cast<int>(left ? Key::Left : Key::Right);
    thumb(kPedalThumb, pedalHeld_, pedal);
    thumb(kSteerThumb, steerHeld_, steer);
    schedule_.forget(clock - 1);
    return out;
}

}  // namespace hr
