/*
 * Draws one progress line on a terminal and redraws it in place, staying silent elsewhere and
 * during the first second. Update is called with the samples done so far, and Finish erases the
 * line before other text follows.
 */
#include "host/render_progress.h"

#include <chrono>
#include <ostream>
#include <string>

namespace ostrilon {

namespace {

constexpr double kQuietSeconds = 1.0;
constexpr double kRedrawSeconds = 0.2;

} // namespace

// The start time is read through mClock, because clock has been moved from; mClock must therefore
// be declared before mStart.
RenderProgress::RenderProgress(std::ostream& err, bool terminal, int64_t totalSamples, Clock clock)
  : mErr(err)
  , mTerminal(terminal)
  , mTotal(totalSamples)
  , mClock(std::move(clock))
  , mStart(terminal ? mClock() : 0.0)
{
}

double RenderProgress::SteadyClock()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RenderProgress::Update(int64_t doneSamples)
{
  if (!mTerminal || mTotal <= 0)
    return;
  const double now = mClock() - mStart;
  if (now < kQuietSeconds || (mShown && now - mLastShown < kRedrawSeconds))
    return;
  const int64_t percent = doneSamples * 100 / mTotal;
  mErr << "\rrendering: " << percent << "% (" << doneSamples << " of " << mTotal << " samples)" << std::flush;
  mShown = true;
  mLastShown = now;
}

void RenderProgress::Finish()
{
  if (!mShown)
    return;
  mErr << "\r\033[K" << std::flush;
  mShown = false;
}

} // namespace ostrilon
