// The host's loader with a module that records what the host calls: a module
// whose entry fails is never used, and the factory is released before the
// module is exited.
#include "host/hosting/vst3_module.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ostrilon {
namespace {

namespace fs = std::filesystem;

// The fake module copied into a bundle of its own, and the test's handle on it.
class FakeBundle
{
public:
  FakeBundle()
  {
    std::string pattern = (fs::temp_directory_path() / "ostrilon-module-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      return;
    mRoot = pattern;
    mBundle = (mRoot / "Fake.vst3").string();
    const fs::path library = Vst3Module::LibraryPathOf(mBundle);
    fs::create_directories(library.parent_path());
    fs::copy_file(OSTRILON_FAKE_MODULE, library);
    mHandle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~FakeBundle()
  {
    if (mHandle)
      dlclose(mHandle);
    std::error_code ignored;
    if (!mRoot.empty())
      fs::remove_all(mRoot, ignored);
  }
  FakeBundle(const FakeBundle&) = delete;
  FakeBundle& operator=(const FakeBundle&) = delete;

  bool Ready() const { return mHandle != nullptr; }
  const std::string& Path() const { return mBundle; }
  void SetEntryResult(bool result) const
  {
    reinterpret_cast<void (*)(bool)>(dlsym(mHandle, "FakeModuleSetEntryResult"))(result);
  }
  std::string TakeEvents() const
  {
    return reinterpret_cast<const char* (*)()>(dlsym(mHandle, "FakeModuleTakeEvents"))();
  }

private:
  fs::path mRoot;
  std::string mBundle;
  void* mHandle = nullptr;
};

// The library is named after the bundle without its ".vst3"; a bundle named
// ".vst3" alone (a hidden folder) has no name to drop it from.
TEST(Vst3Module, TheLibraryIsNamedAfterTheBundle)
{
  // Contents/<machine>-linux/, as hosts on Linux look for it.
  const std::string plain = Vst3Module::LibraryPathOf("x");
  ASSERT_TRUE(plain.rfind("x/Contents/", 0) == 0 && plain.size() > 15 &&
              plain.compare(plain.size() - 11, 11, "-linux/x.so") == 0) << plain;
  const std::string machineFolder = plain.substr(2, plain.size() - 6);
  EXPECT_EQ(Vst3Module::LibraryPathOf("/plug-ins/Fake.vst3/"), "/plug-ins/Fake.vst3/" + machineFolder + "Fake.so");
  EXPECT_EQ(Vst3Module::LibraryPathOf("a.vst3"), "a.vst3/" + machineFolder + "a.so");
  EXPECT_EQ(Vst3Module::LibraryPathOf("/p/.vst3"), "/p/.vst3/" + machineFolder + ".vst3.so");
}

TEST(Vst3Module, AModuleWhoseEntryFailsIsNeverUsed)
{
  FakeBundle bundle;
  ASSERT_TRUE(bundle.Ready());
  bundle.SetEntryResult(false);
  std::string error;
  EXPECT_FALSE(Vst3Module::Load(bundle.Path(), &error));
  EXPECT_NE(error.find("ModuleEntry"), std::string::npos) << error;
  EXPECT_EQ(bundle.TakeEvents(), "entry;") << "no factory asked for, no exit without an entry";
}

TEST(Vst3Module, UnloadingReleasesTheFactoryBeforeExitingTheModule)
{
  FakeBundle bundle;
  ASSERT_TRUE(bundle.Ready());
  std::string error;
  std::unique_ptr<Vst3Module> module = Vst3Module::Load(bundle.Path(), &error);
  ASSERT_TRUE(module) << error;
  EXPECT_EQ(bundle.TakeEvents(), "entry;factory;");
  module.reset();
  EXPECT_EQ(bundle.TakeEvents(), "factory released;exit;");
}

} // namespace
} // namespace ostrilon
