// The physics world on Bullet.
//
// Index
// - Collision groups: which kinds meet which.
// - Impl: the Bullet objects, the body slots, the pair lists of the last step.
// - Bodies: create, destroy, enable.
// - Placement and motion.
// - Stepping and events: triggers through the world's pairs, solid contacts through the manifolds.
// - Ray casts.
#include "engine/physics/world.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <variant>

#include "engine/core/slot_pool.hpp"
#include "engine/physics/bullet_access.hpp"
#include "engine/physics/shape_builder.hpp"

namespace eng::phys {
namespace {

// ---- Collision groups ----
// A body's group is its kind's bit. Static bodies meet only dynamic ones (Bullet has nothing to solve between
// static and kinematic bodies); triggers meet only what moves, so a coin on the ground costs nothing.
int groupOf(BodyKind k) {
    return kindBit(k);
}
int maskOf(BodyKind k) {
    constexpr int s = kindBit(BodyKind::Static), kin = kindBit(BodyKind::Kinematic),
                  d = kindBit(BodyKind::Dynamic), t = kindBit(BodyKind::Trigger);
    switch (k) {
        case BodyKind::Static:
            return d;
        case BodyKind::Kinematic:
            return d | t;
        case BodyKind::Dynamic:
            return s | kin | d | t;
        case BodyKind::Trigger:
            return d | kin;
    }
    return 0;
}

// Two slot indices of a pair that overlaps or touches, and which shapes of each hold the contact points.
// For a trigger pair `a` is the trigger. A pair is known by its two slots alone.
struct Pair {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    ShapeSet shapesA, shapesB;
};

bool slotOrder(const Pair& x, const Pair& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
}

// Sorted by slots, one entry a pair: the shapes of its manifolds together.
void sortMerge(std::vector<Pair>& v) {
    std::sort(v.begin(), v.end(), slotOrder);
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (out > 0 && v[out - 1].a == v[i].a && v[out - 1].b == v[i].b) {
            v[out - 1].shapesA.add(v[i].shapesA);
            v[out - 1].shapesB.add(v[i].shapesB);
        } else {
            v[out++] = v[i];
        }
    }
    v.resize(out);
}

// The pairs of `now` that were not in `before` (with their shapes of now); both sorted.
void newPairs(const std::vector<Pair>& now, const std::vector<Pair>& before, std::vector<Pair>& out) {
    out.clear();
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(out), slotOrder);
}

bool anyPoints(const btManifoldArray& manifolds) {
    for (int i = 0; i < manifolds.size(); ++i)
        if (manifolds[i]->getNumContacts() > 0) return true;
    return false;
}

// How a contact point's shape index (Bullet's m_index0 or m_index1) tells which of the body's shapes holds it.
enum class ShapeIndexing : std::uint8_t {
    Single,    // one shape: always shape 0
    ByChild,   // a compound of convex shapes: the index is the child's, and the children are the shapes in order
    Unknown,   // a compound holding a mesh or a height field, whose contacts give a triangle's index instead
};

ShapeIndexing indexingOf(const BodyDef& def, const btCollisionShape& root) {
    if (root.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return ShapeIndexing::Single;
    for (const ShapeDef& s : def.shapes)
        if (std::holds_alternative<TriangleMeshShape>(s.geometry) || std::holds_alternative<HeightFieldShape>(s.geometry))
            return ShapeIndexing::Unknown;
    return ShapeIndexing::ByChild;
}

constexpr std::uint32_t kNoSlot = 0xffffffffu;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A pose a caller hands in at run time: finite, with a rotation that can be normalised.
bool usable(const Pose& p) {
    const Quat& q = p.rotation;
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return finite(p.position) && std::isfinite(n) && n > 1e-12f;
}

}  // namespace

// ---- Impl ----

struct World::Impl {
    struct Slot {
        bool enabled = false;
        BodyKind kind = BodyKind::Static;
        std::uint64_t key = 0;
        detail::BuiltShapes shapes;
        std::unique_ptr<btCollisionObject>
            object;  // a btRigidBody, or a plain collision object for a trigger
        btRigidBody* rigid = nullptr;
        btTransform frameInverse = btTransform::getIdentity();  // body frame from the Bullet object's
        ShapeIndexing indexing = ShapeIndexing::Single;
        int shapeCount = 1;

