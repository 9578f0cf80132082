#pragma once
// Routines: C++20 coroutines owned by a component, waiting in game time.
//
//   eng::Routine Loading() { co_await eng::waitSeconds(7); app().loadScene(1); }
//   startRoutine(Loading());
//
// The first step runs at once inside startRoutine(). A wait of s seconds begun at clock c resumes in the
// first frame whose clock is at least c + s, never in the frame it began. A routine ends when its owner's
// object is destroyed or deactivated (ended routines are destroyed without being resumed), so no routine
// outlives its scene. A scene fault thrown inside a routine ends that routine with an error line.
//
// This layer knows only the clocks: the owner of a routine (a component) and the runtime that guards each
// step are seen through RoutineOwner and RoutineHost, so the runtime sits above it.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/clock.hpp"
#include "engine/time/coroutine.hpp"

namespace eng {

class Scheduler;

// What owns routines and delayed calls: a component. The count lets ending none of them cost nothing.
class RoutineOwner {
public:
    bool ownsRoutines() const { return routineCount_ != 0; }

protected:
    RoutineOwner() = default;
    ~RoutineOwner() = default;

private:
    friend class Scheduler;
    mutable std::uint32_t routineCount_ = 0;  // live routines and delayed calls
};

// What the scheduler needs of the runtime that owns it.
class RoutineHost {
public:
    // The clocks of the frame in progress.
    virtual const Time& routineClocks() const = 0;
    // Runs a step of owner's; a fault it raises becomes an error line naming the owner and the phase.
    virtual void guardStep(const RoutineOwner* owner, const char* phase, const std::function<void()>& step) = 0;
    // Whether the owner is destroyed (its calls are dropped, and a routine still held by it is an orphan).
    virtual bool ownerDestroyed(const RoutineOwner& owner) const = 0;

protected:
    ~RoutineHost() = default;
};

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Identifies a started routine; stale once the routine has ended.
struct RoutineId {
    std::uint32_t slot = 0;
    std::uint32_t gen = 0;
    friend bool operator==(const RoutineId&, const RoutineId&) = default;
};

struct WaitSeconds {
    double seconds;
    Clock clock;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return false; }  // checked from the next frame on, after the frame's updates
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Waits s seconds of scaled game time; stands still at time scale 0.
inline WaitSeconds waitSeconds(double s) { return {s, Clock::Scaled}; }
// Resumes in the first frame (after this one) in which the condition holds, checked once a frame.
inline WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

// Runs routines and delayed calls. Owned by the Application; components reach it through their helpers.
class Scheduler {
public:
    explicit Scheduler(RoutineHost& host) : host_(host) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineId start(RoutineOwner& owner, Routine routine);
    void stop(RoutineId id);
    // Ends every routine and delayed call of the owner (its object was destroyed or deactivated).
    void stopAll(const RoutineOwner& owner, bool includeDelayedCalls);
    bool running(RoutineId id) const;

    void invoke(RoutineOwner& owner, std::string name, double delay, std::function<void()> fn);
    void cancelInvoke(const RoutineOwner& owner, const std::string& name);
    bool isInvoking(const RoutineOwner& owner, const std::string& name) const;

    // Resumes the routines and delayed calls that are due at this frame's clocks.
    void runDue(const Time& time);

    std::size_t liveRoutines() const { return live_; }
    // Routines and delayed calls whose owner is destroyed: always 0, or an owner outlived its routines.
    std::size_t orphans() const;
    std::size_t pendingInvokes() const { return invokes_.size(); }

    // For the awaitables.
    void waitTimed(std::uint32_t slot, double seconds, Clock clock);
    void waitCondition(std::uint32_t slot, std::function<bool()> condition);

private:
    struct Slot {
        Routine::Handle handle;
        RoutineOwner* owner = nullptr;
        std::uint32_t gen = 0;
        bool used = false;
        bool resuming = false;
        bool ended = false;  // stopped while resuming: destroyed when the step returns
    };
    struct Timed {
        double deadline;
        std::uint64_t seq;
        std::uint64_t frame;  // the frame the wait began in; it never resumes in that frame
        std::uint32_t slot, gen;
    };
    struct Condition {
        std::uint32_t slot, gen;
        std::uint64_t frame;
        std::function<bool()> test;
    };
    struct Invoke {
        double deadline;
        std::uint64_t seq;
        RoutineOwner* owner;
        std::string name;
        std::function<void()> fn;
    };
    static bool later(const Timed& a, const Timed& b) {
        return a.deadline != b.deadline ? a.deadline > b.deadline : a.seq > b.seq;
    }
    void resume(std::uint32_t slot);
    void finish(std::uint32_t slot);
    void runHeap(std::vector<Timed>& heap, double now, std::uint64_t frame);

    RoutineHost& host_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<Timed> scaled_, unscaled_;
    std::vector<Condition> conditions_;
    std::vector<Invoke> invokes_;
    std::vector<Timed> dueScratch_;
    std::uint64_t seq_ = 0;
    std::size_t live_ = 0;
};

}  // namespace eng
