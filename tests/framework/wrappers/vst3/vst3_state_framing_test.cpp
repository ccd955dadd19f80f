#include "framework/wrappers/vst3/vst3_state_framing.h"

#include "host/hosting/memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

using namespace vst3;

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

// The restore hook of a chunk of the plug-in's shape: the position behind it.
int ChunkEnd(const ByteBuffer& chunk, int pos)
{
  int32_t length = 0;
  const int textStart = chunk.ReadInt32(length, pos);
  return textStart < 0 ? -1 : textStart + length;
}

// A host stream that gives out its bytes in small parts and then fails or
// takes writes only in part, as a stream backed by a failing disk would.
class FlakyStream final : public HostObject<IBStream>
{
public:
  FlakyStream(std::vector<uint8_t> bytes, int goodReads, int32_t writeLimit)
    : mBytes(std::move(bytes)), mGoodReads(goodReads), mWriteLimit(writeLimit)
  {
  }

  tresult OSTRILON_VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
  {
    if (mGoodReads-- <= 0)
      return kInternalError;
    const int32_t count = std::min<int32_t>({numBytes, 7, static_cast<int32_t>(mBytes.size() - mCursor)});
    std::memcpy(buffer, mBytes.data() + mCursor, static_cast<size_t>(count));
    mCursor += static_cast<size_t>(count);
    *numBytesRead = count;
    return kResultOk;
  }
  tresult OSTRILON_VST3_CALL write(void*, int32_t numBytes, int32_t* numBytesWritten) override
  {
    const int32_t count = std::min({numBytes, mWriteLimit, 5});
    mWriteLimit -= count;
    if (numBytesWritten)
      *numBytesWritten = count;
    return count > 0 ? kResultOk : kInternalError;
  }
  tresult OSTRILON_VST3_CALL seek(int64_t, int32_t, int64_t*) override { return kNotImplemented; }
  tresult OSTRILON_VST3_CALL tell(int64_t* pos) override
  {
    *pos = static_cast<int64_t>(mCursor);
    return kResultOk;
  }

private:
  std::vector<uint8_t> mBytes;
  size_t mCursor = 0;
  int mGoodReads;
  int32_t mWriteLimit;
};

TEST(Vst3StateFraming, SaveWritesTheChunkThenTheBypassWord)
{
  for (const bool bypassed : {false, true})
  {
    Owned<MemoryStream> stream = MakeMemoryStream();
    ASSERT_TRUE(Vst3GetState(*stream, [](ByteBuffer& chunk) { return WriteChunk(chunk, "ab"); }, bypassed));
    EXPECT_EQ(stream->Bytes(), Bytes({2, 0, 0, 0, 'a', 'b', bypassed ? 1 : 0, 0, 0, 0}));
  }
}

TEST(Vst3StateFraming, RestoreHandsOverTheWholeStreamAndReadsTheBypassWhereTheChunkEnds)
{
  const std::string text(300, 'x'); // more than two of the wrapper's 128-byte blocks
  Owned<MemoryStream> saved = MakeMemoryStream();
  ASSERT_TRUE(Vst3GetState(*saved, [&](ByteBuffer& chunk) { return WriteChunk(chunk, text); }, true));
  Owned<MemoryStream> stream = MakeMemoryStream(saved->Bytes());

  int seenSize = -1;
  bool bypassed = false;
  const Vst3StateRead read = Vst3SetState(*stream, ChunkEnd, [&](const ByteBuffer& chunk, int pos) {
    seenSize = chunk.Size();
    return ChunkEnd(chunk, pos);
  }, bypassed);
  EXPECT_EQ(read, Vst3StateRead::kComplete);
  EXPECT_TRUE(bypassed);
  EXPECT_EQ(seenSize, 4 + 300 + 4);
  int64_t position = 0;
  stream->tell(&position);
  EXPECT_EQ(position, 4 + 300 + 4) << "the stream is left behind the bypass word";
}

