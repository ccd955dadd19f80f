#pragma once

// Marks a function that must not allocate, lock or block. The realtime
// sanitizer checks it at run time; other compilers ignore the mark.
#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define OSTRILON_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef OSTRILON_NONBLOCKING
#define OSTRILON_NONBLOCKING
#endif