        // The shape of this body that holds a contact point whose index on this body's side is `index`.
        int shapeAt(int index) const {
            switch (indexing) {
                case ShapeIndexing::Single: return 0;
                case ShapeIndexing::ByChild: return index >= 0 && index < shapeCount ? index : -1;
                case ShapeIndexing::Unknown: break;
            }
            return -1;
        }
    };

    // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms up front, about
    // 4 MiB; a level uses a few dozen at once, and past the pools Bullet allocates each one as it needs it.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    WorldSettings settings;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    eng::SlotPool<Slot, BodyId> slots;

    std::vector<Pair> overlaps, lastOverlaps;  // trigger pairs of this step and of the one before
    std::vector<Pair> contacts, lastContacts;  // solid pairs likewise
    std::vector<Pair> fresh;
    btManifoldArray manifoldScratch;
    std::vector<ContactEvent> events;
    // The boxes a ray cast tests itself, kept from cast to cast (a filter that casts a ray of its own gets
    // a list of its own).
    mutable std::vector<const btCollisionObject*> rayBoxes;
    mutable bool rayBoxesInUse = false;

    double accumulator = 0;
    std::uint64_t steps = 0;
    bool stepping = false;
    bool added = false;  // bodies came into the world since the last step: its bound trees are rebuilt

    explicit Impl(const WorldSettings& s) : settings(s) {
        world.setGravity(toBullet(s.gravity));
        // Sleeping and static objects keep their bounds; setPose refreshes them when it moves one.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        slots.forEachLive([&](Slot& s) {
            if (s.enabled) removeFromWorld(s);
        });
    }

    Slot* find(BodyId id) { return slots.get(id); }
    const Slot* find(BodyId id) const { return slots.get(id); }

    BodyId idOf(std::uint32_t index) const { return slots.handleOf(index); }

    static std::uint32_t indexOf(const btCollisionObject* o) {
        const int i = o->getUserIndex();
        return i < 0 ? kNoSlot : static_cast<std::uint32_t>(i);
    }

    void addToWorld(Slot& s) {
        if (s.rigid)
            world.addRigidBody(s.rigid, groupOf(s.kind), maskOf(s.kind));
        else
            world.addCollisionObject(s.object.get(), groupOf(s.kind), maskOf(s.kind));
        s.enabled = true;
        added = true;
    }

    void removeFromWorld(Slot& s) {
        if (s.rigid)
            world.removeRigidBody(s.rigid);
        else
            world.removeCollisionObject(s.object.get());
        s.enabled = false;
    }

    // Wakes the bodies that touched or overlapped slot `index` in the last step: they may rest on it.
    void wakeNeighbours(std::uint32_t index) {
        auto wake = [&](std::uint32_t other) {
            if (slots.live(other) && slots[other].rigid)
                slots[other].rigid->activate(true);
        };
        for (const Pair& p : lastContacts) {
            if (p.a == index) wake(p.b);
            if (p.b == index) wake(p.a);
        }
        for (const Pair& p : lastOverlaps)
            if (p.a == index) wake(p.b);
    }

    // A body that leaves the world ends its pairs without notifications; coming back, it starts afresh.
    void forgetPairs(std::uint32_t index) {
        auto involves = [index](const Pair& p) { return p.a == index || p.b == index; };
        std::erase_if(lastOverlaps, involves);
        std::erase_if(lastContacts, involves);
    }

    void requireUnlocked(const char* what) const {
        if (stepping) throw std::logic_error(fmt::format("physics world: {} called during a step", what));
    }

    // The rigid body of a dynamic body, woken so that what is done to it takes effect; null otherwise, and
    // for a vector that is not finite.
    btRigidBody* dynamicBody(BodyId id, const char* what, std::initializer_list<Vec3> args) {
        requireUnlocked(what);
        for (const Vec3& v : args)
            if (!finite(v)) return nullptr;
        Slot* s = find(id);
        if (!s || s->kind != BodyKind::Dynamic) return nullptr;
        s->rigid->activate(true);
        return s->rigid;
    }

    btTransform bodyTransform(const Slot& s, const Pose& p) const {
        return btTransform(toBullet(p.rotation.normalized()), toBullet(p.position)) * s.shapes.frame;
    }

    // Adds to the pair's shape sets the shapes that hold the manifold's points.
    void addShapes(const btPersistentManifold& m, Pair& p) const {
        const bool swapped = indexOf(m.getBody0()) != p.a;
        const Slot& a = slots[p.a];
        const Slot& b = slots[p.b];
        for (int k = 0; k < m.getNumContacts(); ++k) {
            const btManifoldPoint& pt = m.getContactPoint(k);
            p.shapesA.add(a.shapeAt(swapped ? pt.m_index1 : pt.m_index0));
            p.shapesB.add(b.shapeAt(swapped ? pt.m_index0 : pt.m_index1));
        }
    }

    void collectEvents();
};

