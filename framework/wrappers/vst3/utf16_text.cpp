/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Both directions turn malformed
 * input into U+FFFD and carry on, so bad text never stops a conversion. Only a full target field
 * cuts the text short.
 */
#include "framework/wrappers/vst3/utf16_text.h"

namespace ostrilon {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[i], advancing i; malformed input gives U+FFFD.
char32_t DecodeUtf8(std::string_view text, size_t& i)
{
  // The caller must ensure i < text.size(). The lead byte is consumed even when it is invalid, so
  // the caller's loop always moves forward.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80)
    return lead;
  int extra = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0)
  {
    extra = 1;
    code = lead & 0x1F;
    minimum = 0x80;
  }
  else if ((lead & 0xF0) == 0xE0)
  {
    extra = 2;
    code = lead & 0x0F;
    minimum = 0x800;
  }
  else if ((lead & 0xF8) == 0xF0)
  {
    extra = 3;
    code = lead & 0x07;
    minimum = 0x10000;
  }
  else
  {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k)
  {
    // The offending byte is not consumed, so it is decoded next on its own: E2 41 gives U+FFFD and
    // then 'A'.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      return kReplacement;
    // For E2 82 AC the code grows from 2 to 0x82 and then to 0x20AC.
    code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  // Refuses overlong forms (C0 80 gives 0, below 0x80), values beyond Unicode, and surrogates.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return kReplacement;
  return code;
}

void AppendUtf8(std::string& out, char32_t code)
{
  if (code < 0x80)
  {
    out.push_back(static_cast<char>(code));
  }
  else if (code < 0x800)
  {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  else if (code < 0x10000)
  {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  else
  {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

} // namespace

void Utf8ToUtf16(std::string_view text, char16_t* target, int32_t capacity)
{
  if (!target || capacity <= 0)
    return;
  int32_t used = 0;
  size_t i = 0;
  while (i < text.size())
  {
    const char32_t code = DecodeUtf8(text, i);
    const int32_t units = code >= 0x10000 ? 2 : 1;
    // One unit stays reserved for the terminator. With capacity 4 and 2 units used, a surrogate
    // pair would need 4 of the 3 usable units, so the text ends there.
    if (used + units > capacity - 1)
      break;
    if (units == 2)
    {
      // U+1F600 gives v = 0xF600 and the pair D83D DE00.
      const char32_t v = code - 0x10000;
      target[used++] = static_cast<char16_t>(0xD800 + (v >> 10));
      target[used++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    }
    else
    {
      target[used++] = static_cast<char16_t>(code);
    }
  }
  target[used] = 0;
}

std::string Utf16ToUtf8(const char16_t* text, int32_t maxUnits)
{
  std::string out;
  if (!text)
    return out;
  for (int32_t i = 0; i < maxUnits && text[i] != 0; ++i)
  {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF)
    {
      // The bound is checked before text[i + 1] is read, because a full field may have no
      // terminator.
      if (i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      {
        code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
        ++i;
      }
      else
      {
        code = kReplacement;
      }
    }
    else if (code >= 0xDC00 && code <= 0xDFFF)
    {
      code = kReplacement;
    }
    AppendUtf8(out, code);
  }
  return out;
}

} // namespace ostrilon
