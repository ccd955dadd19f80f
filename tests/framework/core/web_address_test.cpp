// What the editor may hand to the system to open in the user's browser.

#include "framework/core/web_address.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace ostrilon;

namespace {

TEST(WebAddress, OnlyAbsoluteHttpAddressesWithoutCommandLineCharactersPass)
{
  // The scheme is matched without regard to case. A percent-encoded quote passes although a raw
  // one is refused.
  for (const char* accepted : {"https://example.invalid/help", "http://example.invalid", "HTTPS://Example.invalid/",
                               "hTtP://example.invalid/a?b=c&d=%22e%22#f", "https://[::1]:8080/~x"})
    EXPECT_TRUE(IsWebAddress(accepted)) << accepted;

  // The length of 25 keeps the NUL as the last character; without it the string would end at the
  // slash and be an acceptable address. The bytes of the non-ASCII host are split from "cher"
  // because a hex escape would swallow the c.
  for (const std::string& refused : std::initializer_list<std::string>{
         "", "https://", "http:/example.invalid", "https:example.invalid", "//example.invalid", "ftp://example.invalid",
        "file:///C:/Windows/System32/cmd.exe", "C:\\Windows\\System32\\cmd.exe", "javascript:alert(1)",
        "ms-settings:privacy", " https://example.invalid", "https://example.invalid/\" --gpu-launcher=\"cmd",
        "https://example.invalid/a b", "https://example.invalid/\ttab", "https://example.invalid/\x7f",
        "https://example.invalid/<a>", "https://example.invalid\\..\\x", "https://example.invalid/^`{|}",
        "https://b\xc3\xbc" "cher.invalid", std::string("https://example.invalid/\0x", 25)})
    EXPECT_FALSE(IsWebAddress(refused)) << refused;
}

} // namespace
