#include "plugin/parameter_ids.h"
#include "plugin_session.h"

#include <algorithm>
#include <random>

namespace ostrilon {
namespace {

// Random automation of every per-lane setting but the channel (each lane keeps
// its own channel, so the host's note ledger can hold lanes apart), random MIDI
// input and random transport jumps, block after block. The ledger must hold
// throughout and the audio output must stay silent.
TEST(RenderRobustness, ThousandsOfRandomBlocksKeepTheNoteLedger)
{
  std::mt19937 random(20240611);
  auto chance = [&random](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; };
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

  PluginSession session;
  HeadlessHost& host = session.Host();
  for (int lane = 0; lane < kLaneCount; lane += 3)
    session.Set("Seq. On " + std::to_string(lane), 1);
  host.SetPlaying(true);

  for (int block = 0; block < 4000; ++block)
  {
    const int automated = pick(0, 4);
    for (int i = 0; i < automated; ++i)
    {
      int index = pick(0, kParamCount - 1);
      if (index < kSoloStart && index % kLaneStride == kLaneChannel)
        continue;
      double value = chance(0.2) ? double(pick(0, 1)) : std::uniform_real_distribution<>(0, 1)(random);
      // Keep enough lanes audible: solo and a single output lane now and then,
      // lanes switched on more often than off.
      if (index >= kSoloStart && index < kSoloStart + kLaneCount)
        value = chance(0.1) ? 1.0 : 0.0;
      else if (index < kSoloStart && index % kLaneStride == kLaneSeqOn)
        value = chance(0.7) ? 1.0 : 0.0;
      else if (index == kLinkGroup || index == kOutputLane)
      {
        index = kOutputLane;
        value = chance(0.6) ? 0.0 : value;
      }
      host.SetParameterNormalized(index, value, pick(0, 511));
    }
    const int midi = chance(0.3) ? pick(1, 4) : 0;
    for (int i = 0; i < midi; ++i)
    {
      const uint8_t status = static_cast<uint8_t>((chance(0.6) ? 0x90 : chance(0.5) ? 0x80 : 0xB0) | pick(0, 15));
      host.SendMidi(pick(0, 511), status, static_cast<uint8_t>(pick(36, chance(0.05) ? 255 : 96)),
                    static_cast<uint8_t>(pick(0, 127)));
    }
    if (chance(0.01))
      host.SetPlaying(!host.Playing());
    if (chance(0.01))
      host.SetPosition(std::max(-0.9, host.Position() - pick(0, 8) - 0.37)); // loop back, now and then into pre-roll
    if (chance(0.01))
      host.SetTempo(chance(0.1) ? 0.0 : pick(30, 300) + 0.5);

    host.ProcessBlock(chance(0.05) ? pick(1, 64) : 512);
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
