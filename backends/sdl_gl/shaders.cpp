#include "backends/sdl_gl/shaders.hpp"

namespace sdlgl::shaders {

// The text must be the very start of a stage's source, because GLSL accepts nothing but white
// space and comments before the version directive. The strings below keep to what both dialects
// share, such as explicit attribute locations and gl_VertexID, so one body serves desktop and ES.
std::string header(bool gles) {
    // An ES fragment shader has no default precision for float and would not compile without the
    // precision line. Asking for highp also matches the vertex stage's default, which matters for
    // uniforms declared in both stages, such as u_sunColour: ES refuses to link a uniform whose
    // precision differs between them.
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// The shaders are written for a software rasteriser as much as for a GPU: under Xvfb llvmpipe must hold
// 60 frames a second at 1280 x 720 on two threads. Each program does one job with no branching on a
// per-draw mode (llvmpipe runs both sides of a branch and every turn of a loop), lighting is worked out
// per vertex (the meshes are low-poly and mostly flat-shaded, so it looks the same), and few values go
// from vertex to pixel (each costs on every triangle).
#define HR_LIGHT_UNIFORMS                                                                             \
    "uniform vec3 u_cameraPos;\n"                                                                     \
    "uniform vec3 u_sunDir;\n"                                                                        \
    "uniform vec3 u_sunColour;\n"                                                                     \
    "uniform vec3 u_ambientSky;\n"                                                                    \
    "uniform vec3 u_ambientGround;\n"                                                                 \
    "uniform vec3 u_fogColour;\n"                                                                     \
    "uniform vec2 u_fogRange;\n" /* start, 1 / (end - start) */

// Light and fog for the vertex stage; n and u_sunDir must be unit vectors, with u_sunDir pointing
// towards the sun. The diffuse term reaches a little past the terminator: a face at right angles
// to the sun still gets 0.1, and it falls to zero at a dot product of about -0.11. Ambient goes
// from ground to sky with n.y, half of each on a vertical wall. The highlight's exponent is 4 near
// smoothness 0 and 512 at 1, and step removes it from faces turned away from the sun. Fog follows
// a smooth curve: a quarter of the way through the range gives about 0.16, halfway 0.5.
#define HR_VERTEX_LIGHT                                                                               \
    HR_LIGHT_UNIFORMS                                                                                 \
    "vec3 diffuseLight(vec3 n) {\n"                                                                   \
    "    float wrap = clamp(dot(n, u_sunDir) * 0.9 + 0.1, 0.0, 1.0);\n"                              \
    "    return mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5) + u_sunColour * wrap;\n"         \
    "}\n"                                                                                             \
    "float specular(vec3 n, vec3 p, float smoothness) {\n"                                            \
    "    if (smoothness <= 0.001) return 0.0;\n"                                                      \
    "    vec3 h = normalize(normalize(u_cameraPos - p) + u_sunDir);\n"                                \
    "    float power = exp2(2.0 + 7.0 * smoothness);\n"                                               \
    "    return 0.6 * pow(max(dot(n, h), 0.0), power) * smoothness * step(0.0, dot(n, u_sunDir));\n"  \
    "}\n"                                                                                             \
    "float fogFactor(vec3 p) {\n"                                                                    \
    "    float f = clamp((length(p - u_cameraPos) - u_fogRange.x) * u_fogRange.y, 0.0, 1.0);\n"     \
    "    return f * f * (3.0 - 2.0 * f);\n"                                                          \
    "}\n"

// The layer blend: the splat map's four weights over four tiled layer textures. Returns the colour and,
// in alpha, the smoothness there.
#define HR_LAYERS                                                                                     \
    "uniform sampler2D u_splat;\n"                                                                    \
    "uniform vec4 u_splatTransform;\n" /* local x-z to splat uv: scale xy, offset zw */              \
    "uniform sampler2D u_layer0;\n"                                                                   \
    "uniform sampler2D u_layer1;\n"                                                                   \
    "uniform sampler2D u_layer2;\n"                                                                   \
    "uniform sampler2D u_layer3;\n"                                                                   \
    "uniform vec4 u_layerTile[4];\n" /* 1 / tile size in xy, offset / tile size in zw */             \
    "uniform vec4 u_layerMask;\n"    /* 1 for the layers in use */                                    \
    "uniform vec4 u_layerSmooth;\n"                                                                   \
    "vec4 blendLayers(vec2 p) {\n"                                                                    \
    "    vec4 w = texture(u_splat, p * u_splatTransform.xy + u_splatTransform.zw) * u_layerMask;\n" \
    "    float sum = w.x + w.y + w.z + w.w;\n"                                                        \
    "    w = sum > 0.001 ? w / sum : vec4(1.0, 0.0, 0.0, 0.0);\n"                                     \
    "    vec3 c = texture(u_layer0, p * u_layerTile[0].xy + u_layerTile[0].zw).rgb * w.x\n"          \
    "           + texture(u_layer1, p * u_layerTile[1].xy + u_layerTile[1].zw).rgb * w.y\n"          \
    "           + texture(u_layer2, p * u_layerTile[2].xy + u_layerTile[2].zw).rgb * w.z\n"          \
    "           + texture(u_layer3, p * u_layerTile[3].xy + u_layerTile[3].zw).rgb * w.w;\n"         \
    "    return vec4(c, dot(w, u_layerSmooth));\n"                                                    \
    "}\n"

// Lit and unlit meshes.
const char* const kMeshVertex = "layout(location = 0) in vec3 a_position;\n"
                                "layout(location = 1) in vec3 a_normal;\n"
                                "layout(location = 2) in vec2 a_uv;\n"
                                "layout(location = 3) in vec4 a_colour;\n" HR_VERTEX_LIGHT R"(
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
uniform vec4 u_uvTransform;  // scale xy, offset zw
uniform int u_lit;           // 0: unlit
uniform float u_smoothness;
out vec2 v_uv;
out vec4 v_shade;  // vertex colour times light
out vec2 v_extra;  // x: strength of the sun's highlight, y: fog
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    vec3 n = normalize(u_normalMatrix * a_normal);
    v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
    v_shade = u_lit != 0 ? vec4(a_colour.rgb * diffuseLight(n), a_colour.a) : a_colour;
    v_extra = vec2(u_lit != 0 ? specular(n, world.xyz, u_smoothness) : 0.0, fogFactor(world.xyz));
    gl_Position = u_viewProj * world;
}
)";

