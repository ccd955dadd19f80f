/*
 * Sorts addresses by scheme and reduces outside file names to one component. Both address checks
 * go through AddressScheme, so they ignore the scheme's letter case and refuse text without a
 * valid scheme.
 */
#include "mac/navigation_policy.h"

namespace ostrilon::mac {

namespace {

bool IsSchemeCharacter(char c, bool first)
{
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first)
    return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

std::string AddressScheme(std::string_view url)
{
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0)
    return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i)
  {
    const char c = url[i];
    if (!IsSchemeCharacter(c, i == 0))
      return {};
    scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return scheme;
}

bool IsWebAddress(std::string_view url)
{
  const std::string scheme = AddressScheme(url);
  return scheme == "http" || scheme == "https";
}

bool MayOpenInNewWindow(std::string_view url)
{
  return IsWebAddress(url) || AddressScheme(url) == "mailto";
}

std::string PlainFileName(std::string_view suggestedName)
{
  const size_t slash = suggestedName.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? suggestedName : suggestedName.substr(slash + 1));
  // A name ending in a separator leaves nothing, and "." or ".." would name a folder; "a/b.txt"
  // gives "b.txt".
  if (name.empty() || name == "." || name == "..")
    return "download";
  return name;
}

} // namespace ostrilon::mac
