# Checks the syntax and types of the macOS Objective-C++ files with clang for
# macOS targets, against the project's own minimal declarations of the Apple
# types they use (macos_declarations/) and this machine's C++ standard library
# headers. Nothing is compiled to code or linked.
#   cmake -DCLANG=clang++-22 -DSOURCE_DIR=<project> -DDECLARATIONS=<dir> -DSOURCES=<a.mm;b.mm> -P check_objc_syntax.cmake
if(NOT CLANG OR NOT EXISTS "${CLANG}")
  message(FATAL_ERROR "clang for the macOS syntax check was not found (scripts/setup.sh installs clang-22)")
endif()

# The newest GCC standard library headers.
file(GLOB versions LIST_DIRECTORIES true "/usr/include/c++/*")
list(SORT versions COMPARE NATURAL ORDER DESCENDING)
list(GET versions 0 cxx)
get_filename_component(version "${cxx}" NAME)
file(GLOB cxx_target "/usr/include/*/c++/${version}")

set(flags -fsyntax-only -x objective-c++ -std=c++20 -fobjc-arc -Wall -Wextra -Werror
  -Wunguarded-availability -Wunguarded-availability-new
  # The Linux headers of the standard library, read for an Apple target.
  -stdlib=libstdc++ -Wno-stdlibcxx-not-found -D_GNU_SOURCE -U__nonnull -U__nullable
  -I${SOURCE_DIR} -isystem ${DECLARATIONS} -isystem ${cxx} -isystem ${cxx_target}
  -isystem /usr/include -isystem /usr/include/x86_64-linux-gnu)

set(failed 0)
function(check target source)
  execute_process(COMMAND ${CLANG} -target ${target} ${flags} ${source}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message("ok ${target} ${source}")
  else()
    message("${output}")
    message("FAILED ${target} ${source}")
    set(failed 1 PARENT_SCOPE)
  endif()
endfunction()

# Each file on its own for the oldest system supported (macOS 10.15: page zoom
# and downloads must be asked for), then all of them together for macOS 11.
foreach(source IN LISTS SOURCES)
  check(x86_64-apple-macos10.15 ${source})
endforeach()
set(unity "${CMAKE_CURRENT_BINARY_DIR}/mac_objc_syntax_all.mm")
set(text "")
foreach(source IN LISTS SOURCES)
  string(APPEND text "#import \"${source}\"\n")
endforeach()
file(WRITE "${unity}" "${text}")
check(x86_64-apple-macos11 ${unity})
if(failed)
  message(FATAL_ERROR "the macOS files do not pass the syntax check")
endif()
