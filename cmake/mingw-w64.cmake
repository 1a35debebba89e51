# Cross-building mis.exe for 64-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Where wine is installed it runs the built programs, so the tests run too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MIS_MINGW x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${MIS_MINGW}-gcc-posix ${MIS_MINGW}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MIS_MINGW}-g++-posix ${MIS_MINGW}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MIS_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MIS_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file to copy to a Windows machine: no MinGW runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(MIS_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(MIS_WINE NAMES wine64 wine)
if(MIS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MIS_WINE})
endif()
