# One sanitizer per build tree. The realtime sanitizer needs a clang that knows
# -fsanitize=realtime (clang 20 or later). An address tree built by clang is
# the fuzzing tree as well: it instruments everything for libFuzzer's coverage
# too, and only the fuzz targets link libFuzzer itself (the test programs keep
# their own main).
if(OSTRILON_SANITIZER STREQUAL "")
  return()
elseif(OSTRILON_SANITIZER STREQUAL "address")
  set(_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(PREPEND _flags -fsanitize=fuzzer-no-link)
    set(OSTRILON_FUZZ_TARGETS ON)
  endif()
elseif(OSTRILON_SANITIZER STREQUAL "thread")
  set(_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(OSTRILON_SANITIZER STREQUAL "realtime")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The realtime sanitizer needs clang (configure with CXX=clang++-22)")
  endif()
  set(_flags -fsanitize=realtime)
  # Static effect analysis would flag every call into the standard library that
  # is not annotated; the runtime checks are what the realtime build is for.
  add_compile_options(-Wno-function-effects -Wno-perf-constraint-implies-noexcept)
else()
  message(FATAL_ERROR "Unknown OSTRILON_SANITIZER '${OSTRILON_SANITIZER}'")
endif()
add_compile_options(${_flags})
add_link_options(${_flags})
add_compile_definitions(OSTRILON_SANITIZER_${OSTRILON_SANITIZER}=1)
