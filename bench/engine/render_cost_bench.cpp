// Instructions per 512-sample block of the plug-in's process call, counted by
// callgrind (the program runs itself under valgrind once per figure): 16 beats
// at 120 BPM and 48 kHz in four settings, each beside the same figure for the
// per-sample rendering that the tests keep as the reference.
//
// The reference's figure is the process call's count with the plug-in's
// RenderBlock replaced by the reference's: process − RenderBlock + reference,
// each counted in a run of its own over the same session. The largest single
// block is compared the same way, RenderBlock against the reference's block.
//
//   bench_render_cost            the table (needs valgrind)
//   bench_render_cost --short    the same over 2 beats
//   bench_render_cost --run SETTING fast|reference BEATS   one session, for valgrind

#include "framework/core/host_transport.h"
#include "host/hosting/headless_host.h"
#include "plugin/parameter_ids.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"
#include "tests/plugin/per_sample_rendering.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define OSTRILON_DUMP_BLOCK() CALLGRIND_DUMP_STATS
#else
#define OSTRILON_DUMP_BLOCK() ((void)0)
#endif

namespace ostrilon {

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr double kTempo = 120.0;
constexpr int64_t kSamplesPerBeat = 24000;

// Counted by its name: the reference's block, silence included as the plug-in writes it.
[[gnu::noinline]] void ReferenceRenderBlock(PerSampleRendering& rendering, const HostTransport& transport, double* silence,
                                            std::vector<MidiMessage>& out)
{
  std::fill(silence, silence + kBlockSize, 0.0);
  rendering.RenderBlock(transport, static_cast<double>(kSamplesPerBeat), kBlockSize, out);
}

namespace {

struct Setting
{
  const char* mName;
  const char* mLabel;
};

const Setting kSettings[] = {
  {"off", "every lane off"},
  {"defaults", "defaults (lane 1 on)"},
  {"notes-lfo", "16 Note lanes, LFO Amount 50"},
  {"chords", "16 chord lanes, rate 64, 4 notes"},
};

void SetPlain(VaskorOstrilon& plugin, int index, double plain)
{
  plugin.GetParam(index)->Set(plain);
  plugin.HandleParameterChange(index);
}

void Configure(VaskorOstrilon& plugin, const std::string& setting)
{
  for (int lane = 0; lane < kParamLaneCount; ++lane)
  {
    const int base = lane * 12;
    if (setting == "off")
      SetPlain(plugin, base + kLaneSeqOn, 0.0);
    if (setting == "notes-lfo" || setting == "chords")
      SetPlain(plugin, base + kLaneSeqOn, 1.0);
    if (setting == "notes-lfo")
      SetPlain(plugin, base + kLaneLFOAmount, 50.0);
    if (setting == "chords")
    {
      SetPlain(plugin, base + kLaneMode, ModeChord);
      SetPlain(plugin, base + kLaneRate, 64.0);
    }
  }
  if (setting == "chords")
  {
    for (int note : {60, 64, 67, 71})
      plugin.HandleMidiInput({0, 0x90, static_cast<uint8_t>(note), 100});
  }
}

int RunSession(const std::string& setting, const std::string& mode, int beats)
{
  vst3::IPluginFactory* factory = GetPluginFactory();
  HeadlessHost::Options options;
  options.mSampleRate = kSampleRate;
  options.mBlockSize = kBlockSize;
  std::string error;
  std::unique_ptr<HeadlessHost> host = HeadlessHost::Create(*factory, options, &error);
  factory->release();
  if (!host)
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  host->SetTempo(kTempo);
  auto& plugin = static_cast<VaskorOstrilon&>(host->Processor());
  Configure(plugin, setting);

  const int64_t blocks = beats * kSamplesPerBeat / kBlockSize;
  size_t messages = 0;
  if (mode == "fast")
  {
    host->SetPosition(0.0);
    host->SetPlaying(true);
    for (int64_t block = 0; block < blocks; ++block)
    {
      host->ProcessBlock(kBlockSize);
      OSTRILON_DUMP_BLOCK(); // each block's count in a file of its own
    }
    messages = host->Output().size();
  }
  else
  {
    PerSampleRendering rendering(plugin);
    std::vector<double> silence(kBlockSize);
    std::vector<MidiMessage> out;
    out.reserve(1 << 20);
    for (int64_t block = 0; block < blocks; ++block)
    {
      HostTransport transport;
      transport.mTempo = kTempo;
      transport.mSamplePosition = block * kBlockSize;
      transport.mMusicalPosition = static_cast<double>(transport.mSamplePosition) / kSamplesPerBeat;
      transport.mPositionValid = true;
      transport.mRunning = true;
      ReferenceRenderBlock(rendering, transport, silence.data(), out);
      OSTRILON_DUMP_BLOCK();
    }
    messages = out.size();
  }
  std::printf("%zu messages\n", messages);
  return 0;
}

struct Counted
{
  double mTotal = -1.0;  // -1: valgrind could not be run
  double mLargest = 0.0; // the largest count of one block
};

double TotalOf(const std::string& file)
{
  std::ifstream in(file);
  std::string line;
  double total = -1.0;
  while (std::getline(in, line))
  {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      total = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
  }
  return total;
}

// The instructions callgrind counted in the named function (and what it
// calls) over one session, in all and in its largest block.
Counted Count(const std::string& self, const std::string& setting, const std::string& mode, int beats,
              const std::string& function)
{
  const std::string out = "/tmp/bench_render_cost." + std::to_string(getpid()) + ".callgrind";
  const std::string command = "valgrind --tool=callgrind --collect-atstart=no '--toggle-collect=" + function +
                              "' --callgrind-out-file=" + out + " '" + self + "' --run " + setting + " " + mode + " " +
                              std::to_string(beats) + " >/dev/null 2>&1";
  Counted counted;
  if (std::system(command.c_str()) != 0)
    return counted;
  // One file per block, then one for what came after the last block.
  counted.mTotal = 0.0;
  for (int dump = 1;; ++dump)
  {
    const std::string file = out + "." + std::to_string(dump);
    const double total = TotalOf(file);
    if (total < 0.0)
      break;
    counted.mTotal += total;
    counted.mLargest = std::max(counted.mLargest, total);
    std::remove(file.c_str());
  }
  counted.mTotal += std::max(TotalOf(out), 0.0);
  std::remove(out.c_str());
  return counted;
}

} // namespace
} // namespace ostrilon

