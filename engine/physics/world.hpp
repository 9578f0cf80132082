#pragma once
// The physics world: rigid bodies and trigger volumes on Bullet, stepped at a fixed rate.
//
// Contract
// - Time: advance() takes the frame's scaled delta and runs the fixed steps that are due (1/50 s each, at
// most
//   maxStepsPerAdvance per call so that a slow frame cannot spiral). A delta of 0 (time scale 0) runs none.
// - Events: each step produces its events, in this order: trigger entries, trigger stays (every step a pair
//   overlaps, the step of entry included, after the entries), collision entries. Within each group they are
//   sorted by slot index, so the order never depends on addresses. A body's shapes together count as one
//   collider; each event says which of them touch (ShapeSet, by their place in the body's definition).
//   Trigger events involve a dynamic or kinematic body; static bodies and other triggers are not
//   reported. A pair counts as overlapping or touching while its contact manifolds hold any point. A body that
//   has fallen asleep keeps its pairs; a trigger or floor moved away by setPose wakes the bodies it had, but a
//   trigger moved onto a sleeping body reports it only once something wakes it (a truck never sleeps).
// - Locking: the world is locked while Bullet steps. It never calls game code from inside a step; the caller
//   reads events() after each step, in the hook that advance() calls between steps, where the world is
//   unlocked again and anything may be changed (a body disabled, time stopped by returning false).
// - Handles: every call that takes a BodyId checks it. A stale or null handle changes nothing: mutators
//   return false and queries return an empty optional. So does a pose or vector that is not finite.
// - Determinism: the same calls give bit-identical poses on the same binary.
// - Threads: one thread at a time; all of it runs on the engine's main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "engine/physics/body_def.hpp"
#include "engine/physics/types.hpp"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace eng::phys {

struct WorldSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedStep = 1.0f / 50.0f;
    int maxStepsPerAdvance = 5;
};

class World {
  public:
    explicit World(const WorldSettings& settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Bodies ----

    // Builds the body; throws std::invalid_argument naming what is wrong when validate(def) is not empty.
    BodyId createBody(const BodyDef& def);
    // Removes the body for good; its pairs end without notifications. False for a stale handle.
    bool destroyBody(BodyId id);
    bool isValid(BodyId id) const;
    std::size_t bodyCount() const;

    std::optional<BodyKind> kind(BodyId id) const;
    std::optional<std::uint64_t> key(BodyId id) const;

    // A disabled body is outside the world: nothing touches it, rays miss it, and its pairs end without
    // notifications. Enabled again, a pair that overlaps gives a new entry on the next step. Its pose and
    // velocities are kept meanwhile, and setPose still places it.
    bool setEnabled(BodyId id, bool enabled);
    bool isEnabled(BodyId id) const;  // false for a stale handle

    // ---- Placement and motion ----

    // Puts the body at the pose at once, keeping its linear and angular velocity (a kinematic body is
    // teleported: it gets no velocity from the jump). Bodies that rested against it are woken.
    bool setPose(BodyId id, const Pose& pose);
    // Kinematic bodies only: the body reaches the pose over the next step, pushing what lies in its way with
    // the velocity that the move implies.
    bool moveKinematic(BodyId id, const Pose& pose);
    // The body's frame in the world, as of the last step or the last setPose.
    std::optional<Pose> pose(BodyId id) const;

    // Velocities of the centre of mass; angular in radians per second about world axes.
    std::optional<Vec3> linearVelocity(BodyId id) const;
    std::optional<Vec3> angularVelocity(BodyId id) const;
    std::optional<Vec3> velocityAt(BodyId id, const Vec3& worldPoint) const;
    // Dynamic bodies only.
    bool setLinearVelocity(BodyId id, const Vec3& v);
    bool setAngularVelocity(BodyId id, const Vec3& w);

    // Dynamic bodies only. A force acts during the next step and is then cleared (apply it again before each
    // step for a lasting push); an impulse changes the velocity at once.
    bool applyForce(BodyId id, const Vec3& force);
    bool applyForceAt(BodyId id, const Vec3& force, const Vec3& worldPoint);
    bool applyTorque(BodyId id, const Vec3& torque);
    bool applyImpulse(BodyId id, const Vec3& impulse);
    bool applyImpulseAt(BodyId id, const Vec3& impulse, const Vec3& worldPoint);

    std::optional<float> mass(BodyId id) const;  // 0 for bodies that are not dynamic
    bool setFriction(BodyId id, float friction);

    // ---- Stepping ----

    // Adds scaledDelta (seconds of scaled game time) to the accumulator and runs the steps that are due.
    // After each step afterStep, if given, is called with the world unlocked and that step's events in
    // events(); returning false stops the remaining steps of this call (the whole steps still due are
    // dropped). Steps beyond maxStepsPerAdvance are dropped the same way. Returns the number of steps run.
    int advance(float scaledDelta, const std::function<bool()>& afterStep = {});
    // Runs one fixed step now, outside the accumulator.
    void step();
    // The events of the most recent step of the latest advance() or step(); empty when that call ran no step.
    // Bodies named here may have been disabled or destroyed since: check before acting on one.
    std::span<const ContactEvent> events() const;
    std::uint64_t stepCount() const;
    float fixedStep() const;
    bool isStepping() const;

    // ---- Queries ----

    // The closest body hit by the segment from `from` to `to` that the filter lets through.
    std::optional<RayHit> rayCast(const Vec3& from, const Vec3& to, const RayFilter& filter = {}) const;

    void setGravity(const Vec3& g);  // ignored when not finite
    Vec3 gravity() const;

    // Opaque: defined where the world is built.
    struct Impl;

  private:
    friend btDiscreteDynamicsWorld& bulletWorld(World& world);
    friend btRigidBody* bulletRigidBody(World& world, BodyId id);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::phys
