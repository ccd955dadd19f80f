#pragma once

// The AAX interfaces this product meets, declared once: the description a host
// reads when it registers a module (collection, effect, component, properties),
// the objects of one instance (effect parameters, GUI, the host's controller
// and view container), what a render call hands over (MIDI nodes, transport)
// and the host's assertion service. Host and module are built by the same
// compiler here, so the interfaces are plain abstract classes.
//
// The AAX SDK is not available here. What each operation promises (which
// thread the host calls it on, how often, what it hands over) follows the
// published AAX interface documentation; where a declaration says who calls
// and when, that is the documentation's word, restated.
//
// Of an instance's GUI the operations its editor lives by: Initialize and
// Uninitialize (attach to the instance through the host's controller and let
// go of it), SetViewContainer (the host hands over the view container carrying
// its native window, or takes it away with null), GetViewSize, and
// TimerWakeup (the host's periodic call on its main thread); of the view
// container GetType, GetPtr and SetViewSize (the plug-in asks for another
// size). Not modelled, because the editor needs none of them: the
// notification hook, drawing, the per-parameter update call (values reach the
// page through the data model, as every other change does), modifier keys and
// the parameter mouse events.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrilon {

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
// A field of a render context: the slot number of its pointer in the context record.
using AAX_CFieldIndex = int32_t;
// A parameter's identifier: a text.
using AAX_CParamID = const char*;

enum : AAX_Result
{
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
  AAX_ERROR_UNIMPLEMENTED = -20009,
  AAX_ERROR_INVALID_ARGUMENT = -20010,
  AAX_ERROR_NOT_INITIALIZED = -20011,
  AAX_ERROR_PLUGIN_NOT_AUTHORIZED = -20012,
  // A call ended in an exception that was caught at the module's boundary.
  AAX_ERROR_UNKNOWN_EXCEPTION = -20999,
};

// Stem formats: high 16 bits the layout number, low 16 bits the channel count.
enum AAX_EStemFormat : uint32_t
{
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_None = 0xff9c0000,
};

// The properties of a component's property map.
enum AAX_EProperty : int32_t
{
  AAX_eProperty_ManufacturerID = 1,
  AAX_eProperty_ProductID = 2,
  AAX_eProperty_PlugInID_Native = 3,
  AAX_eProperty_PlugInID_AudioSuite = 4,
  AAX_eProperty_InputStemFormat = 5,
  AAX_eProperty_OutputStemFormat = 6,
  AAX_eProperty_HybridInputStemFormat = 7,
  AAX_eProperty_HybridOutputStemFormat = 8,
  AAX_eProperty_CanBypass = 9,
  AAX_eProperty_LatencyContribution = 10,
  AAX_eProperty_UsesClientGUI = 11,
  AAX_eProperty_SupportsSideChainInput = 12,
  AAX_eProperty_Constraint_MultiMonoSupport = 13,
};

enum AAX_EMIDINodeType : int32_t
{
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Global = 2,
  AAX_eMIDINodeType_Transport = 3,
};

// The procedures an effect registers besides its components' render procedures.
enum AAX_EProcPtrID : int32_t
{
  kAAX_ProcPtrID_Create_EffectParameters = 0,
  kAAX_ProcPtrID_Create_EffectGUI = 1,
};

// One MIDI message of a node's stream; the timestamp is the sample offset in the block.
struct AAX_CMidiPacket
{
  uint32_t mTimestamp = 0;
  uint32_t mLength = 0;
  uint8_t mData[4] = {};
  bool mIsImmediate = false;
};
static_assert(sizeof(AAX_CMidiPacket) == 16, "a MIDI packet is four words");

struct AAX_CMidiStream
{
  uint32_t mBufferSize = 0;
  AAX_CMidiPacket* mBuffer = nullptr;
};

// A chunk of saved state: its identifier, the byte count and the bytes.
struct AAX_SPlugInChunk
{
  AAX_CTypeID mChunkID = 0;
  uint32_t mSize = 0;
  uint8_t* mData = nullptr;
};

// The interfaces an object can be asked for with QueryInterface.
enum AAX_EInterfaceID : uint32_t
{
  AAX_eInterfaceID_Unknown = 0,
  AAX_eInterfaceID_Controller = 1,
  AAX_eInterfaceID_EffectParameters = 2,
  AAX_eInterfaceID_EffectGUI = 3,
};

// What every object host and module hand each other by reference shares: the
// interface query and the reference count.
class AAX_IACFUnknown
{
public:
  // The object's interface of that identifier, with a reference added that
  // the caller gives back with Release; AAX_ERROR_UNIMPLEMENTED and null when
  // the object has no such interface. A module may answer identifiers of its
  // own beside these.
  virtual AAX_Result QueryInterface(uint32_t id, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  ~AAX_IACFUnknown() = default;
};

class AAX_IPropertyMap
{
public:
  virtual AAX_Result AddProperty(AAX_EProperty property, int32_t value) = 0;

protected:
  ~AAX_IPropertyMap() = default;
};

// A render procedure: called with the render contexts of a run of instances.
using AAX_CProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);

// One processing component of an effect: the fields of its render context and
// its render procedure with the component's properties.
class AAX_IComponentDescriptor
{
public:
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, uint32_t stemFormat, const char* name) = 0;
  virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, uint32_t count) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                 uint32_t channelMask) = 0;
  // A field the effect parameters object fills with PostPacket.
  virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc(AAX_CProcessProc proc, AAX_IPropertyMap* properties) = 0;

protected:
  ~AAX_IComponentDescriptor() = default;
};

// One effect of a module.
class AAX_IEffectDescriptor
{
public:
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(void* proc, AAX_EProcPtrID id) = 0;

protected:
  ~AAX_IEffectDescriptor() = default;
};

