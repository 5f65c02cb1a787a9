# GoogleTest for a cross build: Debian's libgtest is built for the host, so the Windows build
# compiles the sources Debian ships in /usr/src/googletest; their own CMake names the targets as
# find_package would (GTest::gtest_main).
set(ZENLO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${ZENLO_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${ZENLO_GOOGLETEST_SOURCE} (scripts/deps installs "
                      "libgtest-dev and googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZENLO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
