// The world part of the frame: a small scene and the draw list it makes. No window: uploads go to a
// recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl_gl/bridge/frame_builder.hpp"
#include "tests/backends/bridge/bridge_support.hpp"

namespace {

using bridgetest::RecordingGpu;
using bridgetest::SceneRun;
using eng::Vec3;

// Runs the frame builder over small scenes and checks the draw list and the uploads it causes. The
// scene lambda adds cameras and renderers through the two helpers, build() fills the fixture's
// list, and the tests read the list for what would be drawn and the recorder for what reached the
// GPU. The cache lives as long as the fixture while a builder lives for one call, so building
// twice in a test shows whether uploads are reused, replaced or released.
struct World : ::testing::Test {
    RecordingGpu gpu;
    sdlgl::ResourceCache cache{gpu};
    sdlgl::DrawList list;

    // Passes no font atlas, since these tests look at the world part alone. The hooks are moved
    // into a builder that ends with the call, so a test gives them again for another build.
    void build(SceneRun& run, sdlgl::BridgeHooks hooks = {}, int w = 1280, int h = 720) {
        sdlgl::FrameBuilder fb(cache, nullptr, std::move(hooks));
        fb.build(run.app, w, h, list);
    }
};

eng::Camera& addCamera(eng::Scene& s, Vec3 at, eng::Quat rot = {}, const char* name = "Cam") {
    auto& o = s.create(name);
    o.transform().setPose(at, rot);
    return o.addComponent<eng::Camera>();
}

// Gives each renderer a new material, even when the arguments are equal. Meshes and textures are
// shared when the caller passes the same pointer, which is what the upload counts depend on.
eng::MeshRenderer& addRenderer(eng::GameObject& o, eng::MeshPtr mesh, eng::Shading shading = eng::Shading::Lit,
                               eng::TexturePtr tex = nullptr, eng::Color colour = eng::Color::white()) {
    auto& r = o.addComponent<eng::MeshRenderer>();
    r.mesh = std::move(mesh);
    auto m = std::make_shared<eng::Material>();
    m->shading = shading;
    m->mainTexture = std::move(tex);
    m->color = colour;
    r.setSharedMaterial(m);
    return r;
}

TEST_F(World, WithoutACameraThereIsNoWorldOnlyTheInterface) {
    SceneRun run([](eng::Scene& s) { addRenderer(s.create("Thing"), bridgetest::triangleMesh()); });
    build(run);
    EXPECT_FALSE(list.draw3d);
    EXPECT_TRUE(list.opaque.empty());
    EXPECT_TRUE(gpu.meshUploads.empty()) << "nothing is uploaded for a world that is not drawn";
}

TEST_F(World, TheCameraLooksAlongItsObjectsForwardWithTheScenesLook) {
    SceneRun run([](eng::Scene& s) {
        auto& cam = addCamera(s, {10, 2, 5}, eng::Quat::euler(0, 90, 0));  // turned to look along +x
        // This is the full vertical angle; half of it, 25 degrees, gives the projection scale 1 /
        // tan(25) of about 2.14 checked at the end.
        cam.fieldOfView = 50;
        cam.farClip = 400;
        eng::RenderSettings look;
        look.fogStart = 30;
        look.fogEnd = 900;  // beyond the far clip: the far clip ends it
        look.sunDirection = {0, -1, 0};
        look.skyTop = eng::Color::rgb(0x112233);
        eng::render().settings = look;
    });
    build(run);
    ASSERT_TRUE(list.draw3d);
    const sdlgl::CameraView& v = list.camera;
    EXPECT_EQ(v.position, (Vec3{10, 2, 5}));
    // A point ahead (along +x) lies in front of the camera (negative view z), one to the side does not.
    const Vec3 ahead = v.view.transformPoint({20, 2, 5});
    // The point is 10 units along +x from the camera at (10, 2, 5), so it lands on the view axis
    // at z = -10. A wrong sign or turn in the view matrix would move it off the axis or behind the
    // camera.
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_NEAR(ahead.y, 0, 1e-4);
    EXPECT_NEAR(ahead.z, -10, 1e-4);
    EXPECT_EQ(v.fogStart, 30);
    EXPECT_EQ(v.fogEnd, 400);
    // The scene gives the direction the light travels, (0, -1, 0); the list holds its opposite, so
    // y comes out as +1.
    EXPECT_NEAR(v.sunDirection.y, 1, 1e-6) << "the renderer wants the way to the sun";
    EXPECT_NEAR(v.skyTop.r, 0x11 / 255.0f, 1e-6);
    // Vertical field of view: the projection's y scale is 1 / tan(fov / 2).
    EXPECT_NEAR(v.projection.at(1, 1), 1.0f / std::tan(25.0f * eng::kDegToRad), 1e-4);
}

TEST_F(World, TheDeepestShownCameraDraws) {
    SceneRun run([](eng::Scene& s) {
        addCamera(s, {0, 0, 0}, {}, "Low").depth = 0;
        addCamera(s, {5, 0, 0}, {}, "High").depth = 3;
        // Has the greatest depth, 9, but its object is inactive, so the choice falls to depth 3 at
        // x = 5. Inactive cameras must drop out before the depths are compared.
        auto& hidden = addCamera(s, {9, 0, 0}, {}, "Hidden");
        hidden.depth = 9;
        hidden.gameObject().setActive(false);
    });
    build(run);
    EXPECT_EQ(list.camera.position, (Vec3{5, 0, 0}));
}

// Eight renderers go in and five come out, split by shading into two lists. Within a list they
// appear in creation order, which the checks by index rely on.
TEST_F(World, ShownRenderersAreListedWithTheirMaterialsAndShadingsMapped) {
    const auto tex = bridgetest::texture();
    SceneRun run([&](eng::Scene& s) {
        addCamera(s, {0, 1, -10});
        addRenderer(s.create("Lit"), bridgetest::triangleMesh(), eng::Shading::Lit, tex, eng::Color::rgb(0xff0000));
        addRenderer(s.create("Unlit"), bridgetest::triangleMesh(), eng::Shading::Unlit);
        addRenderer(s.create("Glow"), bridgetest::triangleMesh(), eng::Shading::Emissive, nullptr,
                    eng::Color::rgb(0x00ff00));
        addRenderer(s.create("Water"), bridgetest::triangleMesh(), eng::Shading::Transparent, tex,
                    eng::Color::rgb(0x3fb8c8, 0.5f));
        addRenderer(s.create("Zone"), bridgetest::triangleMesh(), eng::Shading::Transparent);
        auto& hidden = s.create("Hidden");
        addRenderer(hidden, bridgetest::triangleMesh());
        hidden.setActive(false);
        addRenderer(s.create("Off"), bridgetest::triangleMesh()).setEnabled(false);
        addRenderer(s.create("NoData"), std::make_shared<eng::Mesh>("empty", nullptr));
    });
    build(run);
    ASSERT_EQ(list.opaque.size(), 3u);
    ASSERT_EQ(list.transparent.size(), 2u);
    const sdlgl::MeshDraw& lit = list.opaque[0];
    EXPECT_EQ(lit.shading, sdlgl::Shading::Lit);
    EXPECT_TRUE(static_cast<bool>(lit.texture));
    EXPECT_EQ(lit.tint, (sdlgl::Colour{1, 0, 0, 1}));
    EXPECT_EQ(lit.emissive.a, 0);
    EXPECT_EQ(list.opaque[1].shading, sdlgl::Shading::Unlit);
    EXPECT_FALSE(static_cast<bool>(list.opaque[1].texture)) << "no texture: the plain white one";
    const sdlgl::MeshDraw& glow = list.opaque[2];
    // Glow has no shading of its own in the list: it becomes Lit with the material's colour as
    // emission, whereas the plain Lit draw has emissive alpha 0.
    EXPECT_EQ(glow.shading, sdlgl::Shading::Lit);
    EXPECT_GT(glow.emissive.a, 0);
    EXPECT_EQ(glow.emissive.g, 1);
    EXPECT_EQ(list.transparent[0].shading, sdlgl::Shading::Water) << "a textured see-through surface is water";
    EXPECT_FLOAT_EQ(list.transparent[0].tint.a, 0.5f);
    EXPECT_EQ(list.transparent[1].shading, sdlgl::Shading::Unlit);
    // Every shown mesh is uploaded once; the hidden, disabled and empty ones never.
    EXPECT_EQ(gpu.meshUploads.size(), 5u);
    EXPECT_EQ(gpu.textureUploads.size(), 1u) << "one texture, shared by two materials";
    EXPECT_TRUE(gpu.textureUploads[0].repeat);
}

TEST_F(World, AMaterialsOwnCopyIsWhatDrawsAndItsOffsetAndScaleMoveTheTexture) {
    eng::MeshRenderer* r = nullptr;
    SceneRun run([&](eng::Scene& s) {
        addCamera(s, {0, 1, -10});
        r = &addRenderer(s.create("Water"), bridgetest::triangleMesh(), eng::Shading::Transparent,
                         bridgetest::texture());
    });
    // The first call to material() gives this renderer its own copy of the shared material, and
    // later calls return that copy, so the three edits add up. Editing the shared one instead
    // would affect every renderer that uses it.
    r->material().mainTextureOffset = {4.5f, 4.5f};
    r->material().mainTextureScale = {3, 3};
    r->material().color.a = 0.3f;
    build(run);
    ASSERT_EQ(list.transparent.size(), 1u);
    EXPECT_EQ(list.transparent[0].uvOffset, (eng::Vec2{4.5f, 4.5f}));
    EXPECT_EQ(list.transparent[0].uvScale, (eng::Vec2{3, 3}));
    EXPECT_FLOAT_EQ(list.transparent[0].tint.a, 0.3f);
    EXPECT_FLOAT_EQ(r->sharedMaterial()->color.a, 1.0f) << "the shared material stays as it was";
}

// Scale, rotation and translation apply in that order, child first and then parent. The child's
// origin at (0, 1, 3) is doubled to (0, 2, 6), turned 90 degrees about y to (6, 2, 0) and moved to
// (16, 2, 0). The expected points come from the engine's own transform, which holds both sides to
// one convention.
TEST_F(World, ModelMatricesComposeAsTheEnginesTransformsDo) {
    eng::GameObject* child = nullptr;
    SceneRun run([&](eng::Scene& s) {
        addCamera(s, {0, 1, -10});
        auto& parent = s.create("Parent");
        parent.transform().setLocalPose({10, 0, 0}, eng::Quat::euler(0, 90, 0));
        parent.transform().setLocalScale({2, 2, 2});
        child = &s.create("Child", &parent);
        child->transform().setLocalPose({0, 1, 3}, eng::Quat::euler(0, 0, 30));
        child->transform().setLocalScale({1, 0.5f, 1});
        addRenderer(*child, bridgetest::triangleMesh());
    });
    build(run);
    ASSERT_EQ(list.opaque.size(), 1u);
    const sdlgl::Mat4& m = list.opaque[0].model;
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 2, 1}, Vec3{-3, 1, 2}}) {
        const Vec3 want = child->transform().transformPoint(p);
        const Vec3 got = m.transformPoint(p);
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
        EXPECT_NEAR(got.z, want.z, 1e-4);
    }
}

