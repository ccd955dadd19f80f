#pragma once

#include "framework/core/instance_info.h"
#include "framework/wrappers/iplug_api_base.h"
#include "framework/core/iplug_processor.h"
#include "framework/wrappers/vst3/iplug_vst3_view.h"
#include "framework/core/realtime.h"
#include "framework/wrappers/vst3/run_loop_timer.h"
#include "framework/wrappers/vst3/single_component_effect.h"
#include "interfaces/vst3/owned.h"
#if defined(_WIN32)
#include "framework/platform/windows/windows_ui_timer.h"
#endif

#include <mutex>
#include <atomic>
#include <memory>
#include <vector>

namespace ostrilon {

// The VST 3 format wrapper: turns the host's component, processor and
// controller calls into the framework's operations on the plug-in. Every
// entry point checks what the host hands over and answers with the format's
// result codes; none lets an exception out.
class IPlugVST3 : public IPlugAPIBase, public IPlugProcessor, public SingleComponentEffect, public vst3::IMidiMapping
{
public:
  // The wrapper's own parameter besides the plug-in's: the host's bypass
  // switch, saved as the word behind the state chunk.
  static constexpr vst3::ParamID kBypassParamId = 0x62706173; // 'bpas'
  // The longest block a host may set up. Hosts use a few thousand samples at
  // most; the plug-in's queues grow with the block size, so a larger request
  // is refused rather than allowed to claim gigabytes.
  static constexpr int32_t kMaxBlockSize = 32768;

  IPlugVST3(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugVST3() override;

  // FUnknown, once for every interface of the object.
  vst3::tresult OSTRILON_VST3_CALL queryInterface(const vst3::TUID _iid, void** obj) override;
  uint32_t OSTRILON_VST3_CALL addRef() override;
  uint32_t OSTRILON_VST3_CALL release() override;

  // IPluginBase (the component's and the controller's: the host calls it once)
  vst3::tresult OSTRILON_VST3_CALL initialize(vst3::FUnknown* context) override;
  vst3::tresult OSTRILON_VST3_CALL terminate() override;

  // IComponent
  vst3::tresult OSTRILON_VST3_CALL getControllerClassId(vst3::TUID classId) override;
  vst3::tresult OSTRILON_VST3_CALL setIoMode(vst3::IoMode mode) override;
  int32_t OSTRILON_VST3_CALL getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
  vst3::tresult OSTRILON_VST3_CALL getBusInfo(vst3::MediaType type, vst3::BusDirection dir, int32_t index,
                                              vst3::BusInfo& bus) override;
  vst3::tresult OSTRILON_VST3_CALL getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo) override;
  vst3::tresult OSTRILON_VST3_CALL activateBus(vst3::MediaType type, vst3::BusDirection dir, int32_t index,
                                               vst3::TBool state) override;
  vst3::tresult OSTRILON_VST3_CALL setActive(vst3::TBool state) override;

  // IAudioProcessor
  vst3::tresult OSTRILON_VST3_CALL setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                                      vst3::SpeakerArrangement* outputs, int32_t numOuts) override;
  vst3::tresult OSTRILON_VST3_CALL getBusArrangement(vst3::BusDirection dir, int32_t index,
                                                     vst3::SpeakerArrangement& arr) override;
  vst3::tresult OSTRILON_VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) override;
  uint32_t OSTRILON_VST3_CALL getLatencySamples() override;
  vst3::tresult OSTRILON_VST3_CALL setupProcessing(vst3::ProcessSetup& setup) override;
  vst3::tresult OSTRILON_VST3_CALL setProcessing(vst3::TBool state) override;
  // One block: the block's parameter changes (the last point of each), then
  // the MIDI input in arrival order, then RenderBlock, then the output MIDI to
  // the host's event list at its offsets.
  vst3::tresult OSTRILON_VST3_CALL process(vst3::ProcessData& data) OSTRILON_NONBLOCKING override;
  uint32_t OSTRILON_VST3_CALL getTailSamples() override;

  // IProcessContextRequirements
  uint32_t OSTRILON_VST3_CALL getProcessContextRequirements() override;

  // IEditController
  vst3::tresult OSTRILON_VST3_CALL setComponentState(vst3::IBStream* state) override;
  int32_t OSTRILON_VST3_CALL getParameterCount() override;
  vst3::tresult OSTRILON_VST3_CALL getParameterInfo(int32_t paramIndex, vst3::ParameterInfo& info) override;
  vst3::tresult OSTRILON_VST3_CALL getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                         vst3::String128 string) override;
  vst3::tresult OSTRILON_VST3_CALL getParamValueByString(vst3::ParamID id, vst3::char16* string,
                                                         vst3::ParamValue& valueNormalized) override;
  vst3::ParamValue OSTRILON_VST3_CALL normalizedParamToPlain(vst3::ParamID id,
                                                             vst3::ParamValue valueNormalized) override;
  vst3::ParamValue OSTRILON_VST3_CALL plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
  vst3::ParamValue OSTRILON_VST3_CALL getParamNormalized(vst3::ParamID id) override;
  vst3::tresult OSTRILON_VST3_CALL setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult OSTRILON_VST3_CALL setComponentHandler(vst3::IComponentHandler* handler) override;
  vst3::IPlugView* OSTRILON_VST3_CALL createView(vst3::FIDString name) override;

  // IMidiMapping: no MIDI controller drives a parameter.
  vst3::tresult OSTRILON_VST3_CALL getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                               vst3::CtrlNumber midiControllerNumber,
                                                               vst3::ParamID& id) override;

  // The edit controller's copy of a parameter's normalised value. False when
  // the controller has no parameter of that id or the value is not finite.
  bool SetControllerParameter(int id, double normalized);

  bool IsBypassed() const { return mBypassed.load(); }

