/*
 * Assembles meshes from boxes, cylinders, frustums, discs and blobs. Each public function fills a
 * local MeshBuilder and returns what build() makes of it, so calls share no state. A colour call
 * sets the paint for the shapes after it, which makes the order of statements matter. Details laid
 * on a surface get a small offset in depth or radius, since faces in the same plane would flicker.
 */
#include "content/art/props.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/art/mesh_builder.hpp"

namespace art {

using eng::Quat;
using eng::Rgba8;
using eng::Vec3;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// A flat star (or any star polygon) extruded along z from z0 to z1.
void star(MeshBuilder& b, Vec3 centre, float rOuter, float rInner, int points, float z0, float z1) {
    // The ring alternates outer and inner corners, pi / points apart, starting straight up: five
    // points give ten corners 36 degrees apart. z0 and z1 are offsets from centre.z, and z0 must
    // be the lower or the faces turn inside out.
    std::vector<Vec3> ring;
    for (int i = 0; i < points * 2; ++i) {
        const float a = kPi * 0.5f + kPi * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 ? rInner : rOuter;
        ring.push_back(centre + Vec3{std::cos(a) * r, std::sin(a) * r, 0});
    }
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 a = ring[i], c = ring[(i + 1) % n];
        b.triangle(centre + Vec3{0, 0, z1}, a + Vec3{0, 0, z1}, c + Vec3{0, 0, z1});
        b.triangle(centre + Vec3{0, 0, z0}, c + Vec3{0, 0, z0}, a + Vec3{0, 0, z0});
        b.quad(a + Vec3{0, 0, z0}, c + Vec3{0, 0, z0}, c + Vec3{0, 0, z1}, a + Vec3{0, 0, z1});
    }
}

// Stacked boxes in two alternating colours along a box's long axis (y), for hazard stripes.
void stripedColumn(MeshBuilder& b, Vec3 base, Vec3 size, int bands, Rgba8 c0, Rgba8 c1) {
    // base is the middle of the bottom face, while box takes its centre, hence the half band added
    // below. A column 1.3 high in 5 bands has h = 0.26 and centres at 0.13, 0.39 and so on. bands
    // must be above zero.
    const float h = size.y / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        b.colour(i % 2 ? c1 : c0);
        b.box(base + Vec3{0, h * (static_cast<float>(i) + 0.5f), 0}, {size.x, h, size.z});
    }
}

}  // namespace

eng::MeshData stone(std::uint32_t seed, float size) {
    MeshBuilder b;
    // The product is taken in 64 bits, where a 32-bit seed cannot overflow it, so different seeds
    // start the generator in different states.
    Rng rng(seed * 2654435761ULL + 17);
    const float t = rng.unit();
    b.colour(rgb(static_cast<int>(mix(118, 156, t)), static_cast<int>(mix(108, 140, t)), static_cast<int>(mix(96, 120, t))));
    // Braces evaluate left to right, so the draws reach x, y and z in a fixed order. Another draw
    // before them would reshape the existing stones.
    const Vec3 radii = Vec3{rng.range(0.45f, 0.6f), rng.range(0.3f, 0.4f), rng.range(0.4f, 0.55f)} * size;
    // The centre sits at 0.55 of the vertical radius, which sinks the underside into the ground: a
    // radius of 0.4 puts the centre at 0.22 and the bottom near -0.18.
    b.blob({0, radii.y * 0.55f, 0}, radii, 1, 0.28f, seed);
    // A smaller rock leaning on it.
    b.colour(rgb(static_cast<int>(mix(104, 140, t)), static_cast<int>(mix(96, 128, t)), static_cast<int>(mix(86, 110, t))));
    b.blob(Vec3{radii.x * 0.8f, radii.y * 0.3f, radii.z * 0.4f}, radii * 0.45f, 0, 0.3f, seed + 1);
    return b.build();
}

