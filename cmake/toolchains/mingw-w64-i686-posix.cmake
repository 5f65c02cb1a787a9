# Cross build of the 32-bit Windows programs with Debian's mingw-w64 (posix threading model, so
# std::mutex and std::condition_variable exist), linked statically: the programs import only
# system libraries and run from a CD without a runtime beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ZENLO_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZENLO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENLO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENLO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZENLO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
