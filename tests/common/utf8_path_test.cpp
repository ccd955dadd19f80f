#include "common/utf8_path.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrilon {
namespace {

TEST(Utf8Path, ValidityFollowsWellFormedUtf8)
{
  struct Case { std::string text; bool valid; };
  const Case cases[] = {
    {"", true},
    {"plain ASCII \x7F", true},
    {"B\xC3\xA4ss", true},                   // ä
    {"\xE2\x98\x83", true},                  // U+2603
    {"\xF0\x9F\x8E\xB5", true},              // U+1F3B5
    {"\xF4\x8F\xBF\xBF", true},              // U+10FFFF
    {"\xED\x9F\xBF", true},                  // U+D7FF, just below the surrogates
    {"\xC2\x80\xDF\xBF", true},              // U+0080 and U+07FF, the two-byte range's ends
    {"\xE0\xA0\x80\xEF\xBF\xBF", true},      // U+0800 and U+FFFF, the three-byte range's ends
    {"\xF0\x90\x80\x80", true},              // U+10000
    {"\xE2\x98(", false},                    // a third byte that continues nothing
    {"\xE2\x98\xC0", false},
    {"\xF0\x9F\x8E(", false},                // a fourth byte that continues nothing
    {"\xF0\x9F\x8E\xC0", false},
    {"\xC2\xC0", false},                     // a second byte above the continuation range
    {"\xFF", false},
    {"\x80", false},                         // continuation without a lead
    {"\xC3", false},                         // truncated at the end
    {"\xC3(", false},                        // truncated before ASCII
    {"\xC0\xAF", false},                     // overlong "/"
    {"\xE0\x80\xAF", false},                 // overlong "/"
    {"\xF0\x80\x80\xAF", false},             // overlong "/"
    {"\xED\xA0\x80", false},                 // a surrogate
    {"\xF4\x90\x80\x80", false},             // past U+10FFFF
    {"\xF5\x80\x80\x80", false},
    {std::string("a\0b", 3), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Utf8Path, NativePathsRoundTripUtf8Text)
{
  const std::string text = "/tmp/B\xC3\xA4ss \xE2\x98\x83/\xF0\x9F\x8E\xB5.json";
  const std::optional<std::string> back = Utf8FromPath(PathFromUtf8(text));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, text);
#if defined(_WIN32)
  // U+1F3B5 is one surrogate pair in the UTF-16 name.
  EXPECT_EQ(PathFromUtf8(text).native(), L"/tmp/B\u00E4ss \u2603/\U0001F3B5.json");
#endif
}

TEST(Utf8Path, ANativeNameThatIsNotUtf8HasNoText)
{
#if defined(_WIN32)
  // A UTF-16 name with a surrogate that has no partner.
  EXPECT_FALSE(Utf8FromPath(std::filesystem::path(L"bad\xD800" L"name.json")).has_value());
  EXPECT_FALSE(Utf8FromPath(std::filesystem::path(L"bad\xDC00" L"name.json")).has_value());
#else
  EXPECT_FALSE(Utf8FromPath(std::filesystem::path("bad\xFFname.json")).has_value());
#endif
}

} // namespace
} // namespace ostrilon
