/*
 * Builds an effect's component in two steps: first the fields of the render context, then a
 * property map tied to the render procedure. AAX_FIELD_INDEX turns a member of AaxRenderContext
 * into its pointer slot, so what is declared here must match the type that
 * IPlugAAX::AlgorithmProcessFunction later reads from that slot. Results are collected in one
 * value with OR, and the finished component reaches the effect only while that value is still
 * AAX_SUCCESS.
 */
#include "framework/wrappers/aax/aax_component_description.h"

#include "framework/wrappers/aax/aax_render_context.h"
#include "framework/wrappers/aax/iplug_aax.h"

#include <algorithm>
#include <string>

namespace ostrilon {

AAX_Result DescribeAaxComponent(AAX_IEffectDescriptor& effect, const AaxSetupInfo& setup)
{
  AAX_IComponentDescriptor* component = effect.NewComponentDescriptor();
  if (!component)
    return AAX_ERROR_NULL_OBJECT;

  AAX_Result err = AAX_SUCCESS;
  err |= component->AddAudioIn(AAX_FIELD_INDEX(mAudioInputs));
  err |= component->AddAudioOut(AAX_FIELD_INDEX(mAudioOutputs));
  err |= component->AddAudioBufferLength(AAX_FIELD_INDEX(mNumSamples));

  // The additional nodes depend on the first one: with mNeedsInputMIDI false their count is
  // ignored.
  if (setup.mNeedsInputMIDI)
  {
    err |= component->AddMIDINode(AAX_FIELD_INDEX(mInputNode), AAX_eMIDINodeType_LocalInput,
                                  setup.mInputMIDINodeName.c_str(), setup.mInputMIDIChannelMask);
    // The clamp keeps the slots inside mAdditionalInputNodes: a count of 20 becomes 15 and a
    // negative one 0.
    const int additional = std::clamp(setup.mNumAdditionalInputMIDINodes, 0, AaxSetupInfo::kMaxAdditionalMIDINodes);
    for (int node = 0; node < additional; ++node)
    {
      // The first node keeps the bare name, so numbering starts at 2: with the default name, node
      // 0 is "InputMIDI 2" in slot 7 and node 1 is "InputMIDI 3" in slot 8.
      const std::string name = setup.mInputMIDINodeName + " " + std::to_string(node + 2);
      err |= component->AddMIDINode(AAX_FIELD_INDEX(mAdditionalInputNodes) + node, AAX_eMIDINodeType_LocalInput,
                                    name.c_str(), setup.mInputMIDIChannelMask);
    }
  }
  if (setup.mNeedsOutputMIDI)
    err |= component->AddMIDINode(AAX_FIELD_INDEX(mOutputNode), AAX_eMIDINodeType_LocalOutput,
                                  setup.mOutputMIDINodeName.c_str(), setup.mOutputMIDIChannelMask);
  if (setup.mNeedsGlobalMIDI)
    err |= component->AddMIDINode(AAX_FIELD_INDEX(mGlobalNode), AAX_eMIDINodeType_Global,
                                  setup.mGlobalMIDINodeName.c_str(), setup.mGlobalMIDIEventMask);
  if (setup.mNeedsTransport)
    err |= component->AddMIDINode(AAX_FIELD_INDEX(mTransportNode), AAX_eMIDINodeType_Transport,
                                  setup.mTransportMIDINodeName.c_str(), 0xffff);
  if (setup.mWantsSideChain)
    err |= component->AddSideChainIn(AAX_FIELD_INDEX(mSideChainInputs));
  // mMeterIDs must hold at least as many entries as the count passed here, which is capped at 64.
  if (setup.mNumMeters > 0 && setup.mMeterIDs)
    err |= component->AddMeters(AAX_FIELD_INDEX(mMeters), setup.mMeterIDs,
                                static_cast<uint32_t>(std::min(setup.mNumMeters, AaxSetupInfo::kMaxMeters)));
  const int stems = std::clamp(setup.mNumAuxOutputStems, 0, AaxSetupInfo::kMaxAuxOutputStems);
  for (int stem = 0; stem < stems; ++stem)
  {
    const size_t index = static_cast<size_t>(stem);
    err |= component->AddAuxOutputStem(AAX_FIELD_INDEX(mAuxOutputs) + stem, setup.mAuxOutputStemFormats[index],
                                       setup.mAuxOutputStemNames[index].c_str());
  }
  // The port carries a pointer, not the object: IPlugAAX::Initialize posts a packet of this same
  // size to this field.
  err |= component->AddDataInPort(AAX_FIELD_INDEX(mPluginObject), sizeof(IPlugAAX*));

  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (!properties)
    return err | AAX_ERROR_NULL_OBJECT;
  // The IDs are unsigned while the property call takes a signed value; the cast keeps their 32
  // bits.
  const auto add = [&err, properties](AAX_EProperty property, uint32_t value) {
    err |= properties->AddProperty(property, static_cast<int32_t>(value));
  };
  add(AAX_eProperty_ManufacturerID, setup.mManufacturerID);
  add(AAX_eProperty_ProductID, setup.mProductID);
  add(AAX_eProperty_PlugInID_Native, setup.mPluginID);
  if (setup.mAudiosuiteID != AaxSetupInfo::kNoId)
    add(AAX_eProperty_PlugInID_AudioSuite, setup.mAudiosuiteID);
  add(AAX_eProperty_InputStemFormat, setup.mInputStemFormat);
  add(AAX_eProperty_OutputStemFormat, setup.mOutputStemFormat);
  if (setup.mHybridInputStemFormat != AAX_eStemFormat_None)
    add(AAX_eProperty_HybridInputStemFormat, setup.mHybridInputStemFormat);
  if (setup.mHybridOutputStemFormat != AAX_eStemFormat_None)
    add(AAX_eProperty_HybridOutputStemFormat, setup.mHybridOutputStemFormat);
  add(AAX_eProperty_CanBypass, setup.mCanBypass ? 1u : 0u);
  add(AAX_eProperty_LatencyContribution, static_cast<uint32_t>(setup.mLatency));
  add(AAX_eProperty_UsesClientGUI, setup.mUseHostGeneratedGUI ? 1u : 0u);
  add(AAX_eProperty_SupportsSideChainInput, setup.mWantsSideChain ? 1u : 0u);
  add(AAX_eProperty_Constraint_MultiMonoSupport, setup.mMultiMonoSupport ? 1u : 0u);

  err |= component->AddProcessProc(&IPlugAAX::AlgorithmProcessFunction, properties);
  if (err != AAX_SUCCESS)
    return err;
  return effect.AddComponent(component);
}

} // namespace ostrilon