eng::MeshData coin() {
    MeshBuilder b;
    // Three layers share a centre and grow in half depth as they shrink in radius: rim 0.07, inner
    // disc 0.09, star 0.12. That way each shows on both faces.
    const float r = 0.6f, t = 0.14f;
    b.colour(rgb(226, 150, 18));
    b.cylinder({0, 0, -t * 0.5f}, {0, 0, 1}, r, t, 20, false);
    b.colour(rgb(255, 196, 36));
    b.cylinder({0, 0, -t * 0.5f - 0.02f}, {0, 0, 1}, r * 0.8f, t + 0.04f, 20, false);
    b.colour(rgb(255, 232, 120));
    star(b, {0, 0, 0}, r * 0.52f, r * 0.22f, 5, -t * 0.5f - 0.05f, t * 0.5f + 0.05f);
    return b.build();
}

eng::MeshData checkpointArch(float innerWidth, float height) {
    MeshBuilder b;
    const Rgba8 vivid = rgb(240, 46, 170);
    const Rgba8 dark = shade(vivid, 0.72f);
    const Rgba8 light = rgb(255, 120, 210);
    // Half of a post's 0.7 width is added so that the inner faces of the posts stand innerWidth
    // apart: for 10 the centres are at 5.35. The wider feet reach 0.15 into that gap.
    const float px = innerWidth * 0.5f + 0.35f;
    for (float s : {1.0f, -1.0f}) {
        b.colour(dark);
        b.box({s * px, 0.25f, 0}, {1.0f, 0.5f, 1.0f});
        b.colour(vivid);
        b.box({s * px, height * 0.5f, 0}, {0.7f, height, 0.7f});
        b.colour(light);
        b.box({s * px, height - 0.2f, 0}, {0.8f, 0.4f, 0.8f});
    }
    // The crossbeam with a banner panel and chevrons pointing the way.
    b.colour(vivid);
    b.box({0, height + 0.3f, 0}, {innerWidth + 2.0f, 0.7f, 0.8f});
    b.colour(light);
    b.box({0, height - 0.45f, 0}, {innerWidth * 0.55f, 0.8f, 0.3f});
    b.colour(rgb(255, 255, 255));
    for (int i = -2; i <= 2; ++i) {
        const float x = static_cast<float>(i) * 0.9f;
        for (float side : {1.0f, -1.0f}) {
            b.box({x - 0.12f, height - 0.45f, side * 0.17f}, {0.1f, 0.5f, 0.03f}, Quat::axisAngle({0, 0, 1}, 35));
        }
    }
    return b.build();
}

eng::MeshData gatePosts(float span) {
    MeshBuilder b;
    const Rgba8 yellow = rgb(255, 204, 0), black = rgb(34, 34, 38);
    stripedColumn(b, {0, 0, 0}, {0.45f, 1.3f, 0.45f}, 5, yellow, black);
    stripedColumn(b, {span, 0, 0}, {0.35f, 1.0f, 0.35f}, 4, yellow, black);
    // The hinge housing at the boom's end, and the rest the boom lies on.
    b.colour(rgb(210, 214, 222));
    b.box({0, 1.45f, 0}, {0.7f, 0.4f, 0.6f});
    b.colour(black);
    b.box({span, 1.05f, 0}, {0.5f, 0.1f, 0.4f});
    b.colour(rgb(255, 60, 40));
    b.box({0, 1.7f, 0}, {0.2f, 0.12f, 0.2f});
    return b.build();
}

eng::MeshData gateBoom(float length) {
    MeshBuilder b;
    // The band count is rounded down and the bands widened to fill the length: 3 m gives 3 bands
    // of 1 m. The minimum of 2 prevents a division by zero for a very short boom.
    const int bands = std::max(2, static_cast<int>(length / 0.9f));
    const float w = length / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        b.colour(i % 2 ? rgb(250, 250, 250) : rgb(232, 36, 36));
        b.box({w * (static_cast<float>(i) + 0.5f), 0, 0}, {w, 0.2f, 0.14f});
    }
    // Counterweight behind the hinge.
    b.colour(rgb(60, 60, 66));
    b.box({-0.5f, 0, 0}, {0.6f, 0.3f, 0.24f});
    b.colour(rgb(255, 220, 40));
    b.box({length - 0.1f, 0, 0}, {0.2f, 0.26f, 0.2f});
    return b.build();
}

