#include "framework/vst3_factory.h"

#include <gtest/gtest.h>

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ostrilon {
namespace {

#if defined(_WIN32)
using ModuleHandle = HMODULE;
ModuleHandle OpenModule(const char* path) { return LoadLibraryA(path); }
void* Symbol(ModuleHandle module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }
void CloseModule(ModuleHandle module) { FreeLibrary(module); }
#else
using ModuleHandle = void*;
ModuleHandle OpenModule(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void* Symbol(ModuleHandle module, const char* name) { return dlsym(module, name); }
void CloseModule(ModuleHandle module) { dlclose(module); }
#endif

TEST(PluginModule, AHostLoadsTheModuleAndCreatesAnInstanceThroughItsFactory)
{
  const ModuleHandle module = OpenModule(OSTRILON_MODULE_PATH);
  ASSERT_NE(module, nullptr);
  using GetFactory = IPluginFactory* (*)();
  auto getFactory = reinterpret_cast<GetFactory>(Symbol(module, "GetPluginFactory"));
  ASSERT_NE(getFactory, nullptr);
  EXPECT_EQ(Symbol(module, "_ZN7ostrilon14VaskorOstrilonD0Ev"), nullptr) << "only the entry points are exported";

  IPluginFactory* factory = getFactory();
  ASSERT_NE(factory, nullptr);
  PFactoryInfo factoryInfo;
  ASSERT_EQ(factory->GetFactoryInfo(&factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.mVendor, "Vaskor");
  ASSERT_EQ(factory->CountClasses(), 1);
  PClassInfo2 info;
  ASSERT_EQ(factory->GetClassInfo2(0, &info), kResultOk);
  EXPECT_STREQ(info.mName, "VaskorOstrilon");
  EXPECT_STREQ(info.mCategory, "Audio Module Class");
  EXPECT_STREQ(info.mSubCategories, "Instrument");
  EXPECT_STREQ(info.mVersion, "2.0.0");
  EXPECT_STREQ(info.mSdkVersion, "VST 3.7.12");

  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(info.mCid, kIAudioProcessorIid, &object), kResultOk);
  auto* processor = static_cast<IAudioProcessor*>(object);
  void* controller = nullptr;
  ASSERT_EQ(processor->QueryInterface(kIEditControllerIid, &controller), kResultOk);
  EXPECT_EQ(static_cast<IEditController*>(controller)->GetParameterCount(), 354);
  static_cast<IEditController*>(controller)->Release();
  EXPECT_EQ(processor->Release(), 0u);
  EXPECT_EQ(factory->Release(), 0u);
  CloseModule(module);
}

} // namespace
} // namespace ostrilon
