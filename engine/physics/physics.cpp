/*
 * Turns the colliders and rigid bodies of game objects into bodies of the physics world, and
 * brings motion and contacts back to the objects. Components only mark their object dirty; sync()
 * then rebuilds the marked bodies in scene order, from a record per object for its solid body and
 * another for its trigger volume. In the fixed phase, poses are written back first, then contacts
 * are sent to scripts, then their changes are synced. Bodies made elsewhere can be adopted: they
 * are written back and reported like the others, but never built or destroyed here.
 */
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <stdexcept>

namespace eng {

struct PhysicsSystem::Record {
    Ref<GameObject> carrier;
    // The address under which the maps hold this record. It outlives carrier, so destroyRecord()
    // can still find the map entry once the object is gone.
    const GameObject* ptr = nullptr;
    bool trigger = false;
    bool adopted = false;
    bool dynamic = false;
    phys::BodyId body;
    // The upper half of the body's key. It grows each time the slot is given up, which is how an
    // old key is told from the slot's next holder.
    std::uint32_t gen = 1;
    int depth = 0;
    bool used = false;
    std::vector<Ref<Collider>> colliders;  // what each shape of the body was built from, in order
    std::vector<std::string> shapeNames;   // an adopted body's, as its maker named them
};

namespace {

phys::Pose poseOf(const GameObject& o) { return {o.transform().position(), o.transform().rotation()}; }

Rigidbody* liveRigidbody(const GameObject& o) {
    for (auto* rb : o.getComponents<Rigidbody>())
        if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// The nearest object, from o itself upwards, with a live rigid body: the one whose body takes in
// o's solid colliders. Null means that o's colliders make a static body of their own.
GameObject* rigidbodyOwner(GameObject& o) {
    for (GameObject* a = &o; a != nullptr; a = a->parent())
        if (liveRigidbody(*a) != nullptr) return a;
    return nullptr;
}

// Where an object stands in its scene: the child indices from its root down. Bodies are built in this
// order, so slots and results never depend on addresses.
std::vector<std::size_t> orderKey(const GameObject& o) {
    // Built from the object up to its root and reversed at the end. The second child of the first
    // child of the third root, in a scene with build index 0, gets {1, 2, 0, 1}. A parent's key is
    // a prefix of its child's, so parents sort first.
    std::vector<std::size_t> key;
    const GameObject* at = &o;
    while (at->parent() != nullptr) {
        const auto& sib = at->parent()->children();
        key.push_back(static_cast<std::size_t>(std::find(sib.begin(), sib.end(), at) - sib.begin()));
        at = at->parent();
    }
    const auto& roots = at->scene().roots();
    key.push_back(static_cast<std::size_t>(std::find(roots.begin(), roots.end(), at) - roots.begin()));
    // Becomes the first element after the reversal, so objects of a scene with a negative build
    // index come before all others.
    key.push_back(at->scene().buildIndex() < 0 ? 0 : 1);
    std::reverse(key.begin(), key.end());
    return key;
}

void sortBySceneOrder(std::vector<GameObject*>& v) {
    // This sort by address serves only to bring duplicates together for unique(); the order that
    // callers see comes from the keys below.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    std::vector<std::pair<std::vector<std::size_t>, GameObject*>> keyed;
    for (GameObject* o : v) keyed.emplace_back(orderKey(*o), o);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = keyed[i].second;
}

int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* a = o.parent(); a != nullptr; a = a->parent()) ++d;
    return d;
}

Vec3 absScale(const Vec3& s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }
// The largest scale by size, whatever its sign: (1, -3, 2) gives 3.
float maxOf(const Vec3& s) { return std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z))); }

}  // namespace

// Physics is not among the systems that installEngineSystems() adds; until the run installs it,
// this throws MissingService.
PhysicsSystem& physics() { return Application::current().service<PhysicsSystem>("eng::physics()"); }

// ---- colliders ----

