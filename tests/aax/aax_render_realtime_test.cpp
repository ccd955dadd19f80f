// The AAX module's block rendering under the realtime sanitizer: the render
// procedure, the wrapper's block (transport, MIDI nodes, conversions) and the
// plug-in's rendering with its MIDI input and noise floor must not allocate,
// lock or block, also when a block is longer than any before.
#include "host/hosting/aax_headless_host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrilon {
namespace {

TEST(AaxRenderRealtime, RenderCallsWithMidiInputNeverBlock)
{
  std::string error;
  auto plugin = AaxRegisteredPlugin::Load(OSTRILON_AAX_MODULE_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  AaxHeadlessHost::Options options;
  options.mVoicesPerNote = 16;
  // Longer blocks than the instance was set up for come later.
  options.mBlockSize = 4096;
  auto host = AaxHeadlessHost::Create(*plugin, options);
  ASSERT_TRUE(host);

  // Settings reach the instance off the render call.
  const auto set = [&host](const std::string& name, double value) {
    host->SetParameterPlain(host->FindParameter(name), value);
  };
  const int modes[] = {0, 1, 2, 3, 4, 0, 1, 3};
  for (int lane = 0; lane < 8; ++lane)
  {
    const std::string number = std::to_string(lane);
    set("Seq. On " + number, 1);
    set("Mode " + number, modes[lane]);
    set("Rate " + number, 4 << (lane % 4));
    set("Beats " + number, 3 + lane);
    set("LFO  Amount " + number, 50);
  }
  set("Custom pattern 6", 1);
  set("Step mask low 6", 0x5555);
  set("Accent mask low 6", 0x0101);
  host->ProcessBlock(0);
  // Blocks grow while the instance runs, up to the longest the host renders.
  for (const int frames : {32, 256, 1024, 1500, 4096})
    host->ProcessBlock(frames);

  // Held notes arrive in the input node of a render call.
  for (int note : {60, 64, 67, 71})
    host->SendMidi(0, 0x90, static_cast<uint8_t>(note), 100);
  host->SetPlaying(true);
  host->Run(48000 * 4);
  for (int block = 0; block < 200; ++block)
  {
    const auto note = static_cast<uint8_t>(48 + block % 24);
    host->SendMidi(0, block % 3 == 0 ? 0x80 : 0x90, note, 100);
    host->SendMidi(1, 0xB0, 1, static_cast<uint8_t>(block % 128));
    host->SendMidi(2, 0xE0, 0, static_cast<uint8_t>(block % 128));
    host->ProcessBlock();
  }
  host->SetTempo(173.0);
  host->Run(48000);
  host->SetPosition(1.5); // loop back
  host->Run(48000);
  host->SetTempo(0.0); // no clock
  host->Run(4096);
  host->SetTempo(120.0);
  host->SetPlaying(false);
  host->Run(4096);

  const auto noteOns = std::count_if(host->Output().begin(), host->Output().end(),
                                     [](const TimedMidi& message) { return message.IsNoteOn(); });
  EXPECT_GT(noteOns, 100);
  EXPECT_TRUE(host->Ledger().Holds());
  EXPECT_NE(host->LastBlockAudio()[0][0], 0.0f);
}

} // namespace
} // namespace ostrilon
