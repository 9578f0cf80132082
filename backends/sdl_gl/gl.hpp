#pragma once
// The GL functions the renderer calls: through libepoxy on the desktop, from emscripten's GLES 3 headers
// (WebGL 2) in the browser. Include this before SDL's headers.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <emscripten/html5_webgl.h>
namespace sdlgl {
// WebGL names its extensions without the GL_ prefix, and each must be enabled before use.
inline bool hasGlExtension(const char* name) {
    const char* webgl = name[0] == 'G' && name[1] == 'L' && name[2] == '_' ? name + 3 : name;
    return emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), webgl) != 0;
}
}  // namespace sdlgl
#else
#include <epoxy/gl.h>
namespace sdlgl {
inline bool hasGlExtension(const char* name) { return epoxy_has_gl_extension(name); }
}  // namespace sdlgl
#endif
