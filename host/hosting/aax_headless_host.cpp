/*
 * Runs one AAX plug-in instance without a DAW: it builds the context the render procedure reads,
 * calls that procedure block by block, and drives wake-ups, the editor and saved state. SetUp
 * points each context field at a buffer, node or packet owned by the host; later calls change the
 * contents behind those pointers, not the pointers. Parameter values and MIDI queue up until
 * ProcessBlock delivers them, renders, and turns the posted packets into absolute sample times for
 * the output list and the ledger. UI time is separate from sample time and moves in AdvanceUiTime
 * alone. Teardown takes the editor first, then waits for pending wake-ups before the instance
 * goes.
 */
#include "host/hosting/aax_headless_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostrilon {

// The block's transport, set by the host before each render call.
class AaxHeadlessHost::Transport final : public AAX_ITransport
{
public:
  AAX_Result GetCurrentTempo(double* bpm) const override
  {
    *bpm = mTempo;
    return AAX_SUCCESS;
  }
  AAX_Result IsTransportPlaying(bool* playing) const override
  {
    *playing = mPlaying;
    return AAX_SUCCESS;
  }
  AAX_Result GetCurrentTickPosition(int64_t* ticks) const override
  {
    *ticks = mTicks;
    return AAX_SUCCESS;
  }
  AAX_Result GetCurrentNativeSampleLocation(int64_t* sample) const override
  {
    *sample = mSample;
    return AAX_SUCCESS;
  }

  double mTempo = 120.0;
  bool mPlaying = false;
  int64_t mTicks = 0;
  int64_t mSample = 0;
};

// A MIDI node: the block's incoming packets, and room for the outgoing ones
// reserved up front (a render call must not make the host allocate).
class AaxHeadlessHost::MidiNode final : public AAX_IMIDINode
{
public:
  // The transport pointer is borrowed: all four nodes share the host's one transport, which must
  // outlive them.
  MidiNode(AAX_ITransport* transport, size_t outputCapacity) : mTransport(transport)
  {
    mPosted.reserve(outputCapacity);
  }

  // Hands out a view into mIncoming, not a copy, so the vector must stay unchanged while the
  // render call reads it. With no packets the size is 0 and the buffer null.
  AAX_CMidiStream* GetNodeBuffer() override
  {
    mStream.mBufferSize = static_cast<uint32_t>(mIncoming.size());
    mStream.mBuffer = mIncoming.empty() ? nullptr : mIncoming.data();
    return &mStream;
  }
  AAX_Result PostMIDIPacket(const AAX_CMidiPacket* packet) override
  {
    if (!packet)
      return AAX_ERROR_NULL_OBJECT;
    // A full vector refuses the packet instead of growing, which would allocate during the render
    // call. The limit is the capacity reserve actually gave, which may exceed the number asked
    // for.
    if (mPosted.size() == mPosted.capacity())
    {
      ++mRefused;
      return AAX_ERROR_INVALID_ARGUMENT;
    }
    mPosted.push_back(*packet);
    return AAX_SUCCESS;
  }
  AAX_ITransport* GetTransport() override { return mTransport; }

  std::vector<AAX_CMidiPacket> mIncoming;
  std::vector<AAX_CMidiPacket> mPosted;
  // Counts refusals since ProcessBlock last added them to the host's total and set this back to
  // zero.
  int64_t mRefused = 0;

private:
  AAX_ITransport* mTransport;
  AAX_CMidiStream mStream;
};

// The host's view of one GUI: the native window it carries, and the sizes the
// editor asks for, which the host grants.
class AaxHeadlessHost::ViewContainer final : public AAX_IViewContainer
{
public:
  int32_t GetType() override { return mType; }
  void* GetPtr() override { return mWindow; }
  // Grants each size and keeps it, so repeated requests for the same size all appear in the list,
  // in order.
  AAX_Result SetViewSize(AAX_Point& size) override
  {
    mRequests.push_back(size);
    return AAX_SUCCESS;
  }

  int32_t mType = AAX_eViewContainer_Type_NULL;
  void* mWindow = nullptr;
  std::vector<AAX_Point> mRequests;
};

std::unique_ptr<AaxHeadlessHost> AaxHeadlessHost::Create(const AaxRegisteredPlugin& plugin, const Options& options,
                                                         std::string* error)
{
  std::unique_ptr<AaxHeadlessHost> host(new AaxHeadlessHost(plugin, options));
  std::string reason;
  // On failure the host is destroyed on return, and its destructor releases whatever SetUp had
  // already created.
  if (!host->SetUp(&reason))
  {
    if (error)
      *error = reason;
    return nullptr;
  }
  return host;
}

