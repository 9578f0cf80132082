/*
 * Builds the model, view and projection matrices of the renderer and applies them to points,
 * directions and normals. The builders start from the identity that a default Mat4 holds and write
 * only the elements that differ. Products apply the right-hand matrix first, so projection * view
 * takes a world point to clip space. Normals need normalMatrix instead of the model matrix,
 * because non-uniform scale would tilt them.
 */
#include "backends/sdl_gl/mat4.hpp"

namespace sdlgl {

using eng::Vec3;

Mat4 Mat4::translation(const Vec3& t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::scaling(const Vec3& s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// The formulas hold for unit quaternions only, hence the normalisation. A quarter turn about y (y
// = w = 0.707) gives at(0, 2) = 1 and at(2, 0) = -1, so +x turns to -z.
Mat4 Mat4::rotation(const eng::Quat& q0) {
    const eng::Quat q = q0.normalized();
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    r.at(0, 0) = 1 - 2 * (y * y + z * z);
    r.at(0, 1) = 2 * (x * y - z * w);
    r.at(0, 2) = 2 * (x * z + y * w);
    r.at(1, 0) = 2 * (x * y + z * w);
    r.at(1, 1) = 1 - 2 * (x * x + z * z);
    r.at(1, 2) = 2 * (y * z - x * w);
    r.at(2, 0) = 2 * (x * z - y * w);
    r.at(2, 1) = 2 * (y * z + x * w);
    r.at(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

// Scaling the rotation's columns equals rotation * scale, which saves two full matrix products.
Mat4 Mat4::trs(const Vec3& t, const eng::Quat& q, const Vec3& s) {
    Mat4 r = rotation(q);
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) *= s.x;
        r.at(row, 1) *= s.y;
        r.at(row, 2) *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Needs n != f and a non-zero aspect. With n = 1 and f = 3, m[10] = -2 and m[14] = -3: z = -1
// gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fovY * eng::kDegToRad * 0.5f);
    Mat4 r;
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (f + n) / (n - f);
    r.m[11] = -1;
    r.m[14] = 2 * f * n / (n - f);
    // Clears the identity's 1, so that w is exactly -z.
    r.m[15] = 0;
    return r;
}

// The camera's axes form the rows, which turns world into camera space; the last column moves the
// eye to the origin.
Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    const Vec3 f = (target - eye).normalized();
    Vec3 s = f.cross(up).normalized();
    if (s.length() < 0.5f) s = f.cross(Vec3{0, 0, 1}).normalized();  // looking straight up or down
    const Vec3 u = s.cross(f);
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(0, 1) = s.y;
    r.at(0, 2) = s.z;
    r.at(1, 0) = u.x;
    r.at(1, 1) = u.y;
    r.at(1, 2) = u.z;
    r.at(2, 0) = -f.x;
    r.at(2, 1) = -f.y;
    r.at(2, 2) = -f.z;
    r.at(0, 3) = -s.dot(eye);
    r.at(1, 3) = -u.dot(eye);
    r.at(2, 3) = f.dot(eye);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

// Divides by w for projections; when w is 0 the undivided values are returned.
Vec3 Mat4::transformPoint(const Vec3& p) const {
    const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

Vec3 Mat4::transformDirection(const Vec3& d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

// The transpose undoes the rotation, and the translation is turned back and negated. Any scale in
// the matrix makes the result wrong.
Mat4 Mat4::rigidInverse() const {
    Mat4 r;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) r.at(row, c) = at(c, row);
    const Vec3 t = translationPart();
    for (int row = 0; row < 3; ++row) r.at(row, 3) = -(r.at(row, 0) * t.x + r.at(row, 1) * t.y + r.at(row, 2) * t.z);
    return r;
}

void normalMatrix(const Mat4& a, float out[9]) {
    const float m00 = a.at(0, 0), m01 = a.at(0, 1), m02 = a.at(0, 2);
    const float m10 = a.at(1, 0), m11 = a.at(1, 1), m12 = a.at(1, 2);
    const float m20 = a.at(2, 0), m21 = a.at(2, 1), m22 = a.at(2, 2);
    const float c00 = m11 * m22 - m12 * m21, c01 = m12 * m20 - m10 * m22, c02 = m10 * m21 - m11 * m20;
    const float det = m00 * c00 + m01 * c01 + m02 * c02;
    // The determinant is the volume scale, so a uniform scale below about 0.0001 already counts as
    // singular.
    if (std::fabs(det) < 1e-12f) {
        const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) out[i] = id[i];
        return;
    }
    const float inv = 1.0f / det;
    // The inverse transpose is the cofactor matrix over the determinant; column-major out.
    const float c10 = m02 * m21 - m01 * m22, c11 = m00 * m22 - m02 * m20, c12 = m01 * m20 - m00 * m21;
    const float c20 = m01 * m12 - m02 * m11, c21 = m02 * m10 - m00 * m12, c22 = m00 * m11 - m01 * m10;
    // out(row, col) = cofactor(row, col) / det, stored out[col * 3 + row].
    out[0] = c00 * inv;
    out[1] = c10 * inv;
    out[2] = c20 * inv;
    out[3] = c01 * inv;
    out[4] = c11 * inv;
    out[5] = c21 * inv;
    out[6] = c02 * inv;
    out[7] = c12 * inv;
    out[8] = c22 * inv;
}

}  // namespace sdlgl
