/*
 * Maps engine objects to GPU handles, uploading on a miss and answering from the map on a hit. The
 * four lookups share one pattern: find by address, check the entry with current, release and erase
 * a stale one, then upload and store. sweep drops entries whose engine object or data has died,
 * and the destructor releases the rest. Handles returned here stay owned by the cache, so callers
 * must not release them or keep them past a sweep.
 */
#include "backends/sdl_gl/bridge/resource_cache.hpp"

#include "backends/sdl_gl/bridge/mesh_refine.hpp"
#include "backends/sdl_gl/bridge/terrain_art.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace sdlgl {

namespace {

// Cells a side of a terrain's mesh (96 x 96 grids are drawn at 48 x 48).
constexpr int kTerrainCells = 48;

// World textures get both repeat and mipmaps, UI images mipmaps without repeat, and splat maps
// neither.
TextureOptions optionsFor(TextureUse use) {
    TextureOptions o;
    o.repeat = use == TextureUse::World;
    o.mipmaps = use != TextureUse::Splat;  // the splat is read across the whole terrain: no fine detail to lose
    return o;
}

// Whether the entry still stands for this owner and this data.
template <class E, class O>
bool current(const E& e, const O* owner, const void* data) {
    // An expired pointer locks to null, which never equals the live object's address, so a dead
    // entry fails the test. Locking also keeps both objects alive during the comparison.
    const auto o = e.owner.lock();
    const auto dt = e.data.lock();
    return o.get() == owner && dt.get() == data;
}

}  // namespace

// Runs while gpu_ is still usable: the reference must outlive the cache.
ResourceCache::~ResourceCache() {
    for (auto& [k, e] : meshes_) gpu_.releaseMesh(e.mesh);
    for (auto& [k, e] : textures_) gpu_.releaseTexture(e.texture);
    for (auto& [k, e] : terrainMeshes_) gpu_.releaseMesh(e.mesh);
    for (auto& [k, e] : terrainSplats_) gpu_.releaseTexture(e.texture);
}

MeshHandle ResourceCache::mesh(const eng::MeshPtr& m) {
    if (!m || !m->data) return {};
    auto it = meshes_.find(m.get());
    if (it != meshes_.end()) {
        // The second address notices a mesh object that lives on but was given new data.
        if (current(it->second, m.get(), m->data.get())) return it->second.mesh;
        gpu_.releaseMesh(it->second.mesh);
        meshes_.erase(it);
    }
    Entry<eng::Mesh> e;
    e.owner = m;
    e.data = m->data;
    // Refining happens on the way to the GPU; the engine's own mesh data is left unchanged.
    e.mesh = needsRefining(*m->data) ? gpu_.uploadMesh(refined(*m->data)) : gpu_.uploadMesh(*m->data);
    // Stored even when the handle is empty, so refused data is not uploaded again on the next
    // frame.
    meshes_.emplace(m.get(), e);
    return e.mesh;
}

TextureHandle ResourceCache::texture(const eng::TexturePtr& t, TextureUse use) {
    if (!t || !t->image) return {};
    // The use is part of the key because sampling options are fixed at upload: one texture drawn
    // both in the world and in the UI has two uploads.
    const Key key{t.get(), use};
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        if (current(it->second, t.get(), t->image.get())) return it->second.texture;
        gpu_.releaseTexture(it->second.texture);
        textures_.erase(it);
    }
    Entry<eng::Texture> e;
    e.owner = t;
    e.data = t->image;
    e.texture = gpu_.uploadTexture(*t->image, optionsFor(use));
    textures_.emplace(key, e);
    return e.texture;
}

MeshHandle ResourceCache::terrainMesh(const std::shared_ptr<eng::TerrainData>& t) {
    if (!t) return {};
    auto it = terrainMeshes_.find(t.get());
    if (it != terrainMeshes_.end()) {
        if (current(it->second, t.get(), t.get())) return it->second.mesh;
        gpu_.releaseMesh(it->second.mesh);
        terrainMeshes_.erase(it);
    }
    Entry<eng::TerrainData> e;
    e.owner = t;
    // The terrain serves as its own data, so a new mesh comes from a new terrain object; heights
    // edited in place keep the same address and the same mesh.
    e.data = t;
    const eng::MeshData m = sdlgl::terrainMesh(*t, kTerrainCells);
    // An unusable grid yields no vertices. Its entry is still stored with an empty handle, which
    // saves rebuilding it for each frame.
    if (!m.vertices.empty()) e.mesh = gpu_.uploadMesh(m);
    terrainMeshes_.emplace(t.get(), e);
    return e.mesh;
}

TextureHandle ResourceCache::terrainSplat(const std::shared_ptr<eng::TerrainData>& t) {
    if (!t) return {};
    // The data's own splat map is what it stands for; a painted one stands for the terrain itself.
    const void* data = t->splatMap ? static_cast<const void*>(t->splatMap.get()) : static_cast<const void*>(t.get());
    auto it = terrainSplats_.find(t.get());
    if (it != terrainSplats_.end()) {
        if (current(it->second, t.get(), data)) return it->second.texture;
        gpu_.releaseTexture(it->second.texture);
        terrainSplats_.erase(it);
    }
    Entry<eng::TerrainData> e;
    e.owner = t;
    if (t->splatMap) {
        e.data = t->splatMap;
        // An empty map gets an entry without an upload, and the painted one is not used in its
        // place.
        if (!t->splatMap->empty()) e.texture = gpu_.uploadTexture(*t->splatMap, optionsFor(TextureUse::Splat));
    } else {
        e.data = t;
        const eng::ImageData img = paintSplat(*t);
        if (!img.empty()) e.texture = gpu_.uploadTexture(img, optionsFor(TextureUse::Splat));
    }
    terrainSplats_.emplace(t.get(), e);
    return e.texture;
}

void ResourceCache::sweep() {
    // Either pointer is enough: a texture that outlives its replaced image loses the old upload
    // here even if it is not drawn again.
    auto gone = [](const auto& e) { return e.owner.expired() || e.data.expired(); };
    for (auto it = meshes_.begin(); it != meshes_.end();)
        if (gone(it->second)) {
            gpu_.releaseMesh(it->second.mesh);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    for (auto it = textures_.begin(); it != textures_.end();)
        if (gone(it->second)) {
            gpu_.releaseTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    // Both terrain maps have the same type and share a loop; an entry fills just one of its two
    // handles, hence the tests before releasing.
    for (auto* map : {&terrainMeshes_, &terrainSplats_})
        for (auto it = map->begin(); it != map->end();)
            if (gone(it->second)) {
                if (it->second.mesh) gpu_.releaseMesh(it->second.mesh);
                if (it->second.texture) gpu_.releaseTexture(it->second.texture);
                it = map->erase(it);
            } else {
                ++it;
            }
}

// Counts entries, including those whose upload was refused or empty.
std::size_t ResourceCache::meshCount() const { return meshes_.size() + terrainMeshes_.size(); }
std::size_t ResourceCache::textureCount() const { return textures_.size() + terrainSplats_.size(); }

}  // namespace sdlgl
