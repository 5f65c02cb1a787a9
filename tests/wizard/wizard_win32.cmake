# The wizard's window on native controls over the fake machine, driven with the keyboard; with
# ZENLO_SCREENSHOT_DIR (a Windows path) it saves each page there as pageN.bmp.
if(NOT WIN32)
  return()
endif()
add_executable(frmmain_win32_test frmmain_win32_test.cpp)
target_include_directories(frmmain_win32_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
target_link_libraries(frmmain_win32_test PRIVATE zenlo_wizard zenlo_wizard_resources zenlo_test_support
                      zenlo_platform_fake zenlo_ui_win32 GTest::gtest_main)
gtest_discover_tests(frmmain_win32_test PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

# The same window at 96, 120, 144 and 192 DPI, in a Wine prefix of the test's own.
add_test(NAME wine.WizardPagesAtEveryDpi
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine_dpi_test.sh ${ZENLO_WINE_RUN}
                 $<TARGET_FILE:frmmain_win32_test>)
set_tests_properties(wine.WizardPagesAtEveryDpi PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     RUN_SERIAL TRUE)