TEST_F(World, TerrainsDrawTheirHeightsLayersAndASplatMap) {
    std::shared_ptr<eng::TerrainData> data;
    SceneRun run([&](eng::Scene& s) {
        addCamera(s, {0, 10, -10});
        data = std::make_shared<eng::TerrainData>();
        data->resolution = 5;
        data->size = {40, 10, 40};
        // The resolution counts samples per side, so 5 needs 5 * 5 = 25 heights and makes 4 * 4
        // cells of two triangles, 32 in all.
        data->heights.assign(25, 1.0f);
        std::vector<eng::TerrainLayer> layers(2);
        layers[0].diffuseTexture = bridgetest::texture("sand");
        layers[0].tileSize = {5, 8};
        layers[1].diffuseTexture = bridgetest::texture("snow");
        layers[1].smoothness = 0.6f;
        data->setTerrainLayers(layers);
        auto& t = s.create("Terrain");
        t.transform().setPosition({-20, 0, -20});
        t.addComponent<eng::Terrain>().terrainData = data;
    });
    build(run);
    ASSERT_EQ(list.terrains.size(), 1u);
    const sdlgl::TerrainDraw& t = list.terrains[0];
    EXPECT_EQ(t.layerCount, 2);
    EXPECT_EQ(t.layers[0].tileSize, (eng::Vec2{5, 8}));
    EXPECT_FLOAT_EQ(t.layers[1].smoothness, 0.6f);
    EXPECT_TRUE(static_cast<bool>(t.splat)) << "a terrain without a splat map gets one painted";
    EXPECT_EQ(t.model.transformPoint({0, 0, 0}), (Vec3{-20, 0, -20}));
    ASSERT_EQ(gpu.meshUploads.size(), 1u);
    EXPECT_EQ(gpu.meshTriangles[0], 4u * 4u * 2u);
    ASSERT_EQ(gpu.textureUploads.size(), 3u);
    EXPECT_EQ(std::count_if(gpu.textureUploads.begin(), gpu.textureUploads.end(),
                            [](const sdlgl::TextureOptions& o) { return !o.repeat; }),
              1)
        << "the layers repeat; the splat map is read up to its edges only";
    // The next frame reuses the uploads.
    build(run);
    EXPECT_EQ(gpu.meshUploads.size(), 1u);
}

