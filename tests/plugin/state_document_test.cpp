/*
 * Checks the saved-state format in both directions: values to JSON text, text to a chunk with a
 * length word in front, and back again to index and value pairs. Reading is split in two, and the
 * tests keep the halves apart. FindStateText settles from the length word where the chunk ends and
 * which bytes are its text; ParseStateDocument then accepts that text as a whole or rejects it as
 * a whole. Chunks come from the real writer where the format is checked, and from hand-set length
 * words where the reader has to cope with wrong ones.
 */
#include "plugin/state_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

using Assignments = std::vector<ParamAssignment>;

// A small parameter set in index order, names as the real table spells them.
const std::vector<std::string> kNames{"Steps 0", "LFO  Speed 0", "Msg. Len.0", "Solo 1", "Link group"};

// A name's position in kNames is the index the parser reports: "Solo 1" gives 3 and "Link group"
// gives 4. The table is built on the first call and shared from then on.
const ParameterNames& Names()
{
  static const ParameterNames names(kNames);
  return names;
}

// The values are picked for their spelling: 16.0 must keep its decimal point, 10.3 has no exact
// binary form, and -0.5 carries a sign. The double space in "LFO  Speed 0" has to survive too.
std::vector<NamedValue> FixtureValues()
{
  return {{"Steps 0", 16.0}, {"LFO  Speed 0", 10.3}, {"Msg. Len.0", 100.0}, {"Solo 1", 0.0}, {"Link group", -0.5}};
}

// EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
// function that returns one.
ByteBuffer ChunkOf(const std::string& text)
{
  ByteBuffer chunk;
  EXPECT_TRUE(AppendStateChunk(chunk, text));
  return chunk;
}

