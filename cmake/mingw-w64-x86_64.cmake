# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX thread
# model), tests run under wine.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<prefix with the Windows builds of jsoncpp, tinyxml2, GoogleTest>
#
# scripts/windows.sh builds those dependencies and drives the whole run.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEXIO_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${VEXIO_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VEXIO_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VEXIO_MINGW_TRIPLE}-windres)
find_program(CMAKE_AR NAMES ${VEXIO_MINGW_TRIPLE}-gcc-ar-posix ${VEXIO_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${VEXIO_MINGW_TRIPLE}-gcc-ranlib-posix ${VEXIO_MINGW_TRIPLE}-ranlib)
find_program(CMAKE_OBJDUMP NAMES ${VEXIO_MINGW_TRIPLE}-objdump)

# Test programs run under wine (ctest and try_run go through this).
find_program(VEXIO_WINE NAMES wine wine64)
if(VEXIO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXIO_WINE})
endif()

# Headers and libraries of the target come from the MinGW sysroot and from
# CMAKE_PREFIX_PATH (the Windows builds of the dependencies); programs from
# the build machine. Never pick up the build machine's own libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${VEXIO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The prefixes in CMAKE_PREFIX_PATH are roots of their own, so they are
# searched as they stand rather than re-rooted under the sysroot.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY OFF)
set(CMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY ON)
