/*
 * Pins down which texts ParseJsonBounded accepts, namely strict JSON nested no deeper than a
 * limit, and how DumpJson writes values back. Both report failure as an empty optional, which the
 * tests look for instead of an exception. JsonNestingDepth is also tested directly, on bracket
 * sequences that are not JSON at all.
 */
#include "common/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrilon {
namespace {

// Nested(2) is "[[]]": valid JSON for a depth from 1 up, so only the nesting limit can make the
// parser refuse it.
std::string Nested(int depth)
{
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

TEST(BoundedJson, ParsesOnlyStrictJson)
{
  struct Case { std::string text; bool parses; };
  const Case cases[] = {
    {R"({"a":[1,2.5,"x"]})", true},
    {" {\"a\":1} \n\t", true},
    {"42", true},
    {"", false},
    {"{\"a\":1} x", false},
    {"{\"a\":1}{}", false},
    {"// note\n{\"a\":1}", false},
    {"{\"a\":1,}", false},
    {"{'a':1}", false},
    {"[1e400]", false},            // too large for a double
    {"[NaN]", false},
    {"[\"\xFF\"]", false},         // a string that is not UTF-8
    {std::string("[1]\0", 4), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseJsonBounded(c.text).has_value(), c.parses) << testing::PrintToString(c.text);
}

TEST(BoundedJson, NestingIsLimited)
{
  EXPECT_TRUE(ParseJsonBounded(Nested(kMaxJsonDepth)).has_value());
  EXPECT_FALSE(ParseJsonBounded(Nested(kMaxJsonDepth + 1)).has_value());
  EXPECT_FALSE(ParseJsonBounded(Nested(1000000)).has_value());
  EXPECT_FALSE(ParseJsonBounded(std::string(1000000, '{')).has_value());
  EXPECT_FALSE(ParseJsonBounded("[[[1]]]", 2).has_value());
  // Depth is the deepest level, not the number of brackets: these arrays side by side reach 2,
  // while "[[[1]]]" reaches 3.
  EXPECT_TRUE(ParseJsonBounded("[[1],[2],[3]]", 2).has_value());
}

TEST(BoundedJson, StrayClosingBracketsDoNotHideTheNestingAfterThem)
{
  // A closing bracket at depth 0 is ignored. If it were subtracted, the five closing ones would
  // cancel the five opening ones.
  EXPECT_EQ(JsonNestingDepth("]]]]][[[[["), 5);
  EXPECT_EQ(JsonNestingDepth("}]{{"), 2);
  EXPECT_EQ(JsonNestingDepth(std::string(100, ']') + Nested(3)), 3);
}

TEST(BoundedJson, BracketsInsideStringsDoNotCount)
{
  const std::string brackets(1000, '[');
  EXPECT_TRUE(ParseJsonBounded("{\"a\":\"" + brackets + "\"}", 2).has_value());
  // The key contains an escaped quote before its brackets, and the value is an escaped backslash,
  // so the quote after it does end the string.
  EXPECT_TRUE(ParseJsonBounded(R"({"a\"[[[":"\\"})", 1).has_value());
}

TEST(BoundedJson, DumpsCompactOrIndentedWithUtf8Unescaped)
{
  const nlohmann::json value{{"b", {1.0, 0.1}}, {"a", "B\xC3\xA4ss"}};
  // nlohmann::json keeps object keys sorted, so "a" comes out before "b".
  EXPECT_EQ(DumpJson(value), "{\"a\":\"B\xC3\xA4ss\",\"b\":[1.0,0.1]}");
  EXPECT_EQ(DumpJson(value, 2), "{\n  \"a\": \"B\xC3\xA4ss\",\n  \"b\": [\n    1.0,\n    0.1\n  ]\n}");
}

TEST(BoundedJson, DumpingTextThatIsNotUtf8FailsInsteadOfThrowing)
{
  EXPECT_FALSE(DumpJson(nlohmann::json{{"name", "bad\xFF"}}).has_value());
  EXPECT_FALSE(DumpJson(nlohmann::json{{"bad\xC3", 1}}, 2).has_value());
}

} // namespace
} // namespace ostrilon
