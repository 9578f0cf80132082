#pragma once
// A triangle mesh in memory: what the art generators make and a renderer uploads. Pure data, no graphics
// API. Triangles are counter-clockwise seen from outside (front faces), in a right-handed, y-up space.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/image.hpp"

namespace eng {

struct MeshVertex {
    Vec3 position;
    Vec3 normal{0, 1, 0};
    Vec2 uv;
    Rgba8 colour{255, 255, 255, 255};  // multiplies the material's texture and tint
};

struct Bounds {
    Vec3 min;
    Vec3 max;
    Vec3 centre() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

enum class IndexWidth : std::uint8_t { Bits16, Bits32 };

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Three indices a triangle. Stored 32-bit; a mesh whose vertices all fit 16-bit indices (indexWidth())
    // is uploaded with 16-bit ones, which halves the index memory and is what a phone prefers.
    std::vector<std::uint32_t> indices;
    Bounds bounds;  // of the vertex positions; recomputeBounds() after editing them

    std::size_t triangleCount() const { return indices.size() / 3; }
    IndexWidth indexWidth() const {
        return vertices.size() <= std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1 ? IndexWidth::Bits16
                                                                                             : IndexWidth::Bits32;
    }

    void recomputeBounds() {
        if (vertices.empty()) {
            bounds = {};
            return;
        }
        Bounds b{vertices.front().position, vertices.front().position};
        for (const MeshVertex& v : vertices) {
            b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y), std::min(b.min.z, v.position.z)};
            b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y), std::max(b.max.z, v.position.z)};
        }
        bounds = b;
    }

    // Whole triangles only, and every index names a vertex.
    bool indicesValid() const {
        if (indices.size() % 3 != 0) return false;
        return std::all_of(indices.begin(), indices.end(),
                           [n = vertices.size()](std::uint32_t i) { return i < n; });
    }
};

}  // namespace eng
