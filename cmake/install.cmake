# What `cmake --install` puts in place and the Debian package holds: the executable, the level files
# in share/haulroad/levels (found there from the executable's bin folder), a desktop entry and an icon.
include(GNUInstallDirs)

install(TARGETS haulroad RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/levels/ DESTINATION ${CMAKE_INSTALL_DATADIR}/haulroad/levels
        FILES_MATCHING PATTERN "level[0-9][0-9].json")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/haulroad.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/haulroad.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/config/ads.example.json DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME haulroad)
set(CPACK_PACKAGE_VENDOR "Haulroad developers")
set(CPACK_PACKAGE_CONTACT "Haulroad developers <haulroad@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D cargo-truck driving game: ten levels against the clock")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY haulroad)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries come from dpkg-shlibdeps. What the game opens at run time is named here: the font
# (read from its file) and OpenGL (SDL and libepoxy load libGL or libEGL when the window opens; libgl1
# brings Mesa's drivers, software rendering included).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_checks.cmake)
include(CPack)
