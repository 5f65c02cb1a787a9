# Host names Windows cannot have: listings, path resolution, NULs, and a program started below one.
if(TARGET zenlo_screenless_machine AND TARGET zenlo_launcher)
  add_executable(hostile_names_test ${CMAKE_CURRENT_LIST_DIR}/hostile_names_test.cpp)
  target_link_libraries(hostile_names_test PRIVATE zenlo_launcher zenlo_screenless_machine
                        GTest::gtest_main)
  gtest_discover_tests(hostile_names_test TEST_PREFIX "reliability." PROPERTIES LABELS reliability)
endif()
