# The control model and the rich-text reader (no display), and the FLTK backend under a display.
add_executable(ui_model_test
  ${CMAKE_CURRENT_LIST_DIR}/ui_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rich_text_test.cpp
)
target_include_directories(ui_model_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/ui)
target_link_libraries(ui_model_test PRIVATE zenlo_platform_core GTest::gtest_main)
gtest_discover_tests(ui_model_test)
