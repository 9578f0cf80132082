/*
 * Builds and searches a scene's object tree. Ownership and structure are kept apart: objects_
 * holds the owning pointers in no fixed order, while roots_ and each object's children_ hold plain
 * pointers that give the order. Adopting or releasing an object changes ownership alone, so the
 * caller must keep those links in step.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

#include "engine/core/application.hpp"

namespace eng {

Scene::Scene(Application& app, int buildIndex, std::string name)
    : app_(app), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() = default;

GameObject& Scene::create(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    objects_.push_back(std::move(obj));
    if (parent != nullptr) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
    } else {
        roots_.push_back(&ref);
    }
    // Comes after the linking above, so the refresh sees the new object's parent.
    if (live_) app_.refreshHierarchy(ref);
    return ref;
}

GameObject* Scene::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_)
        if (r->name() == first) {
            if (slash == std::string_view::npos) return r;
            // A miss below this root moves on to the next root of the same name.
            if (GameObject* f = r->find(path.substr(slash + 1))) return f;
        }
    return nullptr;
}

GameObject* Scene::findByName(std::string_view name) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (found == nullptr && o.name() == name) found = &o;
    });
    return found;
}

void Scene::adopt(std::unique_ptr<GameObject> o) {
    o->scene_ = this;
    objects_.push_back(std::move(o));
}

std::unique_ptr<GameObject> Scene::release(GameObject& o) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == &o; });
    if (it == objects_.end()) return nullptr;
    // The last element fills the gap, which avoids shifting the rest.
    std::unique_ptr<GameObject> out = std::move(*it);
    *it = std::move(objects_.back());
    objects_.pop_back();
    return out;
}

void Scene::removeRoot(GameObject& o) { std::erase(roots_, &o); }

}  // namespace eng
