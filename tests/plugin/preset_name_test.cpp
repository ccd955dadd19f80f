/*
 * Checks how a requested preset name becomes one that can serve as a file name, or is refused.
 * Outer white space goes first, then the length is checked, then trailing dots and spaces are
 * dropped; separators and control characters turn into underscores. Whether device names are
 * refused is an argument, so both answers are tested on every platform.
 */
#include "plugin/preset_name.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrilon {
namespace {

const std::optional<std::string> kInvalid = std::nullopt;

TEST(PresetName, RequestedNamesAndTheirCleanedForms)
{
  struct Case { std::string requested; std::optional<std::string> cleaned; };
  // 64 is the longest length accepted, counted in bytes after trimming: 63 letters and one
  // two-byte character make 65 and fail.
  const std::string max(64, 'a');
  // Names with a zero byte are given an explicit length, since a plain literal would end at that
  // byte. The literal after \x01 is split because the b would otherwise be read as another hex
  // digit.
  const Case cases[] = {
    {"Bass", "Bass"},
    {"  Bass Line \t\r\n", "Bass Line"},
    {"\v\fx\v", "x"},
    {"a/b", "a_b"},
    {"a\\b", "a_b"},
    {"C:drums", "C_drums"},
    {"\"*/:<>?\\|", "_________"},
    {"../up", ".._up"},
    {"..\\up", ".._up"},
    {"a\x01" "b\x1F", "a_b_"},
    {std::string("a\0b", 3), kInvalid}, // no byte stands in for a zero byte
    {std::string("ab\0", 3), kInvalid},
    {"del\x7F", "del\x7F"},
    {"Loop...", "Loop"},
    {"Loop. . .", "Loop"},
    {".hidden", ".hidden"},
    {"a.b", "a.b"},
    {".", kInvalid},
    {"..", kInvalid},
    {" . ", kInvalid},
    {"", kInvalid},
    {"   ", kInvalid},
    {"\t\n", kInvalid},
    {max, max},
    {"  " + max + "  ", max},
    {max + "b", kInvalid},
    {max + "...", kInvalid}, // length is checked before the dots go
    {std::string(63, 'a') + "\xC3\xA4", kInvalid},
    {"B\xC3\xA4ss \xF0\x9F\x8E\xB5", "B\xC3\xA4ss \xF0\x9F\x8E\xB5"},
    {"bad\xFF", kInvalid},
    {"cut\xC3", kInvalid},
    {"\xC3 cut", kInvalid},
    {"over\xC0\xAFlong", kInvalid},
    {"surrogate\xED\xA0\x80", kInvalid},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SanitizePresetName(c.requested, DeviceNames::kAllowed), c.cleaned) << testing::PrintToString(c.requested);
}

TEST(PresetName, DeviceNamesAreRefusedWhereTheyNameDevices)
{
  struct Case { const char* name; bool device; };
  // The part before the first dot decides, without regard to case or to spaces around it: "AUX .x"
  // counts as AUX, while "A.CON" counts as A. Only one digit from 1 to 9 makes a port, so COM0 and
  // COM10 are ordinary names.
  const Case cases[] = {
    {"CON", true}, {"con", true}, {"Prn", true}, {"AUX", true}, {"aux", true}, {"NUL", true},
    {"COM1", true}, {"com9", true}, {"LPT1", true}, {"lpt9", true},
    {"NUL.txt", true}, {"con.tar.gz", true}, {"AUX .x", true}, {"COM1 ", true}, {" prn", true},
    {"COM0", false}, {"COM10", false}, {"LPT", false}, {"CONSOLE", false}, {"xCON", false},
    {"CON_", false}, {"NULL", false}, {"A.CON", false}, {"COMX", false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(SanitizePresetName(c.name, DeviceNames::kRefused).has_value(), !c.device) << c.name;
    // The same name must pass when devices are allowed, which proves that no other rule caused the
    // refusal above.
    EXPECT_TRUE(SanitizePresetName(c.name, DeviceNames::kAllowed).has_value()) << c.name;
  }
}

} // namespace
} // namespace ostrilon