phys::ShapeGeometry BoxCollider::geometry(const Vec3& scale) const {
    // Size (2, 1, 4) at scale (1, -2, 1) gives half extents (1, 1, 2); the absolute scale keeps a
    // mirrored box's extents from turning negative.
    return phys::BoxShape{size.mul(absScale(scale)) * 0.5f};
}
phys::ShapeGeometry SphereCollider::geometry(const Vec3& scale) const {
    return phys::SphereShape{radius * maxOf(scale)};
}
phys::ShapeGeometry CapsuleCollider::geometry(const Vec3& scale) const {
    const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    // The height includes the caps, so it may not fall below 2 * r. Radius 0.5 and height 2 at
    // scale (3, 1, 1) give r = 1.5 and a height raised from 2 to 3, which is a sphere.
    return phys::CapsuleShape{r, std::max(height * std::fabs(scale.y), 2 * r)};
}
phys::ShapeGeometry CylinderCollider::geometry(const Vec3& scale) const {
    return phys::CylinderShape{radius * std::max(std::fabs(scale.x), std::fabs(scale.z)), height * std::fabs(scale.y)};
}
phys::ShapeGeometry ConvexCollider::geometry(const Vec3& scale) const {
    phys::ConvexHullShape s;
    // The scale keeps its sign here, so a mirrored object gets a mirrored hull.
    for (const Vec3& p : points) s.points.push_back(p.mul(scale));
    return s;
}
phys::ShapeGeometry MeshCollider::geometry(const Vec3& scale) const {
    phys::TriangleMeshShape s;
    if (vertices)
        for (const Vec3& v : *vertices) s.vertices.push_back(v.mul(scale));
    if (indices) s.indices = *indices;
    return s;
}
phys::ShapeGeometry HeightFieldCollider::geometry(const Vec3& scale) const {
    phys::HeightFieldShape s;
    s.columns = columns;
    s.rows = rows;
    // The shape has one spacing for both directions, and it follows the x scale alone; the heights
    // below take the y scale with its sign.
    s.spacing = spacing * std::fabs(scale.x);
    if (heights)
        for (float h : *heights) s.heights.push_back(h * scale.y);
    return s;
}

// Enabling and disabling both only mark the object: the rebuild reads which colliders are active
// at the next sync, so several changes in between cost one rebuild.
void Collider::onEnable() { physics().touched(gameObject(), isTrigger); }
void Collider::onDisable() { physics().touched(gameObject(), isTrigger); }

// ---- rigid bodies ----

void Rigidbody::onEnable() { physics().rigidbodyChanged(gameObject()); }
void Rigidbody::onDisable() { physics().rigidbodyChanged(gameObject()); }

Vec3 Rigidbody::velocity() const {
    PhysicsSystem& p = physics();
    // The body is looked up on every call because a rebuild replaces its handle. An object without
    // a body yet reads as a default vector.
    return p.world().linearVelocity(p.bodyOf(gameObject())).value_or(Vec3{});
}
void Rigidbody::setVelocity(const Vec3& v) {
    PhysicsSystem& p = physics();
    p.world().setLinearVelocity(p.bodyOf(gameObject()), v);
}
Vec3 Rigidbody::angularVelocity() const {
    PhysicsSystem& p = physics();
    return p.world().angularVelocity(p.bodyOf(gameObject())).value_or(Vec3{});
}
// ---- the system ----

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<phys::World>()) {}

// Runs while world_ still exists, so the bodies built here can be handed back to it. Adopted
// bodies are left to their makers.
PhysicsSystem::~PhysicsSystem() {
    for (std::uint32_t i = 0; i < records_.size(); ++i)
        if (records_[i]->used) destroyRecord(i);
}

// Solid bodies and trigger volumes have separate maps, since one object may carry both at once.
PhysicsSystem::Record* PhysicsSystem::find(const GameObject* o, bool trigger) const {
    const auto& map = trigger ? triggerOf_ : solidOf_;
    auto it = map.find(o);
    if (it == map.end()) return nullptr;
    Record* r = records_[it->second].get();
    // The address may belong to a freed object of an earlier scene.
    if (!r->used || r->carrier.get() != o) return nullptr;
    return r;
}

// Empty also for a collider that is part of an ancestor's compound body: only the object with the
// rigid body holds that handle.
phys::BodyId PhysicsSystem::bodyOf(const GameObject& o) const {
    const Record* r = find(&o, false);
    return r ? r->body : phys::BodyId{};
}

phys::BodyId PhysicsSystem::triggerOf(const GameObject& o) const {
    const Record* r = find(&o, true);
    return r ? r->body : phys::BodyId{};
}

