/*
 * Tests the built plug-in bundle as a real shared library, loaded from disk through Vst3Module as
 * a host would load it. The tests cover the bundle's folder layout, the exported symbols, the
 * factory's description and instance creation, and the counting of module entries and exits. The
 * loader makes one entry of its own, so a test that calls the exit function directly must leave
 * that entry in place for the loader's exit.
 */
#include "interfaces/vst3/all.h"
#include "host/hosting/host_object.h"
#include "host/hosting/vst3_module.h"

#include <gtest/gtest.h>

#include "tests/support/loaded_library.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace ostrilon {
namespace {

using namespace vst3;

#if defined(_WIN32)
const char* const kEntryName = "InitDll";
const char* const kExitName = "ExitDll";
const char* const kOtherPlatformsEntry = "ModuleEntry";
#else
const char* const kEntryName = "ModuleEntry";
const char* const kExitName = "ModuleExit";
const char* const kOtherPlatformsEntry = "InitDll";
#endif

// The symbol arrives as an untyped pointer and must be cast to the platform's own signature:
// InitDll takes no argument, while ModuleEntry takes the library handle.
bool Enter(void* entry, void* handle)
{
#if defined(_WIN32)
  (void)handle;
  return reinterpret_cast<bool (*)()>(entry)();
#else
  return reinterpret_cast<ModuleEntryProc>(entry)(handle);
#endif
}

TEST(PluginModule, TheBundleHoldsTheLibraryWhereHostsLookForIt)
{
  const std::string bundle = Vst3Module::BuiltBundlePath();
  ASSERT_FALSE(bundle.empty());
  // The expected ending is 20 characters long, slash included; a renamed bundle needs a new count
  // here.
  EXPECT_EQ(bundle.substr(bundle.size() - 20), "/VaskorOstrilon.vst3");
#if defined(_WIN32)
  EXPECT_EQ(Vst3Module::LibraryPathOf(bundle), bundle + "/Contents/x86_64-win/VaskorOstrilon.vst3");
#else
  EXPECT_EQ(Vst3Module::LibraryPathOf(bundle), bundle + "/Contents/x86_64-linux/VaskorOstrilon.so");
#endif
  EXPECT_TRUE(std::filesystem::is_regular_file(Vst3Module::LibraryPathOf(bundle)));
}

TEST(PluginModule, AHostLoadsTheBundleAndCreatesAnInstanceThroughItsFactory)
{
  std::string error;
  std::unique_ptr<Vst3Module> module = Vst3Module::Load(Vst3Module::BuiltBundlePath(), &error);
  ASSERT_TRUE(module) << error;
  {
    const test::LoadedLibrary library(module->LibraryPath());
    ASSERT_NE(library.Handle(), nullptr);
    // The mangled name is a destructor of the plug-in class, a C++ symbol that has to stay
    // internal to the library.
    EXPECT_EQ(library.Symbol("_ZN7ostrilon14VaskorOstrilonD0Ev"), nullptr) << "only the entry points are exported";
    EXPECT_EQ(library.Symbol(kOtherPlatformsEntry), nullptr);
  }

  IPluginFactory& factory = module->Factory();
  PFactoryInfo factoryInfo{};
  ASSERT_EQ(factory.getFactoryInfo(&factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.vendor, "Vaskor");
  EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);
  ASSERT_EQ(factory.countClasses(), 1);

  // Declared after module, this reference is dropped before the module goes, as locals are
  // destroyed in reverse order.
  Owned<IPluginFactory3> factory3 = QueryInterface<IPluginFactory3>(&factory);
  ASSERT_TRUE(factory3);
  PClassInfoW info{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &info), kResultOk);
  EXPECT_EQ(std::u16string(info.name), u"VaskorOstrilon");
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.subCategories, "Instrument");
  EXPECT_EQ(std::u16string(info.version), u"2.0.0");
  EXPECT_EQ(std::u16string(info.sdkVersion), u"VST 3.7.12");
  EXPECT_EQ(std::memcmp(info.cid + 8, "VsKr", 4), 0) << "bytes 8 to 15 are the maker code and the plug-in's code";

  void* object = nullptr;
  ASSERT_EQ(factory.createInstance(info.cid, IComponent::iid.bytes, &object), kResultOk);
  auto* component = static_cast<IComponent*>(object);
  Owned<IEditController> controller = QueryInterface<IEditController>(component);
  ASSERT_TRUE(controller) << "one object is component and controller";
  EXPECT_EQ(controller->getParameterCount(), 355) << "354 parameters and the wrapper's bypass";
  // The controller is a second reference to the component's object. Without this reset the release
  // below would return 1 instead of 0.
  controller.Reset();
  EXPECT_EQ(component->release(), 0u);
}

TEST(PluginModule, EntryAndExitCallsBalance)
{
  std::string error;
  std::unique_ptr<Vst3Module> module = Vst3Module::Load(Vst3Module::BuiltBundlePath(), &error);
  ASSERT_TRUE(module) << error;
  // Loading the same path again in one process gives the library already loaded, so the calls
  // below act on the loader's own count.
  const test::LoadedLibrary library(module->LibraryPath());
  ASSERT_NE(library.Handle(), nullptr);
  void* entry = library.Symbol(kEntryName);
  auto exit = reinterpret_cast<ModuleExitProc>(library.Symbol(kExitName));
  ASSERT_TRUE(entry && exit);
  // The count goes from the loader's 1 to 2 here, then to 1 and 0 with the two exits. The third
  // exit finds nothing to balance and must fail without changing it, so the last entry brings it
  // back to 1.
  EXPECT_TRUE(Enter(entry, library.Handle())) << "a second host in the process";
  EXPECT_TRUE(exit());
  EXPECT_TRUE(exit()) << "the loader's own entry";
  EXPECT_FALSE(exit()) << "an exit without an entry";
  EXPECT_TRUE(Enter(entry, library.Handle())) << "given back for the loader's exit";
}

TEST(PluginModule, TheLoaderTakesATrailingSlashAndExitsTheModuleOnceForItsEntry)
{
  std::string error;
  std::unique_ptr<Vst3Module> module = Vst3Module::Load(Vst3Module::BuiltBundlePath(), &error);
  ASSERT_TRUE(module) << error;
  const test::LoadedLibrary library(module->LibraryPath());
  auto exit = reinterpret_cast<ModuleExitProc>(library.Symbol(kExitName));
  void* entry = library.Symbol(kEntryName);
  ASSERT_TRUE(entry && exit);

  // As shell completion writes a folder's path.
  std::unique_ptr<Vst3Module> second = Vst3Module::Load(Vst3Module::BuiltBundlePath() + "/", &error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->LibraryPath(), module->LibraryPath());
  // The second load raised the count to 2 and this must lower it to 1. With no exit here, the
  // second call below would still succeed; with two, the first would already fail.
  second.reset();
  // Only the first loader's entry is left: one exit balances it.
  EXPECT_TRUE(exit());
  EXPECT_FALSE(exit()) << "the second loader exited the module once, for its one entry";
  EXPECT_TRUE(Enter(entry, library.Handle())) << "given back for the first loader's exit";
}

} // namespace
} // namespace ostrilon
