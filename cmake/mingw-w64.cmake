# Cross-build for Windows with Debian's MinGW-w64 compilers, for the width that
# mingw-w64-x86_64.cmake or mingw-w64-i686.cmake sets before including this. The
# posix-threads variant is used because the win32-threads one has no std::mutex; everything
# is linked statically so that an .exe runs without the MinGW runtime DLLs beside it. Tests
# run under Wine, quietly and in a Wine prefix of the build's own, without a display.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${HG_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HG_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HG_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HG_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(HG_WINE wine)
if(HG_WINE)
  # mscoree and mshtml off: a fresh prefix would otherwise offer to install Mono and Gecko.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= WINEPREFIX=${CMAKE_BINARY_DIR}/wine
      ${HG_WINE_ARCH} ${HG_WINE})
endif()
