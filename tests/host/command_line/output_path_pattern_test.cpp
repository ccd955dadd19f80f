/*
 * Checks which file name patterns OutputPathPattern::Parse accepts and what PathFor makes of them.
 * A pattern needs exactly one plain %d; with none, several, or another percent sign, Parse gives
 * no value and there is nothing to call PathFor on.
 */
#include "host/command_line/output_path_pattern.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(OutputPathPattern, ExactlyOneInstanceNumberAndNothingElseFormatted)
{
  struct Case
  {
    const char* text;
    const char* second; // path of instance 2, or nullptr when the pattern is refused
  };
  // A doubled percent sign is no escape here, and a width as in %5d is refused too.
  const Case cases[] = {
    {"out-%d.mid", "out-2.mid"},
    {"%d", "2"},
    {"dir/take %d of set.mid", "dir/take 2 of set.mid"},
    {"out.mid", nullptr},
    {"out-%d-%d.mid", nullptr},
    {"out-%s.mid", nullptr},
    {"out-%n.mid", nullptr},
    {"out-%x-%d.mid", nullptr},
    {"out-%d-%s.mid", nullptr},
    {"out-%%d.mid", nullptr},
    {"out-%", nullptr},
    {"out-%5d.mid", nullptr},
    {"", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    const auto pattern = OutputPathPattern::Parse(c.text);
    if (!c.second)
    {
      EXPECT_FALSE(pattern.has_value());
      continue;
    }
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->PathFor(2), c.second);
  }
  EXPECT_EQ(OutputPathPattern::Parse("o%d.mid")->PathFor(513), "o513.mid");
}

} // namespace
} // namespace ostrilon
