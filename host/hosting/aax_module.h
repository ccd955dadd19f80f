#pragma once

#include "framework/wrappers/aax/aax_library_entry.h"
#include "host/hosting/aax_recording_collection.h"

#include <memory>
#include <string>

namespace ostrilon {

// An AAX module loaded the way an AAX host loads it: the library opened, its
// ACF entry points found, the module started with the host's services. The
// module is shut down and unloaded when this goes; every object it made must
// have been released by then.
class AaxModule
{
public:
  // Null with a reason in error when the library cannot be opened or lacks an entry point.
  static std::unique_ptr<AaxModule> Open(const std::string& path, std::string* error = nullptr);
  ~AaxModule();

  AaxModule(const AaxModule&) = delete;
  AaxModule& operator=(const AaxModule&) = delete;

  // The host registers the module: the module describes its effects into the
  // collection. A non-zero result is a failed registration, whose record the
  // host must not use.
  ACFRESULT Register(AaxRecordingCollection& collection);

  ACFRESULT CanUnloadNow();
  ACFRESULT RegisterComponent(uint32_t index, void** component);
  ACFRESULT GetClassFactory(void** factory);
  ACFRESULT GetSdkVersion(uint64_t* version);

  // What the module reported to the host's assertion service.
  const AaxRecordingHostServices& HostServices() const { return mHostServices; }

private:
  AaxModule() = default;

  void* mLibrary = nullptr;
  AaxRecordingHostServices mHostServices;
  decltype(&ACFStartup) mStartup = nullptr;
  decltype(&ACFShutdown) mShutdown = nullptr;
  decltype(&ACFRegisterPlugin) mRegisterPlugin = nullptr;
  decltype(&ACFRegisterComponent) mRegisterComponent = nullptr;
  decltype(&ACFGetClassFactory) mGetClassFactory = nullptr;
  decltype(&ACFCanUnloadNow) mCanUnloadNow = nullptr;
  decltype(&ACFGetSDKVersion) mGetSdkVersion = nullptr;
};

// A module registered successfully, with the one effect a host instantiates.
class AaxRegisteredPlugin
{
public:
  // Opens and registers the module; null with a reason when either fails or
  // when the module describes no effect with a component that can render.
  static std::unique_ptr<AaxRegisteredPlugin> Load(const std::string& path, std::string* error = nullptr);
  // The effect a description procedure linked into this program describes, as
  // a module's registration would: for tests that reach into the plug-in
  // object (its web view among others), which a loaded module keeps to itself.
  static std::unique_ptr<AaxRegisteredPlugin> Describe(AAX_Result (*describe)(AAX_ICollection*),
                                                       std::string* error = nullptr);

  // The module; only a loaded plug-in has one.
  AaxModule& Module() { return *mModule; }
  const AaxRecordingCollection& Collection() const { return *mCollection; }
  const AaxRecordingEffect& Effect() const { return *mEffect; }
  const AaxRecordingComponent& Component() const { return *mEffect->Components().front(); }

  // A new instance's effect parameters (the caller owns its reference), or null.
  AAX_IEffectParameters* CreateEffectParameters() const;
  AAX_IEffectGUI* CreateEffectGUI() const;

private:
  AaxRegisteredPlugin() = default;
  // Takes the first effect of the registration's result; false with a reason
  // when it cannot be used.
  bool TakeEffect(AAX_Result registered, std::string& reason);

  // The collection lives as long as the module: it holds what the module described.
  std::unique_ptr<AaxRecordingCollection> mCollection;
  std::unique_ptr<AaxModule> mModule;
  const AaxRecordingEffect* mEffect = nullptr;
};

} // namespace ostrilon
