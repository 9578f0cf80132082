/*
 * Builds one process-wide table of meshes and textures and hands them out by name. The first call
 * of assets() runs the constructor, which reads g_generate once: off, it makes handles without
 * data from the two name lists; on, generateArtSet() supplies the vertices and pixels. The flag
 * therefore has to be set before that first call, and a later change has no effect. The unit quad
 * and box carry their vertices in both modes. Materials are not kept: material() makes a new one
 * on each call.
 */
#include "content/assets.hpp"

#include <map>
#include <memory>
#include <stdexcept>

#include "content/art/art_set.hpp"
#include "content/art/mesh_builder.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace content {

// The header declares this array with 20 elements, so adding or dropping a name means changing
// that extent too, or the definition does not compile. "quad" and "box" are not listed because the
// constructor adds them itself.
const char* const kMeshNames[] = {"truck.red", "truck.yellow", "truck.blue", "truck.wheel", "tree.pine",
                                  "tree.broadleaf", "tree.acacia", "stone.0", "stone.1", "stone.2", "coin",
                                  "checkpoint", "gate.posts", "gate.boom", "barrel", "crate", "log", "mine",
                                  "timer", "sky"};
const char* const kImageNames[] = {"sand", "grass", "rock", "snow", "ice", "road.asphalt", "road.ice",
                                   "road.asphalt.bare", "road.ice.bare", "bark",
                                   "leaves.grassy", "leaves.ice", "leaves.desert", "tree.grassy", "tree.ice",
                                   "tree.desert", "water", "white", "ui.card", "ui.button", "ui.circle", "ui.ring",
                                   "ui.lock", "ui.spinner"};

namespace {

// A 1 x 1 quad in the x-z plane, centred, facing up: water surfaces and painted zones, scaled to size.
eng::MeshData unitQuad() {
    eng::MeshData m;
    const float h = 0.5f;
    const eng::Vec3 c[4] = {{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}};
    const eng::Vec2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        eng::MeshVertex v;
        v.position = c[i];
        v.normal = {0, 1, 0};
        v.uv = uv[i];
        m.vertices.push_back(v);
    }
    // Both triangles wind so that the cross product of their edges points up, like the normals:
    // for 0, 2, 1 it is (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping two indices would turn that
    // triangle face down.
    m.indices = {0, 2, 1, 1, 2, 3};
    m.recomputeBounds();
    return m;
}

// A 1 x 1 x 1 box, centred, flat-shaded, faces outwards: marks drawn round things, scaled to size.
eng::MeshData unitBox() {
    art::MeshBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    return b.build();
}

bool g_generate = false;

class GeneratedAssets : public Assets {
public:
    GeneratedAssets() {
        if (!g_generate) {
            // Without a window nothing is drawn: the handles are enough, and a run starts at once.
            for (const char* n : kMeshNames) meshes_[n] = std::make_shared<eng::Mesh>(n, nullptr);
            for (const char* n : kImageNames) textures_[n] = std::make_shared<eng::Texture>(n, nullptr);
            meshes_["quad"] = std::make_shared<eng::Mesh>("quad", std::make_shared<const eng::MeshData>(unitQuad()));
            meshes_["box"] = std::make_shared<eng::Mesh>("box", std::make_shared<const eng::MeshData>(unitBox()));
            return;
        }
        art::ArtSet set = art::generateArtSet(kArtSeed);
        set.meshes["quad"] = unitQuad();
        set.meshes["box"] = unitBox();
        // The set is local and used up here, so its data is moved into the shared blocks instead
        // of being copied.
        for (auto& [name, mesh] : set.meshes)
            meshes_[name] = std::make_shared<eng::Mesh>(name, std::make_shared<const eng::MeshData>(std::move(mesh)));
        for (auto& [name, image] : set.images)
            textures_[name] =
                std::make_shared<eng::Texture>(name, std::make_shared<const eng::ImageData>(std::move(image)));
        card_ = set.cardBorder;
        button_ = set.buttonBorder;
    }
    eng::MeshPtr mesh(const std::string& name) const override { return find(meshes_, name, "mesh"); }
    eng::TexturePtr texture(const std::string& name) const override { return find(textures_, name, "texture"); }
    int cardBorder() const override { return card_; }
    int buttonBorder() const override { return button_; }

private:
    template <class M>
    static typename M::mapped_type find(const M& map, const std::string& name, const char* what) {
        // Looks up with find(), as operator[] would not work on a const map and would otherwise
        // add an empty entry for a misspelt name.
        auto it = map.find(name);
        if (it == map.end()) throw std::out_of_range(std::string("no ") + what + " named '" + name + "'");
        return it->second;
    }
    std::map<std::string, eng::MeshPtr> meshes_;
    std::map<std::string, eng::TexturePtr> textures_;
    // Both stay 0 when only handles are made, because the constructor returns before there is an
    // art set to read them from.
    int card_ = 0, button_ = 0;
};

}  // namespace

eng::MaterialPtr Assets::material(const std::string& tex, eng::Color tint, eng::Shading shading) const {
    auto m = std::make_shared<eng::Material>();
    m->name = tex.empty() ? "plain" : tex;
    // texture() throws for an unknown name, so a misspelt one fails here instead of giving an
    // untextured material.
    if (!tex.empty()) m->mainTexture = texture(tex);
    m->color = tint;
    m->shading = shading;
    return m;
}

void generateAssetData(bool on) { g_generate = on; }

const Assets& assets() {
    // Made once: the generators are deterministic, and the textures are shared read-only between scenes.
    static const GeneratedAssets instance;
    return instance;
}

}  // namespace content
