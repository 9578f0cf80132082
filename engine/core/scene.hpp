#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Application;
class GameObject;

// A scene: the objects built for one build index. Owns its objects; roots keep their creation order.
class Scene {
public:
    Scene(Application& app, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Makes an object, active, as the last child of parent (or the last root). While the scene is being
    // built nothing of the lifecycle runs; afterwards an object's components wake as they are added.
    GameObject& create(std::string name, GameObject* parent = nullptr);

    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    Application& app() const { return app_; }
    const std::vector<GameObject*>& roots() const { return roots_; }
    // An object by its path from the scene root ("a/b/c"), or nullptr.
    GameObject* find(std::string_view path) const;
    // The first object with this name, depth-first in child order, or nullptr.
    GameObject* findByName(std::string_view name) const;
    std::size_t objectCount() const { return objects_.size(); }
    // False while the scene is being built (and for a background load not yet activated).
    bool live() const { return live_; }

    // Visits every object depth-first in child order (roots in creation order).
    template <class F>
    void forEachObject(F&& f) const {
        for (GameObject* r : roots_) visit(r, f);
    }

private:
    friend class Application;
    friend class GameObject;
    template <class F>
    static void visit(GameObject* o, F& f);
    void adopt(std::unique_ptr<GameObject> o);
    std::unique_ptr<GameObject> release(GameObject& o);
    void removeRoot(GameObject& o);

    Application& app_;
    int buildIndex_;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
};

}  // namespace eng

#include "engine/core/object.hpp"

namespace eng {
template <class F>
void Scene::visit(GameObject* o, F& f) {
    f(*o);
    for (std::size_t i = 0; i < o->childCount(); ++i) visit(o->children()[i], f);
}
}  // namespace eng
