/*
 * Builds the whole file in memory. The track's bytes are gathered first, because the chunk header
 * in front of them must state their length. Messages should come in time order: one that lies
 * before its predecessor is placed on the predecessor's tick.
 */
#include "host/command_line/midi_file_writer.h"

#include <algorithm>
#include <cmath>

namespace ostrilon {

namespace {

void PutBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int width)
{
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Seven bits per byte, highest group first, with the top bit set on all but the last: 200 becomes
// 0x81 0x48. Five groups hold any 32-bit value, and the do loop gives 0 its one byte.
void PutVariableLength(std::vector<uint8_t>& bytes, uint32_t value)
{
  uint8_t groups[5];
  int count = 0;
  do
  {
    groups[count++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value > 0);
  while (count > 1)
    bytes.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
  bytes.push_back(groups[0]);
}

int DataBytesOf(uint8_t status)
{
  const int kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

} // namespace

std::vector<uint8_t> BuildMidiFile(const std::vector<TimedMidi>& messages, double tempoBpm, double sampleRate,
                                   int ticksPerQuarterNote)
{
  std::vector<uint8_t> track;
  // Tempo: microseconds per quarter note, 24 bits.
  const double microseconds = std::clamp(std::round(60'000'000.0 / tempoBpm), 1.0, 16'777'215.0);
  // Delta time 0, then the tempo event with its three data bytes; at 120 BPM they hold 500000, or
  // 07 A1 20.
  track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
  PutBigEndian(track, static_cast<uint32_t>(microseconds), 3);

  // At 120 BPM, 48000 Hz and 960 ticks this is 0.04, so one second makes 1920 ticks.
  const double ticksPerSample = tempoBpm * ticksPerQuarterNote / (60.0 * sampleRate);
  uint32_t lastTick = 0;
  for (const TimedMidi& message : messages)
  {
    // Skipped before lastTick moves, so the next message's delta still counts from the last one
    // written.
    if (message.mStatus < 0x80 || message.mStatus > 0xEF)
      continue;
    // Converted from the absolute sample each time, so rounding errors do not add up over the
    // track.
    const double exact = std::round(static_cast<double>(std::max<int64_t>(message.mSample, 0)) * ticksPerSample);
    // The cap is the largest number four variable-length bytes can hold. Never going below
    // lastTick keeps the unsigned difference from wrapping.
    const uint32_t tick = std::max(lastTick, static_cast<uint32_t>(std::min(exact, 268'435'455.0)));
    PutVariableLength(track, tick - lastTick);
    lastTick = tick;
    track.push_back(message.mStatus);
    track.push_back(static_cast<uint8_t>(message.mData1 & 0x7F));
    if (DataBytesOf(message.mStatus) == 2)
      track.push_back(static_cast<uint8_t>(message.mData2 & 0x7F));
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

  std::vector<uint8_t> file{'M', 'T', 'h', 'd'};
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2); // format 0
  PutBigEndian(file, 1, 2); // one track
  // Must fit in 15 bits, since a set top bit would mean SMPTE time instead of ticks per quarter
  // note.
  PutBigEndian(file, static_cast<uint32_t>(ticksPerQuarterNote), 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

} // namespace ostrilon
