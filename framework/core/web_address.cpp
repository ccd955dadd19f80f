/*
 * Accepts a text as a web address in two steps: it strips an http or https scheme in any letter
 * case, then checks every remaining character. Nothing is parsed beyond that, so host and path may
 * have any shape.
 */
#include "framework/core/web_address.h"

namespace ostrilon {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix)
{
  if (text.size() < lowerPrefix.size())
    return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i)
  {
    const char c = text[i];
    // Only A to Z are folded, independent of the locale; lowerPrefix must already be lower case.
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerPrefix[i])
      return false;
  }
  return true;
}

bool MayAppearInAddress(char c)
{
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
  // unsigned, the second catches them.
  if (c <= ' ' || c >= 0x7F)
    return false;
  switch (c)
  {
  case '"':
  case '<':
  case '>':
  case '\\':
  case '^':
  case '`':
  case '{':
  case '|':
  case '}':
    return false;
  default:
    return true;
  }
}

} // namespace

bool IsWebAddress(std::string_view uri)
{
  std::string_view rest;
  if (StartsWithNoCase(uri, "https://"))
    rest = uri.substr(8);
  else if (StartsWithNoCase(uri, "http://"))
    rest = uri.substr(7);
  else
    return false;
  if (rest.empty())
    return false;
  for (const char c : rest)
  {
    if (!MayAppearInAddress(c))
      return false;
  }
  return true;
}

} // namespace ostrilon
