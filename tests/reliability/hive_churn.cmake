# Two processes writing, reading and deleting in one hive for ten seconds.
add_executable(hive_churn_test ${CMAKE_CURRENT_LIST_DIR}/hive_churn_test.cpp)
target_link_libraries(hive_churn_test PRIVATE zenlo_platform_posix zenlo_test_support
                      GTest::gtest_main)
gtest_discover_tests(hive_churn_test TEST_PREFIX "reliability." PROPERTIES LABELS reliability
                     TIMEOUT 120)
