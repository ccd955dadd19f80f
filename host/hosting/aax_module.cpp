/*
 * Opens an AAX module's library, resolves its ACF entry points, starts it, and takes the first
 * effect it registers as the one to instantiate. Load runs the whole path through Open and
 * Register, while Describe calls a linked-in description procedure and has no module. Both pass
 * the registration result to TakeEffect, which checks what the recording collection then holds.
 * The host services object is shared by the module's calls from startup to shutdown, so it must
 * stay at one address.
 */
#include "host/hosting/aax_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ostrilon {

namespace {

void* OpenLibrary(const std::string& path, std::string& error)
{
#if defined(_WIN32)
  void* library = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  if (!library)
    error = "cannot load '" + path + "' (error " + std::to_string(GetLastError()) + ")";
#else
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL keeps
  // the module's symbols from resolving references in libraries loaded afterwards.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library)
  {
    // dlerror clears its message when read and may return null, so it is called once and its
    // result is tested.
    const char* reason = dlerror();
    error = reason ? reason : "cannot load '" + path + "'";
  }
#endif
  return library;
}

void* FindSymbol(void* library, const char* name)
{
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
  return dlsym(library, name);
#endif
}

void CloseLibrary(void* library)
{
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(library));
#else
  dlclose(library);
#endif
}

// Keeps only the first name not found: if the second and fifth lookups fail, missing holds the
// second. Open ignores the return values and tests missing after all lookups.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function, std::string& missing)
{
  function = reinterpret_cast<Function>(FindSymbol(library, name));
  if (!function && missing.empty())
    missing = name;
  return function != nullptr;
}

} // namespace

std::unique_ptr<AaxModule> AaxModule::Open(const std::string& path, std::string* error)
{
  std::string reason;
  void* library = OpenLibrary(path, reason);
  if (!library)
  {
    if (error)
      *error = reason;
    return nullptr;
  }
  std::unique_ptr<AaxModule> module(new AaxModule());
  module->mLibrary = library;
  std::string missing;
  Resolve(library, "ACFStartup", module->mStartup, missing);
  Resolve(library, "ACFShutdown", module->mShutdown, missing);
  Resolve(library, "ACFRegisterPlugin", module->mRegisterPlugin, missing);
  Resolve(library, "ACFRegisterComponent", module->mRegisterComponent, missing);
  Resolve(library, "ACFGetClassFactory", module->mGetClassFactory, missing);
  Resolve(library, "ACFCanUnloadNow", module->mCanUnloadNow, missing);
  Resolve(library, "ACFGetSDKVersion", module->mGetSdkVersion, missing);
  if (!missing.empty())
  {
    if (error)
      *error = "'" + path + "' exports no " + missing;
    // The module was never started, so the destructor must not shut it down; it still closes the
    // library.
    module->mShutdown = nullptr;
    return nullptr;
  }
  if (module->mStartup(&module->mHostServices) != ACF_OK)
  {
    if (error)
      *error = "'" + path + "' refused to start";
    return nullptr;
  }
  return module;
}

// Shutdown runs code inside the library, so it must come before the unload. The host services are
// still alive here because members are destroyed after this body.
AaxModule::~AaxModule()
{
  if (mShutdown)
    mShutdown(&mHostServices);
  if (mLibrary)
    CloseLibrary(mLibrary);
}

ACFRESULT AaxModule::Register(AaxRecordingCollection& collection)
{
  return mRegisterPlugin(&mHostServices, &collection);
}

ACFRESULT AaxModule::CanUnloadNow()
{
  return mCanUnloadNow(&mHostServices);
}

ACFRESULT AaxModule::RegisterComponent(uint32_t index, void** component)
{
  return mRegisterComponent(&mHostServices, index, component);
}

ACFRESULT AaxModule::GetClassFactory(void** factory)
{
  return mGetClassFactory(&mHostServices, nullptr, nullptr, factory);
}

ACFRESULT AaxModule::GetSdkVersion(uint64_t* version)
{
  return mGetSdkVersion(version);
}

std::unique_ptr<AaxRegisteredPlugin> AaxRegisteredPlugin::Load(const std::string& path, std::string* error)
{
  std::unique_ptr<AaxRegisteredPlugin> plugin(new AaxRegisteredPlugin());
  plugin->mModule = AaxModule::Open(path, error);
  if (!plugin->mModule)
    return nullptr;
  plugin->mCollection = std::make_unique<AaxRecordingCollection>();
  std::string reason;
  // On failure the plugin goes out of scope, and with it the module is shut down and unloaded.
  if (!plugin->TakeEffect(plugin->mModule->Register(*plugin->mCollection), reason))
  {
    if (error)
      *error = reason;
    return nullptr;
  }
  return plugin;
}

// Leaves mModule null, so Module() must not be called on the result.
std::unique_ptr<AaxRegisteredPlugin> AaxRegisteredPlugin::Describe(AAX_Result (*describe)(AAX_ICollection*),
                                                                   std::string* error)
{
  std::unique_ptr<AaxRegisteredPlugin> plugin(new AaxRegisteredPlugin());
  plugin->mCollection = std::make_unique<AaxRecordingCollection>();
  std::string reason;
  if (!plugin->TakeEffect(describe(plugin->mCollection.get()), reason))
  {
    if (error)
      *error = reason;
    return nullptr;
  }
  return plugin;
}

bool AaxRegisteredPlugin::TakeEffect(AAX_Result registered, std::string& reason)
{
  if (registered != AAX_SUCCESS)
  {
    reason = "the module's registration failed (result " + std::to_string(registered) + ")";
    return false;
  }
  const auto& effects = mCollection->Effects();
  // The emptiness test comes first because front() on an empty vector is undefined.
  if (effects.empty() || effects.front().mDescriptor->Components().empty())
  {
    reason = "the module describes no effect with a component";
    return false;
  }
  // Component() reads through mEffect, so this assignment has to precede the next check.
  mEffect = effects.front().mDescriptor;
  if (!Component().ProcessProc() || !mEffect->ProcPtr(kAAX_ProcPtrID_Create_EffectParameters))
  {
    reason = "the module's effect has no render or creation procedure";
    return false;
  }
  return true;
}

AAX_IEffectParameters* AaxRegisteredPlugin::CreateEffectParameters() const
{
  auto create =
    reinterpret_cast<AAX_CreateEffectParametersProc>(mEffect->ProcPtr(kAAX_ProcPtrID_Create_EffectParameters));
  return create ? create() : nullptr;
}

// TakeEffect does not require a GUI procedure, so null is an ordinary answer for an effect without
// an editor.
AAX_IEffectGUI* AaxRegisteredPlugin::CreateEffectGUI() const
{
  auto create = reinterpret_cast<AAX_CreateEffectGUIProc>(mEffect->ProcPtr(kAAX_ProcPtrID_Create_EffectGUI));
  return create ? create() : nullptr;
}

} // namespace ostrilon
