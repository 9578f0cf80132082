// The opaque scene: ground meshes (roads) and the rest front to back, the blob shadows between them, and
// the sky; with the helpers every 3D pass uses (lighting uniforms, frustum culling, chunked draws).
#include <algorithm>
#include <cmath>
#include <span>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl::detail {

void setColour3(GLint l, const Colour& c) { glUniform3f(l, c.r, c.g, c.b); }
void setColour4(GLint l, const Colour& c) { glUniform4f(l, c.r, c.g, c.b, c.a); }

// Adds and subtracts each of the first three rows to and from the last, giving the six clip planes
// with normals pointing inwards, in pairs for x, y and z. Dividing by the length of the normal
// turns the plane equation into a distance in world units, which sphereVisible compares with a
// radius.
Frustum::Frustum(const Mat4& m) {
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

// Rejects a sphere only when it lies wholly behind one plane. One just outside a corner can still
// pass, which costs a draw but never loses a visible object.
bool Frustum::sphereVisible(const eng::Vec3& c, float r) const {
    for (const auto& q : p)
        if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
    return true;
}

// The frustum is built from viewProj, and members are initialised in the order the class declares
// them, so viewProj must stay declared before frustum.
FrameView::FrameView(const CameraView& camera) : cam(camera), viewProj(camera.projection * camera.view), frustum(viewProj) {
    sun = camera.sunDirection.normalized();
    // Without a usable sun direction the light comes from straight above.
    if (sun.length() < 0.5f) sun = {0, 1, 0};
}

// Scales the radius by the longest column of the model matrix, so the sphere encloses the box
// under non-uniform scale too: scale (1, 3, 2) triples it.
void worldSphere(const Mat4& model, const eng::Bounds& b, eng::Vec3& centre, float& radius) {
    centre = model.transformPoint(b.centre());
    const auto column = [&](int c) { return eng::Vec3{model.at(0, c), model.at(1, c), model.at(2, c)}.length(); };
    const float scale = std::max({column(0), column(1), column(2)});
    radius = (b.size() * 0.5f).length() * scale;
}

// Uniforms go to the program in use, so glUseProgram comes first, with the same program whose
// locations are in l.
void setLighting(const Lighting& l, const CameraView& c, const eng::Vec3& sun) {
    glUniform3f(l.cameraPos, c.position.x, c.position.y, c.position.z);
    glUniform3f(l.sunDir, sun.x, sun.y, sun.z);
    setColour3(l.sunColour, c.sunColour);
    setColour3(l.ambientSky, c.ambientSky);
    setColour3(l.ambientGround, c.ambientGround);
    setColour3(l.fogColour, c.fogColour);
    // The shader gets the start and the inverse length: fog from 100 to 300 is sent as (100,
    // 0.005). The floor avoids a division by zero when start and end coincide.
    const float span = std::max(c.fogEnd - c.fogStart, 0.001f);
    glUniform2f(l.fogRange, c.fogStart, 1.0f / span);
}

// Draws the visible chunks of the mesh whose vertex array the caller has bound, joining chunks
// adjacent in the index buffer into one call: with chunks 0, 1 and 3 visible there are two. It
// adds the calls made to calls and returns the triangles drawn.
std::size_t drawChunks(const MeshSlot& s, const Mat4& model, const Frustum& frustum, const eng::Vec3& eye, float farthest,
                       int& calls) {
    const GLsizei indexSize = s.indexType == GL_UNSIGNED_SHORT ? 2 : 4;
    std::size_t tris = 0;
    GLsizei runFirst = 0, runCount = 0;
    auto flush = [&] {
        if (runCount == 0) return;
        // With an index buffer bound, the pointer argument is a byte offset into it.
        glDrawElements(GL_TRIANGLES, runCount, s.indexType,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(runFirst) * static_cast<std::uintptr_t>(indexSize)));
        ++calls;
        tris += static_cast<std::size_t>(runCount / 3);
        runCount = 0;
    };
    for (const Chunk& c : s.chunks) {
        bool visible = true;
        // A single chunk has the bounds of the whole mesh, so testing it would repeat the test
        // drawMeshes has done; for drawTerrains it means that such a mesh is drawn untested.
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
    // The last run has no hidden chunk or gap after it to end it.
    flush();
    return tris;
}

// Works in two passes: the first drops what cannot be seen and collects indices into draws, the
// second draws them in sorted order. The scratch vectors live in d, so their memory is reused from
// call to call.
void drawMeshes(Renderer::Impl& d, const std::vector<MeshDraw>& draws, const FrameView& v, bool backToFront, Ground which) {
    if (draws.empty()) return;
    // Only what is in view and nearer than the end of the fog (beyond it all is fog colour).
    // Opaque front to back, so the depth test rejects hidden pixels early; transparent back to front.
    d.order.clear();
    // Indexed like draws, not like order. Entries of dropped draws may hold old values, but order
    // never refers to them.
    d.distance.resize(draws.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
        if ((which == Ground::Only && !draws[i].ground) || (which == Ground::Not && draws[i].ground)) continue;
        const MeshSlot* s = d.meshOf(draws[i].mesh);
        if (!s) {
            d.skipped(Misuse::MeshDraw, draws[i].mesh,
                      draws[i].mesh ? "a draw with a released mesh is skipped" : "a draw without a mesh is skipped");
            continue;
        }
        eng::Vec3 c;
        float r;
        worldSphere(draws[i].model, s->bounds, c, r);
        const float dist = (c - v.cam.position).length();
        // A draw's own cull distance can only shorten the range: 800 with the fog ending at 500
        // still gives 500. Zero or less means that it has none.
        const float farthest = draws[i].cullDistance > 0 ? std::min(draws[i].cullDistance, v.cam.fogEnd) : v.cam.fogEnd;
        // dist - r is the distance to the nearest point of the sphere, so a large object stays
        // until all of it is out of range.
        if (!v.frustum.sphereVisible(c, r) || dist - r > farthest) {
            ++d.stats.culled;
            continue;
        }
        d.distance[i] = dist;
        d.order.push_back(i);
    }
    // Stable, so draws at equal distance keep the order of the list.
    std::stable_sort(d.order.begin(), d.order.end(), [&](std::size_t a, std::size_t b) {
        return backToFront ? d.distance[a] > d.distance[b] : d.distance[a] < d.distance[b];
    });
    const MeshProgram* current = nullptr;
    // A program keeps its uniforms while others are in use, so the values shared by all draws are
    // set once per program in each call, even when the sorted order alternates between programs.
    bool prepared[3] = {false, false, false};
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t i : d.order) {
        const MeshDraw& m = draws[i];
        const MeshSlot& s = *d.meshOf(m.mesh);
        GLuint tex;
        if (!d.textureId(m.texture, Misuse::Texture, tex)) continue;
        // Water wins over the texture test, so a water draw takes the water program with or
        // without a texture.
        const int kind = m.shading == Shading::Water ? 2 : (m.texture ? 1 : 0);
        const MeshProgram& p = kind == 2 ? d.water : (kind == 1 ? d.mesh : d.meshPlain);
        if (current != &p) {
            current = &p;
            glUseProgram(p.id);
            if (!prepared[kind]) {
                prepared[kind] = true;
                glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, v.viewProj.m);
                glUniform1i(p.texture, 0);
                setColour3(p.skyHorizon, v.cam.skyHorizon);
                setLighting(p.light, v.cam, v.sun);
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
        // The chunks are tested against the fog's end only; the draw's own cull distance was
        // applied to the mesh as a whole.
        d.stats.triangles += drawChunks(s, m.model, v.frustum, v.cam.position, v.cam.fogEnd, d.stats.drawCalls);
    }
}

void drawShadows(Renderer::Impl& d, const std::vector<BlobShadow>& shadows, const FrameView& v) {
    if (shadows.empty()) return;
    // Laid just above the ground, darkening what is drawn there (dst * (1 - a)), fading in the fog.
    // Drawn before the objects that cast them, so a generous depth offset can keep a flat shadow
    // on a road that curves under it without ever darkening the truck above it.
    const ShadowProgram& p = d.shadow;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, v.viewProj.m);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Depth is tested but not written, so the shadow quads cannot hide objects drawn later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-4, -256);
    glBindVertexArray(d.quadVao);
    const float span = std::max(v.cam.fogEnd - v.cam.fogStart, 0.001f);
    for (const BlobShadow& b : shadows) {
        const float reach = std::max(b.halfSize.x, b.halfSize.y);
        if (reach <= 0 || b.strength <= 0 || !v.frustum.sphereVisible(b.position, reach)) continue;
        eng::Vec3 up = b.normal.normalized();
        if (up.length() < 0.5f) up = {0, 1, 0};
        // Removes the part of forward along the normal, which lays the shadow's long axis in the
        // plane of the ground.
        eng::Vec3 along = (b.forward - up * b.forward.dot(up)).normalized();
        if (along.length() < 0.5f)  // forward along the normal: any direction on the ground will do
            along = up.cross(std::fabs(up.x) < 0.9f ? eng::Vec3{1, 0, 0} : eng::Vec3{0, 0, 1}).normalized();
        const eng::Vec3 across = up.cross(along);
        const eng::Vec3 c = b.position + up * 0.12f;
        // With fog from 100 to 300, a shadow at distance 150 has fog 0.25, so a strength of 0.8 is
        // drawn as 0.6.
        const float fog = std::clamp(((c - v.cam.position).length() - v.cam.fogStart) / span, 0.0f, 1.0f);
        glUniform3f(p.centre, c.x, c.y, c.z);
        glUniform3f(p.axisX, across.x * b.halfSize.x, across.y * b.halfSize.x, across.z * b.halfSize.x);
        glUniform3f(p.axisZ, along.x * b.halfSize.y, along.y * b.halfSize.y, along.z * b.halfSize.y);
        glUniform1f(p.strength, std::clamp(b.strength, 0.0f, 1.0f) * (1.0f - fog));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++d.stats.drawCalls;
    }
    // Puts back depth writes, culling and no blending for the passes that follow.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

