# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# The libraries built for Windows live in the prefix named by the environment
# variable NORVANE_WINDOWS_PREFIX (scripts/build-windows sets it); it is kept
# in the cache so a later re-configure without it still finds them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT "$ENV{NORVANE_WINDOWS_PREFIX}" STREQUAL "")
  set(NORVANE_WINDOWS_PREFIX "$ENV{NORVANE_WINDOWS_PREFIX}" CACHE PATH "Libraries built for Windows")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${NORVANE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
