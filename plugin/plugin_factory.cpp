#include "plugin/plugin_factory.h"

#include "plugin/plugin_identity.h"
#include "plugin/vaskor_ostrilon.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace ostrilon {

namespace {

std::mutex gFactoryMutex;
CPluginFactory* gFactory = nullptr;

template <size_t N>
void CopyText(char (&target)[N], const char* text)
{
  std::snprintf(target, N, "%s", text);
}

PFactoryInfo MakeFactoryInfo()
{
  PFactoryInfo info;
  CopyText(info.mVendor, kMakerName);
  CopyText(info.mUrl, kMakerUrl);
  CopyText(info.mEmail, kMakerEmail);
  info.mFlags = PFactoryInfo::kUnicode;
  return info;
}

PClassInfo2 MakeClassInfo()
{
  PClassInfo2 info;
  info.mCid = PluginClassId();
  info.mCardinality = PClassInfo2::kManyInstances;
  CopyText(info.mCategory, "Audio Module Class");
  CopyText(info.mName, kPluginName);
  info.mClassFlags = 2; // simple mode supported
  CopyText(info.mSubCategories, "Instrument");
  CopyText(info.mVendor, "");
  CopyText(info.mVersion, kVersionText);
  CopyText(info.mSdkVersion, "VST 3.7.12");
  return info;
}

// The module's factory goes away with its last reference; a later call builds a new one.
class ModuleFactory final : public CPluginFactory
{
public:
  using CPluginFactory::CPluginFactory;

  ~ModuleFactory() override
  {
    std::lock_guard lock(gFactoryMutex);
    if (gFactory == this)
      gFactory = nullptr;
  }
};

} // namespace

ClassId PluginClassId()
{
  return MakeClassId(kClassIdWord1, kClassIdWord2, kMakerCode, kUniqueId, NativeClassIdLayout());
}

FUnknown* CreateVst3Instance(void* context)
{
  (void)context;
  VaskorOstrilon* plugin = CreatePluginObject(InstanceInfo{});
  return static_cast<IAudioProcessor*>(plugin);
}

} // namespace ostrilon

ostrilon::IPluginFactory* GetPluginFactory()
{
  using namespace ostrilon;
  try
  {
    std::lock_guard lock(gFactoryMutex);
    if (gFactory && gFactory->AddRefIfAlive())
      return gFactory;
    auto factory = std::make_unique<ModuleFactory>(MakeFactoryInfo());
    factory->RegisterClass(MakeClassInfo(), CreateVst3Instance, nullptr);
    gFactory = factory.release();
    return gFactory;
  }
  catch (...)
  {
    return nullptr;
  }
}
