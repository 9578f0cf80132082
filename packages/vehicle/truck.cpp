#include "packages/vehicle/truck.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <fmt/format.h>

#include <stdexcept>

#include "engine/physics/bullet_access.hpp"

namespace vehicle {

using eng::Vec3;
using eng::phys::BodyId;
using eng::phys::BodyKind;
using eng::phys::Pose;
using eng::phys::World;

namespace {

// Throttle against the way the truck rolls brakes it, until it is slower than this; then it drives the other
// way.
constexpr float kDirectionChangeSpeed = 1.0f;

// Full force well below the top speed, falling to none at it.
float governor(float speed, float top, float band) {
    return std::clamp((top - speed) / band, 0.0f, 1.0f);
}

std::string check(const TruckDesign& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    auto notNegative = [](float v) { return std::isfinite(v) && v >= 0; };
    if (s.wheels.empty()) return "it has no wheels";
    if (!positive(s.wheelRadius)) return "wheel radius must be positive";
    if (!positive(s.suspensionRestLength) || !notNegative(s.suspensionTravel))
        return "suspension lengths must be positive";
    if (!positive(s.suspensionStiffness) || !notNegative(s.suspensionCompressionDamping) ||
        !notNegative(s.suspensionReboundDamping) || !positive(s.maxSuspensionForce))
        return "suspension stiffness, damping and force limit must be positive";
    if (!positive(s.tireGrip)) return "tyre grip must be positive";
    if (!std::isfinite(s.rollInfluence) || s.rollInfluence < 0 || s.rollInfluence > 1)
        return "roll influence must lie in 0..1";
    if (!notNegative(s.engineForce) || !notNegative(s.reverseForce) || !notNegative(s.brakeForce))
        return "engine, reverse and brake forces must not be negative";
    if (!positive(s.topSpeed) || !positive(s.reverseTopSpeed) || !positive(s.governorBand))
        return "top speeds and governor band must be positive";
    if (!notNegative(s.dragCoefficient) || !notNegative(s.rollingResistance))
        return "drag and rolling resistance must not be negative";
    if (!notNegative(s.maxSteerDegrees) || s.maxSteerDegrees > 80 || !positive(s.steerDegreesPerSecond))
        return "steering must lie in 0..80 degrees and turn at a positive rate";
    for (std::size_t i = 0; i < s.wheels.size(); ++i) {
        const Vec3& m = s.wheels[i].mount;
        if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z))
            return fmt::format("wheel {} mount is not finite", i);
    }
    return {};
}

}  // namespace

// Runs the truck inside each Bullet step, after the bodies have moved: the impulses it gives the body act
// from the next step on, as Bullet's own raycast vehicle expects.
class Truck::Drive : public btActionInterface {
  public:
    explicit Drive(Truck& truck) : truck_(truck) {}
    void updateAction(btCollisionWorld*, btScalar dt) override { truck_.stepDrive(dt); }
    void debugDraw(btIDebugDraw*) override {}

  private:
    Truck& truck_;
};

// The wheels stand on what does not move by itself: static and kinematic bodies. Triggers, loose cargo and
// the truck's own body are not ground.
class Truck::Raycaster : public btVehicleRaycaster {
  public:
    Raycaster(World& world, BodyId self) : world_(world) {
        filter_.kinds = eng::phys::kindBit(BodyKind::Static) | eng::phys::kindBit(BodyKind::Kinematic);
        filter_.ignore = self;
    }

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const auto hit = world_.rayCast(eng::phys::fromBullet(from), eng::phys::fromBullet(to), filter_);
        if (!hit) return nullptr;
        result.m_hitPointInWorld = eng::phys::toBullet(hit->point);
        result.m_hitNormalInWorld = eng::phys::toBullet(hit->normal);
        result.m_distFraction = hit->fraction;
        return eng::phys::bulletRigidBody(world_, hit->body);
    }

  private:
    World& world_;
    eng::phys::RayFilter filter_;
};

