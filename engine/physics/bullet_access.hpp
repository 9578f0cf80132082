#pragma once
// The Bullet objects behind a World, for packages that build on Bullet directly (the vehicle adds its own
// action to the world). Game code never includes this: nothing in the game names Bullet.
//
// Rules for users: do not add or remove the world's bodies behind its back; an action added to the Bullet
// world runs inside the step, with the World locked (it may cast rays and read poses, nothing else), and must
// be removed before the World is destroyed.
#include <btBulletDynamicsCommon.h>

#include "engine/physics/world.hpp"

namespace eng::phys {

btDiscreteDynamicsWorld& bulletWorld(World& world);
// The rigid body of a static, kinematic or dynamic body; null for a trigger or a stale handle.
btRigidBody* bulletRigidBody(World& world, BodyId id);

inline btVector3 toBullet(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBullet(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform toBullet(const Pose& p) {
    return btTransform(toBullet(p.rotation), toBullet(p.position));
}
inline Vec3 fromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat fromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline Pose fromBullet(const btTransform& t) {
    btQuaternion q;
    t.getBasis().getRotation(q);
    return {fromBullet(t.getOrigin()), fromBullet(q)};
}

}  // namespace eng::phys
