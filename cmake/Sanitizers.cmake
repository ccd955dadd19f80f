# One sanitizer per build tree. The realtime sanitizer needs a clang that knows
# -fsanitize=realtime (clang 20 or later). The fuzzer tree instruments every
# library for libFuzzer's coverage, with AddressSanitizer and
# UndefinedBehaviorSanitizer; only the fuzz targets link libFuzzer itself.
if(OSTRILON_SANITIZER STREQUAL "")
  return()
elseif(OSTRILON_SANITIZER STREQUAL "address")
  set(_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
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
elseif(OSTRILON_SANITIZER STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang with libFuzzer (configure with CXX=clang++-22)")
  endif()
  set(_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(-Wno-function-effects -Wno-perf-constraint-implies-noexcept)
else()
  message(FATAL_ERROR "Unknown OSTRILON_SANITIZER '${OSTRILON_SANITIZER}'")
endif()
add_compile_options(${_flags})
add_link_options(${_flags})
add_compile_definitions(OSTRILON_SANITIZER_${OSTRILON_SANITIZER}=1)
