/*
 * Answers the host's module-level calls: start-up and shut-down set and clear the shared host
 * services, registration hands the collection to the plug-in's DescribeAaxEffects, and the unload
 * question is answered from the count of live effect-parameters objects. Requests for further
 * components or class factories are refused.
 */
#include "framework/wrappers/aax/aax_library_entry.h"

#include "framework/wrappers/aax/aax_effect_parameters.h"
#include "framework/wrappers/aax/aax_host_services.h"

using namespace ostrilon;

ACFRESULT ACFStartup(AAX_IHostServices* host)
{
  AAX_CHostServices::Set(host);
  return ACF_OK;
}

ACFRESULT ACFShutdown(AAX_IHostServices* host)
{
  (void)host;
  AAX_CHostServices::Set(nullptr);
  return ACF_OK;
}

ACFRESULT ACFRegisterPlugin(AAX_IHostServices* host, AAX_ICollection* collection)
{
  (void)host;
  if (!collection)
    return AAX_ERROR_NULL_OBJECT;
  try
  {
    return DescribeAaxEffects(collection);
  }
  catch (...)
  {
    // The note goes to the services stored by ACFStartup, not to the host argument.
    AAX_CHostServices::Assert(__FILE__, __LINE__, "the effect description ended in an exception");
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

ACFRESULT ACFRegisterComponent(AAX_IHostServices* host, uint32_t index, void** component)
{
  (void)host;
  (void)index;
  if (component)
    *component = nullptr;
  return ACF_E_NOTIMPL;
}

ACFRESULT ACFGetClassFactory(AAX_IHostServices* host, const uint8_t* classId, const uint8_t* interfaceId,
                             void** factory)
{
  (void)host;
  (void)classId;
  (void)interfaceId;
  if (!factory)
    return ACF_E_POINTER;
  *factory = nullptr;
  return ACF_E_CLASSNOTREG;
}

ACFRESULT ACFCanUnloadNow(AAX_IHostServices* host)
{
  (void)host;
  // An attached editor GUI counts through the reference it holds on its plug-in.
  return AAX_CEffectParameters::LiveObjects() == 0 ? ACF_OK : ACF_FALSE;
}

ACFRESULT ACFGetSDKVersion(uint64_t* version)
{
  if (!version)
    return ACF_E_POINTER;
  *version = kAaxSdkVersion;
  return ACF_OK;
}
