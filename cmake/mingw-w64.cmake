# Cross-build for 64-bit Windows with Debian's mingw-w64, POSIX-thread variant (std::thread and
# std::mutex need it). The executables are linked statically, so they run under Wine without
# the toolchain's DLLs on a path; CTest runs them through Wine (see cmake/wine.cmake).
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUINTAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUINTAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUINTAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUINTAR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUINTAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 package puts its loader here; /usr/bin/wine is a wrapper that prefers the
# 32-bit loader and warns when it is missing.
find_program(QUINTAR_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUINTAR_WINE NAMES wine64 wine)
if(QUINTAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUINTAR_WINE})
endif()
