#include "plugin/parameter_ids.h"
#include "plugin_session.h"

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

} // namespace
} // namespace ostrilon