AaxHeadlessHost::AaxHeadlessHost(const AaxRegisteredPlugin& plugin, const Options& options)
  : mPlugin(plugin)
  , mOptions(options)
  , mTransport(options.mSampleRate)
  , mHostTransport(std::make_unique<Transport>())
  , mLedger(options.mVoicesPerNote)
  , mContainer(std::make_unique<ViewContainer>())
{
  if (mOptions.mWakeUpGapsMs.empty())
    mOptions.mWakeUpGapsMs.push_back(AAX_IEffectParameters::kTimerWakeupPeriodMs);
  // A gap of at least 1 ms keeps the loop in AdvanceUiTime moving; a zero gap would leave the next
  // wake-up due forever.
  for (int& gap : mOptions.mWakeUpGapsMs)
    gap = std::max(gap, 1);
  // The first gap is used up here, so the cycle goes on from index 1. Gaps of 20 and 50 give
  // wake-ups at 20, 70, 90 and 140 ms.
  mNextWakeUpMs = mOptions.mWakeUpGapsMs[0];
  mNextGap = 1;
  const size_t capacity = static_cast<size_t>(std::max(options.mOutputCapacity, 1));
  mInputNode = std::make_unique<MidiNode>(mHostTransport.get(), capacity);
  mOutputNode = std::make_unique<MidiNode>(mHostTransport.get(), capacity);
  mTransportNode = std::make_unique<MidiNode>(mHostTransport.get(), capacity);
  mSilentNode = std::make_unique<MidiNode>(mHostTransport.get(), capacity);
}

AaxHeadlessHost::~AaxHeadlessHost()
{
  // A host takes the editor down before the instance.
  ReleaseGui();
  ReleaseInstance();
}

void AaxHeadlessHost::ReleaseInstance()
{
  if (mParameters)
  {
    // Posted wake-ups hold a bare pointer to the instance, so they must finish before it is
    // uninitialised and released.
    mWakeUpThread.Wait();
    mParameters->Uninitialize();
    mParameters->Release();
    mParameters = nullptr;
  }
}

bool AaxHeadlessHost::SetUp(std::string* error)
{
  const AaxRecordingComponent& component = mPlugin.Component();
  const AaxRecordingPropertyMap* properties = component.ProcessProperties();
  // The low 16 bits of a stem format hold its channel count. A missing property map or format
  // counts as 0 channels, which leaves that side without buffers.
  const auto channels = [properties](AAX_EProperty format) {
    const std::optional<int32_t> value = properties ? properties->Find(format) : std::nullopt;
    return value ? static_cast<int>(static_cast<uint32_t>(*value) & 0xffff) : 0;
  };
  const size_t frames = static_cast<size_t>(std::max(mOptions.mBlockSize, 1));
  mInputAudio.assign(static_cast<size_t>(channels(AAX_eProperty_InputStemFormat)), std::vector<float>(frames, 0.0f));
  mOutputAudio.assign(static_cast<size_t>(channels(AAX_eProperty_OutputStemFormat)),
                      std::vector<float>(frames, 0.0f));
  mScratchAudio.assign(16, std::vector<float>(frames, 0.0f));
  // The pointer tables refer to the channels' own storage, so the channel vectors must not be
  // resized after this.
  for (auto& channel : mInputAudio)
    mInputPointers.push_back(channel.data());
  for (auto& channel : mOutputAudio)
    mOutputPointers.push_back(channel.data());
  for (auto& channel : mScratchAudio)
    mScratchPointers.push_back(channel.data());

  // One slot per context field, indexed by field number. A slot no case below fills stays null.
  mContext.assign(static_cast<size_t>(component.FieldCount()), nullptr);
  // An empty packet marks a field that is not a data port; PostPacket relies on this to refuse it.
  mPackets.assign(mContext.size(), {});
  bool inputTaken = false;
  for (const AaxRecordedField& field : component.Fields())
  {
    void*& slot = mContext[static_cast<size_t>(field.mField)];
    switch (field.mKind)
    {
    case AaxRecordedField::kAudioIn:
      slot = mInputPointers.data();
      break;
    case AaxRecordedField::kAudioOut:
      slot = mOutputPointers.data();
      break;
    case AaxRecordedField::kAudioBufferLength:
      // The context holds the address of the count, so ProcessBlock changes the block length by
      // writing mNumSamples.
      slot = &mNumSamples;
      break;
    case AaxRecordedField::kSideChainIn:
    case AaxRecordedField::kAuxOutputStem:
    case AaxRecordedField::kMeters:
      // Side chain, auxiliary outputs and meters share one set of scratch buffers, whose contents
      // the host does not read.
      slot = mScratchPointers.data();
      break;
    case AaxRecordedField::kMIDINode:
      switch (field.mNodeType)
      {
      case AAX_eMIDINodeType_LocalInput:
        // The first local input gets the MIDI from SendMidi; further ones get the silent node, so
        // no packet arrives twice. The cast matters because the slot is a void pointer: the reader
        // must get back exactly the interface type that was stored.
        slot = static_cast<AAX_IMIDINode*>(inputTaken ? mSilentNode.get() : mInputNode.get());
        inputTaken = true;
        break;
      case AAX_eMIDINodeType_LocalOutput:
        slot = static_cast<AAX_IMIDINode*>(mOutputNode.get());
        break;
      case AAX_eMIDINodeType_Transport:
        slot = static_cast<AAX_IMIDINode*>(mTransportNode.get());
        break;
      case AAX_eMIDINodeType_Global:
        slot = static_cast<AAX_IMIDINode*>(mSilentNode.get());
        break;
      }
      break;
    case AaxRecordedField::kDataInPort:
      // Sized once and filled with zeros, which the render call sees until the first PostPacket.
      // The size must be set before the address is taken on the next line.
      mPackets[static_cast<size_t>(field.mField)].assign(field.mPacketSize, 0);
      slot = mPackets[static_cast<size_t>(field.mField)].data();
      break;
    }
  }

  mParameters = mPlugin.CreateEffectParameters();
  if (!mParameters)
  {
    *error = "the module could not create an instance";
    return false;
  }
  // Comes after the context and packets are built and mParameters is set, because the instance may
  // call back into this controller, through PostPacket or QueryInterface, while it initialises.
  const AAX_Result initialized = mParameters->Initialize(this);
  if (initialized != AAX_SUCCESS)
  {
    *error = "the instance refused initialisation (result " + std::to_string(initialized) + ")";
    return false;
  }
  return true;
}

