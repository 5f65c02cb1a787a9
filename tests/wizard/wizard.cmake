# Tests of the wizard window: page logic on the fake platform, and the real program under X.
add_executable(frmmain_test frmmain_test.cpp TextCase_test.cpp)
target_link_libraries(frmmain_test PRIVATE zenlo_wizard zenlo_platform_fake GTest::gtest_main)
gtest_discover_tests(frmmain_test)

if(WIN32)
  return()  # under X on Linux
endif()
add_executable(frmmain_xvfb_test frmmain_xvfb_test.cpp)
target_link_libraries(frmmain_xvfb_test PRIVATE zenlo_test_support GTest::gtest_main)
target_compile_definitions(frmmain_xvfb_test PRIVATE
  ZENLO_SERVER_EXE="$<TARGET_FILE:zenlo_server>")
add_dependencies(frmmain_xvfb_test zenlo_server)
gtest_discover_tests(frmmain_xvfb_test PROPERTIES RUN_SERIAL TRUE)

# The wizard's window on FLTK over the fake machine (skips itself without a display).
add_executable(frmmain_fltk_test frmmain_fltk_test.cpp)
target_include_directories(frmmain_fltk_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
target_link_libraries(frmmain_fltk_test PRIVATE zenlo_wizard zenlo_wizard_resources
                      zenlo_platform_fake zenlo_ui_fltk zenlo_test_support GTest::gtest_main)
gtest_discover_tests(frmmain_fltk_test PROPERTIES TIMEOUT 120)
