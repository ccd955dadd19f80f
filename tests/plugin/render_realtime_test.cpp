#include "plugin/parameter_ids.h"
#include "plugin_session.h"

#include <atomic>
#include <thread>

namespace ostrilon {
namespace {

void Change(VaskorOstrilon& plugin, int index, double value)
{
  plugin.GetParam(index)->Set(value);
  plugin.HandleParameterChange(index);
}

// Blocks without MIDI input or parameter changes: under the realtime sanitizer
// any allocation, lock or blocking call inside the block processing aborts.
TEST(RenderRealtime, BlocksWithoutInputOrParameterChangesNeverBlock)
{
  PluginSession session;
  VaskorOstrilon& plugin = session.Plugin();
  HeadlessHost& host = session.Host();
  // Settings and held notes arrive off the audio thread.
  const int modes[] = {0, 1, 2, 3, 4, 0, 1, 3};
  for (int lane = 0; lane < 8; ++lane)
  {
    Change(plugin, LaneParam(lane, kLaneSeqOn), 1);
    Change(plugin, LaneParam(lane, kLaneMode), modes[lane]);
    Change(plugin, LaneParam(lane, kLaneRate), 4 << (lane % 4));
    Change(plugin, LaneParam(lane, kLaneBeats), 3 + lane);
    Change(plugin, LaneParam(lane, kLaneLFOAmount), 50);
  }
  Change(plugin, kCustomPatternStart + 5, 1);
  Change(plugin, kStepMaskLowStart + 5, 0x5555);
  Change(plugin, kAccentMaskLowStart + 5, 0x0101);
  for (int note : {60, 64, 67, 71})
    plugin.HandleMidiInput({0, 0x90, static_cast<uint8_t>(note), 100});

  host.SetPlaying(true);
  host.Run(48000 * 4);
  host.SetTempo(173.0);
  host.Run(48000);
  host.SetPosition(1.5); // loop back
  host.Run(48000);
  Change(plugin, kOutputLane, 2);
  host.Run(48000);
  host.SetTempo(0.0); // no clock
  host.Run(4096);
  host.SetTempo(120.0);
  host.SetPlaying(false);
  host.Run(4096);

  EXPECT_GT(session.NoteOns().size(), 100u);
  EXPECT_TRUE(host.Ledger().Holds());
}

// MIDI input (notes, controllers, pitch bend) and host automation of pattern
// settings through the processing entry, while the UI thread edits the linked
// instance and both run their link-group passes: whatever the UI thread holds,
// the audio thread never waits for it.
//
// What lanes 0 to 5 play depends on where the UI thread's edits stand while
// the blocks run: a UI thread that stalls (a busy machine) after the rounds
// that put all six in Contr. mode leaves them sending controllers only, and
// no note-on is right then. Lane 6, which neither thread edits, plays its
// sixteenths on a channel of its own in every interleaving.
TEST(RenderRealtime, MidiInputAndAutomationNeverWaitForTheUiThread)
{
  PluginSession played;
  PluginSession edited;
  VaskorOstrilon& playedPlugin = played.Plugin();
  VaskorOstrilon& editedPlugin = edited.Plugin();
  constexpr int kSteadyLane = 6;
  constexpr int kSteadyChannel = 16;
  for (VaskorOstrilon* plugin : {&playedPlugin, &editedPlugin})
  {
    Change(*plugin, kLinkGroup, 1);
    for (int lane = 0; lane < 6; ++lane)
    {
      Change(*plugin, LaneParam(lane, kLaneSeqOn), 1);
      Change(*plugin, LaneParam(lane, kLaneMode), lane % 5);
    }
    Change(*plugin, LaneParam(kSteadyLane, kLaneSeqOn), 1);
    Change(*plugin, LaneParam(kSteadyLane, kLaneChannel), kSteadyChannel);
    // Custom stored of this lane cannot be switched off: automation that tries
    // has its correction reported back in the block's output changes.
    Change(*plugin, kCustomPatternStart + 11, 1);
  }
  HeadlessHost& host = played.Host();
  host.SetPlaying(true);

  std::atomic<bool> stop{false};
  std::thread ui([&] {
    for (int round = 0; !stop.load(); ++round)
    {
      Change(editedPlugin, LaneParam(round % 6, kLaneBeats), 1 + round % 9);
      Change(editedPlugin, LaneParam(round % 6, kLaneMode), (round / 6) % 5);
      editedPlugin.RunUiPump();
      playedPlugin.RunUiPump();
    }
  });
  for (int block = 0; block < 400; ++block)
  {
    const auto note = static_cast<uint8_t>(48 + block % 24);
    host.SendMidi(0, block % 3 == 0 ? 0x80 : 0x90, note, 100);
    host.SendMidi(1, 0xB0, 1, static_cast<uint8_t>(block % 128));
    host.SendMidi(2, 0xE0, 0, static_cast<uint8_t>(block % 128));
    host.SetParameterPlain(LaneParam(block % 6, kLaneSteps), 9 + block % 8, block % 512);
    host.SetParameterPlain(kTransposeStart + block % 6, block % 12);
    host.SetParameterPlain(kCustomStoredStart + 11, 0);
    host.ProcessBlock();
  }
  stop.store(true);
  ui.join();

  // A sixteenth every 6000 samples at 120 BPM and 48 kHz, from sample 0.
  const int64_t samples = 400 * static_cast<int64_t>(host.BlockSize());
  size_t steady = 0;
  for (const TimedMidi& message : played.NoteOns())
    steady += message.mStatus == 0x90 + kSteadyChannel - 1 ? 1 : 0;
  EXPECT_EQ(steady, static_cast<size_t>((samples + 5999) / 6000));
  EXPECT_TRUE(host.Ledger().Holds());
}

} // namespace
} // namespace ostrilon
