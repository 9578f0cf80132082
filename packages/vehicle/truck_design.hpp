#pragma once
// The truck's build and tuning: its body, wheels, engine, brakes and steering.
//
// The truck's own frame: +z is forward, +y up, and so (right-handed) +x is the driver's LEFT. The origin lies
// on the road under the middle of the truck when it stands on its wheels.
#include <string>
#include <vector>

#include "engine/physics/body_def.hpp"

namespace vehicle {

struct WheelDesign {
    eng::Vec3 mount;  // where the suspension meets the body, in the truck's frame
    bool steered = false;
    bool driven = false;
    bool braked = true;
};

// The flat top of the cargo bed, in the truck's frame.
struct BedDesign {
    eng::Vec3 topCentre;
    float halfWidth = 1;   // across (x)
    float halfLength = 1;  // along (z)
};

struct TruckDesign {
    // Body: chassis, cab and bed as shapes of one rigid body.
    std::vector<eng::phys::ShapeDef> shapes;
    std::vector<std::string> shapeNames;  // one per shape, for messages that say which part touched what
    BedDesign bed;
    float mass = 3000;          // kg
    eng::Vec3 centerOfMass;     // set low, as the ballast of a real truck would
    float bodyFriction = 0.6f;  // of the bed and body against what rides on them or hits them
    float angularDamping = 0.1f;

    // Wheels and suspension. Suspension stiffness and damping are per kilogram of the body, as Bullet's
    // raycast vehicle takes them.
    std::vector<WheelDesign> wheels;
    float wheelRadius = 0.5f;
    float wheelWidth = 0.4f;  // for drawing only
    float suspensionRestLength = 0.4f;
    float suspensionTravel = 0.25f;  // each way from rest
    float suspensionStiffness = 30;
    float suspensionCompressionDamping = 3.5f;
    float suspensionReboundDamping = 4.5f;
    float maxSuspensionForce = 60000;  // N per wheel
    float tireGrip = 1.1f;             // friction of the tyres on the road
    float rollInfluence = 0.2f;        // 0..1: how much of the side force may roll the body

    // Engine and brakes.
    float engineForce = 9000;          // N, at full throttle
    float reverseForce = 6000;         // N
    float topSpeed = 20.7f;            // m/s where the governor has cut the engine off entirely
    float reverseTopSpeed = 5;         // m/s
    float governorBand = 2.5f;         // m/s below each top speed over which the force falls to zero
    float brakeForce = 15000;          // N, all braked wheels together at full brake
    float dragCoefficient = 1.5f;      // N per (m/s)^2
    float rollingResistance = 0.015f;  // of the weight

    // Steering.
    float maxSteerDegrees = 32;
    float steerDegreesPerSecond = 100;  // how fast the wheels turn towards the asked angle
};

// The game's truck: six wheels, the front pair steered, the four at the back driven.
TruckDesign standardTruck();

}  // namespace vehicle