eng::MeshData barrel() {
    MeshBuilder b;
    const float r = 0.4f, h = 1.1f;
    b.colour(rgb(224, 74, 30));
    b.cylinder({0, 0, 0}, {0, 1, 0}, r, h, 14, true);
    b.colour(rgb(170, 50, 22));
    for (float y : {0.28f, 0.78f}) b.cylinder({0, y, 0}, {0, 1, 0}, r + 0.025f, 0.06f, 14, true);
    b.colour(rgb(250, 250, 245));
    b.cylinder({0, 0.47f, 0}, {0, 1, 0}, r + 0.01f, 0.16f, 14, true);
    b.colour(rgb(150, 150, 158));
    b.cylinder({0, h, 0}, {0, 1, 0}, r - 0.05f, 0.03f, 14, true);
    b.cylinder({0.18f, h, 0.1f}, {0, 1, 0}, 0.06f, 0.06f, 6, true);
    return b.build();
}

eng::MeshData crate() {
    MeshBuilder b;
    const float s = 1.0f, f = 0.12f;
    b.colour(rgb(204, 158, 98));
    b.box({0, s * 0.5f, 0}, {s - 0.04f, s - 0.04f, s - 0.04f});
    b.colour(rgb(150, 104, 58));
    // Offset of a beam's centre, 0.44, which puts its outer face exactly on the 1 m cube. The
    // body, 0.96 wide, stays 0.02 behind.
    const float e = (s - f) * 0.5f;
    // Twelve edge beams.
    for (float a : {-e, e}) {
        for (float c : {-e, e}) {
            b.box({a, s * 0.5f, c}, {f, s, f});
            b.box({a, s * 0.5f + c, 0}, {f, f, s});
            b.box({0, s * 0.5f + a, c}, {s, f, f});
        }
    }
    // A diagonal brace on each side face.
    const float diag = (s - f) * 1.30f;
    for (float side : {-1.0f, 1.0f}) {
        b.box({0, s * 0.5f, side * (s * 0.5f)}, {diag, f * 0.8f, 0.04f}, Quat::axisAngle({0, 0, 1}, 45));
        b.box({side * (s * 0.5f), s * 0.5f, 0}, {0.04f, f * 0.8f, diag}, Quat::axisAngle({1, 0, 0}, 45));
    }
    return b.build();
}

eng::MeshData logPile(float length) {
    MeshBuilder b;
    const float r = 0.32f;
    const float down = -1.5707963f;  // a corner of the polygon at the bottom, resting on the ground
    b.colour(rgb(112, 78, 50));
    // The axis is at height r, which is the distance to a corner. With nine sides, a flat
    // underneath would end 0.02 above the ground. The end discs take the same angle to keep their
    // corners in line.
    b.cylinder({-length * 0.5f, r, 0}, {1, 0, 0}, r, length, 9, false, down);
    for (float s : {-1.0f, 1.0f}) {
        b.colour(rgb(214, 172, 118));
        b.disc({s * (length * 0.5f + 0.005f), r, 0}, {s, 0, 0}, r * 0.9f, 9, down);
        b.colour(rgb(178, 134, 86));
        b.disc({s * (length * 0.5f + 0.01f), r, 0}, {s, 0, 0}, r * 0.45f, 9, down);
    }
    // A knot where a branch was.
    b.colour(rgb(92, 64, 42));
    b.frustum({length * 0.15f, r, 0}, {0, 1, 0.3f}, 0.09f, 0.05f, r + 0.12f, 5, false, false, true);
    return b.build();
}

