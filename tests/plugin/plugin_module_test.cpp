#include "framework/vst3/all.h"
#include "host/host_object.h"
#include "host/vst3_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

namespace ostrilon {
namespace {

using namespace vst3;

TEST(PluginModule, TheBundleHoldsTheLibraryWhereLinuxHostsLookForIt)
{
  const std::string bundle = Vst3Module::BuiltBundlePath();
  ASSERT_FALSE(bundle.empty());
  EXPECT_EQ(bundle.substr(bundle.size() - 20), "/VaskorOstrilon.vst3");
  EXPECT_EQ(Vst3Module::LibraryPathOf(bundle), bundle + "/Contents/x86_64-linux/VaskorOstrilon.so");
  struct stat info{};
  EXPECT_EQ(stat(Vst3Module::LibraryPathOf(bundle).c_str(), &info), 0);
}

TEST(PluginModule, AHostLoadsTheBundleAndCreatesAnInstanceThroughItsFactory)
{
  std::string error;
  std::unique_ptr<Vst3Module> module = Vst3Module::Load(Vst3Module::BuiltBundlePath(), &error);
  ASSERT_TRUE(module) << error;
  void* handle = dlopen(module->LibraryPath().c_str(), RTLD_NOLOAD | RTLD_LAZY);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(dlsym(handle, "_ZN7ostrilon14VaskorOstrilonD0Ev"), nullptr) << "only the entry points are exported";
  EXPECT_EQ(dlsym(handle, "InitDll"), nullptr);
  dlclose(handle);

  IPluginFactory& factory = module->Factory();
  PFactoryInfo factoryInfo{};
  ASSERT_EQ(factory.getFactoryInfo(&factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.vendor, "Vaskor");
  EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);
  ASSERT_EQ(factory.countClasses(), 1);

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
  controller.Reset();
  EXPECT_EQ(component->release(), 0u);
}

TEST(PluginModule, EntryAndExitCallsBalance)
{
  std::string error;
  std::unique_ptr<Vst3Module> module = Vst3Module::Load(Vst3Module::BuiltBundlePath(), &error);
  ASSERT_TRUE(module) << error;
  void* handle = dlopen(module->LibraryPath().c_str(), RTLD_NOLOAD | RTLD_LAZY);
  ASSERT_NE(handle, nullptr);
  auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(handle, "ModuleEntry"));
  auto exit = reinterpret_cast<ModuleExitProc>(dlsym(handle, "ModuleExit"));
  ASSERT_TRUE(entry && exit);
  EXPECT_TRUE(entry(handle)) << "a second host in the process";
  EXPECT_TRUE(exit());
  EXPECT_TRUE(exit()) << "the loader's own entry";
  EXPECT_FALSE(exit()) << "an exit without an entry";
  EXPECT_TRUE(entry(handle)) << "given back for the loader's exit";
  dlclose(handle);
}

} // namespace
} // namespace ostrilon
