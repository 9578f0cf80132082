#pragma once
// Slots named by generational handles: the renderer's meshes and textures, the mixer's clips and voices,
// the physics world's bodies. A handle is {index, generation}; releasing a slot makes every handle to it
// stale, and the slot's next holder gets a new generation, so an old handle never reaches the new value.
// Generation 0 is never given out: a default handle ({0, 0}) is the empty one.
//
// A released slot keeps its value for the next holder (the mixer's voices keep their running channel);
// a holder that must start clean resets it after acquire(). Values live in a vector, so a reference to one
// lasts only until the next acquire(); store a std::unique_ptr<T> where an address must stay put.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

template <class T, class Handle>
class SlotPool {
public:
    // A live slot (a new one or the last released), and its handle.
    Handle acquire() {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        if (++s.generation == 0) s.generation = 1;  // after four billion reuses: skip the empty handle's 0
        s.live = true;
        ++live_;
        return Handle{index, s.generation};
    }

    // False for a stale or empty handle (nothing changes then).
    bool release(Handle h) {
        if (!valid(h)) return false;
        slots_[h.index].live = false;
        free_.push_back(h.index);
        --live_;
        return true;
    }

    bool valid(Handle h) const {
        return h.generation != 0 && h.index < slots_.size() && slots_[h.index].live &&
               slots_[h.index].generation == h.generation;
    }
    T* get(Handle h) { return valid(h) ? &slots_[h.index].value : nullptr; }
    const T* get(Handle h) const { return valid(h) ? &slots_[h.index].value : nullptr; }

    // By index, for walks over every slot and for indices kept elsewhere (a physics object's user index).
    std::uint32_t slotCount() const { return static_cast<std::uint32_t>(slots_.size()); }
    bool live(std::uint32_t index) const { return index < slots_.size() && slots_[index].live; }
    T& operator[](std::uint32_t index) { return slots_[index].value; }
    const T& operator[](std::uint32_t index) const { return slots_[index].value; }
    // The handle of a live slot's present holder.
    Handle handleOf(std::uint32_t index) const { return Handle{index, slots_[index].generation}; }

    std::size_t size() const { return live_; }

    // Calls f(value) for each live slot, in index order.
    template <class F>
    void forEachLive(F&& f) {
        for (Slot& s : slots_)
            if (s.live) f(s.value);
    }
    template <class F>
    void forEachLive(F&& f) const {
        for (const Slot& s : slots_)
            if (s.live) f(s.value);
    }

private:
    struct Slot {
        T value{};
        std::uint32_t generation = 0;
        bool live = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace eng
