# Tests of the installation engine on the fake platform, and one whole installation on posix.
if(TARGET zenlo_platform_fake)
  add_executable(installation_test installation_sequence_test.cpp installation_files_test.cpp)
  target_link_libraries(installation_test PRIVATE zenlo_engine zenlo_platform_fake
                        GTest::gtest_main)
  gtest_discover_tests(installation_test)
endif()