ByteBuffer Raw(const std::string& bytes)
{
  ByteBuffer chunk;
  chunk.Append(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

// The length goes in as given and is not compared with the bytes, so a case can claim more, fewer
// or a negative number of them.
ByteBuffer ChunkWithLength(int32_t length, const std::string& bytes)
{
  ByteBuffer chunk;
  chunk.AppendInt32(length);
  chunk.Append(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

TEST(StateDocument, TextIsCompactWithSortedKeysAndFloatingPointValues)
{
  const std::optional<std::string> text = BuildStateText(FixtureValues());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            R"({"params":[{"name":"Steps 0","value":16.0},{"name":"LFO  Speed 0","value":10.3},)"
            R"({"name":"Msg. Len.0","value":100.0},{"name":"Solo 1","value":0.0},)"
            R"({"name":"Link group","value":-0.5}],"version":"2.0.0"})");
}

TEST(StateDocument, ChunkIsTheLittleEndianLengthThenTheTextAppendedAtTheEnd)
{
  ByteBuffer chunk;
  // Three bytes in front move the chunk off position 0, which shows a writer that overwrites or a
  // reader that counts from the start of the buffer.
  ASSERT_TRUE(chunk.Append("pre", 3));
  ASSERT_TRUE(AppendStateDocument(chunk, FixtureValues()));
  const std::string text = *BuildStateText(FixtureValues());
  ASSERT_EQ(chunk.Size(), 3 + 4 + static_cast<int>(text.size()));
  int32_t length = 0;
  // ReadInt32 gives back the position behind the word: 3 + 4 = 7, where the text begins.
  EXPECT_EQ(chunk.ReadInt32(length, 3), 7);
  EXPECT_EQ(length, static_cast<int32_t>(text.size()));
  EXPECT_EQ(std::memcmp(chunk.Data() + 7, text.data(), text.size()), 0);

  const StateChunkText found = FindStateText(chunk, 3);
  EXPECT_EQ(found.mEnd, chunk.Size());
  EXPECT_EQ(found.mText, text);
}

TEST(StateDocument, SavedValuesComeBackByName)
{
  ByteBuffer chunk;
  ASSERT_TRUE(AppendStateDocument(chunk, FixtureValues()));
  const StateChunkText found = FindStateText(chunk, 0);
  EXPECT_EQ(found.mEnd, chunk.Size());
  const auto restored = ParseStateDocument(found.mText, Names());
  ASSERT_TRUE(restored.has_value());
  // The doubles are compared exactly, so the text must carry enough digits for 10.3 to come back
  // as the same double.
  EXPECT_EQ(*restored, (Assignments{{0, 16.0}, {1, 10.3}, {2, 100.0}, {3, 0.0}, {4, -0.5}}));
}

TEST(StateDocument, LengthWordDecidesTheEndAndTheText)
{
  // An end of -1 means that no end can be given. Otherwise it is start + 4 + length, even if the
  // buffer holds fewer bytes, as with 0 + 4 + 10 = 14 for a buffer of 6.
  struct Case { const char* what; ByteBuffer chunk; int start; int end; std::string text; };
  // The end must fit a signed 32-bit integer. From start 2, a length of INT32_MAX - 5 ends at 2 +
  // 4 + INT32_MAX - 5, one too far, whereas INT32_MAX - 4 from start 0 lands exactly on INT32_MAX.
  const Case cases[] = {
    {"empty buffer", ByteBuffer{}, 0, -1, ""},
    {"three bytes", Raw("abc"), 0, -1, ""},
    {"negative start", ChunkOf("{}"), -1, -1, ""},
    {"start past the end", ChunkOf("{}"), 7, -1, ""},
    {"zero length", ChunkWithLength(0, "{}"), 0, 4, ""},
    {"negative length", ChunkWithLength(-4, "{}{}"), 0, -1, ""},
    {"most negative length", ChunkWithLength(INT32_MIN, "{}"), 0, -1, ""},
    {"end beyond 32 bits", ChunkWithLength(INT32_MAX, "{}"), 0, -1, ""},
    {"end beyond 32 bits from a later start", [] { ByteBuffer b = Raw("xy"); b.AppendInt32(INT32_MAX - 5); return b; }(), 2, -1, ""},
    {"largest end that fits", ChunkWithLength(INT32_MAX - 4, "{}"), 0, INT32_MAX, ""},
    {"more claimed than held", ChunkWithLength(10, "{}"), 0, 14, ""},
    {"fewer claimed than held", ChunkWithLength(2, "{}trailing"), 0, 6, "{}"},
    {"zero bytes end the text", ChunkWithLength(6, std::string("{}\0\0x\0", 6)), 0, 10, "{}"},
    {"a zero byte first", ChunkWithLength(3, std::string("\0{}", 3)), 0, 7, ""},
  };
  for (const Case& c : cases)
  {
    const StateChunkText found = FindStateText(c.chunk, c.start);
    EXPECT_EQ(found.mEnd, c.end) << c.what;
    EXPECT_EQ(found.mText, c.text) << c.what;
  }
}

TEST(StateDocument, UnusableDocumentsYieldNoValuesAtAll)
{
  // Each would, read step by step, change some parameters before failing; none may.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Several cases put a usable entry before the bad one, so its value must be thrown away again.
  // The deep case opens 100000 arrays, which has to end as an ordinary rejection and not exhaust
  // the stack.
  const std::string cases[] = {
    "",
    "not json",
    "{\"params\":[]",
    R"({"params":[]} trailing)",
    "// comment\n{\"params\":[]}",
    "[]",
    R"([{"name":"Steps 0","value":8}])",
    "42",
    "\"text\"",
    "null",
    "{}",
    R"({"version":"2.0.0"})",
    R"({"params":{"Steps 0":8}})",
    R"({"params":{"name":"Steps 0","value":8}})", // iterated as an object: a string and a number
    R"({"params":[{"name":"Steps 0","value":8},3]})",
    R"({"params":[{"name":"Steps 0","value":8},null]})",
    R"({"params":[{"name":"Steps 0","value":8},[]]})",
    R"({"params":"Steps 0"})",
    R"({"params":8})",
    R"({"params":true})",
    R"({"params":[{"name":"Steps 0","value":"8"}]})",
    R"({"params":[{"name":"Steps 0","value":true}]})",
    R"({"params":[{"name":"Steps 0","value":null}]})",
    R"({"params":[{"name":"Steps 0"}]})",
    R"({"params":[{"name":"Solo 1","value":1},{"name":"Steps 0","value":1e400}]})",
    "{\"params\":[{\"name\":\"Steps 0\",\"value\":8},{\"name\":\"\xFF\",\"value\":1}]}",
    "{\"params\":[" + deep + "]}",
  };
  // The message is cut to 80 characters because the deep case alone is over 200000 long.
  for (const std::string& text : cases)
    EXPECT_FALSE(ParseStateDocument(text, Names()).has_value()) << text.substr(0, 80);
}

TEST(StateDocument, UsableDocumentsOfOtherShapesAndVersions)
{
  struct Case { std::string text; Assignments values; };
  // Missing "params" makes a document unusable, but null or empty "params" gives a usable one
  // without values. Entries that match no parameter are passed over whatever their value is, so
  // "Gone 3" may hold a string although a known name may not.
  const Case cases[] = {
    {R"({"params":[]})", {}},
    {R"({"params":null})", {}},
    {R"({"params":{}})", {}},
    {R"({"params":[{"name":"Steps 0","value":8}]})", {{0, 8.0}}},
    {R"({"version":"1.0","params":[{"name":"Steps 0","value":8}]})", {{0, 8.0}}},
    // other keys, names of no parameter, names that are no string, a name in another case
    {R"({"params":[{"name":"Steps 0","value":8,"extra":[1]},{"name":"Gone 3","value":"x"},)"
     R"({"name":5,"value":1},{"value":2},{"name":"steps 0","value":3}],"x":1})",
     {{0, 8.0}}},
    // the last value for a name wins; the result is in index order
    {R"({"params":[{"name":"Link group","value":3},{"name":"Steps 0","value":8},{"name":"Link group","value":40}]})",
     {{0, 8.0}, {4, 40.0}}},
    // out-of-range and between-step values pass as they are: the parameter constrains them
    {R"({"params":[{"name":"Steps 0","value":1000.7},{"name":"Solo 1","value":-3}]})", {{0, 1000.7}, {3, -3.0}}},
    // an object's member values are the entries
    {R"({"params":{"a":{"name":"Solo 1","value":1},"b":{"name":"x"}}})", {{3, 1.0}}},
  };
  for (const Case& c : cases)
  {
    const auto values = ParseStateDocument(c.text, Names());
    ASSERT_TRUE(values.has_value()) << c.text;
    EXPECT_EQ(*values, c.values) << c.text;
  }
}

} // namespace
} // namespace ostrilon
