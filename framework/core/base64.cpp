/*
 * Converts between bytes and text by regrouping bits: encoding splits each three bytes into four
 * sextets, decoding collects sextets in an accumulator and emits a byte as soon as eight bits are
 * held.
 */
#include "framework/core/base64.h"

namespace ostrilon {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

} // namespace

std::string Base64Encode(const void* data, size_t size)
{
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3)
  {
    const uint32_t word = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    text += kAlphabet[word >> 18 & 63];
    text += kAlphabet[word >> 12 & 63];
    text += kAlphabet[word >> 6 & 63];
    text += kAlphabet[word & 63];
  }
  if (i < size)
  {
    // One or two bytes remain, and the absent ones count as zero bits: the single byte 0x4D gives
    // sextets 19 and 16, so "TQ==".
    const bool two = i + 1 < size;
    const uint32_t word = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0u);
    text += kAlphabet[word >> 18 & 63];
    text += kAlphabet[word >> 12 & 63];
    text += two ? kAlphabet[word >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

size_t Base64Decode(std::string_view text, uint8_t* out, size_t capacity)
{
  size_t written = 0;
  uint32_t bits = 0;
  int held = 0;
  for (const char c : text)
  {
    if (written >= capacity)
      break;
    const int sextet = SextetOf(c);
    if (sextet < 0)
      break;
    // At most 12 bits are pending here, so the mask drops only bits already written. For "TQ", 19
    // and 16 make 1232 with 12 held; shifted right by 4 that is 0x4D.
    bits = (bits << 6 | static_cast<uint32_t>(sextet)) & 0xFFFFFF;
    held += 6;
    if (held >= 8)
    {
      held -= 8;
      out[written++] = static_cast<uint8_t>(bits >> held);
    }
  }
  return written;
}

} // namespace ostrilon
