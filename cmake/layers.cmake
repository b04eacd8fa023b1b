# The layers, held apart by the build: a wrong include stops the compile.
#
#   engine/      sees engine/ only (and SDL, GL: privately)
#   skeleton/    sees skeleton/ and engine/
#   host/        sees host/ and engine/
#   Classes/     sees Classes/ and the three above; SDL and GL headers stop it
#   app/, tests/ sit on top and see everything
#
# Each library folder is reached through an include root of its own in the
# build tree (a folder holding one link to it), so no library gets the
# repository root, from which Classes/ and app/ would be reachable. The
# checks at the end show that a wrong include fails and a right one compiles.

set(LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# Gives `target` (and what links it) the include root holding `folder`.
function(layer_include_root target folder)
  set(root ${LAYER_ROOTS}/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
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

enable_testing()
set(missing "(No such file or directory|file not found)")
layer_check(ClassesSeesTheLayersBelow game classes_includes_layers_below.cpp)
layer_check(ClassesCannotIncludeSdl game classes_includes_sdl.cpp "does not include <SDL2/SDL_keycode.h>")
layer_check(ClassesCannotIncludeGl game classes_includes_gl.cpp "does not include <GLES2/gl2.h>")
layer_check(EngineCannotIncludeClasses engine engine_includes_classes.cpp "shell/globals.h.*${missing}")
layer_check(EngineCannotIncludeSkeleton engine engine_includes_skeleton.cpp "skeleton/skeleton.h.*${missing}")
layer_check(SkeletonCannotIncludeApp skeleton skeleton_includes_app.cpp "app/script.h.*${missing}")
layer_check(HostCannotIncludeClasses host host_includes_classes.cpp "menus/MainScreen.h.*${missing}")
