#pragma once
// The engine's meshes and textures as the renderer's handles: uploaded the first time a frame needs them,
// kept while the engine's resource lives, released once it is gone (a scene load drops its own meshes).
//
// Entries are found by the engine object's address and confirmed through a weak pointer, so a new object
// that happens to reuse a freed one's address is uploaded afresh, never drawn with the old data. A mesh
// or texture whose data is absent (a headless run's handles) has no upload and draws nothing.
//
// The uploads go through GpuResources, so the list building can be tested without a graphics context.
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "backends/sdl_gl/draw_list.hpp"
#include "backends/sdl_gl/renderer.hpp"
#include "engine/render/render.hpp"

namespace sdlgl {

// Where uploads go: the renderer, or a recorder in tests.
class GpuResources {
public:
    virtual ~GpuResources() = default;
    virtual MeshHandle uploadMesh(const eng::MeshData& mesh) = 0;
    virtual void releaseMesh(MeshHandle handle) = 0;
    virtual TextureHandle uploadTexture(const eng::ImageData& image, const TextureOptions& options) = 0;
    virtual void releaseTexture(TextureHandle handle) = 0;
};

class RendererResources : public GpuResources {
public:
    explicit RendererResources(Renderer& r) : r_(r) {}
    MeshHandle uploadMesh(const eng::MeshData& mesh) override { return r_.uploadMesh(mesh); }
    void releaseMesh(MeshHandle h) override { r_.releaseMesh(h); }
    TextureHandle uploadTexture(const eng::ImageData& image, const TextureOptions& o) override {
        return r_.uploadTexture(image, o);
    }
    void releaseTexture(TextureHandle h) override { r_.releaseTexture(h); }

private:
    Renderer& r_;
};

// How a texture is sampled: world textures repeat; UI images and splat maps stop at their edges.
enum class TextureUse : unsigned char { World, Ui, Splat };

class ResourceCache {
public:
    explicit ResourceCache(GpuResources& gpu) : gpu_(gpu) {}
    ~ResourceCache();  // releases every upload
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Empty handles for null, for a resource without data, and for data the renderer refuses (it says
    // why once; the cache does not ask again while the resource lives).
    MeshHandle mesh(const eng::MeshPtr& mesh);
    TextureHandle texture(const eng::TexturePtr& texture, TextureUse use);
    // A terrain's height field as a mesh in the terrain's local space (x 0..size.x, z 0..size.z), and its
    // splat map: the data's own, or one painted from height and slope when it has none.
    MeshHandle terrainMesh(const std::shared_ptr<eng::TerrainData>& terrain);
    TextureHandle terrainSplat(const std::shared_ptr<eng::TerrainData>& terrain);

    // Releases the uploads whose engine resource is gone.
    void sweep();
    std::size_t meshCount() const;
    std::size_t textureCount() const;

private:
    template <class T>
    struct Entry {
        std::weak_ptr<T> owner;
        std::weak_ptr<const void> data;  // the data that was uploaded, to notice a replaced one
        MeshHandle mesh;
        TextureHandle texture;
    };
    struct Key {
        const void* p;
        TextureUse use;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.p) ^ (static_cast<std::size_t>(k.use) << 1);
        }
    };

    GpuResources& gpu_;
    std::unordered_map<const eng::Mesh*, Entry<eng::Mesh>> meshes_;
    std::unordered_map<Key, Entry<eng::Texture>, KeyHash> textures_;
    std::unordered_map<const eng::TerrainData*, Entry<eng::TerrainData>> terrainMeshes_, terrainSplats_;
};

}  // namespace sdlgl