// An unlit mesh needs no branch here: its v_shade is the bare vertex colour and its highlight
// strength is 0. The highlight is added after the product with the albedo, so a dark paint still
// shines in the sun's colour. Fog is mixed in last and therefore covers highlight and glow too; it
// leaves alpha alone, so a transparent mesh stays as transparent in the distance. With fog at 0.5,
// a red of 1.0 against a fog red of 0.6 comes out as 0.8.
const char* const kMeshFragment = R"(
in vec2 v_uv;
in vec4 v_shade;
in vec2 v_extra;
layout(location = 0) out vec4 o_colour;
uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform vec4 u_emissive;  // rgb * a is added after lighting
uniform vec3 u_sunColour;
uniform vec3 u_fogColour;
void main() {
    vec4 albedo = texture(u_texture, v_uv) * u_tint * v_shade;
    vec3 c = albedo.rgb + u_sunColour * v_extra.x + u_emissive.rgb * u_emissive.a;
    o_colour = vec4(mix(c, u_fogColour, v_extra.y), albedo.a);
}
)";

// The same for meshes without a texture (most props, the trucks): their vertex colours are their paint.
const char* const kMeshPlainFragment = R"(
in vec2 v_uv;
in vec4 v_shade;
in vec2 v_extra;
layout(location = 0) out vec4 o_colour;
uniform vec4 u_tint;
uniform vec4 u_emissive;
uniform vec3 u_sunColour;
uniform vec3 u_fogColour;
void main() {
    vec4 albedo = u_tint * v_shade;
    vec3 c = albedo.rgb + u_sunColour * v_extra.x + u_emissive.rgb * u_emissive.a;
    o_colour = vec4(mix(c, u_fogColour, v_extra.y), albedo.a);
}
)";

