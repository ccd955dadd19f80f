/*
 * Splits a pattern once around its "%d" and joins the halves around a number: "out-%d.mid" gives
 * "out-3.mid" for instance 3.
 */
#include "host/command_line/output_path_pattern.h"

#include <utility>

namespace ostrilon {

OutputPathPattern::OutputPathPattern(std::string before, std::string after)
  : mBefore(std::move(before))
  , mAfter(std::move(after))
{
}

std::optional<OutputPathPattern> OutputPathPattern::Parse(const std::string& text)
{
  const size_t at = text.find('%');
  // The npos test comes first, because compare throws for a position beyond the text.
  if (at == std::string::npos || text.compare(at, 2, "%d") != 0)
    return std::nullopt;
  if (text.find('%', at + 2) != std::string::npos)
    return std::nullopt;
  return OutputPathPattern(text.substr(0, at), text.substr(at + 2));
}

std::string OutputPathPattern::PathFor(int instance) const
{
  return mBefore + std::to_string(instance) + mAfter;
}

} // namespace ostrilon
