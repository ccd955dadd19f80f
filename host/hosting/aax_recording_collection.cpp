/*
 * Records what a module describes about itself, as a tree: the collection makes effects, effects
 * make components, and components make property maps. The descriptor calls pass through one shared
 * fault object first, which logs them and can make them fail or throw. A parent owns each object
 * it makes from the moment of creation, but an effect or component is listed only once it is added
 * back. Objects are matched by address, so one made elsewhere is refused. The host reads the lists
 * afterwards to find procedures and lay out a render context.
 */
#include "host/hosting/aax_recording_collection.h"

#include <algorithm>
#include <stdexcept>

namespace ostrilon {

namespace {

// Turns a null C string into an empty one, since building a std::string from null is undefined.
std::string Text(const char* text)
{
  return text ? std::string(text) : std::string();
}

AaxRecordedField MakeField(AaxRecordedField::Kind kind, AAX_CFieldIndex index)
{
  AaxRecordedField field;
  field.mKind = kind;
  field.mField = index;
  return field;
}

} // namespace

// The call is logged before any fault applies, so failed and throwing calls appear in the log too.
// A throw wins over a failure set for the same name. After Fail("AddName", r), for example,
// AddName returns r and stores no name.
AAX_Result AaxRecordingFaults::Enter(const char* call)
{
  mCalls.emplace_back(call);
  if (mThrows.count(call))
    throw std::runtime_error(std::string("recorded call failed: ") + call);
  const auto failure = mFailures.find(call);
  return failure == mFailures.end() ? AAX_SUCCESS : failure->second;
}

AAX_Result AaxRecordingPropertyMap::AddProperty(AAX_EProperty property, int32_t value)
{
  const AAX_Result result = mFaults.Enter("AddProperty");
  if (result == AAX_SUCCESS)
    mProperties.emplace_back(property, value);
  return result;
}

// Adding a property twice keeps both entries, and the first one is found: after values 1 and then
// 2 for the same property, this returns 1.
std::optional<int32_t> AaxRecordingPropertyMap::Find(AAX_EProperty property) const
{
  const auto found = std::find_if(mProperties.begin(), mProperties.end(),
                                  [property](const auto& entry) { return entry.first == property; });
  if (found == mProperties.end())
    return std::nullopt;
  return found->second;
}

// The common path of the field calls; the name passed in is the key under which faults are set. A
// field index is a slot in the render context, so a negative index or one already used by any kind
// of field is refused and nothing is stored.
AAX_Result AaxRecordingComponent::AddField(const char* call, AaxRecordedField field)
{
  const AAX_Result result = mFaults.Enter(call);
  if (result != AAX_SUCCESS)
    return result;
  if (field.mField < 0 || std::any_of(mFields.begin(), mFields.end(), [&field](const AaxRecordedField& used) {
        return used.mField == field.mField;
      }))
    return AAX_ERROR_INVALID_ARGUMENT;
  mFields.push_back(std::move(field));
  return AAX_SUCCESS;
}

AAX_Result AaxRecordingComponent::AddAudioIn(AAX_CFieldIndex field)
{
  return AddField("AddAudioIn", MakeField(AaxRecordedField::kAudioIn, field));
}

AAX_Result AaxRecordingComponent::AddAudioOut(AAX_CFieldIndex field)
{
  return AddField("AddAudioOut", MakeField(AaxRecordedField::kAudioOut, field));
}

AAX_Result AaxRecordingComponent::AddAudioBufferLength(AAX_CFieldIndex field)
{
  return AddField("AddAudioBufferLength", MakeField(AaxRecordedField::kAudioBufferLength, field));
}

AAX_Result AaxRecordingComponent::AddSideChainIn(AAX_CFieldIndex field)
{
  return AddField("AddSideChainIn", MakeField(AaxRecordedField::kSideChainIn, field));
}

AAX_Result AaxRecordingComponent::AddAuxOutputStem(AAX_CFieldIndex field, uint32_t stemFormat, const char* name)
{
  (void)stemFormat;
  AaxRecordedField recorded = MakeField(AaxRecordedField::kAuxOutputStem, field);
  recorded.mName = Text(name);
  return AddField("AddAuxOutputStem", std::move(recorded));
}

// Takes one field whatever the number of meters.
AAX_Result AaxRecordingComponent::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, uint32_t count)
{
  (void)meterIds;
  (void)count;
  return AddField("AddMeters", MakeField(AaxRecordedField::kMeters, field));
}

AAX_Result AaxRecordingComponent::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                              uint32_t channelMask)
{
  AaxRecordedField recorded = MakeField(AaxRecordedField::kMIDINode, field);
  recorded.mNodeType = type;
  recorded.mName = Text(name);
  recorded.mChannelMask = channelMask;
  return AddField("AddMIDINode", std::move(recorded));
}

AAX_Result AaxRecordingComponent::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize)
{
  AaxRecordedField recorded = MakeField(AaxRecordedField::kDataInPort, field);
  recorded.mPacketSize = packetSize;
  return AddField("AddDataInPort", std::move(recorded));
}

AAX_IPropertyMap* AaxRecordingComponent::NewPropertyMap()
{
  if (mFaults.Enter("NewPropertyMap") != AAX_SUCCESS)
    return nullptr;
  // The maps are held through unique_ptr, so pointers already handed out stay valid when the
  // vector grows.
  mPropertyMaps.push_back(std::make_unique<AaxRecordingPropertyMap>(mFaults));
  return mPropertyMaps.back().get();
}

