#include "backends/sdl_gl/renderer.hpp"

#include "backends/sdl_gl/gl.hpp"
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numeric>
#include <span>
#include <unordered_set>

#include "backends/sdl_gl/shaders.hpp"

namespace sdlgl {

namespace {

static_assert(sizeof(eng::MeshVertex) == 36, "MeshVertex is uploaded as it is: 3 + 3 + 2 floats and 4 bytes");
static_assert(offsetof(eng::MeshVertex, colour) == 32);

// ---- Resource slots ----

// A part of a mesh's index buffer whose triangles lie close together, with their bounds: big meshes
// (terrains) are split so that what is out of view is not even sent down the pipeline.
struct Chunk {
    GLsizei first = 0;  // in indices
    GLsizei count = 0;
    eng::Bounds bounds;
};

struct MeshSlot {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    GLsizei indexCount = 0;
    std::vector<Chunk> chunks;
    eng::Bounds bounds;
    std::uint32_t generation = 0;
    bool live = false;
};

struct TextureSlot {
    GLuint id = 0;
    int width = 0, height = 0;
    TextureOptions options;
    std::uint32_t generation = 0;
    bool live = false;
};

// A terrain's layers baked into one texture; remade when anything that goes into it changes.
struct Bake {
    std::vector<float> key;
    GLuint fbo = 0, texture = 0;
    std::uint64_t lastUsed = 0;
};

struct UiVertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
    float p0[4];
    float p1[4];
};

constexpr int kFireParticles = 28;
constexpr std::size_t kChunkTriangles = 1024;
constexpr std::size_t kMaxBakes = 3;

// ---- Programs ----

GLuint compileShader(GLenum type, const std::string& source, std::string& error) {
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint linkProgram(const char* name, bool gles, const char* vs, const char* fs, std::string& error) {
    const std::string head = shaders::header(gles);
    std::string why;
    const GLuint v = compileShader(GL_VERTEX_SHADER, head + vs, why);
    if (!v) {
        error = std::string("the ") + name + " vertex shader does not compile: " + why;
        return 0;
    }
    const GLuint f = compileShader(GL_FRAGMENT_SHADER, head + fs, why);
    if (!f) {
        glDeleteShader(v);
        error = std::string("the ") + name + " fragment shader does not compile: " + why;
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = std::string("the ") + name + " program does not link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLint loc(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

struct Lighting {
    GLint cameraPos = -1, sunDir = -1, sunColour = -1, ambientSky = -1, ambientGround = -1, fogColour = -1, fogRange = -1;
    void locate(GLuint p) {
        cameraPos = loc(p, "u_cameraPos");
        sunDir = loc(p, "u_sunDir");
        sunColour = loc(p, "u_sunColour");
        ambientSky = loc(p, "u_ambientSky");
        ambientGround = loc(p, "u_ambientGround");
        fogColour = loc(p, "u_fogColour");
        fogRange = loc(p, "u_fogRange");
    }
};

struct Layers {
    GLint splat = -1, splatTransform = -1, layer[4] = {-1, -1, -1, -1}, layerTile = -1, layerMask = -1, layerSmooth = -1;
    void locate(GLuint p) {
        splat = loc(p, "u_splat");
        splatTransform = loc(p, "u_splatTransform");
        const char* names[4] = {"u_layer0", "u_layer1", "u_layer2", "u_layer3"};
        for (int i = 0; i < 4; ++i) layer[i] = loc(p, names[i]);
        layerTile = loc(p, "u_layerTile");
        layerMask = loc(p, "u_layerMask");
        layerSmooth = loc(p, "u_layerSmooth");
    }
};

struct MeshProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, uvTransform, texture, lit, tint, smoothness, emissive, skyHorizon;
    Lighting light;
    void locate() {
        model = loc(id, "u_model");
        viewProj = loc(id, "u_viewProj");
        normalMatrix = loc(id, "u_normalMatrix");
        uvTransform = loc(id, "u_uvTransform");
        texture = loc(id, "u_texture");
        lit = loc(id, "u_lit");
        tint = loc(id, "u_tint");
        smoothness = loc(id, "u_smoothness");
        emissive = loc(id, "u_emissive");
        skyHorizon = loc(id, "u_skyHorizon");
        light.locate(id);
    }
};

struct ShadowProgram {
    GLuint id = 0;
    GLint viewProj, centre, axisX, axisZ, strength;
};

struct TerrainProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, tint, baked, splatTransform;
    Lighting light;
    Layers layers;
};

struct BakeProgram {
    GLuint id = 0;
    Layers layers;
};

struct SkyProgram {
    GLuint id = 0;
    GLint viewRotProj, skyTop, skyHorizon, fogColour, sunDir, sunColour, sunDisc, cloudCover, time;
};

struct FireProgram {
    GLuint id = 0;
    GLint viewProj, cameraRight, cameraUp, base, fire, time;
};

struct UiProgram {
    GLuint id = 0;
    GLint toClip, image, font;
};

// The UI's programs, one a kind of element.
enum UiKind : int { kUiShape = 0, kUiText = 1, kUiImage = 2, kUiFill = 3, kUiKinds = 4 };

void setColour3(GLint l, const Colour& c) { glUniform3f(l, c.r, c.g, c.b); }
void setColour4(GLint l, const Colour& c) { glUniform4f(l, c.r, c.g, c.b, c.a); }

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The six planes of the view frustum (a x + b y + c z + d >= 0 inside), from the view-projection matrix.
struct Frustum {
    float p[6][4];
    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                const float sign = s == 0 ? 1.0f : -1.0f;
                float* q = p[i * 2 + s];
                for (int c = 0; c < 4; ++c) q[c] = m.at(3, c) + sign * m.at(i, c);
                const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                if (len > 0)
                    for (float& v : std::span<float, 4>(q, 4)) v /= len;
            }
    }
    bool sphereVisible(const eng::Vec3& c, float r) const {
        for (const auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

// A bounding sphere of a box after the model transform.
void worldSphere(const Mat4& model, const eng::Bounds& b, eng::Vec3& centre, float& radius) {
    centre = model.transformPoint(b.centre());
    const auto column = [&](int c) { return eng::Vec3{model.at(0, c), model.at(1, c), model.at(2, c)}.length(); };
    const float scale = std::max({column(0), column(1), column(2)});
    radius = (b.size() * 0.5f).length() * scale;
}

// Local x-z to splat coordinates: the splat map spans the mesh's extent.
void splatTransform(const eng::Bounds& b, float out[4]) {
    const float sx = std::max(b.max.x - b.min.x, 1e-4f), sz = std::max(b.max.z - b.min.z, 1e-4f);
    out[0] = 1.0f / sx;
    out[1] = 1.0f / sz;
    out[2] = -b.min.x / sx;
    out[3] = -b.min.z / sz;
}

bool isSoftware(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "swrast"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace

UiViewport uiViewport(int w, int h) {
    UiViewport v;
    if (w <= 0 || h <= 0) return v;
    v.scale = std::min(static_cast<float>(w) / kReferenceWidth, static_cast<float>(h) / kReferenceHeight);
    v.offsetX = (static_cast<float>(w) - kReferenceWidth * v.scale) * 0.5f;
    v.offsetY = (static_cast<float>(h) - kReferenceHeight * v.scale) * 0.5f;
    return v;
}

struct Renderer::Impl {
    bool gles = false;
    bool software = false;
    bool bakeTerrain = false;
    int bakeSize = 2048;
    float anisotropy = 1;
    std::vector<MeshSlot> meshes;
    std::vector<std::uint32_t> freeMeshes;
    std::vector<TextureSlot> textures;
    std::vector<std::uint32_t> freeTextures;
    std::vector<Bake> bakes;
    std::uint64_t frame = 0;
    std::unordered_set<std::uint64_t> reported;
    GLuint white = 0;
    GLuint font = 0;
    MeshProgram mesh, meshPlain, water;
    TerrainProgram terrain, terrainBaked;
    BakeProgram bake;
    ShadowProgram shadow;
    SkyProgram sky;
    FireProgram fire;
    UiProgram ui[kUiKinds];
    GLuint fireVao = 0, fireVbo = 0, fireIbo = 0;
    GLuint quadVao = 0, quadVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    std::size_t uiCapacity = 0;
    std::vector<UiVertex> uiVertices;
    struct UiBatch {
        GLint first;
        GLsizei count;
        int kind;
        GLuint texture;  // images and fills: theirs; shapes and text: 0
    };
    std::vector<UiBatch> uiBatches;
    std::vector<std::size_t> order;
    std::vector<float> distance;

    const MeshSlot* meshOf(MeshHandle h) const {
        if (!h || h.index >= meshes.size()) return nullptr;
        const MeshSlot& s = meshes[h.index];
        return s.live && s.generation == h.generation ? &s : nullptr;
    }
    const TextureSlot* textureOf(TextureHandle h) const {
        if (!h || h.index >= textures.size()) return nullptr;
        const TextureSlot& s = textures[h.index];
        return s.live && s.generation == h.generation ? &s : nullptr;
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    Impl& d = *impl_;
    for (MeshSlot& s : d.meshes)
        if (s.live) {
            glDeleteVertexArrays(1, &s.vao);
            glDeleteBuffers(1, &s.vbo);
            glDeleteBuffers(1, &s.ibo);
        }
    for (TextureSlot& s : d.textures)
        if (s.live) glDeleteTextures(1, &s.id);
    for (Bake& b : d.bakes) {
        glDeleteFramebuffers(1, &b.fbo);
        glDeleteTextures(1, &b.texture);
    }
    glDeleteTextures(1, &d.white);
    glDeleteTextures(1, &d.font);
    for (GLuint p : {d.mesh.id, d.meshPlain.id, d.water.id, d.terrain.id, d.terrainBaked.id, d.bake.id, d.shadow.id, d.sky.id, d.fire.id})
        glDeleteProgram(p);
    for (const UiProgram& u : d.ui) glDeleteProgram(u.id);
    glDeleteVertexArrays(1, &d.quadVao);
    glDeleteBuffers(1, &d.quadVbo);
    glDeleteVertexArrays(1, &d.fireVao);
    glDeleteBuffers(1, &d.fireVbo);
    glDeleteBuffers(1, &d.fireIbo);
    glDeleteVertexArrays(1, &d.uiVao);
    glDeleteBuffers(1, &d.uiVbo);
}

void Renderer::report(std::string_view what) {
    if (log_)
        log_(what);
    else
        std::fprintf(stderr, "renderer: %.*s\n", static_cast<int>(what.size()), what.data());
}

bool Renderer::softwareRenderer() const { return impl_->software; }

std::unique_ptr<Renderer> Renderer::create(bool gles, const RendererOptions& options, std::string& error) {
    return create(gles, options, nullptr, error);
}

std::unique_ptr<Renderer> Renderer::create(bool gles, const RendererOptions& options, std::unique_ptr<FontAtlas> fonts,
                                           std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& d = *r->impl_;
    d.gles = gles;
    const GLubyte* rendererName = glGetString(GL_RENDERER);
    d.software = rendererName && isSoftware(reinterpret_cast<const char*>(rendererName));
    d.bakeTerrain = options.terrainDetail == TerrainDetail::Baked ||
                    (options.terrainDetail == TerrainDetail::Auto && d.software);
    GLint maxSize = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    d.bakeSize = std::clamp(options.bakedTerrainSize, 64, std::max(64, static_cast<int>(maxSize)));

    r->fonts_ = fonts ? std::move(fonts) : FontAtlas::bake(options.fonts, error);
    if (!r->fonts_) return nullptr;

    struct Source {
        GLuint* id;
        const char* name;
        const char* vs;
        const char* fs;
    };
    const Source sources[] = {
        {&d.mesh.id, "mesh", shaders::kMeshVertex, shaders::kMeshFragment},
        {&d.meshPlain.id, "plain mesh", shaders::kMeshVertex, shaders::kMeshPlainFragment},
        {&d.water.id, "water", shaders::kWaterVertex, shaders::kWaterFragment},
        {&d.terrain.id, "terrain", shaders::kTerrainVertex, shaders::kTerrainFragment},
        {&d.terrainBaked.id, "baked terrain", shaders::kTerrainVertex, shaders::kTerrainBakedFragment},
        {&d.bake.id, "terrain bake", shaders::kBakeVertex, shaders::kBakeFragment},
        {&d.shadow.id, "shadow", shaders::kShadowVertex, shaders::kShadowFragment},
        {&d.sky.id, "sky", shaders::kSkyVertex, shaders::kSkyFragment},
        {&d.fire.id, "fire", shaders::kFireVertex, shaders::kFireFragment},
        {&d.ui[kUiShape].id, "ui shape", shaders::kUiVertex, shaders::kUiShapeFragment},
        {&d.ui[kUiText].id, "ui text", shaders::kUiVertex, shaders::kUiTextFragment},
        {&d.ui[kUiImage].id, "ui image", shaders::kUiVertex, shaders::kUiImageFragment},
        {&d.ui[kUiFill].id, "ui fill", shaders::kUiVertex, shaders::kUiFillFragment},
    };
    for (const Source& s : sources) {
        *s.id = linkProgram(s.name, gles, s.vs, s.fs, error);
        if (!*s.id) return nullptr;
    }
    d.mesh.locate();
    d.meshPlain.locate();
    d.water.locate();
    d.shadow.viewProj = loc(d.shadow.id, "u_viewProj");
    d.shadow.centre = loc(d.shadow.id, "u_centre");
    d.shadow.axisX = loc(d.shadow.id, "u_axisX");
    d.shadow.axisZ = loc(d.shadow.id, "u_axisZ");
    d.shadow.strength = loc(d.shadow.id, "u_strength");
    for (TerrainProgram* t : {&d.terrain, &d.terrainBaked}) {
        const GLuint p = t->id;
        t->model = loc(p, "u_model");
        t->viewProj = loc(p, "u_viewProj");
        t->normalMatrix = loc(p, "u_normalMatrix");
        t->tint = loc(p, "u_tint");
        t->baked = loc(p, "u_baked");
        t->splatTransform = loc(p, "u_splatTransform");
        t->light.locate(p);
        t->layers.locate(p);
    }
    d.bake.layers.locate(d.bake.id);
    {
        SkyProgram& s = d.sky;
        const GLuint p = s.id;
        s.viewRotProj = loc(p, "u_viewRotProj");
        s.skyTop = loc(p, "u_skyTop");
        s.skyHorizon = loc(p, "u_skyHorizon");
        s.fogColour = loc(p, "u_fogColour");
        s.sunDir = loc(p, "u_sunDir");
        s.sunColour = loc(p, "u_sunColour");
        s.sunDisc = loc(p, "u_sunDisc");
        s.cloudCover = loc(p, "u_cloudCover");
        s.time = loc(p, "u_time");
    }
    {
        FireProgram& f = d.fire;
        const GLuint p = f.id;
        f.viewProj = loc(p, "u_viewProj");
        f.cameraRight = loc(p, "u_cameraRight");
        f.cameraUp = loc(p, "u_cameraUp");
        f.base = loc(p, "u_base");
        f.fire = loc(p, "u_fire");
        f.time = loc(p, "u_time");
    }
    for (UiProgram& u : d.ui) {
        u.toClip = loc(u.id, "u_toClip");
        u.image = loc(u.id, "u_image");
        u.font = loc(u.id, "u_font");
    }

    // The plain white texture behind every empty texture handle.
    {
        const std::uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &d.white);
        glBindTexture(GL_TEXTURE_2D, d.white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The font atlas: only its distance channel.
    {
        const eng::ImageData& img = r->fonts_->image();
        std::vector<std::uint8_t> a(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = img.pixels[i * 4 + 3];
        glGenTextures(1, &d.font);
        glBindTexture(GL_TEXTURE_2D, d.font);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, img.width, img.height, 0, GL_RED, GL_UNSIGNED_BYTE, a.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Fire: quads whose vertex shader animates them; each corner carries its particle's seed and phase.
    {
        std::vector<float> v;
        std::vector<std::uint16_t> idx;
        for (int i = 0; i < kFireParticles; ++i) {
            const float seed = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
            const float phase = static_cast<float>(i) / static_cast<float>(kFireParticles);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) v.insert(v.end(), {c[0], c[1], seed, phase});
            const auto b = static_cast<std::uint16_t>(i * 4);
            idx.insert(idx.end(), {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                                   static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)});
        }
        glGenVertexArrays(1, &d.fireVao);
        glBindVertexArray(d.fireVao);
        glGenBuffers(1, &d.fireVbo);
        glBindBuffer(GL_ARRAY_BUFFER, d.fireVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
        glGenBuffers(1, &d.fireIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.fireIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    }
    // A unit quad for the blob shadows.
    {
        const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &d.quadVao);
        glBindVertexArray(d.quadVao);
        glGenBuffers(1, &d.quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    }
    // The UI's stream buffer.
    {
        glGenVertexArrays(1, &d.uiVao);
        glBindVertexArray(d.uiVao);
        glGenBuffers(1, &d.uiVbo);
        glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
        const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, p0)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, p1)));
    }
    glBindVertexArray(0);
    // Anisotropic filtering sharpens roads and slopes seen at a grazing angle; on a software renderer it
    // costs several times a plain lookup, so it is left off there.
    if (!d.software && options.anisotropy > 1 &&
        (hasGlExtension("GL_EXT_texture_filter_anisotropic") || hasGlExtension("GL_ARB_texture_filter_anisotropic"))) {
        GLfloat maxA = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxA);
        d.anisotropy = std::min(options.anisotropy, maxA);
    }
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
        return nullptr;
    }
    return r;
}

// ---- Meshes ----

namespace {

// Sorts the triangles of a big mesh into a grid of chunks over x-z (small meshes stay one chunk).
std::vector<std::uint32_t> chunked(const eng::MeshData& m, std::vector<Chunk>& chunks) {
    const std::size_t tris = m.indices.size() / 3;
    eng::Bounds b{m.vertices.front().position, m.vertices.front().position};
    for (const eng::MeshVertex& v : m.vertices) {
        b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y), std::min(b.min.z, v.position.z)};
        b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y), std::max(b.max.z, v.position.z)};
    }
    const int n = tris <= kChunkTriangles ? 1 : std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tris) / kChunkTriangles))), 2, 8);
    const float sx = std::max(b.max.x - b.min.x, 1e-6f), sz = std::max(b.max.z - b.min.z, 1e-6f);
    std::vector<std::vector<std::uint32_t>> cells(static_cast<std::size_t>(n * n));
    for (std::size_t t = 0; t < tris; ++t) {
        const eng::Vec3 c = (m.vertices[m.indices[t * 3]].position + m.vertices[m.indices[t * 3 + 1]].position +
                             m.vertices[m.indices[t * 3 + 2]].position) / 3.0f;
        const int cx = std::clamp(static_cast<int>((c.x - b.min.x) / sx * static_cast<float>(n)), 0, n - 1);
        const int cz = std::clamp(static_cast<int>((c.z - b.min.z) / sz * static_cast<float>(n)), 0, n - 1);
        auto& cell = cells[static_cast<std::size_t>(cz * n + cx)];
        cell.insert(cell.end(), {m.indices[t * 3], m.indices[t * 3 + 1], m.indices[t * 3 + 2]});
    }
    std::vector<std::uint32_t> out;
    out.reserve(m.indices.size());
    chunks.clear();
    for (const auto& cell : cells) {
        if (cell.empty()) continue;
        Chunk ch;
        ch.first = static_cast<GLsizei>(out.size());
        ch.count = static_cast<GLsizei>(cell.size());
        ch.bounds = {m.vertices[cell[0]].position, m.vertices[cell[0]].position};
        for (std::uint32_t i : cell) {
            const eng::Vec3& p = m.vertices[i].position;
            ch.bounds.min = {std::min(ch.bounds.min.x, p.x), std::min(ch.bounds.min.y, p.y), std::min(ch.bounds.min.z, p.z)};
            ch.bounds.max = {std::max(ch.bounds.max.x, p.x), std::max(ch.bounds.max.y, p.y), std::max(ch.bounds.max.z, p.z)};
        }
        out.insert(out.end(), cell.begin(), cell.end());
        chunks.push_back(ch);
    }
    return out;
}

