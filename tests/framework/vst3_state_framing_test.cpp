#include "framework/vst3_state_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrilon {
namespace {

// A chunk like the plug-in's: a 32-bit length and that many bytes.
bool WriteChunk(ByteBuffer& chunk, const std::string& text)
{
  return chunk.AppendInt32(static_cast<int32_t>(text.size())) &&
         chunk.Append(text.data(), static_cast<int>(text.size()));
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
  std::vector<uint8_t> bytes;
  for (const int v : values)
    bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

TEST(Vst3StateFraming, SaveWritesTheChunkThenTheBypassWord)
{
  for (const bool bypassed : {false, true})
  {
    HostStream stream;
    ASSERT_TRUE(Vst3GetState(stream, [](ByteBuffer& chunk) { return WriteChunk(chunk, "ab"); }, bypassed));
    EXPECT_EQ(stream.Bytes(), Bytes({2, 0, 0, 0, 'a', 'b', bypassed ? 1 : 0, 0, 0, 0}));
  }
}

TEST(Vst3StateFraming, RestoreHandsOverTheWholeStreamAndReadsTheBypassWhereTheChunkEnds)
{
  const std::string text(300, 'x'); // more than two of the wrapper's 128-byte blocks
  HostStream saved;
  ASSERT_TRUE(Vst3GetState(saved, [&](ByteBuffer& chunk) { return WriteChunk(chunk, text); }, true));
  HostStream stream(saved.Bytes());

  int seenSize = -1;
  bool bypassed = false;
  const bool read = Vst3SetState(stream, [&](const ByteBuffer& chunk, int pos) {
    seenSize = chunk.Size();
    int32_t length = 0;
    const int textStart = chunk.ReadInt32(length, pos);
    return textStart + length;
  }, bypassed);
  EXPECT_TRUE(read);
  EXPECT_TRUE(bypassed);
  EXPECT_EQ(seenSize, 4 + 300 + 4);
}

TEST(Vst3StateFraming, RestoreStartsAtTheStreamsPositionAndBringsTheBypassBackAsSaved)
{
  // Whatever precedes the state in the host's stream is non-zero, so a bypass
  // word read anywhere but where the chunk ends would read as bypassed.
  for (const int bypass : {0, 1})
  {
    HostStream stream(Bytes({9, 9, 9, 1, 0, 0, 0, 'z', bypass, 0, 0, 0}));
    ASSERT_TRUE(stream.Seek(3));
    bool bypassed = !bypass;
    int firstByte = -1;
    ASSERT_TRUE(Vst3SetState(stream, [&](const ByteBuffer& chunk, int) {
      firstByte = chunk.Data()[0];
      return 5;
    }, bypassed));
    EXPECT_EQ(firstByte, 1);
    EXPECT_EQ(bypassed, bypass == 1);
  }
}

TEST(Vst3StateFraming, NoBypassWordIsReadWhenTheChunkHasNoUsableEnd)
{
  // The stream holds a bypass-like word at 0 (the length word itself) and at
  // the claimed end past the stream; neither may be taken.
  struct Case { const char* what; int end; };
  for (const Case c : {Case{"no chunk", -1}, Case{"end past the stream", 100}, Case{"end inside the last word", 10}})
  {
    HostStream stream(Bytes({1, 0, 0, 0, 'a', 1, 0, 0, 0, 1, 0}));
    bool bypassed = false;
    EXPECT_FALSE(Vst3SetState(stream, [&](const ByteBuffer&, int) { return c.end; }, bypassed)) << c.what;
    EXPECT_FALSE(bypassed) << c.what;
  }
}

TEST(Vst3StateFraming, AFailedChunkWritesNothing)
{
  HostStream stream;
  EXPECT_FALSE(Vst3GetState(stream, [](ByteBuffer&) { return false; }, true));
  EXPECT_TRUE(stream.Bytes().empty());
}

} // namespace
} // namespace ostrilon
