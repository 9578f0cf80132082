# Links the game for the browser (build/web: the page under site/) or for node (build/web-node: a launcher
# named haulroad beside haulroad.js, so tests run it as they run the desktop executable).
set(hr_web_dir ${CMAKE_SOURCE_DIR}/backends/web)
# The C library's network byte order helpers are used only by emscripten's own socket code.
target_link_options(haulroad PRIVATE "-sEXPORTED_FUNCTIONS=['_main','_htons','_ntohs','_malloc','_free']")
if(HR_WEB_TARGET STREQUAL "node")
  # The real file system (scenarios, level files, the settings store); synchronous start-up, because
  # node's own fetch cannot load the .wasm from a path.
  target_link_options(haulroad PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
  file(WRITE ${CMAKE_BINARY_DIR}/haulroad.in
       "#!/bin/sh\nexec node \"$(dirname \"$0\")/haulroad.js\" \"$@\"\n")
  file(COPY ${CMAKE_BINARY_DIR}/haulroad.in DESTINATION ${CMAKE_BINARY_DIR}/launcher
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set_target_properties(haulroad PROPERTIES OUTPUT_NAME haulroad SUFFIX ".js")
  add_custom_command(TARGET haulroad POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/launcher/haulroad.in ${CMAKE_BINARY_DIR}/haulroad)
else()
  set(hr_site ${CMAKE_BINARY_DIR}/site)
  file(MAKE_DIRECTORY ${hr_site})
  file(WRITE ${CMAKE_BINARY_DIR}/library-funcs.txt
       "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]")
  set(hr_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  set(hr_font_bold /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  target_link_options(haulroad PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1 -lidbfs.js
    @${CMAKE_BINARY_DIR}/library-funcs.txt
    --pre-js ${hr_web_dir}/pre.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/levels@/levels"
    "SHELL:--preload-file ${hr_font}@${hr_font}" "SHELL:--preload-file ${hr_font_bold}@${hr_font_bold}")
  set_target_properties(haulroad PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${hr_site} SUFFIX ".js"
                        LINK_DEPENDS "${hr_web_dir}/pre.js")

  # The installable page: its manifest, the icons it names (drawn by tools/page_icons.cpp, run under node
  # here), and the service worker that keeps all of the page's files for play without a network, written
  # last with the hash of each (cmake/web_site.cmake).
  find_program(HR_NODE NAMES node nodejs REQUIRED)
  add_executable(hr_page_icons ${CMAKE_SOURCE_DIR}/tools/page_icons.cpp)
  target_link_libraries(hr_page_icons PRIVATE hr_content PkgConfig::STB)
  hr_apply_flags(hr_page_icons)
  target_link_options(hr_page_icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
  set_target_properties(hr_page_icons PROPERTIES SUFFIX ".js")
  set(hr_icon_sizes 192 512)
  set(hr_icons "")
  foreach(s ${hr_icon_sizes})
    list(APPEND hr_icons ${hr_site}/icon-${s}.png)
  endforeach()
  add_custom_command(OUTPUT ${hr_icons}
                     COMMAND ${HR_NODE} $<TARGET_FILE:hr_page_icons> ${hr_site} ${hr_icon_sizes}
                     DEPENDS hr_page_icons VERBATIM)
  set(hr_site_files index.html haulroad.js haulroad.wasm haulroad.data manifest.webmanifest)
  foreach(s ${hr_icon_sizes})
    list(APPEND hr_site_files icon-${s}.png)
  endforeach()
  add_custom_command(OUTPUT ${hr_site}/index.html ${hr_site}/manifest.webmanifest ${hr_site}/sw.js
                     COMMAND ${CMAKE_COMMAND} -E copy ${hr_web_dir}/index.html ${hr_web_dir}/manifest.webmanifest ${hr_site}
                     COMMAND ${CMAKE_COMMAND} -DSITE=${hr_site} -DTEMPLATE=${hr_web_dir}/sw.js
                             "-DFILES=${hr_site_files}" -P ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
                     DEPENDS haulroad ${hr_icons} ${hr_web_dir}/index.html ${hr_web_dir}/manifest.webmanifest
                             ${hr_web_dir}/sw.js ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
                     VERBATIM)
  add_custom_target(hr_site ALL DEPENDS ${hr_site}/sw.js)
endif()
