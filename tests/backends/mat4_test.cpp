// Matrices and the mapping of the UI's reference area into the window.
#include <gtest/gtest.h>

#include "backends/sdl_gl/draw_list.hpp"
#include "backends/sdl_gl/mat4.hpp"

namespace {

using eng::Quat;
using eng::Vec3;
using sdlgl::Mat4;

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Mat4, TrsAppliesScaleThenRotationThenTranslationLikeTheQuaternion) {
    const Quat q = Quat::euler(10, 70, -25);
    const Mat4 m = Mat4::trs({1, 2, 3}, q, {2, 3, 4});
    const Vec3 p{0.5f, -1, 2};
    expectNear(m.transformPoint(p), Vec3{1, 2, 3} + q * Vec3{1, -3, 8});
    expectNear(Mat4::rotation(q).transformDirection({0, 0, 1}), q.forward());
    const Mat4 inv = Mat4::trs({1, 2, 3}, q, {1, 1, 1}).rigidInverse();
    expectNear(inv.transformPoint(Mat4::trs({1, 2, 3}, q, {1, 1, 1}).transformPoint(p)), p);
}

TEST(Mat4, NormalMatrixKeepsNormalsSquareToNonUniformlyScaledSurfaces) {
    const Mat4 m = Mat4::trs({0, 0, 0}, Quat::axisAngle({0, 0, 1}, 30), {4, 1, 1});
    float n[9];
    sdlgl::normalMatrix(m, n);
    // The plane x + y = 0 (normal (1,1,0)/sqrt2) after the transform: two directions in it stay square
    // to the transformed normal.
    const Vec3 normal{1, 1, 0};
    const Vec3 t = {n[0] * normal.x + n[3] * normal.y + n[6] * normal.z, n[1] * normal.x + n[4] * normal.y + n[7] * normal.z,
                    n[2] * normal.x + n[5] * normal.y + n[8] * normal.z};
    for (const Vec3& along : {Vec3{1, -1, 0}, Vec3{0, 0, 1}}) EXPECT_NEAR(t.dot(m.transformDirection(along)), 0.0f, 1e-4f);
    float id[9];
    sdlgl::normalMatrix(Mat4::scaling({0, 1, 1}), id);  // singular: falls back to the identity
    EXPECT_FLOAT_EQ(id[0], 1);
    EXPECT_FLOAT_EQ(id[4], 1);
}

TEST(Mat4, CameraLooksDownItsMinusZAndProjectsTheTargetToTheCentre) {
    const Vec3 eye{10, 5, -3}, target{0, 1, 20};
    const Mat4 view = Mat4::lookAt(eye, target);
    const Vec3 inView = view.transformPoint(target);
    EXPECT_NEAR(inView.x, 0, 1e-4f);
    EXPECT_NEAR(inView.y, 0, 1e-4f);
    EXPECT_LT(inView.z, 0);
    const Mat4 vp = Mat4::perspective(60, 16.0f / 9.0f, 0.5f, 500) * view;
    const Vec3 ndc = vp.transformPoint(target);
    EXPECT_NEAR(ndc.x, 0, 1e-4f);
    EXPECT_NEAR(ndc.y, 0, 1e-4f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
    // The near plane maps to -1 and the far one to +1.
    const Mat4 p = Mat4::perspective(60, 1, 0.5f, 500);
    EXPECT_NEAR(p.transformPoint({0, 0, -0.5f}).z, -1, 1e-4f);
    EXPECT_NEAR(p.transformPoint({0, 0, -500}).z, 1, 1e-3f);
    // Straight down still gives a usable camera.
    const Mat4 down = Mat4::lookAt({0, 50, 0}, {0, 0, 0});
    EXPECT_NEAR(down.transformPoint({0, 0, 0}).z, -50, 1e-3f);
}

TEST(UiViewport, ScalesTheReferenceAreaToFitAndCentresIt) {
    struct Case {
        int w, h;
        float scale, ox, oy;
    };
    const Case cases[] = {
        {1280, 720, 1, 0, 0},      // the reference itself
        {1920, 1080, 1.5f, 0, 0},  // same shape, bigger
        {640, 360, 0.5f, 0, 0},
        {1280, 1024, 1, 0, 152},   // taller: margins above and below
        {2560, 1080, 1.5f, 320, 0} // wider: margins left and right
    };
    for (const Case& c : cases) {
        const sdlgl::UiViewport v = sdlgl::uiViewport(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetX, c.ox) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetY, c.oy) << c.w << "x" << c.h;
        const eng::Vec2 corner = v.toWindow({sdlgl::kReferenceWidth, sdlgl::kReferenceHeight});
        EXPECT_LE(corner.x, static_cast<float>(c.w) + 1e-3f);
        EXPECT_LE(corner.y, static_cast<float>(c.h) + 1e-3f);
        const eng::Vec2 back = v.toReference(v.toWindow({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-3f);
        EXPECT_NEAR(back.y, 456, 1e-3f);
    }
    EXPECT_FLOAT_EQ(sdlgl::uiViewport(0, 0).scale, 1);  // a minimised window does not divide by zero
    // The window's own rect, in reference pixels, covers the margins too.
    const sdlgl::UiRect all = sdlgl::uiViewport(1280, 1024).window(1280, 1024);
    EXPECT_FLOAT_EQ(all.x, 0);
    EXPECT_FLOAT_EQ(all.y, -152);
    EXPECT_FLOAT_EQ(all.w, 1280);
    EXPECT_FLOAT_EQ(all.h, 1024);
}

}  // namespace
