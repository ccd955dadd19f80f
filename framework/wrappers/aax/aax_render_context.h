#pragma once

#include "interfaces/aax/aax_interfaces.h"
#include "framework/wrappers/aax/aax_setup_info.h"

#include <cstddef>

namespace ostrilon {

class IPlugAAX;

// What the framework's render procedure receives per instance: one pointer per
// field, in the slots the component description declares. The host fills each
// slot from the field kinds it recorded.
struct AaxRenderContext
{
  float* const* mAudioInputs;
  float* const* mAudioOutputs;
  const int32_t* mNumSamples;
  AAX_IMIDINode* mInputNode;
  AAX_IMIDINode* mOutputNode;
  AAX_IMIDINode* mGlobalNode;
  AAX_IMIDINode* mTransportNode;
  AAX_IMIDINode* mAdditionalInputNodes[AaxSetupInfo::kMaxAdditionalMIDINodes];
  float* const* mSideChainInputs;
  float* const* mMeters;
  float* const* mAuxOutputs[AaxSetupInfo::kMaxAuxOutputStems];
  // The instance's plug-in object, posted by its effect parameters at initialisation.
  IPlugAAX* const* mPluginObject;
};

// The field of a render-context member: its pointer slot.
#define AAX_FIELD_INDEX(member) \
  static_cast<::ostrilon::AAX_CFieldIndex>(offsetof(::ostrilon::AaxRenderContext, member) / sizeof(void*))

inline constexpr int kAaxRenderContextFields = static_cast<int>(sizeof(AaxRenderContext) / sizeof(void*));
static_assert(sizeof(AaxRenderContext) % sizeof(void*) == 0, "a render context is a record of pointer slots");
static_assert(kAaxRenderContextFields == 7 + AaxSetupInfo::kMaxAdditionalMIDINodes + 2 +
                                           AaxSetupInfo::kMaxAuxOutputStems + 1,
              "every field of a render context is one pointer slot");

} // namespace ostrilon
