#pragma once

#include "interfaces/aax/aax_interfaces.h"

#include <string>
#include <vector>

namespace ostrilon {

// What the description says about the effect beyond its configurations.
struct AaxEffectIdentity
{
  std::string mProductName;      // one name per line
  std::string mManufacturerName;
  std::string mEffectId;         // reverse-DNS
  uint32_t mCategory = 0;
  uint32_t mPackageVersion = 0;
  std::string mChannelIO;
};

// This deliverable's identity: product "VaskorOstrilon" by "Vaskor", version
// 2.0.0, category 0, the plug-in's channel I/O.
AaxEffectIdentity ThisAaxEffectIdentity();

// The lines of a product name up to the first empty one; each line is one
// name of the effect.
std::vector<std::string> ProductNameLines(const std::string& productName);

// Describes one effect with one component per channel-I/O configuration into
// the collection. Every call the collection answers with a failure (or an
// exception, which counts as AAX_ERROR_UNKNOWN_EXCEPTION) is OR-ed into the
// result and reported to the host's assertion service; the effect is added only
// when nothing failed. The manufacturer name and the package version are set
// either way, unless the collection gives no descriptor at all
// (AAX_ERROR_NULL_OBJECT, nothing else called). Never throws.
AAX_Result DescribeAaxEffectsAs(AAX_ICollection* collection, const AaxEffectIdentity& identity);

} // namespace ostrilon
