// What is drawn over the opaque scene in 3D: transparent meshes (water, glass) back to front, then fires.
#include <algorithm>
#include <cmath>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl::detail {

void drawTransparent(Renderer::Impl& d, const DrawList& list, const FrameView& v) {
    if (list.transparent.empty()) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawMeshes(d, list.transparent, v, true, Ground::Any);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void drawFires(Renderer::Impl& d, const DrawList& list, const FrameView& v) {
    if (list.fires.empty()) return;
    const FireProgram& p = d.fire;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, v.viewProj.m);
    glUniform3f(p.cameraRight, v.cam.view.at(0, 0), v.cam.view.at(0, 1), v.cam.view.at(0, 2));
    glUniform3f(p.cameraUp, v.cam.view.at(1, 0), v.cam.view.at(1, 1), v.cam.view.at(1, 2));
    glUniform1f(p.time, static_cast<float>(std::fmod(list.time, 10000.0)));
    // Premultiplied: flames glow over the scene but pile up to their own colour, not to white.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(d.fireVao);
    for (const FireDraw& f : list.fires) {
        if (f.intensity <= 0 || !v.frustum.sphereVisible(f.position, f.radius + f.height)) continue;
        glUniform3f(p.base, f.position.x, f.position.y, f.position.z);
        glUniform4f(p.fire, f.radius, f.height, std::min(f.intensity, 1.0f), f.seed);
        glDrawElements(GL_TRIANGLES, kFireParticles * 6, GL_UNSIGNED_SHORT, nullptr);
        ++d.stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace sdlgl::detail