protected:
  // The component's state: the plug-in's state chunk followed by the bypass
  // word. A restore reports kResultFalse when the stream holds no usable state
  // or no bypass word, and changes nothing when the stream fails.
  vst3::tresult SetComponentState(vst3::IBStream* state) override;
  vst3::tresult GetComponentState(vst3::IBStream* state) override;
  // The controller has no state of its own: every value lives in the component's.
  vst3::tresult SetControllerState(vst3::IBStream* state) override;
  vst3::tresult GetControllerState(vst3::IBStream* state) override;

  void* QueryFurtherInterface(const vst3::TUID _iid) override;

  void InformHostOfBeginEdit(int index) override;
  void InformHostOfParamChange(int index, double normalized) override;
  void InformHostOfEndEdit(int index) override;
  // Off the audio thread the controller takes the corrected values and the
  // host is asked to read them again (restartComponent, kParamValuesChanged).
  void InformHostOfCorrections() override;
  void BeforeFinalRelease() override;

private:
  struct Bus
  {
    vst3::MediaType mType;
    vst3::BusDirection mDirection;
    int32_t mChannels;
    const char* mName;
  };

  const Bus* FindBus(vst3::MediaType type, vst3::BusDirection dir, int32_t index) const;
  vst3::SpeakerArrangement OutputArrangement() const;
  bool IsPluginParameter(vst3::ParamID id) const;
  // The block's changes as one set: every parameter's last value is stored
  // first, then each is dispatched in index order at its own offset, so the
  // order of the host's queues never changes the outcome. A value the
  // plug-in corrects goes back to the host in output (when it offers any).
  void ApplyParameterChanges(vst3::IParameterChanges& changes, vst3::IParameterChanges* output,
                             int frames) OSTRILON_NONBLOCKING;
  void ApplyMidiInput(vst3::IEventList& events, int frames) OSTRILON_NONBLOCKING;
  void DeliverMidiOutput(vst3::IEventList* events, const vst3::ProcessContext* context,
                         int frames) OSTRILON_NONBLOCKING;
  void WriteOutputs(vst3::ProcessData& data, int frames, bool rendered) OSTRILON_NONBLOCKING;
  void MirrorAllParameters();
  void ReleaseComponentHandler();

  // The editor's views. Each holds a reference on the plug-in; the plug-in
  // holds none back (that would keep both alive for ever), only these two
  // links, which a view clears when it lets go of the editor or goes away.
  friend class IPlugVST3View;
  vst3::IPlugView* MakeEditorView() override;
  vst3::IComponentHandler* ControllerComponentHandler() override { return ComponentHandler().Get(); }
  bool ResizeHostView(int width, int height) override;
  // A view opens the editor in the host's window; false when another view has
  // it open or the editor could not be opened.
  bool OpenEditorInView(IPlugVST3View& view, void* parent);
  void CloseEditorOfView(IPlugVST3View& view) noexcept;
  // A view's frame changed: a frame may offer the host's run loop (Linux).
  void ViewFrameChanged(IPlugVST3View& view, vst3::IPlugFrame* frame) noexcept;
  void ForgetView(IPlugVST3View& view) noexcept;
  // The host context the editor keeps: the controller's component handler and
  // its current view.
  void HandOverHostContext();
  IPlugVST3View* mEditorView = nullptr;   // the view that has the editor open
  IPlugVST3View* mCurrentView = nullptr;  // the view last made or attached
  IPlugVST3View* mRunLoopView = nullptr;  // the view whose frame gave the timer its run loop

  // The editor timer ticks on the host's run loop while the component is initialised.
  RunLoopTimer mRunLoopTimer{GetEditorTimer()};
#if defined(_WIN32)
  // Or, with no run loop (every Windows host), on the UI thread's own timer.
  WindowsUiTimer mSystemTimer{GetEditorTimer()};
#endif
  std::vector<Bus> mBuses;
  std::vector<uint8_t> mBusActive;
  // The host hands its handler over on its UI thread, but a host may also let
  // go of it on another thread while the editor timer still tells it of
  // corrected values: every use takes its own reference under this lock.
  vst3::Owned<vst3::IComponentHandler> ComponentHandler() const;
  mutable std::mutex mComponentHandlerMutex;
  vst3::Owned<vst3::IComponentHandler> mComponentHandler;
  std::unique_ptr<std::atomic<double>[]> mControllerValues;
  // Audio thread: the offset of each parameter's change in the current block, -1 for none.
  std::vector<int32_t> mBlockOffsets;
  std::atomic<bool> mBypassed{false};
  std::atomic<bool> mInitialized{false};
  std::atomic<bool> mActive{false};
  std::atomic<bool> mProcessingSetUp{false};
  std::atomic<int32_t> mMaxBlock{0};
  // The plug-in renders into these (double, one per output channel); the
  // wrapper then hands the host its 32-bit samples.
  std::vector<std::vector<double>> mScratch;
  std::vector<double*> mScratchPointers;
};

} // namespace ostrilon
