// Set-up of the renderer: its programs (compiled and linked, uniforms located) and the textures and
// buffers that never change (the white texture, the font, the fire's particles, the shadow quad, the UI's
// stream buffer).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "backends/sdl_gl/render_context.hpp"
#include "backends/sdl_gl/shaders.hpp"

namespace sdlgl::detail {

namespace {

// Compiles one stage and returns its shader name, which the caller must delete. On failure it
// returns 0, puts GL's info log in error and has already deleted the shader; on success error is
// left alone.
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
        // GL's reported length counts the closing null, so 40 characters of log give 41. The floor
        // of 1 keeps the buffer non-empty when the driver has no log to offer.
        std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two stage bodies, each put behind the same header, which gles selects.
// Returns 0 on failure with the program's name and the failing step in error, and leaves no shader
// or program behind, so a caller needs to check only the result.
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
        // The vertex shader is not attached to a program yet, so nothing else would free it on
        // this path.
        glDeleteShader(v);
        error = std::string("the ") + name + " fragment shader does not compile: " + why;
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL keeps it until the program lets go. The link
    // result is unaffected, and deleting the program later, as the failure path below does, frees
    // both shaders too.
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

}  // namespace

// Gives -1 for a name that is not an active uniform of p, such as one the GLSL compiler dropped as
// unused. GL ignores uniform values sent to -1, so programs that use different subsets of the
// uniforms can share one struct.
GLint loc(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

// Locations belong to one linked program, so each program that is lit holds its own Lighting and
// fills it here after linking.
void Lighting::locate(GLuint p) {
    cameraPos = loc(p, "u_cameraPos");
    sunDir = loc(p, "u_sunDir");
    sunColour = loc(p, "u_sunColour");
    ambientSky = loc(p, "u_ambientSky");
    ambientGround = loc(p, "u_ambientGround");
    fogColour = loc(p, "u_fogColour");
    fogRange = loc(p, "u_fogRange");
}

// Finds the splat and layer uniforms for both terrain programs and the bake program. The four
// layer textures are separate uniforms, so they are looked up by name one at a time.
void Layers::locate(GLuint p) {
    splat = loc(p, "u_splat");
    splatTransform = loc(p, "u_splatTransform");
    const char* names[4] = {"u_layer0", "u_layer1", "u_layer2", "u_layer3"};
    for (int i = 0; i < 4; ++i) layer[i] = loc(p, names[i]);
    layerTile = loc(p, "u_layerTile");
    layerMask = loc(p, "u_layerMask");
    layerSmooth = loc(p, "u_layerSmooth");
}

// Reads id, so the program must be linked and stored first. It serves the mesh, plain mesh and
// water programs, and a uniform one of them lacks simply stays at -1.
void MeshProgram::locate() {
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

namespace {

// One row of a build table. id points at the field that receives the linked program, so a single
// loop can fill program structs of different types.
struct Source {
    GLuint* id;
    const char* name;
    const char* vs;
    const char* fs;
};

}  // namespace

// Links the interface's programs and then finds their uniforms. Stops at the first failure with
// the reason in error; programs linked before it keep their ids in d, as nothing is deleted here.
bool buildUiPrograms(Renderer::Impl& d, std::string& error) {
    const Source sources[] = {
        {&d.ui[kUiShape].id, "ui shape", shaders::kUiVertex, shaders::kUiShapeFragment},
        {&d.ui[kUiText].id, "ui text", shaders::kUiVertex, shaders::kUiTextFragment},
        {&d.ui[kUiImage].id, "ui image", shaders::kUiVertex, shaders::kUiImageFragment},
        {&d.ui[kUiFill].id, "ui fill", shaders::kUiVertex, shaders::kUiFillFragment},
    };
    for (const Source& s : sources) {
        *s.id = linkProgram(s.name, d.gles, s.vs, s.fs, error);
        if (!*s.id) return false;
    }
    for (UiProgram& u : d.ui) {
        u.toClip = loc(u.id, "u_toClip");
        u.image = loc(u.id, "u_image");
        u.font = loc(u.id, "u_font");
    }
    return true;
}

// The same scheme for the 3D scene: link every row, then locate. On failure it returns before any
// uniform is looked up, so the locations in d mean something only after a true result.
bool buildScenePrograms(Renderer::Impl& d, std::string& error) {
    const bool gles = d.gles;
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
        {&d.upscale.id, "upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment},
    };
    for (const Source& s : sources) {
        *s.id = linkProgram(s.name, gles, s.vs, s.fs, error);
        if (!*s.id) return false;
    }
    d.mesh.locate();
    d.meshPlain.locate();
    d.water.locate();
    d.shadow.viewProj = loc(d.shadow.id, "u_viewProj");
    d.shadow.centre = loc(d.shadow.id, "u_centre");
    d.shadow.axisX = loc(d.shadow.id, "u_axisX");
    d.shadow.axisZ = loc(d.shadow.id, "u_axisZ");
    d.shadow.strength = loc(d.shadow.id, "u_strength");
    // Both programs share a vertex shader and a struct type but were linked separately, so their
    // locations may differ and each is asked on its own.
    for (TerrainProgram* t : {&d.terrain, &d.terrainBaked}) {
        const GLuint p = t->id;
        t->model = loc(p, "u_model");
        t->viewProj = loc(p, "u_viewProj");
        t->normalMatrix = loc(p, "u_normalMatrix");
        t->tint = loc(p, "u_tint");
        t->baked = loc(p, "u_baked");
        // Layers::locate looks up the same uniform again below, so this field and the one in
        // layers hold the same location. Setting either sets both.
        t->splatTransform = loc(p, "u_splatTransform");
        t->light.locate(p);
        t->layers.locate(p);
    }
    // Only the layer uniforms are looked up for the bake program; no lighting or fog locations are
    // kept for it.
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
    d.upscale.scene = loc(d.upscale.id, "u_scene");
    return true;
}

// Needs a current GL context and a baked d.fonts that still holds its image. Meant to run once: it
// overwrites the GL names in d without freeing old ones, and it empties the font image.
void buildFixedBuffers(Renderer::Impl& d) {
    // The plain white texture behind every empty texture handle.
    {
        // White is the neutral value of a multiplication: a draw without a texture comes out as
        // its tint times its vertex colours.
        const std::uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &d.white);
        glBindTexture(GL_TEXTURE_2D, d.white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The font atlas: only its distance channel.
    {
        const eng::ImageData& img = d.fonts->image();
        std::vector<std::uint8_t> a(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
        // The atlas has four bytes a texel with alpha last, so texel 2 is read from byte 2 * 4 + 3
        // = 11.
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = img.pixels[i * 4 + 3];
        glGenTextures(1, &d.font);
        glBindTexture(GL_TEXTURE_2D, d.font);
        // Rows are packed at one byte a texel. With GL's default alignment of 4, a 510-texel row
        // would be read as 512 bytes, which skews the glyphs and runs past the end of the array.
        // The setting stays in force after this function.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, img.width, img.height, 0, GL_RED, GL_UNSIGNED_BYTE, a.data());
        // No mipmaps are uploaded, and GL's default minifying filter would need them. Linear
        // filtering also blends neighbouring distances, which keeps outlines smooth when scaled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // glTexImage2D has copied the pixels by the time it returns, so the drop must come after
        // it.
        d.fonts->dropImage();
    }
    // Fire: quads whose vertex shader animates them; each corner carries its particle's seed and phase.
    {
        std::vector<float> v;
        std::vector<std::uint16_t> idx;
        for (int i = 0; i < kFireParticles; ++i) {
            // Steps of the golden ratio's fraction spread the seeds over 0..1 without clumping:
            // particles 1, 2 and 3 get about 0.618, 0.236 and 0.854.
            const float seed = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
            const float phase = static_cast<float>(i) / static_cast<float>(kFireParticles);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) v.insert(v.end(), {c[0], c[1], seed, phase});
            // Four vertices a particle with 16-bit indices: kFireParticles must stay below 16384,
            // or the indices run out of range.
            const auto b = static_cast<std::uint16_t>(i * 4);
            // Two triangles that share a diagonal: particle 1 has b = 4 and gives 4, 5, 6 and 4,
            // 6, 7.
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
        // The vertex array records this binding, so fireVao must be bound here, and binding it
        // again brings the indices along.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.fireIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    }
    // A unit quad for the blob shadows.
    {
        // Corners run in zigzag order, so the four vertices form a triangle strip without an index
        // buffer; the fire's corners go round the edge instead.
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
        // Only the layout is set here and no storage is allocated. Each attribute remembers uiVbo,
        // so vertices must be streamed into this same buffer.
        glGenVertexArrays(1, &d.uiVao);
        glBindVertexArray(d.uiVao);
        glGenBuffers(1, &d.uiVbo);
        glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
        const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        glEnableVertexAttribArray(0);
        // Offsets and stride follow UiVertex, but the component counts and types are written out
        // by hand and must be changed along with its fields.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        // Colour bytes are normalised on the way in: 255 reaches the shader as 1.0 and 128 as
        // about 0.5.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, p0)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, p1)));
    }
    // Unbinds the UI's vertex array so that later attribute or index buffer calls cannot alter it
    // by accident.
    glBindVertexArray(0);
}

}  // namespace sdlgl::detail
