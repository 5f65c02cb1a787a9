# Tests of the command-line rules and of the emulated machine (hive, drives, processes, tools).
add_executable(command_line_test ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp)
target_link_libraries(command_line_test PRIVATE zenlo_platform_core GTest::gtest_main)
gtest_discover_tests(command_line_test)

if(WIN32)
  return()  # the emulated machine is Linux's
endif()
# The program that process tests start: reports what it was handed, runs until released.
add_executable(posix_child ${CMAKE_CURRENT_LIST_DIR}/posix_child.cpp)
target_link_libraries(posix_child PRIVATE zenlo_platform_posix)

add_executable(platform_posix_test
  ${CMAKE_CURRENT_LIST_DIR}/posix_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_registry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_flush_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_process_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_machine_test.cpp
)
target_link_libraries(platform_posix_test PRIVATE zenlo_platform_posix zenlo_test_support
                      GTest::gtest_main)
add_dependencies(platform_posix_test posix_child zenlo-machine standin-regsvr32)
target_compile_definitions(platform_posix_test PRIVATE
  ZENLO_POSIX_CHILD="$<TARGET_FILE:posix_child>"
  ZENLO_MACHINE_TOOL="$<TARGET_FILE:zenlo-machine>"
  ZENLO_REGSVR32_STANDIN="$<TARGET_FILE:standin-regsvr32>")
gtest_discover_tests(platform_posix_test)
