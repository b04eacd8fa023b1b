# The include rules that include paths cannot hold (run with cmake -P):
#
# - No include climbs out of its folder with "..": every file is named from
#   its layer's root ("base/globals.h"), so the build's include roots decide
#   what a layer sees. (The compiler looks next to the including file first,
#   where "../" would reach any folder.)
# - A scene's header (Classes/menus/, story/, dressup/) names no other scene:
#   a scene names another only in its source, to leave for it. A header may
#   name the scene it belongs to (Phase2.h from phase2_parts.h: a header
#   whose name starts with that scene's name).
#
# -DROOT=<repository> -DFOLDERS="<folder>;..." checks every .cpp and .h
# under those folders; -DFILE=<file> -DAS=<path> checks one file as if it
# stood at <path> (from the repository root). Every fault is listed as
# "path:line: why", and then the check fails.

set(faults)

# The line number of the first line of `file` that is `line`.
function(line_number file line out)
  file(READ ${file} content)
  string(FIND "${content}" "${line}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks n)
  math(EXPR n "${n} + 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(check_file file as)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(ext ${as} LAST_EXT)
  get_filename_component(stem ${as} NAME_WE)
  string(TOLOWER ${stem} stem)
  set(scene_header FALSE)
  if(ext STREQUAL ".h" AND as MATCHES "^Classes/(menus|story|dressup)/")
    set(scene_header TRUE)
  endif()
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(why)
    if(name MATCHES "(^|/)\\.\\.(/|$)")
      set(why "\"${name}\" climbs out with '..': name it from its layer's root")
    elseif(scene_header AND name MATCHES "^(menus|story|dressup)/([^/]*)\\.h$")
      string(TOLOWER ${CMAKE_MATCH_2} named)
      string(FIND ${stem} ${named} at)
      if(NOT at EQUAL 0)
        set(why "a scene's header names no other scene (\"${name}\"): include it in the source that leaves for it")
      endif()
    endif()
    if(why)
      line_number(${file} "${line}" n)
      list(APPEND faults "${as}:${n}: ${why}")
    endif()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

if(DEFINED FILE)
  check_file(${FILE} ${AS})
else()
  foreach(folder ${FOLDERS})
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(source ${sources})
      check_file(${ROOT}/${source} ${source})
    endforeach()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes that break the layers:\n${text}")
endif()
