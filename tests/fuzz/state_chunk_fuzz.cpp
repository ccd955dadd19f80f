// The host's saved state under any input: the bytes of the stream a VST 3
// host hands to the component's restore, framing included (the state chunk
// with its length word, then the bypass word), given to an instance that is
// playing with values of its own, and then to its edit controller, which must
// show every parameter's value afterwards. A restore that cannot use the state changes
// no parameter; any other leaves every parameter finite, inside its range and
// coupled, an engine that agrees with a fresh instance restored from the
// result, and a state that restores to itself. The notes that sounded before
// are released as the host goes on playing and stops, and a restore writes no
// file at all.

#include "host/hosting/memory_stream.h"
#include "tests/fuzz/file_sandbox.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <vector>

using namespace ostrilon;

namespace {

// Values of its own, so that a restore that changes nothing can be told from
// one that restores defaults: a shorter lane 0, a second lane on its channel.
void GiveValuesOfItsOwn(HeadlessHost& host)
{
  host.SetParameterPlain(LaneParam(0, kLaneBeats), 5);
  host.SetParameterPlain(LaneParam(0, kLaneSteps), 8);
  host.SetParameterPlain(LaneParam(0, kLaneShift), 3);
  host.SetParameterPlain(LaneParam(1, kLaneSeqOn), 1);
  host.SetParameterPlain(LaneParam(1, kLaneChannel), 1);
  host.SetParameterPlain(LaneParam(1, kLaneMsgNum), 60);
  host.SetParameterPlain(kSoloStart + 2, 1);
  host.SetParameterPlain(kTransposeStart + 1, -5);
}

void Play(HeadlessHost& host, int blocks)
{
  for (int block = 0; block < blocks; ++block)
    host.ProcessBlock();
  fuzz::Expect(host.Ledger().Violations(), "while playing");
  fuzz::ExpectLedgerMatchesSoundingNotes(host, "while playing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  fuzz::FileSandbox& sandbox = fuzz::FileSandbox::Get();
  sandbox.Empty();
  std::unique_ptr<HeadlessHost> host = fuzz::CreatePlayingPlugin();
  VaskorOstrilon& plugin = fuzz::PluginOf(*host);
  GiveValuesOfItsOwn(*host);
  Play(*host, 10);

  const std::vector<double> before = fuzz::ParameterValues(plugin);
  // The host hands the same stream to the component and then to the edit controller.
  Owned<MemoryStream> stream = MakeMemoryStream(std::vector<uint8_t>(bytes, bytes + size));
  host->Component().setState(stream.Get());
  Owned<MemoryStream> controllerStream = MakeMemoryStream(std::vector<uint8_t>(bytes, bytes + size));
  host->Controller().setComponentState(controllerStream.Get());
  const bool restored = plugin.mStateRestored.load();
  for (int index = 0; index < kParamCount; ++index)
    fuzz::Expect(host->Controller().getParamNormalized(static_cast<vst3::ParamID>(index)) ==
                   plugin.GetParam(index)->GetNormalized(),
                 "the edit controller shows another value of \"" + plugin.GetParam(index)->GetName() + "\"");
  if (!restored)
    fuzz::ExpectSameValues(before, plugin, "by a restore that could not use its state");
  fuzz::Expect(fuzz::ParameterBreaches(plugin), "after the restore");

  Play(*host, 10);
  // A restore that changed nothing leaves an instance whose engine the
  // host-parameter target already holds to account; only a restore that
  // took effect earns the (costly) comparison with a fresh instance.
  if (restored)
    fuzz::ExpectSettledInstance(*host, "after the restore", true);
  else
    fuzz::ExpectStoppedInstance(*host, "after the restore");
  fuzz::Expect(sandbox.FilesOutsidePresets(), "by the restore");
  return 0;
}
