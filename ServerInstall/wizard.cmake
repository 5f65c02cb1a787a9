# zenlo_wizard: the wizard window and its page logic; zenlo_server: the program Zenlo Server.exe.
add_library(zenlo_wizard STATIC FrmMain.cpp FrmMainLayout.cpp TextCase.cpp)
target_include_directories(zenlo_wizard PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zenlo_wizard PUBLIC zenlo_engine zenlo_common)

# The pictures and the license are compiled into the program; Readme.txt stays a medium file.
set(wizard_resource_dir ${CMAKE_CURRENT_SOURCE_DIR}/resources)
set(wizard_banner ${wizard_resource_dir}/banner.png)
if(WIN32)
  # The native windows draw the banner from a bitmap made of the PNG.
  set(wizard_banner ${CMAKE_CURRENT_BINARY_DIR}/banner.bmp)
  zenlo_windows_bitmap(${wizard_resource_dir}/banner.png ${wizard_banner})
endif()
set(wizard_resources
  banner=${wizard_banner}
  icon=${wizard_resource_dir}/icon-32.png
  icon-16=${wizard_resource_dir}/icon-16.png
  license=${wizard_resource_dir}/license.rtf
)
set(wizard_resource_files ${wizard_resources})
list(TRANSFORM wizard_resource_files REPLACE "^[^=]*=" "")
set(wizard_resources_cpp ${CMAKE_CURRENT_BINARY_DIR}/WizardResources.cpp)
add_custom_command(
  OUTPUT ${wizard_resources_cpp}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${wizard_resources_cpp} "-DRESOURCES=${wizard_resources}"
          -P ${wizard_resource_dir}/embed.cmake
  DEPENDS ${wizard_resource_files} ${wizard_resource_dir}/embed.cmake
  COMMENT "Embedding the wizard's pictures and license"
  VERBATIM)
add_library(zenlo_wizard_resources STATIC ${wizard_resources_cpp})
target_include_directories(zenlo_wizard_resources PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zenlo_wizard_resources PUBLIC zenlo_platform_core)

add_executable(zenlo_server main.cpp)
# A Windows GUI program (-mwindows; main stays the entry point): no console window opens.
set_target_properties(zenlo_server PROPERTIES OUTPUT_NAME "Zenlo Server" SUFFIX ".exe"
                                              WIN32_EXECUTABLE TRUE)
target_link_libraries(zenlo_server PRIVATE zenlo_wizard zenlo_wizard_resources zenlo_program_entry)
if(WIN32)
  zenlo_windows_resources(zenlo_server "Zenlo Server" "Zenlo Server" "Zenlo Server.exe"
                          "Zenlo 2.8 Server Installation Wizard")
endif()
