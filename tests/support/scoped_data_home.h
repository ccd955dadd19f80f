#pragma once

#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace ostrilon::test {

// The user's data folder for the life of a test, and a scratch folder of the
// test's own. Both names hold characters outside ASCII, so every file
// operation of a test goes through the full UTF-8 to native conversion.
//
// Linux and macOS: a fresh temporary folder stands for the data home:
// XDG_DATA_HOME points into it and HOME to a folder beside it, so that nothing
// a test does can reach the real home folder. Both variables are restored and
// the folder removed afterwards.
//
// Windows: the per-user folder is the shell's local application-data folder,
// which no variable redirects. The product's folder in it is used as it is: it
// must not exist when the test starts (the test fails rather than touch a
// user's presets; the test command runs in a fresh Wine prefix) and is removed
// afterwards. Programs that use it must not run at the same time.
class ScopedDataHome
{
public:
  ScopedDataHome()
  {
#if defined(_WIN32)
    const wchar_t* localAppData = _wgetenv(L"LOCALAPPDATA");
    if (localAppData == nullptr || localAppData[0] == L'\0')
      throw std::runtime_error("LOCALAPPDATA is not set");
    mDataHome = localAppData;
    if (std::filesystem::exists(mDataHome / "VaskorOstrilon"))
      throw std::runtime_error(Utf8(mDataHome / "VaskorOstrilon") +
                               " exists: these tests use that folder and run only where it does not");
    mRoot = FreshFolder();
#else
    mRoot = FreshFolder();
    mDataHome = mRoot / "data";
    std::filesystem::create_directories(mDataHome);
    std::filesystem::create_directories(mRoot / "home");
    Override("XDG_DATA_HOME", mDataHome.string(), mOldDataHome);
    Override("HOME", (mRoot / "home").string(), mOldHome);
#endif
    std::filesystem::create_directories(Scratch());
  }

  ~ScopedDataHome()
  {
    std::error_code ignored;
#if defined(_WIN32)
    std::filesystem::remove_all(mDataHome / "VaskorOstrilon", ignored);
#else
    Restore("XDG_DATA_HOME", mOldDataHome);
    Restore("HOME", mOldHome);
    std::filesystem::permissions(mRoot, std::filesystem::perms::owner_all, ignored);
#endif
    std::filesystem::remove_all(mRoot, ignored);
  }

  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  // The folder that holds the product's folder (XDG_DATA_HOME; on Windows the
  // local application-data folder).
  std::filesystem::path DataHome() const { return mDataHome; }
  // The product's folder inside it, as UserDataFolderPath gives it (UTF-8).
  std::string ProductFolder() const { return Utf8(mDataHome / "VaskorOstrilon"); }
  // An empty folder for files of the test's own.
  std::filesystem::path Scratch() const { return mRoot / "scratch"; }

  // Every file (not folder) under the folders this object gives the test.
  std::vector<std::filesystem::path> Files() const
  {
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> roots{mRoot};
#if defined(_WIN32)
    roots.push_back(mDataHome / "VaskorOstrilon");
#endif
    for (const std::filesystem::path& root : roots)
    {
      std::error_code error;
      for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
      {
        if (!it->is_directory(error))
          files.push_back(it->path());
      }
    }
    return files;
  }

private:
  static std::filesystem::path FreshFolder() { return FreshTemporaryFolder("ostrilon-test-\xCE\xA9\xC3\xB8-"); }

#if !defined(_WIN32)
  static void Override(const char* name, const std::string& value, std::optional<std::string>& old)
  {
    if (const char* current = std::getenv(name))
      old = current;
    setenv(name, value.c_str(), 1);
  }

  static void Restore(const char* name, const std::optional<std::string>& old)
  {
    if (old)
      setenv(name, old->c_str(), 1);
    else
      unsetenv(name);
  }

  std::optional<std::string> mOldDataHome;
  std::optional<std::string> mOldHome;
#endif
  std::filesystem::path mRoot;
  std::filesystem::path mDataHome;
};

} // namespace ostrilon::test
