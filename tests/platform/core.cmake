# Tests of the portable rules of platform/core, on every OS (on Windows the error texts fall back
# to the system's own).
add_executable(platform_core_test ${CMAKE_CURRENT_LIST_DIR}/core_rules_test.cpp)
target_link_libraries(platform_core_test PRIVATE zenlo_platform_core GTest::gtest_main)
gtest_discover_tests(platform_core_test)
