/*
 * Builds the Bullet collision shapes for a body definition, together with the frame they sit in
 * and, for a dynamic body, the inertia. buildShapes() settles the centre of mass, then has Maker
 * turn each geometry into a Bullet shape, either used directly as the root or placed in a
 * compound. BuiltShapes owns the shapes and the mesh and height data that they point into, so it
 * has to outlive their use.
 */
#include "engine/physics/shape_builder.hpp"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/physics/bullet_access.hpp"

namespace eng::phys::detail {
namespace {

constexpr float kPi = 3.14159265358979323846f;

btTransform localTransform(const Pose& p) {
    return btTransform(toBullet(p.rotation.normalized()), toBullet(p.position));
}

// Volumes weigh the shapes when the centre of mass is left to us; a hull counts by its bounds.
struct Volume {
    float operator()(const BoxShape& s) const {
        // Half extents are half the sides, hence 2 * 2 * 2: three times 0.5 gives a volume of 1.
        return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    }
    float operator()(const SphereShape& s) const {
        return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    }
    float operator()(const CapsuleShape& s) const {
        // The straight part plus two half spheres. Radius 0.5 and height 2 give 0.785 + 0.524,
        // about 1.309.
        return kPi * s.radius * s.radius * (s.height - 2 * s.radius) + (*this)(SphereShape{s.radius});
    }
    float operator()(const CylinderShape& s) const { return kPi * s.radius * s.radius * s.height; }
    float operator()(const ConvexHullShape& s) const {
        // Needs at least one point, as front() of an empty list is undefined.
        Vec3 lo = s.points.front(), hi = s.points.front();
        for (const Vec3& p : s.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        const Vec3 d = hi - lo;
        return d.x * d.y * d.z;
    }
    // Surfaces have no volume, so they do not pull on the centre of mass.
    float operator()(const TriangleMeshShape&) const { return 0; }
    float operator()(const HeightFieldShape&) const { return 0; }
};

struct Maker {
    BuiltShapes& out;
    // Extra placement a shape needs inside its local pose (a height field is centred on its bounds).
    btTransform natural = btTransform::getIdentity();

    // The returned pointer stays valid when the vector grows, since only the owning pointers move.
    btCollisionShape* keep(std::unique_ptr<btCollisionShape> s) {
        out.shapes.push_back(std::move(s));
        return out.shapes.back().get();
    }

