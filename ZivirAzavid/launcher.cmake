# zenlo_launcher: the entry sequence of `setup`; zenlo_setup: the program setup.exe itself.
add_library(zenlo_launcher STATIC ${CMAKE_CURRENT_LIST_DIR}/modMain.cpp)
target_include_directories(zenlo_launcher PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zenlo_launcher PUBLIC zenlo_common)

add_executable(zenlo_setup ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
# A Windows GUI program (-mwindows; main stays the entry point): no console window opens.
set_target_properties(zenlo_setup PROPERTIES OUTPUT_NAME "setup" SUFFIX ".exe"
                                             WIN32_EXECUTABLE TRUE)
target_link_libraries(zenlo_setup PRIVATE zenlo_launcher zenlo_program_entry)
if(WIN32)
  zenlo_windows_resources(zenlo_setup "ZivirAzavid" "setup" "setup.exe" "Zenlo 2.8 Server Setup")
endif()
