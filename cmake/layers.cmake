# The layers, held apart by the build: a wrong include stops the compile.
#
#   app/, jni/         the programs: see everything below (tests/ too)
#   Classes/shell/     the application object and the splash: sees the scenes
#   Classes/menus/ story/ dressup/
#                      the scenes: see each other (to leave for one another),
#                      the kit and everything below
#   Classes/toolkit/   the kit (the scene frame, layouts, beats, popups, ...):
#                      sees the base and below
#   Classes/base/      globals, localisation, host bridge, notices: sees
#                      engine_ext/ and below
#   Classes/engine_ext/ where the game plugs into the engine: sees the three
#                      libraries below; no Classes/ folder sees SDL or GL
#   host/              sees host/ and engine/
#   skeleton/          sees skeleton/ and engine/
#   engine/            sees engine/ only (and SDL, GL: privately)
#
# Each folder is reached through an include root of its own in the build
# tree (a folder holding one link to it), so no library gets a root from
# which the folders above it would be reachable. What include paths cannot
# stop is checked over the sources before anything compiles
# (cmake/check_includes.cmake): no include climbs out with "..", and a
# scene's header names no other scene (a scene names another only in its
# source, where it leaves for it). The Layers.* tests at the end show each
# rule refusing a wrong include and a right one compiling.

set(LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# Gives `target` (and what links it) the include root holding `folder`
# (a path from the repository root), reached by its last name:
# Classes/base -> #include "base/...".
function(layer_include_root target folder)
  get_filename_component(name ${folder} NAME)
  string(REPLACE "/" "_" key ${folder})
  set(root ${LAYER_ROOTS}/${key})
  if(NOT IS_SYMLINK ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# A static library of the game's layer `name` from the Classes/ folders
# given, each reached through its own root, on top of the targets in LINKS.
function(game_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;LINKS")
  set(sources)
  foreach(folder ${arg_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Classes/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  foreach(folder ${arg_FOLDERS})
    layer_include_root(${name} Classes/${folder})
  endforeach()
  layer_forbid_platform_headers(${name})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  add_dependencies(${name} include_check)
endfunction()

# In `target`'s own sources, every SDL, GL, GLES, EGL and KHR header the
# system has resolves to one that stops the build with a note saying why.
function(layer_forbid_platform_headers target)
  set(stops ${LAYER_ROOTS}/platform_headers_stop)
  foreach(system_dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    foreach(group SDL2 GL GLES GLES2 GLES3 EGL KHR)
      file(GLOB headers RELATIVE ${system_dir} ${system_dir}/${group}/*.h)
      foreach(h ${headers})
        file(CONFIGURE OUTPUT ${stops}/${h} CONTENT
             "#error \"Classes/ does not include <${h}>: SDL and GL belong to the engine (engine/platform.h, engine/renderer.h, engine/audio.h)\"\n")
      endforeach()
    endforeach()
  endforeach()
  target_include_directories(${target} BEFORE PRIVATE ${stops})
endfunction()

# The include check over every C++ source of the project, run again
# whenever one of them changes; every library of ours waits for it.
set(INCLUDE_CHECK_FOLDERS engine skeleton host Classes jni app tests bench fuzz demo)
set(include_check_sources)
foreach(folder ${INCLUDE_CHECK_FOLDERS})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(APPEND include_check_sources ${found})
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/include_check.stamp
                   COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} "-DFOLDERS=${INCLUDE_CHECK_FOLDERS}"
                           -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/include_check.stamp
                   DEPENDS ${include_check_sources} ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
                   COMMENT "Checking the includes of every layer" VERBATIM)
add_custom_target(include_check DEPENDS ${CMAKE_BINARY_DIR}/include_check.stamp)

# layer_check(NAME target probe [regex]): compiles cmake/layer_checks/probe
# with target's include paths; with a regex the compile must fail saying it,
# without one it must succeed.
function(layer_check name target probe)
  set(dirs "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  add_test(NAME Layers.${name}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "-I$<JOIN:${dirs},;-I>"
                   ${CMAKE_SOURCE_DIR}/cmake/layer_checks/${probe}
           COMMAND_EXPAND_LISTS)
  if(ARGC GREATER 3)
    set_tests_properties(Layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${ARGV3}")
  endif()
endfunction()

# include_rule_check(NAME probe as [regex]): runs the include check on
# cmake/layer_checks/probe as if it stood at `as` (a path from the
# repository root); with a regex it must refuse it, saying it, without one
# it must pass it.
function(include_rule_check name probe as)
  add_test(NAME Layers.${name}
           COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}
                   -DFILE=${CMAKE_SOURCE_DIR}/cmake/layer_checks/${probe} -DAS=${as}
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake)
  if(ARGC GREATER 3)
    set_tests_properties(Layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${ARGV3}")
  endif()
endfunction()

# The checks, once every layer's target exists.
function(layer_checks)
  enable_testing()
  set(missing "(No such file or directory|file not found)")
  layer_check(ClassesSeesTheLayersBelow game classes_includes_layers_below.cpp)
  layer_check(ClassesCannotIncludeSdl game classes_includes_sdl.cpp "does not include <SDL2/SDL_keycode.h>")
  layer_check(ClassesCannotIncludeGl game classes_includes_gl.cpp "does not include <GLES2/gl2.h>")
  layer_check(EngineCannotIncludeClasses engine engine_includes_classes.cpp "base/globals.h.*${missing}")
  layer_check(EngineCannotIncludeSkeleton engine engine_includes_skeleton.cpp "skeleton/skeleton.h.*${missing}")
  layer_check(SkeletonCannotIncludeApp skeleton skeleton_includes_app.cpp "app/script.h.*${missing}")
  layer_check(HostCannotIncludeClasses host host_includes_classes.cpp "menus/MainScreen.h.*${missing}")
  if(TARGET host_jni)
    layer_check(JniHostCannotIncludeClasses host_jni host_includes_classes.cpp "menus/MainScreen.h.*${missing}")
  endif()
  # Inside Classes/: no arrow runs back up.
  layer_check(EngineExtCannotIncludeBase game_ext engine_ext_includes_base.cpp "base/globals.h.*${missing}")
  layer_check(BaseCannotIncludeKit game_base base_includes_kit.cpp "toolkit/layout.h.*${missing}")
  layer_check(KitCannotIncludeScenes game_kit kit_includes_scenes.cpp "story/Debate.h.*${missing}")
  layer_check(ScenesCannotIncludeShell game_scenes scenes_include_shell.cpp "shell/GameApplication.h.*${missing}")
  layer_check(ScenesNameEachOther game_scenes scenes_name_each_other.cpp)
  include_rule_check(DotDotIncludeRefused dotdot_include.cpp engine/probe.cpp
                     "engine/probe.cpp:3: .*\\.\\./Classes/base/globals.h")
  include_rule_check(SceneHeaderCannotNameAnotherScene scene_header_names_scene.h Classes/story/Probe.h
                     "Classes/story/Probe.h:3: .*menus/LevelScreen.h")
  include_rule_check(SceneHeaderNamesItsOwnScene scene_header_names_scene.h Classes/menus/LevelScreen_parts.h)
endfunction()