    btCollisionShape* operator()(const BoxShape& s) {
        return keep(std::make_unique<btBoxShape>(toBullet(s.halfExtents)));
    }
    btCollisionShape* operator()(const SphereShape& s) {
        return keep(std::make_unique<btSphereShape>(s.radius));
    }
    btCollisionShape* operator()(const CapsuleShape& s) {
        // Bullet measures a capsule between the centres of its caps: a full height of 2 with
        // radius 0.5 becomes 1.
        return keep(std::make_unique<btCapsuleShape>(s.radius, s.height - 2 * s.radius));
    }
    btCollisionShape* operator()(const CylinderShape& s) {
        return keep(std::make_unique<btCylinderShape>(btVector3(s.radius, s.height / 2, s.radius)));
    }
    btCollisionShape* operator()(const ConvexHullShape& s) {
        auto hull = std::make_unique<btConvexHullShape>();
        // false puts off the bounds, which are then worked out once after the loop instead of at
        // every point.
        for (const Vec3& p : s.points) hull->addPoint(toBullet(p), false);
        hull->recalcLocalAabb();
        return keep(std::move(hull));
    }
    btCollisionShape* operator()(const TriangleMeshShape& s) {
        // Bullet reads vertices and indices in place, so they are copied into storage that is kept
        // with the shape.
        auto mesh = std::make_unique<MeshStorage>();
        mesh->vertices.reserve(s.vertices.size() * 3);
        for (const Vec3& v : s.vertices) mesh->vertices.insert(mesh->vertices.end(), {v.x, v.y, v.z});
        mesh->indices.assign(s.indices.begin(), s.indices.end());
        mesh->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(s.vertices.size()), mesh->vertices.data(),
            static_cast<int>(3 * sizeof(btScalar)));
        // Fetched before the move below, which leaves mesh null; the array itself stays where it
        // is.
        auto* array = mesh->array.get();
        out.meshes.push_back(std::move(mesh));
        // The flags ask for compressed bounds in the triangle tree and for the tree to be built at
        // once.
        return keep(std::make_unique<btBvhTriangleMeshShape>(array, true, true));
    }
    btCollisionShape* operator()(const HeightFieldShape& s) {
        // Bullet keeps a pointer to the heights rather than a copy. The vector sits on the heap,
        // so its data stays put when ownership moves to out.
        auto heights = std::make_unique<std::vector<float>>(s.heights);
        float lo = heights->front(), hi = heights->front();
        for (float h : *heights) {
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        auto field =
            std::make_unique<btHeightfieldTerrainShape>(s.columns, s.rows, heights->data(), lo, hi, 1, false);
        // The grid is made with unit spacing and stretched along x and z only; the heights are
        // already in their final units.
        field->setLocalScaling(btVector3(s.spacing, 1, s.spacing));
        // Bullet centres the field on its bounds, while the definition puts point (0, 0) at the
        // origin; this shifts it back. With 5 columns, 3 rows, spacing 2 and heights from 1 to 5,
        // the offset is (4, 3, 2).
        natural.setOrigin(btVector3(0.5f * static_cast<float>(s.columns - 1) * s.spacing, 0.5f * (lo + hi),
                                    0.5f * static_cast<float>(s.rows - 1) * s.spacing));
        out.heights.push_back(std::move(heights));
        return keep(std::move(field));
    }
};

}  // namespace

BuiltShapes buildShapes(const BodyDef& def) {
    BuiltShapes out;
    const bool dynamic = def.kind == BodyKind::Dynamic;

    Vec3 com;
    if (dynamic) {
        if (def.centerOfMass) {
            com = *def.centerOfMass;
        } else {
            float total = 0;
            Vec3 sum;
            for (const ShapeDef& s : def.shapes) {
                const float v = std::visit(Volume{}, s.geometry);
                sum += s.local.position * v;
                total += v;
            }
            // Volumes 1 at x = 0 and 3 at x = 4 give x = 3. With no volume at all the body's
            // origin is used, which avoids dividing by zero.
            com = total > 0 ? sum / total : Vec3{};
        }
    }

    // Bullet takes a rigid body's origin as its centre of mass, so a lone shape can be the root
    // only if the centre lies at the shape's own position. Otherwise a compound supplies the
    // shift.
    const bool single = def.shapes.size() == 1 && (!dynamic || !def.centerOfMass ||
                                                   *def.centerOfMass == def.shapes.front().local.position);
    if (single) {
        Maker make{out};
        out.root = std::visit(make, def.shapes.front().geometry);
        // Read after the visit, which is where a height field sets natural.
        out.frame = localTransform(def.shapes.front().local) * make.natural;
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(def.shapes.size()));
        out.frame = btTransform(btQuaternion::getIdentity(), toBullet(com));
        const btTransform toFrame = out.frame.inverse();
        for (const ShapeDef& s : def.shapes) {
            // A new Maker for every shape, so that one height field's offset does not reach the
            // next shape.
            Maker make{out};
            btCollisionShape* child = std::visit(make, s.geometry);
            // Children are placed relative to the centre of mass: with the centre at (0, 1, 0), a
            // shape at (0, 1.5, 0) goes to (0, 0.5, 0).
            compound->addChildShape(toFrame * localTransform(s.local) * make.natural, child);
        }
        out.shapes.push_back(std::move(compound));
        out.root = out.shapes.back().get();
    }
    // Inertia is taken about the root's origin, so this has to follow the placement above.
    if (dynamic) out.root->calculateLocalInertia(def.mass, out.inertia);
    return out;
}

}  // namespace eng::phys::detail
