#pragma once

// Marks a symbol that the plug-in module exports to its host. Everything else
// in the module is built with hidden visibility.
#if defined(_WIN32)
#define OSTRILON_EXPORT __declspec(dllexport)
#else
#define OSTRILON_EXPORT __attribute__((visibility("default")))
#endif
