/*
 * Ties a scene object to a Truck in the physics world: the object's enabling, disabling and
 * destruction create, hide and remove the truck. On each update the widgets and input are gathered
 * into controller_.controls, controller_ runs with the frame's time, and the wheel objects are
 * then posed from the truck. truck_ owns the truck, while the physics system and controller_ are
 * told of it too, so both must let go before it is reset.
 */
#include "packages/vehicle/truck_controller.hpp"

#include <cmath>

namespace vehicle {

namespace {
// Values are compared exactly, and a shape that is not a box counts as different, which makes
// useBody rebuild the truck.
bool sameBoxes(const TruckDesign& a, const TruckDesign& b) {
    if (a.shapes.size() != b.shapes.size() || a.shapeNames != b.shapeNames) return false;
    auto same = [](const eng::Vec3& p, const eng::Vec3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    if (!same(a.bed.topCentre, b.bed.topCentre) || a.bed.halfWidth != b.bed.halfWidth ||
        a.bed.halfLength != b.bed.halfLength)
        return false;
    for (std::size_t i = 0; i < a.shapes.size(); ++i) {
        const auto* p = std::get_if<eng::phys::BoxShape>(&a.shapes[i].geometry);
        const auto* q = std::get_if<eng::phys::BoxShape>(&b.shapes[i].geometry);
        if (p == nullptr || q == nullptr || !same(p->halfExtents, q->halfExtents) ||
            !same(a.shapes[i].local.position, b.shapes[i].local.position))
            return false;
    }
    return true;
}

// A missing, inactive or non-interactable button counts as released, so a pedal disabled under a
// finger lets go.
bool held(const eng::Ref<eng::Button>& b) {
    const eng::Button* button = b.get();
    return button != nullptr && button->held && button->isActiveAndEnabled() && button->interactable;
}
}  // namespace

void TruckController::makeTruck() {
    eng::PhysicsSystem& physics = eng::physics();
    const eng::phys::Pose pose{transform().position(), transform().rotation()};
    truck_ = std::make_unique<Truck>(physics.world(), design, pose, physics.keyFor(gameObject()));
    physics.adopt(gameObject(), truck_->body(), design.shapeNames);
    controller_.setTruck(truck_.get());
}

// Without a truck the new body is only stored, for makeTruck to use later. With one, a changed
// body means a new Truck, which takes its pose from the transform and starts with its wheels
// straight.
void TruckController::useBody(std::vector<eng::phys::ShapeDef> shapes, std::vector<std::string> shapeNames,
                              BedDesign bed) {
    design.shapes = std::move(shapes);
    design.shapeNames = std::move(shapeNames);
    design.bed = bed;
    if (!truck_ || sameBoxes(truck_->design(), design)) return;
    eng::PhysicsSystem& physics = eng::physics();
    eng::phys::World& world = physics.world();
    const eng::phys::BodyId old = truck_->body();
    // Read before the reset below, which destroys the old body.
    const eng::Vec3 v = world.linearVelocity(old).value_or(eng::Vec3{});
    const eng::Vec3 w = world.angularVelocity(old).value_or(eng::Vec3{});
    const bool enabled = world.isEnabled(old);
    const eng::DriveCommand input = truck_->input();
    physics.release(gameObject());
    controller_.setTruck(nullptr);
    truck_.reset();
    makeTruck();
    world.setLinearVelocity(truck_->body(), v);
    world.setAngularVelocity(truck_->body(), w);
    world.setEnabled(truck_->body(), enabled);
    truck_->setInput(input);
}

void TruckController::onEnable() {
    eng::PhysicsSystem& physics = eng::physics();
    if (!truck_) {
        makeTruck();
    } else {
        // The object may have been moved while disabled, so the body is brought to the transform
        // before it rejoins the world.
        physics.world().setPose(truck_->body(), {transform().position(), transform().rotation()});
        physics.world().setEnabled(truck_->body(), true);
    }
}

// The truck is kept, with its input; stepDrive skips a disabled body.
void TruckController::onDisable() {
    if (truck_) eng::physics().world().setEnabled(truck_->body(), false);
}

void TruckController::onDestroy() {
    if (!truck_) return;
    eng::physics().release(gameObject());
    controller_.setTruck(nullptr);
    truck_.reset();
}

void TruckController::readControls() {
    const eng::InputSystem& in = eng::input();
    PlayerControls& c = controller_.controls;
    c.gasPedal = held(gasPedal);
    c.brakePedal = held(brakePedal);
    c.leftButton = held(leftButton);
    c.rightButton = held(rightButton);
    c.player = in.drive(eng::DriveSeat::Player);
    c.scripted = in.drive(eng::DriveSeat::Script);
    c.accelerometerX = in.acceleration().x;

    // The wheel turns by the angle the pointer that went down on it sweeps about its centre while it stays
    // held (other fingers work the pedals meanwhile). The sweep is added up frame by frame, so a drag on past
    // the lock holds full lock instead of wrapping round to the other side.
    const eng::UiRect* w = steeringWheel.get();
    const std::vector<eng::InputSystem::Pointer> pointers = in.heldPointers();
    if (w != nullptr && w->isActiveAndEnabled() && !pointers.empty()) {
        const eng::Rect r = w->screenRect();
        const eng::Vec2 m = r.center();
        const eng::InputSystem::Pointer* p = nullptr;
        // Once a drag has begun its finger is followed by id, even outside the wheel; otherwise
        // the first pointer inside starts one.
        for (const auto& h : pointers)
            if (dragging_ ? h.id == dragPointer_ : r.contains(h.at)) {
                p = &h;
                break;
            }
        if (p == nullptr) dragging_ = false;
        // Screen y grows downwards, so this angle grows clockwise.
        const float a = p != nullptr ? std::atan2(p->at.y - m.y, p->at.x - m.x) * eng::kRadToDeg : 0.0f;
        // Starting from the current angle makes the first sweep zero, so the wheel does not jump
        // to the finger.
        if (!dragging_ && p != nullptr) {
            dragging_ = true;
            dragPointer_ = p->id;
            dragLast_ = a;
        }
        if (dragging_) {
            // The angle jumps at half a turn: from 170 to -175 gives -345, which becomes 15
            // clockwise.
            float d = a - dragLast_;
            while (d > 180) d -= 360;
            while (d < -180) d += 360;
            dragLast_ = a;
            // The mapper holds the wheel within its lock.
            c.wheelDragAngle = controller_.wheelAngle() + d;
        }
    } else {
        dragging_ = false;
    }
    // Once this is false the mapper ignores the old wheelDragAngle and springs the wheel back.
    c.wheelHeld = dragging_;
}

void TruckController::update() {
    if (!truck_) return;
    controller_.steeringWheelMode = steeringWheelMode;
    controller_.accelerometerSteering = accelerometerSteering;
    readControls();
    controller_.update(app().time().deltaTime);
    poseWheels();
}

void TruckController::poseWheels() {
    // wheelPose throws for an index past the truck's wheels, so surplus objects stay where they
    // are.
    const long n = std::min<long>(wheels.length(), truck_->wheelCount());
    for (long i = 0; i < n; ++i) {
        eng::GameObject* w = wheels.get(i);
        if (w == nullptr) continue;
        const eng::phys::Pose p = truck_->wheelPose(static_cast<int>(i));
        w->transform().setPose(p.position, p.rotation);
    }
}

}  // namespace vehicle
