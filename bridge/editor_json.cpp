/*
 * Serialises JSON for the editor without failing on malformed strings, and separately checks
 * whether text is well-formed UTF-8.
 */
#include "bridge/editor_json.h"

namespace ostrilon {

std::string EditorJsonText(const nlohmann::json& value)
{
  // The replace handler substitutes U+FFFD for invalid UTF-8, where the default one would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsValidUtf8(const std::string& text)
{
  size_t i = 0;
  const size_t size = text.size();
  while (i < size)
  {
    const auto byte = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (byte < 0x80)
    {
      ++i;
      continue;
    }
    // C0 and C1 could only begin overlong forms, so two-byte codes need no range check later.
    if (byte >= 0xC2 && byte <= 0xDF)
    {
      length = 2;
      code = byte & 0x1Fu;
    }
    else if (byte >= 0xE0 && byte <= 0xEF)
    {
      length = 3;
      code = byte & 0x0Fu;
    }
    else if (byte >= 0xF0 && byte <= 0xF4)
    {
      length = 4;
      code = byte & 0x07u;
    }
    else
      return false;
    if (size - i < length)
      return false;
    for (size_t k = 1; k < length; ++k)
    {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      code = code << 6 | (next & 0x3Fu);
    }
    // Rejects overlong forms, surrogates and codes past U+10FFFF: E0 80 80 decodes to 0, below
    // 0x800, and fails.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    i += length;
  }
  return true;
}

} // namespace ostrilon
