# Installing the game: the program, its content pack, a desktop entry and an
# icon in the usual places of a prefix, and a Debian package of the same
# files (cpack -G DEB in the build folder). The program finds the pack from
# its own location (bin/../share/lovrelle/content), so any prefix works.
include(GNUInstallDirs)

set(LOVRELLE_PACK_DIR ${CMAKE_INSTALL_DATADIR}/lovrelle/content)
file(RELATIVE_PATH _pack_from_bin /${CMAKE_INSTALL_BINDIR} /${LOVRELLE_PACK_DIR})
target_compile_definitions(lovrelle PRIVATE LOVRELLE_INSTALLED_PACK="${_pack_from_bin}")

install(TARGETS lovrelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CONTENT_DIR}/ DESTINATION ${LOVRELLE_PACK_DIR})
set(LOVRELLE_EXEC lovrelle)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/lovrelle.desktop.in
               ${CMAKE_BINARY_DIR}/lovrelle.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lovrelle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The pack's heart, 150 x 150: not one of the icon theme's sizes, so it goes
# where desktops look for an icon of any size.
install(FILES ${CONTENT_DIR}/MainScreen_heart.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps
        RENAME lovrelle.png)

set(CPACK_PACKAGE_NAME lovrelle)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "Lovrelle")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A touch-screen Valentine's Day game for young children")
set(CPACK_PACKAGE_INSTALL_DIRECTORY lovrelle)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lovrelle developers <lovrelle@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the program links, as dpkg-shlibdeps finds them, and those
# it opens at run time (engine/media_libraries.h), which it cannot see; the
# fonts the labels fall back to when the pack has none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libsdl2-ttf-2.0-0, libfontconfig1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-noto-core, fonts-noto-cjk")
include(CPack)
