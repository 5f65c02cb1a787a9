# One ctest test per test method of a Python unittest file, found when CMake configures, so that
# a new method always runs; the file's change configures again.
function(zenlo_add_python_tests script)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;TIMEOUT;LABEL" "ENVIRONMENT")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  execute_process(
    COMMAND ${ZENLO_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/support/list_python_tests.py ${script}
    OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Cannot list the tests of ${script}")
  endif()
  string(REPLACE "\n" ";" tests "${listed}")
  get_filename_component(folder ${script} DIRECTORY)
  foreach(test ${tests})
    add_test(NAME ${arg_PREFIX}.${test} COMMAND ${ZENLO_PYTHON3} ${script} -v ${test}
             WORKING_DIRECTORY ${folder})
    set_tests_properties(${arg_PREFIX}.${test} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}"
                         SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT} LABELS ${arg_LABEL})
  endforeach()
endfunction()
