// The AAX wrapper around the plug-in object, driven directly: what an
// instance's initialisation and render calls do to the plug-in.
#include "aax/create_aax_effect_parameters.h"
#include "aax/noise_floor.h"
#include "framework/wrappers/aax/aax_render_context.h"
#include "plugin/vaskor_ostrilon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ostrilon {
namespace {

// A host controller that reports a sample rate the test can set and keeps the last packet posted
// to it.
class Controller final : public AAX_IController
{
public:
  AAX_Result QueryInterface(uint32_t, void** object) override
  {
    *object = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
  }
  // The count is constant because the object lives on the test's stack and must not be deleted by
  // a release.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  AAX_Result GetSampleRate(float* sampleRate) const override
  {
    *sampleRate = mSampleRate;
    return AAX_SUCCESS;
  }
  AAX_Result PostPacket(AAX_CFieldIndex field, const void* payload, uint32_t size) override
  {
    mField = field;
    // Copies the bytes, so the test can read them after the caller's payload is gone.
    mPacket.assign(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + size);
    return AAX_SUCCESS;
  }

  float mSampleRate = 44100.0f;
  AAX_CFieldIndex mField = -1;
  std::vector<uint8_t> mPacket;
};

struct Instance
{
  Instance() : mParameters(CreateAaxEffectParameters()) {}
  // The instance is given back through its interface, and only if creation succeeded.
  ~Instance()
  {
    if (mParameters)
      mParameters->Release();
  }
  // Needs a created instance, so the tests assert mParameters first. A wrong type throws
  // std::bad_cast instead of yielding a bad reference.
  VaskorOstrilon& Plugin() { return dynamic_cast<VaskorOstrilon&>(*mParameters); }

  AAX_IEffectParameters* mParameters;
};

TEST(IPlugAAX, InitialisationIdentifiesProToolsAndPostsThePluginObject)
{
  Instance instance;
  ASSERT_NE(instance.mParameters, nullptr);
  Controller controller;
  ASSERT_EQ(instance.mParameters->Initialize(&controller), AAX_SUCCESS);

  VaskorOstrilon& plugin = instance.Plugin();
  EXPECT_EQ(plugin.GetHostName(), "Pro Tools");
  EXPECT_EQ(plugin.GetSampleRate(), 44100.0);
  EXPECT_EQ(plugin.GetConfig().mChannelIO, "1-1");
  EXPECT_EQ(controller.mField, AAX_FIELD_INDEX(mPluginObject));
  IPlugAAX* posted = nullptr;
  // The packet carries a pointer to the plug-in, not the object itself. It is read with memcpy
  // because a byte buffer must not be read through a pointer of another type.
  ASSERT_EQ(controller.mPacket.size(), sizeof posted);
  std::memcpy(&posted, controller.mPacket.data(), sizeof posted);
  // The address must be that of the IPlugAAX part, which can differ from the address of the whole
  // object; the render context below holds the same pointer type.
  EXPECT_EQ(posted, static_cast<IPlugAAX*>(&plugin));
}

TEST(IPlugAAX, InitialisationWithoutAUsableControllerIsRefused)
{
  Instance instance;
  ASSERT_NE(instance.mParameters, nullptr);
  EXPECT_EQ(instance.mParameters->Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
  // NaN is listed because it compares false with everything: a test for rate <= 0 alone would let
  // it through.
  for (float rate : {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN()})
  {
    Controller controller;
    controller.mSampleRate = rate;
    EXPECT_EQ(instance.mParameters->Initialize(&controller), AAX_ERROR_INVALID_ARGUMENT) << rate;
    EXPECT_TRUE(controller.mPacket.empty());
  }
}

// A block longer than any before sets processing up for its length, inside the
// render call, before the block is rendered.
TEST(IPlugAAX, ABlockLongerThanTheSetUpIsRenderedWithoutSettingUpAgain)
{
  Instance instance;
  ASSERT_NE(instance.mParameters, nullptr);
  Controller controller;
  ASSERT_EQ(instance.mParameters->Initialize(&controller), AAX_SUCCESS);
  VaskorOstrilon& plugin = instance.Plugin();
  const int before = plugin.GetBlockSize();
  EXPECT_EQ(before, IPlugAAX::kMaxBlockSize) << "set up for the longest native buffer";

  const int32_t frames = before * 4;
  std::vector<float> input(static_cast<size_t>(frames), 0.0f);
  // Starts at 1.0, far above the noise floor's peak, so a sample that rendering leaves unwritten
  // fails the loop below. The input is silent, so only the noise floor may remain.
  std::vector<float> output(static_cast<size_t>(frames), 1.0f);
  float* inputs[] = {input.data()};
  float* outputs[] = {output.data()};
  IPlugAAX* object = &plugin;
  AaxRenderContext context{};
  context.mAudioInputs = inputs;
  context.mAudioOutputs = outputs;
  context.mNumSamples = &frames;
  context.mPluginObject = &object;
  void* const instances[] = {&context};
  // The instances are a begin and end pair, here a range of one.
  IPlugAAX::AlgorithmProcessFunction(instances, instances + 1);

  EXPECT_EQ(plugin.GetBlockSize(), before) << "nothing is set up on the audio thread";
  // Every sample of the long block carries the noise floor.
  for (float sample : output)
    ASSERT_LE(std::fabs(sample), static_cast<float>(NoiseFloor::kPeak));
  EXPECT_NE(output.back(), 1.0f);
}

} // namespace
} // namespace ostrilon
