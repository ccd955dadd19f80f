/*
 * Drives RenderProgress with a string stream in place of the terminal and a clock the test sets by
 * hand, so the moment of each redraw is exact. The clock lambda captures now by reference, so
 * assigning now before Update is what moves time on.
 */
#include "host/command_line/render_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ostrilon {
namespace {

TEST(RenderProgress, ShowsOnATerminalAfterTheFirstSecondAndClearsItsLine)
{
  double now = 100.0;
  std::ostringstream err;
  RenderProgress progress(err, true, 1000, [&now] { return now; });
  now = 100.9;
  progress.Update(100);
  EXPECT_EQ(err.str(), "") << "a short render shows nothing";
  now = 101.0;
  progress.Update(250);
  EXPECT_EQ(err.str(), "\rrendering: 25% (250 of 1000 samples)");
  now = 101.1;
  progress.Update(300);
  EXPECT_EQ(err.str(), "\rrendering: 25% (250 of 1000 samples)") << "redrawn a few times a second, not per block";
  now = 101.25;
  // This is 0.25 s after the last draw, where 0.1 s was too soon. 999 of 1000 is 99.9 %, and the
  // percentage is cut down, not rounded up.
  progress.Update(999);
  EXPECT_EQ(err.str(), "\rrendering: 25% (250 of 1000 samples)\rrendering: 99% (999 of 1000 samples)");
  progress.Finish();
  // The blanks must cover the drawn text, which is 36 characters long.
  const std::string cleared = "\r" + std::string(36, ' ') + "\r";
  EXPECT_EQ(err.str(), "\rrendering: 25% (250 of 1000 samples)\rrendering: 99% (999 of 1000 samples)" + cleared);
}

TEST(RenderProgress, ShowsNothingWhereStandardErrorIsNoTerminal)
{
  double now = 0.0;
  std::ostringstream err;
  RenderProgress progress(err, false, 1000, [&now] { return now; });
  for (int step = 1; step <= 10; ++step)
  {
    now = step;
    progress.Update(step * 100);
  }
  progress.Finish();
  EXPECT_EQ(err.str(), "");

  std::ostringstream quick;
  RenderProgress done(quick, true, 1000, [&now] { return now; });
  done.Update(1000);
  done.Finish();
  EXPECT_EQ(quick.str(), "") << "nothing shown, nothing to clear";
}

} // namespace
} // namespace ostrilon
