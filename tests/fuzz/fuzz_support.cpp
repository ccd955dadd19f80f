/*
 * Builds headless plug-in instances for the fuzz targets and turns broken invariants into an abort
 * of the process. Checks return their breaches as strings, and Expect does nothing for an empty
 * list. The checks that stop an instance change it: afterwards the transport is stopped and one
 * more block has been rendered.
 */
#include "tests/fuzz/fuzz_support.h"

#include "plugin/plugin_factory.h"
#include "tests/support/plugin_invariants.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Every run creates instances of some 100 KB. A small quarantine lets their
// memory be reused, still long enough to catch a use after free within a run,
// instead of touching fresh pages for each of millions of runs.
extern "C" const char* __asan_default_options()
{
  return "quarantine_size_mb=16";
}

namespace ostrilon::fuzz {

void Expect(const std::vector<std::string>& breaches, const char* what)
{
  if (breaches.empty())
    return;
  std::fprintf(stderr, "invariant broken %s:\n", what);
  for (const std::string& breach : breaches)
    std::fprintf(stderr, "  %s\n", breach.c_str());
  std::abort();
}

// Callers build the breach text before the call, even when holds is true, so its expression must
// be valid in both cases.
void Expect(bool holds, const std::string& breach)
{
  if (!holds)
    Expect(std::vector<std::string>{breach}, "");
}

std::unique_ptr<HeadlessHost> CreateHostedPlugin(HeadlessHost::Options options)
{
  // The module's factory lives as long as the fuzzing process.
  static vst3::IPluginFactory* factory = GetPluginFactory();
  // Replaces whatever the caller put in the options.
  options.mVoicesPerNote = kLaneCount;
  std::string error;
  std::unique_ptr<HeadlessHost> host = HeadlessHost::Create(*factory, options, &error);
  Expect(host != nullptr, "the plug-in could not be created: " + error);
  return host;
}

VaskorOstrilon& PluginOf(HeadlessHost& host)
{
  // The cast is unchecked and relies on the host having been created from this plug-in's factory.
  return static_cast<VaskorOstrilon&>(host.Processor());
}

double ConsumeAnyDouble(FuzzedDataProvider& data)
{
  // Includes neighbours of rounding and integer limits: 0.49999999999999994 is the largest double
  // below 0.5, and 2147483648.0 is one more than a 32-bit int holds.
  static constexpr double kEdges[] = {
    0.0, 1.0, 0.5, -0.0, -1.0, 2.0, 1e-300, -1e-300, 1e300, -1e300,
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), 2147483648.0, -2147483649.0,
    0.49999999999999994, 1.0000000000000002,
  };
  // Once the input is used up, the provider returns the lowest value of a range: case 0 is taken
  // with zero bits, which gives 0.0.
  switch (data.ConsumeIntegralInRange(0, 3))
  {
  case 0:
  {
    const uint64_t bits = data.ConsumeIntegral<uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  case 1: return data.PickValueInArray(kEdges);
  case 2: return data.ConsumeFloatingPoint<double>();
  default: return data.ConsumeProbability<double>();
  }
}

void ExpectLedgerMatchesSoundingNotes(HeadlessHost& host, const char* what)
{
  Expect(test::CheckLedgerMatchesSoundingNotes(host.Ledger(), PluginOf(host)), what);
}

std::vector<std::string> ParameterBreaches(const VaskorOstrilon& plugin)
{
  std::vector<std::string> breaches = test::CheckParameterValues(plugin);
  const std::vector<std::string> couplings = test::CheckParameterCouplings(plugin);
  breaches.insert(breaches.end(), couplings.begin(), couplings.end());
  return breaches;
}

// The stop comes first, so the engine is compared only once its notes are released.
void ExpectSettledInstance(HeadlessHost& host, const char* what, bool stateRestoresToItself, test::RestoreBy restore)
{
  ExpectStoppedInstance(host, what);
  Expect(test::CheckEngineAgreesWithParameters(PluginOf(host), stateRestoresToItself, restore), what);
}

void ExpectStoppedInstance(HeadlessHost& host, const char* what)
{
  VaskorOstrilon& plugin = PluginOf(host);
  Expect(ParameterBreaches(plugin), what);
  // A host set up for blocks of no samples cannot play the stop: give it room.
  if (host.BlockSize() < 1)
    Expect(host.Reconfigure(host.SampleRate(), 512), "the plug-in refused blocks of 512 samples");
  // The block after this call plays the stop, so the ledger is read only once it has been
  // rendered.
  host.SetPlaying(false);
  host.ProcessBlock();
  Expect(host.Ledger().Violations(), what);
  Expect(host.Ledger().SoundingCount() == 0, std::string("notes left sounding after the stop ") + what);
}

} // namespace ostrilon::fuzz

namespace ostrilon::fuzz {

// At 240 BPM a beat lasts 0.25 s, or 2000 samples at 8 kHz; ten blocks of 64 make 640 samples,
// enough to pass a step of 500.
std::unique_ptr<HeadlessHost> CreatePlayingPlugin()
{
  HeadlessHost::Options options;
  options.mSampleRate = 8000.0;
  options.mBlockSize = 64;
  std::unique_ptr<HeadlessHost> host = CreateHostedPlugin(options);
  host->SetTempo(240.0);
  host->SetPlaying(true);
  return host;
}

// The position in the result is the parameter index, which ExpectSameValues relies on.
std::vector<double> ParameterValues(const VaskorOstrilon& plugin)
{
  std::vector<double> values;
  for (int index = 0; index < kParamCount; ++index)
    values.push_back(plugin.GetParam(index)->Value());
  return values;
}

void ExpectSameValues(const std::vector<double>& before, const VaskorOstrilon& plugin, const char* what)
{
  std::vector<std::string> changed;
  for (int index = 0; index < kParamCount; ++index)
  {
    const double now = plugin.GetParam(index)->Value();
    // Comparing bytes tells 0.0 from -0.0 and lets an unchanged NaN count as equal, where != would
    // do neither.
    if (std::memcmp(&now, &before[static_cast<size_t>(index)], sizeof now) != 0)
      changed.push_back("\"" + plugin.GetParam(index)->GetName() + "\" changed from " +
                        std::to_string(before[static_cast<size_t>(index)]) + " to " + std::to_string(now));
  }
  Expect(changed, what);
}

} // namespace ostrilon::fuzz
