# The native window backend, under Windows or under Wine with a display (scripts/test starts
# Xvfb); skips itself where no window can be created. The keys go to the foreground window, so
# no other window test may run beside it.
if(NOT WIN32)
  return()
endif()
add_executable(ui_win32_test ${CMAKE_CURRENT_LIST_DIR}/ui_win32_test.cpp)
target_include_directories(ui_win32_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ui_win32_test PRIVATE zenlo_ui_win32 zenlo_test_support GTest::gtest_main)
gtest_discover_tests(ui_win32_test PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
