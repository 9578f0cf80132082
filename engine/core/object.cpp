/*
 * Keeps each object's pose relative to its parent and works out world poses on demand by walking
 * up the parent chain, so moving a parent carries its subtree with no cached values to update.
 * Setters that take world values convert them to local ones before reporting the move to the
 * Application. Changes of active or enabled state set flags here and hand the transition to the
 * Application. Routines and delayed calls go to its scheduler with the component as owner.
 */
#include "engine/core/object.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <typeindex>

#include "engine/core/application.hpp"
#include "engine/core/scene.hpp"

namespace eng {

// ---- Transform ----

void Transform::moved() { owner_.app().notifyMoved(owner_); }

void Transform::setLocalPosition(const Vec3& p) {
    pos_ = p;
    moved();
}
void Transform::setLocalRotation(const Quat& q) {
    // Keeps rot_ at unit length whatever the caller passes; a zero quaternion becomes the
    // identity.
    rot_ = q.normalized();
    moved();
}
void Transform::setLocalScale(const Vec3& s) {
    scale_ = s;
    moved();
}
void Transform::setLocalPose(const Vec3& p, const Quat& q) {
    pos_ = p;
    rot_ = q.normalized();
    moved();
}

Vec3 Transform::position() const {
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) return pos_;
    return parent->transform().transformPoint(pos_);
}

Quat Transform::rotation() const {
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) return rot_;
    // The parent goes on the left, so the local rotation applies first and the ancestors' follow
    // outward.
    return parent->transform().rotation() * rot_;
}

Vec3 Transform::lossyScale() const {
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) return scale_;
    // Multiplied axis by axis, leaving out the rotations between levels.
    return parent->transform().lossyScale().mul(scale_);
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    // Scale first, then rotation, then translation; inverseTransformPoint undoes these in the
    // opposite order.
    return position() + rotation() * local.mul(lossyScale());
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Vec3 s = lossyScale();
    const Vec3 d = rotation().inverse() * (world - position());
    // Unrotated at position 1 with scale 2, world 7 gives (7 - 1) / 2 = 3. An axis scaled to zero
    // cannot be inverted and gives 0 instead of a division by zero.
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::toLocal(const Vec3& p, const Quat& q, Vec3& lp, Quat& lq) const {
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) {
        lp = p;
        lq = q.normalized();
        return;
    }
    // Only the parent's pose is read from here on, so lp and lq may refer to this transform's own
    // pos_ and rot_.
    lp = parent->transform().inverseTransformPoint(p);
    lq = (parent->transform().rotation().inverse() * q).normalized();
}

void Transform::setPosition(const Vec3& p) {
    Quat unused;
    // The converted rotation is dropped, so rot_ keeps its exact value instead of gathering
    // rounding errors with each move.
    toLocal(p, rotation(), pos_, unused);
    moved();
}

void Transform::setRotation(const Quat& q) {
    Vec3 unused;
    toLocal(position(), q, unused, rot_);
    moved();
}

void Transform::setPose(const Vec3& p, const Quat& q) {
    toLocal(p, q, pos_, rot_);
    moved();
}

// Takes a world pose like setPose but leaves out moved(), so the Application is not notified of
// this change.
void Transform::setPoseQuietly(const Vec3& p, const Quat& q) { toLocal(p, q, pos_, rot_); }

void Transform::rotate(float xDeg, float yDeg, float zDeg) {
    // Multiplying on the right turns the object about its own current axes, not the parent's.
    rot_ = (rot_ * Quat::euler(xDeg, yDeg, zDeg)).normalized();
    moved();
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Application& GameObject::app() const { return scene_->app(); }

void GameObject::setActive(bool on) {
    if (destroyed_ || activeSelf_ == on) return;
    activeSelf_ = on;
    app().refreshHierarchy(*this);
}

void GameObject::setActiveRecursively(bool on) {
    if (destroyed_) return;
    // Set the flags below first, so that the one refresh from here sees the final state everywhere.
    struct Walk {
        static void set(GameObject& o, bool v) {
            for (GameObject* c : o.children_) {
                c->activeSelf_ = v;
                set(*c, v);
            }
        }
    };
    // If the object was hidden and its own flag already matches, no descendant's effective state
    // can change, so setting the flags is enough and no refresh runs.
    const bool wasAih = activeInHierarchy_;
    Walk::set(*this, on);
    if (activeSelf_ != on) {
        activeSelf_ = on;
        app().refreshHierarchy(*this);
    } else if (wasAih) {
        // This object's state does not change; its children's may.
        for (std::size_t i = 0; i < children_.size(); ++i) app().refreshHierarchy(*children_[i]);
    }
}

GameObject* GameObject::childOrNull(long i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= children_.size()) return nullptr;
    return children_[static_cast<std::size_t>(i)];
}

GameObject& GameObject::child(long i) const {
    if (GameObject* c = childOrNull(i)) return *c;
    throw SceneFault("child", i, "'" + name_ + "' has " + std::to_string(children_.size()) + " children");
}

// Takes the first child with a matching name at each level and never backtracks: for "arm/hand",
// if the first "arm" has no "hand", a second "arm" is not tried and the result is null. An empty
// path gives this object itself.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (next == nullptr) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::path() const {
    return parent_ == nullptr ? name_ : parent_->path() + "/" + name_;
}

namespace {
// Components keep the returned pointer. It stays valid because map nodes do not move when later
// types are added and nothing is erased.
const std::string* internTypeName(const std::type_info& type) {
    static std::map<std::type_index, std::string> names;
    auto it = names.find(type);
    if (it != names.end()) return &it->second;
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && d != nullptr) ? d : type.name();
    // The demangled buffer comes from malloc and belongs to the caller; free accepts null if
    // demangling failed.
    std::free(d);
    // Scripts are known by their class name alone.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return &names.emplace(type, std::move(name)).first->second;
}
}  // namespace

void GameObject::attach(std::unique_ptr<Component> c, const std::type_info& type, std::uint8_t hooks) {
    // These fields must be set before attached() runs, since app() on a component goes through
    // object_.
    c->object_ = this;
    c->typeName_ = internTypeName(type);
    c->hooks_ = hooks;
    Component& ref = *c;
    components_.push_back(std::move(c));
    app().attached(ref);
}

void GameObject::destroy() { app().destroy(*this); }

// ---- Component ----

Transform& Component::transform() const { return object_->transform(); }
Application& Component::app() const { return object_->app(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on || state_ == LifeState::Destroyed) return;
    enabled_ = on;
    app().refreshLife(*this);
}

RoutineId Component::startRoutine(Routine routine) {
    // Only the object's state counts: a disabled component on an active object may still start
    // routines. A refusal returns a default RoutineId.
    if (state_ == LifeState::Destroyed || !object_->activeInHierarchy()) {
        app().log().errorf("routine refused: '{}' ({}) is not active", object_->path(), typeName());
        return {};
    }
    return app().scheduler().start(*this, std::move(routine));
}

void Component::invoke(std::string name, double delaySeconds, std::function<void()> fn) {
    // Unlike startRoutine, this accepts a component on an inactive object; once destroyed, the
    // call is dropped without a log line.
    if (state_ == LifeState::Destroyed) return;
    app().scheduler().invoke(*this, std::move(name), delaySeconds, std::move(fn));
}
void Component::cancelInvoke(const std::string& name) { app().scheduler().cancelInvoke(*this, name); }
bool Component::isInvoking(const std::string& name) const { return app().scheduler().isInvoking(*this, name); }

}  // namespace eng
