#pragma once
// 4x4 matrices for the renderer, column-major as OpenGL takes them (m[column * 4 + row]), acting on
// column vectors: world = model * local. Right-handed, y up; the camera looks down its -z.
#include <cmath>

#include "engine/core/math.hpp"

namespace sdlgl {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 identity() { return {}; }
    static Mat4 translation(const eng::Vec3& t);
    static Mat4 scaling(const eng::Vec3& s);
    static Mat4 rotation(const eng::Quat& q);
    // Translation * rotation * scale: the usual transform of a scene object.
    static Mat4 trs(const eng::Vec3& t, const eng::Quat& r, const eng::Vec3& s);
    // Perspective projection with a vertical field of view in degrees, depth mapped to -1..1.
    static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // View matrix of a camera at eye looking at target.
    static Mat4 lookAt(const eng::Vec3& eye, const eng::Vec3& target, const eng::Vec3& up = {0, 1, 0});

    Mat4 operator*(const Mat4& o) const;
    eng::Vec3 transformPoint(const eng::Vec3& p) const;
    eng::Vec3 transformDirection(const eng::Vec3& d) const;
    eng::Vec3 translationPart() const { return {m[12], m[13], m[14]}; }
    // The inverse of a rigid transform (rotation and translation only), e.g. a view matrix.
    Mat4 rigidInverse() const;
};

// Inverse transpose of the upper 3x3 (column-major, 9 floats): turns normals by the model matrix,
// right for non-uniform scale too. A singular matrix gives the identity.
void normalMatrix(const Mat4& model, float out[9]);

}  // namespace sdlgl