AAX_Result AaxHeadlessHost::QueryInterface(uint32_t id, void** object)
{
  if (!object)
    return AAX_ERROR_NULL_OBJECT;
  *object = nullptr;
  switch (id)
  {
  case AAX_eInterfaceID_Unknown:
  case AAX_eInterfaceID_Controller:
    AddRef();
    *object = static_cast<AAX_IController*>(this);
    return AAX_SUCCESS;
  case AAX_eInterfaceID_EffectParameters:
    if (!mParameters)
      return AAX_ERROR_NULL_OBJECT;
    // The caller receives its own reference and must release it.
    mParameters->AddRef();
    *object = mParameters;
    return AAX_SUCCESS;
  default:
    return AAX_ERROR_UNIMPLEMENTED;
  }
}

uint32_t AaxHeadlessHost::AddRef()
{
  return mControllerReferences.fetch_add(1) + 1;
}

uint32_t AaxHeadlessHost::Release()
{
  // Only counts: reaching zero does not delete the host, whose lifetime belongs to the owner of
  // the pointer from Create.
  return mControllerReferences.fetch_sub(1) - 1;
}

AAX_Result AaxHeadlessHost::GetSampleRate(float* sampleRate) const
{
  *sampleRate = static_cast<float>(mOptions.mSampleRate);
  return AAX_SUCCESS;
}

AAX_Result AaxHeadlessHost::PostPacket(AAX_CFieldIndex field, const void* payload, uint32_t size)
{
  if (field < 0 || static_cast<size_t>(field) >= mPackets.size() || mPackets[static_cast<size_t>(field)].empty())
    return AAX_ERROR_INVALID_ARGUMENT;
  std::vector<uint8_t>& packet = mPackets[static_cast<size_t>(field)];
  // The payload must match the field's declared size exactly. The copy then goes into the existing
  // storage, so the address in the context stays valid.
  if (!payload || size != packet.size())
    return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  std::memcpy(packet.data(), payload, size);
  return AAX_SUCCESS;
}

// Searches in index order and returns the first exact match, or -1. If the count call fails
// without writing a count, it stays 0 and the result is also -1.
int AaxHeadlessHost::FindParameter(std::string_view name)
{
  int32_t count = 0;
  mParameters->GetNumberOfParameters(&count);
  for (int32_t index = 0; index < count; ++index)
  {
    std::string id;
    std::string parameterName;
    if (mParameters->GetParameterIDFromIndex(index, &id) == AAX_SUCCESS &&
        mParameters->GetParameterName(id.c_str(), &parameterName) == AAX_SUCCESS && parameterName == name)
      return index;
  }
  return -1;
}