// A module's collection of effects.
class AAX_ICollection
{
public:
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;

protected:
  ~AAX_ICollection() = default;
};

// The host's transport as a render call sees it. Positions count ticks of
// 960000 per quarter note.
class AAX_ITransport
{
public:
  static constexpr int64_t kTicksPerQuarter = 960000;

  virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
  virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
  virtual AAX_Result GetCurrentTickPosition(int64_t* ticks) const = 0;
  virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* sample) const = 0;

protected:
  ~AAX_ITransport() = default;
};

// A MIDI node of a render context: the block's incoming stream, a way to post
// outgoing messages, and (transport nodes) the transport.
class AAX_IMIDINode
{
public:
  virtual AAX_CMidiStream* GetNodeBuffer() = 0;
  virtual AAX_Result PostMIDIPacket(const AAX_CMidiPacket* packet) = 0;
  virtual AAX_ITransport* GetTransport() = 0;

protected:
  ~AAX_IMIDINode() = default;
};

// The host's side of one instance. Reference counted: a GUI's Initialize
// receives it, and asked for AAX_eInterfaceID_EffectParameters it answers the
// instance's effect parameters (the object the create-effect-parameters
// procedure returned), for AAX_eInterfaceID_Controller itself.
class AAX_IController : public AAX_IACFUnknown
{
public:
  virtual AAX_Result GetSampleRate(float* sampleRate) const = 0;
  // Hands a packet to a data-in field of the instance's render contexts.
  virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* payload, uint32_t size) = 0;

protected:
  ~AAX_IController() = default;
};

// One instance's parameters and state, the object the create-effect-parameters
// procedure returns. The host owns one reference.
class AAX_IEffectParameters : public AAX_IACFUnknown
{
public:
  virtual AAX_Result Initialize(AAX_IController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;

  virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, std::string* id) const = 0;
  virtual AAX_Result GetParameterName(AAX_CParamID id, std::string* name) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const = 0;
  // Host automation and edits the host makes.
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) = 0;
  // The normalised value of a plain value on the parameter's taper.
  virtual AAX_Result GetParameterNormalizedFromPlain(AAX_CParamID id, double plain, double* normalized) const = 0;

  virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) = 0;
  // Fills chunk->mData with up to chunk->mSize bytes and sets mSize to the count written.
  virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;

  // The host's periodic call of the data model, made on a host thread that is
  // not the main (UI) thread, roughly every kTimerWakeupPeriodMs. No regular
  // interval is promised: heavy real-time load can hold it off with no bound
  // on the gap between two calls. It runs for as long as the instance is
  // initialised; the plug-in can neither arm nor disarm it. Nothing that must
  // run on the UI thread may run from it, and what it drives measures the
  // time that really passed.
  static constexpr int kTimerWakeupPeriodMs = 30;
  virtual AAX_Result TimerWakeup() = 0;

protected:
  virtual ~AAX_IEffectParameters() = default;
};

// The kinds of native view a view container carries.
enum AAX_EViewContainer_Type : int32_t
{
  AAX_eViewContainer_Type_NULL = 0,
  AAX_eViewContainer_Type_NSView = 1, // macOS: an NSView*
  AAX_eViewContainer_Type_UIView = 2,
  AAX_eViewContainer_Type_HWND = 3, // Windows: the parent window's handle
};

// A size or position in the host's order: vertical first.
struct AAX_Point
{
  float vert = 0.0f;
  float horz = 0.0f;

  friend bool operator==(const AAX_Point&, const AAX_Point&) = default;
};

// The host's side of one GUI's view: the native parent the editor goes into,
// and the host's handling of a size the editor asks for. The host owns it; it
// stays valid until the host takes it away again (SetViewContainer(null)) or
// releases the GUI.
class AAX_IViewContainer
{
public:
  // One of AAX_EViewContainer_Type.
  virtual int32_t GetType() = 0;
  // The native view, or null when the host has none to give.
  virtual void* GetPtr() = 0;
  // Asks the host to make the view this size; AAX_SUCCESS when it did.
  virtual AAX_Result SetViewSize(AAX_Point& size) = 0;

protected:
  ~AAX_IViewContainer() = default;
};

// One instance's editor. The host makes it with the effect's GUI procedure,
// initialises it with a reference to the instance's controller, hands it a
// view container to open the editor in and takes the container away to close
// it, all on its main thread.
class AAX_IEffectGUI : public AAX_IACFUnknown
{
public:
  // controller: the host's controller of the instance (it answers
  // AAX_eInterfaceID_Controller). The GUI asks it for the instance's effect
  // parameters (AAX_eInterfaceID_EffectParameters) and keeps that reference
  // until Uninitialize.
  virtual AAX_Result Initialize(AAX_IACFUnknown* controller) = 0;
  // Takes a container that is still set away first, as SetViewContainer(null)
  // does, then gives the effect parameters back.
  virtual AAX_Result Uninitialize() = 0;
  // A container opens the editor in its view; null closes it.
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
  virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
  // The host's periodic call while the GUI exists, made on the host's main
  // thread roughly every AAX_IEffectParameters::kTimerWakeupPeriodMs, with the
  // same caveat: no regular interval is promised. The place for the GUI's
  // animation.
  virtual AAX_Result TimerWakeup() = 0;

protected:
  virtual ~AAX_IEffectGUI() = default;
};

// The host's services a module reaches while it is loaded.
class AAX_IHostServices
{
public:
  // A failed check inside the module: where, and the condition that failed.
  virtual void HandleAssertFailure(const char* file, int32_t line, const char* note) = 0;

protected:
  ~AAX_IHostServices() = default;
};

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();

} // namespace ostrilon
