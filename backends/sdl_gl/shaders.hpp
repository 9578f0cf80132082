#pragma once
// GLSL sources of the renderer, written once for both OpenGL 3.3 core and OpenGL ES 3.0: each source
// starts without a #version line, and shaderHeader() supplies the right one (with the float precision
// ES needs). Only features both have are used: layout locations on inputs and outputs, texture(),
// fwidth(), dFdx().
#include <string>

namespace sdlgl::shaders {

std::string header(bool gles);

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kMeshPlainFragment;
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;
extern const char* const kTerrainVertex;
extern const char* const kTerrainFragment;
extern const char* const kTerrainBakedFragment;
extern const char* const kBakeVertex;
extern const char* const kBakeFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kFireVertex;
extern const char* const kFireFragment;
extern const char* const kUiVertex;
extern const char* const kUiShapeFragment;
extern const char* const kUiTextFragment;
extern const char* const kUiImageFragment;
extern const char* const kUiFillFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;

}  // namespace sdlgl::shaders
