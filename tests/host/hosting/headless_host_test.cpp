/*
 * Runs the real plug-in in a HeadlessHost and checks the host's own bookkeeping. The song position
 * moves only while playing and by the tempo, whereas the sample count grows with each block
 * processed. Edits made in the plug-in come back to the host as a list in the order they happened.
 */
#include "host/hosting/headless_host.h"
#include "plugin/parameter_ids.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"

#include <gtest/gtest.h>

namespace ostrilon {
namespace {

using namespace vst3;

std::unique_ptr<HeadlessHost> MakeHost(HeadlessHost::Options options = {})
{
  IPluginFactory* factory = GetPluginFactory();
  auto host = HeadlessHost::Create(*factory, options);
  // The host goes on working after this reference is given back, so a caller of MakeHost has no
  // factory to keep or release.
  factory->release();
  return host;
}

TEST(HeadlessHost, PositionFollowsTheSampleCountExactly)
{
  auto host = MakeHost();
  ASSERT_TRUE(host);
  host->SetTempo(120.0);
  host->SetPlaying(true);
  // At 120 BPM a beat is 24000 samples, so this is three beats and 100 samples.
  host->Run(24000 * 3 + 100);
  EXPECT_DOUBLE_EQ(host->Position(), 3.0 + 100.0 / 24000.0);
  host->SetTempo(60.0); // from here a beat is 48000 samples
  host->Run(48000);
  EXPECT_DOUBLE_EQ(host->Position(), 4.0 + 100.0 / 24000.0);
  host->SetPlaying(false);
  host->Run(5000);
  EXPECT_DOUBLE_EQ(host->Position(), 4.0 + 100.0 / 24000.0) << "stopped: the position stays";
  host->SetPosition(1.0);
  host->SetPlaying(true);
  // Still at 60 BPM, 12000 of 48000 samples is a quarter of a beat.
  host->Run(12000);
  EXPECT_DOUBLE_EQ(host->Position(), 1.25);
  EXPECT_EQ(host->SampleTime(), 24000 * 3 + 100 + 48000 + 5000 + 12000);
}

TEST(HeadlessHost, ABlockAskedLongerThanTheBlockSizeIsCutToIt)
{
  HeadlessHost::Options options;
  options.mBlockSize = 100;
  auto host = MakeHost(options);
  host->ProcessBlock(1000);
  EXPECT_EQ(host->SampleTime(), 100);
  host->ProcessBlock(40);
  EXPECT_EQ(host->SampleTime(), 140) << "a shorter block keeps its length";
}

TEST(HeadlessHost, RecordsTheEditsThePluginReports)
{
  auto host = MakeHost();
  auto& plugin = static_cast<VaskorOstrilon&>(host->Processor());
  // The three calls are one gesture, and each must leave one entry: begin, perform, end.
  plugin.BeginParameterEdit(kOutputLane);
  plugin.SetParameterFromEditor(kOutputLane, 0.5);
  plugin.EndParameterEdit(kOutputLane);
  ASSERT_EQ(host->Edits().size(), 3u);
  EXPECT_EQ(host->Edits()[0].mKind, HeadlessHost::Edit::kBegin);
  EXPECT_EQ(host->Edits()[1].mKind, HeadlessHost::Edit::kPerform);
  EXPECT_DOUBLE_EQ(host->Edits()[1].mValue, 0.5);
  EXPECT_EQ(host->Edits()[2].mKind, HeadlessHost::Edit::kEnd);
  EXPECT_EQ(host->Edits()[2].mId, kOutputLane);
  EXPECT_EQ(plugin.mOutputLane.load(), 8);
  EXPECT_DOUBLE_EQ(host->ParameterNormalized(kOutputLane), 0.5);
}

TEST(HeadlessHost, RefusesAFactoryWithoutAnAudioModule)
{
  CPluginFactory* empty = new CPluginFactory(PFactoryInfo{});
  std::string error;
  EXPECT_FALSE(HeadlessHost::Create(*empty, {}, &error));
  EXPECT_EQ(error, "the factory has no audio module class");
  empty->release();
}

} // namespace
} // namespace ostrilon
