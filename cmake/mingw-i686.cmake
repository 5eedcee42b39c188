# Cross toolchain: 32-bit Windows with mingw-w64's posix-thread compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOBREL_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TOBREL_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOBREL_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOBREL_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOBREL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# x87 extended precision changes the single-precision results the engine promises.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Test programs run under Wine, each call bounded in time.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
