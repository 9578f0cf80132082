#pragma once
// What the player did, written as a scenario (docs/SCENARIOS.md) that plays the same run again headless.
//
// Before every frame the recorder compares the input the game is about to read (each seat's drive command,
// the back key, the accelerometer, the pointer, a key that went down) with what
// the previous frame left, and writes a step for each change; the pointer events the UI queued since the
// last frame, in order; then the frame with the time it really took (`frame S`, or `frames N` for a run
// of frames at the fixed 1/60 s). A lost focus is a step of its own. Numbers are written so that they
// read back to the very same value, so the replay feeds the game exactly what the window did.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace hr {

// It must outlive the application it listens to.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates (or empties) the file; false with the system's reason.
    bool open(const std::string& path, std::string& error);
    // The header: a run played as a window plays it, and the level it went straight into (0: from the
    // splash). Starts listening to the application's pointer events.
    void begin(eng::Application& app, int level, int truck);
    // The window lost the focus (the pause it makes is a step of its own).
    void focusLost();
    // Just before app.frame(dt).
    void beforeFrame(eng::Application& app, double dt);
    // Just after it: what the frame left is what the next one is compared with.
    void afterFrame(eng::Application& app);
    // The end of the run: a `dump`, and after it, as a comment, the snapshot the window's own run ends
    // with (one JSON line), so a replay's last snapshot can be held against it.
    void end(const std::string& snapshot);
    // Writes what is still held back and closes the file; false with the reason when writing failed.
    bool finish(std::string& error);

    long framesRecorded() const { return frames_; }

private:
    struct Held {
        eng::DriveCommand player, script;
        bool back = false;
        std::vector<eng::InputSystem::Pointer> pointers;
        eng::Vec3 accel{0, 0, -1};
    };
    static Held heldOf(const eng::InputSystem& in);
    void line(const std::string& s);
    void flushFixed();

    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
    Held last_;
    std::vector<std::string> pending_;  // pointer events and focus losses since the last frame
    long fixedRun_ = 0;                 // frames at 1/60 s not yet written
    long frames_ = 0;
    eng::Application* app_ = nullptr;
};

}  // namespace hr
