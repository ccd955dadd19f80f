// MIDI learn between the audio thread, which captures notes from the input,
// and the UI thread, which arms, cancels and takes learned notes on its pump:
// no learned note goes to a lane other than the one armed for it, and no
// arm learns twice.

#include "tests/plugin/editor_session_support.h"

#include <atomic>
#include <map>
#include <thread>

using namespace ostrilon;
using namespace ostrilon::test;

namespace {

TEST(MidiLearnConcurrency, ArmCancelCaptureAndTakeNeverMixLanesOrLearnTwice)
{
  ScopedDataHome home;
  EditorSession session;
  session.OpenAndLoad();
  session.DropCalls();
  VaskorOstrilon& plugin = session.Plugin();

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    uint8_t note = 0;
    while (!stop.load())
    {
      plugin.HandleMidiInput({0, static_cast<uint8_t>(0x90 | note % 16), note, 100});
      plugin.HandleMidiInput({0, 0x80, note, 0});
      note = static_cast<uint8_t>((note + 7) % 128);
    }
  });

  std::map<int, int> armedLane; // request id → lane armed (-1: cancel)
  std::map<int, int> learnedCount;
  int learned = 0;
  for (int request = 1; request <= 1500; ++request)
  {
    const int lane = request % 7 == 0 ? -1 : request * 5 % kLaneCount;
    armedLane[request] = lane;
    session.Request(14, "{\"lane\":" + std::to_string(lane) + ",\"request\":" + std::to_string(request) + "}");
    if (request % 3 == 0)
      plugin.CancelMidiLearn(); // a state restore on another path
    else
    {
      // Give the audio thread a chance to capture before the pump runs; the
      // first arm waits for as long as it takes, so that at least one learn
      // completes however the threads are scheduled.
      const bool untilLearned = learned == 0 && lane >= 0;
      for (int wait = 0; (untilLearned || wait < 20000) && static_cast<uint32_t>(plugin.mMidiLearn.load()) <= 16;
           ++wait)
        std::this_thread::yield();
    }
    session.Tick();
    for (const PageCall& call : session.TakeCalls())
    {
      if (call.Id() != "midi-learn" || call.mJson["status"] != "learned")
        continue;
      const int id = call.mJson["request"];
      ++learned;
      EXPECT_EQ(call.mJson["lane"], armedLane[id]) << "request " << id;
      EXPECT_EQ(++learnedCount[id], 1) << "request " << id << " learned twice";
      const int note = call.mJson["note"];
      EXPECT_EQ(plugin.GetParam(armedLane[id] * kLaneStride + kLaneMsgNum)->Value(), note);
    }
  }
  stop.store(true);
  audio.join();
  EXPECT_GT(learned, 0) << "the audio thread never completed a learn";
}

} // namespace
