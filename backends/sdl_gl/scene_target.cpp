// The 3D scene at a lower resolution: drawn into an offscreen target of its own size, then stretched over
// the window by one quad before the UI is drawn at the window's own resolution. A shader rather than a
// framebuffer blit, because a blit into a multisampled window is an error in OpenGL ES and WebGL.
#include <algorithm>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl::detail {

GLuint makeTargetTexture(int width, int height, GLint filter) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return tex;
}

void releaseSceneTarget(Renderer::Impl& d) {
    SceneTarget& t = d.sceneTarget;
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.colour);
    glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

bool bindSceneTarget(Renderer::Impl& d, int width, int height) {
    SceneTarget& t = d.sceneTarget;
    if (t.fbo == 0 || t.width != width || t.height != height) {
        releaseSceneTarget(d);
        t.colour = makeTargetTexture(width, height, GL_LINEAR);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            releaseSceneTarget(d);
            d.report("cannot draw the scene at a lower resolution; drawing it at the window's");
            d.sceneScale = 1;
            return false;
        }
        t.width = width;
        t.height = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    return true;
}

void drawSceneToWindow(Renderer::Impl& d, int width, int height) {
    const SceneTarget& t = d.sceneTarget;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(d.upscale.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    glUniform1i(d.upscale.scene, 0);
    glBindVertexArray(d.quadVao);  // the unit quad's corners, as a strip
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++d.stats.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace sdlgl::detail
