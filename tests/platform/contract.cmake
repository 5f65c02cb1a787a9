# platform_contract_test: the rows every implementation of the platform layer must hold, run once
# per implementation: the fake, and the host's own (the emulated machine on Linux, Win32 itself
# on Windows, under Wine on Linux).
add_executable(platform_contract_test
  ${CMAKE_CURRENT_LIST_DIR}/contract_machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contract_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contract_sysinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contract_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contract_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contract_fake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contract_fake_script.cpp
)
target_link_libraries(platform_contract_test PRIVATE zenlo_platform_fake zenlo_common zenlo_test_support
                      GTest::gtest_main)

# The program the process rows start.
add_executable(contract_child ${CMAKE_CURRENT_LIST_DIR}/contract_child.cpp)
add_dependencies(platform_contract_test contract_child)

if(WIN32)
  target_sources(platform_contract_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/contract_win32.cpp
                                                ${CMAKE_CURRENT_LIST_DIR}/win32_files_test.cpp)
  target_link_libraries(platform_contract_test PRIVATE zenlo_platform_win32 -lshlwapi)
  # The rows share the machine's drive C: and registry: one test program at a time.
  gtest_discover_tests(platform_contract_test PROPERTIES RESOURCE_LOCK windows_machine)
else()
  target_sources(platform_contract_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/contract_posix.cpp)
  target_link_libraries(platform_contract_test PRIVATE zenlo_platform_posix)
  target_compile_definitions(platform_contract_test PRIVATE
    ZENLO_CONTRACT_CHILD="$<TARGET_FILE:contract_child>")
  gtest_discover_tests(platform_contract_test)
endif()

# A compile check: the platform headers build after the macros that the Windows headers define.
add_library(platform_beside_windows_headers OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/beside_windows_headers.cpp)
target_link_libraries(platform_beside_windows_headers PRIVATE zenlo_platform_rules zenlo_ui_internals)
