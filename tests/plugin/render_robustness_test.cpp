#include "plugin/parameter_ids.h"
#include "plugin_session.h"
#include "tests/support/test_random.h"

#include <algorithm>

namespace ostrilon {
namespace {

// Random automation of every per-lane setting but the channel (each lane keeps
// its own channel, so the host's note ledger can hold lanes apart), random MIDI
// input and random transport jumps, block after block. The ledger must hold
// throughout and the audio output must stay silent.
TEST(RenderRobustness, ThousandsOfRandomBlocksKeepTheNoteLedger)
{
  TestRandom random(20240611);

  PluginSession session;
  HeadlessHost& host = session.Host();
  for (int lane = 0; lane < kLaneCount; lane += 3)
    session.Set("Seq. On " + std::to_string(lane), 1);
  host.SetPlaying(true);

  for (int block = 0; block < 4000; ++block)
  {
    const int automated = random.Pick(0, 4);
    for (int i = 0; i < automated; ++i)
    {
      int index = random.Pick(0, kParamCount - 1);
      if (index < kSoloStart && index % kLaneStride == kLaneChannel)
        continue;
      double value = random.Chance(0.2) ? double(random.Pick(0, 1)) : random.Real(0.0, 1.0);
      // Keep enough lanes audible: solo and a single output lane now and then,
      // lanes switched on more often than off.
      if (index >= kSoloStart && index < kSoloStart + kLaneCount)
        value = random.Chance(0.1) ? 1.0 : 0.0;
      else if (index < kSoloStart && index % kLaneStride == kLaneSeqOn)
        value = random.Chance(0.7) ? 1.0 : 0.0;
      else if (index == kLinkGroup || index == kOutputLane)
      {
        index = kOutputLane;
        value = random.Chance(0.6) ? 0.0 : value;
      }
      host.SetParameterNormalized(index, value, random.Pick(0, 511));
    }
    const int midi = random.Chance(0.3) ? random.Pick(1, 4) : 0;
    for (int i = 0; i < midi; ++i)
    {
      const uint8_t status = static_cast<uint8_t>((random.Chance(0.6) ? 0x90 : random.Chance(0.5) ? 0x80 : 0xB0) | random.Pick(0, 15));
      host.SendMidi(random.Pick(0, 511), status, static_cast<uint8_t>(random.Pick(36, random.Chance(0.05) ? 255 : 96)),
                    static_cast<uint8_t>(random.Pick(0, 127)));
    }
    if (random.Chance(0.01))
      host.SetPlaying(!host.Playing());
    if (random.Chance(0.01))
      host.SetPosition(std::max(-0.9, host.Position() - random.Pick(0, 8) - 0.37)); // loop back, now and then into pre-roll
    if (random.Chance(0.01))
      host.SetTempo(random.Chance(0.1) ? 0.0 : random.Pick(30, 300) + 0.5);

    host.ProcessBlock(random.Chance(0.05) ? random.Pick(1, 64) : 512);
    ASSERT_TRUE(host.Ledger().Holds()) << "block " << block << ": " << host.Ledger().Violations().front();
    ASSERT_TRUE(host.LastBlockSilent()) << "block " << block;
  }
  EXPECT_EQ(host.RefusedEvents(), 0);
  EXPECT_GT(session.NoteOns().size(), 1000u);

  host.SetPlaying(false);
  host.ProcessBlock();
  EXPECT_EQ(host.Ledger().SoundingCount(), 0);
  EXPECT_TRUE(host.Ledger().Holds());
}

} // namespace
} // namespace ostrilon
