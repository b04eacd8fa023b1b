# The browser build (emcmake cmake): the same engine, runtime and game in
# WebAssembly, with the static media libraries web/build-deps.sh builds from
# Debian's source packages, and the page around them.
#
# LOVRELLE_WEB_DEPS is the folder of those libraries (build-deps.sh's
# output; its prefix/ holds lib/ and include/). Configuring builds them
# there unless they are built already, so a second build folder can point
# at the libraries a first one built instead of building them again.
if(DEFINED ENV{LOVRELLE_WEB_DEPS})
  set(_web_deps_default $ENV{LOVRELLE_WEB_DEPS})
else()
  set(_web_deps_default ${CMAKE_SOURCE_DIR}/build/web-deps)
endif()
set(LOVRELLE_WEB_DEPS ${_web_deps_default} CACHE PATH "Where web/build-deps.sh builds the web libraries")
set(LOVRELLE_WEB_SITE ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "The folder a static web server hosts")

# The skeleton readers tell a damaged file by an exception.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(_prefix ${LOVRELLE_WEB_DEPS}/prefix)
if(NOT EXISTS ${_prefix}/.built-v1)
  message(STATUS "Building the web libraries in ${LOVRELLE_WEB_DEPS} (once)")
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/web/build-deps.sh ${LOVRELLE_WEB_DEPS}
                  RESULT_VARIABLE _deps_failed)
  if(_deps_failed)
    message(FATAL_ERROR "web/build-deps.sh failed")
  endif()
endif()

# The names the desktop build's targets have, so the layers link as they are.
function(_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_prefix}/include)
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs ${_prefix}/lib/${lib})
  endforeach()
  if(libs)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
  endif()
endfunction()
# Link order: a library before what it uses.
_web_library(PkgConfig::SDL2 libSDL2_image.a libSDL2_mixer.a libSDL2_ttf.a libharfbuzz.a
             libfreetype.a libSDL2.a)
_web_library(PkgConfig::GLES2)
_web_library(PkgConfig::ALSA)
_web_library(PkgConfig::SDL2_IMAGE)
_web_library(pugixml::pugixml libpugixml.a)
_web_library(Threads::Threads)
# nlohmann-json is headers only: Debian's, through a root of their own
# (the system's include folder would bring the desktop's C library).
set(_json_root ${CMAKE_BINARY_DIR}/web-include)
if(NOT IS_SYMLINK ${_json_root}/nlohmann)
  file(MAKE_DIRECTORY ${_json_root})
  file(CREATE_LINK /usr/include/nlohmann ${_json_root}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_json_root})
set(MEDIA_INCLUDE_DIRS ${_prefix}/include)
set(MEDIA_CFLAGS_OTHER)

# The web program: web/*.cpp on the desktop program's script player, trace
# and demo (app/, less its main), with the content pack and the fallback
# faces in one preloaded file.
function(web_program)
  include(${CMAKE_SOURCE_DIR}/tools/content.cmake)
  file(GLOB app_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
  list(REMOVE_ITEM app_sources ${CMAKE_SOURCE_DIR}/app/main.cpp)
  file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.cpp)
  add_executable(lovrelle_web ${web_sources} ${app_sources})
  target_include_directories(lovrelle_web PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(lovrelle_web PRIVATE game)
  target_compile_definitions(lovrelle_web PRIVATE LOVRELLE_VERSION="${PROJECT_VERSION}")
  set(faces ${CMAKE_BINARY_DIR}/web-fonts)
  add_custom_command(OUTPUT ${faces}/.complete
                     COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${CONTENT_DIR} ${faces}
                     DEPENDS ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${CONTENT_DIR}/.complete
                     COMMENT "Cutting the fallback faces down to the game's characters" VERBATIM)
  add_custom_target(web_fonts DEPENDS ${faces}/.complete)
  add_dependencies(lovrelle_web web_fonts content)
  set_target_properties(lovrelle_web PROPERTIES OUTPUT_NAME lovrelle SUFFIX .js
                        RUNTIME_OUTPUT_DIRECTORY ${LOVRELLE_WEB_SITE})
  target_link_options(lovrelle_web PRIVATE
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=FS,callMain,addRunDependency,removeRunDependency
    -sINVOKE_RUN=0 -sEXPORTED_FUNCTIONS=_main
    # SDL's Web Audio code calls these helpers of emscripten's library.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_functions.json
    "SHELL:--preload-file ${CONTENT_DIR}@/content" "SHELL:--preload-file ${faces}@/fonts"
    "SHELL:--exclude-file *.complete")
  foreach(page index.html lovrelle-page.js)
    add_custom_command(TARGET lovrelle_web POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${page}
                               ${LOVRELLE_WEB_SITE}/${page})
  endforeach()
  # The page as an app: its script, style, manifest and icons, then the
  # service worker that keeps this build (last: it lists every file). Again
  # whenever the program, the page or the app's files change.
  file(GLOB app_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/app/*)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/web-app.stamp
                     COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/app/install_app.py ${LOVRELLE_WEB_SITE}
                             ${CONTENT_DIR}
                     COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/web-app.stamp
                     DEPENDS lovrelle_web ${app_files} ${CMAKE_SOURCE_DIR}/tools/web_icons.py
                             ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/lovrelle-page.js
                     COMMENT "Making build/web an installable, offline app" VERBATIM)
  add_custom_target(web_app ALL DEPENDS ${CMAKE_BINARY_DIR}/web-app.stamp)
endfunction()