// ---- Bodies ----

World::World(const WorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
World::~World() = default;

BodyId World::createBody(const BodyDef& def) {
    impl_->requireUnlocked("createBody");
    if (std::string problem = validate(def); !problem.empty())
        throw std::invalid_argument(fmt::format("physics body (key {}): {}", def.key, problem));

    detail::BuiltShapes shapes = detail::buildShapes(def);
    const BodyId id = impl_->slots.acquire();
    const std::uint32_t index = id.index;
    Impl::Slot& s = impl_->slots[index];
    s.kind = def.kind;
    s.key = def.key;
    s.shapes = std::move(shapes);
    s.frameInverse = s.shapes.frame.inverse();
    s.indexing = indexingOf(def, *s.shapes.root);
    s.shapeCount = static_cast<int>(def.shapes.size());
    const btTransform start = impl_->bodyTransform(s, def.pose);

    if (def.kind == BodyKind::Trigger) {
        // A plain collision object: the world's pair cache already lists what it overlaps, so a pair cache
        // of its own would only be kept up to date for nothing.
        auto trigger = std::make_unique<btCollisionObject>();
        trigger->setCollisionShape(s.shapes.root);
        trigger->setWorldTransform(start);
        // Static as far as Bullet's islands and bound updates go: a trigger moves only through setPose.
        trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_STATIC_OBJECT);
        trigger->forceActivationState(ISLAND_SLEEPING);
        s.object = std::move(trigger);
        s.rigid = nullptr;
    } else {
        const bool dynamic = def.kind == BodyKind::Dynamic;
        btRigidBody::btRigidBodyConstructionInfo info(dynamic ? def.mass : 0.0f, nullptr, s.shapes.root,
                                                      s.shapes.inertia);
        info.m_startWorldTransform = start;
        info.m_friction = def.friction;
        info.m_restitution = def.restitution;
        info.m_linearDamping = def.linearDamping;
        info.m_angularDamping = def.angularDamping;
        auto body = std::make_unique<btRigidBody>(info);
        if (def.kind == BodyKind::Kinematic) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->forceActivationState(DISABLE_DEACTIVATION);
        }
        if (dynamic) {
            body->setLinearVelocity(toBullet(def.linearVelocity));
            body->setAngularVelocity(toBullet(def.angularVelocity));
            if (!def.allowSleep) body->forceActivationState(DISABLE_DEACTIVATION);
        }
        s.rigid = body.get();
        s.object = std::move(body);
    }
    s.object->setUserIndex(static_cast<int>(index));
    s.enabled = false;
    if (def.enabled) impl_->addToWorld(s);
    return id;
}

bool World::destroyBody(BodyId id) {
    impl_->requireUnlocked("destroyBody");
    Impl::Slot* s = impl_->find(id);
    if (!s) return false;
    impl_->wakeNeighbours(id.index);
    impl_->forgetPairs(id.index);
    if (s->enabled) impl_->removeFromWorld(*s);
    s->object.reset();
    s->rigid = nullptr;
    s->shapes = {};
    impl_->slots.release(id);
    return true;
}

bool World::isValid(BodyId id) const {
    return impl_->find(id) != nullptr;
}
std::size_t World::bodyCount() const {
    return impl_->slots.size();
}