void AaxHeadlessHost::SetParameterNormalized(int index, double normalized)
{
  // Queued until the next ProcessBlock. ParameterNormalized asks the instance directly, so it does
  // not show this value before then.
  mPendingParameters.emplace_back(index, normalized);
}

// Converts at once but queues the result. An unknown index or a failed conversion drops the change
// without a report.
void AaxHeadlessHost::SetParameterPlain(int index, double plain)
{
  std::string id;
  double normalized = 0.0;
  if (mParameters->GetParameterIDFromIndex(index, &id) == AAX_SUCCESS &&
      mParameters->GetParameterNormalizedFromPlain(id.c_str(), plain, &normalized) == AAX_SUCCESS)
    SetParameterNormalized(index, normalized);
}

double AaxHeadlessHost::ParameterNormalized(int index)
{
  std::string id;
  double value = 0.0;
  if (mParameters->GetParameterIDFromIndex(index, &id) == AAX_SUCCESS)
    mParameters->GetParameterNormalizedValue(id.c_str(), &value);
  return value;
}

void AaxHeadlessHost::SendMidi(int offset, uint8_t status, uint8_t data1, uint8_t data2)
{
  AAX_CMidiPacket packet;
  // A negative offset becomes 0, the start of the block. Packets are delivered in call order, not
  // sorted by offset.
  packet.mTimestamp = static_cast<uint32_t>(std::max(offset, 0));
  packet.mLength = 3;
  packet.mData[0] = status;
  packet.mData[1] = data1;
  packet.mData[2] = data2;
  mPendingMidi.push_back(packet);
}

void AaxHeadlessHost::ProcessBlock(int frames)
{
  // The audio buffers hold one block size, so a larger request is cut to it: with 512, both -1 and
  // 600 give 512. Zero is kept and still delivers parameters and MIDI.
  if (frames < 0 || frames > mOptions.mBlockSize)
    frames = mOptions.mBlockSize;

  // Automation reaches the instance before the block, in the order it was made.
  for (const auto& [index, value] : mPendingParameters)
  {
    std::string id;
    if (mParameters->GetParameterIDFromIndex(index, &id) == AAX_SUCCESS)
      mParameters->SetParameterNormalizedValue(id.c_str(), value);
  }
  mPendingParameters.clear();
  mInputNode->mIncoming.swap(mPendingMidi);
  mPendingMidi.clear();
  // Clearing keeps the vector's capacity, so each block has the full reserved room.
  mOutputNode->mPosted.clear();

  mHostTransport->mTempo = mTransport.Tempo();
  mHostTransport->mPlaying = mTransport.Playing();
  mHostTransport->mTicks =
    std::llround(Position() * static_cast<double>(AAX_ITransport::kTicksPerQuarter));
  mHostTransport->mSample = mSampleTime;

  // The input carries a signal the instance must not pass on; the output starts
  // with a value the instance must overwrite.
  for (auto& channel : mInputAudio)
    std::fill(channel.begin(), channel.end(), 0.5f);
  for (auto& channel : mOutputAudio)
    std::fill(channel.begin(), channel.end(), 1.0f);
  mNumSamples = frames;

  void* const context = mContext.data();
  // The render procedure takes a begin and end pointer to a list of contexts; here the list holds
  // one.
  void* const instances[] = {context};
  mPlugin.Component().ProcessProc()(instances, instances + 1);
  mInputNode->mIncoming.clear();

  mRefusedEvents += mOutputNode->mRefused;
  mOutputNode->mRefused = 0;
  for (const AAX_CMidiPacket& packet : mOutputNode->mPosted)
  {
    // Packet timestamps count from the block's start: 10 in a block starting at sample 1024
    // becomes 1034. This needs mSampleTime still unadvanced.
    const TimedMidi timed{mSampleTime + packet.mTimestamp, packet.mData[0], packet.mData[1], packet.mData[2]};
    mOutput.push_back(timed);
    mLedger.Feed(timed);
  }
  // Checked after the block's packets are fed, so note-offs sent in this very block count.
  if (!mTransport.Playing() && frames > 0)
    mLedger.ExpectNothingSounding(mSampleTime);
  // Sample time advances even while the transport is stopped.
  mSampleTime += frames;
}

void AaxHeadlessHost::Run(int64_t samples)
{
  while (samples > 0)
  {
    // The last block takes the remainder: 1000 samples at a block size of 512 run as 512 and 488.
    const int frames = static_cast<int>(std::min<int64_t>(samples, mOptions.mBlockSize));
    ProcessBlock(frames);
    samples -= frames;
  }
}

