# Installing the game: the program, its content pack, a desktop entry,
# icons, a manual page and the licences in the usual places of a prefix, and
# a Debian package of the same files (cpack -G DEB in a release build
# folder; tools/check-deb builds it and runs lintian). The program finds the
# pack from its own location (bin/../share/lovrelle/content; the package's
# /usr/games/ is beside bin/ too), so any prefix works.
include(GNUInstallDirs)

# Who makes the package, and under which terms: settings of the project
# (cmake -DLOVRELLE_MAINTAINER=...), used by the package and its copyright file.
set(LOVRELLE_MAINTAINER "Lovrelle developers <developers@lovrelle.example>"
    CACHE STRING "The Debian package's maintainer: \"Name <address>\"")
set(LOVRELLE_COPYRIGHT "2027 Lovrelle developers" CACHE STRING "The game's copyright line")
set(LOVRELLE_LICENSE_NAME "All-rights-reserved" CACHE STRING "The game's licence (a short name)")
set(LOVRELLE_LICENSE_TEXT " No licence to copy, modify or distribute the game has been granted."
    CACHE STRING "The game's licence text (each line starting with a space)")

set(LOVRELLE_PACK_DIR ${CMAKE_INSTALL_DATADIR}/lovrelle/content)
file(RELATIVE_PATH _pack_from_bin /${CMAKE_INSTALL_BINDIR} /${LOVRELLE_PACK_DIR})
target_compile_definitions(lovrelle PRIVATE LOVRELLE_INSTALLED_PACK="${_pack_from_bin}")

install(TARGETS lovrelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The pack but for the generator's stamp and the font, which comes from
# fonts-quicksand: the pack's name for it is a link (an installed font of
# the system's takes its place while that package is missing).
install(DIRECTORY ${CONTENT_DIR}/ DESTINATION ${LOVRELLE_PACK_DIR}
        PATTERN .complete EXCLUDE PATTERN ARLRDBD.ttf EXCLUDE)
set(LOVRELLE_FONT /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf)
# Relative within /usr (the package), as Debian wants; absolute elsewhere.
install(CODE "set(_font ${LOVRELLE_FONT})
              if(CMAKE_INSTALL_PREFIX STREQUAL /usr)
                file(RELATIVE_PATH _font /usr/${LOVRELLE_PACK_DIR} ${LOVRELLE_FONT})
              endif()
              set(_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LOVRELLE_PACK_DIR}/ARLRDBD.ttf\")
              file(CREATE_LINK \${_font} \${_link} SYMBOLIC)
              list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${_link})
              message(STATUS \"Installing: \${_link} -> \${_font}\")")

set(LOVRELLE_EXEC lovrelle)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/lovrelle.desktop.in
               ${CMAKE_BINARY_DIR}/lovrelle.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lovrelle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon at the icon theme's sizes and as a scalable picture, drawn by the
# content generator's own code.
if(CONTENT_PYTHON)
  set(LOVRELLE_ICONS ${CMAKE_BINARY_DIR}/icons)
  add_custom_command(OUTPUT ${LOVRELLE_ICONS}/scalable/apps/lovrelle.svg
                     COMMAND ${CONTENT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/gen_icons.py ${LOVRELLE_ICONS}
                     DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_icons.py ${CMAKE_SOURCE_DIR}/tools/pack_images.py
                             ${CMAKE_SOURCE_DIR}/tools/pack_draw.py
                     VERBATIM)
  add_custom_target(icons ALL DEPENDS ${LOVRELLE_ICONS}/scalable/apps/lovrelle.svg)
  install(DIRECTORY ${LOVRELLE_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

# The manual page, the changelog and the copyright file, compressed as the
# Debian tools would (gzip -9n: no name, no time stamp).
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/lovrelle.6 ${CMAKE_BINARY_DIR}/doc/lovrelle.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
foreach(doc lovrelle.6 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${doc}.gz
                     COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/doc/${doc}
                     DEPENDS ${CMAKE_BINARY_DIR}/doc/${doc} VERBATIM)
  list(APPEND LOVRELLE_DOCS ${CMAKE_BINARY_DIR}/doc/${doc}.gz)
endforeach()
add_custom_target(docs ALL DEPENDS ${LOVRELLE_DOCS})
install(FILES ${CMAKE_BINARY_DIR}/doc/lovrelle.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_BINARY_DIR}/doc/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/lovrelle)

set(CPACK_PACKAGE_NAME lovrelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lovrelle")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-screen Valentine's Day game for young children")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lovrelle is a game for young children, played with a finger on a phone or
with the mouse in a window: a dress-up level, where a girl is dressed for
her Valentine's Day, and a story level, where three boys make her a gift
with the player's help and she chooses the one she likes best.

Photos taken in the game are kept in the Pictures folder.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY lovrelle)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LOVRELLE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Debian keeps games' programs in /usr/games (cmake/deb_layout.cmake moves it
# there once the package's files are staged).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_layout.cmake)
# The libraries the program links, as dpkg-shlibdeps finds them, and those
# it opens at run time (engine/media_libraries.h), which it cannot see, at
# the versions that have the functions it looks up (TTF_SetFontScriptName:
# SDL2_ttf 2.20); the labels' font; the fonts they fall back to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-image-2.0-0 (>= 2.0.5), libsdl2-mixer-2.0-0 (>= 2.6.0), \
libsdl2-ttf-2.0-0 (>= 2.20.0), libfontconfig1 (>= 2.12.6), fonts-quicksand")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-noto-core, fonts-noto-cjk")
include(CPack)