void drawSky(Renderer::Impl& d, const DrawList& list, const FrameView& v) {
    // No dome handle means that no sky is wanted and passes silently; a handle to a released mesh
    // is reported below.
    if (!list.sky.dome) return;
    const MeshSlot* s = d.meshOf(list.sky.dome);
    if (!s) {
        d.skipped(Misuse::SkyDome, list.sky.dome, "the sky's dome mesh is released; no sky is drawn");
    } else {
        Mat4 viewRot = v.cam.view;
        // Without the view's translation the dome stays centred on the camera, however far that
        // travels.
        viewRot.m[12] = viewRot.m[13] = viewRot.m[14] = 0;
        const Mat4 vrp = v.cam.projection * viewRot;
        const SkyProgram& p = d.sky;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewRotProj, 1, GL_FALSE, vrp.m);
        setColour3(p.skyTop, v.cam.skyTop);
        setColour3(p.skyHorizon, v.cam.skyHorizon);
        setColour3(p.fogColour, v.cam.fogColour);
        glUniform3f(p.sunDir, v.sun.x, v.sun.y, v.sun.z);
        setColour3(p.sunColour, v.cam.sunColour);
        glUniform1f(p.sunDisc, list.sky.sunDisc ? 1.0f : 0.0f);
        glUniform1f(p.cloudCover, std::clamp(list.sky.cloudCover, 0.0f, 1.0f));
        // Wrapped while still a double: a float near 100000 has steps of about 0.008, and a larger
        // time would make the motion visibly jerky.
        glUniform1f(p.time, static_cast<float>(std::fmod(list.time, 100000.0)));
        glDisable(GL_CULL_FACE);
        // The sky leaves no depth behind, so it cannot hide anything drawn after it.
        glDepthMask(GL_FALSE);
        glBindVertexArray(s->vao);
        glDrawElements(GL_TRIANGLES, s->indexCount, s->indexType, nullptr);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        ++d.stats.drawCalls;
    }
}

}  // namespace sdlgl::detail
