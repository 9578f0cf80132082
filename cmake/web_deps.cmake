# The dependencies of the WebAssembly builds (emcmake, see web.sh): the same targets as the desktop build's,
# so the layers link them unchanged. The header-only libraries are Debian's own headers, reached through a
# folder of links (never all of /usr/include, whose system headers would shadow emscripten's); SDL2,
# SDL2_mixer and Bullet are the wasm builds of scripts/web-deps.sh, found through HR_WEB_PREFIXES.
set(HR_WEB_PREFIXES "" CACHE STRING "SDL2, SDL2_mixer and Bullet built for wasm (scripts/web-deps.sh prints them)")
set(HR_WEB_TARGET "browser" CACHE STRING "browser: the game in a page; node: the headless runs under node")

set(hr_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${hr_web_include})
foreach(lib fmt nlohmann CLI stb)
  if(NOT EXISTS ${hr_web_include}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${hr_web_include}/${lib} SYMBOLIC)
  endif()
endforeach()

function(hr_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${hr_web_include} ${ARGN})
endfunction()
hr_web_interface(fmt::fmt)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)
hr_web_interface(nlohmann_json::nlohmann_json)
hr_web_interface(CLI11::CLI11)
hr_web_interface(PkgConfig::STB ${hr_web_include}/stb)
# Debian ships stb's implementations as a desktop library; here they are compiled from its headers.
file(WRITE ${CMAKE_BINARY_DIR}/stb_impl.c
     "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(hr_stb STATIC ${CMAKE_BINARY_DIR}/stb_impl.c)
target_include_directories(hr_stb SYSTEM PRIVATE ${hr_web_include}/stb)
target_link_libraries(PkgConfig::STB INTERFACE hr_stb)

list(APPEND CMAKE_FIND_ROOT_PATH ${HR_WEB_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${HR_WEB_PREFIXES})
find_path(HR_WEB_BULLET_INCLUDE btBulletDynamicsCommon.h PATH_SUFFIXES include/bullet REQUIRED)
hr_web_interface(PkgConfig::BULLET ${HR_WEB_BULLET_INCLUDE})
foreach(lib BulletDynamics BulletCollision LinearMath)
  find_library(HR_WEB_${lib} ${lib} PATH_SUFFIXES lib REQUIRED)
  target_link_libraries(PkgConfig::BULLET INTERFACE ${HR_WEB_${lib}})
endforeach()

if(HR_BUILD_WINDOW)
  # Only the SDL2 built for the game: emscripten's sysroot has a config of its own that asks for its
  # downloaded port.
  set(hr_sdl_dirs "")
  foreach(p ${HR_WEB_PREFIXES})
    list(APPEND hr_sdl_dirs ${p}/lib/cmake/SDL2 ${p}/lib/cmake/SDL2_mixer)
  endforeach()
  find_package(SDL2 REQUIRED CONFIG PATHS ${hr_sdl_dirs} NO_DEFAULT_PATH)
  find_package(SDL2_mixer REQUIRED CONFIG PATHS ${hr_sdl_dirs} NO_DEFAULT_PATH)
  if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
  endif()
  if(NOT TARGET SDL2_mixer::SDL2_mixer)
    add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
  endif()
  # WebGL 2 is reached through emscripten's GLES 3 headers; there is no loader to link.
  add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
endif()

# Exceptions carry the level files' and the settings file's errors: on in every wasm object and link.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