std::optional<BodyKind> World::kind(BodyId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s ? std::optional(s->kind) : std::nullopt;
}

std::optional<std::uint64_t> World::key(BodyId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s ? std::optional(s->key) : std::nullopt;
}

bool World::setEnabled(BodyId id, bool enabled) {
    impl_->requireUnlocked("setEnabled");
    Impl::Slot* s = impl_->find(id);
    if (!s) return false;
    if (s->enabled == enabled) return true;
    if (enabled) {
        impl_->addToWorld(*s);
        if (s->rigid && s->kind == BodyKind::Dynamic) s->rigid->activate(true);
    } else {
        impl_->wakeNeighbours(id.index);
        impl_->forgetPairs(id.index);
        impl_->removeFromWorld(*s);
    }
    return true;
}

bool World::isEnabled(BodyId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s && s->enabled;
}

// ---- Placement and motion ----

bool World::setPose(BodyId id, const Pose& pose) {
    impl_->requireUnlocked("setPose");
    Impl::Slot* s = impl_->find(id);
    if (!s || !usable(pose)) return false;
    const btTransform t = impl_->bodyTransform(*s, pose);
    s->object->setWorldTransform(t);
    // The interpolation transform is where Bullet measures a kinematic body's motion from: setting it too
    // makes the jump a teleport rather than a very fast move.
    s->object->setInterpolationWorldTransform(t);
    // Only a dynamic body is woken: an awake static body would have its bounds refreshed every step.
    if (s->kind == BodyKind::Dynamic) s->rigid->activate(true);
    if (s->enabled) {
        impl_->world.updateSingleAabb(s->object.get());
        impl_->wakeNeighbours(id.index);
    }
    return true;
}

bool World::moveKinematic(BodyId id, const Pose& pose) {
    impl_->requireUnlocked("moveKinematic");
    Impl::Slot* s = impl_->find(id);
    if (!s || s->kind != BodyKind::Kinematic || !usable(pose)) return false;
    const btTransform t = impl_->bodyTransform(*s, pose);
    s->object->setWorldTransform(t);
    if (s->enabled)
        impl_->world.updateSingleAabb(s->object.get());
    else
        s->object->setInterpolationWorldTransform(
            t);  // outside the world it pushes nothing: a plain placement
    return true;
}

std::optional<Pose> World::pose(BodyId id) const {
    const Impl::Slot* s = impl_->find(id);
    if (!s) return std::nullopt;
    return fromBullet(s->object->getWorldTransform() * s->frameInverse);
}

std::optional<Vec3> World::linearVelocity(BodyId id) const {
    const Impl::Slot* s = impl_->find(id);
    if (!s) return std::nullopt;
    return s->rigid ? fromBullet(s->rigid->getLinearVelocity()) : Vec3{};
}

std::optional<Vec3> World::angularVelocity(BodyId id) const {
    const Impl::Slot* s = impl_->find(id);
    if (!s) return std::nullopt;
    return s->rigid ? fromBullet(s->rigid->getAngularVelocity()) : Vec3{};
}

std::optional<Vec3> World::velocityAt(BodyId id, const Vec3& worldPoint) const {
    const Impl::Slot* s = impl_->find(id);
    if (!s) return std::nullopt;
    if (!s->rigid) return Vec3{};
    return fromBullet(
        s->rigid->getVelocityInLocalPoint(toBullet(worldPoint) - s->rigid->getCenterOfMassPosition()));
}

