# Generates the placeholder content pack into CONTENT_DIR. The generator
# writes ".complete" inside the pack as its last file; that file is the
# stamp, so a second build does nothing and a deleted pack is rebuilt.

set(_content_python "")
foreach(_candidate /usr/bin/python3 python3)
  find_program(_py_${_candidate} NAMES ${_candidate} NO_CACHE)
  if(_py_${_candidate})
    execute_process(COMMAND ${_py_${_candidate}} -c "import PIL"
                    RESULT_VARIABLE _pil_missing OUTPUT_QUIET ERROR_QUIET)
    if(_pil_missing EQUAL 0)
      set(_content_python ${_py_${_candidate}})
      break()
    endif()
  endif()
endforeach()

if(NOT _content_python)
  message(WARNING "No python3 with PIL found: the placeholder content pack will not be generated")
  return()
endif()

set(CONTENT_PYTHON ${_content_python} CACHE FILEPATH "Python used to generate the content pack")
file(GLOB CONTENT_GENERATOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.py)

add_custom_command(
  OUTPUT ${CONTENT_DIR}/.complete
  COMMAND ${CONTENT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/gen_content.py ${CONTENT_DIR}
  DEPENDS ${CONTENT_GENERATOR_SOURCES}
  COMMENT "Generating the placeholder content pack in ${CONTENT_DIR}"
  VERBATIM)
add_custom_target(content ALL DEPENDS ${CONTENT_DIR}/.complete)
