/*
 * Gives VST 3 hosts the module's class factory. GetPluginFactory returns the living factory or
 * builds one from MakeFactoryInfo and MakeClassInfo, with CreateVst3Instance registered as the
 * function that makes plug-in objects. gFactory is a plain pointer guarded by gFactoryMutex, and
 * the factory's destructor clears it.
 */
#include "plugin/plugin_factory.h"

#include "plugin/plugin_identity.h"
#include "plugin/vaskor_ostrilon.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace ostrilon {

namespace {

std::mutex gFactoryMutex;
CPluginFactory* gFactory = nullptr;

template <size_t N>
void CopyText(char (&target)[N], const char* text)
{
  // Cuts text that does not fit and still ends it with a null: at most N - 1 characters are kept.
  std::snprintf(target, N, "%s", text);
}

vst3::PFactoryInfo MakeFactoryInfo()
{
  vst3::PFactoryInfo info{};
  CopyText(info.vendor, kMakerName);
  CopyText(info.url, kMakerUrl);
  CopyText(info.email, kMakerEmail);
  info.flags = vst3::PFactoryInfo::kUnicode;
  return info;
}

vst3::PClassInfo2 MakeClassInfo()
{
  vst3::PClassInfo2 info{};
  const ClassId cid = PluginClassId();
  std::memcpy(info.cid, cid.data(), cid.size());
  info.cardinality = vst3::PClassInfo::kManyInstances;
  CopyText(info.category, vst3::kVstAudioEffectClass);
  CopyText(info.name, kPluginName);
  info.classFlags = vst3::kSimpleModeSupported;
  CopyText(info.subCategories, "Instrument");
  CopyText(info.vendor, "");
  CopyText(info.version, kVersionText);
  CopyText(info.sdkVersion, "VST 3.7.12");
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
    // A new factory may have been stored while this one waited for the mutex; without the test its
    // pointer would be lost.
    if (gFactory == this)
      gFactory = nullptr;
  }
};

} // namespace

ClassId PluginClassId()
{
  return MakeClassId(kClassIdWord1, kClassIdWord2, kMakerCode, kUniqueId, NativeClassIdLayout());
}

vst3::FUnknown* CreateVst3Instance(void* context)
{
  (void)context;
  VaskorOstrilon* plugin = CreatePluginObject(InstanceInfo{});
  return static_cast<vst3::IAudioProcessor*>(plugin);
}

} // namespace ostrilon

ostrilon::vst3::IPluginFactory* OSTRILON_VST3_CALL GetPluginFactory()
{
  using namespace ostrilon;
  try
  {
    std::lock_guard lock(gFactoryMutex);
    // A factory that has lost its last reference stays in gFactory until its destructor gets the
    // mutex, so the pointer alone does not show that it can be used.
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