// The fire hangs under a truck, so its position must come from the world transform: (3, 0, 4) +
// (0, 1.5, 0) = (3, 1.5, 4). It starts inactive, and switching it on shows at the next build.
TEST_F(World, FiresDrawWhereTheirObjectsAreWhileShown) {
    eng::GameObject* fire = nullptr;
    SceneRun run([&](eng::Scene& s) {
        addCamera(s, {0, 1, -10});
        auto& truck = s.create("Truck");
        truck.transform().setPosition({3, 0, 4});
        fire = &s.create("Fire", &truck);
        fire->transform().setLocalPosition({0, 1.5f, 0});
        fire->addComponent<eng::FireEffect>().size = 4;
        fire->setActive(false);
    });
    build(run);
    EXPECT_TRUE(list.fires.empty());
    fire->setActive(true);
    build(run);
    ASSERT_EQ(list.fires.size(), 1u);
    EXPECT_EQ(list.fires[0].position, (Vec3{3, 1.5f, 4}));
    EXPECT_GT(list.fires[0].height, list.fires[0].radius);
}

// adjustMesh is called per listed mesh and edits the draw in place, while decorate gets the whole
// list and may append to it. Here the mesh name decides the ground flag, and the single shadow
// shows that decorate ran once.
TEST_F(World, TheGamesHooksTouchEachMeshAndAddToTheWorld) {
    SceneRun run([](eng::Scene& s) {
        addCamera(s, {0, 1, -10});
        addRenderer(s.create("Road"), bridgetest::triangleMesh("road"));
        addRenderer(s.create("Tree"), bridgetest::triangleMesh("tree"));
    });
    sdlgl::BridgeHooks hooks;
    hooks.adjustMesh = [](const eng::GameObject&, const eng::MeshRenderer& r, sdlgl::MeshDraw& d) {
        d.ground = r.mesh->name == "road";
    };
    hooks.decorate = [](eng::Application&, sdlgl::ResourceCache&, sdlgl::DrawList& out) {
        out.shadows.push_back({{1, 0, 2}});
    };
    build(run, hooks);
    ASSERT_EQ(list.opaque.size(), 2u);
    EXPECT_TRUE(list.opaque[0].ground);
    EXPECT_FALSE(list.opaque[1].ground);
    ASSERT_EQ(list.shadows.size(), 1u);
}

