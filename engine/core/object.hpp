#pragma once
// Scene objects: a name, one tag, an active flag, a parent and ordered children, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace eng {

class GameObject;
class Scene;

// Position, rotation and scale relative to the parent. Writing a world or local pose tells the
// application (the physics system moves bodies of the subtree along, keeping their velocities).
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return pos_; }
    Quat localRotation() const { return rot_; }
    Vec3 localScale() const { return scale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalPose(const Vec3& p, const Quat& q);

    Vec3 position() const;
    Quat rotation() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPose(const Vec3& p, const Quat& q);

    // Rotates about the object's own axes by the given degrees (z, then x, then y).
    void rotate(float xDeg, float yDeg, float zDeg);
    void rotate(const Vec3& deg) { rotate(deg.x, deg.y, deg.z); }
    void translate(const Vec3& worldOffset) { setPosition(position() + worldOffset); }

    Vec3 forward() const { return rotation().forward(); }
    Vec3 right() const { return rotation().right(); }
    Vec3 left() const { return rotation().left(); }
    Vec3 up() const { return rotation().up(); }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 lossyScale() const;

    // For the physics system's write-back after a step: sets the world pose without telling anyone.
    void setPoseQuietly(const Vec3& p, const Quat& q);

    GameObject& gameObject() const { return owner_; }

private:
    void moved();
    void toLocal(const Vec3& p, const Quat& q, Vec3& lp, Quat& lq) const;

    GameObject& owner_;
    Vec3 pos_{};
    Quat rot_{};
    Vec3 scale_{1, 1, 1};
};

class GameObject : public Tracked {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    // Tags compare exactly and case-sensitively.
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Shows or hides this object (its children follow through the hierarchy).
    void setActive(bool on);
    // Sets the active flag of this object and of every descendant.
    void setActiveRecursively(bool on);
    bool destroyed() const { return destroyed_; }

    GameObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    // The child at index i; a scene fault naming "child" and i when there is none.
    GameObject& child(long i) const;
    GameObject* childOrNull(long i) const;
    const std::vector<GameObject*>& children() const { return children_; }
    // A descendant by a relative path "a/b/c", or nullptr.
    GameObject* find(std::string_view path) const;
    // The path from the scene root, "a/b/c".
    std::string path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    Application& app() const;

    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c), typeid(T), hooksOf<T>());
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object's first T, else its descendants' in depth-first order.
    template <class T>
    T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) return t;
        for (GameObject* ch : children_)
            if (T* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Requests destruction; the object reads as destroyed at once and its memory goes at the frame's end.
    void destroy();

private:
    friend class Application;
    friend class Scene;
    friend class Transform;
    void attach(std::unique_ptr<Component> c, const std::type_info& type, std::uint8_t hooks);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
};

}  // namespace eng
