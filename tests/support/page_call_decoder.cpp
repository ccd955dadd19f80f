/*
 * Turns the text of scripts back into typed page calls, accepting only exact spellings.
 * DecodePageCall tries one shape after another with a CallReader, which moves through the text and
 * must reach its end. Shapes with data also pass a size check and a strict base64 decode. mKind is
 * set only once all checks of a shape have passed, so a script that fails stays kInvalid with its
 * text kept.
 */
#include "tests/support/page_call_decoder.h"

#include <string>

namespace ostrilon::test {

namespace {

// Gives 0 to 63 for a base64 character and -1 for anything else. '=' also gives -1, so callers
// must test for padding themselves.
int SextetOf(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

// Strict standard base64: whole groups of four, padding only at the end, no
// stray bits in the last group.
bool DecodeBase64Strict(const std::string& text, std::string& bytes)
{
  bytes.clear();
  // Empty text passes this test, skips the loop and decodes to no bytes with success.
  if (text.size() % 4 != 0)
    return false;
  for (size_t group = 0; group < text.size(); group += 4)
  {
    const bool last = group + 4 == text.size();
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k)
    {
      const char c = text[group + static_cast<size_t>(k)];
      if (c == '=')
      {
        // Padding may stand only in the third or fourth place of the last group, since one byte
        // already needs two characters.
        if (!last || k < 2)
          return false;
        ++padding;
        values[k] = 0;
        continue;
      }
      // A data character after padding, as in "QQ=A", is refused.
      if (padding > 0)
        return false;
      values[k] = SextetOf(c);
      if (values[k] < 0)
        return false;
    }
    // Each character gives 6 bits, the first the highest. "QUI=" has the values 16, 20, 8 and 0,
    // which make 0x414200: the bytes 0x41 and 0x42, with the padded low byte left out.
    const uint32_t word = static_cast<uint32_t>(values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3]);
    bytes += static_cast<char>(word >> 16 & 0xFF);
    if (padding < 2)
      bytes += static_cast<char>(word >> 8 & 0xFF);
    if (padding < 1)
      bytes += static_cast<char>(word & 0xFF);
    // The bits that padding leaves out must be zero, so each byte string has just one accepted
    // spelling. "QUJ=" gives 0x414240 and fails on its low byte 0x40, though its first two bytes
    // equal those of "QUI=".
    if ((padding == 1 && (word & 0xFF) != 0) || (padding == 2 && (word & 0xFFFF) != 0))
      return false;
  }
  return true;
}

} // namespace

std::string PageCall::Id() const
{
  // The order of the tests matters: a const json must not be indexed with a missing key. A
  // discarded mJson is no object and gives "".
  if (mJson.is_object() && mJson.contains("id") && mJson["id"].is_string())
    return mJson["id"].get<std::string>();
  return "";
}

namespace {

// A reader of one call's text that accepts only the exact shapes.
class CallReader
{
public:
  // Keeps a reference, so the text must outlive the reader.
  explicit CallReader(const std::string& text) : mText(text) {}

  // Moves past the literal only on a full match. Text that ends too early compares as different
  // and fails.
  bool Literal(const char* literal)
  {
    const size_t length = std::char_traits<char>::length(literal);
    if (mText.compare(mPosition, length, literal) != 0)
      return false;
    mPosition += length;
    return true;
  }
  // -?[0-9]+ (no sign when unsigned), at most 18 digits.
  bool Integer(int64_t& value, bool allowSign = true)
  {
    const size_t start = mPosition;
    bool negative = false;
    if (allowSign && mPosition < mText.size() && mText[mPosition] == '-')
    {
      negative = true;
      ++mPosition;
    }
    const size_t digits = mPosition;
    value = 0;
    // 18 digits always fit in int64_t, so the sum cannot overflow.
    while (mPosition < mText.size() && mText[mPosition] >= '0' && mText[mPosition] <= '9' && mPosition - digits < 18)
      value = value * 10 + (mText[mPosition++] - '0');
    // A 19th digit fails the whole number instead of being left for the next read. The position
    // goes back to the start, before any sign.
    if (mPosition == digits || (mPosition < mText.size() && mText[mPosition] >= '0' && mText[mPosition] <= '9'))
    {
      mPosition = start;
      return false;
    }
    if (negative)
      value = -value;
    return true;
  }
  // -?[0-9]+\.[0-9]{6}
  bool Fixed(std::string& text)
  {
    const size_t start = mPosition;
    int64_t whole = 0;
    if (!Integer(whole) || !Literal("."))
      return false;
    for (int k = 0; k < 6; ++k)
    {
      if (mPosition >= mText.size() || mText[mPosition] < '0' || mText[mPosition] > '9')
        return false;
      ++mPosition;
    }
    // The text is kept because whole loses the sign of a value such as "-0.500000", which Integer
    // reads as 0. DecodePageCall converts this text to mValue.
    text = mText.substr(start, mPosition - start);
    return true;
  }
  // "[A-Za-z0-9+/=]*"
  bool Quoted(std::string& text)
  {
    if (!Literal("\""))
      return false;
    const size_t start = mPosition;
    while (mPosition < mText.size() && mText[mPosition] != '"')
    {
      const char c = mText[mPosition];
      // Only the alphabet is checked here; where '=' may stand is left to DecodeBase64Strict.
      if (!(SextetOf(c) >= 0 || c == '='))
        return false;
      ++mPosition;
    }
    text = mText.substr(start, mPosition - start);
    return Literal("\"");
  }
  bool AtEnd() const { return mPosition == mText.size(); }

private:
  const std::string& mText;
  size_t mPosition = 0;
};

} // namespace

