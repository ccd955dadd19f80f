/*
 * Checks that a Base64 document split into chunks is joined and decoded to its original bytes,
 * with a NUL behind them. The input is made here: DocumentLikeBytes supplies bytes, EncodeBase64
 * turns them into text and ChunkTable cuts that into a table. The tests then compare the decoder's
 * result with the bytes they started from. They also keep bufferSize, which follows from the
 * length of the text, apart from Length, the number of bytes decoded.
 */
#include "editor/editor_document_decoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

// Three bytes become four characters. One byte left over gives two characters and "==", two give
// three and "=": "M" is 0x4D, whose bits split into 19 and 16, so it becomes "TQ==".
std::string EncodeBase64(const std::vector<char>& bytes)
{
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3)
  {
    // Where char is signed, a byte such as 0xFF would widen to 0xFFFFFFFF and overwrite its
    // neighbours' bits, hence the casts to unsigned char.
    const uint32_t v = (uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                       (uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                       uint32_t{static_cast<unsigned char>(bytes[i + 2])};
    for (int shift = 18; shift >= 0; shift -= 6)
      text += alphabet[(v >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0)
  {
    uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (rest == 2)
      v |= uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    text += alphabet[(v >> 18) & 63];
    text += alphabet[(v >> 12) & 63];
    text += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

// Bytes 1..255 only, as in a document: the page text has no NUL.
std::vector<char> DocumentLikeBytes(size_t count)
{
  std::vector<char> bytes(count);
  uint32_t state = 12345;
  for (char& b : bytes)
  {
    // The fixed seed and the wrapping unsigned arithmetic give the same bytes on every run. The
    // top 8 bits modulo 255, plus 1, stay within 1 to 255.
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(1 + (state >> 24) % 255);
  }
  return bytes;
}

// A chunk table as the build writes it: 4096-character pieces, the last shorter.
struct ChunkTable
{
  explicit ChunkTable(const std::string& text)
  {
    for (size_t at = 0; at < text.size(); at += 4096)
      pieces.push_back(text.substr(at, 4096));
    // The pointers are taken only once every piece is in place, because a growing vector may move
    // its strings and leave earlier c_str() results dangling.
    for (const std::string& piece : pieces)
      pointers.push_back(piece.c_str());
    table = {static_cast<int>(pointers.size()), pointers.data()};
  }
  // The table points into pointers, and those point into pieces, so the table is usable only while
  // this object lives.
  std::vector<std::string> pieces;
  std::vector<const char*> pointers;
  EditorDocumentChunks table{};
};

TEST(EditorDocumentDecoding, FullSizeDocumentDecodesToItsBytesFollowedByNul)
{
  const std::vector<char> bytes = DocumentLikeBytes(1540111);
  const ChunkTable chunks(EncodeBase64(bytes));
  ASSERT_EQ(chunks.table.count, 502);
  EXPECT_EQ(chunks.pieces.front().size(), 4096u);
  EXPECT_EQ(chunks.pieces.back().size(), 1388u);

  const std::string joined = JoinEditorDocumentChunks(chunks.table);
  ASSERT_EQ(joined.size(), 2053484u);
  EXPECT_EQ(joined.substr(joined.size() - 2), "==");

  const DecodedEditorDocument decoded = DecodeEditorDocumentText(joined);
  // The buffer is sized with the padding counted: 2053484 × 3 / 4 + 1 = 1540114. That is the
  // 1540111 bytes, two for the padding characters and one for the NUL.
  EXPECT_EQ(decoded.bufferSize, 1540114u);
  ASSERT_EQ(decoded.Length(), 1540111u);
  EXPECT_EQ(0, std::memcmp(decoded.Text(), bytes.data(), bytes.size()));
  EXPECT_EQ(decoded.Text()[decoded.Length()], '\0');
  EXPECT_EQ(std::string(DecodeEditorDocument(chunks.table).Text()), std::string(bytes.begin(), bytes.end()));
}

TEST(EditorDocumentDecoding, UnpaddedLengthMultipleOfFourDecodesEveryByte)
{
  // 15000 bytes divide evenly by three, so the 20000 characters need no padding and the buffer has
  // just one byte more than the document.
  const std::vector<char> bytes = DocumentLikeBytes(3 * 5000);
  const std::string text = EncodeBase64(bytes);
  ASSERT_EQ(text.size() % 4, 0u);
  ASSERT_NE(text.back(), '=');

  const DecodedEditorDocument decoded = DecodeEditorDocumentText(text);
  EXPECT_EQ(decoded.bufferSize, text.size() * 3 / 4 + 1);
  ASSERT_EQ(decoded.Length(), text.size() * 3 / 4);
  EXPECT_EQ(0, std::memcmp(decoded.Text(), bytes.data(), bytes.size()));
  EXPECT_EQ(decoded.Text()[decoded.bufferSize - 1], '\0');
}

TEST(EditorDocumentDecoding, FullChunkAndShortLastChunkJoinWithoutSeparator)
{
  // 3072 bytes encode to exactly 4096 characters and fill the first chunk; the other 50 give 68
  // characters in the second.
  const std::vector<char> bytes = DocumentLikeBytes(3072 + 50);
  const std::string text = EncodeBase64(bytes);
  const ChunkTable chunks(text);
  ASSERT_EQ(chunks.table.count, 2);
  ASSERT_EQ(chunks.pieces[0].size(), 4096u);

  EXPECT_EQ(JoinEditorDocumentChunks(chunks.table), text);
  const DecodedEditorDocument decoded = DecodeEditorDocument(chunks.table);
  EXPECT_EQ(std::string(decoded.Text(), decoded.Length()), std::string(bytes.begin(), bytes.end()));
}

TEST(EditorDocumentDecoding, DecodingEndsAtTheFirstCharacterOutsideTheAlphabet)
{
  struct Case
  {
    const char* text;
    const char* decoded;
    size_t bufferSize;
  };
  // bufferSize depends on the text's length alone, not on where decoding stops: "TQ==TWFu" has 8
  // characters, so it gets 8 × 3 / 4 + 1 = 7 though one byte is decoded.
  const Case cases[] = {
    {"", "", 1},
    {"TWE=", "Ma", 4},
    {"TQ==", "M", 4},
    {"TW", "M", 2},                 // trailing bits that make no byte are dropped
    {"TQ==TWFu", "M", 7},           // padding ends the document even mid-text
    {"TWFu\nTWFu", "Man", 7},       // a line break is outside the alphabet
    {"TWFu-_Fu", "Man", 7},         // so are the URL-safe characters
    {"+/+/", "\xfb\xff\xbf", 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    const DecodedEditorDocument decoded = DecodeEditorDocumentText(c.text);
    EXPECT_EQ(decoded.bufferSize, c.bufferSize);
    EXPECT_EQ(std::string(decoded.Text(), decoded.Length()), c.decoded);
    EXPECT_EQ(decoded.Text()[decoded.Length()], '\0');
  }
}

TEST(EditorDocumentDecoding, TextBeyondTheByteLimitIsNotWritten)
{
  // Five characters hold 30 bits, yet the limit is floor(5 × 3 / 4) = 3 bytes:
  // the NUL behind them survives.
  const DecodedEditorDocument decoded = DecodeEditorDocumentText("TWFuT");
  ASSERT_EQ(decoded.bufferSize, 4u);
  EXPECT_EQ(decoded.Length(), 3u);
  EXPECT_EQ(std::string(decoded.Text(), decoded.Length()), "Man");
  EXPECT_EQ(decoded.Text()[3], '\0');
}

} // namespace
} // namespace ostrilon
