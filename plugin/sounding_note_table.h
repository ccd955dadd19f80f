#pragma once

#include <array>
#include <cstdint>

namespace ostrilon {

// One bit per (lane, MIDI channel, note): set while a note-on of that lane has
// reached the host and its note-off has not. Audio thread only.
class SoundingNoteTable
{
public:
  static constexpr int kLanes = 16;
  static constexpr int kChannels = 16;
  static constexpr int kNotes = 128;

  bool Test(int lane, int channel, int note) const { return (mWords[WordOf(lane, channel, note)] & BitOf(note)) != 0; }
  void Set(int lane, int channel, int note) { mWords[WordOf(lane, channel, note)] |= BitOf(note); }
  void Clear(int lane, int channel, int note) { mWords[WordOf(lane, channel, note)] &= ~BitOf(note); }

  int Count() const
  {
    int count = 0;
    for (uint64_t word : mWords)
      count += __builtin_popcountll(word);
    return count;
  }

private:
  static constexpr size_t WordOf(int lane, int channel, int note)
  {
    return static_cast<size_t>((lane * kChannels + channel) * (kNotes / 64) + note / 64);
  }
  static constexpr uint64_t BitOf(int note) { return uint64_t{1} << (note % 64); }

  std::array<uint64_t, kLanes * kChannels * kNotes / 64> mWords{};
};

} // namespace ostrilon
