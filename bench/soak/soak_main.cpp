// Soak: several linked instances in one process, each on its own UI and audio
// thread as a DAW holds them, under random host behaviour for as long as the
// command line says: automation of any parameter, MIDI input, transport jumps
// (stops, loops, pre-roll, tempo changes), audio set-up changes (sample rates,
// block sizes from 1 to 4096), editor timer ticks, state saves and restores
// (an instance's own state, or another's as a DAW copies a track), preset
// saves and loads (the files kept in a temporary data folder) and tracks
// deleted and added. Every block is checked
// against the host's note ledger, the audio output must stay silent and every
// parameter must keep a finite value inside its range. At the end the
// transport stops, nothing may sound, and each instance must agree with a
// fresh instance restored from its values.
//
//   ostrilon_soak [--seconds S] [--instances N] [--seed N]
//
// Prints the blocks rendered, the events sent and received and every
// violation; exits with 1 when there was any.

#include "tests/support/test_random.h"
#include "host/hosting/multi_instance_host.h"
#include "plugin/parameter_ids.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"
#include "tests/support/plugin_invariants.h"
#include "tests/support/scoped_data_home.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

using Clock = std::chrono::steady_clock;

struct Settings
{
  double mSeconds = 10.0;
  int mInstances = 4;
  uint32_t mSeed = 1;
};

bool ParseArguments(int argc, char** argv, Settings& settings)
{
  for (int i = 1; i < argc; ++i)
  {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--seconds") == 0 && hasValue)
      settings.mSeconds = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--instances") == 0 && hasValue)
      settings.mInstances = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--seed") == 0 && hasValue)
      settings.mSeed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else
      return false;
  }
  return settings.mSeconds > 0.0 && settings.mInstances >= 1 && settings.mInstances <= 64;
}

// The transport every instance follows in one round, as one DAW plays it.
struct Transport
{
  bool mPlaying = true;
  bool mJump = false;
  double mPosition = 0.0;
  bool mTempoChange = false;
  double mTempo = 120.0;
  bool mReconfigure = false;
  double mSampleRate = 48000.0;
  int mBlockSize = 512;
};

// What one instance counts; touched by its own threads only until the round's end.
struct Tally
{
  long mBlocks = 0;
  long mOutputEvents = 0;
  long mInputEvents = 0;
  long mAutomation = 0;
  long mTicks = 0;
  long mStateSaves = 0;
  long mStateRestores = 0;
  long mPresetSaves = 0;
  long mPresetLoads = 0;
  std::vector<std::string> mViolations;

  void Violation(int instance, const std::string& what)
  {
    if (mViolations.size() < 20)
      mViolations.push_back("instance " + std::to_string(instance) + ": " + what);
  }
};

class Soak
{
public:
  Soak(vst3::IPluginFactory& factory, const Settings& settings)
    : mSettings(settings)
    , mHosts(factory)
    , mRandom(settings.mSeed)
  {
    for (int i = 0; i < settings.mInstances; ++i)
      AddInstance();
  }

  // A new instance, as a DAW adds a track. In Ableton Live new instances link
  // up on their own: group 1, lanes 1, 2, 3 ...
  void AddInstance()
  {
    HeadlessHost::Options options;
    options.mHostName = "Ableton Live";
    options.mVoicesPerNote = kLaneCount;
    std::string error;
    const int i = mHosts.Add(options, &error);
    if (i < 0)
    {
      std::fprintf(stderr, "soak: an instance could not be created: %s\n", error.c_str());
      std::exit(2);
    }
    const auto seed = mSettings.mSeed * 1000u + static_cast<uint32_t>(i) * 2u;
    mRandoms.emplace_back(seed);
    mUiRandoms.emplace_back(seed + 1u);
    mTallies.emplace_back();
    mLedgerBreaches.push_back(0);
    // The editor opens once, which fixes the Presets folder.
    mHosts.OnUiThread(i, [](HeadlessHost& host) { static_cast<VaskorOstrilon&>(host.Processor()).LoadPreferences(); });
  }

  // Now and then a track is deleted and another one added, between rounds.
  void Churn()
  {
    if (!mRandom.Chance(0.01))
      return;
    std::vector<int> live;
    for (int i = 0; i < mHosts.Count(); ++i)
    {
      if (mHosts.Has(i))
        live.push_back(i);
    }
    const int gone = live[static_cast<size_t>(mRandom.Pick(0, static_cast<int>(live.size()) - 1))];
    // Its last block must have left nothing sounding once the host stops it.
    mHosts.OnAudioThread(gone, [this, gone](HeadlessHost& host) { StopAndCheck(gone, host); });
    mHosts.Remove(gone);
    ++mChurned;
    AddInstance();
  }

