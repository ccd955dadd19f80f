/*
 * Exercises a growing byte buffer: data is appended at the end and read back from a position the
 * caller passes in, with no read cursor kept in the buffer. Failed reads and refused appends must
 * leave both the buffer and the caller's target as they were.
 */
#include "framework/core/byte_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace ostrilon {
namespace {

TEST(ByteBuffer, AppendsAtTheEndAndReadsBackAtAPosition)
{
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Append("abc", 3));
  ASSERT_TRUE(buffer.AppendInt32(-2));
  ASSERT_TRUE(buffer.Append("de", 2));
  EXPECT_EQ(buffer.Size(), 9);

  char text[3] = {};
  EXPECT_EQ(buffer.Read(text, 3, 0), 3);
  EXPECT_EQ(std::memcmp(text, "abc", 3), 0);
  int32_t word = 0;
  // Each successful read returns the position just after it, ready for the next call: 3 text bytes
  // end at 3, the 4-byte word at 7 and the last 2 bytes at 9.
  EXPECT_EQ(buffer.ReadInt32(word, 3), 7);
  EXPECT_EQ(word, -2);
  EXPECT_EQ(buffer.Read(text, 2, 7), 9);
  EXPECT_EQ(std::memcmp(text, "de", 2), 0);
}

TEST(ByteBuffer, WordsAreLittleEndian)
{
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.AppendInt32(0x01020304));
  ASSERT_EQ(buffer.Size(), 4);
  EXPECT_EQ(buffer.Data()[0], 0x04);
  EXPECT_EQ(buffer.Data()[1], 0x03);
  EXPECT_EQ(buffer.Data()[2], 0x02);
  EXPECT_EQ(buffer.Data()[3], 0x01);
}

TEST(ByteBuffer, ReadsOutsideTheBytesFailWithoutTouchingTheTarget)
{
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Append("abcdef", 6));
  struct Case { int bytes; int pos; };
  // Four bytes from 3 would end at 7, past the 6 stored. With INT_MAX the sum of position and
  // length overflows an int, so the bounds check cannot rest on that sum.
  for (const Case c : {Case{4, 3}, Case{1, 6}, Case{1, -1}, Case{4, INT_MAX}, Case{INT_MAX, 1}, Case{-1, 0}})
  {
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(buffer.Read(out, c.bytes, c.pos), -1) << c.bytes << " at " << c.pos;
    EXPECT_EQ(std::memcmp(out, "xxxx", 4), 0);
  }
  int32_t word = 7;
  EXPECT_EQ(buffer.ReadInt32(word, 3), -1);
  EXPECT_EQ(word, 7);
}

TEST(ByteBuffer, RefusedAppendsAndTruncateKeepTheBytes)
{
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Append("abcdef", 6));
  EXPECT_FALSE(buffer.Append("x", -1));
  EXPECT_FALSE(buffer.Append(nullptr, 2));
  EXPECT_FALSE(buffer.Append("x", INT_MAX)); // would pass the 32-bit limit
  EXPECT_EQ(buffer.Size(), 6);
  // Truncate only shortens: a length beyond the end changes nothing.
  buffer.Truncate(10);
  EXPECT_EQ(buffer.Size(), 6);
  buffer.Truncate(2);
  EXPECT_EQ(buffer.Size(), 2);
  EXPECT_EQ(std::memcmp(buffer.Data(), "ab", 2), 0);
}

} // namespace
} // namespace ostrilon
