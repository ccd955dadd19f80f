#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace ostrilon {

// The progress of a long render on a terminal: nothing during the first
// second, then one line rewritten in place a few times a second, cleared when
// the render is done. Where standard error is no terminal (a file, a pipe, a
// test) nothing is shown.
class RenderProgress
{
public:
  // Seconds since some fixed moment.
  using Clock = std::function<double()>;

  RenderProgress(std::ostream& err, bool terminal, int64_t totalSamples, Clock clock = SteadyClock);

  void Update(int64_t doneSamples);
  // Clears the line, if one is shown.
  void Finish();

  static double SteadyClock();

private:
  std::ostream& mErr;
  bool mTerminal;
  int64_t mTotal;
  Clock mClock;
  double mStart;
  double mLastShown = -1.0;
  bool mShown = false;
  size_t mShownWidth = 0;
};

} // namespace ostrilon
