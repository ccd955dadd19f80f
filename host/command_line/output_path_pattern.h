#pragma once

#include <optional>
#include <string>

namespace ostrilon {

// A path for one file per instance, such as "out-%d.mid": exactly one "%d",
// replaced by the instance number. The text is never handed to a formatting
// function; any other '%' makes the pattern invalid.
class OutputPathPattern
{
public:
  // Nothing when the text holds no "%d", more than one, or any other '%'.
  static std::optional<OutputPathPattern> Parse(const std::string& text);

  std::string PathFor(int instance) const;

private:
  OutputPathPattern(std::string before, std::string after);

  std::string mBefore;
  std::string mAfter;
};

} // namespace ostrilon
