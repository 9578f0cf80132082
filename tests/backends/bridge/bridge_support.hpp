#pragma once
// Shared by the bridge's tests: a recorder standing in for the GPU, small meshes and images, and an
// application with a scene built by the test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "backends/sdl_gl/bridge/resource_cache.hpp"
#include "engine/engine.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh_data.hpp"

namespace bridgetest {

// Hands out handles and remembers what was uploaded and released.
struct RecordingGpu : sdlgl::GpuResources {
    std::uint32_t next = 1;
    std::vector<const eng::MeshData*> meshUploads;
    std::vector<std::size_t> meshTriangles;
    std::vector<sdlgl::MeshHandle> meshReleases;
    std::vector<sdlgl::TextureOptions> textureUploads;
    std::vector<sdlgl::TextureHandle> textureReleases;

    sdlgl::MeshHandle uploadMesh(const eng::MeshData& m) override {
        meshUploads.push_back(&m);
        meshTriangles.push_back(m.triangleCount());
        return {next++, 1};
    }
    void releaseMesh(sdlgl::MeshHandle h) override { meshReleases.push_back(h); }
    sdlgl::TextureHandle uploadTexture(const eng::ImageData&, const sdlgl::TextureOptions& o) override {
        textureUploads.push_back(o);
        return {next++, 1};
    }
    void releaseTexture(sdlgl::TextureHandle h) override { textureReleases.push_back(h); }
};

inline eng::MeshPtr triangleMesh(const char* name = "tri", float size = 1) {
    auto d = std::make_shared<eng::MeshData>();
    d->vertices = {{{0, 0, 0}, {0, 1, 0}, {0, 0}, {}}, {{0, 0, size}, {0, 1, 0}, {0, 1}, {}},
                   {{size, 0, 0}, {0, 1, 0}, {1, 0}, {}}};
    d->indices = {0, 1, 2};
    d->recomputeBounds();
    return std::make_shared<eng::Mesh>(name, d);
}

inline eng::TexturePtr texture(const char* name = "tex", int size = 4) {
    return std::make_shared<eng::Texture>(name, std::make_shared<eng::ImageData>(size, size, eng::Rgba8{200, 100, 50, 255}));
}

// A fresh run with the engine's systems and one scene built by `build`, started and run a frame.
struct SceneRun {
    eng::Application app;
    explicit SceneRun(std::function<void(eng::Scene&)> build) {
        eng::installEngineSystems(app);
        app.registerScene(0, "T", std::move(build));
        app.start(0);
        app.frame(1.0 / 60);
    }
};

}  // namespace bridgetest
