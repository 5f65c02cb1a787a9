# The wizard's window on native controls over the fake machine, driven with the keyboard; with
# ZENLO_SCREENSHOT_DIR (a Windows path) it saves each page there as pageN.bmp.
if(NOT WIN32)
  return()
endif()
add_executable(frmmain_win32_test frmmain_win32_test.cpp)
target_include_directories(frmmain_win32_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
target_link_libraries(frmmain_win32_test PRIVATE zenlo_wizard zenlo_wizard_resources
                      zenlo_platform_fake zenlo_ui_win32 GTest::gtest_main)
gtest_discover_tests(frmmain_win32_test PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