  void Run()
  {
    const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(mSettings.mSeconds));
    while (Clock::now() < end)
    {
      Round();
      Churn();
    }
    Settle();
  }

  // What the preset saves may leave in the data folder: the presets of the
  // names used, nothing else (no temporary files, nothing outside Presets).
  void CheckFiles(const std::filesystem::path& dataHome)
  {
    const std::filesystem::path presets = dataHome / "VaskorOstrilon" / "Presets";
    const std::set<std::string> expected = {"Soak A.json", "Soak B.json", "soak_c_.json"};
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(dataHome, error), end; !error && it != end; it.increment(error))
    {
      if (it->is_directory(error))
        continue;
      if (it->path().parent_path() != presets || expected.count(it->path().filename().string()) == 0)
        mFileViolations.push_back("a stray file in the data folder: " + it->path().string());
    }
  }

  int Report() const
  {
    Tally total;
    for (const Tally& tally : mTallies)
    {
      total.mBlocks += tally.mBlocks;
      total.mOutputEvents += tally.mOutputEvents;
      total.mInputEvents += tally.mInputEvents;
      total.mAutomation += tally.mAutomation;
      total.mTicks += tally.mTicks;
      total.mStateSaves += tally.mStateSaves;
      total.mStateRestores += tally.mStateRestores;
      total.mPresetSaves += tally.mPresetSaves;
      total.mPresetLoads += tally.mPresetLoads;
      total.mViolations.insert(total.mViolations.end(), tally.mViolations.begin(), tally.mViolations.end());
    }
    total.mViolations.insert(total.mViolations.end(), mFileViolations.begin(), mFileViolations.end());
    std::printf("soak: %d instances (%ld replaced on the way), %.1f s, %ld rounds\n", mSettings.mInstances, mChurned,
                mSettings.mSeconds, mRounds);
    std::printf("blocks rendered: %ld\n", total.mBlocks);
    std::printf("events: %ld MIDI out, %ld MIDI in, %ld parameter changes, %ld editor ticks, %ld set-up changes\n",
                total.mOutputEvents, total.mInputEvents, total.mAutomation, total.mTicks, mReconfigurations);
    std::printf("        %ld state saves, %ld state restores, %ld preset saves, %ld preset loads\n", total.mStateSaves,
                total.mStateRestores, total.mPresetSaves, total.mPresetLoads);
    std::printf("violations: %zu\n", total.mViolations.size());
    for (const std::string& violation : total.mViolations)
      std::printf("  %s\n", violation.c_str());
    return total.mViolations.empty() ? 0 : 1;
  }

