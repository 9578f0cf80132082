/*
 * Keeps the pointers sorted by id with one entry each, so updates overwrite in place and readers
 * get the lowest id first; capture empties the held list but leaves the stored state alone.
 */
#include "engine/input/input.hpp"

#include <algorithm>

namespace eng {

InputSystem& input() { return Application::current().service<InputSystem>("eng::input()"); }

InputSystem::Pointer InputSystem::pointerOf(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return p;
    // An id that was never set reads as a free pointer; nothing is stored for it.
    return Pointer{id, {}, false};
}

void InputSystem::setPointer(int id, Vec2 at, bool held) {
    auto it = std::lower_bound(pointers_.begin(), pointers_.end(), id,
                               [](const Pointer& p, int i) { return p.id < i; });
    if (it != pointers_.end() && it->id == id) {
        it->at = at;
        it->held = held;
    } else {
        pointers_.insert(it, Pointer{id, at, held});
    }
}

std::vector<InputSystem::Pointer> InputSystem::heldPointers() const {
    std::vector<Pointer> out;
    if (captured_) return out;
    for (const Pointer& p : pointers_)
        if (p.held) out.push_back(p);
    return out;
}

}  // namespace eng
