#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace ostrilon::test {

// A fresh temporary folder that stands for the user's data home for the life of
// a test: XDG_DATA_HOME points into it and HOME to a folder beside it, so that
// nothing a test does can reach the real home folder. Both variables are
// restored and the folder removed afterwards.
class ScopedDataHome
{
public:
  ScopedDataHome()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrilon-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary folder");
    mRoot = pattern;
    std::filesystem::create_directories(mRoot / "data");
    std::filesystem::create_directories(mRoot / "home");
    Override("XDG_DATA_HOME", (mRoot / "data").string(), mOldDataHome);
    Override("HOME", (mRoot / "home").string(), mOldHome);
  }

  ~ScopedDataHome()
  {
    Restore("XDG_DATA_HOME", mOldDataHome);
    Restore("HOME", mOldHome);
    std::error_code ignored;
    std::filesystem::permissions(mRoot, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(mRoot, ignored);
  }

  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  // What XDG_DATA_HOME holds.
  std::filesystem::path DataHome() const { return mRoot / "data"; }
  // The product's folder inside it, as UserDataFolderPath gives it.
  std::string ProductFolder() const { return (DataHome() / "VaskorOstrilon").string(); }

private:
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

  std::filesystem::path mRoot;
  std::optional<std::string> mOldDataHome;
  std::optional<std::string> mOldHome;
};

} // namespace ostrilon::test
