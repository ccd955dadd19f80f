# A macOS target for a configure on this machine, which has no Apple SDK: the
# compiler is named, not tried, and what CMake would learn by compiling is
# given, so the configure and the generation run and nothing is compiled.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(CMAKE_CXX_COMPILER "${OSTRILON_DARWIN_CLANG}")
set(CMAKE_OBJCXX_COMPILER "${OSTRILON_DARWIN_CLANG}")
set(CMAKE_CXX_COMPILER_TARGET arm64-apple-macos10.15)
set(CMAKE_OBJCXX_COMPILER_TARGET arm64-apple-macos10.15)
set(CMAKE_CXX_COMPILER_WORKS TRUE)
set(CMAKE_OBJCXX_COMPILER_WORKS TRUE)
# CMake asks for Apple's install_name_tool, which only a build or an install
# runs: a stand-in that fails if it ever were.
set(CMAKE_INSTALL_NAME_TOOL /usr/bin/false)
# macOS has the threads in its C library.
set(CMAKE_HAVE_LIBC_PTHREAD 1 CACHE INTERNAL "")