bool World::setLinearVelocity(BodyId id, const Vec3& v) {
    btRigidBody* b = impl_->dynamicBody(id, "setLinearVelocity", {v});
    if (b) b->setLinearVelocity(toBullet(v));
    return b != nullptr;
}
bool World::setAngularVelocity(BodyId id, const Vec3& w) {
    btRigidBody* b = impl_->dynamicBody(id, "setAngularVelocity", {w});
    if (b) b->setAngularVelocity(toBullet(w));
    return b != nullptr;
}
bool World::applyForce(BodyId id, const Vec3& force) {
    btRigidBody* b = impl_->dynamicBody(id, "applyForce", {force});
    if (b) b->applyCentralForce(toBullet(force));
    return b != nullptr;
}
bool World::applyForceAt(BodyId id, const Vec3& force, const Vec3& worldPoint) {
    btRigidBody* b = impl_->dynamicBody(id, "applyForceAt", {force, worldPoint});
    if (b) b->applyForce(toBullet(force), toBullet(worldPoint) - b->getCenterOfMassPosition());
    return b != nullptr;
}
bool World::applyTorque(BodyId id, const Vec3& torque) {
    btRigidBody* b = impl_->dynamicBody(id, "applyTorque", {torque});
    if (b) b->applyTorque(toBullet(torque));
    return b != nullptr;
}
bool World::applyImpulse(BodyId id, const Vec3& impulse) {
    btRigidBody* b = impl_->dynamicBody(id, "applyImpulse", {impulse});
    if (b) b->applyCentralImpulse(toBullet(impulse));
    return b != nullptr;
}
bool World::applyImpulseAt(BodyId id, const Vec3& impulse, const Vec3& worldPoint) {
    btRigidBody* b = impl_->dynamicBody(id, "applyImpulseAt", {impulse, worldPoint});
    if (b) b->applyImpulse(toBullet(impulse), toBullet(worldPoint) - b->getCenterOfMassPosition());
    return b != nullptr;
}

std::optional<float> World::mass(BodyId id) const {
    const Impl::Slot* s = impl_->find(id);
    if (!s) return std::nullopt;
    return s->kind == BodyKind::Dynamic ? 1.0f / s->rigid->getInvMass() : 0.0f;
}

bool World::setFriction(BodyId id, float friction) {
    impl_->requireUnlocked("setFriction");
    Impl::Slot* s = impl_->find(id);
    if (!s || !std::isfinite(friction) || friction < 0) return false;
    s->object->setFriction(friction);
    return true;
}

// ---- Stepping and events ----

int World::advance(float scaledDelta, const std::function<bool()>& afterStep) {
    impl_->requireUnlocked("advance");
    impl_->events.clear();
    if (!std::isfinite(scaledDelta) || scaledDelta <= 0) return 0;
    const double step = impl_->settings.fixedStep;
    // A frame delta that is a whole number of steps in decimal is a hair short of it in binary.
    constexpr double kSlack = 1e-7;
    impl_->accumulator += scaledDelta;
    int ran = 0;
    while (impl_->accumulator + kSlack >= step) {
        if (ran >= impl_->settings.maxStepsPerAdvance) break;
        impl_->accumulator -= step;
        this->step();
        ++ran;
        if (afterStep && !afterStep()) break;
    }
    // Whole steps still due are dropped: after a stop or a stall the world does not try to catch up.
    impl_->accumulator = std::max(0.0, std::fmod(impl_->accumulator + kSlack, step) - kSlack);
    return ran;
}

void World::step() {
    impl_->requireUnlocked("step");
    impl_->events.clear();
    impl_->stepping = true;
    struct Unlock {
        bool& flag;
        ~Unlock() { flag = false; }
    } unlock{impl_->stepping};
    const float dt = impl_->settings.fixedStep;
    // Bodies added one by one leave the broadphase's trees lopsided, and every wheel ray walks them.
    if (impl_->added) {
        // Split top down all the way: Bullet's default finishes the last 128 leaves bottom up, which costs
        // a level's load more than the rays save.
        for (btDbvt& tree : impl_->broadphase.m_sets) tree.optimizeTopDown(2);
        impl_->added = false;
    }
    // maxSubSteps 0: exactly one step of dt, with no interpolation of its own.
    impl_->world.stepSimulation(dt, 0, dt);
    impl_->stepping = false;
    ++impl_->steps;
    impl_->collectEvents();
}

