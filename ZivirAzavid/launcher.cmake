# zenlo_launcher: the entry sequence of `setup`; zenlo_setup: the program setup.exe itself.
add_library(zenlo_launcher STATIC ${CMAKE_CURRENT_LIST_DIR}/modMain.cpp)
target_include_directories(zenlo_launcher PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zenlo_launcher PUBLIC zenlo_common)

# The host platform's own libraries land one by one; link the program once all of them exist.
set(zenlo_launcher_host_ready FALSE)
if(TARGET zenlo_host_platform)
  set(zenlo_launcher_host_ready TRUE)
  get_target_property(zenlo_launcher_host_deps zenlo_host_platform LINK_LIBRARIES)
  foreach(dep IN LISTS zenlo_launcher_host_deps)
    if(dep MATCHES "^zenlo_" AND NOT TARGET ${dep})
      set(zenlo_launcher_host_ready FALSE)
    endif()
  endforeach()
endif()

if(zenlo_launcher_host_ready)
  add_executable(zenlo_setup ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  set_target_properties(zenlo_setup PROPERTIES OUTPUT_NAME "setup" SUFFIX ".exe")
  # zenlo_common's RunProgram needs the host platform, so it is named before it on the link line.
  target_link_libraries(zenlo_setup PRIVATE zenlo_launcher zenlo_common zenlo_host_platform)
endif()