TEST_F(World, UploadsAreReleasedOnceTheirResourcesAreGone) {
    eng::GameObject* thing = nullptr;
    SceneRun run([&](eng::Scene& s) {
        addCamera(s, {0, 1, -10});
        thing = &s.create("Thing");
        addRenderer(*thing, bridgetest::triangleMesh(), eng::Shading::Lit, bridgetest::texture());
    });
    build(run);
    ASSERT_EQ(gpu.meshUploads.size(), 1u);
    cache.sweep();
    EXPECT_TRUE(gpu.meshReleases.empty()) << "still drawn: kept";
    thing->destroy();
    // Destroying is deferred, so without this frame the object would still own its mesh and
    // texture, and the second sweep would keep them.
    run.app.frame(1.0 / 60);  // freed at the end of the frame
    cache.sweep();
    EXPECT_EQ(gpu.meshReleases.size(), 1u);
    EXPECT_EQ(gpu.textureReleases.size(), 1u);
    EXPECT_EQ(cache.meshCount(), 0u);
}

TEST_F(World, ReplacedMeshDataIsUploadedAgain) {
    eng::MeshRenderer* r = nullptr;
    SceneRun run([&](eng::Scene& s) {
        addCamera(s, {0, 1, -10});
        r = &addRenderer(s.create("Thing"), bridgetest::triangleMesh());
    });
    build(run);
    const auto before = list.opaque[0].mesh;
    // Swaps the data inside the same Mesh object, so a cache that went by the object's identity
    // alone would keep the stale upload. The old one is released during the build, without a
    // sweep.
    r->mesh->data = bridgetest::triangleMesh("other", 2)->data;
    build(run);
    EXPECT_EQ(gpu.meshUploads.size(), 2u);
    EXPECT_EQ(gpu.meshReleases.size(), 1u);
    EXPECT_NE(list.opaque[0].mesh, before);
}

// The recorder's triangle counts follow the upload order, floor first. The floor grows from a
// single triangle to more than 100, while the pebble of size 1 is left as it is.
TEST_F(World, AFewHugeTrianglesAreCutSmallerBeforeUpload) {
    SceneRun run([](eng::Scene& s) {
        addCamera(s, {0, 1, -10});
        addRenderer(s.create("Floor"), bridgetest::triangleMesh("floor", 300));
        addRenderer(s.create("Pebble"), bridgetest::triangleMesh("pebble", 1));
    });
    build(run);
    ASSERT_EQ(gpu.meshTriangles.size(), 2u);
    EXPECT_GT(gpu.meshTriangles[0], 100u) << "per-vertex fog needs vertices across a 300 m floor";
    EXPECT_EQ(gpu.meshTriangles[1], 1u);
}

}  // namespace
