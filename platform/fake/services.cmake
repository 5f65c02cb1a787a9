# zenlo_platform_fake: the in-memory machine and the screenless window backend, for unit tests.
add_library(zenlo_platform_fake STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fake_machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_ui.cpp
)
target_include_directories(zenlo_platform_fake PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zenlo_platform_fake PUBLIC zenlo_platform_rules)
