# The control model and the rich-text reader (no display), and the FLTK backend under a display.
add_executable(ui_model_test
  ${CMAKE_CURRENT_LIST_DIR}/ui_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rich_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_layout_test.cpp
)
target_link_libraries(ui_model_test PRIVATE zenlo_ui_internals zenlo_test_support
                      GTest::gtest_main)
gtest_discover_tests(ui_model_test)

if(WIN32)
  return()  # the FLTK backend and the notepad stand-in are Linux's
endif()
# Needs an X display (scripts/test starts Xvfb) and xdotool; skips itself without them.
add_executable(ui_fltk_test ${CMAKE_CURRENT_LIST_DIR}/ui_fltk_test.cpp)
target_link_libraries(ui_fltk_test PRIVATE zenlo_ui_fltk zenlo_test_support GTest::gtest_main)
gtest_discover_tests(ui_fltk_test PROPERTIES TIMEOUT 120)

add_executable(ui_notepad_test ${CMAKE_CURRENT_LIST_DIR}/ui_notepad_test.cpp)
target_compile_definitions(ui_notepad_test PRIVATE
  STANDIN_NOTEPAD="$<TARGET_FILE:standin-notepad>")
add_dependencies(ui_notepad_test standin-notepad)
target_link_libraries(ui_notepad_test PRIVATE zenlo_test_support GTest::gtest_main)
gtest_discover_tests(ui_notepad_test PROPERTIES TIMEOUT 120)