PageCall DecodePageCall(const std::string& script)
{
  PageCall call;
  call.mText = script;

  for (const char* name : {"SPVFD(", "SCVFD("})
  {
    // Each try needs a new reader, since a failed match can leave the position in the middle of
    // the script.
    CallReader reader(script);
    if (reader.Literal(name) && reader.Integer(call.mIndex) && reader.Literal(", ") && reader.Fixed(call.mValueText) &&
        reader.Literal(")") && reader.AtEnd())
    {
      // The second letter tells the two names apart: 'P' in SPVFD, 'C' in SCVFD.
      call.mKind = name[1] == 'P' ? PageCall::kParameterValue : PageCall::kControlValue;
      call.mValue = std::stod(call.mValueText);
      return call;
    }
  }
  {
    CallReader reader(script);
    if (reader.Literal("SMMFD(") && reader.Integer(call.mIndex, false) && reader.Literal(", ") &&
        reader.Integer(call.mTag, false) && reader.Literal(", ") && reader.Integer(call.mSize, false) &&
        reader.Literal(")") && reader.AtEnd())
    {
      // Signs were refused while reading, so only the upper bound is left to test. A larger number
      // leaves the call kInvalid with its numbers filled in.
      if (call.mIndex <= 255 && call.mTag <= 255 && call.mSize <= 255)
        call.mKind = PageCall::kMidi;
      return call;
    }
  }
  for (const bool isArbitrary : {true, false})
  {
    CallReader reader(script);
    std::string text;
    const bool read = isArbitrary
                        ? reader.Literal("SAMFD(") && reader.Integer(call.mTag) && reader.Literal(", ") &&
                            reader.Integer(call.mSize, false) && reader.Literal(", ") && reader.Quoted(text) &&
                            reader.Literal(")") && reader.AtEnd()
                        : reader.Literal("SCMFD(") && reader.Integer(call.mIndex) && reader.Literal(", ") &&
                            reader.Integer(call.mTag) && reader.Literal(", ") && reader.Integer(call.mSize, false) &&
                            reader.Literal(", ") && reader.Quoted(text) && reader.Literal(")") && reader.AtEnd();
    if (!read)
      continue;
    // The size counts the base64 characters plus one, not the decoded bytes: "QUI=" needs 5. On a
    // mismatch or bad base64 the call is returned as kInvalid.
    if (call.mSize != static_cast<int64_t>(text.size()) + 1 || !DecodeBase64Strict(text, call.mBytes))
      return call;
    call.mKind = isArbitrary ? PageCall::kArbitrary : PageCall::kControlMessage;
    // With exceptions turned off, data that is not JSON gives a discarded value instead of
    // throwing, and Describe then shows mBytes.
    if (isArbitrary && (call.mTag == -1 || call.mTag == -2))
      call.mJson = nlohmann::json::parse(call.mBytes, nullptr, false);
    return call;
  }
  return call;
}

// Gives one call per script in the same order; a script that does not decode keeps its place as
// kInvalid.
std::vector<PageCall> DecodePageCalls(const std::vector<std::string>& scripts)
{
  std::vector<PageCall> calls;
  calls.reserve(scripts.size());
  for (const std::string& script : scripts)
    calls.push_back(DecodePageCall(script));
  return calls;
}

std::string Describe(const PageCall& call)
{
  switch (call.mKind)
  {
  case PageCall::kParameterValue: return "SPVFD(" + std::to_string(call.mIndex) + ", " + call.mValueText + ")";
  case PageCall::kArbitrary:
    return "SAMFD(" + std::to_string(call.mTag) + ") " + (call.mJson.is_discarded() ? call.mBytes : call.mJson.dump());
  case PageCall::kMidi: return "SMMFD(" + std::to_string(call.mIndex) + ", " + std::to_string(call.mTag) + ", " +
                               std::to_string(call.mSize) + ")";
  default: return "invalid: " + call.mText.substr(0, 200);
  }
}

} // namespace ostrilon::test