// Water: the texture twice (the second a little finer, moving against the first), a fresnel blend to the
// sky's horizon and the sun's glints on ripples that bend the surface's normal.
const char* const kWaterVertex = "layout(location = 0) in vec3 a_position;\n"
                                 "layout(location = 2) in vec2 a_uv;\n"
                                 "layout(location = 3) in vec4 a_colour;\n" HR_VERTEX_LIGHT R"(
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec4 u_uvTransform;
out vec4 v_uv;      // both ripple layers
out vec4 v_colour;
out vec4 v_view;    // xyz: from the surface to the eye, w: fog
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    vec2 uv = a_uv * u_uvTransform.xy;
    v_uv = vec4(uv + u_uvTransform.zw, uv * 0.71 + vec2(0.37, 0.61) - u_uvTransform.wz * 0.83);
    v_colour = a_colour;
    v_view = vec4(u_cameraPos - world.xyz, fogFactor(world.xyz));
    gl_Position = u_viewProj * world;
}
)";

// The ripples come from the difference between the two texture samples, in green for x and blue
// for z; where the samples agree the normal is straight up, so the surface is taken to lie flat in
// the world and no mesh normal is read. The eye vector is normalised here, after interpolation, to
// stay right across large triangles. The fresnel term is 0 looking straight along the normal,
// 0.0625 at a dot product of 0.5 and 1 at a grazing angle, where the colour is 55 percent horizon
// and an alpha of 0.6 rises to 0.8.
const char* const kWaterFragment = "in vec4 v_uv;\nin vec4 v_colour;\nin vec4 v_view;\n"
                                   "layout(location = 0) out vec4 o_colour;\n" HR_LIGHT_UNIFORMS R"(
uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform vec3 u_skyHorizon;
void main() {
    vec3 t1 = texture(u_texture, v_uv.xy).rgb;
    vec3 t2 = texture(u_texture, v_uv.zw).rgb;
    vec3 n = normalize(vec3((t1.g - t2.g) * 0.6, 1.0, (t1.b - t2.b) * 0.6));
    vec3 v = normalize(v_view.xyz);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    vec3 base = (t1 + t2) * 0.5 * u_tint.rgb * v_colour.rgb;
    vec3 c = base * (mix(u_ambientGround, u_ambientSky, 0.85) + u_sunColour * max(dot(n, u_sunDir), 0.0) * 0.7);
    c = mix(c, u_skyHorizon, fresnel * 0.55);
    c += u_sunColour * pow(max(dot(n, normalize(v + u_sunDir)), 0.0), 160.0) * 1.2;
    float a = mix(u_tint.a * v_colour.a, 1.0, fresnel * 0.5);
    o_colour = vec4(mix(c, u_fogColour, v_view.w), a);
}
)";

// Serves both the per-pixel and the baked terrain fragment programs, so its three outputs must
// suit both. v_local is the position before u_model is applied: the splat and layer transforms
// work in the terrain's own space, so moving the terrain does not slide its textures, and the bake
// uses the same coordinates. Smoothness is only known per pixel, after the layers are blended, so
// the highlight is worked out here at a fixed 0.55, an exponent of about 58, and the fragment
// stage scales it by the blended smoothness.
const char* const kTerrainVertex = "layout(location = 0) in vec3 a_position;\n"
                                   "layout(location = 1) in vec3 a_normal;\n" HR_VERTEX_LIGHT R"(
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
out vec2 v_local;
out vec4 v_light;  // rgb: sun and ambient, a: fog
out float v_highlight;  // the highlight of a fully smooth layer; each layer's smoothness scales it
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    vec3 n = normalize(u_normalMatrix * a_normal);
    v_local = a_position.xz;
    v_light = vec4(diffuseLight(n), fogFactor(world.xyz));
    v_highlight = specular(n, world.xyz, 0.55);
    gl_Position = u_viewProj * world;
}
)";

