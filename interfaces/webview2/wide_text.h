#pragma once

// Text between the project (UTF-8) and the WebView2 runtime (UTF-16).

#include "interfaces/webview2/base.h"

#include <string>
#include <string_view>

namespace ostrilon::webview2 {

inline std::wstring Utf16(std::string_view utf8)
{
  if (utf8.empty())
    return {};
  // Invalid bytes become U+FFFD.
  const int size = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
  return wide;
}

inline std::string Utf8(const wchar_t* wide)
{
  if (!wide || !*wide)
    return {};
  // Unpaired surrogates become U+FFFD.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1)
    return {};
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
  text.pop_back(); // the terminator
  return text;
}

// A string the runtime hands over in CoTaskMemAlloc memory, freed here.
class TaskString
{
public:
  TaskString() = default;
  TaskString(const TaskString&) = delete;
  TaskString& operator=(const TaskString&) = delete;
  ~TaskString() { CoTaskMemFree(mText); }
  LPWSTR* Receive() { return &mText; }
  std::string Utf8Text() const { return Utf8(mText); }

private:
  LPWSTR mText = nullptr;
};

} // namespace ostrilon::webview2
