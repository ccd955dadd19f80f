#pragma once

#include "framework/wrappers/aax/aax_effect_parameters.h"
#include "framework/wrappers/aax/aax_render_context.h"
#include "framework/core/instance_info.h"
#include "framework/wrappers/iplug_api_base.h"
#include "framework/core/iplug_processor.h"
#include "framework/core/realtime.h"
#if defined(_WIN32)
#include "framework/platform/windows/windows_ui_timer.h"
#endif

#include <vector>

namespace ostrilon {

class AAX_CEffectGUI_IPLUG;

// The AAX format wrapper: the plug-in object is the instance's effect
// parameters; the framework's render procedure finds it in each render context
// and turns the context (transport, MIDI nodes, float audio) into the
// framework's processing operations.
//
// The editor timer runs on the thread that creates the instance (the host's
// main thread, the UI thread) and keeps time by the monotonic clock. Two
// drivers wake it there, and the clock lets it tick at most once a period
// whichever of them calls and however irregularly:
// - on Windows the UI thread's own system timer, from construction until the
//   last reference goes, so the plug-in's UI work (link groups among it) runs
//   whether a GUI exists or not, and runs on for an editor still open after
//   the host let go of the instance;
// - the wake-up of each GUI attached to the instance, which the host makes on
//   its main thread (the only driver where Windows' timer does not exist); a
//   wake-up on any other thread wakes nothing.
// The instance's own wake-up comes on a host thread that is not the UI
// thread: it drives nothing.
class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters
{
public:
  // The framework's own interface of the object, for its GUI's query (no host
  // asks for it).
  static constexpr uint32_t kInterfaceID = 0x49506C41; // 'IPlA'

  IPlugAAX(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugAAX() override;

  // Answers kInterfaceID besides the effect parameters' interfaces.
  AAX_Result QueryInterface(uint32_t id, void** object) override;

  // AAX_IEffectParameters. Initialisation takes the sample rate from the
  // controller, identifies the host as Pro Tools, pushes every parameter to
  // the plug-in, sets up processing and posts the plug-in object to the render
  // contexts.
  AAX_Result Initialize(AAX_IController* controller) override;
  AAX_Result Uninitialize() override;
  AAX_Result GetNumberOfParameters(int32_t* count) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, std::string* id) const override;
  AAX_Result GetParameterName(AAX_CParamID id, std::string* name) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const override;
  AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override;
  AAX_Result GetParameterNormalizedFromPlain(AAX_CParamID id, double plain, double* normalized) const override;
  // The plug-in's state is the one chunk, identified by the unique plug-in ID.
  // A restore the plug-in cannot use reports AAX_ERROR_INCORRECT_CHUNK_SIZE.
  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override;
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
  // Comes on a host thread that is not the UI thread, where nothing of the
  // editor timer, the editor or the UI pump may run: it does nothing.
  AAX_Result TimerWakeup() override;

  // The render procedure the component description registers: one block for
  // each instance whose context lies between begin and end.
  static void AlgorithmProcessFunction(void* const instancesBegin[], const void* instancesEnd) OSTRILON_NONBLOCKING;
  // One block: transport, MIDI input in arrival order, RenderBlock, then the
  // output MIDI to the output node. Nothing is set up anew on the audio
  // thread: a block longer than the block size processing was set up for is
  // rendered in slices of that size, each with the transport moved on to its
  // first sample.
  void RenderAudio(const AaxRenderContext& context) OSTRILON_NONBLOCKING;

  // The block size processing is set up for at initialisation: the longest
  // buffer AAX hosts render natively.
  static constexpr int kMaxBlockSize = 1024;

  // The host reads parameter values from the parameter objects themselves;
  // there is no edit-controller copy to keep in step. True when id is a
  // parameter and the value is finite, as the VST 3 wrapper answers.
  bool SetControllerParameter(int id, double normalized) const;

protected:
  void BeforeFinalRelease() override;

private:
  // The GUIs the host makes. Each holds a reference on the plug-in; the
  // plug-in holds none back, only the link to the one that has the editor
  // open, which that GUI clears when it closes the editor.
  friend class AAX_CEffectGUI_IPLUG;
  // A GUI opens the editor in the host's window; false when another GUI has
  // it open or the editor could not be opened.
  bool OpenEditorInGui(AAX_CEffectGUI_IPLUG& gui, void* parent) noexcept;
  void CloseEditorOfGui(AAX_CEffectGUI_IPLUG& gui) noexcept;
  // A GUI's wake-up, on the host's main thread.
  void WakeEditorTimer() noexcept;
  bool ResizeHostView(int width, int height) override;
  AAX_CEffectGUI_IPLUG* mEditorGui = nullptr;

  // Float-to-double conversion buffers for the block size.
  void SizeConversionBuffers();
  // The state chunk as WriteStateChunk makes it; false when there is none.
  bool MakeStateChunk(ByteBuffer& chunk);

  AAX_IController* mController = nullptr;
#if defined(_WIN32)
  WindowsUiTimer mSystemTimer{GetEditorTimer()};
#endif
  std::vector<std::vector<double>> mInputs;
  std::vector<std::vector<double>> mOutputs;
  std::vector<double*> mInputPointers;
  std::vector<double*> mOutputPointers;
};

} // namespace ostrilon