// The terrain's layers, blended per pixel: every layer tiled by its own tile size.
const char* const kTerrainFragment = "in vec2 v_local;\nin vec4 v_light;\nin float v_highlight;\n"
                                     "layout(location = 0) out vec4 o_colour;\n"
                                     "uniform vec3 u_sunColour;\nuniform vec3 u_fogColour;\n" HR_LAYERS R"(
uniform vec4 u_tint;
void main() {
    vec4 layers = blendLayers(v_local);
    vec3 c = layers.rgb * u_tint.rgb * v_light.rgb + u_sunColour * v_highlight * layers.a;
    o_colour = vec4(mix(c, u_fogColour, v_light.a), 1.0);
}
)";

// The same terrain with its layers baked into one texture over the whole terrain (rgb colour, alpha
// smoothness): one texture lookup a pixel instead of five, for software renderers.
const char* const kTerrainBakedFragment = R"(
in vec2 v_local;
in vec4 v_light;
in float v_highlight;
layout(location = 0) out vec4 o_colour;
uniform sampler2D u_baked;
uniform vec4 u_splatTransform;
uniform vec4 u_tint;
uniform vec3 u_sunColour;
uniform vec3 u_fogColour;
void main() {
    vec4 layers = texture(u_baked, v_local * u_splatTransform.xy + u_splatTransform.zw);
    vec3 c = layers.rgb * u_tint.rgb * v_light.rgb + u_sunColour * v_highlight * layers.a;
    o_colour = vec4(mix(c, u_fogColour, v_light.a), 1.0);
}
)";

// Bakes the blended layers into the terrain's texture: the terrain drawn flat over its splat area.
const char* const kBakeVertex = R"(
layout(location = 0) in vec3 a_position;
uniform vec4 u_splatTransform;
out vec2 v_local;
void main() {
    v_local = a_position.xz;
    gl_Position = vec4((a_position.xz * u_splatTransform.xy + u_splatTransform.zw) * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Writes colour and smoothness without tint, light or fog, which the baked terrain program applies
// each frame, so a change of sun or fog needs no new bake. Alpha is data here: the target must
// have an alpha channel, and blending would spoil the result. Two layers of equal weight with
// smoothness 0.2 and 0.6 store 0.4. A point whose splat coordinate is (0.25, 0.75) is drawn at
// clip position (-0.5, 0.5), which is the texel that the same coordinate later looks up.
const char* const kBakeFragment = "in vec2 v_local;\nlayout(location = 0) out vec4 o_colour;\n" HR_LAYERS R"(
void main() {
    o_colour = blendLayers(v_local);
}
)";

// Blob shadows: a soft dark disc laid on the ground, multiplied into what is drawn there.
const char* const kShadowVertex = R"(
layout(location = 0) in vec2 a_corner;  // -1..1
uniform mat4 u_viewProj;
uniform vec3 u_centre;
uniform vec3 u_axisX;  // radius long, along the ground
uniform vec3 u_axisZ;
out vec2 v_corner;
void main() {
    v_corner = a_corner;
    gl_Position = u_viewProj * vec4(u_centre + u_axisX * a_corner.x + u_axisZ * a_corner.y, 1.0);
}
)";

// Full strength out to 0.55 of the radius, then a smooth fade to nothing at 1, so the corners of
// the square, which lie further out, leave no mark. Because the colour is black, straight and
// premultiplied alpha blending give the same result: what is there is scaled by 1 - alpha. At
// 0.775 of the radius a strength of 0.4 gives an alpha of 0.2 and keeps 80 percent of the ground's
// colour.
const char* const kShadowFragment = R"(
in vec2 v_corner;
layout(location = 0) out vec4 o_colour;
uniform float u_strength;
void main() {
    float k = 1.0 - smoothstep(0.55, 1.0, length(v_corner));
    o_colour = vec4(0.0, 0.0, 0.0, u_strength * k);
}
)";