Truck::Truck(World& world, TruckDesign design, const Pose& pose, std::uint64_t key)
    : world_(world), design_(std::move(design)) {
    if (std::string problem = check(design_); !problem.empty())
        throw std::invalid_argument(fmt::format("truck (key {}): {}", key, problem));

    eng::phys::BodyDef def;
    def.kind = BodyKind::Dynamic;
    def.shapes = design_.shapes;
    def.pose = pose;
    def.key = key;
    def.mass = design_.mass;
    def.centerOfMass = design_.centerOfMass;
    def.friction = design_.bodyFriction;
    def.angularDamping = design_.angularDamping;
    def.allowSleep = false;  // driven by impulses the world's sleep test does not see
    body_ = world_.createBody(def);

    btRigidBody* chassis = eng::phys::bulletRigidBody(world_, body_);
    // Bullet's chassis frame is the centre-of-mass frame; the mounts are given in the truck's own frame.
    const btTransform truckFromChassis =
        eng::phys::toBullet(*world_.pose(body_)).inverse() * chassis->getWorldTransform();
    const btTransform chassisFromTruck = truckFromChassis.inverse();

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = design_.suspensionStiffness;
    tuning.m_suspensionCompression = design_.suspensionCompressionDamping;
    tuning.m_suspensionDamping = design_.suspensionReboundDamping;
    tuning.m_maxSuspensionTravelCm = design_.suspensionTravel * 100;
    tuning.m_frictionSlip = design_.tireGrip;
    tuning.m_maxSuspensionForce = design_.maxSuspensionForce;

    raycaster_ = std::make_unique<Raycaster>(world_, body_);
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster_.get());
    // Right, up and forward are the chassis's x, y and z; with the axle along -x the wheels roll along +z.
    vehicle_->setCoordinateSystem(0, 1, 2);
    for (const WheelDesign& w : design_.wheels) {
        btWheelInfo& info = vehicle_->addWheel(
            chassisFromTruck * eng::phys::toBullet(w.mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
            design_.suspensionRestLength, design_.wheelRadius, tuning, w.steered);
        info.m_rollInfluence = design_.rollInfluence;
        drivenWheels_ += w.driven;
        brakedWheels_ += w.braked;
    }
    vehicle_->resetSuspension();
    drive_ = std::make_unique<Drive>(*this);
    eng::phys::bulletWorld(world_).addAction(drive_.get());
}

Truck::~Truck() {
    eng::phys::bulletWorld(world_).removeAction(drive_.get());
    vehicle_.reset();
    world_.destroyBody(body_);
}

