#pragma once
// Vectors and quaternions for transforms. Right-handed, y up. Angles in the API are degrees.
#include <cmath>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    friend bool operator==(const Vec3&, const Vec3&) = default;

    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const {
        const float l = length();
        return l > 0 ? *this / l : Vec3{};
    }
    Vec3 mul(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

// Linear interpolation; t is not clamped.
inline Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
// Linear interpolation with t clamped to 0..1.
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return lerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat identity() { return {}; }
    static Quat axisAngle(const Vec3& axis, float degrees) {
        const Vec3 a = axis.normalized();
        const float h = degrees * kDegToRad * 0.5f;
        const float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation by z, then x, then y degrees (about the parent's axes), the usual order for a
    // vehicle's yaw-pitch-roll: yaw outermost.
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        return axisAngle({0, 1, 0}, yDeg) * axisAngle({1, 0, 0}, xDeg) * axisAngle({0, 0, 1}, zDeg);
    }
    static Quat euler(const Vec3& deg) { return euler(deg.x, deg.y, deg.z); }

    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(const Vec3& v) const {
        const Vec3 u{x, y, z};
        const Vec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const {
        const float n = x * x + y * y + z * z + w * w;
        return n > 0 ? Quat{-x / n, -y / n, -z / n, w / n} : Quat{};
    }
    Quat normalized() const {
        const float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > 0 ? Quat{x / n, y / n, z / n, w / n} : Quat{};
    }
    friend bool operator==(const Quat&, const Quat&) = default;

    // Objects face +z with y up; in a right-handed frame +x is then to their left.
    Vec3 forward() const { return *this * Vec3{0, 0, 1}; }
    Vec3 left() const { return *this * Vec3{1, 0, 0}; }
    Vec3 right() const { return *this * Vec3{-1, 0, 0}; }
    Vec3 up() const { return *this * Vec3{0, 1, 0}; }
    // Euler angles in degrees, the inverse of euler() (each in -180..180).
    Vec3 eulerAngles() const;
};

inline Vec3 Quat::eulerAngles() const {
    // R = Ry * Rx * Rz; pitch about x from the y-z terms.
    const float sx = 2.0f * (w * x - y * z);
    Vec3 e;
    if (std::fabs(sx) >= 0.9999f) {
        e.x = std::copysign(90.0f, sx);
        e.y = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        e.z = 0;
    } else {
        e.x = std::asin(sx) * kRadToDeg;
        e.y = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        e.z = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return e;
}

}  // namespace eng
