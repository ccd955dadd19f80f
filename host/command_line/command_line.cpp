/*
 * Collects the program's arguments without its name. On Windows the process's wide command line is
 * split again and each part converted to UTF-8; elsewhere argv is copied as it is.
 */
#include "host/command_line/command_line.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>
#endif

namespace ostrilon {

#if defined(_WIN32)

namespace {

std::string Utf8FromWide(const wchar_t* wide)
{
  // This call only measures. The count includes the terminating zero, so 1 means an empty text and
  // 0 a failure; both give an empty string.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1)
    return {};
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), bytes, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(bytes - 1)); // the terminating zero
  return utf8;
}

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // When the split fails, argv serves instead. With argc 0 the range starts at argv itself, so
  // that its start never passes its end.
  if (wide == nullptr)
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i)
    args.push_back(Utf8FromWide(wide[i]));
  // The whole array is one allocation, released once its texts are copied.
  LocalFree(wide);
  return args;
}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

#endif

} // namespace ostrilon
