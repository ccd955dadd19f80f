#include "common/bounded_json.h"

namespace ostrilon {

namespace {

// Whether arrays and objects nest at most maxDepth levels (brackets inside
// strings do not count) and no zero byte occurs: the parser would take a zero
// byte for the end of the text and accept whatever follows it.
bool ParseableWithinLimits(std::string_view text, int maxDepth)
{
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text)
  {
    if (c == '\0')
      return false;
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
    {
      if (++depth > maxDepth)
        return false;
    }
    else if ((c == ']' || c == '}') && depth > 0)
      --depth;
  }
  return true;
}

} // namespace

std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, int maxDepth)
{
  if (!ParseableWithinLimits(text, maxDepth))
    return std::nullopt;
  try
  {
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                                    /*allow_exceptions=*/false, /*ignore_comments=*/false);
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
    return value.dump(indent, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
  }
  catch (...)
  {
    return std::nullopt;
  }
}

} // namespace ostrilon
