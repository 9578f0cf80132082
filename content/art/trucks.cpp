#include "content/art/trucks.hpp"

#include "content/art/mesh_builder.hpp"

namespace art {

using eng::Quat;
using eng::Rgba8;
using eng::Vec3;

namespace {

constexpr float kWheelRadius = 0.52f;
constexpr float kWheelWidth = 0.44f;
constexpr float kTrack = 1.08f;   // half the distance between left and right wheel centres
constexpr float kBedTop = 1.32f;  // same on every truck, so cargo sets fit all three

struct Paint {
    Rgba8 cab, cabDark, trim;
};

Paint paintOf(TruckLook look) {
    switch (look) {
        case TruckLook::Yellow: return {rgb(255, 196, 28), rgb(214, 150, 10), rgb(40, 40, 46)};
        case TruckLook::Blue: return {rgb(34, 118, 240), rgb(20, 78, 180), rgb(245, 245, 250)};
        case TruckLook::Red:
        default: return {rgb(228, 44, 38), rgb(170, 26, 24), rgb(245, 245, 250)};
    }
}

const Rgba8 kChassis = rgb(46, 46, 52);
const Rgba8 kChrome = rgb(208, 212, 220);
const Rgba8 kGlass = rgb(52, 74, 98);
const Rgba8 kGlassShine = rgb(120, 160, 196);
const Rgba8 kLamp = rgb(255, 248, 214);
const Rgba8 kAmber = rgb(255, 168, 30);
const Rgba8 kTail = rgb(220, 30, 30);
const Rgba8 kDeckA = rgb(176, 124, 72);
const Rgba8 kDeckB = rgb(156, 106, 60);

struct Dimensions {
    float frontAxle, rearAxle;
    float bedFront, bedBack;
};

Dimensions dimensionsOf(TruckLook look) {
    switch (look) {
        case TruckLook::Yellow: return {2.35f, -2.0f, 0.25f, -3.35f};
        case TruckLook::Blue: return {2.15f, -2.0f, 1.0f, -3.35f};
        case TruckLook::Red:
        default: return {2.2f, -2.0f, 1.2f, -3.35f};
    }
}

// Chassis rails, bumpers, fenders, the flat bed with its rails and headboard, tail lamps: shared by all.
void addRunningGear(MeshBuilder& b, TruckLook look, const Dimensions& d, const Paint& p) {
    b.colour(kChassis);
    b.box({0.55f, 0.78f, (d.bedBack + 3.1f) * 0.5f}, {0.22f, 0.28f, 3.1f - d.bedBack});
    b.box({-0.55f, 0.78f, (d.bedBack + 3.1f) * 0.5f}, {0.22f, 0.28f, 3.1f - d.bedBack});
    // Rear bumper with tail lamps.
    b.box({0, 0.72f, d.bedBack + 0.08f}, {2.3f, 0.22f, 0.16f});
    b.colour(kTail);
    b.box({0.9f, 0.98f, d.bedBack - 0.02f}, {0.3f, 0.14f, 0.06f});
    b.box({-0.9f, 0.98f, d.bedBack - 0.02f}, {0.3f, 0.14f, 0.06f});
    // Fenders over the rear wheels, and mud flaps.
    b.colour(kChassis);
    for (float s : {1.0f, -1.0f}) {
        b.box({s * kTrack, 1.1f, d.rearAxle}, {0.56f, 0.08f, 1.3f});
        b.box({s * kTrack, 0.7f, d.rearAxle - 0.72f}, {0.5f, 0.55f, 0.04f});
    }
    // Fuel tanks between the axles, in chrome.
    b.colour(kChrome);
    const float tankZ = (d.frontAxle + d.rearAxle) * 0.5f + (look == TruckLook::Yellow ? -0.2f : -0.3f);
    if (look != TruckLook::Blue) {
        b.cylinder({0.78f, 0.72f, tankZ - 0.55f}, {0, 0, 1}, 0.26f, 1.1f, 10, true);
        b.cylinder({-0.78f, 0.72f, tankZ - 0.55f}, {0, 0, 1}, 0.26f, 1.1f, 10, true);
    }
    // The flat bed: planks in two shades, a steel edge, low rails, and a headboard behind the cab.
    const float bedLen = d.bedFront - d.bedBack;
    const int planks = 7;
    for (int i = 0; i < planks; ++i) {
        const float w = 2.36f / planks;
        b.colour(i % 2 ? kDeckA : kDeckB);
        b.box({-1.18f + w * (static_cast<float>(i) + 0.5f), kBedTop - 0.06f, (d.bedFront + d.bedBack) * 0.5f},
              {w, 0.12f, bedLen});
    }
    b.colour(kChassis);
    b.box({0, kBedTop - 0.2f, (d.bedFront + d.bedBack) * 0.5f}, {2.44f, 0.18f, bedLen + 0.04f});
    b.colour(p.cabDark);
    for (float s : {1.0f, -1.0f}) b.box({s * 1.2f, kBedTop + 0.07f, (d.bedFront + d.bedBack) * 0.5f}, {0.08f, 0.14f, bedLen});
    b.box({0, kBedTop + 0.07f, d.bedBack + 0.04f}, {2.44f, 0.14f, 0.08f});
    // Headboard: a frame with bars, so the cab shows through.
    b.colour(kChassis);
    const float hz = d.bedFront - 0.06f;
    b.box({1.14f, kBedTop + 0.55f, hz}, {0.12f, 1.1f, 0.12f});
    b.box({-1.14f, kBedTop + 0.55f, hz}, {0.12f, 1.1f, 0.12f});
    b.box({0, kBedTop + 1.06f, hz}, {2.4f, 0.12f, 0.12f});
    for (float x : {-0.57f, 0.0f, 0.57f}) b.box({x, kBedTop + 0.5f, hz}, {0.07f, 1.0f, 0.07f});
}

// Windows: a dark pane with a lighter streak, set just proud of the face they sit on.
void addWindow(MeshBuilder& b, Vec3 centre, Vec3 size) {
    b.colour(kGlass);
    b.box(centre, size);
    b.colour(kGlassShine);
    const bool facesZ = size.z < size.x;
    if (facesZ)
        b.box(centre + Vec3{-size.x * 0.18f, size.y * 0.12f, size.z * 0.3f}, {size.x * 0.16f, size.y * 0.7f, size.z * 0.5f},
              Quat::axisAngle({0, 0, 1}, -25));
    else
        b.box(centre + Vec3{size.x * 0.3f, size.y * 0.12f, size.z * 0.1f}, {size.x * 0.5f, size.y * 0.7f, size.z * 0.14f},
              Quat::axisAngle({1, 0, 0}, 25));
}

void addRedCab(MeshBuilder& b, const Paint& p) {
    // A tall flat-fronted box over the front axle.
    const float z0 = 1.3f, z1 = 3.25f;
    b.colour(p.cab);
    b.taperedBox({0, 2.02f, (z0 + z1) * 0.5f}, {2.44f, 2.1f, z1 - z0}, 0.06f, 0.03f, 0.0f);
    b.colour(p.cabDark);
    b.box({0, 1.0f, z1 - 0.05f}, {2.46f, 0.3f, 0.14f});  // lower valance
    // White band along the sides and the front.
    b.colour(p.trim);
    b.box({0, 1.45f, (z0 + z1) * 0.5f}, {2.47f, 0.14f, z1 - z0 - 0.06f});
    // Windscreen in two halves, side windows, door lines.
    addWindow(b, {0.56f, 2.42f, z1 - 0.02f}, {1.0f, 0.8f, 0.06f});
    addWindow(b, {-0.56f, 2.42f, z1 - 0.02f}, {1.0f, 0.8f, 0.06f});
    addWindow(b, {1.2f, 2.42f, z1 - 0.55f}, {0.06f, 0.72f, 0.8f});
    addWindow(b, {-1.2f, 2.42f, z1 - 0.55f}, {0.06f, 0.72f, 0.8f});
    // Grille and lamps.
    b.colour(kChassis);
    b.box({0, 1.55f, z1 + 0.01f}, {1.3f, 0.55f, 0.06f});
    b.colour(kChrome);
    for (int i = 0; i < 4; ++i) b.box({0, 1.35f + 0.13f * static_cast<float>(i), z1 + 0.04f}, {1.26f, 0.05f, 0.04f});
    b.colour(kLamp);
    b.box({0.95f, 1.3f, z1 + 0.02f}, {0.32f, 0.2f, 0.06f});
    b.box({-0.95f, 1.3f, z1 + 0.02f}, {0.32f, 0.2f, 0.06f});
    b.colour(kChrome);
    b.box({0, 0.78f, z1 + 0.1f}, {2.5f, 0.26f, 0.22f});  // bumper
    // Amber roof lamps and a sun visor.
    b.colour(p.cabDark);
    b.box({0, 3.02f, z1 + 0.08f}, {2.3f, 0.08f, 0.3f}, Quat::axisAngle({1, 0, 0}, 8));
    b.colour(kAmber);
    for (float x : {-0.6f, -0.2f, 0.2f, 0.6f}) b.box({x, 3.1f, z1 - 0.1f}, {0.18f, 0.1f, 0.12f});
    // Mirrors on arms.
    b.colour(kChassis);
    for (float s : {1.0f, -1.0f}) {
        b.box({s * 1.36f, 2.3f, z1 - 0.2f}, {0.28f, 0.05f, 0.05f});
        b.box({s * 1.5f, 2.3f, z1 - 0.2f}, {0.06f, 0.5f, 0.16f});
    }
    // Front fenders and steps.
    b.colour(p.cabDark);
    for (float s : {1.0f, -1.0f}) b.box({s * kTrack, 1.12f, 2.2f}, {0.6f, 0.1f, 1.2f});
}

void addYellowCab(MeshBuilder& b, const Paint& p) {
    const float cz0 = 0.45f, cz1 = 1.85f;  // cab
    const float hz1 = 3.35f;               // front of the bonnet
    b.colour(p.cab);
    b.taperedBox({0, 1.92f, (cz0 + cz1) * 0.5f}, {2.36f, 1.95f, cz1 - cz0}, 0.08f, 0.08f, 0.0f);
    b.taperedBox({0, 1.42f, (cz1 + hz1) * 0.5f}, {1.7f, 0.95f, hz1 - cz1}, 0.12f, 0.1f, 0.0f);  // bonnet
    // Round front fenders over the front wheels.
    b.colour(p.cabDark);
    for (float s : {1.0f, -1.0f}) {
        b.frustum({s * (kTrack - 0.3f), 0.56f, 2.35f}, {1, 0, 0}, 0.74f, 0.74f, 0.6f, 10, false, true, true, 0);
    }
    // Trim stripe and windows.
    b.colour(p.trim);
    b.box({0, 1.3f, (cz0 + cz1) * 0.5f}, {2.38f, 0.12f, cz1 - cz0 - 0.02f});
    addWindow(b, {0, 2.42f, cz1 - 0.07f}, {1.9f, 0.66f, 0.06f});
    addWindow(b, {1.15f, 2.38f, (cz0 + cz1) * 0.5f + 0.1f}, {0.06f, 0.62f, 0.9f});
    addWindow(b, {-1.15f, 2.38f, (cz0 + cz1) * 0.5f + 0.1f}, {0.06f, 0.62f, 0.9f});
    // Big chrome grille with bars, round lamps, bumper.
    b.colour(kChrome);
    b.box({0, 1.42f, hz1 + 0.02f}, {1.3f, 0.86f, 0.08f});
    b.colour(kChassis);
    for (int i = 0; i < 5; ++i) b.box({-0.5f + 0.25f * static_cast<float>(i), 1.42f, hz1 + 0.06f}, {0.08f, 0.72f, 0.03f});
    b.colour(kLamp);
    b.cylinder({0.95f, 1.35f, hz1 - 0.4f}, {0, 0, 1}, 0.16f, 0.46f, 10, true);
    b.cylinder({-0.95f, 1.35f, hz1 - 0.4f}, {0, 0, 1}, 0.16f, 0.46f, 10, true);
    b.colour(kChrome);
    b.box({0, 0.78f, hz1 + 0.12f}, {2.5f, 0.3f, 0.24f});
    // Twin exhaust stacks behind the cab, and the air intakes.
    for (float s : {1.0f, -1.0f}) {
        b.colour(kChrome);
        b.cylinder({s * 1.05f, 1.1f, cz0 - 0.12f}, {0, 1, 0}, 0.09f, 2.35f, 8, true);
        b.colour(kChassis);
        b.cylinder({s * 1.05f, 3.45f, cz0 - 0.12f}, {0, 1, 0}, 0.1f, 0.08f, 8, true);
    }
    b.colour(kChassis);
    for (float s : {1.0f, -1.0f}) {
        b.box({s * 1.32f, 2.28f, cz1 + 0.02f}, {0.24f, 0.05f, 0.05f});
        b.box({s * 1.44f, 2.28f, cz1 + 0.02f}, {0.06f, 0.46f, 0.15f});
    }
    // Amber lamps on the cab roof.
    b.colour(kAmber);
    for (float x : {-0.45f, 0.0f, 0.45f}) b.box({x, 2.92f, cz1 - 0.15f}, {0.16f, 0.08f, 0.1f});
}

void addBlueCab(MeshBuilder& b, const Paint& p) {
    const float z0 = 1.1f, z1 = 3.2f;
    b.colour(p.cab);
    // A raked front: the top face is pulled back.
    b.taperedBox({0, 1.95f, (z0 + z1) * 0.5f}, {2.44f, 1.95f, z1 - z0}, 0.08f, 0.22f, 0.0f);
    // Roof fairing: a wedge that rises towards the back.
    b.taperedBox({0, 3.18f, z0 + 0.7f}, {2.2f, 0.5f, 1.4f}, 0.06f, 0.75f, 0.0f);
    // Side skirts between the axles, and the white stripe.
    b.colour(p.cabDark);
    for (float s : {1.0f, -1.0f}) b.box({s * 1.1f, 0.72f, 0.05f}, {0.2f, 0.42f, 2.9f});
    b.colour(p.trim);
    b.box({0, 1.38f, (z0 + z1) * 0.5f - 0.04f}, {2.46f, 0.16f, z1 - z0 - 0.1f});
    for (float s : {1.0f, -1.0f}) b.box({s * 1.21f, 0.82f, 0.05f}, {0.04f, 0.1f, 2.9f});
    // Raked windscreen, side windows.
    const float rake = 21.0f;
    b.colour(kGlass);
    b.box({0, 2.36f, z1 - 0.3f}, {2.02f, 0.8f, 0.06f}, Quat::axisAngle({1, 0, 0}, -rake));
    b.colour(kGlassShine);
    b.box({-0.45f, 2.4f, z1 - 0.27f}, {0.22f, 0.6f, 0.05f},
          Quat::axisAngle({1, 0, 0}, -rake) * Quat::axisAngle({0, 0, 1}, -25));
    addWindow(b, {1.21f, 2.35f, z1 - 0.85f}, {0.06f, 0.7f, 0.8f});
    addWindow(b, {-1.21f, 2.35f, z1 - 0.85f}, {0.06f, 0.7f, 0.8f});
    // Wide dark grille, slim lamps, a black bumper with a chrome lip.
    b.colour(kChassis);
    b.box({0, 1.35f, z1 + 0.01f}, {1.8f, 0.5f, 0.06f});
    b.colour(kChrome);
    b.box({0, 1.35f, z1 + 0.045f}, {0.5f, 0.3f, 0.04f});
    b.colour(kLamp);
    b.box({0.98f, 1.28f, z1 + 0.02f}, {0.36f, 0.13f, 0.06f});
    b.box({-0.98f, 1.28f, z1 + 0.02f}, {0.36f, 0.13f, 0.06f});
    b.colour(kChassis);
    b.box({0, 0.8f, z1 + 0.08f}, {2.5f, 0.32f, 0.2f});
    b.colour(kChrome);
    b.box({0, 0.95f, z1 + 0.19f}, {2.3f, 0.04f, 0.04f});
    // Camera-style mirrors.
    b.colour(p.cabDark);
    for (float s : {1.0f, -1.0f}) b.box({s * 1.38f, 2.45f, z1 - 0.4f}, {0.3f, 0.12f, 0.18f});
    // Front fenders.
    for (float s : {1.0f, -1.0f}) b.box({s * kTrack, 1.1f, 2.15f}, {0.6f, 0.1f, 1.15f});
}

}  // namespace

TruckLayout truckLayout(TruckLook look) {
    const Dimensions d = dimensionsOf(look);
    TruckLayout l;
    l.wheels = {Vec3{kTrack, kWheelRadius, d.frontAxle}, Vec3{-kTrack, kWheelRadius, d.frontAxle},
                Vec3{kTrack, kWheelRadius, d.rearAxle}, Vec3{-kTrack, kWheelRadius, d.rearAxle}};
    l.wheelRadius = kWheelRadius;
    l.wheelWidth = kWheelWidth;
    l.bedCentre = {0, kBedTop, (d.bedFront + d.bedBack) * 0.5f};
    l.bedSize = {2.36f, d.bedFront - d.bedBack};
    const eng::Bounds b = truckBody(look).bounds;
    l.bodyCentre = b.centre();
    l.bodyHalfExtents = b.size() * 0.5f;
    return l;
}

eng::MeshData truckBody(TruckLook look) {
    MeshBuilder b;
    const Paint p = paintOf(look);
    addRunningGear(b, look, dimensionsOf(look), p);
    switch (look) {
        case TruckLook::Yellow: addYellowCab(b, p); break;
        case TruckLook::Blue: addBlueCab(b, p); break;
        case TruckLook::Red:
        default: addRedCab(b, p); break;
    }
    return b.build();
}

eng::MeshData truckWheel() {
    MeshBuilder b;
    const float hw = kWheelWidth * 0.5f;
    const int seg = 14;
    const float top = 1.5707963f;  // a corner of the polygon straight down, so the tyre touches the ground
    // Tyre: a smooth cylinder with chamfered shoulders; the sidewalls are the chamfers' caps.
    b.colour(rgb(38, 38, 42));
    b.frustum({-hw + 0.05f, 0, 0}, {1, 0, 0}, kWheelRadius, kWheelRadius, kWheelWidth - 0.1f, seg, true, false, false, top);
    b.frustum({hw - 0.05f, 0, 0}, {1, 0, 0}, kWheelRadius, kWheelRadius - 0.06f, 0.05f, seg, true, false, true, top);
    b.frustum({-hw + 0.05f, 0, 0}, {-1, 0, 0}, kWheelRadius, kWheelRadius - 0.06f, 0.05f, seg, true, false, true, -top);
    // Rim and hub on the outer side.
    b.colour(rgb(214, 216, 222));
    b.frustum({hw - 0.02f, 0, 0}, {1, 0, 0}, kWheelRadius * 0.62f, kWheelRadius * 0.55f, 0.04f, 10, false, false, true);
    b.colour(rgb(120, 122, 130));
    b.frustum({hw + 0.02f, 0, 0}, {1, 0, 0}, kWheelRadius * 0.26f, kWheelRadius * 0.2f, 0.05f, 6, false, false, true);
    return b.build();
}

}  // namespace art
