# Tests of the command-line rules and of the emulated machine (hive, drives, processes, tools).
add_executable(command_line_test ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp)
target_link_libraries(command_line_test PRIVATE zenlo_platform_core GTest::gtest_main)
gtest_discover_tests(command_line_test)
