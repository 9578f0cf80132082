/*
 * Writes a played run as a text scenario: input steps, each placed before the frame that first
 * sees them, with the frame lengths between. After open and begin, beforeFrame writes what changed
 * since the snapshot afterFrame took, together with the interface events the listener queued in
 * the meantime. Frames of the fixed length are only counted, and become one line when something
 * else has to be written. A write error stops the output and is reported by finish, which also
 * closes the file.
 */
#include "app/input_recorder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hr {

namespace {

// The shortest text that reads back as the same double; a float goes through its exact double value,
// so that parsing the text and narrowing it gives the float back.
std::string num(double v) { return fmt::format("{}", v == 0 ? 0.0 : v); }
// Goes through the double version, so negative zero is written as plain zero here too. For
// example, 0.1f is written as 0.10000000149011612.
std::string num(float v) { return num(static_cast<double>(v)); }

constexpr double kFixedFrame = 1.0 / 60.0;

}  // namespace

// Closes a recording that was not finished. The error is dropped here, so a caller who wants it
// calls finish first.
InputRecorder::~InputRecorder() {
    std::string ignored;
    finish(ignored);
}

bool InputRecorder::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

namespace {

// The `pointer` step: pointer 0 (the mouse) as it has always been written, the others with their id.
std::string pointerStep(const char* what, eng::Vec2 p, int id) {
    if (id == eng::kMousePointer) return fmt::format("pointer {} {} {}", what, num(p.x), num(p.y));
    return fmt::format("pointer {} {} {} {}", what, num(p.x), num(p.y), id);
}

}  // namespace

// Takes both sides of the comparison in beforeFrame. A field added here is recorded only once
// beforeFrame compares it as well.
InputRecorder::Held InputRecorder::heldOf(const eng::InputSystem& in) {
    Held h;
    h.player = in.drive(eng::DriveSeat::Player);
    h.script = in.drive(eng::DriveSeat::Script);
    h.back = in.backKey();
    h.pointers = in.pointers();
    h.accel = in.acceleration();
    return h;
}

void InputRecorder::begin(eng::Application& app, int level, int truck) {
    app_ = &app;
    line("# A run of the game as it was played, recorded by haulroad --record.");
    line("# Replay it with: haulroad --scenario FILE --data-dir DIR (a store like the one it was played on).");
    line("window");
    if (level > 0) line(fmt::format("level {} {}", level, truck));
    // The baseline for the first frame: input already held now counts as unchanged and is not
    // written.
    last_ = heldOf(eng::input());
    // The listener only queues. Writing at once would put the step ahead of frames that are
    // counted but not yet written.
    eng::ui().setListener([this](eng::UiSystem::PointerEvent e, eng::Vec2 p, eng::PointerId id) {
        // What the frame itself does (an ad taking the press) happens again when it is replayed.
        if (app_ == nullptr || app_->inFrame()) return;
        switch (e) {
            case eng::UiSystem::PointerEvent::Down:
                pending_.push_back(pointerStep("down", p, id));
                break;
            case eng::UiSystem::PointerEvent::Up:
                pending_.push_back(pointerStep("up", p, id));
                break;
            case eng::UiSystem::PointerEvent::Move:
                pending_.push_back(pointerStep("move", p, id));
                break;
            case eng::UiSystem::PointerEvent::Cancel:
                pending_.push_back("cancelpress");
                break;
        }
    });
}

void InputRecorder::focusLost() { pending_.push_back("focuslost"); }

// After one failed write nothing more is attempted, so the text does not go on past a gap.
void InputRecorder::line(const std::string& s) {
    if (file_ == nullptr || failed_) return;
    if (std::fputs(s.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF) failed_ = true;
}

// Has to run before any other step is written, or the counted frames would land after it. An empty
// run writes nothing.
void InputRecorder::flushFixed() {
    if (fixedRun_ > 0) line(fmt::format("frames {}", fixedRun_));
    fixedRun_ = 0;
}

void InputRecorder::beforeFrame(eng::Application& app, double dt) {
    (void)app;
    const eng::InputSystem& in = eng::input();
    const Held now = heldOf(in);
    std::vector<std::string> steps = std::move(pending_);
    // A moved-from vector has unspecified contents, so this makes sure the queue starts empty.
    pending_.clear();
    // Each seat's command whole, as the `command` step reads it back.
    auto command = [](const char* seat, const eng::DriveCommand& c) {
        return fmt::format("command {} {} {} {} {} {} {} {}", seat, num(c.throttle), num(c.brake), num(c.steer),
                           int(c.up), int(c.down), int(c.left), int(c.right));
    };
    if (!(now.player == last_.player)) steps.push_back(command("player", now.player));
    if (!(now.script == last_.script)) steps.push_back(command("script", now.script));
    if (now.back != last_.back) steps.push_back(fmt::format("backkey {}", int(now.back)));
    if (now.accel.x != last_.accel.x || now.accel.y != last_.accel.y || now.accel.z != last_.accel.z)
        steps.push_back(fmt::format("accel {} {} {}", num(now.accel.x), num(now.accel.y), num(now.accel.z)));
    for (const eng::InputSystem::Pointer& p : now.pointers) {
        const auto was = std::find_if(last_.pointers.begin(), last_.pointers.end(),
                                      [&](const eng::InputSystem::Pointer& q) { return q.id == p.id; });
        // A pointer not in the last snapshot counts as changed only when held or away from (0, 0),
        // so a new one resting at the origin adds no line.
        const bool changed = was == last_.pointers.end()
                                 ? p.held || p.at.x != 0 || p.at.y != 0
                                 : p.held != was->held || p.at.x != was->at.x || p.at.y != was->at.y;
        if (changed) steps.push_back(pointerStep(p.held ? "held" : "free", p.at, p.id));
    }
    // Not compared with the last frame: the step is written for every frame in which this is true.
    if (in.anyKeyDown()) steps.push_back("anykey");

    if (!steps.empty()) flushFixed();
    for (const std::string& s : steps) line(s);
    // An exact comparison on purpose: a length that differs in its last bit gets its own line and
    // replays as it was. Two fixed frames and one of 0.02 s give "frames 2", then "frame 0.02".
    if (dt == kFixedFrame) {
        ++fixedRun_;
    } else {
        flushFixed();
        line(fmt::format("frame {}", num(dt)));
    }
    ++frames_;
}

void InputRecorder::afterFrame(eng::Application&) {
    // Taken after the frame, so changes the frame itself made to the input become the baseline and
    // are not written as the player's.
    last_ = heldOf(eng::input());
    // A second's worth of frames at most is lost should the run end without a goodbye.
    if (file_ != nullptr && frames_ % 60 == 0) std::fflush(file_);
}

void InputRecorder::end(const std::string& snapshot) {
    flushFixed();
    line("dump");
    line("# the window's run ended with: " + snapshot);
}

// A second call finds no file and only tells whether the writes went well, so the destructor can
// follow an explicit finish.
bool InputRecorder::finish(std::string& error) {
    if (file_ == nullptr) return !failed_;
    flushFixed();
    app_ = nullptr;  // the listener stays with the application, and hears nothing more
    // Closing writes out what is still buffered, so a full disk may show only here. The pointer is
    // cleared even on failure, because the stream cannot be used after fclose.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !closed) {
        error = fmt::format("cannot write the recording '{}': {}", path_, std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace hr
