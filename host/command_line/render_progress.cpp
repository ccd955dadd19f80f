/*
 * Draws a single status line on a stream and redraws it over itself with carriage returns. Update
 * measures time from construction and decides whether a call draws; Finish wipes what was drawn.
 * The two share the widest width drawn so far, so neither leaves stray characters behind.
 */
#include "host/command_line/render_progress.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

namespace ostrilon {

namespace {

constexpr double kQuietSeconds = 1.0;
constexpr double kRedrawSeconds = 0.2;

} // namespace

// mStart calls mClock, so mClock must stay declared before it in the class.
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
  // Until a line is shown just the first second holds calls back; later, a call at 1.3 s after a
  // draw at 1.2 s is dropped, since 0.1 is under 0.2.
  if (now < kQuietSeconds || (mShown && now - mLastShown < kRedrawSeconds))
    return;
  const std::string line = "rendering: " + std::to_string(doneSamples * 100 / mTotal) + "% (" +
                           std::to_string(doneSamples) + " of " + std::to_string(mTotal) + " samples)";
  // Blanks over whatever a longer line before left.
  const size_t blanks = line.size() < mShownWidth ? mShownWidth - line.size() : 0;
  mErr << '\r' << line << std::string(blanks, ' ') << std::flush;
  mShownWidth = std::max(mShownWidth, line.size());
  mShown = true;
  mLastShown = now;
}

void RenderProgress::Finish()
{
  if (!mShown)
    return;
  mErr << '\r' << std::string(mShownWidth, ' ') << '\r' << std::flush;
  mShown = false;
}

} // namespace ostrilon