TEST(Vst3StateFraming, RestoreStartsAtTheStreamsPositionAndBringsTheBypassBackAsSaved)
{
  // Whatever precedes the state in the host's stream is non-zero, so a bypass
  // word read anywhere but where the chunk ends would read as bypassed.
  for (const int bypass : {0, 1})
  {
    Owned<MemoryStream> stream = MakeMemoryStream(Bytes({9, 9, 9, 1, 0, 0, 0, 'z', bypass, 0, 0, 0}));
    ASSERT_EQ(stream->seek(3, IBStream::kIBSeekSet, nullptr), kResultOk);
    bool bypassed = !bypass;
    int firstByte = -1;
    ASSERT_EQ(Vst3SetState(*stream, [](const ByteBuffer&, int) { return 5; }, [&](const ByteBuffer& chunk, int) {
      firstByte = chunk.Data()[0];
      return 5;
    }, bypassed), Vst3StateRead::kComplete);
    EXPECT_EQ(firstByte, 1);
    EXPECT_EQ(bypassed, bypass == 1);
  }
}

TEST(Vst3StateFraming, NoBypassWordIsReadWhenTheChunkHasNoUsableEnd)
{
  // The stream holds a bypass-like word at 0 (the length word itself) and at
  // the claimed end past the stream; neither may be taken, and the chunk is
  // never handed over.
  struct Case { const char* what; int end; };
  for (const Case c : {Case{"no chunk", -1}, Case{"end past the stream", 100}, Case{"end inside the last word", 10}})
  {
    Owned<MemoryStream> stream = MakeMemoryStream(Bytes({1, 0, 0, 0, 'a', 1, 0, 0, 0, 1, 0}));
    bool bypassed = false;
    bool restored = false;
    EXPECT_EQ(Vst3SetState(*stream, [&](const ByteBuffer&, int) { return c.end; },
                           [&](const ByteBuffer&, int) { restored = true; return c.end; }, bypassed),
              Vst3StateRead::kNoBypassWord) << c.what;
    EXPECT_FALSE(bypassed) << c.what;
    EXPECT_FALSE(restored) << c.what;
  }
}

