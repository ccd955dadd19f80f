# Libraries the project uses, from the system: nlohmann json (header only) and
# GoogleTest. A Windows cross build shares the Linux build's json headers and
# builds GoogleTest from Debian's sources with the cross compiler.
find_package(Threads REQUIRED)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED)
  if(OSTRILON_TESTS)
    find_package(GTest REQUIRED)
  endif()
  return()
endif()

# The json package's target points at the whole system include folder, whose C
# library headers must never reach the cross compiler: expose the package's own
# folder alone, through a link in the build tree.
find_package(nlohmann_json 3 REQUIRED CONFIG NO_CMAKE_FIND_ROOT_PATH)
get_target_property(_json_include nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
find_path(_json_header_folder nlohmann/json.hpp PATHS ${_json_include} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT _json_header_folder)
  message(FATAL_ERROR "nlohmann/json.hpp not found in ${_json_include}")
endif()
set(_json_shared "${CMAKE_BINARY_DIR}/shared-headers")
file(MAKE_DIRECTORY "${_json_shared}")
file(CREATE_LINK "${_json_header_folder}/nlohmann" "${_json_shared}/nlohmann" SYMBOLIC)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_json_shared}")

# GoogleTest from Debian's sources (package googletest), built with the cross
# compiler and without the project's warning options; it defines the targets
# GTest::gtest and GTest::gtest_main itself.
if(NOT OSTRILON_TESTS)
  return()
endif()
set(OSTRILON_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS "${OSTRILON_GTEST_SOURCE}/googletest/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest sources not found in ${OSTRILON_GTEST_SOURCE} (Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Windows threads, not winpthreads, as on every Windows build of GoogleTest.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory("${OSTRILON_GTEST_SOURCE}/googletest" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
