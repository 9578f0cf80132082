/*
 * Checks how an object's world pose follows from its parent's, how a world position is turned back
 * into a local one, and what rotate() turns about. The scene callbacks store raw pointers to the
 * objects they create, so the tests use those pointers only after start(0).
 */
#include <gtest/gtest.h>

#include "engine/core/application.hpp"

using namespace eng;

namespace {
void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(Transform, WorldPoseComposesThroughParentsAndWritesBackAsLocal) {
    Application app;
    GameObject *parent = nullptr, *child = nullptr;
    app.registerScene(0, "A", [&](Scene& s) {
        parent = &s.create("p");
        child = &s.create("c", parent);
    });
    app.start(0);
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setRotation(Quat::euler(0, 90, 0));
    child->transform().setLocalPosition({0, 0, 1});
    expectNear(child->transform().position(), {11, 0, 0});  // +z turned 90 degrees about y is +x
    // Less the parent's (10, 0, 0) this leaves (0, 5, 0), which lies on the parent's turning axis,
    // so the yaw does not change it.
    child->transform().setPosition({10, 5, 0});
    expectNear(child->transform().localPosition(), {0, 5, 0});
    expectNear(child->transform().forward(), {1, 0, 0});
}

TEST(Transform, RotateTurnsAboutTheObjectsOwnAxes) {
    Application app;
    GameObject* o = nullptr;
    app.registerScene(0, "A", [&](Scene& s) { o = &s.create("o"); });
    app.start(0);
    o->transform().setRotation(Quat::euler(0, 90, 0));
    // A turn about the world's z would instead tilt the forward axis, which points along +x here.
    o->transform().rotate(0, 0, 2);  // a spinner turning about its own z
    const Vec3 e = o->transform().rotation().eulerAngles();
    EXPECT_NEAR(e.y, 90, 1e-3f);
    EXPECT_NEAR(e.z, 2, 1e-3f);
    expectNear(lerp({0, 0, 0}, {10, 0, 0}, 0.25f), {2.5f, 0, 0});
    // A factor beyond 1 is clamped, so the result stops at the end point.
    expectNear(lerp({0, 0, 0}, {10, 0, 0}, 2.0f), {10, 0, 0});
}