void World::Impl::collectEvents() {
    // Triggers: the world's pair cache lists what each trigger's bounds overlap, with
    // the manifolds that say whether the shapes really overlap. Walking the pairs, not the
    // triggers, costs what overlaps rather than what lies along the road; the sort below gives the order.
    overlaps.clear();
    btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
    for (int p = 0; p < pairs.size(); ++p) {
        const btBroadphasePair& pair = pairs[p];
        if (!pair.m_algorithm) continue;
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const std::uint32_t i0 = indexOf(o0), i1 = indexOf(o1);
        if (i0 >= slots.slotCount() || i1 >= slots.slotCount()) continue;
        const bool trigger0 = slots[i0].kind == BodyKind::Trigger;
        if (!trigger0 && slots[i1].kind != BodyKind::Trigger) continue;
        manifoldScratch.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifoldScratch);
        if (!anyPoints(manifoldScratch)) continue;
        Pair found{trigger0 ? i0 : i1, trigger0 ? i1 : i0, {}, {}};
        for (int m = 0; m < manifoldScratch.size(); ++m) addShapes(*manifoldScratch[m], found);
        overlaps.push_back(found);
    }
    sortMerge(overlaps);

    // Solid bodies: a pair touches while any of its manifolds has points. (A contact distance of at most 0
    // flickers while one body pushes on another.)
    contacts.clear();
    const int count = dispatcher.getNumManifolds();
    for (int m = 0; m < count; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (manifold->getNumContacts() == 0) continue;
        const std::uint32_t a = indexOf(manifold->getBody0()), b = indexOf(manifold->getBody1());
        if (a >= slots.slotCount() || b >= slots.slotCount() || a == b) continue;
        if (slots[a].kind == BodyKind::Trigger || slots[b].kind == BodyKind::Trigger) continue;
        // A compound body meets another through one manifold per pair of touching children.
        Pair found{std::min(a, b), std::max(a, b), {}, {}};
        addShapes(*manifold, found);
        contacts.push_back(found);
    }
    sortMerge(contacts);

    auto event = [&](EventKind k, const Pair& p) {
        events.push_back({k, idOf(p.a), idOf(p.b), slots[p.a].key, slots[p.b].key, p.shapesA, p.shapesB});
    };
    newPairs(overlaps, lastOverlaps, fresh);
    for (const Pair& p : fresh) event(EventKind::TriggerEnter, p);
    for (const Pair& p : overlaps) event(EventKind::TriggerStay, p);
    newPairs(contacts, lastContacts, fresh);
    for (const Pair& p : fresh) event(EventKind::CollisionEnter, p);

    lastOverlaps.swap(overlaps);
    lastContacts.swap(contacts);
}

std::span<const ContactEvent> World::events() const {
    return impl_->events;
}
std::uint64_t World::stepCount() const {
    return impl_->steps;
}
float World::fixedStep() const {
    return impl_->settings.fixedStep;
}
bool World::isStepping() const {
    return impl_->stepping;
}

void World::setGravity(const Vec3& g) {
    impl_->requireUnlocked("setGravity");
    if (!finite(g)) return;
    impl_->settings.gravity = g;
    impl_->world.setGravity(toBullet(g));
    impl_->slots.forEachLive([&](Impl::Slot& s) {
        if (s.kind == BodyKind::Dynamic) {
            s.rigid->setGravity(toBullet(g));
            s.rigid->activate(true);
        }
    });
}

Vec3 World::gravity() const {
    return impl_->settings.gravity;
}

// ---- Ray casts ----
// Bullet tests a ray against a convex shape iteratively, and against a very large box (a ground slab) that
// misses or lands centimetres off in single precision. Boxes, alone or in a compound, are tested here
// exactly; everything else is left to Bullet.

namespace {

bool isBox(const btCollisionShape* s) {
    return s->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

bool hasBox(const btCollisionShape* s) {
    if (isBox(s)) return true;
    if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (isBox(c->getChildShape(i))) return true;
    return false;
}

struct Hit {
    const btCollisionObject* object = nullptr;
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};
};

// The slab test in the box's own frame. A ray that starts inside the box does not hit it, as with Bullet's
// own convex ray test.
void rayBox(const btCollisionObject* o, const btBoxShape& box, const btTransform& t, const btVector3& from,
            const btVector3& to, Hit& best) {
    const btVector3 a = t.invXform(from), d = t.invXform(to) - a;
    const btVector3 half = box.getHalfExtentsWithMargin();
    btScalar lo = 0, hi = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return;
            continue;
        }
        btScalar near = (-half[i] - a[i]) / d[i], far = (half[i] - a[i]) / d[i], s = -1;
        if (near > far) {
            std::swap(near, far);
            s = 1;
        }
        if (near > lo) {
            lo = near;
            axis = i;
            side = s;
        }
        hi = std::min(hi, far);
        if (lo > hi) return;
    }
    if (axis < 0 || lo >= best.fraction) return;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    best = {o, lo, t.getBasis() * n};
}