AAX_Result AaxRecordingComponent::AddProcessProc(AAX_CProcessProc proc, AAX_IPropertyMap* properties)
{
  const AAX_Result result = mFaults.Enter("AddProcessProc");
  if (result != AAX_SUCCESS)
    return result;
  // Looks the map up among those this component made. That refuses null and foreign pointers, and
  // yields the concrete type without a cast.
  const auto own = std::find_if(mPropertyMaps.begin(), mPropertyMaps.end(),
                                [properties](const auto& map) { return map.get() == properties; });
  if (!proc || own == mPropertyMaps.end())
    return AAX_ERROR_NULL_OBJECT;
  // A second successful call replaces both the procedure and its properties.
  mProcessProc = proc;
  mProcessProperties = own->get();
  return AAX_SUCCESS;
}

std::vector<AaxRecordedField> AaxRecordingComponent::MidiNodes(AAX_EMIDINodeType type) const
{
  std::vector<AaxRecordedField> nodes;
  for (const AaxRecordedField& field : mFields)
  {
    if (field.mKind == AaxRecordedField::kMIDINode && field.mNodeType == type)
      nodes.push_back(field);
  }
  return nodes;
}

// Unused indices below the highest still count as slots: fields 0, 1 and 5 give 6. Without fields
// the result is 0.
int AaxRecordingComponent::FieldCount() const
{
  int count = 0;
  for (const AaxRecordedField& field : mFields)
    count = std::max(count, field.mField + 1);
  return count;
}

AAX_IComponentDescriptor* AaxRecordingEffect::NewComponentDescriptor()
{
  if (mFaults.Enter("NewComponentDescriptor") != AAX_SUCCESS)
    return nullptr;
  mCreated.push_back(std::make_unique<AaxRecordingComponent>(mFaults));
  return mCreated.back().get();
}

// Only here does a component become visible through Components(). One that was made but never
// added stays owned by the effect, unlisted.
AAX_Result AaxRecordingEffect::AddComponent(AAX_IComponentDescriptor* component)
{
  const AAX_Result result = mFaults.Enter("AddComponent");
  if (result != AAX_SUCCESS)
    return result;
  const auto own = std::find_if(mCreated.begin(), mCreated.end(),
                                [component](const auto& made) { return made.get() == component; });
  if (own == mCreated.end())
    return AAX_ERROR_NULL_OBJECT;
  mComponents.push_back(own->get());
  return AAX_SUCCESS;
}

AAX_Result AaxRecordingEffect::AddName(const char* name)
{
  const AAX_Result result = mFaults.Enter("AddName");
  if (result == AAX_SUCCESS)
    mNames.push_back(Text(name));
  return result;
}

AAX_Result AaxRecordingEffect::AddCategory(uint32_t category)
{
  const AAX_Result result = mFaults.Enter("AddCategory");
  if (result == AAX_SUCCESS)
    mCategories.push_back(category);
  return result;
}

AAX_Result AaxRecordingEffect::AddProcPtr(void* proc, AAX_EProcPtrID id)
{
  const AAX_Result result = mFaults.Enter("AddProcPtr");
  if (result != AAX_SUCCESS)
    return result;
  if (!proc)
    return AAX_ERROR_NULL_OBJECT;
  // Registering an ID again overwrites the earlier procedure.
  mProcPtrs[id] = proc;
  return AAX_SUCCESS;
}

void* AaxRecordingEffect::ProcPtr(AAX_EProcPtrID id) const
{
  const auto found = mProcPtrs.find(id);
  return found == mProcPtrs.end() ? nullptr : found->second;
}

AAX_IEffectDescriptor* AaxRecordingCollection::NewDescriptor()
{
  if (mFaults.Enter("NewDescriptor") != AAX_SUCCESS)
    return nullptr;
  // The new effect keeps a reference to this collection's fault object, as do the components and
  // maps made below it, so none of them may outlive the collection.
  mCreated.push_back(std::make_unique<AaxRecordingEffect>(mFaults));
  return mCreated.back().get();
}

AAX_Result AaxRecordingCollection::AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor)
{
  const AAX_Result result = mFaults.Enter("AddEffect");
  if (result != AAX_SUCCESS)
    return result;
  const auto own = std::find_if(mCreated.begin(), mCreated.end(),
                                [descriptor](const auto& made) { return made.get() == descriptor; });
  // The null test must come before the dereference that checks for an empty ID.
  if (own == mCreated.end() || !effectId || !*effectId)
    return AAX_ERROR_NULL_OBJECT;
  mEffects.push_back({effectId, own->get()});
  return AAX_SUCCESS;
}

// The name is optional, so one never set can be told from an empty one. A later call replaces it,
// whereas package names accumulate.
AAX_Result AaxRecordingCollection::SetManufacturerName(const char* name)
{
  const AAX_Result result = mFaults.Enter("SetManufacturerName");
  if (result == AAX_SUCCESS)
    mManufacturerName = Text(name);
  return result;
}

AAX_Result AaxRecordingCollection::AddPackageName(const char* name)
{
  const AAX_Result result = mFaults.Enter("AddPackageName");
  if (result == AAX_SUCCESS)
    mPackageNames.push_back(Text(name));
  return result;
}

AAX_Result AaxRecordingCollection::SetPackageVersion(uint32_t version)
{
  const AAX_Result result = mFaults.Enter("SetPackageVersion");
  if (result == AAX_SUCCESS)
    mPackageVersion = version;
  return result;
}

// Keeps only the note, with null stored as an empty string, so the number of entries still equals
// the number of reports. This call is neither logged nor subject to faults.
void AaxRecordingHostServices::HandleAssertFailure(const char* file, int32_t line, const char* note)
{
  (void)file;
  (void)line;
  mFailures.push_back(Text(note));
}

} // namespace ostrilon
