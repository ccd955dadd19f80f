/*
 * Builds MIDI files from timed messages and checks the bytes. The first test reads the file back
 * through Parse, which turns delta times into absolute ticks, to check header, tempo and timing.
 * The second compares the track's bytes directly, so a wrong number of data bytes shows as it
 * stands in the file.
 */
#include "host/command_line/midi_file_writer.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

// Reads a format 0 file back: (tick, status, data1, data2) of every channel message.
struct ReadBack
{
  int mFormat = -1;
  int mTracks = -1;
  int mDivision = -1;
  uint32_t mMicrosecondsPerQuarter = 0;
  std::vector<std::array<uint32_t, 4>> mEvents;
  bool mEndOfTrack = false;
};

// The lambdas share one position, so the order of their calls is the order of the bytes: header
// chunk up to 14, MTrk at 14, its length at 18, events from 22. Each event must carry its own
// status byte; running status is not understood.
ReadBack Parse(const std::vector<uint8_t>& file)
{
  ReadBack result;
  size_t at = 0;
  // Past the end it gives 0, which has no continuation bit, so vlq also stops in a file that is
  // cut short.
  auto byte = [&]() -> uint32_t { return at < file.size() ? file[at++] : 0; };
  auto big = [&](int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
      value = value << 8 | byte();
    return value;
  };
  // Seven bits a byte, highest first, the top bit set on all but the last: 0x81 0x70 gives 1 << 7
  // | 0x70 = 240.
  auto vlq = [&]() {
    uint32_t value = 0;
    uint32_t b = 0;
    do
    {
      b = byte();
      value = value << 7 | (b & 0x7F);
    } while (b & 0x80);
    return value;
  };
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "MThd");
  at = 4;
  EXPECT_EQ(big(4), 6u);
  result.mFormat = static_cast<int>(big(2));
  result.mTracks = static_cast<int>(big(2));
  result.mDivision = static_cast<int>(big(2));
  EXPECT_EQ(std::string(file.begin() + 14, file.begin() + 18), "MTrk");
  at = 18;
  const size_t end = 22 + big(4);
  EXPECT_EQ(end, file.size());
  uint32_t tick = 0;
  while (at < end)
  {
    tick += vlq();
    const uint32_t status = byte();
    if (status == 0xFF)
    {
      const uint32_t type = byte();
      const uint32_t length = vlq();
      if (type == 0x51)
        result.mMicrosecondsPerQuarter = big(3);
      else
        at += length;
      result.mEndOfTrack = type == 0x2F;
      continue;
    }
    // Program change and channel pressure carry one data byte, the others two.
    const uint32_t kind = status & 0xF0;
    const uint32_t data1 = byte();
    const uint32_t data2 = kind == 0xC0 || kind == 0xD0 ? 0 : byte();
    result.mEvents.push_back({tick, status, data1, data2});
  }
  return result;
}

TEST(MidiFileWriter, WritesOneTrackWithTempoAndEveryMessageAtItsTick)
{
  // 5999 / 25 is 239.96, which must round to tick 240, not be cut to 239. The last message comes
  // 287760 ticks after the one before it, a delta that takes three bytes.
  const std::vector<TimedMidi> messages{{0, 0x90, 100, 100}, {5999, 0x80, 100, 0}, {6000, 0xB3, 7, 64},
                                        {24000 * 300, 0x90, 60, 1}};
  const ReadBack file = Parse(BuildMidiFile(messages, 120.0, 48000.0));
  EXPECT_EQ(file.mFormat, 0);
  EXPECT_EQ(file.mTracks, 1);
  EXPECT_EQ(file.mDivision, 960);
  EXPECT_EQ(file.mMicrosecondsPerQuarter, 500000u);
  ASSERT_EQ(file.mEvents.size(), 4u);
  // 24000 samples per quarter note, 960 ticks per quarter note: 25 samples a tick.
  EXPECT_EQ(file.mEvents[0], (std::array<uint32_t, 4>{0, 0x90, 100, 100}));
  EXPECT_EQ(file.mEvents[1], (std::array<uint32_t, 4>{240, 0x80, 100, 0}));
  EXPECT_EQ(file.mEvents[2], (std::array<uint32_t, 4>{240, 0xB3, 7, 64}));
  EXPECT_EQ(file.mEvents[3], (std::array<uint32_t, 4>{960 * 300, 0x90, 60, 1})) << "long deltas";
  EXPECT_TRUE(file.mEndOfTrack);
}

// Every channel message kind with its own number of data bytes, each byte cut
// to seven bits; bytes that are no channel status are left out.
TEST(MidiFileWriter, EachMessageKindTakesItsOwnNumberOfDataBytes)
{
  const std::vector<TimedMidi> messages{{0, 0x81, 60, 64},  {0, 0x92, 61, 100}, {0, 0xA3, 62, 30},
                                        {0, 0xB4, 7, 127},  {0, 0xC5, 9, 99},   {0, 0xD6, 40, 77},
                                        {0, 0xE7, 0, 64},   {0, 0x40, 1, 2},    {0, 0xF0, 3, 4},
                                        {0, 0xFE, 5, 6},    {0, 0x9F, 200, 255}};
  const std::vector<uint8_t> file = BuildMidiFile(messages, 120.0, 48000.0);
  const std::vector<uint8_t> expected{
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // tempo
    0x00, 0x81, 60,   64,   0x00, 0x92, 61, 100, 0x00, 0xA3, 62, 30, 0x00, 0xB4, 7, 127,
    0x00, 0xC5, 9,    0x00, 0xD6, 40,   0x00, 0xE7, 0, 64, 0x00, 0x9F, 200 & 0x7F, 255 & 0x7F,
    0x00, 0xFF, 0x2F, 0x00}; // end of track
  ASSERT_EQ(file.size(), 22 + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 22, file.end()), expected);
}

} // namespace
} // namespace ostrilon
