#include "framework/core/user_data_folder.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ostrilon {
namespace {

#if defined(_WIN32)

TEST(UserDataFolder, IsTheProductFolderInTheLocalApplicationDataFolderAsUtf8)
{
  // Windows sets LOCALAPPDATA to the shell's per-user, non-roaming
  // application-data folder. The test command runs under a user name outside
  // ASCII (one character beyond the 16-bit range), so the folder's UTF-16
  // name holds a surrogate pair.
  const wchar_t* localAppData = _wgetenv(L"LOCALAPPDATA");
  ASSERT_NE(localAppData, nullptr);
  const std::string folder = UserDataFolderPath("VaskorOstrilon");
  EXPECT_EQ(folder, test::Utf8(localAppData) + "\\VaskorOstrilon");
  EXPECT_EQ(test::Native(folder).native(), std::wstring(localAppData) + L"\\VaskorOstrilon")
    << "the UTF-8 text names the same folder";
  EXPECT_EQ(UserDataFolderPath("B\xC3\xA4ss"), test::Utf8(localAppData) + "\\B\xC3\xA4ss");
}

#else

// Sets or unsets a variable for the life of a test and restores it afterwards.
class ScopedVariable
{
public:
  ScopedVariable(const char* name, const char* value) : mName(name)
  {
    if (const char* old = std::getenv(name))
      mOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable()
  {
    if (mOld)
      setenv(mName, mOld->c_str(), 1);
    else
      unsetenv(mName);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST(UserDataFolder, FollowsXdgDataHomeAndFallsBackToHome)
{
  // Only text is formed here; no folder is created or read.
  struct Case { const char* dataHome; const char* home; const char* expected; };
  const Case cases[] = {
    {"/tmp/xdg", "/tmp/home", "/tmp/xdg/VaskorOstrilon"},
    {"/tmp/xdg//", "/tmp/home", "/tmp/xdg/VaskorOstrilon"},
    {nullptr, "/tmp/home", "/tmp/home/.local/share/VaskorOstrilon"},
    {"", "/tmp/home", "/tmp/home/.local/share/VaskorOstrilon"},
    {"relative/xdg", "/tmp/home", "/tmp/home/.local/share/VaskorOstrilon"},
    {"/", "/tmp/home", "/VaskorOstrilon"},
    {nullptr, nullptr, ""},
    {nullptr, "relative-home", ""},
  };
  for (const Case& c : cases)
  {
    const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(UserDataFolderPath("VaskorOstrilon"), c.expected)
      << "XDG_DATA_HOME=" << (c.dataHome ? c.dataHome : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

TEST(UserDataFolder, KeepsTheProductIdentifierAndUtf8BytesAsTheyAre)
{
  const ScopedVariable dataHome("XDG_DATA_HOME", "/tmp/d\xC3\xA4ta");
  EXPECT_EQ(UserDataFolderPath("Other"), "/tmp/d\xC3\xA4ta/Other");
}

#endif

} // namespace
} // namespace ostrilon
