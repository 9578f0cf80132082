#pragma once
// Inside the physics layer: turns a body definition's shapes into the Bullet shapes the body owns.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/body_def.hpp"

namespace eng::phys::detail {

// Vertex and index arrays that a Bullet triangle mesh reads in place, so they live as long as the mesh.
struct MeshStorage {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct BuiltShapes {
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // children first, the root last
    std::vector<std::unique_ptr<MeshStorage>> meshes;
    std::vector<std::unique_ptr<std::vector<float>>> heights;
    btCollisionShape* root = nullptr;
    // Where the Bullet object sits in the body's frame. Bullet puts a dynamic body's centre of mass at its
    // origin and centres a height field on its bounds; the body's frame is what callers see.
    btTransform frame = btTransform::getIdentity();
    btVector3 inertia{0, 0, 0};
};

// The definition must have passed validate().
BuiltShapes buildShapes(const BodyDef& def);

}  // namespace eng::phys::detail
