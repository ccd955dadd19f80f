/*
 * Converts between UTF-8 text and native paths and checks that bytes are well-formed UTF-8, a
 * check that Utf8FromPath applies to its own result.
 */
#include "common/utf8_path.h"

#include <cstdint>

namespace ostrilon {

bool IsValidUtf8(std::string_view text)
{
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  size_t i = 0;
  while (i < size)
  {
    const uint8_t lead = bytes[i];
    if (lead < 0x80)
    {
      ++i;
      continue;
    }
    size_t length = 0;
    uint8_t low = 0x80;  // bounds of the first continuation byte, which exclude
    uint8_t high = 0xBF; // overlong forms, surrogates and values past U+10FFFF
    // The lead byte fixes the length: E2 82 AC is one three-byte sequence, while E0 9F 80 fails
    // because E0 needs at least A0 next. C0, C1, a stray continuation byte and anything above F4
    // match no branch.
    if (lead >= 0xC2 && lead <= 0xDF)
      length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
      length = 3;
      if (lead == 0xE0)
        low = 0xA0;
      else if (lead == 0xED)
        high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
      length = 4;
      if (lead == 0xF0)
        low = 0x90;
      else if (lead == 0xF4)
        high = 0x8F;
    }
    else
      return false;
    // Must precede the reads below, which go up to i + length - 1.
    if (size - i < length)
      return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high)
      return false;
    for (size_t k = 2; k < length; ++k)
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
        return false;
    i += length;
  }
  return true;
}

std::filesystem::path PathFromUtf8(std::string_view utf8)
{
  // The char8_t type makes path read the text as UTF-8 instead of the platform's narrow encoding.
  const std::u8string text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  return std::filesystem::path(text);
}

std::optional<std::string> Utf8FromPath(const std::filesystem::path& path)
{
  try
  {
    const std::u8string text = path.u8string();
    std::string utf8(reinterpret_cast<const char*>(text.data()), text.size());
    // POSIX names are arbitrary bytes that need not be UTF-8, so the converted text is checked.
    if (!IsValidUtf8(utf8))
      return std::nullopt;
    return utf8;
  }
  catch (...)
  {
    return std::nullopt; // a Windows name holding a lone surrogate has no UTF-8 form
  }
}

} // namespace ostrilon