PhysicsSystem::Record& PhysicsSystem::recordFor(GameObject& o, bool trigger) {
    if (Record* r = find(&o, trigger)) return *r;
    auto& map = trigger ? triggerOf_ : solidOf_;
    // find() has just refused this entry, so a record still in use here belongs to a dead object
    // whose address was reused. Its body must go before the new object takes over the map entry.
    if (auto it = map.find(&o); it != map.end() && records_[it->second]->used) destroyRecord(it->second);
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(records_.size());
        records_.push_back(std::make_unique<Record>());
    }
    Record& r = *records_[slot];
    r.carrier = &o;
    r.ptr = &o;
    r.trigger = trigger;
    r.adopted = false;
    r.dynamic = false;
    r.body = {};
    r.used = true;
    r.depth = depthOf(o);
    r.colliders.clear();
    r.shapeNames.clear();
    map[&o] = slot;
    return r;
}

// Makes the record if there is none, so a caller can build a body with this key first and hand it
// to adopt() afterwards. The key holds until the record is destroyed.
std::uint64_t PhysicsSystem::keyFor(GameObject& carrier) {
    Record& r = recordFor(carrier, false);
    return (static_cast<std::uint64_t>(r.gen) << 32) | solidOf_[&carrier];
}

void PhysicsSystem::adopt(GameObject& carrier, phys::BodyId body, std::vector<std::string> shapeNames) {
    Record& r = recordFor(carrier, false);
    // A body that was built here from colliders gives way to the adopted one; an earlier adopted
    // body is still its maker's to destroy.
    if (r.body && !r.adopted) world_->destroyBody(r.body);
    r.adopted = true;
    r.body = body;
    r.colliders.clear();
    r.shapeNames = std::move(shapeNames);
    r.dynamic = true;
    // An adopted body counts as moving, so writeBack() carries its pose to the object.
    moving_.push_back(static_cast<std::uint32_t>(solidOf_[&carrier]));
    movingSorted_ = false;
}

// Forgets an adopted body without destroying it, and its key stops resolving. Objects whose body
// was built here are left as they are.
void PhysicsSystem::release(GameObject& carrier) {
    if (Record* r = find(&carrier, false); r != nullptr && r->adopted) {
        r->body = {};
        destroyRecord(solidOf_[&carrier]);
    }
}

void PhysicsSystem::destroyRecord(std::uint32_t slot) {
    Record& r = *records_[slot];
    if (!r.used) return;
    if (r.body && !r.adopted) world_->destroyBody(r.body);
    auto& map = r.trigger ? triggerOf_ : solidOf_;
    // The entry is erased only if it still names this slot, so a newer record under the same
    // address keeps its own.
    if (auto it = map.find(r.ptr); it != map.end() && it->second == slot) map.erase(it);
    std::erase(moving_, slot);
    const std::uint32_t gen = r.gen;
    r = Record{};
    r.gen = gen + 1;  // events and keys of the old body no longer resolve
    free_.push_back(slot);
}

void PhysicsSystem::touched(GameObject& o, bool trigger) {
    // A collider added to a live object is enabled before its fields are set, so a volume made at run time
    // is still solid here: the object's trigger body is built too, from the fields as they stand at the
    // next sync. A volume the object already has is left alone, so that its pairs do not start afresh.
    if (!trigger) dirtySolid_.emplace_back(&o);
    const Record* volume = find(&o, true);
    if (trigger || volume == nullptr || !volume->body) dirtyTrigger_.emplace_back(&o);
}

void PhysicsSystem::rigidbodyChanged(GameObject& o) {
    // Colliders below may move between this body and bodies of their own.
    struct Walk {
        static void go(GameObject& g, std::vector<Ref<GameObject>>& out) {
            out.emplace_back(&g);
            for (GameObject* c : g.children()) go(*c, out);
        }
    };
    // The whole subtree is marked: with the rigid body gone its colliders need bodies of their
    // own, and with it back they must give those up.
    Walk::go(o, dirtySolid_);
}

