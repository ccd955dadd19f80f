#pragma once

#include "framework/instance_info.h"
#include "framework/iplug_api_base.h"
#include "framework/iplug_processor.h"
#include "framework/realtime.h"
#include "framework/single_component_effect.h"

#include <memory>

namespace ostrilon {

// The VST 3 format wrapper: turns the host's component, processor and
// controller calls into the framework's operations on the plug-in.
class IPlugVST3 : public IPlugAPIBase, public IPlugProcessor, public SingleComponentEffect
{
public:
  IPlugVST3(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugVST3() override;

  // IComponent
  tresult Initialize(const char* hostName) override;
  tresult Terminate() override;
  int32_t GetBusCount(MediaType type, BusDirection direction) override;
  tresult GetBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& info) override;
  tresult SetActive(bool state) override;
  // The plug-in's state chunk followed by the bypass word. A restore reports
  // kResultFalse when the stream holds no usable state or no bypass word.
  tresult GetState(HostStream& state) override;
  tresult SetState(HostStream& state) override;

  // IAudioProcessor
  tresult SetupProcessing(const ProcessSetup& setup) override;
  tresult SetProcessing(bool state) override;
  // One block: the block's parameter changes (the last point of each), then
  // the MIDI input in arrival order, then RenderBlock, then the output MIDI to
  // the host's event list.
  tresult Process(ProcessData& data) OSTRILON_NONBLOCKING override;

  // IEditController
  int32_t GetParameterCount() override;
  tresult GetParameterInfo(int32_t index, ParameterInfo& info) override;
  double GetParamNormalized(int32_t id) override;
  tresult SetParamNormalized(int32_t id, double value) override;
  double NormalizedParamToPlain(int32_t id, double normalized) override;
  double PlainParamToNormalized(int32_t id, double plain) override;
  tresult SetComponentHandler(IComponentHandler* handler) override;
  // One object serves as component and controller: the restore has already
  // reached the parameters, so the controller takes over their values.
  tresult SetComponentState(HostStream& state) override;

  // The edit controller's copy of a parameter's normalised value. False when
  // the controller has no parameter of that id or the value is not finite.
  bool SetControllerParameter(int id, double normalized);

  bool IsBypassed() const { return mBypassed.load(); }

protected:
  void InformHostOfBeginEdit(int index) override;
  void InformHostOfParamChange(int index, double normalized) override;
  void InformHostOfEndEdit(int index) override;
  void BeforeFinalRelease() override;

private:
  void ApplyParameterChanges(const ProcessData& data) OSTRILON_NONBLOCKING;
  void MirrorAllParameters();

  IComponentHandler* mComponentHandler = nullptr;
  std::unique_ptr<std::atomic<double>[]> mControllerValues;
  std::atomic<bool> mBypassed{false};
};

} // namespace ostrilon
