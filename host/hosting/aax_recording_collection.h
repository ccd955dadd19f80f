#pragma once

#include "interfaces/aax/aax_interfaces.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrilon {

// The host's side of a module's registration, keeping everything the module
// describes so that a host (or a test) can read it back field by field. Every
// call is logged by name in order; a call can be made to fail with a given
// result (or to return no object), or to throw, to see how the module copes.
class AaxRecordingFaults
{
public:
  void Fail(const std::string& call, AAX_Result result) { mFailures[call] = result; }
  void Throw(const std::string& call) { mThrows[call] = true; }

  // Logs the call; throws when asked to; the result it is to give.
  AAX_Result Enter(const char* call);
  const std::vector<std::string>& Calls() const { return mCalls; }

private:
  std::map<std::string, AAX_Result> mFailures;
  std::map<std::string, bool> mThrows;
  std::vector<std::string> mCalls;
};

class AaxRecordingPropertyMap final : public AAX_IPropertyMap
{
public:
  explicit AaxRecordingPropertyMap(AaxRecordingFaults& faults) : mFaults(faults) {}

  AAX_Result AddProperty(AAX_EProperty property, int32_t value) override;

  // The value of a property, or nothing when it was never added.
  std::optional<int32_t> Find(AAX_EProperty property) const;
  const std::vector<std::pair<AAX_EProperty, int32_t>>& Properties() const { return mProperties; }

private:
  AaxRecordingFaults& mFaults;
  std::vector<std::pair<AAX_EProperty, int32_t>> mProperties;
};

// One field the plug-in described. An auxiliary stem's format and the meters'
// IDs are not kept: the plug-in describes neither, only its field is counted.
struct AaxRecordedField
{
  enum Kind
  {
    kAudioIn,
    kAudioOut,
    kAudioBufferLength,
    kSideChainIn,
    kAuxOutputStem,
    kMeters,
    kMIDINode,
    kDataInPort,
  };
  Kind mKind = kAudioIn;
  AAX_CFieldIndex mField = 0;
  AAX_EMIDINodeType mNodeType = AAX_eMIDINodeType_LocalInput;
  std::string mName;
  uint32_t mChannelMask = 0;
  uint32_t mPacketSize = 0;
};

class AaxRecordingComponent final : public AAX_IComponentDescriptor
{
public:
  explicit AaxRecordingComponent(AaxRecordingFaults& faults) : mFaults(faults) {}

  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, uint32_t stemFormat, const char* name) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, uint32_t count) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                         uint32_t channelMask) override;
  AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc(AAX_CProcessProc proc, AAX_IPropertyMap* properties) override;

  const std::vector<AaxRecordedField>& Fields() const { return mFields; }
  // The MIDI nodes of one type, in the order they were added.
  std::vector<AaxRecordedField> MidiNodes(AAX_EMIDINodeType type) const;
  // The highest field index used, plus one: the slots a render context needs.
  int FieldCount() const;
  AAX_CProcessProc ProcessProc() const { return mProcessProc; }
  // The property map handed over with the render procedure.
  const AaxRecordingPropertyMap* ProcessProperties() const { return mProcessProperties; }

private:
  AAX_Result AddField(const char* call, AaxRecordedField field);

  AaxRecordingFaults& mFaults;
  std::vector<AaxRecordedField> mFields;
  std::vector<std::unique_ptr<AaxRecordingPropertyMap>> mPropertyMaps;
  AAX_CProcessProc mProcessProc = nullptr;
  const AaxRecordingPropertyMap* mProcessProperties = nullptr;
};

class AaxRecordingEffect final : public AAX_IEffectDescriptor
{
public:
  explicit AaxRecordingEffect(AaxRecordingFaults& faults) : mFaults(faults) {}

  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddProcPtr(void* proc, AAX_EProcPtrID id) override;

  // The components added to the effect, in order.
  const std::vector<const AaxRecordingComponent*>& Components() const { return mComponents; }
  const std::vector<std::string>& Names() const { return mNames; }
  const std::vector<uint32_t>& Categories() const { return mCategories; }
  // The procedure registered under an ID, or null.
  void* ProcPtr(AAX_EProcPtrID id) const;
  const std::map<AAX_EProcPtrID, void*>& ProcPtrs() const { return mProcPtrs; }

private:
  AaxRecordingFaults& mFaults;
  std::vector<std::unique_ptr<AaxRecordingComponent>> mCreated;
  std::vector<const AaxRecordingComponent*> mComponents;
  std::vector<std::string> mNames;
  std::vector<uint32_t> mCategories;
  std::map<AAX_EProcPtrID, void*> mProcPtrs;
};

class AaxRecordingCollection final : public AAX_ICollection
{
public:
  AaxRecordingCollection() = default;
  AaxRecordingCollection(const AaxRecordingCollection&) = delete;
  AaxRecordingCollection& operator=(const AaxRecordingCollection&) = delete;

  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;

  struct Effect
  {
    std::string mId;
    const AaxRecordingEffect* mDescriptor = nullptr;
  };
  const std::vector<Effect>& Effects() const { return mEffects; }
  const std::optional<std::string>& ManufacturerName() const { return mManufacturerName; }
  const std::vector<std::string>& PackageNames() const { return mPackageNames; }
  const std::optional<uint32_t>& PackageVersion() const { return mPackageVersion; }
  // The descriptors the module asked for, added as effects or not.
  int DescriptorsMade() const { return static_cast<int>(mCreated.size()); }

  AaxRecordingFaults& Faults() { return mFaults; }
  const std::vector<std::string>& Calls() const { return mFaults.Calls(); }

private:
  AaxRecordingFaults mFaults;
  std::vector<std::unique_ptr<AaxRecordingEffect>> mCreated;
  std::vector<Effect> mEffects;
  std::optional<std::string> mManufacturerName;
  std::vector<std::string> mPackageNames;
  std::optional<uint32_t> mPackageVersion;
};

// The host's assertion service: keeps every failure the module reports.
class AaxRecordingHostServices final : public AAX_IHostServices
{
public:
  void HandleAssertFailure(const char* file, int32_t line, const char* note) override;
  const std::vector<std::string>& Failures() const { return mFailures; }

private:
  std::vector<std::string> mFailures;
};

} // namespace ostrilon
