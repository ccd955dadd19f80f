/*
 * Checks both directions of the preset format: state text plus a name becomes indented JSON, and
 * JSON text becomes a list of parameter indexes with values. Loading goes through the bounded
 * parser first and the assignment step second, as the Load helper chains them. Entries for unknown
 * parameters are skipped, but one malformed entry rejects the document, so a preset is not applied
 * in part.
 */
#include "plugin/preset_document.h"

#include "common/bounded_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrilon {
namespace {

using Assignments = std::vector<ParamAssignment>;

// The position in this list is the index in the expected assignments, so "Beats 0" is 1. Its
// length of three also sets the limit of six entries used below.
const std::vector<std::string> kNames{"Steps 0", "Beats 0", "Solo 1"};

// Built at the first call from a running test, when kNames has been initialised, and shared by the
// tests after that.
const ParameterNames& Names()
{
  static const ParameterNames names(kNames);
  return names;
}

// An empty optional means that either step refused the text; the caller cannot tell which.
std::optional<Assignments> Load(const std::string& text)
{
  const std::optional<nlohmann::json> document = ParseJsonBounded(text);
  if (!document)
    return std::nullopt;
  return PresetAssignments(*document, Names());
}

TEST(PresetDocument, TextIsTheStateWithItsNameIndentedByTwo)
{
  const std::string state = R"({"params":[{"name":"Steps 0","value":8.0}],"version":"2.0.0"})";
  // The name lands in front because keys are sorted, and 8.0 keeps its decimal point. There is no
  // line break at the end.
  EXPECT_EQ(BuildPresetText(state, "B\xC3\xA4ss"),
            "{\n"
            "  \"name\": \"B\xC3\xA4ss\",\n"
            "  \"params\": [\n"
            "    {\n"
            "      \"name\": \"Steps 0\",\n"
            "      \"value\": 8.0\n"
            "    }\n"
            "  ],\n"
            "  \"version\": \"2.0.0\"\n"
            "}");
}

TEST(PresetDocument, NoTextForAStateWithoutParamsArrayOrANameThatIsNotUtf8)
{
  // This state has its params array, which leaves the name as the reason for the refusal.
  EXPECT_FALSE(BuildPresetText(R"({"params":[]})", "bad\xFF").has_value());
  for (const char* state : {"", "[]", "{}", R"({"params":{}})", R"({"params":null})", "{\"params\":[]} x"})
    EXPECT_FALSE(BuildPresetText(state, "ok").has_value()) << state;
}

TEST(PresetDocument, BothFormsOfParamsGiveValuesByName)
{
  struct Case { std::string text; Assignments values; };
  // Results follow parameter order, not file order: "Beats 0" comes first in the second text but
  // second in the result. A repeated name takes its last value, 9.5 over 8. Numbers are not
  // limited to a parameter's range, and a document with only unknown names succeeds with an empty
  // list.
  const Case cases[] = {
    {R"({"params":{"Steps 0":8}})", {{0, 8.0}}},
    {R"({"params":[{"name":"Beats 0","value":5},{"name":"Steps 0","value":8}]})", {{0, 8.0}, {1, 5.0}}},
    {R"({"params":[{"name":"Steps 0","value":8,"unit":"x"},{"name":"Gone","value":1}],"name":7})", {{0, 8.0}}},
    {R"({"params":{"Gone":1}})", {}},
    {R"({"params":[{"name":"Steps 0","value":8},{"name":"Steps 0","value":9.5}]})", {{0, 9.5}}},
    {R"({"params":{"Solo 1":-40,"Steps 0":1e300}})", {{0, 1e300}, {2, -40.0}}},
    // six entries: twice the parameter count
    {R"({"params":{"a":1,"b":2,"c":3,"d":4,"e":5,"Solo 1":1}})", {{2, 1.0}}},
  };
  for (const Case& c : cases)
  {
    const std::optional<Assignments> values = Load(c.text);
    ASSERT_TRUE(values.has_value()) << c.text;
    EXPECT_EQ(*values, c.values) << c.text;
  }
}

TEST(PresetDocument, AnyBrokenEntryFailsTheWholeLoad)
{
  // Many cases begin with a good entry, so keeping what was read before the fault would show. The
  // entry "Gone" fails although no such parameter exists: its value is checked before the name can
  // be ignored. 1e400 is beyond the largest double, about 1.8e308.
  const char* cases[] = {
    "[]",
    R"({"name":"x"})",
    R"({"params":[]})",
    R"({"params":{}})",
    R"({"params":null})",
    R"({"params":8})",
    R"({"params":"Steps 0"})",
    R"({"params":{"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"Steps 0":7}})", // seven entries
    R"({"params":[{"name":"Steps 0","value":8},{"name":"Beats 0"}]})",
    R"({"params":[{"name":"Steps 0","value":8},{"value":5}]})",
    R"({"params":[{"name":"Steps 0","value":8},{"name":5,"value":5}]})",
    R"({"params":[{"name":"Steps 0","value":8},3]})",
    R"({"params":[{"name":"Steps 0","value":"8"}]})",
    R"({"params":[{"name":"Gone","value":true}]})",
    R"({"params":{"Steps 0":8,"Beats 0":"5"}})",
    R"({"params":{"Steps 0":8,"Beats 0":null}})",
    R"({"params":{"Steps 0":{"value":8}}})",
    R"({"params":{"Steps 0":1e400}})",
  };
  for (const char* text : cases)
    EXPECT_FALSE(Load(text).has_value()) << text;
}

} // namespace
} // namespace ostrilon