int main(int argc, char** argv)
{
  using namespace ostrilon;
  if (argc == 5 && std::string(argv[1]) == "--run")
    return RunSession(argv[2], argv[3], std::atoi(argv[4]));

  const int beats = argc > 1 && std::string(argv[1]) == "--short" ? 2 : 16;
  const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
  char path[4096] = {};
  const ssize_t length = readlink(self.c_str(), path, sizeof path - 1);
  const std::string program = length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string(argv[0]);
  const double blocks = static_cast<double>(beats * kSamplesPerBeat / kBlockSize);

  std::printf("Instructions per %d-sample block of process (callgrind), %d beats at %.0f BPM and %.0f Hz\n", kBlockSize,
              beats, kTempo, kSampleRate);
  std::printf("%-34s %10s %10s %6s   %s\n", "setting", "process", "reference", "ratio",
              "largest block: RenderBlock / reference");
  for (const Setting& setting : kSettings)
  {
    const Counted process = Count(program, setting.mName, "fast", beats, "ostrilon::IPlugVST3::process(*");
    const Counted render = Count(program, setting.mName, "fast", beats, "ostrilon::VaskorOstrilon::RenderBlock(*");
    const Counted reference = Count(program, setting.mName, "reference", beats, "ostrilon::ReferenceRenderBlock(*");
    if (process.mTotal < 0 || render.mTotal < 0 || reference.mTotal < 0)
    {
      std::printf("valgrind did not run (is it installed?)\n");
      return 1;
    }
    const double fast = process.mTotal / blocks;
    const double old = (process.mTotal - render.mTotal + reference.mTotal) / blocks;
    std::printf("%-34s %10.0f %10.0f %6.1f   %.0f / %.0f\n", setting.mLabel, fast, old, old / fast, render.mLargest,
                reference.mLargest);
  }
  return 0;
}
