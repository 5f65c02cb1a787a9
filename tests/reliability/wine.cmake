# The Windows programs under Wine, each test in a prefix of its own: device names in Source (the
# test the emulated machine runs too), and what only the Windows build meets (its own folder
# without an ANSI spelling, a killed copy's temporary file).
find_program(ZENLO_PYTHON3 python3 HINTS /usr/bin)
if(NOT ZENLO_PYTHON3 OR NOT TARGET make-medium OR NOT CMAKE_HOST_UNIX)
  return()
endif()
# The library the marker test plants under the names of the libraries the programs look for.
add_library(marker_dll SHARED ${CMAKE_CURRENT_LIST_DIR}/marker_dll.cpp)
set_target_properties(marker_dll PROPERTIES PREFIX "" OUTPUT_NAME marker
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
target_link_options(marker_dll PRIVATE -static)
set(wine_environment ZENLO_BIN=${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ZENLO_WINE_RUN=${ZENLO_WINE_RUN}
                     PYTHONDONTWRITEBYTECODE=1)
include(${PROJECT_SOURCE_DIR}/tests/support/python_tests.cmake)
zenlo_add_python_tests(${CMAKE_CURRENT_LIST_DIR}/test_windows_medium.py PREFIX reliability.wine
                       TIMEOUT 600 LABEL reliability ENVIRONMENT ${wine_environment})
set(shared_test HostileMediumTest.test_source_names_of_devices_stop_before_any_copy)
add_test(NAME reliability.wine.${shared_test}
         COMMAND ${ZENLO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/test_reliability.py -v ${shared_test}
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(reliability.wine.${shared_test} PROPERTIES ENVIRONMENT "${wine_environment}"
                     SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS reliability)
