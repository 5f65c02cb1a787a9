# Pieces of the Win32 implementation that are tested by themselves (under Wine on Linux).
if(NOT WIN32)
  return()
endif()
add_executable(win32_tick_test ${CMAKE_CURRENT_LIST_DIR}/win32_tick_test.cpp)
target_link_libraries(win32_tick_test PRIVATE zenlo_platform_win32 GTest::gtest_main)
gtest_discover_tests(win32_tick_test)