void PhysicsSystem::sync() {
    if (dirtySolid_.empty() && dirtyTrigger_.empty()) return;
    // Bodies whose objects are gone go first, so a new object at a freed address starts clean.
    for (std::uint32_t i = 0; i < records_.size(); ++i)
        if (records_[i]->used && !records_[i]->carrier) destroyRecord(i);

    auto solids = std::move(dirtySolid_);
    auto triggers = std::move(dirtyTrigger_);
    dirtySolid_.clear();
    dirtyTrigger_.clear();
    std::vector<GameObject*> todo;
    for (auto& ref : solids) {
        GameObject* o = ref.get();
        if (o == nullptr) continue;
        todo.push_back(o);
        // A collider below a live rigid body is a shape of that body, so the owner is rebuilt as
        // well; the object's own rebuild drops any separate body it had.
        if (GameObject* owner = rigidbodyOwner(*o); owner != nullptr && owner != o) todo.push_back(owner);
    }
    sortBySceneOrder(todo);
    for (GameObject* o : todo) rebuild(recordFor(*o, false));

    std::vector<GameObject*> trig;
    for (auto& ref : triggers)
        if (GameObject* o = ref.get()) trig.push_back(o);
    sortBySceneOrder(trig);
    for (GameObject* o : trig) rebuild(recordFor(*o, true));
}

// Replaces the record's body with one made from the colliders as they stand now. The record and
// its generation stay, so keys handed out earlier still lead to this object.
void PhysicsSystem::rebuild(Record& r) {
    // An adopted body's shapes are its maker's business; colliders on its object do not change it.
    if (r.adopted) return;
    GameObject& x = *r.carrier;
    const std::uint32_t slot = (r.trigger ? triggerOf_ : solidOf_)[&x];
    const phys::Pose xPose = poseOf(x);
    const phys::Pose toLocal = xPose.inverse();

    phys::BodyDef def;
    Rigidbody* rb = r.trigger ? nullptr : liveRigidbody(x);
    std::vector<phys::ShapeDef> shapes;
    r.colliders.clear();
    auto addShapes = [&](GameObject& y) {
        for (auto* c : y.getComponents<Collider>()) {
            if (!c->isActiveAndEnabled() || c->isTrigger != r.trigger) continue;
            const phys::Pose world{y.transform().transformPoint(c->center), y.transform().rotation()};
            // Shapes are stored relative to the body. With the body at (10, 0, 0), unrotated, a
            // collider centred at (10, 1, 0) in the world sits at (0, 1, 0).
            shapes.push_back({c->geometry(y.transform().lossyScale()), toLocal * world});
            // Kept in step with shapes, so that a shape index from a contact finds its collider
            // again in colliderOf().
            r.colliders.emplace_back(c);
        }
    };
    if (x.activeInHierarchy()) {
        if (r.trigger) {
            addShapes(x);
        } else if (rb != nullptr) {
            struct Walk {
                static void go(GameObject& y, bool root, const std::function<void(GameObject&)>& f) {
                    // An inactive object hides everything below it, so the walk stops there.
                    if (!y.activeInHierarchy()) return;
                    if (!root && liveRigidbody(y) != nullptr) return;  // a body of its own (cargo)
                    f(y);
                    for (GameObject* c : y.children()) go(*c, false, f);
                }
            };
            Walk::go(x, true, addShapes);
        } else if (rigidbodyOwner(x) == nullptr) {
            // Reached only without a live rigid body on x itself. If an ancestor has one, x
            // contributes nothing here, because the ancestor's walk collects these colliders.
            addShapes(x);
        }
    }

    Vec3 v{}, w{};
    if (r.body) {
        // Taken before the old body is destroyed, so a moving body whose colliders change keeps
        // its speed and spin.
        v = world_->linearVelocity(r.body).value_or(Vec3{});
        w = world_->angularVelocity(r.body).value_or(Vec3{});
        world_->destroyBody(r.body);
        r.body = {};
    } else if (rb != nullptr && !rb->isKinematic) {
        // A body that appears on something moving (cargo shown on a driving truck) moves with it.
        for (GameObject* a = x.parent(); a != nullptr; a = a->parent()) {
            // Ancestors without a body are passed over; the nearest one that has a body sets the
            // motion.
            const Record* ar = find(a, false);
            if (ar == nullptr || !ar->body) continue;
            v = world_->velocityAt(ar->body, xPose.position).value_or(Vec3{});
            w = world_->angularVelocity(ar->body).value_or(Vec3{});
            break;
        }
    }
    // Off the list first: a body that ends up static, kinematic, empty or refused must not be
    // written back. A dynamic one is added again at the end.
    std::erase(moving_, slot);
    if (shapes.empty()) return;

    def.shapes = std::move(shapes);
    def.pose = xPose;
    // The same packing as in keyFor(): generation 2 in slot 5 gives 2 * 4294967296 + 5 =
    // 8589934597.
    def.key = (static_cast<std::uint64_t>(r.gen) << 32) | slot;
    if (r.trigger) {
        def.kind = phys::BodyKind::Trigger;
    } else if (rb != nullptr) {
        def.kind = rb->isKinematic ? phys::BodyKind::Kinematic : phys::BodyKind::Dynamic;
        def.mass = rb->mass;
        def.friction = rb->friction;
        def.restitution = rb->restitution;
        def.linearDamping = rb->linearDamping;
        def.angularDamping = rb->angularDamping;
        def.allowSleep = rb->allowSleep;
        def.centerOfMass = rb->centerOfMass;
        def.linearVelocity = v;
        def.angularVelocity = w;
    } else {
        def.kind = phys::BodyKind::Static;
    }
    // createBody() throws when the definition cannot be built. The object then goes without a
    // body, the reason is logged, and the other objects are still processed.
    try {
        r.body = world_->createBody(def);
    } catch (const std::invalid_argument& e) {
        Application::current().log().errorf("physics body of '{}': {}", x.path(), e.what());
        return;
    }
    r.dynamic = def.kind == phys::BodyKind::Dynamic;
    // Taken afresh, since the object may have been given another parent after its record was made.
    r.depth = depthOf(x);
    if (r.dynamic) {
        moving_.push_back(slot);
        movingSorted_ = false;
    }
}

