/*
 * Runs coroutines and delayed calls in game time. start() puts a coroutine in a slot and runs its
 * first step; a co_await on one of the two awaitables files an entry for that slot in a time heap
 * or the condition list, and runDue() resumes what has come due. Slots are reused, so ids and wait
 * entries carry the slot's generation, which finish() raises to make the old ones stale. Steps go
 * through the host's guardStep() and may themselves start or stop routines, so a slot is looked up
 * or checked again once other code has run.
 */
#include "engine/time/routine.hpp"

#include <algorithm>


namespace eng {

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitTimed(h.promise().slot, seconds, clock);
}

void WaitUntil::await_suspend(Routine::Handle h) {
    h.promise().scheduler->waitCondition(h.promise().slot, std::move(condition));
}

Scheduler::~Scheduler() {
    for (auto& s : slots_)
        if (s.used && s.handle) s.handle.destroy();
}

// Ownership of the coroutine frame passes from the Routine to the slot here; from now on finish()
// or the destructor destroys it.
RoutineId Scheduler::start(RoutineOwner& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.handle = h;
    s.owner = &owner;
    s.used = true;
    s.ended = false;
    // Set before the first step, because a co_await in that step finds its scheduler and slot
    // through the promise.
    h.promise().scheduler = this;
    h.promise().slot = slot;
    ++owner.routineCount_;
    ++live_;
    // Taken before the step: a routine that ends in its first step raises gen, say from 0 to 1,
    // and the caller then gets an id that is already stale.
    const RoutineId id{slot, s.gen};
    resume(slot);  // the first step runs at once
    return id;
}

void Scheduler::resume(std::uint32_t slot) {
    {
        Slot& s = slots_[slot];
        s.resuming = true;
        Routine::Handle h = s.handle;
        host_.guardStep(s.owner, "routine", [&] {
            h.resume();
            // The coroutine machinery has caught the exception and stored it in the promise.
            // Throwing it again inside the guarded step lets the host report it under this owner.
            if (h.promise().error) {
                auto e = std::exchange(h.promise().error, nullptr);
                std::rethrow_exception(e);
            }
        });
    }
    // slots_ may have grown during the step: look the slot up again.
    Slot& s = slots_[slot];
    s.resuming = false;
    // A finished coroutine stays suspended at its final point, so done() can still be asked before
    // finish() destroys the frame.
    if (s.ended || s.handle.done()) finish(slot);
}

// The slot is released in full before the frame is destroyed, since destroying it runs the
// destructors of the routine's locals, which may call back into the scheduler.
void Scheduler::finish(std::uint32_t slot) {
    Slot& s = slots_[slot];
    if (!s.used) return;
    Routine::Handle h = s.handle;
    if (s.owner != nullptr && s.owner->routineCount_ > 0) --s.owner->routineCount_;
    s.handle = {};
    s.owner = nullptr;
    s.used = false;
    s.ended = false;
    ++s.gen;  // every wait entry of this routine is stale from now on
    free_.push_back(slot);
    --live_;
    if (h) h.destroy();
}

void Scheduler::stop(RoutineId id) {
    if (id.slot >= slots_.size()) return;
    Slot& s = slots_[id.slot];
    if (!s.used || s.gen != id.gen) return;
    if (s.resuming) {
        s.ended = true;  // destroyed when its step returns, never from inside it
        return;
    }
    finish(id.slot);
}

// False as soon as stop() is called, even while the stopped step is still on its way out.
bool Scheduler::running(RoutineId id) const {
    return id.slot < slots_.size() && slots_[id.slot].used && slots_[id.slot].gen == id.gen &&
           !slots_[id.slot].ended;
}

void Scheduler::stopAll(const RoutineOwner& owner, bool includeDelayedCalls) {
    // The shared count ends the scan early once the owner has nothing left. Pending delayed calls
    // count too, so with any of them the scan covers all slots.
    for (std::uint32_t i = 0; i < slots_.size() && owner.routineCount_ != 0; ++i) {
        Slot& s = slots_[i];
        if (!s.used || s.owner != &owner || s.ended) continue;
        stop({i, s.gen});
    }
    if (includeDelayedCalls) {
        std::erase_if(invokes_, [&](const Invoke& v) {
            if (v.owner != &owner) return false;
            if (v.owner->routineCount_ > 0) --owner.routineCount_;
            return true;
        });
    }
}

void Scheduler::waitTimed(std::uint32_t slot, double seconds, Clock clock) {
    const Time& t = host_.routineClocks();
    const double now = clock == Clock::Scaled ? t.time : t.unscaledTime;
    auto& heap = clock == Clock::Scaled ? scaled_ : unscaled_;
    // A negative or NaN wait counts as 0. A wait of 0.5 begun at 10.0 is due at 10.5; equal
    // deadlines resume in the order the waits began, by seq.
    heap.push_back(Timed{now + (seconds > 0 ? seconds : 0), seq_++, t.frameCount, slot, slots_[slot].gen});
    std::push_heap(heap.begin(), heap.end(), later);
}