int AaxHeadlessHost::AdvanceUiTime(int elapsedMs)
{
  const int64_t end = mUiTimeMs + std::max(elapsedMs, 0);
  int wakeUps = 0;
  // A wake-up due exactly at the end fires now. With gaps of 20 and 50, advancing 100 ms from the
  // start fires at 20, 70 and 90 and leaves the next due at 140.
  while (mNextWakeUpMs <= end)
  {
    mUiTimeMs = mNextWakeUpMs;
    if (AAX_IEffectParameters* parameters = mParameters)
      mWakeUpThread.Post([parameters] { parameters->TimerWakeup(); });
    // The editor's wake-up runs on the calling thread, not through mWakeUpThread as the instance's
    // does.
    if (mGui)
      mGui->TimerWakeup();
    const std::vector<int>& gaps = mOptions.mWakeUpGapsMs;
    mNextWakeUpMs += gaps[mNextGap++ % gaps.size()];
    ++wakeUps;
  }
  mUiTimeMs = end;
  // Returns once the posted wake-ups are done, so the caller can see their effects.
  mWakeUpThread.Wait();
  return wakeUps;
}

AAX_Result AaxHeadlessHost::CreateGui()
{
  if (mGui)
    return AAX_SUCCESS;
  mGui = mPlugin.CreateEffectGUI();
  if (!mGui)
    return AAX_ERROR_NULL_OBJECT;
  return mGui->Initialize(&ControllerReference());
}

AAX_Result AaxHeadlessHost::ShowGui(void* window, int32_t type)
{
  if (!mGui)
    return AAX_ERROR_NULL_OBJECT;
  // The type and window go in first, since the editor may read both, or ask for a size, inside
  // SetViewContainer.
  mContainer->mType = type;
  mContainer->mWindow = window;
  mContainerShown = true;
  return mGui->SetViewContainer(mContainer.get());
}

AAX_Result AaxHeadlessHost::HideGui()
{
  if (!mGui)
    return AAX_ERROR_NULL_OBJECT;
  mContainerShown = false;
  return mGui->SetViewContainer(nullptr);
}

void AaxHeadlessHost::ReleaseGui(bool uninitializeFirst)
{
  if (!mGui)
    return;
  // Without this step the editor is released as it stands, with neither its container removed nor
  // Uninitialize called.
  if (uninitializeFirst)
  {
    if (mContainerShown)
      HideGui();
    mGui->Uninitialize();
  }
  mGui->Release();
  mGui = nullptr;
  mContainerShown = false;
}

std::optional<AAX_Point> AaxHeadlessHost::GuiViewSize() const
{
  AAX_Point size;
  if (!mGui || mGui->GetViewSize(&size) != AAX_SUCCESS)
    return std::nullopt;
  return size;
}

const std::vector<AAX_Point>& AaxHeadlessHost::ViewSizeRequests() const
{
  return mContainer->mRequests;
}

std::vector<uint8_t> AaxHeadlessHost::SaveChunk()
{
  AAX_CTypeID id = 0;
  uint32_t size = 0;
  if (mParameters->GetChunkIDFromIndex(0, &id) != AAX_SUCCESS || mParameters->GetChunkSize(id, &size) != AAX_SUCCESS)
    return {};
  std::vector<uint8_t> bytes(size);
  AAX_SPlugInChunk chunk;
  chunk.mChunkID = id;
  chunk.mSize = size;
  chunk.mData = bytes.data();
  if (size == 0 || mParameters->GetChunk(id, &chunk) != AAX_SUCCESS)
    return {};
  // GetChunk may report fewer bytes than GetChunkSize announced, so the result follows the size it
  // left in the chunk. Each failure, like a zero size, gives an empty vector.
  bytes.resize(chunk.mSize);
  return bytes;
}

bool AaxHeadlessHost::RestoreChunk(const std::vector<uint8_t>& bytes)
{
  AAX_CTypeID id = 0;
  if (mParameters->GetChunkIDFromIndex(0, &id) != AAX_SUCCESS)
    return false;
  // The chunk carries a writable pointer, so the instance gets a copy and the caller's bytes stay
  // unchanged.
  std::vector<uint8_t> copy(bytes);
  AAX_SPlugInChunk chunk;
  chunk.mChunkID = id;
  chunk.mSize = static_cast<uint32_t>(copy.size());
  chunk.mData = copy.data();
  return mParameters->SetChunk(id, &chunk) == AAX_SUCCESS;
}

} // namespace ostrilon
