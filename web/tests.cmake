# The browser tests (tests/web/browser_test.mjs): the browser build in
# Debian's chromium, the desktop program beside it as the oracle. The setup
# fixture installs the locked DevTools client and builds build/web/.
find_program(NODE_EXECUTABLE node)
if(NOT NODE_EXECUTABLE)
  message(WARNING "No node: the browser tests are left out")
  return()
endif()
add_test(NAME Web.setup COMMAND ${CMAKE_SOURCE_DIR}/tests/web/setup.sh)
set_tests_properties(Web.setup PROPERTIES FIXTURES_SETUP browser TIMEOUT 3600)
foreach(pair "trace|a scripted run writes the desktop trace" "demo_by_touch|the demo tour played by touch"
             "damaged_pack|a damaged pack file")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 pattern)
  add_test(NAME Web.${name}
           COMMAND ${NODE_EXECUTABLE} --test --test-name-pattern=${pattern}
                   ${CMAKE_SOURCE_DIR}/tests/web/browser_test.mjs)
  set_tests_properties(Web.${name} PROPERTIES FIXTURES_REQUIRED browser TIMEOUT 1800
                       ENVIRONMENT "LOVRELLE=$<TARGET_FILE:lovrelle>;WEB_SITE=${CMAKE_SOURCE_DIR}/build/web;PACK=${CONTENT_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endforeach()

# The page as an app on a phone (tests/web/app_*.mjs): on a stand-in page
# over the web host, the page bridge and the app's files, and on the game.
find_program(EMXX_PROGRAM em++)
if(EMXX_PROGRAM)
  add_test(NAME Web.app_page COMMAND ${CMAKE_SOURCE_DIR}/tests/web/run_app_tests.sh ${CMAKE_BINARY_DIR} ${CONTENT_DIR})
  set_tests_properties(Web.app_page PROPERTIES FIXTURES_REQUIRED browser TIMEOUT 900)
endif()
add_test(NAME Web.app_game COMMAND ${NODE_EXECUTABLE} --test ${CMAKE_SOURCE_DIR}/tests/web/app_game_test.mjs)
set_tests_properties(Web.app_game PROPERTIES FIXTURES_REQUIRED browser TIMEOUT 3600
                     ENVIRONMENT "GAME_WEB_DIR=${CMAKE_SOURCE_DIR}/build/web")