// Writing w as z gives a depth of exactly 1 after the divide, so the depth test must let equal
// values pass or the sky vanishes against a buffer cleared to 1. It also keeps the dome clear of
// the near and far planes whatever its size. Without the camera's translation in the matrix, a
// dome vertex's position is itself the view direction.
const char* const kSkyVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_viewRotProj;  // projection * the view's rotation: the dome stays around the camera
out vec3 v_dir;
void main() {
    v_dir = a_position;
    vec4 p = u_viewRotProj * vec4(a_position, 1.0);
    gl_Position = p.xyww;  // on the far plane, behind everything drawn before
}
)";

// The square root makes the gradient quick near the horizon: at a height of 0.25 the colour is
// already half way to the top. Below the horizon it turns to the fog colour, fully so from -1/6
// down, to meet fogged ground. The 0.12 keeps the cloud plane's division finite at the horizon,
// where the clouds also fade out. The noise weights add up to 1, so at a cover of 0.5 clouds begin
// where the noise passes 0.5 and are full at 0.9. The sun's disc, about 1.4 degrees in radius with
// a soft rim out to 2.1, is mixed in last, over the clouds.
const char* const kSkyFragment = R"(
in vec3 v_dir;
layout(location = 0) out vec4 o_colour;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_fogColour;
uniform vec3 u_sunDir;
uniform vec3 u_sunColour;
uniform float u_sunDisc;
uniform float u_cloudCover;
uniform float u_time;
float hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
    vec3 d = normalize(v_dir);
    float e = d.y;
    vec3 c = mix(u_skyHorizon, u_skyTop, pow(clamp(e, 0.0, 1.0), 0.5));
    c = mix(c, u_fogColour, clamp(-e * 6.0, 0.0, 1.0));
    float s = max(dot(d, u_sunDir), 0.0);
    c += u_sunColour * (pow(s, 6.0) * 0.12 + pow(s, 60.0) * 0.25);
    if (u_cloudCover > 0.0 && e > 0.0) {
        // Soft clouds on a plane above the camera, drifting slowly.
        vec2 q = d.xz / (e + 0.12) * 1.6 + vec2(u_time * 0.01, u_time * 0.004);
        float n = noise(q) * 0.65 + noise(q * 2.3 + 3.7) * 0.35;
        float cover = smoothstep(1.0 - u_cloudCover, 1.15 - u_cloudCover * 0.5, n) * smoothstep(0.0, 0.25, e);
        vec3 cloud = mix(vec3(1.0), u_skyHorizon, 0.25) + u_sunColour * pow(s, 4.0) * 0.15;
        c = mix(c, cloud, cover * 0.85);
    }
    if (u_sunDisc > 0.5) c = mix(c, vec3(1.0, 0.98, 0.92), smoothstep(0.9993, 0.9997, s));
    o_colour = vec4(c, 1.0);
}
)";

