// The terrain: its layers resolved for the frame, blended per pixel or baked once into one texture over
// the whole terrain (cached by everything that goes into the bake), and drawn chunk by chunk.
#include <algorithm>
#include <cmath>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl::detail {

namespace {

// Local x-z to splat coordinates: the splat map spans the mesh's extent.
void splatTransform(const eng::Bounds& b, float out[4]) {
    // Expands (x - min) / size into scale and offset. For x from -50 to 150 the scale is 0.005 and
    // the offset 0.25, so x = 50 lands at 0.5. The floor keeps a mesh without extent from dividing
    // by zero.
    const float sx = std::max(b.max.x - b.min.x, 1e-4f), sz = std::max(b.max.z - b.min.z, 1e-4f);
    out[0] = 1.0f / sx;
    out[1] = 1.0f / sz;
    out[2] = -b.min.x / sx;
    out[3] = -b.min.z / sz;
}

// Fixes the texture units: layers on 0 to 3, the splat map on 4. Callers bind their five textures
// in that order, and the program that l belongs to must be in use.
void setLayers(const Layers& l, const float tile[16], const float mask[4], const float smooth[4], const float splat[4]) {
    glUniform1i(l.splat, 4);
    for (int i = 0; i < 4; ++i) glUniform1i(l.layer[i], i);
    glUniform4fv(l.splatTransform, 1, splat);
    glUniform4fv(l.layerTile, 4, tile);
    glUniform4fv(l.layerMask, 1, mask);
    glUniform4fv(l.layerSmooth, 1, smooth);
}

// The terrain's layers baked into one texture (0 when baking is not possible); cached.
GLuint bakeTerrain(Renderer::Impl& d, MeshHandle mesh, const GLuint textures[5], const float tile[16], const float mask[4],
                   const float smooth[4], const float splat[4]) {
    // Everything that shapes the result goes into the key, compared exactly, so a changed tile
    // size or mask leads to a new bake. The mesh's generation keeps a reused slot from matching
    // the bake of the mesh that was there before.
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
            // Marks the bake as used this frame, which keeps it from being the next one replaced.
            b.lastUsed = d.frame;
            return b.texture;
        }
    const MeshSlot* s = d.meshOf(mesh);
    if (!s) return 0;
    // Reuse the least recently used bake's storage once there are enough of them.
    Bake* b = nullptr;
    // Allocates storage for the whole mipmap chain without contents, as the loop at the end
    // renders into each level: a bakeSize of 1024 makes 11 levels.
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
        // Undoes the new entry completely and turns baking off, so later terrains do not try
        // again. The 0 returned makes drawTerrains blend this one per pixel.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &b->fbo);
            glDeleteTextures(1, &b->texture);
            d.bakes.pop_back();
            d.report("cannot bake the terrain's layers; drawing them per pixel");
            d.bakeTerrain = false;
            return 0;
        }
    } else {
        // The replaced entry keeps its texture and framebuffer; only key and contents change, so
        // nothing is reallocated.
        b = &*std::min_element(d.bakes.begin(), d.bakes.end(), [](const Bake& x, const Bake& y) { return x.lastUsed < y.lastUsed; });
    }
    b->key = std::move(key);
    b->lastUsed = d.frame;
    // These states stay off and the viewport stays at the size of the last level on return, so the
    // scene's own state has to be set after the bakes.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(d.bake.id);
    // The same unit order as setLayers expects, with the splat map last.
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
    // Starting at level 0 also resets the attachment, which an earlier bake left at its smallest
    // level.
    for (int size = d.bakeSize; size >= 1; size /= 2, ++level) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b->texture, level);
        glViewport(0, 0, size, size);
        // Draws the whole mesh without culling chunks, since the bake has to serve every later
        // view.
        glDrawElements(GL_TRIANGLES, s->indexCount, s->indexType, nullptr);
        if (size == 1) break;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++d.stats.terrainBakes;
    return b->texture;
}

}  // namespace

// Resolves meshes, textures and bakes before drawTerrains runs. The setups keep pointers into list
// and into the mesh slots, so both must stay in place until the terrains are drawn.
void prepareTerrains(Renderer::Impl& d, const DrawList& list) {
    d.terrainSetups.clear();
    if (!list.draw3d) return;
    for (const TerrainDraw& t : list.terrains) {
        TerrainSetup ts{};
        ts.draw = &t;
        ts.mesh = d.meshOf(t.mesh);
        if (!ts.mesh) {
            d.skipped(Misuse::Terrain, t.mesh, "a terrain draw without a live mesh is skipped");
            continue;
        }
        const int n = std::clamp(t.layerCount, 0, 4);
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            const TerrainLayer& l = t.layers[static_cast<std::size_t>(i)];
            if (i < n) {
                ok = d.textureId(l.texture, Misuse::Terrain, ts.textures[i]);
                // Dividing here spares the shader the work: a tile size of 4 with an offset of 2
                // becomes scale 0.25 and offset 0.5. Sizes too close to zero are replaced, while
                // larger negative ones keep their sign and mirror the layer.
                const float sx = std::fabs(l.tileSize.x) > 1e-4f ? l.tileSize.x : 1e-4f;
                const float sz = std::fabs(l.tileSize.y) > 1e-4f ? l.tileSize.y : 1e-4f;
                ts.tile[i * 4] = 1.0f / sx;
                ts.tile[i * 4 + 1] = 1.0f / sz;
                ts.tile[i * 4 + 2] = l.tileOffset.x / sx;
                ts.tile[i * 4 + 3] = l.tileOffset.y / sz;
                ts.mask[i] = 1;
                ts.smooth[i] = std::clamp(l.smoothness, 0.0f, 1.0f);
            } else {
                // Slots past the layer count still get a texture, so each of the five units has
                // something to bind.
                ts.textures[i] = d.white;
                ts.tile[i * 4] = ts.tile[i * 4 + 1] = 1;
            }
        }
        if (n == 0) ts.mask[0] = 1;  // no layers: white, lit
        if (ok) ok = d.textureId(t.splat, Misuse::Terrain, ts.textures[4]);
        // One texture that cannot be resolved drops the whole terrain, not just its layer.
        if (!ok) continue;
        splatTransform(ts.mesh->bounds, ts.splat);
        if (d.bakeTerrain) ts.baked = bakeTerrain(d, ts.draw->mesh, ts.textures, ts.tile, ts.mask, ts.smooth, ts.splat);
        d.terrainSetups.push_back(ts);
    }
}

// Draws what prepareTerrains left in terrainSetups. Each terrain picks its program by itself, so
// baked and per-pixel ones can mix within a frame.
void drawTerrains(Renderer::Impl& d, const FrameView& v) {
    for (const TerrainSetup& ts : d.terrainSetups) {
        const TerrainProgram& p = ts.baked ? d.terrainBaked : d.terrain;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, v.viewProj.m);
        setLighting(p.light, v.cam, v.sun);
        if (ts.baked) {
            // Unit 5 keeps clear of units 0 to 4, which the layers and the splat map use.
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
        d.stats.triangles += drawChunks(*ts.mesh, ts.draw->model, v.frustum, v.cam.position, v.cam.fogEnd, d.stats.drawCalls);
        // Leaves unit 0 active again, so that texture bindings made after this go there.
        glActiveTexture(GL_TEXTURE0);
    }
}

}  // namespace sdlgl::detail