// Only dynamic and adopted bodies are on the list; for static and kinematic ones the transform
// leads and the body follows.
void PhysicsSystem::writeBack() {
    if (!movingSorted_) {
        std::sort(moving_.begin(), moving_.end(), [this](std::uint32_t a, std::uint32_t b) {
            const Record &ra = *records_[a], &rb = *records_[b];
            // A truck at depth 0 comes before its cargo at depth 1 whatever their slots; equal
            // depths go by slot, so the order repeats from run to run.
            return ra.depth != rb.depth ? ra.depth < rb.depth : a < b;
        });
        movingSorted_ = true;
    }
    // Parents first, so a child's local pose is taken against its parent's new pose.
    for (std::uint32_t slot : moving_) {
        Record& r = *records_[slot];
        GameObject* o = r.carrier.get();
        if (o == nullptr || !r.body) continue;
        if (auto p = world_->pose(r.body)) o->transform().setPoseQuietly(p->position, p->rotation);
    }
}

void PhysicsSystem::dispatch(Application& app) {
    const auto span = world_->events();
    if (span.empty()) return;
    // Copied because the span only views the world's events, and the hooks called below may change
    // bodies while this loop is still running.
    const std::vector<phys::ContactEvent> events(span.begin(), span.end());
    auto objectOf = [this](std::uint64_t key) -> GameObject* {
        // Takes the key apart again: the low 32 bits are the slot, the high 32 the generation. A
        // key from before the slot was reused fails the generation check and gives null.
        const auto slot = static_cast<std::uint32_t>(key & 0xffffffffu);
        const auto gen = static_cast<std::uint32_t>(key >> 32);
        if (slot >= records_.size()) return nullptr;
        const Record& r = *records_[slot];
        return (r.used && r.gen == gen) ? r.carrier.get() : nullptr;
    };
    // The notification being heard, for contact(); put back afterwards, whatever a hook did.
    struct Hearing {
        const Contact*& slot;
        const Contact* before;
        Hearing(const Contact*& s, const Contact& c) : slot(s), before(s) { slot = &c; }
        ~Hearing() { slot = before; }
    };
    for (const phys::ContactEvent& e : events) {
        GameObject* a = objectOf(e.keyA);
        GameObject* b = objectOf(e.keyB);
        // Either object may be gone by now, for instance through a hook of an earlier event in the
        // list; such an event is dropped.
        if (a == nullptr || b == nullptr) continue;
        const ContactKind kind = e.kind == phys::EventKind::TriggerEnter  ? ContactKind::TriggerEnter
                                 : e.kind == phys::EventKind::TriggerStay ? ContactKind::TriggerStay
                                                                          : ContactKind::CollisionEnter;
        // The body's scripts hear of the volume first (a = the volume for trigger events).
        const bool firstIsA = e.kind == phys::EventKind::CollisionEnter;
        GameObject* first = firstIsA ? a : b;
        GameObject* second = firstIsA ? b : a;
        const phys::ShapeSet& firstShapes = firstIsA ? e.shapesA : e.shapesB;
        const phys::ShapeSet& secondShapes = firstIsA ? e.shapesB : e.shapesA;
        // Watches the second object through the first notification, whose hooks may destroy it;
        // the mirrored one is sent only if it is still there and both are active.
        Ref<GameObject> secondRef(second);
        if (!first->activeInHierarchy() || !second->activeInHierarchy()) continue;
        const bool trigger = !firstIsA;  // then the second is the volume
        {
            const Contact heard{kind, first, second, firstShapes, secondShapes, false, trigger};
            // contact_ points at a local, valid only while the hooks run. h is declared after
            // heard, so it is destroyed first and puts the old pointer back in time.
            const Hearing h(contact_, heard);
            app.sendContact(*first, *second, kind);
        }
        GameObject* s = secondRef.get();
        if (s != nullptr && s->activeInHierarchy() && first->activeInHierarchy()) {
            // The same contact from the other side: objects, shape sets and the two volume flags
            // all change places.
            const Contact heard{kind, s, first, secondShapes, firstShapes, trigger, false};
            const Hearing h(contact_, heard);
            app.sendContact(*s, *first, kind);
        }
    }
}