void fillMesh(MeshSlot& s, const eng::MeshData& m) {
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(eng::MeshVertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(eng::MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(eng::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(eng::MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(eng::MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(eng::MeshVertex, colour)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    const std::vector<std::uint32_t> indices = chunked(m, s.chunks);
    if (m.indexWidth() == eng::IndexWidth::Bits16) {
        std::vector<std::uint16_t> small(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(small.size() * 2), small.data(), GL_STATIC_DRAW);
        s.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        s.indexType = GL_UNSIGNED_INT;
    }
    glBindVertexArray(0);
    s.indexCount = static_cast<GLsizei>(indices.size());
    // The bounds of the vertices themselves, whatever the caller left in m.bounds.
    s.bounds = s.chunks.front().bounds;
    for (const Chunk& c : s.chunks) {
        s.bounds.min = {std::min(s.bounds.min.x, c.bounds.min.x), std::min(s.bounds.min.y, c.bounds.min.y), std::min(s.bounds.min.z, c.bounds.min.z)};
        s.bounds.max = {std::max(s.bounds.max.x, c.bounds.max.x), std::max(s.bounds.max.y, c.bounds.max.y), std::max(s.bounds.max.z, c.bounds.max.z)};
    }
}

bool meshUsable(const eng::MeshData& m, std::string& why) {
    if (m.vertices.empty() || m.indices.empty()) {
        why = "a mesh without triangles";
        return false;
    }
    if (!m.indicesValid()) {
        why = "a mesh whose indices are not whole triangles of its " + std::to_string(m.vertices.size()) + " vertices";
        return false;
    }
    return true;
}

}  // namespace

MeshHandle Renderer::uploadMesh(const eng::MeshData& m) {
    std::string why;
    if (!meshUsable(m, why)) {
        report("cannot upload " + why);
        return {};
    }
    Impl& d = *impl_;
    std::uint32_t index;
    if (!d.freeMeshes.empty()) {
        index = d.freeMeshes.back();
        d.freeMeshes.pop_back();
    } else {
        index = static_cast<std::uint32_t>(d.meshes.size());
        d.meshes.emplace_back();
    }
    MeshSlot& s = d.meshes[index];
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ibo);
    fillMesh(s, m);
    s.live = true;
    ++s.generation;
    return {index, s.generation};
}

bool Renderer::updateMesh(MeshHandle h, const eng::MeshData& m) {
    Impl& d = *impl_;
    if (!d.meshOf(h)) {
        report("update of a released mesh");
        return false;
    }
    std::string why;
    if (!meshUsable(m, why)) {
        report("cannot update to " + why);
        return false;
    }
    fillMesh(d.meshes[h.index], m);
    return true;
}

void Renderer::releaseMesh(MeshHandle h) {
    Impl& d = *impl_;
    if (!d.meshOf(h)) return;
    MeshSlot& s = d.meshes[h.index];
    glDeleteVertexArrays(1, &s.vao);
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ibo);
    s.vao = s.vbo = s.ibo = 0;
    s.chunks.clear();
    s.live = false;
    d.freeMeshes.push_back(h.index);
}

bool Renderer::valid(MeshHandle h) const { return impl_->meshOf(h) != nullptr; }

eng::Bounds Renderer::bounds(MeshHandle h) const {
    const MeshSlot* s = impl_->meshOf(h);
    return s ? s->bounds : eng::Bounds{};
}

// ---- Textures ----

namespace {

// The next mipmap level of a w x h image with `channels` bytes a texel: each texel the mean of the 2 x 2
// texels above it (an odd last row or column folds into its neighbour). Done here rather than by glGenerateMipmap,
// which on llvmpipe compiles a shader the first time it runs (a sixth of a second) and on GPUs may
// filter differently from one driver to the next.
std::vector<std::uint8_t> halve(const std::vector<std::uint8_t>& src, int w, int h, int channels, int& nw, int& nh) {
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * static_cast<std::size_t>(channels));
    for (int y = 0; y < nh; ++y) {
        const int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
            const int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
            for (int c = 0; c < channels; ++c) {
                auto at = [&](int xx, int yy) {
                    return static_cast<int>(src[(static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(xx)) *
                                                    static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]);
                };
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                dst[(static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) + static_cast<std::size_t>(x)) * static_cast<std::size_t>(channels) +
                    static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return dst;
}

void fillTexture(TextureSlot& s, const eng::ImageData& img, float anisotropy) {
    glBindTexture(GL_TEXTURE_2D, s.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const TextureOptions& o = s.options;
    const int channels = o.alphaOnly ? 1 : 4;
    std::vector<std::uint8_t> level;
    if (o.alphaOnly) {
        level.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
        for (std::size_t i = 0; i < level.size(); ++i) level[i] = img.pixels[i * 4 + 3];
        // Sampled as a colour, an alpha-only texture is white with its alpha.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, static_cast<GLenum>(GL_TEXTURE_SWIZZLE_R + i), swizzle[i]);
    } else {
        level = img.pixels;
    }
    const GLint internal = o.alphaOnly ? GL_R8 : GL_RGBA8;
    const GLenum format = o.alphaOnly ? GL_RED : GL_RGBA;
    int w = img.width, h = img.height, lod = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
    while (o.mipmaps && (w > 1 || h > 1)) {
        int nw, nh;
        level = halve(level, w, h, channels, nw, nh);
        w = nw;
        h = nh;
        glTexImage2D(GL_TEXTURE_2D, ++lod, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lod);
    const GLint wrap = o.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o.linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    o.mipmaps ? (o.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                              : (o.linear ? GL_LINEAR : GL_NEAREST));
    if (o.mipmaps && anisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    s.width = img.width;
    s.height = img.height;
}

}  // namespace

TextureHandle Renderer::uploadTexture(const eng::ImageData& img, const TextureOptions& options) {
    if (img.empty() || !img.valid()) {
        report("cannot upload an image of " + std::to_string(img.width) + " x " + std::to_string(img.height) +
               " with " + std::to_string(img.pixels.size()) + " bytes of pixels");
        return {};
    }
    Impl& d = *impl_;
    std::uint32_t index;
    if (!d.freeTextures.empty()) {
        index = d.freeTextures.back();
        d.freeTextures.pop_back();
    } else {
        index = static_cast<std::uint32_t>(d.textures.size());
        d.textures.emplace_back();
    }
    TextureSlot& s = d.textures[index];
    glGenTextures(1, &s.id);
    s.options = options;
    fillTexture(s, img, d.anisotropy);
    s.live = true;
    ++s.generation;
    return {index, s.generation};
}

bool Renderer::updateTexture(TextureHandle h, const eng::ImageData& img) {
    Impl& d = *impl_;
    if (!d.textureOf(h)) {
        report("update of a released texture");
        return false;
    }
    if (img.empty() || !img.valid()) {
        report("cannot update a texture to an image without pixels");
        return false;
    }
    fillTexture(d.textures[h.index], img, d.anisotropy);
    // A baked terrain that used the old pixels must be baked again.
    d.bakes.erase(std::remove_if(d.bakes.begin(), d.bakes.end(), [&](Bake& b) {
                      glDeleteFramebuffers(1, &b.fbo);
                      glDeleteTextures(1, &b.texture);
                      return true;
                  }),
                  d.bakes.end());
    return true;
}

void Renderer::releaseTexture(TextureHandle h) {
    Impl& d = *impl_;
    if (!d.textureOf(h)) return;
    TextureSlot& s = d.textures[h.index];
    glDeleteTextures(1, &s.id);
    s.id = 0;
    s.live = false;
    d.freeTextures.push_back(h.index);
}

bool Renderer::valid(TextureHandle h) const { return impl_->textureOf(h) != nullptr; }

void Renderer::textureSize(TextureHandle h, int& w, int& hgt) const {
    if (!h) {
        w = hgt = 1;
        return;
    }
    const TextureSlot* s = impl_->textureOf(h);
    w = s ? s->width : 0;
    hgt = s ? s->height : 0;
}

// ---- Drawing ----

namespace {

void setLighting(const Lighting& l, const CameraView& c, const eng::Vec3& sun) {
    glUniform3f(l.cameraPos, c.position.x, c.position.y, c.position.z);
    glUniform3f(l.sunDir, sun.x, sun.y, sun.z);
    setColour3(l.sunColour, c.sunColour);
    setColour3(l.ambientSky, c.ambientSky);
    setColour3(l.ambientGround, c.ambientGround);
    setColour3(l.fogColour, c.fogColour);
    const float span = std::max(c.fogEnd - c.fogStart, 0.001f);
    glUniform2f(l.fogRange, c.fogStart, 1.0f / span);
}

// Draws the chunks of s that are in view (merging neighbours into one call); returns the triangles sent.
std::size_t drawChunks(const MeshSlot& s, const Mat4& model, const Frustum& frustum, const eng::Vec3& eye, float farthest,
                       int& calls) {
    const GLsizei indexSize = s.indexType == GL_UNSIGNED_SHORT ? 2 : 4;
    std::size_t tris = 0;
    GLsizei runFirst = 0, runCount = 0;
    auto flush = [&] {
        if (runCount == 0) return;
        glDrawElements(GL_TRIANGLES, runCount, s.indexType,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(runFirst) * static_cast<std::uintptr_t>(indexSize)));
        ++calls;
        tris += static_cast<std::size_t>(runCount / 3);
        runCount = 0;
    };
    for (const Chunk& c : s.chunks) {
        bool visible = true;
        if (s.chunks.size() > 1) {
            eng::Vec3 centre;
            float radius;
            worldSphere(model, c.bounds, centre, radius);
            visible = frustum.sphereVisible(centre, radius) && (centre - eye).length() - radius <= farthest;
        }
        if (!visible) {
            flush();
            continue;
        }
        if (runCount > 0 && runFirst + runCount == c.first) {
            runCount += c.count;
        } else {
            flush();
            runFirst = c.first;
            runCount = c.count;
        }
    }
    flush();
    return tris;
}

void setLayers(const Layers& l, const float tile[16], const float mask[4], const float smooth[4], const float splat[4]) {
    glUniform1i(l.splat, 4);
    for (int i = 0; i < 4; ++i) glUniform1i(l.layer[i], i);
    glUniform4fv(l.splatTransform, 1, splat);
    glUniform4fv(l.layerTile, 4, tile);
    glUniform4fv(l.layerMask, 1, mask);
    glUniform4fv(l.layerSmooth, 1, smooth);
}

}  // namespace

void Renderer::drawFrame(const DrawList& list, int width, int height) {
    Impl& d = *impl_;
    stats_ = {};
    ++d.frame;

    auto staleOnce = [&](std::uint64_t key, std::string_view what) {
        ++stats_.skipped;
        if (d.reported.insert(key).second) report(what);
    };
    auto textureId = [&](TextureHandle h, std::uint64_t kind, GLuint& id) -> bool {
        if (!h) {
            id = d.white;
            return true;
        }
        const TextureSlot* t = d.textureOf(h);
        if (!t) {
            staleOnce((kind << 60) | (std::uint64_t{h.index} << 32) | h.generation, "a draw with a released texture is skipped");
            return false;
        }
        id = t->id;
        return true;
    };

    // Terrain layers for this frame: textures, tiling, weights. Resolved first, because a baked terrain
    // must be (re)baked into its own framebuffer before the frame's drawing starts.
    struct TerrainSetup {
        const TerrainDraw* draw;
        const MeshSlot* mesh;
        GLuint textures[5];  // layers 0..3, splat
        float tile[16], mask[4], smooth[4], splat[4];
        GLuint baked = 0;
    };
    std::vector<TerrainSetup> terrains;
    if (list.draw3d) {
        for (const TerrainDraw& t : list.terrains) {
            TerrainSetup ts{};
            ts.draw = &t;
            ts.mesh = d.meshOf(t.mesh);
            if (!ts.mesh) {
                staleOnce((std::uint64_t{2} << 60) | (std::uint64_t{t.mesh.index} << 32) | t.mesh.generation,
                          "a terrain draw without a live mesh is skipped");
                continue;
            }
            const int n = std::clamp(t.layerCount, 0, 4);
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i) {
                const TerrainLayer& l = t.layers[static_cast<std::size_t>(i)];
                if (i < n) {
                    ok = textureId(l.texture, 2, ts.textures[i]);
                    const float sx = std::fabs(l.tileSize.x) > 1e-4f ? l.tileSize.x : 1e-4f;
                    const float sz = std::fabs(l.tileSize.y) > 1e-4f ? l.tileSize.y : 1e-4f;
                    ts.tile[i * 4] = 1.0f / sx;
                    ts.tile[i * 4 + 1] = 1.0f / sz;
                    ts.tile[i * 4 + 2] = l.tileOffset.x / sx;
                    ts.tile[i * 4 + 3] = l.tileOffset.y / sz;
                    ts.mask[i] = 1;
                    ts.smooth[i] = std::clamp(l.smoothness, 0.0f, 1.0f);
                } else {
                    ts.textures[i] = d.white;
                    ts.tile[i * 4] = ts.tile[i * 4 + 1] = 1;
                }
            }
            if (n == 0) ts.mask[0] = 1;  // no layers: white, lit
            if (ok) ok = textureId(t.splat, 2, ts.textures[4]);
            if (!ok) continue;
            splatTransform(ts.mesh->bounds, ts.splat);
            if (d.bakeTerrain) ts.baked = bakeTerrain(ts.draw->mesh, ts.textures, ts.tile, ts.mask, ts.smooth, ts.splat);
            terrains.push_back(ts);
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    const Colour clear = list.draw3d ? list.camera.fogColour : list.clearColour;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (list.draw3d) {
        const CameraView& cam = list.camera;
        const Mat4 viewProj = cam.projection * cam.view;
        const Frustum frustum(viewProj);
        eng::Vec3 sun = cam.sunDirection.normalized();
        if (sun.length() < 0.5f) sun = {0, 1, 0};
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_BLEND);

        // pass: 0 every draw, 1 only ground draws, 2 all but ground draws.
        auto drawMeshes = [&](const std::vector<MeshDraw>& draws, bool backToFront, int pass) {
            if (draws.empty()) return;
            // Only what is in view and nearer than the end of the fog (beyond it all is fog colour).
            // Opaque front to back, so the depth test rejects hidden pixels early; transparent back to front.
            d.order.clear();
            d.distance.resize(draws.size());
            for (std::size_t i = 0; i < draws.size(); ++i) {
                if ((pass == 1 && !draws[i].ground) || (pass == 2 && draws[i].ground)) continue;
                const MeshSlot* s = d.meshOf(draws[i].mesh);
                if (!s) {
                    staleOnce((std::uint64_t{1} << 60) | (std::uint64_t{draws[i].mesh.index} << 32) | draws[i].mesh.generation,
                              draws[i].mesh ? "a draw with a released mesh is skipped" : "a draw without a mesh is skipped");
                    continue;
                }
                eng::Vec3 c;
                float r;
                worldSphere(draws[i].model, s->bounds, c, r);
                const float dist = (c - cam.position).length();
                const float farthest = draws[i].cullDistance > 0 ? std::min(draws[i].cullDistance, cam.fogEnd) : cam.fogEnd;
                if (!frustum.sphereVisible(c, r) || dist - r > farthest) {
                    ++stats_.culled;
                    continue;
                }
                d.distance[i] = dist;
                d.order.push_back(i);
            }
            std::stable_sort(d.order.begin(), d.order.end(), [&](std::size_t a, std::size_t b) {
                return backToFront ? d.distance[a] > d.distance[b] : d.distance[a] < d.distance[b];
            });
            const MeshProgram* current = nullptr;
            bool prepared[3] = {false, false, false};
            glActiveTexture(GL_TEXTURE0);
            for (std::size_t i : d.order) {
                const MeshDraw& m = draws[i];
                const MeshSlot& s = *d.meshOf(m.mesh);
                GLuint tex;
                if (!textureId(m.texture, 0, tex)) continue;
                const int kind = m.shading == Shading::Water ? 2 : (m.texture ? 1 : 0);
                const MeshProgram& p = kind == 2 ? d.water : (kind == 1 ? d.mesh : d.meshPlain);
                if (current != &p) {
                    current = &p;
                    glUseProgram(p.id);
                    if (!prepared[kind]) {
                        prepared[kind] = true;
                        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
                        glUniform1i(p.texture, 0);
                        setColour3(p.skyHorizon, cam.skyHorizon);
                        setLighting(p.light, cam, sun);
                    }
                }
                glBindTexture(GL_TEXTURE_2D, tex);
                float nm[9];
                normalMatrix(m.model, nm);
                glUniformMatrix4fv(p.model, 1, GL_FALSE, m.model.m);
                glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm);
                glUniform4f(p.uvTransform, m.uvScale.x, m.uvScale.y, m.uvOffset.x, m.uvOffset.y);
                glUniform1i(p.lit, m.shading == Shading::Lit ? 1 : 0);
                setColour4(p.tint, m.tint);
                glUniform1f(p.smoothness, m.smoothness);
                setColour4(p.emissive, m.emissive);
                glBindVertexArray(s.vao);
                stats_.triangles += drawChunks(s, m.model, frustum, cam.position, cam.fogEnd, stats_.drawCalls);
            }
        };

        drawMeshes(list.opaque, false, 1);

        for (const TerrainSetup& ts : terrains) {
            const TerrainProgram& p = ts.baked ? d.terrainBaked : d.terrain;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
            setLighting(p.light, cam, sun);
            if (ts.baked) {
                glActiveTexture(GL_TEXTURE5);
                glBindTexture(GL_TEXTURE_2D, ts.baked);
                glUniform1i(p.baked, 5);
                glUniform4fv(p.splatTransform, 1, ts.splat);
            } else {
                for (int i = 0; i < 5; ++i) {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
                    glBindTexture(GL_TEXTURE_2D, ts.textures[i]);
                }
                setLayers(p.layers, ts.tile, ts.mask, ts.smooth, ts.splat);
            }
            float nm[9];
            normalMatrix(ts.draw->model, nm);
            glUniformMatrix4fv(p.model, 1, GL_FALSE, ts.draw->model.m);
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm);
            setColour4(p.tint, ts.draw->tint);
            glBindVertexArray(ts.mesh->vao);
            stats_.triangles += drawChunks(*ts.mesh, ts.draw->model, frustum, cam.position, cam.fogEnd, stats_.drawCalls);
            glActiveTexture(GL_TEXTURE0);
        }

        if (!list.shadows.empty()) {
            // Laid just above the ground, darkening what is drawn there (dst * (1 - a)), fading in the fog.
            // Drawn before the objects that cast them, so a generous depth offset can keep a flat shadow
            // on a road that curves under it without ever darkening the truck above it.
            const ShadowProgram& p = d.shadow;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-4, -256);
            glBindVertexArray(d.quadVao);
            const float span = std::max(cam.fogEnd - cam.fogStart, 0.001f);
            for (const BlobShadow& b : list.shadows) {
                const float reach = std::max(b.halfSize.x, b.halfSize.y);
                if (reach <= 0 || b.strength <= 0 || !frustum.sphereVisible(b.position, reach)) continue;
                eng::Vec3 up = b.normal.normalized();
                if (up.length() < 0.5f) up = {0, 1, 0};
                eng::Vec3 along = (b.forward - up * b.forward.dot(up)).normalized();
                if (along.length() < 0.5f)  // forward along the normal: any direction on the ground will do
                    along = up.cross(std::fabs(up.x) < 0.9f ? eng::Vec3{1, 0, 0} : eng::Vec3{0, 0, 1}).normalized();
                const eng::Vec3 across = up.cross(along);
                const eng::Vec3 c = b.position + up * 0.12f;
                const float fog = std::clamp(((c - cam.position).length() - cam.fogStart) / span, 0.0f, 1.0f);
                glUniform3f(p.centre, c.x, c.y, c.z);
                glUniform3f(p.axisX, across.x * b.halfSize.x, across.y * b.halfSize.x, across.z * b.halfSize.x);
                glUniform3f(p.axisZ, along.x * b.halfSize.y, along.y * b.halfSize.y, along.z * b.halfSize.y);
                glUniform1f(p.strength, std::clamp(b.strength, 0.0f, 1.0f) * (1.0f - fog));
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                ++stats_.drawCalls;
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
        }

        // Then everything standing on the ground, over its shadow.
        drawMeshes(list.opaque, false, 2);

        if (list.sky.dome) {
            const MeshSlot* s = d.meshOf(list.sky.dome);
            if (!s) {
                staleOnce((std::uint64_t{3} << 60) | (std::uint64_t{list.sky.dome.index} << 32) | list.sky.dome.generation,
                          "the sky's dome mesh is released; no sky is drawn");
            } else {
                Mat4 viewRot = cam.view;
                viewRot.m[12] = viewRot.m[13] = viewRot.m[14] = 0;
                const Mat4 vrp = cam.projection * viewRot;
                const SkyProgram& p = d.sky;
                glUseProgram(p.id);
                glUniformMatrix4fv(p.viewRotProj, 1, GL_FALSE, vrp.m);
                setColour3(p.skyTop, cam.skyTop);
                setColour3(p.skyHorizon, cam.skyHorizon);
                setColour3(p.fogColour, cam.fogColour);
                glUniform3f(p.sunDir, sun.x, sun.y, sun.z);
                setColour3(p.sunColour, cam.sunColour);
                glUniform1f(p.sunDisc, list.sky.sunDisc ? 1.0f : 0.0f);
                glUniform1f(p.cloudCover, std::clamp(list.sky.cloudCover, 0.0f, 1.0f));
                glUniform1f(p.time, static_cast<float>(std::fmod(list.time, 100000.0)));
                glDisable(GL_CULL_FACE);
                glDepthMask(GL_FALSE);
                glBindVertexArray(s->vao);
                glDrawElements(GL_TRIANGLES, s->indexCount, s->indexType, nullptr);
                glDepthMask(GL_TRUE);
                glEnable(GL_CULL_FACE);
                ++stats_.drawCalls;
            }
        }

        if (!list.transparent.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            drawMeshes(list.transparent, true, 0);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }

        if (!list.fires.empty()) {
            const FireProgram& p = d.fire;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
            glUniform3f(p.cameraRight, cam.view.at(0, 0), cam.view.at(0, 1), cam.view.at(0, 2));
            glUniform3f(p.cameraUp, cam.view.at(1, 0), cam.view.at(1, 1), cam.view.at(1, 2));
            glUniform1f(p.time, static_cast<float>(std::fmod(list.time, 10000.0)));
            // Premultiplied: flames glow over the scene but pile up to their own colour, not to white.
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glBindVertexArray(d.fireVao);
            for (const FireDraw& f : list.fires) {
                if (f.intensity <= 0 || !frustum.sphereVisible(f.position, f.radius + f.height)) continue;
                glUniform3f(p.base, f.position.x, f.position.y, f.position.z);
                glUniform4f(p.fire, f.radius, f.height, std::min(f.intensity, 1.0f), f.seed);
                glDrawElements(GL_TRIANGLES, kFireParticles * 6, GL_UNSIGNED_SHORT, nullptr);
                ++stats_.drawCalls;
            }
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    }

    drawUi(list.ui, width, height);
    glBindVertexArray(0);
}

std::uint32_t Renderer::bakeTerrain(MeshHandle mesh, const std::uint32_t textures[5], const float tile[16], const float mask[4],
                             const float smooth[4], const float splat[4]) {
    Impl& d = *impl_;
    std::vector<float> key;
    key.push_back(static_cast<float>(mesh.index));
    key.push_back(static_cast<float>(mesh.generation));
    for (int i = 0; i < 5; ++i) key.push_back(static_cast<float>(textures[i]));
    key.insert(key.end(), tile, tile + 16);
    key.insert(key.end(), mask, mask + 4);
    key.insert(key.end(), smooth, smooth + 4);
    key.insert(key.end(), splat, splat + 4);
    for (Bake& b : d.bakes)
        if (b.key == key) {
            b.lastUsed = d.frame;
            return b.texture;
        }
    const MeshSlot* s = d.meshOf(mesh);
    if (!s) return 0;
    // Reuse the least recently used bake's storage once there are enough of them.
    Bake* b = nullptr;
    if (d.bakes.size() < kMaxBakes) {
        d.bakes.emplace_back();
        b = &d.bakes.back();
        glGenTextures(1, &b->texture);
        glBindTexture(GL_TEXTURE_2D, b->texture);
        int levels = 0;
        for (int size = d.bakeSize; size >= 1; size /= 2) {
            glTexImage2D(GL_TEXTURE_2D, levels++, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            if (size == 1) break;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glGenFramebuffers(1, &b->fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, b->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b->texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &b->fbo);
            glDeleteTextures(1, &b->texture);
            d.bakes.pop_back();
            report("cannot bake the terrain's layers; drawing them per pixel");
            d.bakeTerrain = false;
            return 0;
        }
    } else {
        b = &*std::min_element(d.bakes.begin(), d.bakes.end(), [](const Bake& x, const Bake& y) { return x.lastUsed < y.lastUsed; });
    }
    b->key = std::move(key);
    b->lastUsed = d.frame;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(d.bake.id);
    for (int i = 0; i < 5; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textures[i]);
    }
    setLayers(d.bake.layers, tile, mask, smooth, splat);
    glBindVertexArray(s->vao);
    glBindFramebuffer(GL_FRAMEBUFFER, b->fbo);
    // Every mipmap level is baked from the layers themselves (which pick their own coarser levels), so
    // no mipmap generation, and no shader compiled for it, is needed.
    int level = 0;
    for (int size = d.bakeSize; size >= 1; size /= 2, ++level) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b->texture, level);
        glViewport(0, 0, size, size);
        glDrawElements(GL_TRIANGLES, s->indexCount, s->indexType, nullptr);
        if (size == 1) break;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats_.terrainBakes;
    return b->texture;
}

// ---- The interface ----

namespace {

struct UiBuilder {
    std::vector<UiVertex>& out;

    void quad(const eng::Vec2 pos[4], const eng::Vec2 uv[4], const Colour& c, const float p0[4][4], const float p1[4]) {
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k : order) {
            UiVertex v{};
            v.x = pos[k].x;
            v.y = pos[k].y;
            v.u = uv[k].x;
            v.v = uv[k].y;
            v.r = toByte(c.r);
            v.g = toByte(c.g);
            v.b = toByte(c.b);
            v.a = toByte(c.a);
            for (int i = 0; i < 4; ++i) {
                v.p0[i] = p0[k][i];
                v.p1[i] = p1[i];
            }
            out.push_back(v);
        }
    }

    // A rounded rectangle, or only its outline band.
    void roundedRect(const UiRect& r, const Colour& c, float radius, float softness, bool outline, float width) {
        if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
        const float hx = r.w * 0.5f, hy = r.h * 0.5f;
        const float m = softness + 2;  // room for the soft or anti-aliased edge
        const float cx = r.x + hx, cy = r.y + hy;
        const eng::Vec2 pos[4] = {{cx - hx - m, cy - hy - m}, {cx + hx + m, cy - hy - m}, {cx + hx + m, cy + hy + m}, {cx - hx - m, cy + hy + m}};
        const eng::Vec2 uv[4] = {};
        float p0[4][4];
        for (int k = 0; k < 4; ++k) {
            p0[k][0] = pos[k].x - cx;
            p0[k][1] = pos[k].y - cy;
            p0[k][2] = hx;
            p0[k][3] = hy;
        }
        const float p1[4] = {outline ? 1.0f : 0.0f, std::clamp(radius, 0.0f, std::min(hx, hy)), softness, width};
        quad(pos, uv, c, p0, p1);
    }
};

}  // namespace

void Renderer::drawUi(const std::vector<UiCommand>& commands, int width, int height) {
    Impl& d = *impl_;
    if (commands.empty()) return;
    d.uiVertices.clear();
    d.uiBatches.clear();
    UiBuilder b{d.uiVertices};
    int batchKind = -1;
    GLuint batchTexture = 0;
    std::size_t batchStart = 0;
    // Consecutive elements of one kind (and, for images, one texture) draw in one call.
    auto need = [&](int kind, GLuint tex) {
        if (kind == batchKind && tex == batchTexture) return;
        if (d.uiVertices.size() > batchStart)
            d.uiBatches.push_back({static_cast<GLint>(batchStart), static_cast<GLsizei>(d.uiVertices.size() - batchStart), batchKind, batchTexture});
        batchStart = d.uiVertices.size();
        batchKind = kind;
        batchTexture = tex;
    };
    const float zero[4][4] = {};

    for (const UiCommand& cmd : commands) {
        if (const auto* p = std::get_if<UiPanel>(&cmd)) {
            need(kUiShape, 0);
            b.roundedRect(p->rect, p->colour, p->cornerRadius, std::max(p->softness, 0.0f), false, 0);
            if (p->outlineWidth > 0 && p->outlineColour.a > 0)
                b.roundedRect(p->rect, p->outlineColour, p->cornerRadius, 0, true, p->outlineWidth);
        } else if (const auto* img = std::get_if<UiImage>(&cmd)) {
            const UiRect& r = img->rect;
            if (r.w <= 0 || r.h <= 0 || img->colour.a <= 0) continue;
            GLuint tex = d.white;
            int tw = 1, th = 1;
            if (img->texture) {
                const TextureSlot* t = d.textureOf(img->texture);
                if (!t) {
                    ++stats_.skipped;
                    if (d.reported.insert((std::uint64_t{4} << 60) | (std::uint64_t{img->texture.index} << 32) | img->texture.generation).second)
                        report("a UI image with a released texture is skipped");
                    continue;
                }
                tex = t->id;
                tw = t->width;
                th = t->height;
            }
            const float amount = std::clamp(img->fillAmount, 0.0f, 1.0f);
            if (img->fill != FillMethod::None && amount <= 0) continue;
            need(img->fill != FillMethod::None ? kUiFill : kUiImage, tex);
            const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
            const float ang = img->rotationDegrees * eng::kDegToRad;
            const float cs = std::cos(ang), sn = std::sin(ang);
            auto place = [&](float x, float y) {
                const float dx = x - cx, dy = y - cy;
                return eng::Vec2{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
            };
            const UiRect& uv = img->uv;
            if (img->fill != FillMethod::None || img->sliceBorder <= 0) {
                const eng::Vec2 pos[4] = {place(r.x, r.y), place(r.x + r.w, r.y), place(r.x + r.w, r.y + r.h), place(r.x, r.y + r.h)};
                const eng::Vec2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
                const float method = static_cast<float>(img->fill);
                const float p0[4][4] = {{0, 0, amount, method}, {1, 0, amount, method}, {1, 1, amount, method}, {0, 1, amount, method}};
                const float p1[4] = {0, static_cast<float>(img->fillOrigin), img->fillClockwise ? 1.0f : 0.0f, 0};
                b.quad(pos, uvs, img->colour, p0, p1);
            } else {
                // Nine-slice: corners keep their size, edges stretch one way, the middle both.
                const float bx = std::min(img->sliceBorder * img->sliceScale, r.w * 0.5f);
                const float by = std::min(img->sliceBorder * img->sliceScale, r.h * 0.5f);
                const float ux = img->sliceBorder / static_cast<float>(tw) * (uv.w >= 0 ? 1.0f : -1.0f);
                const float uy = img->sliceBorder / static_cast<float>(th) * (uv.h >= 0 ? 1.0f : -1.0f);
                const float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w};
                const float ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
                const float us[4] = {uv.x, uv.x + ux, uv.x + uv.w - ux, uv.x + uv.w};
                const float vs[4] = {uv.y, uv.y + uy, uv.y + uv.h - uy, uv.y + uv.h};
                const float p1[4] = {0, 0, 0, 0};
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i) {
                        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                        const eng::Vec2 pos[4] = {place(xs[i], ys[j]), place(xs[i + 1], ys[j]), place(xs[i + 1], ys[j + 1]), place(xs[i], ys[j + 1])};
                        const eng::Vec2 uvs[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
                        b.quad(pos, uvs, img->colour, zero, p1);
                    }
            }
        } else if (const auto* t = std::get_if<UiText>(&cmd)) {
            if (t->text.empty() || t->size <= 0) continue;
            need(kUiText, 0);
            const TextLayout layout = fonts_->layout(t->text, t->rect, t->size, t->face, t->align, t->valign, t->wrap, t->lineSpacing);
            // Distance-field units per reference pixel at this size.
            const float perPixel = fonts_->bakePixels() / t->size * 127.0f / (fonts_->spread() * 255.0f);
            const float outline = t->outlineWidth > 0 && t->outlineColour.a > 0 ? std::min(t->outlineWidth * perPixel, 0.45f) : 0.0f;
            auto emit = [&](float dx, float dy, const Colour& c, float shift, float soft) {
                const float p1[4] = {2, shift, soft, 0};
                for (const PositionedGlyph& g : layout.glyphs) {
                    const eng::Vec2 pos[4] = {{g.x0 + dx, g.y0 + dy}, {g.x1 + dx, g.y0 + dy}, {g.x1 + dx, g.y1 + dy}, {g.x0 + dx, g.y1 + dy}};
                    const eng::Vec2 uvs[4] = {{g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}, {g.u0, g.v1}};
                    b.quad(pos, uvs, c, zero, p1);
                }
            };
            if (t->shadowColour.a > 0) emit(t->shadowOffset.x, t->shadowOffset.y, t->shadowColour, outline, 0.05f);
            if (outline > 0) emit(0, 0, t->outlineColour, outline, 0);
            emit(0, 0, t->colour, 0, 0);
        }
    }
    need(-1, 0);
    if (d.uiBatches.empty()) return;

    const UiViewport vp = uiViewport(width, height);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const UiProgram& u : d.ui) {
        glUseProgram(u.id);
        glUniform4f(u.toClip, 2 * vp.scale / w, -2 * vp.scale / h, 2 * vp.offsetX / w - 1, 1 - 2 * vp.offsetY / h);
        glUniform1i(u.image, 0);
        glUniform1i(u.font, 1);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.font);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(d.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
    const std::size_t bytes = d.uiVertices.size() * sizeof(UiVertex);
    if (bytes > d.uiCapacity) d.uiCapacity = std::max<std::size_t>(bytes + bytes / 2, 64 * 1024);
    // Orphan the old storage so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.uiVertices.data());
    int bound = -1;
    for (const Impl::UiBatch& batch : d.uiBatches) {
        if (batch.kind != bound) {
            bound = batch.kind;
            glUseProgram(d.ui[batch.kind].id);
        }
        if (batch.texture) glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
        ++stats_.drawCalls;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

eng::ImageData Renderer::readPixels(int width, int height) const {
    eng::ImageData img(width, height);
    if (img.empty()) return img;
    std::vector<std::uint8_t> raw(img.pixels.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // OpenGL's rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row, img.pixels.data() + static_cast<std::size_t>(y) * row);
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

bool writePng(const std::string& path, const eng::ImageData& image, std::string& error) {
    if (image.empty() || !image.valid()) {
        error = "no image to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace sdlgl
