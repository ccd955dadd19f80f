// How much faster than real time `ostrilon-host render` runs with its
// defaults (120 BPM, 48 kHz, 512-sample blocks, one instance) on the plug-in
// bundle this build made: the whole command (audio and UI threads, editor
// timer, MIDI file and report), and beside it the same blocks processed by the
// plug-in alone on one thread with no UI clock. The difference is what the
// host itself costs: its thread hand-offs and its UI thread's timer ticks.
//
// render_bench [--short] [--beats N]   (default 1600 beats, --short 160)

#include "host/headless_host.h"
#include "host/render_command.h"
#include "host/vst3_module.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ostrilon {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTempo = 120.0;
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

double SecondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The render command as a user runs it; false when it fails.
bool TimeRenderCommand(vst3::IPluginFactory& factory, int beats, double& seconds)
{
  std::ostringstream out;
  std::ostringstream err;
  const Clock::time_point start = Clock::now();
  const int status = RunHostCommand({"render", "--beats", std::to_string(beats)}, factory, out, err);
  seconds = SecondsSince(start);
  if (status != 0)
    std::fprintf(stderr, "render failed (%d): %s", status, err.str().c_str());
  return status == 0;
}

// The same blocks on the calling thread: the plug-in's own processing.
bool TimePluginAlone(vst3::IPluginFactory& factory, int64_t samples, double& seconds)
{
  std::string error;
  const std::unique_ptr<HeadlessHost> host = HeadlessHost::Create(factory, HeadlessHost::Options{}, &error);
  if (!host)
  {
    std::fprintf(stderr, "no instance: %s\n", error.c_str());
    return false;
  }
  host->SetTempo(kTempo);
  host->SetPlaying(true);
  const Clock::time_point start = Clock::now();
  host->Run(samples);
  seconds = SecondsSince(start);
  return true;
}

} // namespace
} // namespace ostrilon

int main(int argc, char** argv)
{
  using namespace ostrilon;
  int beats = 1600;
  int rounds = 3;
  for (int i = 1; i < argc; ++i)
  {
    const std::string_view arg = argv[i];
    if (arg == "--short")
    {
      beats = 160;
      rounds = 1;
    }
    else if (arg == "--beats" && i + 1 < argc)
      beats = std::max(1, std::atoi(argv[++i]));
    else
    {
      std::fprintf(stderr, "usage: render_bench [--short] [--beats N]\n");
      return 2;
    }
  }
  std::string error;
  const std::unique_ptr<Vst3Module> module = Vst3Module::Load(Vst3Module::BuiltBundlePath(), &error);
  if (!module)
  {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return 1;
  }
  const int64_t samples = static_cast<int64_t>(beats * 60.0 / kTempo * kSampleRate);
  const double songSeconds = static_cast<double>(samples) / kSampleRate;
  const double blocks = static_cast<double>((samples + kBlockSize - 1) / kBlockSize);

  // The fastest of a few rounds, the two measurements taking turns so that a
  // busy moment of the machine weighs on both alike.
  double render = 1e300;
  double alone = 1e300;
  for (int round = 0; round < rounds; ++round)
  {
    double seconds = 0.0;
    if (!TimeRenderCommand(module->Factory(), beats, seconds))
      return 1;
    render = std::min(render, seconds);
    if (!TimePluginAlone(module->Factory(), samples, seconds))
      return 1;
    alone = std::min(alone, seconds);
  }
  const double host = std::max(render - alone, 1e-9);
  std::printf("render --beats %d (defaults: %.0f s of song, %.0f blocks), fastest of %d:\n", beats, songSeconds,
              blocks, rounds);
  std::printf("  render command      %8.3f s   %8.0f x real time\n", render, songSeconds / render);
  std::printf("  plug-in alone       %8.3f s   %8.0f x real time   (%.2f us per block)\n", alone,
              songSeconds / alone, alone / blocks * 1e6);
  std::printf("  host's own share    %8.3f s   %8.0f x real time   (%.2f us per block)\n", host,
              songSeconds / host, host / blocks * 1e6);
  return 0;
}