struct FilteredClosestRay : btCollisionWorld::ClosestRayResultCallback {
    const World::Impl& impl;
    const RayFilter& filter;
    std::vector<const btCollisionObject*>& withBoxes;  // tested exactly after Bullet's pass

    FilteredClosestRay(const btVector3& from, const btVector3& to, const World::Impl& i, const RayFilter& f,
                       std::vector<const btCollisionObject*>& boxes)
        : ClosestRayResultCallback(from, to), impl(i), filter(f), withBoxes(boxes) {
        withBoxes.clear();
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override;
};

}  // namespace

bool FilteredClosestRay::needsCollision(btBroadphaseProxy* proxy) const {
    if (!(proxy->m_collisionFilterGroup & filter.kinds)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const std::uint32_t index = World::Impl::indexOf(object);
    if (index >= impl.slots.slotCount()) return false;
    const BodyId id = impl.idOf(index);
    if (filter.ignore && id == filter.ignore) return false;
    if (filter.accept && !filter.accept(id, impl.slots[index].key)) return false;
    if (hasBox(object->getCollisionShape())) {
        withBoxes.push_back(object);
        return false;
    }
    return true;
}

std::optional<RayHit> World::rayCast(const Vec3& from, const Vec3& to, const RayFilter& filter) const {
    const btVector3 a = toBullet(from), b = toBullet(to);
    if (!std::isfinite(a.length2()) || !std::isfinite(b.length2()) || (b - a).length2() <= 0)
        return std::nullopt;
    std::vector<const btCollisionObject*> own;
    const bool shared = !impl_->rayBoxesInUse;
    impl_->rayBoxesInUse = true;
    struct Release {
        bool& inUse;
        bool shared;
        ~Release() {
            if (shared) inUse = false;
        }
    } release{impl_->rayBoxesInUse, shared};
    FilteredClosestRay ray(a, b, *impl_, filter, shared ? impl_->rayBoxes : own);
    impl_->world.rayTest(a, b, ray);

    Hit best;
    if (ray.hasHit()) best = {ray.m_collisionObject, ray.m_closestHitFraction, ray.m_hitNormalWorld};
    const btTransform fromT(btQuaternion::getIdentity(), a), toT(btQuaternion::getIdentity(), b);
    for (const btCollisionObject* o : ray.withBoxes) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& t = o->getWorldTransform();
        if (isBox(shape)) {
            rayBox(o, *static_cast<const btBoxShape*>(shape), t, a, b, best);
            continue;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const btCollisionShape* child = compound->getChildShape(i);
            const btTransform childT = t * compound->getChildTransform(i);
            if (isBox(child)) {
                rayBox(o, *static_cast<const btBoxShape*>(child), childT, a, b, best);
                continue;
            }
            btCollisionWorld::ClosestRayResultCallback one(a, b);
            one.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            one.m_closestHitFraction = best.fraction;
            btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), child, childT,
                                            one);
            if (one.hasHit() && one.m_closestHitFraction < best.fraction)
                best = {o, one.m_closestHitFraction, one.m_hitNormalWorld};
        }
    }
    if (!best.object) return std::nullopt;

    const std::uint32_t index = Impl::indexOf(best.object);
    RayHit hit;
    hit.body = impl_->idOf(index);
    hit.key = impl_->slots[index].key;
    hit.point = fromBullet(a.lerp(b, best.fraction));
    hit.normal = fromBullet(best.normal.normalized());
    hit.fraction = best.fraction;
    return hit;
}

// ---- Bullet access for packages ----

btDiscreteDynamicsWorld& bulletWorld(World& world) {
    return world.impl_->world;
}

btRigidBody* bulletRigidBody(World& world, BodyId id) {
    World::Impl::Slot* s = world.impl_->find(id);
    return s ? s->rigid : nullptr;
}

}  // namespace eng::phys
