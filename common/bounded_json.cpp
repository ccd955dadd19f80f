/*
 * Guards the JSON library on both sides: text is scanned for nesting depth before it is parsed,
 * and parse or dump failures become an empty result.
 */
#include "common/bounded_json.h"

#include <algorithm>

namespace ostrilon {

int JsonNestingDepth(std::string_view text)
{
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  // One pass without recursion, so deep input costs no stack. For [{"a":"]"}] the quoted bracket
  // is skipped and the result is 2; a closer with nothing open is ignored.
  for (const char c : text)
  {
    if (inString)
    {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{')
      deepest = std::max(deepest, ++depth);
    else if ((c == ']' || c == '}') && depth > 0)
      --depth;
  }
  return deepest;
}

std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, int maxDepth)
{
  // A zero byte would end the text for the parser, which would accept
  // whatever follows it.
  if (text.find('\0') != std::string_view::npos || JsonNestingDepth(text) > maxDepth)
    return std::nullopt;
  try
  {
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                                    /*allow_exceptions=*/false, /*ignore_comments=*/false);
    // With exceptions off, a syntax error comes back as a discarded value.
    if (document.is_discarded())
      return std::nullopt;
    return document;
  }
  catch (...)
  {
    return std::nullopt;
  }
}

std::optional<std::string> DumpJson(const nlohmann::json& value, int indent)
{
  try
  {
    // The strict handler throws on invalid UTF-8, which the catch turns into nothing.
    return value.dump(indent, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
  }
  catch (...)
  {
    return std::nullopt;
  }
}

} // namespace ostrilon