eng::MeshData mine() {
    MeshBuilder b;
    b.colour(rgb(60, 60, 64));
    b.cylinder({0, 0, 0}, {0, 1, 0}, 0.6f, 0.1f, 14, false);
    b.colour(rgb(222, 30, 30));
    // The dome is three frustums stacked end to end, from 0.1 to 0.26, 0.33 and 0.53, with radii
    // that match at the joints. Change one and its neighbours must follow.
    b.frustum({0, 0.1f, 0}, {0, 1, 0}, 0.52f, 0.45f, 0.16f, 14, false, false, false);
    b.colour(rgb(255, 210, 0));
    b.frustum({0, 0.26f, 0}, {0, 1, 0}, 0.45f, 0.42f, 0.07f, 14, false, false, false);
    b.colour(rgb(222, 30, 30));
    b.frustum({0, 0.33f, 0}, {0, 1, 0}, 0.42f, 0.16f, 0.2f, 14, false, false, true);
    // Spikes all round, leaning out.
    b.colour(rgb(200, 200, 206));
    for (int i = 0; i < 7; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 7.0f;
        const Vec3 dir{std::cos(a), 0.8f, std::sin(a)};
        // The foot lies at radius 0.34, inside the dome, whose radius is about 0.38 at this
        // height, so no gap shows.
        b.frustum(Vec3{std::cos(a) * 0.34f, 0.36f, std::sin(a) * 0.34f}, dir, 0.05f, 0, 0.2f, 5, false, false, false);
    }
    // The lamp that glows.
    b.colour(rgb(255, 240, 120));
    b.cylinder({0, 0.52f, 0}, {0, 1, 0}, 0.09f, 0.1f, 8, true);
    return b.build();
}

eng::MeshData timerPickup() {
    MeshBuilder b;
    const float r = 0.58f, t = 0.22f;
    const Rgba8 rim = rgb(40, 150, 255);
    b.colour(rim);
    b.cylinder({0, 0, -t * 0.5f}, {0, 0, 1}, r, t, 20, true);
    b.colour(shade(rim, 0.75f));
    for (float s : {1.0f, -1.0f}) b.cylinder({0, 0, s * t * 0.5f - 0.015f}, {0, 0, 1}, r * 0.9f, 0.03f, 20, true);
    for (float s : {1.0f, -1.0f}) {
        const float z = s * (t * 0.5f + 0.02f);
        b.colour(rgb(252, 252, 250));
        b.disc({0, 0, z}, {0, 0, s}, r * 0.82f, 20);
        b.colour(rgb(40, 44, 56));
        for (int i = 0; i < 12; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 12.0f;
            const bool major = i % 3 == 0;
            const float len = major ? 0.12f : 0.07f;
            const float rr = r * 0.82f - 0.04f - len * 0.5f;
            // The box is long in y, so a turn of a - 90 degrees points it outward: the tick at 90
            // degrees needs none.
            b.box({std::cos(a) * rr, std::sin(a) * rr, z + s * 0.005f}, {major ? 0.05f : 0.03f, len, 0.01f},
                  Quat::axisAngle({0, 0, 1}, a / kPi * 180.0f - 90.0f));
        }
        // Hands at ten past ten, and a red centre cap.
        b.box(Quat::axisAngle({0, 0, 1}, 60) * Vec3{0, 0.11f, 0} + Vec3{0, 0, z + s * 0.012f}, {0.06f, 0.24f, 0.012f},
              Quat::axisAngle({0, 0, 1}, 60));
        // The centre offset is turned along with the hand. At 0.17 for a length of 0.36, the tail
        // passes 0.01 beyond the pivot, under the red cap. The extra 0.004 in z keeps the two
        // hands' faces apart where they meet.
        b.box(Quat::axisAngle({0, 0, 1}, -60) * Vec3{0, 0.17f, 0} + Vec3{0, 0, z + s * 0.016f}, {0.04f, 0.36f, 0.012f},
              Quat::axisAngle({0, 0, 1}, -60));
        b.colour(rgb(240, 50, 40));
        b.cylinder({0, 0, z}, {0, 0, s}, 0.05f, 0.03f, 8, true);
    }
    // Two bells and the button on top.
    b.colour(rgb(255, 200, 40));
    for (float s : {1.0f, -1.0f}) {
        // The point serves as both position and axis, so each bell points straight away from the
        // clock's centre.
        const Vec3 at = Quat::axisAngle({0, 0, 1}, s * 38) * Vec3{0, r + 0.02f, 0};
        b.frustum(at, at, 0.2f, 0.05f, 0.16f, 10, true, true, true);
    }
    b.colour(rim);
    b.cylinder({0, r - 0.02f, 0}, {0, 1, 0}, 0.06f, 0.14f, 8, true);
    return b.build();
}

}  // namespace art