void Scheduler::waitCondition(std::uint32_t slot, std::function<bool()> condition) {
    conditions_.push_back(Condition{slot, slots_[slot].gen, host_.routineClocks().frameCount, std::move(condition)});
}

// The heap keeps the earliest deadline in front, so due entries come out in deadline order.
void Scheduler::runHeap(std::vector<Timed>& heap, double now, std::uint64_t frame) {
    // Take what is due first, so a routine that waits again now is not resumed twice in one frame.
    dueScratch_.clear();
    std::vector<Timed> held;
    while (!heap.empty() && heap.front().deadline <= now) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Timed t = heap.back();
        heap.pop_back();
        if (t.slot >= slots_.size() || slots_[t.slot].gen != t.gen || !slots_[t.slot].used) continue;
        if (t.frame == frame) {
            held.push_back(t);  // never in the frame the wait began
            continue;
        }
        dueScratch_.push_back(t);
    }
    // Put back only after the loop: a wait of 0 seconds begun in this frame is already due, and
    // pushed back inside the loop it would be popped again without end.
    for (const Timed& t : held) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), later);
    }
    const std::vector<Timed> due = std::move(dueScratch_);
    dueScratch_.clear();
    for (const Timed& t : due) {
        if (slots_[t.slot].gen != t.gen || !slots_[t.slot].used) continue;  // ended by an earlier one
        resume(t.slot);
    }
}

void Scheduler::runDue(const Time& time) {
    runHeap(scaled_, time.time, time.frameCount);
    runHeap(unscaled_, time.unscaledTime, time.frameCount);

    if (!conditions_.empty()) {
        std::vector<Condition> ready;
        for (std::size_t i = 0; i < conditions_.size();) {
            Condition& c = conditions_[i];
            const bool stale = slots_[c.slot].gen != c.gen || !slots_[c.slot].used;
            bool hit = false;
            if (!stale && c.frame != time.frameCount) {
                // If the test throws, hit stays false, so the condition is kept and tested again
                // in a later frame.
                host_.guardStep(slots_[c.slot].owner, "routine condition", [&] { hit = c.test(); });
            }
            if (stale || hit) {
                if (hit) ready.push_back(std::move(c));
                // The last entry fills the gap, so i stays put to look at it next.
                conditions_[i] = std::move(conditions_.back());
                conditions_.pop_back();
            } else {
                ++i;
            }
        }
        // Filling gaps shuffles the list; sorting by slot gives routines that are ready together
        // an order that does not depend on it.
        std::sort(ready.begin(), ready.end(), [](const Condition& a, const Condition& b) { return a.slot < b.slot; });
        for (const Condition& c : ready)
            if (slots_[c.slot].gen == c.gen && slots_[c.slot].used) resume(c.slot);
    }

    if (!invokes_.empty()) {
        // Due calls are moved out before any runs, so a call that queues another, even with delay
        // 0, leaves it for a later runDue(). Calls have no frame check as waits do.
        std::vector<Invoke> due;
        for (std::size_t i = 0; i < invokes_.size();) {
            if (invokes_[i].deadline <= time.time) {
                due.push_back(std::move(invokes_[i]));
                invokes_.erase(invokes_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        std::sort(due.begin(), due.end(), [](const Invoke& a, const Invoke& b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.seq < b.seq;
        });
        for (Invoke& v : due) {
            if (v.owner->routineCount_ > 0) --v.owner->routineCount_;
            if (host_.ownerDestroyed(*v.owner)) continue;
            host_.guardStep(v.owner, v.name.c_str(), [&] { v.fn(); });
        }
    }
}

void Scheduler::invoke(RoutineOwner& owner, std::string name, double delay, std::function<void()> fn) {
    ++owner.routineCount_;
    invokes_.push_back(Invoke{host_.routineClocks().time + (delay > 0 ? delay : 0), seq_++, &owner, std::move(name), std::move(fn)});
}

// Drops all of the owner's pending calls of that name, not just the first, and takes each off the
// owner's count.
void Scheduler::cancelInvoke(const RoutineOwner& owner, const std::string& name) {
    std::erase_if(invokes_, [&](const Invoke& v) {
        if (v.owner != &owner || v.name != name) return false;
        if (v.owner->routineCount_ > 0) --v.owner->routineCount_;
        return true;
    });
}

bool Scheduler::isInvoking(const RoutineOwner& owner, const std::string& name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Invoke& v) { return v.owner == &owner && v.name == name; });
}

}  // namespace eng

namespace eng {

std::size_t Scheduler::orphans() const {
    std::size_t n = 0;
    for (const Slot& s : slots_)
        if (s.used && (s.owner == nullptr || host_.ownerDestroyed(*s.owner))) ++n;
    for (const Invoke& v : invokes_)
        if (host_.ownerDestroyed(*v.owner)) ++n;
    return n;
}

}  // namespace eng