// Shape indices count from 0 in the order rebuild() collected them. Null for an index out of
// range, a collider destroyed since, or an adopted body, which has no collider list.
Collider* PhysicsSystem::colliderOf(const GameObject& carrier, int shape, bool volume) const {
    const Record* r = find(&carrier, volume);
    if (r == nullptr || shape < 0 || static_cast<std::size_t>(shape) >= r->colliders.size()) return nullptr;
    return r->colliders[static_cast<std::size_t>(shape)].get();
}

// Tries the adopted body's own names, then the name of the collider's object, then a number
// counted from 1: index 0 becomes "shape 1".
std::string PhysicsSystem::shapeName(const GameObject& carrier, int shape, bool volume) const {
    if (const Record* r = find(&carrier, volume);
        r != nullptr && shape >= 0 && static_cast<std::size_t>(shape) < r->shapeNames.size())
        return r->shapeNames[static_cast<std::size_t>(shape)];
    if (const Collider* c = colliderOf(carrier, shape, volume); c != nullptr && !c->gameObject().name().empty())
        return c->gameObject().name();
    return "shape " + std::to_string(shape + 1);
}

void PhysicsSystem::fixedPhase(Application& app) {
    sync();
    // The sync above comes first, so bodies are built and can be looked up even in a frame where
    // no time passes.
    if (app.time().deltaTime <= 0) return;
    for (auto& f : beforeStep) f();
    // The order matters: poses are written before contacts go out, so hooks see where things are
    // now, and the sync afterwards builds what the hooks changed before another step runs.
    world_->advance(app.time().deltaTime, [&] {
        writeBack();
        dispatch(app);
        sync();
        // Time stopped by a notification stops this frame's remaining steps.
        if (app.timeScale() <= 0) return false;
        for (auto& f : beforeStep) f();
        return true;
    });
}

// Sets the bodies of the object and of everything below it to their transforms' poses, since
// children are carried along when a parent moves.
void PhysicsSystem::objectMoved(Application&, GameObject& o) {
    struct Walk {
        static void go(PhysicsSystem& p, GameObject& y) {
            for (bool trigger : {false, true}) {
                Record* r = p.find(&y, trigger);
                if (r != nullptr && r->body) {
                    world(p).setPose(r->body, poseOf(y));
                } else if (!trigger && r == nullptr && y.getComponent<Collider>() != nullptr) {
                    // A collider inside a compound body moved against it: rebuild that body.
                    p.dirtySolid_.emplace_back(&y);
                }
            }
            for (GameObject* c : y.children()) go(p, *c);
        }
        static phys::World& world(PhysicsSystem& p) { return *p.world_; }
    };
    if (records_.empty()) return;
    Walk::go(*this, o);
}

// Counts bodies, adopted ones included, whose object is gone but whose record has not been cleared
// yet.
std::size_t PhysicsSystem::orphanBodies() const {
    std::size_t n = 0;
    for (const auto& r : records_)
        if (r->used && r->body && !r->carrier) ++n;
    return n;
}

// sync() returns early when nothing is marked dirty, so the old scene's leftover records are
// cleared here without waiting for a change.
void PhysicsSystem::sceneLoaded(Application&, Scene&) {
    for (std::uint32_t i = 0; i < records_.size(); ++i)
        if (records_[i]->used && !records_[i]->carrier) destroyRecord(i);
}

}  // namespace eng
