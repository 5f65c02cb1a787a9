# Running the Windows build's tests on Linux: every test program goes through build-tree/
# wine-test-run and build-tree/wine-run, which uses a 32-bit Wine prefix of this build tree
# (created on first use), never ~/.wine; wine-test-run retries only a crash of Wine's own exit.
if(NOT CMAKE_HOST_UNIX OR NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()
set(ZENLO_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix of the test runs")
set(ZENLO_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${ZENLO_WINE_RUN} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-test-run.in ${CMAKE_BINARY_DIR}/wine-test-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-test-run)
endif()
# Tests are listed when ctest runs, under the prefix scripts/test has warmed, not while building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
