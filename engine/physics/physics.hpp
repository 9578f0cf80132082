#pragma once
// Physics as components: colliders and rigid bodies on scene objects, driven by the World.
//
// Which body a collider belongs to: a solid collider joins the body of the nearest object at or above it
// that has a Rigidbody (a compound body whose colliders sit on child objects); without one it is part of
// a static body of its own object. A trigger collider (isTrigger) always makes a trigger volume of its
// own object. Bodies are (re)built between physics steps when colliders or rigid bodies are shown or
// hidden: hidden objects are outside the world, and their pairs end without notifications.
//
// Each step's notifications go to every live script on the object that carries a body involved, naming
// the object that carries the other: onTriggerEnter/onTriggerStay on both the body and the volume,
// onCollisionEnter on both bodies. A body's colliders together are one collider for these notifications (a
// truck of several boxes enters a volume once); while a hook runs, PhysicsSystem::contact() says which of
// them touch. Writing a transform's pose moves the bodies of the object's whole
// subtree at once, keeping their velocities; after each step the bodies' poses are written back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/physics/world.hpp"

namespace eng {

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};  // of the shape, in the object's frame
    // The shape in the object's frame, scaled by the object's world scale.
    virtual phys::ShapeGeometry geometry(const Vec3& scale) const = 0;

    void onEnable() override;
    void onDisable() override;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    phys::ShapeGeometry geometry(const Vec3& scale) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    phys::ShapeGeometry geometry(const Vec3& scale) const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // along y, caps included
    phys::ShapeGeometry geometry(const Vec3& scale) const override;
};

class CylinderCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 1.0f;  // along y
    phys::ShapeGeometry geometry(const Vec3& scale) const override;
};

class ConvexCollider : public Collider {
public:
    std::vector<Vec3> points;
    phys::ShapeGeometry geometry(const Vec3& scale) const override;
};

// Triangles; static and trigger bodies only (road surfaces).
class MeshCollider : public Collider {
public:
    std::shared_ptr<const std::vector<Vec3>> vertices;
    std::shared_ptr<const std::vector<std::uint32_t>> indices;
    phys::ShapeGeometry geometry(const Vec3& scale) const override;
};

// A height grid over the object's x-z plane (terrain).
class HeightFieldCollider : public Collider {
public:
    int columns = 0, rows = 0;
    float spacing = 1;
    std::shared_ptr<const std::vector<float>> heights;
    phys::ShapeGeometry geometry(const Vec3& scale) const override;
};

class Rigidbody : public Component {
public:
    bool isKinematic = false;
    float mass = 1;
    float friction = 0.5f;
    float restitution = 0;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    bool allowSleep = true;
    std::optional<Vec3> centerOfMass;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;

    void onEnable() override;
    void onDisable() override;
};

// A contact notification as the scripts of one of its objects hear it: the other object, and which shapes of
// each body touch. The shapes of a body are numbered in the order it was built from: the colliders of the
// object that carries it and then those of its children, depth first (see colliderOf), or, for a body made
// elsewhere and adopted, the shapes of its own definition.
struct Contact {
    ContactKind kind = ContactKind::TriggerEnter;
    GameObject* self = nullptr;   // whose scripts hear it
    GameObject* other = nullptr;  // the object the hook is given
    phys::ShapeSet selfShapes;    // of the body (or volume) that self carries
    phys::ShapeSet otherShapes;
    bool selfIsVolume = false;    // a trigger notification, heard by the volume's own scripts
    bool otherIsVolume = false;   // a trigger notification, heard by the body's scripts
};

class PhysicsSystem : public System {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    phys::World& world() { return *world_; }
    // The body an object carries (its Rigidbody's, its own static colliders', an adopted one), or null.
    phys::BodyId bodyOf(const GameObject& o) const;
    phys::BodyId triggerOf(const GameObject& o) const;
    // A body made elsewhere (the truck's vehicle) that the object carries: its events name the object and
    // its pose is written back to it. The key to give the body when creating it comes from keyFor().
    std::uint64_t keyFor(GameObject& carrier);
    // `shapeNames`, one per shape of the body's definition, name its shapes in messages (shapeName).
    void adopt(GameObject& carrier, phys::BodyId body, std::vector<std::string> shapeNames = {});
    void release(GameObject& carrier);

    // While a contact hook runs: the notification it hears; null outside the hooks.
    const Contact* contact() const { return contact_; }
    // The collider that shape `shape` of the object's body (with `volume`: of its trigger volume) was built
    // from; null for an adopted body, a shape the body does not have, or a collider gone since.
    Collider* colliderOf(const GameObject& carrier, int shape, bool volume = false) const;
    // A shape's name for messages: the one given with adopt(), else the name of its collider's object, else
    // "shape N" (counted from 1).
    std::string shapeName(const GameObject& carrier, int shape, bool volume = false) const;

    std::uint64_t stepCount() const { return world_->stepCount(); }
    std::size_t bodyCount() const { return world_->bodyCount(); }
    // Bodies left in the world whose object is gone (after the next step's clean-up this is 0).
    std::size_t orphanBodies() const;
    // Called between physics steps (after the step's notifications): the vehicle reads its input here.
    std::vector<std::function<void()>> beforeStep;

    // For the components.
    void touched(GameObject& o, bool trigger);
    void rigidbodyChanged(GameObject& o);

    void fixedPhase(Application& app) override;
    void objectMoved(Application& app, GameObject& o) override;
    void sceneLoaded(Application& app, Scene& s) override;

private:
    struct Record;
    Record* find(const GameObject* o, bool trigger) const;
    void sync();
    void rebuild(Record& r);
    void destroyRecord(std::uint32_t slot);
    void writeBack();
    void dispatch(Application& app);
    Record& recordFor(GameObject& o, bool trigger);

    std::unique_ptr<phys::World> world_;
    std::vector<std::unique_ptr<Record>> records_;
    std::vector<std::uint32_t> free_;
    std::unordered_map<const GameObject*, std::uint32_t> solidOf_, triggerOf_;
    std::vector<Ref<GameObject>> dirtySolid_, dirtyTrigger_;
    std::vector<std::uint32_t> moving_;  // dynamic records, parents before children
    bool movingSorted_ = true;
    const Contact* contact_ = nullptr;
};

PhysicsSystem& physics();

}  // namespace eng
