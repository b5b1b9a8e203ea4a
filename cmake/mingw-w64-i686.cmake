# Cross-build for 32-bit Windows (see mingw-w64.cmake), where RA runs natively. Its tests
# run in a 32-bit Wine prefix, as on 32-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(HG_MINGW_TRIPLE i686-w64-mingw32)
set(HG_WINE_ARCH WINEARCH=win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
