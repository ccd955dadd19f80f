/*
 * Checks two decisions of the macOS editor: which key presses stay with the web view, and which
 * context menu items are taken out. The key tests pass plain values through a table and compare
 * the boolean answer. The menu tests let FilterContextMenu change a FakeMenu in place and then
 * compare the identifiers that are left, in order. The tests share no state.
 */
#include "fake_mac_platform.h"

#include "mac/context_menu_filter.h"
#include "mac/key_equivalent_rule.h"

#include <gtest/gtest.h>

namespace ostrilon::mac::testing {
namespace {

constexpr uint64_t kCommand = kCommandKeyMask;
constexpr uint64_t kShift = kShiftKeyMask;
constexpr uint64_t kOption = kOptionKeyMask;
constexpr uint64_t kControl = kControlKeyMask;

// One row of the table below; mWhat only labels a failure, and mHandledByWebView is the expected
// answer.
struct KeyCase
{
  const char* mWhat;
  uint16_t mKeyCode;
  uint64_t mModifiers;
  const char* mCharacters;
  bool mHandledByWebView;
};

TEST(KeyEquivalents, TheHostsCommandsAndTheSpaceBarLeaveTheWebView)
{
  // Rows with Command alone and one of the listed lower-case characters expect false. Adding
  // Shift, Option or Control to Command turns the answer to true, as "Command-Z" and
  // "Command-Shift-Z" show for key code 6. The space bar, code 49, expects false with no modifier,
  // with Command and with Shift.
  const KeyCase cases[] = {
    {"Command-C", 8, kCommand, "c", false},
    {"Command-V", 9, kCommand, "v", false},
    {"Command-X", 7, kCommand, "x", false},
    {"Command-A", 0, kCommand, "a", false},
    {"Command-Z", 6, kCommand, "z", false},
    {"Command-Q", 12, kCommand, "q", false},
    {"Command-W", 13, kCommand, "w", false},
    {"Command-S", 1, kCommand, "s", false},
    {"Command-H", 4, kCommand, "h", false},
    {"Command-comma", 43, kCommand, ",", false},
    {"space", 49, 0, " ", false},
    {"Command-space", 49, kCommand, " ", false},
    {"Shift-space", 49, kShift, " ", false},
    {"Command-Shift-Z", 6, kCommand | kShift, "z", true},
    {"Command-Option-C", 8, kCommand | kOption, "c", true},
    {"Command-Control-Q", 12, kCommand | kControl, "q", true},
    {"Command-R", 15, kCommand, "r", true},
    {"Command-C in capitals", 8, kCommand, "C", true},
    {"Command with two characters", 8, kCommand, "cc", true},
    {"Command without characters", 8, kCommand, "", true},
    {"a plain letter", 0, 0, "a", true},
    {"Control-C", 8, kControl, "c", true},
    {"Option-V", 9, kOption, "v", true},
    {"Escape", 53, 0, "\x1b", true},
  };
  // The loop reports the same source line for each row, so the row's label is streamed to tell
  // failures apart.
  for (const KeyCase& key : cases)
    EXPECT_EQ(WebViewHandlesKeyEquivalent(key.mKeyCode, key.mModifiers, key.mCharacters), key.mHandledByWebView)
      << key.mWhat;
}

TEST(KeyEquivalents, OnlyTheSpaceBarsKeyEventsGoToTheHost)
{
  EXPECT_TRUE(KeyGoesToHost(49));
  // Codes 48 and 50 sit on either side of 49 and catch a range check where an exact comparison is
  // needed.
  for (const int keyCode : {0, 36, 48, 50, 53, 123})
    EXPECT_FALSE(KeyGoesToHost(static_cast<uint16_t>(keyCode))) << keyCode;
}

TEST(ContextMenu, RemovableItemsGoEvenWhenTheyFollowOneAnother)
{
  // Four removable items in a row, then two, then one at the very end: a loop that removes an item
  // and still steps forward would skip the next one. Seven of the 13 items go, and the other six
  // keep their order.
  FakeMenu menu({"WKMenuItemIdentifierOpenLink", "WKMenuItemIdentifierOpenLinkInNewWindow",
                 "WKMenuItemIdentifierDownloadLinkedFile", "WKMenuItemIdentifierCopyLink", "", "custom.first",
                 "WKMenuItemIdentifierCopy", "WKMenuItemIdentifierPaste", "WKMenuItemIdentifierInspectElement",
                 "WKMenuItemIdentifierReload", "", "custom.second", "WKMenuItemIdentifierSpeechMenu"});
  FilterContextMenu(menu);
  EXPECT_EQ(menu.mItems, (std::vector<std::string>{"", "custom.first", "WKMenuItemIdentifierInspectElement",
                                                   "WKMenuItemIdentifierReload", "", "custom.second"}));
}

TEST(ContextMenu, EveryListedItemIsRemovedAndAMenuOfThemEndsEmpty)
{
  // The menu is built from RemovedMenuItemIds itself, so an identifier added to that list is
  // covered without a change here.
  std::vector<std::string> all(RemovedMenuItemIds.begin(), RemovedMenuItemIds.end());
  FakeMenu menu(all);
  FilterContextMenu(menu);
  EXPECT_TRUE(menu.mItems.empty());
  FakeMenu empty({});
  FilterContextMenu(empty);
  EXPECT_TRUE(empty.mItems.empty());
  EXPECT_FALSE(IsRemovedMenuItem("wkmenuitemidentifiercopy")) << "identifiers compare exactly";
}

} // namespace
} // namespace ostrilon::mac::testing
