#pragma once

#include "interfaces/aax/aax_interfaces.h"
#include "framework/core/export.h"

#include <cstdint>

namespace ostrilon {

// The description of the module's effects, provided by the plug-in. The AAX
// library calls it once, from ACFRegisterPlugin, while the host registers the
// module. Returns AAX_SUCCESS or the error of the description.
AAX_Result DescribeAaxEffects(AAX_ICollection* collection);

using ACFRESULT = int32_t;

enum : ACFRESULT
{
  ACF_OK = 0,
  ACF_FALSE = 1,
  ACF_E_NOTIMPL = static_cast<ACFRESULT>(0x80004001u),
  ACF_E_POINTER = static_cast<ACFRESULT>(0x80004003u),
  ACF_E_CLASSNOTREG = static_cast<ACFRESULT>(0x80040154u),
};

// The version of the AAX interface this module was built against (major,
// minor and revision in 16-bit fields from the top).
inline constexpr uint64_t kAaxSdkVersion = 0x0002'0008'0001'0000ull;

} // namespace ostrilon

// The module's entry points for AAX hosts. None of them lets an exception out.
extern "C" {
// The host starts the module and hands it its services; shut-down takes them back.
OSTRILON_EXPORT ostrilon::ACFRESULT ACFStartup(ostrilon::AAX_IHostServices* host);
OSTRILON_EXPORT ostrilon::ACFRESULT ACFShutdown(ostrilon::AAX_IHostServices* host);
// Registers the module: the plug-in's description of its effects into the
// host's collection. A failed description returns its AAX error; the host then
// registers nothing of the module.
OSTRILON_EXPORT ostrilon::ACFRESULT ACFRegisterPlugin(ostrilon::AAX_IHostServices* host,
                                                      ostrilon::AAX_ICollection* collection);
// The module defines no components or classes beyond its effects, whose
// objects the host makes through the procedures of the description.
OSTRILON_EXPORT ostrilon::ACFRESULT ACFRegisterComponent(ostrilon::AAX_IHostServices* host, uint32_t index,
                                                         void** component);
OSTRILON_EXPORT ostrilon::ACFRESULT ACFGetClassFactory(ostrilon::AAX_IHostServices* host, const uint8_t* classId,
                                                       const uint8_t* interfaceId, void** factory);
// ACF_OK when no object the module made is alive any more, else ACF_FALSE.
OSTRILON_EXPORT ostrilon::ACFRESULT ACFCanUnloadNow(ostrilon::AAX_IHostServices* host);
OSTRILON_EXPORT ostrilon::ACFRESULT ACFGetSDKVersion(uint64_t* version);
}
