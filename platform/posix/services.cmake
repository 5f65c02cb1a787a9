# zenlo_platform_posix: the emulated machine's registry hive, drives, system queries and processes.
add_library(zenlo_platform_posix STATIC
  ${CMAKE_CURRENT_LIST_DIR}/files_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_listings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sysinfo_service.cpp
)
target_include_directories(zenlo_platform_posix PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zenlo_platform_posix PUBLIC zenlo_platform_rules PkgConfig::SQLITE3)
# Stand-ins of a machine being created are looked for here when not beside the running program.
target_compile_definitions(zenlo_platform_posix
  PRIVATE ZENLO_BUILD_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