void Truck::stepDrive(float dt) {
    if (!world_.isEnabled(body_)) return;  // hidden: not on the road, so not driven
    btRigidBody* chassis = eng::phys::bulletRigidBody(world_, body_);
    const btVector3 fwd = chassis->getCenterOfMassTransform().getBasis().getColumn(2);
    const btVector3 v = chassis->getLinearVelocity();
    const float vf = fwd.dot(v);

    float throttle = input_.throttle;
    float brake = input_.brake;
    if (throttle * vf < 0 && std::fabs(vf) > kDirectionChangeSpeed) {
        brake = std::max(brake, std::fabs(throttle));
        throttle = 0;
    }
    // Bullet ignores a wheel's brake while it has engine force, so braking cuts the engine.
    float force = 0;
    if (brake <= 0) {
        if (throttle > 0)
            force = throttle * design_.engineForce * governor(vf, design_.topSpeed, design_.governorBand);
        if (throttle < 0)
            force = throttle * design_.reverseForce * governor(-vf, design_.reverseTopSpeed, design_.governorBand);
    }

    const float target = -input_.steer * design_.maxSteerDegrees * eng::kDegToRad;
    const float turn = design_.steerDegreesPerSecond * eng::kDegToRad * dt;
    steering_ += std::clamp(target - steering_, -turn, turn);

    int onGround = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        const WheelDesign& w = design_.wheels[static_cast<std::size_t>(i)];
        onGround += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
        vehicle_->applyEngineForce(w.driven ? force / static_cast<float>(drivenWheels_) : 0.0f, i);
        // Bullet takes the brake as the largest impulse a wheel may give in one step.
        vehicle_->setBrake(
            w.braked ? brake * design_.brakeForce / static_cast<float>(brakedWheels_) * dt : 0.0f, i);
        vehicle_->setSteeringValue(w.steered ? steering_ : 0.0f, i);
    }

    // Drag and rolling resistance as impulses: a force added here would be cleared before a step used it.
    btVector3 impulse = v * (-v.length() * design_.dragCoefficient * dt);
    if (onGround > 0 && vf != 0) {
        const float mass = 1.0f / chassis->getInvMass();
        const float weight = mass * world_.gravity().length();
        const float roll = std::min(design_.rollingResistance * weight * dt, std::fabs(vf) * mass);
        impulse -= fwd * std::copysign(roll, vf);
    }
    chassis->applyCentralImpulse(impulse);

    vehicle_->updateVehicle(dt);
    // How far a wheel has rolled matters only for drawing it; kept within a turn so it never loses precision.
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        btWheelInfo& w = vehicle_->getWheelInfo(i);
        w.m_rotation = std::fmod(w.m_rotation, 2 * SIMD_PI);
    }
}

Pose Truck::pose() const {
    return *world_.pose(body_);
}

Vec3 Truck::forward() const {
    return pose().rotation * Vec3{0, 0, 1};
}

float Truck::forwardSpeed() const {
    return world_.linearVelocity(body_)->dot(forward());
}

float Truck::speed() const {
    const Vec3 v = *world_.linearVelocity(body_);
    const Vec3 up = pose().rotation * Vec3{0, 1, 0};
    return (v - up * v.dot(up)).length();
}

float Truck::steeringDegrees() const {
    return -steering_ * eng::kRadToDeg;
}

int Truck::wheelCount() const {
    return vehicle_->getNumWheels();
}

Vec3 Truck::wheelCentre(int wheel) const {
    if (wheel < 0 || wheel >= wheelCount())
        throw std::out_of_range(fmt::format("truck has no wheel {}", wheel));
    const btWheelInfo& w = vehicle_->getWheelInfo(wheel);
    const btTransform& chassis = eng::phys::bulletRigidBody(world_, body_)->getCenterOfMassTransform();
    const btVector3 mount = chassis * w.m_chassisConnectionPointCS;
    const btVector3 down = chassis.getBasis() * w.m_wheelDirectionCS;
    return eng::phys::fromBullet(mount + down * w.m_raycastInfo.m_suspensionLength);
}

Pose Truck::wheelPose(int wheel) const {
    const Vec3 centre = wheelCentre(wheel);
    const btWheelInfo& w = vehicle_->getWheelInfo(wheel);
    const btTransform& chassis = eng::phys::bulletRigidBody(world_, body_)->getCenterOfMassTransform();
    // Bullet steers about up (positive to the left) and rolls the wheel forward about +x.
    const eng::Quat rotation = eng::phys::fromBullet(chassis.getRotation()) *
                               eng::Quat::axisAngle({0, 1, 0}, w.m_steering * eng::kRadToDeg) *
                               eng::Quat::axisAngle({1, 0, 0}, w.m_rotation * eng::kRadToDeg);
    return {centre, rotation};
}

bool Truck::wheelOnGround(int wheel) const {
    if (wheel < 0 || wheel >= wheelCount())
        throw std::out_of_range(fmt::format("truck has no wheel {}", wheel));
    return vehicle_->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

Pose Truck::bedPose(float x, float z, float lift) const {
    const Vec3& c = design_.bed.topCentre;
    return pose() * Pose{{c.x + x, c.y + lift, c.z + z}, eng::Quat::identity()};
}

}  // namespace vehicle
