# The real programs killed, starved of disk, missing files and waiting for the hive, driven as the
# end-to-end tests drive them (with their helpers in tests/e2e).
find_program(ZENLO_PYTHON3 python3 HINTS /usr/bin)
if(NOT ZENLO_PYTHON3 OR NOT TARGET zenlo_setup OR NOT TARGET zenlo_server)
  message(STATUS "Reliability tests of the real programs left out: no python3 or programs")
  return()
endif()
include(${PROJECT_SOURCE_DIR}/tests/support/python_tests.cmake)
zenlo_add_python_tests(${CMAKE_CURRENT_LIST_DIR}/test_reliability.py PREFIX reliability
                       TIMEOUT 900 LABEL reliability
                       ENVIRONMENT ZENLO_BIN=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
                                   PYTHONDONTWRITEBYTECODE=1)
