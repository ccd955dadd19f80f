/*
 * Carries the choices that DescribeAaxComponent reads, with defaults that describe a mono effect
 * without MIDI, meters or side chain. Two of its limits also size the slot arrays of
 * AaxRenderContext, so changing one moves the slots behind it.
 */
#pragma once

#include "interfaces/aax/aax_interfaces.h"
#include "framework/core/four_char_code.h"

#include <array>
#include <string>

namespace ostrilon {

// Describes one channel-I/O configuration of an effect to the framework's
// component description (DescribeAaxComponent). Every field starts at the
// value a configuration gets when the plug-in says nothing about it.
struct AaxSetupInfo
{
  static constexpr int kMaxAdditionalMIDINodes = 15;
  static constexpr int kMaxAuxOutputStems = 32;
  static constexpr int kMaxMeters = 64;
  // Marks an ID that was not set; the AudioSuite property is left out when its ID still has this
  // value.
  static constexpr AAX_CTypeID kNoId = FourCharCode("none");

  bool mNeedsGlobalMIDI = false;
  std::string mGlobalMIDINodeName = "GlobalMIDI";
  uint32_t mGlobalMIDIEventMask = 0xffff;
  bool mNeedsInputMIDI = false;
  std::string mInputMIDINodeName = "InputMIDI";
  uint32_t mInputMIDIChannelMask = 0xffff;
  // Counted on top of the first input node: 2 here makes three nodes in all.
  int32_t mNumAdditionalInputMIDINodes = 0;
  bool mNeedsOutputMIDI = false;
  std::string mOutputMIDINodeName = "OutputMIDI";
  uint32_t mOutputMIDIChannelMask = 0xffff;
  bool mNeedsTransport = false;
  std::string mTransportMIDINodeName = "Transport";
  int32_t mNumMeters = 0;
  // Not owned: the array must stay valid until the component is described. Null means no meters,
  // whatever mNumMeters says.
  const AAX_CTypeID* mMeterIDs = nullptr;
  int32_t mNumAuxOutputStems = 0;
  std::array<std::string, kMaxAuxOutputStems> mAuxOutputStemNames{};
  std::array<uint32_t, kMaxAuxOutputStems> mAuxOutputStemFormats = MonoStems();
  // None leaves the hybrid property out of the description.
  uint32_t mHybridInputStemFormat = AAX_eStemFormat_None;
  uint32_t mHybridOutputStemFormat = AAX_eStemFormat_None;
  uint32_t mInputStemFormat = AAX_eStemFormat_Mono;
  uint32_t mOutputStemFormat = AAX_eStemFormat_Mono;
  bool mUseHostGeneratedGUI = false;
  bool mCanBypass = true;
  bool mWantsSideChain = false;
  AAX_CTypeID mManufacturerID = kNoId;
  AAX_CTypeID mProductID = kNoId;
  AAX_CTypeID mPluginID = kNoId;
  AAX_CTypeID mAudiosuiteID = kNoId;
  bool mMultiMonoSupport = true;
  int32_t mLatency = 0;

private:
  static std::array<uint32_t, kMaxAuxOutputStems> MonoStems()
  {
    std::array<uint32_t, kMaxAuxOutputStems> formats{};
    formats.fill(AAX_eStemFormat_Mono);
    return formats;
  }
};

} // namespace ostrilon