// Particles keep no state between frames: age is worked out from the time, so each one loops from
// base to top 0.9 to 1.8 times a second. The jump back to the base is hidden because the fragment
// stage fades alpha to 0 as age nears 1. The four corners of a particle must carry the same seed
// and phase, or its quad is torn apart. The fire's own seed shifts the particles' seeds, so fires
// sharing one buffer differ. With a seed of 0.5, radius 1 and intensity 1, a flame shrinks from
// 0.8 to 0.25 as it rises.
const char* const kFireVertex = R"(
layout(location = 0) in vec4 a_particle;  // corner x, corner y, seed, phase
uniform mat4 u_viewProj;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
uniform vec3 u_base;
uniform vec4 u_fire;  // radius, height, intensity, seed
uniform float u_time;
out vec2 v_corner;
out float v_age;
void main() {
    float seed = fract(a_particle.z + u_fire.w * 0.618);
    float rate = 0.9 + seed * 0.9;
    float age = fract(u_time * rate + a_particle.w);
    float angle = seed * 6.2831 + u_fire.w;
    float spread = u_fire.x * (0.2 + 0.8 * fract(seed * 7.31)) * (1.0 - age * 0.8);
    vec3 centre = u_base + vec3(cos(angle) * spread, age * u_fire.y, sin(angle) * spread);
    // Flames sway sideways as they rise.
    centre.x += sin(u_time * 7.0 + seed * 20.0) * 0.08 * age * u_fire.y;
    float size = u_fire.x * (0.8 - age * 0.55) * (0.7 + seed * 0.6) * u_fire.z;
    vec3 world = centre + (u_cameraRight * a_particle.x + u_cameraUp * a_particle.y * 1.3) * size;
    v_corner = a_particle.xy;
    v_age = age;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// Both colour ramps meet at the warm tone at age 0.35, so there is no visible step between them.
// The output needs blending with factors one and one minus source alpha; multiplying by alpha
// again would darken the flame. Where a is 0.5, half the flame's colour is added and alpha is
// 0.275, so 72.5 percent of the background stays.
const char* const kFireFragment = R"(
in vec2 v_corner;
in float v_age;
layout(location = 0) out vec4 o_colour;
uniform vec4 u_fire;
void main() {
    float r = length(v_corner);
    float a = (1.0 - smoothstep(0.2, 1.0, r)) * (1.0 - v_age) * u_fire.z;
    vec3 hot = vec3(1.0, 0.72, 0.25);
    vec3 warm = vec3(1.0, 0.36, 0.05);
    vec3 ember = vec3(0.65, 0.1, 0.02);
    vec3 c = v_age < 0.35 ? mix(hot, warm, v_age / 0.35) : mix(warm, ember, (v_age - 0.35) / 0.65);
    // Premultiplied, covering only part of what is behind: a glow that keeps the flame's colour.
    o_colour = vec4(c * a, a * 0.55);
}
)";

// v_p0 and v_p1 pass through untouched, since their meaning depends on the fragment program drawn
// with. They are interpolated like the rest, so a value that holds for a whole element, such as a
// radius or a flag, must be the same at all its corners. With a reference width of 1280, a scale
// of 2/1280 and an offset of -1 put x = 640 at the centre. Depth is constant, so the drawing order
// alone decides what lies on top.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;  // reference pixels
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec4 a_p0;
layout(location = 4) in vec4 a_p1;
uniform vec4 u_toClip;  // reference pixels to clip space: scale xy, offset zw
out vec2 v_uv;
out vec4 v_colour;
out vec4 v_p0;
out vec4 v_p1;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    v_p0 = a_p0;
    v_p1 = a_p1;
    gl_Position = vec4(a_position * u_toClip.xy + u_toClip.zw, 0.0, 1.0);
}
)";

// The interface: one vertex layout for all, a fragment program a kind of element.
//  shapes: p0 = position from the centre and half size (reference pixels); p1 = outline flag, radius,
//          softness, outline width
//  text:   p1.y = how far outside the outline to threshold (0: the glyph itself), p1.z = extra softness
//  fills:  p0 = rect-local x, y (0..1, y down), fill amount, fill method; p1.yz = fill origin, clockwise
const char* const kUiShapeFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_p0;
in vec4 v_p1;
layout(location = 0) out vec4 o_colour;
float roundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    float d = roundedBox(v_p0.xy, v_p0.zw, v_p1.y);
    float aa = max(fwidth(d), 1e-4) * 0.5;
    float soft = max(v_p1.z, aa);
    float a = 1.0 - smoothstep(-soft, soft, d);
    // An outline keeps only the band inside the edge.
    a *= mix(1.0, smoothstep(-v_p1.w - aa, -v_p1.w + aa, d), v_p1.x);
    o_colour = vec4(v_colour.rgb, v_colour.a * a);
}
)";

