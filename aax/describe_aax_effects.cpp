/*
 * Registers one effect with the host by filling a descriptor from an identity record and handing
 * it to the collection. Calls into the host run through Guarded, which turns an exception into an
 * error code, and Describe gathers the codes that decide the outcome into one value. The outer
 * catch covers what Guarded does not, such as string building and parsing.
 */
#include "aax/describe_aax_effects.h"

#include "aax/aax_plugin_type_ids.h"
#include "aax/create_aax_effect_parameters.h"
#include "aax/fill_setup_info.h"
#include "framework/wrappers/aax/aax_component_description.h"
#include "framework/wrappers/aax/aax_effect_gui.h"
#include "framework/wrappers/aax/aax_host_services.h"
#include "framework/wrappers/aax/aax_library_entry.h"
#include "framework/core/channel_io.h"
#include "plugin/plugin_identity.h"

#include <sstream>

namespace ostrilon {

namespace {

constexpr char kAssertion[] = "err == AAX_SUCCESS";

// A call into the host's collection; an exception it throws is a failed call.
template <typename Call>
AAX_Result Guarded(Call&& call) noexcept
{
  try
  {
    return call();
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

// Each report carries this function's own file and line, not those of the call that failed.
void ReportFailure()
{
  AAX_CHostServices::Assert(__FILE__, __LINE__, kAssertion);
}

AAX_Result Describe(AAX_ICollection& collection, const AaxEffectIdentity& identity)
{
  AAX_IEffectDescriptor* descriptor = nullptr;
  const AAX_Result made = Guarded([&] {
    descriptor = collection.NewDescriptor();
    return AAX_SUCCESS;
  });
  if (made != AAX_SUCCESS)
    return made;
  if (!descriptor)
    return AAX_ERROR_NULL_OBJECT;

  // Codes are OR-ed, so a later success cannot clear an earlier failure. Two different codes can
  // merge into a value that is neither, so test err only against AAX_SUCCESS.
  AAX_Result err = AAX_SUCCESS;
  for (const std::string& line : ProductNameLines(identity.mProductName))
  {
    err |= Guarded([&] { return descriptor->AddName(line.c_str()); });
    // This result is dropped: a refused package name does not keep the effect from being added.
    Guarded([&] { return collection.AddPackageName(line.c_str()); });
  }
  err |= Guarded([&] { return descriptor->AddCategory(identity.mCategory); });

  const ChannelIOConfigs io = ParseChannelIO(identity.mChannelIO);
  if (io.mConfigs.empty())
    err |= AAX_ERROR_INVALID_ARGUMENT;
  for (size_t i = 0; i < io.mConfigs.size(); ++i)
  {
    // A third configuration (i = 2) has no plug-in ID left, so the loop ends and the error keeps
    // the whole effect out of the collection.
    if (i >= AaxPluginTypeIds.size())
    {
      err |= AAX_ERROR_INVALID_ARGUMENT;
      ReportFailure();
      break;
    }
    // A new record for each configuration, because FillSetupInfo leaves fields it does not name
    // untouched and old values would carry over.
    AaxSetupInfo setup;
    FillSetupInfo(io.mConfigs[i], AaxPluginTypeIds[i], setup);
    err |= Guarded([&] { return DescribeAaxComponent(*descriptor, setup); });
    if (err != AAX_SUCCESS)
      ReportFailure();
  }

  // The casts to void* hide the function types from the compiler, so a changed signature would
  // still build but no longer match what the host calls for this ID.
  err |= Guarded([&] {
    return descriptor->AddProcPtr(reinterpret_cast<void*>(&CreateAaxEffectParameters),
                                  kAAX_ProcPtrID_Create_EffectParameters);
  });
  err |= Guarded([&] {
    return descriptor->AddProcPtr(reinterpret_cast<void*>(&AAX_CEffectGUI_IPLUG::Create), kAAX_ProcPtrID_Create_EffectGUI);
  });

  if (err == AAX_SUCCESS)
  {
    // Plain assignment loses nothing here, since err is known to be AAX_SUCCESS.
    err = Guarded([&] { return collection.AddEffect(identity.mEffectId.c_str(), descriptor); });
    if (err != AAX_SUCCESS)
      ReportFailure();
  }
  else
    ReportFailure();

  Guarded([&] { return collection.SetManufacturerName(identity.mManufacturerName.c_str()); });
  Guarded([&] { return collection.SetPackageVersion(identity.mPackageVersion); });
  return err;
}

} // namespace

AaxEffectIdentity ThisAaxEffectIdentity()
{
  const PluginConfig config = MakePluginConfig();
  AaxEffectIdentity identity;
  identity.mProductName = config.mProductName;
  identity.mManufacturerName = config.mMakerName;
  // Derived from the product name, so renaming the product also changes the effect ID.
  identity.mEffectId = std::string("com.vaskor.aax.") + config.mProductName;
  identity.mCategory = 0;
  identity.mPackageVersion = static_cast<uint32_t>(config.mVersion);
  identity.mChannelIO = config.mChannelIO;
  return identity;
}

std::vector<std::string> ProductNameLines(const std::string& productName)
{
  std::vector<std::string> lines;
  std::stringstream text(productName);
  std::string line;
  // "A\nB\n\nC" gives A and B; an empty name gives no lines, and then AddName is not called.
  while (std::getline(text, line) && !line.empty())
    lines.push_back(line);
  return lines;
}

AAX_Result DescribeAaxEffectsAs(AAX_ICollection* collection, const AaxEffectIdentity& identity)
{
  if (!collection)
    return AAX_ERROR_NULL_OBJECT;
  try
  {
    return Describe(*collection, identity);
  }
  catch (...)
  {
    // Our own work ran out of memory: nothing was added after the failure.
    ReportFailure();
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

AAX_Result DescribeAaxEffects(AAX_ICollection* collection)
{
  return DescribeAaxEffectsAs(collection, ThisAaxEffectIdentity());
}

} // namespace ostrilon
