# zenlo_engine: RunInstallation and the files and registry entries it writes.
add_library(zenlo_engine STATIC Installation.cpp ConfigFiles.cpp OdbcDriver.cpp)
target_include_directories(zenlo_engine PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zenlo_engine PUBLIC zenlo_common)
