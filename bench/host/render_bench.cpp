// How much faster than real time `ostrilon-host render` runs with its
// defaults (120 BPM, 48 kHz, 512-sample blocks, one instance) on the plug-in
// bundle this build made: the whole command (instance set-up, audio and UI
// threads, editor timer, report), and beside it the same blocks processed by the
// plug-in alone on one thread with no UI clock. Then the host's own cost,
// apart from any plug-in's: the same song played on the audio and UI threads
// of a plug-in that does nothing but keep its 50 ms editor timer, once as
// renders play it (blocks in batches, the UI thread woken when its timer is
// due) and once the way they did before (a hand-off to the audio thread and
// one to the UI thread after every block).
//
// render_bench [--short] [--beats N]   (default 1600 beats, --short 160)

#include "framework/wrappers/vst3/iplug_vst3.h"
#include "framework/wrappers/vst3/vst3_factory.h"
#include "host/hosting/headless_host.h"
#include "host/hosting/multi_instance_host.h"
#include "host/command_line/render_command.h"
#include "host/hosting/vst3_module.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A plug-in that renders nothing and whose editor timer does nothing.
class EmptyPlugin final : public IPlugVST3
{
public:
  static PluginConfig Config()
  {
    PluginConfig config;
    config.mChannelIO = "0-1";
    config.mMidiOut = true;
    return config;
  }

  EmptyPlugin() : IPlugVST3(InstanceInfo{}, Config()) { StartEditorTimer(); }
  ~EmptyPlugin() override { StopEditorTimer(); }

  void RenderBlock(double**, double**, int) override {}

  static vst3::FUnknown* Create(void*) { return static_cast<vst3::IAudioProcessor*>(new EmptyPlugin); }
};

// The empty plug-in's song on one instance's audio and UI threads; batched
// as renders play it, or with hand-offs after every block.
bool TimeHostAlone(int64_t samples, bool batched, double& seconds)
{
  auto* factory = new CPluginFactory(vst3::PFactoryInfo{});
  vst3::PClassInfo2 info{};
  info.cid[0] = 1;
  std::strncpy(info.category, vst3::kVstAudioEffectClass, sizeof(info.category) - 1);
  factory->RegisterClass(info, EmptyPlugin::Create, nullptr);
  bool ok = false;
  {
    MultiInstanceHost rack(*factory);
    std::string error;
    if (rack.Add(HeadlessHost::Options{}, &error) == 0)
    {
      ok = true;
      rack.OnAudioThread(0, [](HeadlessHost& host) {
        host.SetTempo(kTempo);
        host.SetPlaying(true);
      });
      const Clock::time_point start = Clock::now();
      if (batched)
      {
        rack.Play(samples, kBlockSize, kSampleRate);
      }
      else
      {
        int64_t uiMs = 0;
        for (int64_t done = 0; done < samples;)
        {
          const int frames = static_cast<int>(std::min<int64_t>(samples - done, kBlockSize));
          rack.ProcessAllBlocks(frames);
          done += frames;
          const auto nowMs = static_cast<int64_t>(static_cast<double>(done) * 1000.0 / kSampleRate);
          if (nowMs > uiMs)
          {
            rack.AdvanceAllUiTime(static_cast<int>(nowMs - uiMs));
            uiMs = nowMs;
          }
        }
      }
      seconds = SecondsSince(start);
    }
    else
    {
      std::fprintf(stderr, "no empty instance: %s\n", error.c_str());
    }
  }
  factory->release();
  return ok;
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
  double host = 1e300;
  double perBlock = 1e300;
  for (int round = 0; round < rounds; ++round)
  {
    double seconds = 0.0;
    if (!TimeRenderCommand(module->Factory(), beats, seconds))
      return 1;
    render = std::min(render, seconds);
    if (!TimePluginAlone(module->Factory(), samples, seconds))
      return 1;
    alone = std::min(alone, seconds);
    if (!TimeHostAlone(samples, true, seconds))
      return 1;
    host = std::min(host, seconds);
    if (!TimeHostAlone(samples, false, seconds))
      return 1;
    perBlock = std::min(perBlock, seconds);
  }
  const auto line = [songSeconds, blocks](const char* what, double seconds) {
    std::printf("  %-44s %8.3f s %9.0f x real time %9.2f us per block\n", what, seconds, songSeconds / seconds,
                seconds / blocks * 1e6);
  };
  std::printf("render --beats %d with the defaults: %.0f s of song in %.0f blocks; fastest of %d rounds\n", beats,
              songSeconds, blocks, rounds);
  line("render command", render);
  line("plug-in alone, one thread", alone);
  line("host alone (empty plug-in), as renders play", host);
  line("host alone, hand-offs after every block", perBlock);
  return 0;
}