// The font texture is a distance field with the glyph's edge at 0.5 and larger values inside.
// fwidth measures how fast the field changes per screen pixel, which keeps the edge about equally
// sharp at any text size. A p1.y of 0.1 moves the threshold to 0.4 and so draws a fatter glyph, to
// be laid under the plain one as an outline. The 1e-4 floor keeps the two edges of smoothstep
// apart where the field is flat, since equal edges are undefined.
const char* const kUiTextFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_p0;
in vec4 v_p1;
layout(location = 0) out vec4 o_colour;
uniform sampler2D u_font;
void main() {
    float d = texture(u_font, v_uv).r;
    float w = max(fwidth(d) * 0.6, 1e-4) + v_p1.z;
    float a = smoothstep(0.5 - v_p1.y - w, 0.5 - v_p1.y + w, d);
    o_colour = vec4(v_colour.rgb, v_colour.a * a);
}
)";

// Like the other interface programs it puts out straight alpha, with rgb not multiplied by it, so
// all four work under one blend mode. The vertex colour acts as tint and opacity together; v_p0
// and v_p1 are declared but not read.
const char* const kUiImageFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_p0;
in vec4 v_p1;
layout(location = 0) out vec4 o_colour;
uniform sampler2D u_image;
void main() {
    o_colour = texture(u_image, v_uv) * v_colour;
}
)";

// Method 1 fills across, from the left or, with origin 1, from the right; method 2 fills from the
// bottom or, with origin 1, from the top; other values sweep round the centre. Origins 0, 1 and 2
// start the sweep at the bottom, right and top, others at the left. Clockwise from the top, a
// pixel due right has t = 0.25 and shows once the amount passes that. Dividing by px, or
// multiplying by arc, turns distances into screen pixels, so edges are one pixel soft. A full
// sweep skips this, or its start would show as a seam.
const char* const kUiFillFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_p0;
in vec4 v_p1;
layout(location = 0) out vec4 o_colour;
uniform sampler2D u_image;
const float PI = 3.14159265;
void main() {
    vec4 c = texture(u_image, v_uv) * v_colour;
    float amount = v_p0.z;
    int method = int(v_p0.w + 0.5);
    int origin = int(v_p1.y + 0.5);
    vec2 l = v_p0.xy;
    vec2 px = max(fwidth(l), vec2(1e-5));  // rect units per screen pixel
    float a;
    if (method == 1) {
        float x = origin == 1 ? 1.0 - l.x : l.x;
        a = clamp((amount - x) / px.x + 0.5, 0.0, 1.0);
    } else if (method == 2) {
        float y = origin == 1 ? l.y : 1.0 - l.y;
        a = clamp((amount - y) / px.y + 0.5, 0.0, 1.0);
    } else {
        vec2 d = vec2(l.x - 0.5, 0.5 - l.y);
        float start = origin == 0 ? -0.5 * PI : (origin == 1 ? 0.0 : (origin == 2 ? 0.5 * PI : PI));
        float t = v_p1.z > 0.5 ? start - atan(d.y, d.x) : atan(d.y, d.x) - start;
        t = mod(t, 2.0 * PI) / (2.0 * PI);
        float arc = 2.0 * PI * length(d) / max(px.x, px.y);  // screen pixels round the circle here
        a = amount >= 1.0 ? 1.0 : clamp((amount - t) * arc + 0.5, 0.0, 1.0) * clamp(t * arc + 0.5, 0.0, 1.0);
    }
    o_colour = vec4(c.rgb, c.a * a);
}
)";

// The 3D scene, drawn at a lower resolution into a target of exactly its size, stretched over the window
// by one quad: the plainest textured rectangle there is, which a software renderer draws on its fast path
// for rectangles (a full-window pass costs it as much as a quarter of the scene otherwise). The target is
// clamped at its edges, so nothing from outside the scene bleeds in.
const char* const kUpscaleVertex = R"(
layout(location = 0) in vec2 a_corner;  // -1..1
out vec2 v_uv;
void main() {
    v_uv = a_corner * 0.5 + 0.5;
    gl_Position = vec4(a_corner, 0.0, 1.0);
}
)";

const char* const kUpscaleFragment = R"(
in vec2 v_uv;
layout(location = 0) out vec4 o_colour;
uniform sampler2D u_scene;
void main() {
    o_colour = texture(u_scene, v_uv);
}
)";

}  // namespace sdlgl::shaders
