#pragma once
// The physics layer's small value types: body handles, poses, kinds, contact events and ray hits.
// Nothing here names Bullet, so the component layer and the game can include it freely.
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "engine/core/math.hpp"

namespace eng::phys {

// A generational handle to a body. The slot index is reused once a body is destroyed; the generation tells
// the old handle from the new body, so a stale handle is detected and never reaches the slot's new body.
// The default value (generation 0) is the null handle.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const BodyId&, const BodyId&) = default;
};

// A rigid placement: position, then rotation (a unit quaternion). Composition reads right to left:
// (parent * local).transformPoint(p) == parent.transformPoint(local.transformPoint(p)).
struct Pose {
    Vec3 position;
    Quat rotation;

    Vec3 transformPoint(const Vec3& p) const { return position + rotation * p; }
    Vec3 transformVector(const Vec3& v) const { return rotation * v; }
    Pose operator*(const Pose& local) const {
        return {transformPoint(local.position), rotation * local.rotation};
    }
    Pose inverse() const {
        const Quat inv = rotation.conjugate();
        return {inv * -position, inv};
    }
    friend bool operator==(const Pose&, const Pose&) = default;
};

// Static bodies never move by simulation (they can be placed with setPose). Kinematic bodies are moved by the
// caller and push dynamic bodies without being pushed back. Dynamic bodies are simulated. Triggers are
// volumes that report dynamic and kinematic bodies passing through them and push nothing.
enum class BodyKind : std::uint8_t { Static, Kinematic, Dynamic, Trigger };

// A set of kinds, for ray-cast filters.
using KindMask = std::uint8_t;
constexpr KindMask kindBit(BodyKind k) {
    return static_cast<KindMask>(1u << static_cast<unsigned>(k));
}
constexpr KindMask kSolidKinds =
    kindBit(BodyKind::Static) | kindBit(BodyKind::Kinematic) | kindBit(BodyKind::Dynamic);
constexpr KindMask kAllKinds = kSolidKinds | kindBit(BodyKind::Trigger);

enum class EventKind : std::uint8_t {
    TriggerEnter,    // a body started to overlap a trigger: once per pair
    TriggerStay,     // a body overlaps a trigger: every step, the step of entry included
    CollisionEnter,  // two solid bodies started touching: once per pair
};

// Which of a body's shapes take part in a contact, by their place in the body's definition (BodyDef::shapes).
// A body's shapes still count as one collider: a pair has one entry, however many of its shapes touch; the
// set says which do. The first 64 shapes of a body are told apart; a contact of a later one names none, and
// so does one with a body that holds a triangle mesh or a height field among several shapes (whose contacts
// name the triangle, not the shape).
class ShapeSet {
public:
    static constexpr int kMax = 64;

    ShapeSet() = default;
    static ShapeSet of(std::initializer_list<int> shapes) {
        ShapeSet s;
        for (int i : shapes) s.add(i);
        return s;
    }
    void add(int shape) {
        if (shape >= 0 && shape < kMax) bits_ |= std::uint64_t{1} << shape;
    }
    void add(const ShapeSet& other) { bits_ |= other.bits_; }
    bool contains(int shape) const { return shape >= 0 && shape < kMax && (bits_ >> shape & 1u) != 0; }
    bool empty() const { return bits_ == 0; }
    int size() const { return std::popcount(bits_); }
    // The lowest shape in the set, or -1 when it is empty.
    int first() const { return bits_ == 0 ? -1 : std::countr_zero(bits_); }
    // The shapes in increasing order.
    template <class F>
    void forEach(F&& f) const {
        for (std::uint64_t b = bits_; b != 0; b &= b - 1) f(std::countr_zero(b));
    }
    friend bool operator==(const ShapeSet&, const ShapeSet&) = default;

private:
    std::uint64_t bits_ = 0;
};

// One notification of a step. For trigger events `a` is the trigger and `b` the body in it; for a collision,
// `a` is the body with the lower slot index. The keys are the ones the caller gave the bodies; the shape sets
// say which shapes of each body touch the other body in this step (for an entry: as it began).
struct ContactEvent {
    EventKind kind = EventKind::TriggerEnter;
    BodyId a;
    BodyId b;
    std::uint64_t keyA = 0;
    std::uint64_t keyB = 0;
    ShapeSet shapesA;
    ShapeSet shapesB;
    friend bool operator==(const ContactEvent&, const ContactEvent&) = default;
};

struct RayHit {
    BodyId body;
    std::uint64_t key = 0;
    Vec3 point;
    Vec3 normal;         // unit length, facing the ray's start
    float fraction = 0;  // 0 at the ray's start, 1 at its end
};

// Which bodies a ray can hit. By default every solid body; triggers only when their kind is in `kinds`.
struct RayFilter {
    KindMask kinds = kSolidKinds;
    BodyId ignore;                                          // e.g. the body the ray starts in
    std::function<bool(BodyId, std::uint64_t key)> accept;  // optional: false skips the body
};

}  // namespace eng::phys