TEST(Vst3StateFraming, AFrameCutShortOrAStreamThatCannotSeekRestoresNothing)
{
  ByteBuffer saved;
  ASSERT_TRUE(WriteChunk(saved, "abc") && saved.AppendInt32(1));
  const std::vector<uint8_t> whole(saved.Data(), saved.Data() + saved.Size());
  // Every length short of the whole frame, down to an empty stream.
  for (size_t length = 0; length < whole.size(); ++length)
  {
    Owned<MemoryStream> stream = MakeMemoryStream(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
    bool bypassed = false;
    bool restored = false;
    EXPECT_EQ(Vst3SetState(*stream, ChunkEnd, [&](const ByteBuffer& chunk, int pos) {
      restored = true;
      return ChunkEnd(chunk, pos);
    }, bypassed), Vst3StateRead::kNoBypassWord) << length << " bytes";
    EXPECT_FALSE(restored) << length << " bytes";
    EXPECT_FALSE(bypassed) << length << " bytes";
  }
  // The whole frame in a stream that cannot be left behind it.
  Owned<FlakyStream> stream(new FlakyStream(whole, 100, 0));
  bool bypassed = false;
  bool restored = false;
  EXPECT_EQ(Vst3SetState(*stream, ChunkEnd, [&](const ByteBuffer& chunk, int pos) {
    restored = true;
    return ChunkEnd(chunk, pos);
  }, bypassed), Vst3StateRead::kNotRepositioned);
  EXPECT_FALSE(restored);
  EXPECT_FALSE(bypassed);
}

TEST(Vst3StateFraming, AStreamThatFailsHalfWayRestoresNothing)
{
  ByteBuffer saved;
  ASSERT_TRUE(WriteChunk(saved, std::string(100, 'x')) && saved.AppendInt32(1));
  const std::vector<uint8_t> bytes(saved.Data(), saved.Data() + saved.Size());
  for (const int goodReads : {0, 1, 5})
  {
    Owned<FlakyStream> stream(new FlakyStream(bytes, goodReads, 0));
    bool called = false;
    bool bypassed = false;
    EXPECT_EQ(Vst3SetState(*stream, [&](const ByteBuffer&, int) { called = true; return 0; },
                           [&](const ByteBuffer&, int) { called = true; return 0; }, bypassed),
              Vst3StateRead::kStreamFailed) << goodReads;
    EXPECT_FALSE(called) << "a half-read state never reaches the plug-in";
    EXPECT_FALSE(bypassed);
  }
}

// A host stream that says it has reached its end with its last bytes
// (kResultFalse and a count above zero), five bytes at a time.
class EndSayingStream final : public HostObject<IBStream>
{
public:
  explicit EndSayingStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

  tresult OSTRILON_VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
  {
    const int32_t count = std::min<int32_t>({numBytes, 5, static_cast<int32_t>(mBytes.size() - mCursor)});
    std::memcpy(buffer, mBytes.data() + mCursor, static_cast<size_t>(count));
    mCursor += static_cast<size_t>(count);
    *numBytesRead = count;
    return mCursor == mBytes.size() ? kResultFalse : kResultOk;
  }
  tresult OSTRILON_VST3_CALL write(void*, int32_t, int32_t*) override { return kNotImplemented; }
  tresult OSTRILON_VST3_CALL seek(int64_t pos, int32_t mode, int64_t*) override
  {
    if (mode != kIBSeekSet || pos < 0 || static_cast<size_t>(pos) > mBytes.size())
      return kInvalidArgument;
    mCursor = static_cast<size_t>(pos);
    return kResultOk;
  }
  tresult OSTRILON_VST3_CALL tell(int64_t* pos) override
  {
    *pos = static_cast<int64_t>(mCursor);
    return kResultOk;
  }

private:
  std::vector<uint8_t> mBytes;
  size_t mCursor = 0;
};

TEST(Vst3StateFraming, TheLastBytesOfAStreamThatSaysItEndsWithThemAreRestored)
{
  ByteBuffer saved;
  ASSERT_TRUE(WriteChunk(saved, "abcdefgh") && saved.AppendInt32(1)); // 16 bytes: the last read brings one
  Owned<EndSayingStream> stream(new EndSayingStream(std::vector<uint8_t>(saved.Data(), saved.Data() + saved.Size())));
  std::string restored;
  bool bypassed = false;
  EXPECT_EQ(Vst3SetState(*stream, ChunkEnd, [&](const ByteBuffer& chunk, int pos) {
    restored.assign(reinterpret_cast<const char*>(chunk.Data()) + 4, 8);
    return ChunkEnd(chunk, pos);
  }, bypassed), Vst3StateRead::kComplete);
  EXPECT_EQ(restored, "abcdefgh");
  EXPECT_TRUE(bypassed);
}

// The largest stream a restore takes is taken whole; one byte more is refused.
TEST(Vst3StateFraming, AStreamOfTheLargestSizeIsRestoredAndALongerOneRefused)
{
  for (const int size : {kMaxStateStreamBytes, kMaxStateStreamBytes + 1})
  {
    // A chunk that fills the largest stream but its bypass word (1), then
    // whatever bytes are too many.
    std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
    const int32_t text = kMaxStateStreamBytes - 8;
    for (int i = 0; i < 4; ++i)
      bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(text >> (8 * i));
    bytes[static_cast<size_t>(kMaxStateStreamBytes - 4)] = 1;
    Owned<MemoryStream> stream = MakeMemoryStream(std::move(bytes));
    bool bypassed = false;
    bool restored = false;
    EXPECT_EQ(Vst3SetState(*stream, ChunkEnd, [&](const ByteBuffer& chunk, int pos) {
      restored = true;
      return ChunkEnd(chunk, pos);
    }, bypassed), size == kMaxStateStreamBytes ? Vst3StateRead::kComplete : Vst3StateRead::kStreamFailed) << size;
    EXPECT_EQ(restored, size == kMaxStateStreamBytes) << size;
    EXPECT_EQ(bypassed, size == kMaxStateStreamBytes) << size;
  }
}

TEST(Vst3StateFraming, ASaveIsWholeOrReportedAsFailed)
{
  for (const int32_t limit : {0, 3, 9})
  {
    Owned<FlakyStream> stream(new FlakyStream({}, 0, limit));
    EXPECT_FALSE(Vst3GetState(*stream, [](ByteBuffer& chunk) { return WriteChunk(chunk, "abcdef"); }, false)) << limit;
  }
  Owned<FlakyStream> roomy(new FlakyStream({}, 0, 14));
  EXPECT_TRUE(Vst3GetState(*roomy, [](ByteBuffer& chunk) { return WriteChunk(chunk, "abcdef"); }, false))
    << "a stream may take a save in parts";
}

TEST(Vst3StateFraming, AFailedChunkWritesNothing)
{
  Owned<MemoryStream> stream = MakeMemoryStream();
  EXPECT_FALSE(Vst3GetState(*stream, [](ByteBuffer&) { return false; }, true));
  EXPECT_TRUE(stream->Bytes().empty());
}

} // namespace
} // namespace ostrilon
