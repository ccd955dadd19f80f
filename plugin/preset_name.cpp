/*
 * Turns a requested preset name into one usable as a file name, or refuses it. The steps run in a
 * fixed order: trim, check the length, replace forbidden bytes, strip the end, then check encoding
 * and device names on the final form.
 */
#include "plugin/preset_name.h"

#include "common/utf8_path.h"

#include <array>

namespace ostrilon {

namespace {

bool IsTrimmedSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsForbidden(char c)
{
  // char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative, count as
  // below 0x20 and be replaced.
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20)
    return true;
  switch (c)
  {
  case '"':
  case '*':
  case '/':
  case ':':
  case '<':
  case '>':
  case '?':
  case '\\':
  case '|':
    return true;
  default:
    return false;
  }
}

char UpperAscii(char c)
{
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool IsWindowsDeviceName(std::string_view name)
{
  // Without a dot, find gives npos and the whole name is taken. "con .txt" becomes "con ", then
  // "con".
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ')
    base.remove_suffix(1);
  std::string upper;
  for (const char c : base)
    upper.push_back(UpperAscii(c));

  static constexpr std::array<std::string_view, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view device : kPlain)
    if (upper == device)
      return true;
  // COM0 fails the digit range and COM10 the length, so neither counts.
  if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")))
    return upper[3] >= '1' && upper[3] <= '9';
  return false;
}

std::optional<std::string> SanitizePresetName(std::string_view requested, DeviceNames deviceNames)
{
  try
  {
    std::string_view trimmed = requested;
    while (!trimmed.empty() && IsTrimmedSpace(trimmed.front()))
      trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsTrimmedSpace(trimmed.back()))
      trimmed.remove_suffix(1);
    // The length is taken before trailing dots go: 64 letters and a dot are 65 bytes and refused.
    if (trimmed.empty() || trimmed.size() > kMaxPresetNameBytes)
      return std::nullopt;

    // A zero byte cannot be part of a file's name, and no other byte stands in for it.
    if (trimmed.find('\0') != std::string_view::npos)
      return std::nullopt;
    std::string name(trimmed);
    // Every replaced byte is ASCII, so multi-byte UTF-8 sequences stay whole and the length does
    // not change.
    for (char& c : name)
      if (IsForbidden(c))
        c = '_';
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
      name.pop_back();
    if (name.empty() || !IsValidUtf8(name))
      return std::nullopt;
    if (deviceNames == DeviceNames::kRefused && IsWindowsDeviceName(name))
      return std::nullopt;
    return name;
  }
  catch (...)
  {
    return std::nullopt;
  }
}

} // namespace ostrilon
