#pragma once

#include "framework/wrappers/aax/aax_effect_parameters.h"
#include "framework/wrappers/aax/aax_render_context.h"
#include "framework/core/instance_info.h"
#include "framework/wrappers/iplug_api_base.h"
#include "framework/core/iplug_processor.h"
#include "framework/core/realtime.h"

#include <vector>

namespace ostrilon {

class AAX_CEffectGUI_IPLUG;

// The AAX format wrapper: the plug-in object is the instance's effect
// parameters; the framework's render procedure finds it in each render context
// and turns the context (transport, MIDI nodes, float audio) into the
// framework's processing operations.
class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters
{
public:
  IPlugAAX(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugAAX() override;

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
  // The host's idle call drives the editor timer: each wake-up is one wake-up
  // period of the timer's clock. The AAX host owns its main thread's periodic
  // calls and makes this one whether a GUI exists or not, as the plug-in's
  // UI work (link groups among them) needs; the framework starts no timer of
  // its own beside it, which would run that work twice as often.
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
  bool ResizeHostView(int width, int height) override;
  AAX_CEffectGUI_IPLUG* mEditorGui = nullptr;

  // Float-to-double conversion buffers for the block size.
  void SizeConversionBuffers();
  // The state chunk as WriteStateChunk makes it; false when there is none.
  bool MakeStateChunk(ByteBuffer& chunk);

  AAX_IController* mController = nullptr;
  std::vector<std::vector<double>> mInputs;
  std::vector<std::vector<double>> mOutputs;
  std::vector<double*> mInputPointers;
  std::vector<double*> mOutputPointers;
};

} // namespace ostrilon
