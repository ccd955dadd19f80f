#include "host/render_warnings.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

TEST(RenderWarnings, InstancesSharingALinkGroupLaneAreNamedOncePerLane)
{
  struct Case
  {
    const char* mWhat;
    std::vector<std::pair<int, int>> mGroupAndLane;
    std::vector<std::string> mLines;
  };
  const Case cases[] = {
    {"every instance its own lane", {{1, 1}, {1, 2}, {2, 1}}, {}},
    {"no group or no lane shares nothing", {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 3}, {0, 3}}, {}},
    {"the last lane taken by the rest",
     {{32, 15}, {32, 16}, {32, 16}, {32, 16}, {32, 16}},
     {"instances 2 to 5 all output lane 16 of link group 32: no free link-group lane was left (32 groups of 16 "
      "lanes)"}},
    {"two lanes, runs and single numbers",
     {{1, 1}, {1, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 1}},
     {"instances 1, 2, 4, 6 all output lane 1 of link group 1: no free link-group lane was left (32 groups of 16 "
      "lanes)",
      "instances 3, 5 all output lane 2 of link group 2: no free link-group lane was left (32 groups of 16 lanes)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SharedLaneWarnings(c.mGroupAndLane), c.mLines) << c.mWhat;
}

} // namespace
} // namespace ostrilon
