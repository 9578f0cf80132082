#pragma once
// The render model: what a renderer draws. Textures and meshes are handles to generated data that the
// backend uploads; materials carry a main texture, a colour and the texture's offset and scale.
// A renderer's material becomes its own copy on first access, so changing one road leaves the others.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/core/math.hpp"
#include "engine/render/color.hpp"

namespace eng {

struct ImageData;
struct MeshData;

class Texture {
public:
    Texture(std::string name, std::shared_ptr<const ImageData> image) : name(std::move(name)), image(std::move(image)) {}
    std::string name;
    std::shared_ptr<const ImageData> image;
    std::uint32_t backendId = 0;  // the backend's upload of it
};
using TexturePtr = std::shared_ptr<Texture>;

class Mesh {
public:
    Mesh(std::string name, std::shared_ptr<const MeshData> data) : name(std::move(name)), data(std::move(data)) {}
    std::string name;
    std::shared_ptr<const MeshData> data;
    std::uint32_t backendId = 0;
};
using MeshPtr = std::shared_ptr<Mesh>;

enum class Shading : std::uint8_t { Lit, Unlit, Transparent, Emissive };

class Material {
public:
    std::string name;
    TexturePtr mainTexture;
    Color color = Color::white();
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    Shading shading = Shading::Lit;
    float smoothness = 0;
};
using MaterialPtr = std::shared_ptr<Material>;

class MeshRenderer : public Component {
public:
    MeshPtr mesh;
    // The renderer's own material: copied from the shared one on first access.
    Material& material();
    const MaterialPtr& sharedMaterial() const { return shared_; }
    void setSharedMaterial(MaterialPtr m) {
        shared_ = std::move(m);
        own_.reset();
    }
    // What draws: the own copy once there is one, else the shared material.
    const Material* drawMaterial() const { return own_ ? own_.get() : shared_.get(); }
    bool hasOwnMaterial() const { return own_ != nullptr; }

private:
    MaterialPtr shared_;
    MaterialPtr own_;
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 900;
    int depth = 0;  // of the shown cameras, the deepest draws
};

// A fire or burst effect drawn at the object while it is shown.
class FireEffect : public Component {
public:
    float size = 2;
};

// A terrain texture layer. A new one has no normal map, tile size 15 x 15, tile offset 0 x 0,
// metallic 0 and smoothness 0.
struct TerrainLayer {
    TexturePtr diffuseTexture;
    TexturePtr normalMapTexture;
    Vec2 tileSize{15, 15};
    Vec2 tileOffset{0, 0};
    Color specular{0, 0, 0, 0};
    float metallic = 0;
    float smoothness = 0;
};

class TerrainData {
public:
    // Heights on a (resolution x resolution) grid spread over size.x by size.z, in world units.
    int resolution = 0;
    Vec3 size{0, 0, 0};
    std::vector<float> heights;
    // Which layer paints where: one channel per layer (up to four), resolution of its own.
    std::shared_ptr<const ImageData> splatMap;

    const std::vector<TerrainLayer>& terrainLayers() const { return layers_; }
    // Replaces the whole list, as the theming does.
    void setTerrainLayers(std::vector<TerrainLayer> layers) {
        layers_ = std::move(layers);
        ++version_;
    }
    std::uint32_t layersVersion() const { return version_; }
    float heightAt(float x, float z) const;  // local coordinates; bilinear

private:
    std::vector<TerrainLayer> layers_;
    std::uint32_t version_ = 0;
};

class Terrain : public Component {
public:
    std::shared_ptr<TerrainData> terrainData;
};

// Plays a clip of local poses on its object while enabled: once, in scaled time, holding the last pose.
class Animator : public Component {
public:
    struct Key {
        float time;
        Vec3 position;
        Quat rotation;
    };
    std::vector<Key> clip;
    float playhead() const { return t_; }
    bool finished() const { return !clip.empty() && t_ >= clip.back().time; }
    void update() override;

private:
    float t_ = 0;
};

// Scene-wide look: sky, fog, sun. Scenes set it when they are built.
struct RenderSettings {
    Color skyTop = Color::rgb(0x4f9be8);
    Color skyHorizon = Color::rgb(0xcfe6f7);
    Color fogColor = Color::rgb(0xcfe6f7);
    float fogStart = 120, fogEnd = 600;
    Vec3 sunDirection{-0.4f, -0.8f, -0.3f};  // the way the light travels
    Color sunColor = Color::rgb(0xfff2d9);
    Color ambient = Color::rgb(0x8aa0b8);
};

class RenderSystem : public System {
public:
    RenderSettings settings;
    // The camera that draws: the shown one with the greatest depth (the first such in scene order).
    Camera* activeCamera(Application& app) const;
    void sceneLoaded(Application&, Scene&) override {}
    void sceneUnloading(Application&, Scene&) override { settings = RenderSettings{}; }
};

RenderSystem& render();

}  // namespace eng
