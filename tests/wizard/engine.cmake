# Tests of the installation engine on the fake platform, and one whole installation on posix.
add_executable(installation_test installation_sequence_test.cpp installation_files_test.cpp)
target_link_libraries(installation_test PRIVATE zenlo_engine zenlo_platform_fake zenlo_test_support
                      GTest::gtest_main)
gtest_discover_tests(installation_test)

if(WIN32)
  return()  # the emulated machine is Linux's
endif()
add_executable(installation_posix_test installation_posix_test.cpp)
target_link_libraries(installation_posix_test PRIVATE zenlo_engine zenlo_screenless_machine
                      zenlo_ui_fltk GTest::gtest_main)
set(standins standin-dbserver-setup standin-winmysqladmin standin-postinstall)
add_dependencies(installation_posix_test ${standins})
foreach(standin ${standins})
  string(TOUPPER ${standin} name)
  string(REPLACE "-" "_" name ${name})
  target_compile_definitions(installation_posix_test PRIVATE ${name}="$<TARGET_FILE:${standin}>")
endforeach()
gtest_discover_tests(installation_posix_test PROPERTIES LABELS posix)
