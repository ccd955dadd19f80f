# Cross build of the Windows x64 deliverable with Debian's MinGW-w64 compilers
# (POSIX thread model, so std::thread and std::mutex work):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Its test programs run under wine64 (CMAKE_CROSSCOMPILING_EMULATOR), which
# CTest puts in front of every test command.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and packages come from the MinGW-w64 tree only, never from the
# Linux system; header-only packages shared with the Linux build are brought in
# one by one (cmake/Dependencies.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs and the plug-in module carry the compiler's runtime (libstdc++,
# libgcc, winpthreads) inside them: a host loads the module on a machine
# where no MinGW DLL exists.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Debian installs wine64 outside PATH unless the wine wrapper package is there.
find_program(OSTRILON_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(OSTRILON_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${OSTRILON_WINE64}")
endif()
