// A VST 3 module of the least kind, for the host's loader: its entry can be
// made to fail, and it records the calls a host makes into it, so a test sees
// whether the loader used a module that refused its entry and in which order
// it let the module go.
#include "framework/vst3/plugin_factory.h"

#include <atomic>
#include <string>

namespace {

using namespace ostrilon::vst3;

std::string gEvents;
bool gEntryResult = true;

class Factory final : public IPluginFactory
{
public:
  tresult OSTRILON_VST3_CALL queryInterface(const TUID _iid, void** obj) override
  {
    if (!obj)
      return kInvalidArgument;
    *obj = nullptr;
    if (!SameUid(_iid, FUnknown::iid) && !SameUid(_iid, IPluginFactory::iid))
      return kNoInterface;
    addRef();
    *obj = static_cast<IPluginFactory*>(this);
    return kResultOk;
  }
  uint32_t OSTRILON_VST3_CALL addRef() override { return ++mReferences; }
  uint32_t OSTRILON_VST3_CALL release() override
  {
    const uint32_t left = --mReferences;
    if (left == 0)
      gEvents += "factory released;";
    return left;
  }
  tresult OSTRILON_VST3_CALL getFactoryInfo(PFactoryInfo*) override { return kResultFalse; }
  int32_t OSTRILON_VST3_CALL countClasses() override { return 0; }
  tresult OSTRILON_VST3_CALL getClassInfo(int32_t, PClassInfo*) override { return kInvalidArgument; }
  tresult OSTRILON_VST3_CALL createInstance(FIDString, FIDString, void**) override { return kNoInterface; }

  std::atomic<uint32_t> mReferences{0};
};

Factory gFactory;

} // namespace

extern "C" {

__attribute__((visibility("default"))) bool ModuleEntry(void*)
{
  gEvents += "entry;";
  return gEntryResult;
}

__attribute__((visibility("default"))) bool ModuleExit()
{
  gEvents += "exit;";
  return true;
}

__attribute__((visibility("default"))) IPluginFactory* OSTRILON_VST3_CALL GetPluginFactory()
{
  gEvents += "factory;";
  gFactory.addRef();
  return &gFactory;
}

// The test's own handles on the module.
__attribute__((visibility("default"))) void FakeModuleSetEntryResult(bool result)
{
  gEntryResult = result;
}

__attribute__((visibility("default"))) const char* FakeModuleTakeEvents()
{
  static std::string taken;
  taken = gEvents;
  gEvents.clear();
  return taken.c_str();
}

} // extern "C"