private:

  Transport NextTransport()
  {
    Transport next = mTransport;
    next.mJump = next.mTempoChange = next.mReconfigure = false;
    if (mRandom.Chance(0.05))
      next.mPlaying = !next.mPlaying;
    if (mRandom.Chance(0.05))
    {
      // Loop back, jump ahead, now and then into the pre-roll.
      next.mJump = true;
      next.mPosition = mRandom.Chance(0.1) ? -mRandom.Pick(1, 8) + 0.25 : mRandom.Pick(0, 400) * 0.25;
    }
    if (mRandom.Chance(0.03))
    {
      next.mTempoChange = true;
      next.mTempo = mRandom.Chance(0.05) ? 0.0 : mRandom.Pick(20, 400) + mRandom.Pick(0, 9) * 0.1;
    }
    if (mRandom.Chance(0.01))
    {
      static constexpr double kRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
      next.mReconfigure = true;
      next.mSampleRate = kRates[mRandom.Pick(0, 5)];
      next.mBlockSize = mRandom.Chance(0.3) ? mRandom.Pick(1, 64) : mRandom.Pick(1, 4096);
    }
    return next;
  }

  void Round()
  {
    ++mRounds;
    const Transport transport = NextTransport();
    mTransport = transport;
    if (transport.mReconfigure)
      ++mReconfigurations;
    const int blocks = mRandom.Pick(1, 8);
    for (int i = 0; i < mHosts.Count(); ++i)
    {
      if (!mHosts.Has(i))
        continue;
      mHosts.PostAudio(i, [this, i, transport, blocks](HeadlessHost& host) { PlayBlocks(i, host, transport, blocks); });
      mHosts.PostUi(i, [this, i](HeadlessHost& host) { Tick(i, host); });
    }
    for (int i = 0; i < mHosts.Count(); ++i)
    {
      if (mHosts.Has(i))
        mHosts.Wait(i);
    }
  }

  // Audio thread of instance i.
  void PlayBlocks(int i, HeadlessHost& host, const Transport& transport, int blocks)
  {
    TestRandom& random = mRandoms[static_cast<size_t>(i)];
    Tally& tally = mTallies[static_cast<size_t>(i)];
    if (transport.mReconfigure && !host.Reconfigure(transport.mSampleRate, transport.mBlockSize))
      tally.Violation(i, "the plug-in refused a sample rate of " + std::to_string(transport.mSampleRate));
    if (transport.mTempoChange)
      host.SetTempo(transport.mTempo);
    if (transport.mJump)
      host.SetPosition(transport.mPosition);
    if (transport.mPlaying != host.Playing())
      host.SetPlaying(transport.mPlaying);

    for (int block = 0; block < blocks; ++block)
    {
      const int frames = random.Chance(0.2) ? random.Pick(0, host.BlockSize()) : host.BlockSize();
      const int automated = random.Chance(0.5) ? random.Pick(1, 6) : 0;
      for (int a = 0; a < automated; ++a)
      {
        int index = random.Pick(0, kParamCount - 1);
        double value = random.Chance(0.3) ? double(random.Pick(0, 1)) : random.Real(0.0, 1.0);
        // Keep the shared pattern audible most of the time: lanes switched on
        // more often than off, solo and a group change now and then.
        if (index < kSoloStart && index % kLaneStride == kLaneSeqOn)
          value = random.Chance(0.8) ? 1.0 : 0.0;
        else if (index >= kSoloStart && index < kSoloStart + kLaneCount)
          value = random.Chance(0.05) ? 1.0 : 0.0;
        else if (index == kLinkGroup && random.Chance(0.8))
          continue;
        host.SetParameterNormalized(index, value, random.Pick(0, std::max(frames - 1, 0)));
        ++tally.mAutomation;
      }
      const int midi = random.Chance(0.3) ? random.Pick(1, 4) : 0;
      for (int m = 0; m < midi; ++m)
      {
        const int kind = random.Pick(0, 9);
        const uint8_t status = static_cast<uint8_t>((kind < 5 ? 0x90 : kind < 8 ? 0x80 : 0xB0) | random.Pick(0, 15));
        host.SendMidi(random.Pick(0, std::max(frames - 1, 0)), status, static_cast<uint8_t>(random.Pick(24, 108)),
                      static_cast<uint8_t>(random.Pick(0, 127)));
        ++tally.mInputEvents;
      }

      host.ProcessBlock(frames);
      ++tally.mBlocks;
      tally.mOutputEvents += static_cast<long>(host.Output().size());
      host.ClearOutput();
      CheckBlock(i, host, tally);
    }
  }

  void CheckBlock(int i, HeadlessHost& host, Tally& tally)
  {
    const size_t known = mLedgerBreaches[static_cast<size_t>(i)];
    const std::vector<std::string>& breaches = host.Ledger().Violations();
    for (size_t b = known; b < breaches.size(); ++b)
      tally.Violation(i, "note ledger: " + breaches[b]);
    mLedgerBreaches[static_cast<size_t>(i)] = breaches.size();
    for (const std::string& breach :
         test::CheckLedgerMatchesSoundingNotes(host.Ledger(), static_cast<VaskorOstrilon&>(host.Processor())))
      tally.Violation(i, breach);
    if (!host.LastBlockSilent())
      tally.Violation(i, "the audio output carried a signal");
    if (host.RefusedEvents() != 0)
      tally.Violation(i, "the host's event list overflowed");
  }

  // UI thread of instance i: editor timer ticks, state saves and restores,
  // preset saves and loads, with a look at the parameters.
  void Tick(int i, HeadlessHost& host)
  {
    TestRandom& random = mUiRandoms[static_cast<size_t>(i)];
    Tally& tally = mTallies[static_cast<size_t>(i)];
    auto& plugin = static_cast<VaskorOstrilon&>(host.Processor());
    tally.mTicks += host.AdvanceUiTime(50);

    if (random.Chance(0.05))
    {
      std::vector<uint8_t> state = host.SaveState();
      ++tally.mStateSaves;
      if (state.empty())
        tally.Violation(i, "the state could not be saved");
      const std::lock_guard lock(mStatesMutex);
      mStates[static_cast<size_t>(random.Pick(0, kStateSlots - 1))] = std::move(state);
    }
    if (random.Chance(0.03))
    {
      std::vector<uint8_t> state;
      {
        const std::lock_guard lock(mStatesMutex);
        state = mStates[static_cast<size_t>(random.Pick(0, kStateSlots - 1))];
      }
      if (!state.empty())
      {
        ++tally.mStateRestores;
        if (!host.RestoreState(state))
          tally.Violation(i, "a saved state did not restore");
      }
    }
    static const char* const kNames[] = {"Soak A", "Soak B", " soak/c: ", "Soak A..."};
    if (random.Chance(0.02))
    {
      std::string name = kNames[random.Pick(0, 3)];
      ++tally.mPresetSaves;
      if (!plugin.SavePreset(name))
        tally.Violation(i, "the preset \"" + name + "\" could not be saved");
    }
    if (random.Chance(0.02))
    {
      std::string name = kNames[random.Pick(0, 3)];
      const std::vector<std::string> listed = plugin.ListPresets();
      const std::string requested = name;
      const bool loaded = plugin.LoadPreset(name);
      ++tally.mPresetLoads;
      const bool known = std::find(listed.begin(), listed.end(), name) != listed.end();
      // Another instance may save it between the listing and the load, never delete it.
      if (known && !loaded)
        tally.Violation(i, "the listed preset \"" + requested + "\" did not load");
    }
    for (const std::string& breach : test::CheckParameterValues(plugin))
      tally.Violation(i, breach);
  }

  // The transport stops; a few passes let the group settle; then every instance
  // must be silent and agree with a fresh instance restored from its values.
  void StopAndCheck(int i, HeadlessHost& host)
  {
    Tally& tally = mTallies[static_cast<size_t>(i)];
    host.SetPlaying(false);
    if (host.BlockSize() < 1 && !host.Reconfigure(host.SampleRate(), 512))
      tally.Violation(i, "the plug-in refused blocks of 512 samples");
    host.ProcessBlock();
    ++tally.mBlocks;
    tally.mOutputEvents += static_cast<long>(host.Output().size());
    host.ClearOutput();
    CheckBlock(i, host, tally);
    if (host.Ledger().SoundingCount() != 0)
      tally.Violation(i, std::to_string(host.Ledger().SoundingCount()) + " notes left sounding after the stop");
  }

  // The transport stops; a few passes let the group settle; then every instance
  // must be silent and agree with a fresh instance restored from its values.
  void Settle()
  {
    std::vector<int> live;
    for (int i = 0; i < mHosts.Count(); ++i)
    {
      if (mHosts.Has(i))
        live.push_back(i);
    }
    for (int i : live)
      mHosts.OnAudioThread(i, [this, i](HeadlessHost& host) { StopAndCheck(i, host); });
    for (int pass = 0; pass < 3; ++pass)
    {
      for (int i : live)
        mHosts.AdvanceUiTime(i, 50);
    }
    for (int i : live)
    {
      mHosts.OnUiThread(i, [this, i](HeadlessHost& host) {
        auto& plugin = static_cast<VaskorOstrilon&>(host.Processor());
        for (const std::string& breach : test::CheckPluginInvariants(plugin))
          mTallies[static_cast<size_t>(i)].Violation(i, breach);
      });
    }
  }

  Settings mSettings;
  MultiInstanceHost mHosts;
  TestRandom mRandom;
  std::vector<TestRandom> mRandoms;
  std::vector<TestRandom> mUiRandoms;
  static constexpr int kStateSlots = 4;
  std::mutex mStatesMutex;
  std::vector<std::vector<uint8_t>> mStates = std::vector<std::vector<uint8_t>>(kStateSlots);
  std::vector<Tally> mTallies;
  std::vector<size_t> mLedgerBreaches;
  Transport mTransport;
  long mRounds = 0;
  long mReconfigurations = 0;
  long mChurned = 0;
  std::vector<std::string> mFileViolations;
};

} // namespace
} // namespace ostrilon

int main(int argc, char** argv)
{
  using namespace ostrilon;
  Settings settings;
  if (!ParseArguments(argc, argv, settings))
  {
    std::fprintf(stderr, "usage: ostrilon_soak [--seconds S] [--instances N (1 to 64)] [--seed N]\n");
    return 2;
  }
  // Presets and preferences go to a temporary data folder, never the user's.
  test::ScopedDataHome dataHome;
  vst3::IPluginFactory* factory = GetPluginFactory();
  int result = 0;
  {
    Soak soak(*factory, settings);
    soak.Run();
    soak.CheckFiles(dataHome.DataHome());
    result = soak.Report();
  }
  factory->release();
  return result;
}
