/*
 * Runs the editor relay from end to end: commands go in through a pipe as one JSON object per
 * line, and its events come back the same way. RunRelay feeds it a whole input and gathers the
 * exit status, the events and the error text into a RelayRun. A command that is carried out is
 * answered by a done event with its seq, after the events it caused, so Between can cut out the
 * part that belongs to one command. A line that cannot be accepted gets an error event instead. As
 * the input is fixed beforehand, the tests name view numbers in advance and count on the first
 * open making view 1.
 */
#include "host/relay/editor_relay.h"
#include "host/relay/relay_channel.h"

#include "tests/support/scoped_data_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace ostrilon {
namespace {

using Json = nlohmann::json;

// What one run left behind. The status starts at -1, which is neither the 0 of a clean end nor the
// 2 of refused options.
struct RelayRun
{
  int mStatus = -1;
  std::vector<Json> mEvents;
  std::string mErrors;

  // The events from the one after done(seq) of after up to done(seq) of upTo.
  std::vector<Json> Between(int64_t after, int64_t upTo) const
  {
    std::vector<Json> events;
    // A negative seq stands for the start of the output, where no done has come yet.
    bool inside = after < 0;
    for (const Json& event : mEvents)
    {
      // The end is tested before an event is stored and the start after it, so neither of the two
      // done events is part of the result. If the end never comes, the test fails and gets what
      // was collected so far.
      if (event["event"] == "done" && event["seq"] == upTo)
        return events;
      if (inside)
        events.push_back(event);
      if (event["event"] == "done" && event["seq"] == after)
        inside = true;
    }
    ADD_FAILURE() << "no done for " << upTo;
    return events;
  }

  // An error event with the same seq does not count as an answer here. The result refers into
  // mEvents, so the RelayRun must outlive it.
  const Json& Done(int64_t seq) const
  {
    for (const Json& event : mEvents)
      if (event["event"] == "done" && event["seq"] == seq)
        return event;
    // Static, so that the reference returned after a failed search stays valid.
    static const Json none;
    ADD_FAILURE() << "no done for " << seq;
    return none;
  }

  std::vector<std::string> Names(const std::vector<Json>& events) const
  {
    std::vector<std::string> names;
    for (const Json& event : events)
      names.push_back(event["event"]);
    return names;
  }
};

// Runs the relay on the given input (written whole, then closed) and parses
// everything it wrote.
RelayRun RunRelay(const std::string& input, std::vector<std::string> options = {})
{
  test::ScopedDataHome home;
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // A pipe holds a limited amount and write blocks when it is full. Writing from a second thread
  // lets the relay read meanwhile; writing a very long line first and running the relay afterwards
  // would hang.
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size())
    {
      const ssize_t wrote = write(fds[1], input.data() + done, input.size() - done);
      if (wrote <= 0)
        break;
      // write may take only part of the data, so the loop goes on from where it stopped.
      done += static_cast<size_t>(wrote);
    }
    // Closing the write end is what gives the relay its end of input; without it a run that has no
    // quit command would wait forever.
    close(fds[1]);
  });
  std::vector<std::string> args{"editor"};
  args.insert(args.end(), options.begin(), options.end());
  std::ostringstream out;
  std::ostringstream err;
  RelayRun run;
  run.mStatus = RunEditorRelay(args, fds[0], out, err);
  // The join comes before the read end is closed, because writing to a pipe without a reader
  // raises SIGPIPE. When options are refused the input may go unread, so it must be short enough
  // to fit the pipe's buffer.
  writer.join();
  close(fds[0]);
  run.mErrors = err.str();
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line))
  {
    // With exceptions turned off, a line that is not JSON parses to a discarded value. That is no
    // object, so the test reports the line instead of being thrown out of the loop.
    const Json event = Json::parse(line, nullptr, false);
    EXPECT_TRUE(event.is_object()) << "not an event: " << line;
    run.mEvents.push_back(event);
  }
  return run;
}

// dump without an indent writes no line breaks and escapes those inside strings, so each command
// stays on one line.
std::string Lines(const std::vector<Json>& commands)
{
  std::string text;
  for (const Json& command : commands)
    text += command.dump() + "\n";
  return text;
}

TEST(EditorRelay, EachCommandIsAnsweredAfterTheEventsItCaused)
{
  const RelayRun run = RunRelay(Lines({
    {{"seq", 5}, {"cmd", "open"}},
    {{"seq", 6}, {"cmd", "created"}, {"view", 1}},
    {{"seq", 7}, {"cmd", "navigation-starting"}, {"view", 1}, {"uri", "about:blank"}},
    {{"seq", 8}, {"cmd", "navigation-completed"}, {"view", 1}, {"success", true}},
    {{"seq", 9}, {"cmd", "tick"}, {"count", 2}},
    {{"seq", 10}, {"cmd", "quit"}},
  }));
  EXPECT_EQ(run.mStatus, 0);
  // The first open asks the host for the editor's size, then creates the web view.
  EXPECT_EQ(run.Names(run.Between(-1, 5)), (std::vector<std::string>{"resize-request", "create"}));
  EXPECT_EQ(run.Names(run.Between(5, 6)), (std::vector<std::string>{"visible", "settings", "document-script",
                                                                    "document-script", "document-script", "bounds",
                                                                    "load"}));
  // The indices below follow the order of names just checked: 2 is the first document script, 5
  // the bounds and 6 the load.
  const std::vector<Json> created = run.Between(5, 6);
  EXPECT_EQ(created[2]["script"], "function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};");
  EXPECT_EQ(created[5]["right"], 800);
  EXPECT_EQ(created[5]["bottom"], 656);
  EXPECT_NE(created[6]["html"].get<std::string>().find("<html"), std::string::npos);
  EXPECT_EQ(run.Done(7)["allow"], true);
  EXPECT_TRUE(run.Between(6, 7).empty());
  // The finished document load brings the snapshot and the start-up calls.
  const std::vector<Json> snapshot = run.Between(7, 8);
  // The last call sets 353, and 354 is refused as a parameter id in the malformed-line test, so
  // the snapshot reaches the last parameter.
  ASSERT_GT(snapshot.size(), 354u);
  EXPECT_TRUE(std::all_of(snapshot.begin(), snapshot.end(), [](const Json& e) { return e["event"] == "evaluate"; }));
  EXPECT_EQ(snapshot.back()["script"], "SPVFD(353, 0.000000)");
  // Two timer passes: one sequencer message each (and the values the first
  // pass finds marked).
  const std::vector<Json> passes = run.Between(8, 9);
  // rfind with position 0 matches only at the start of the script. The tick asked for a count of
  // 2, hence two such messages.
  EXPECT_EQ(std::count_if(passes.begin(), passes.end(),
                          [](const Json& e) { return e["script"].get<std::string>().rfind("SAMFD(-1,", 0) == 0; }),
            2);
  EXPECT_EQ(run.Names(run.Between(9, 10)), (std::vector<std::string>{"close"}));
  // quit closes the editor first and is answered last.
  EXPECT_EQ(run.mEvents.back()["event"], "done");
}

TEST(EditorRelay, MalformedLinesAreAnsweredWithAnErrorAndChangeNothing)
{
  struct Case
  {
    const char* mLine;
    Json mSeq;
  };
  // The second member is the seq expected in the error: the command's own when it is an integer,
  // otherwise null, as for a missing seq, the string "1" or 1.5. Some cases are half valid, such
  // as tempo 90 with a wrong playing, or a value together with a plain value. They show that a
  // command is checked whole before any of it takes effect.
  const std::vector<Case> cases = {
    {"", nullptr},
    {"not json", nullptr},
    {"[1,2]", nullptr},
    {R"({"cmd":"ping"})", nullptr},
    {R"({"seq":"1","cmd":"ping"})", nullptr},
    {R"({"seq":1.5,"cmd":"ping"})", nullptr},
    {R"({"seq":11})", 11},
    {R"({"seq":12,"cmd":"fly"})", 12},
    {R"({"seq":13,"cmd":"tick","count":0})", 13},
    {R"({"seq":14,"cmd":"tick","count":1.5})", 14},
    {R"({"seq":15,"cmd":"param","id":354,"value":0.5})", 15},
    {R"({"seq":16,"cmd":"param","id":0,"value":2})", 16},
    {R"({"seq":17,"cmd":"param","id":0})", 17},
    {R"({"seq":18,"cmd":"param","id":0,"value":0.5,"plain":3})", 18},
    {R"({"seq":19,"cmd":"param","name":"Nope","plain":1})", 19},
    {R"({"seq":20,"cmd":"midi","data":[144,60]})", 20},
    {R"({"seq":21,"cmd":"midi","data":[256,60,1]})", 21},
    {R"({"seq":22,"cmd":"transport","tempo":90,"playing":"yes"})", 22},
    {R"({"seq":23,"cmd":"transport","tempo":0})", 23},
    {R"({"seq":24,"cmd":"restore-state","state":"***"})", 24},
    {R"({"seq":25,"cmd":"render","blocks":1,"samples":5})", 25},
    {R"({"seq":26,"cmd":"message","view":1})", 26},
    {R"({"seq":27,"cmd":"created","view":0})", 27},
    {R"({"seq":28,"cmd":"host-key","down":true})", 28},
  };
  std::string input;
  for (const Case& c : cases)
    input += std::string(c.mLine) + "\n";
  // Without further fields these two commands only report, so they can read the state after all
  // the bad lines.
  input += R"({"seq":100,"cmd":"transport"})" "\n" R"({"seq":101,"cmd":"params"})" "\n";
  const RelayRun run = RunRelay(input);
  EXPECT_EQ(run.mStatus, 0);
  // One event per line and no more, which lets the loop below match events to cases by index.
  ASSERT_EQ(run.mEvents.size(), cases.size() + 2);
  for (size_t i = 0; i < cases.size(); ++i)
  {
    EXPECT_EQ(run.mEvents[i]["event"], "error") << cases[i].mLine;
    EXPECT_EQ(run.mEvents[i]["seq"], cases[i].mSeq) << cases[i].mLine;
    EXPECT_FALSE(run.mEvents[i]["message"].get<std::string>().empty());
  }
  // Nothing moved: the transport and parameter 0 are as they started.
  EXPECT_EQ(run.Done(100)["tempo"], 120.0);
  EXPECT_EQ(run.Done(100)["playing"], false);
  EXPECT_EQ(run.Done(101)["params"][0]["plain"], 16.0);
}

TEST(EditorRelay, ALineTooLongForACommandIsAnsweredWithAnErrorAndTheNextLineStillCounts)
{
  // A command padded past the cap, then a command; the long line is never
  // kept whole, let alone carried out.
  const std::string input = R"({"seq":1,"cmd":"ping","pad":")" + std::string(RelayLineReader::kMaxLineBytes, 'x') +
                            "\"}\n" R"({"seq":2,"cmd":"ping"})" "\n";
  // The padding alone is as long as the cap, so the line exceeds it although it would be a valid
  // ping.
  const RelayRun run = RunRelay(input);
  EXPECT_EQ(run.mStatus, 0);
  ASSERT_EQ(run.mEvents.size(), 2u);
  EXPECT_EQ(run.mEvents[0]["event"], "error");
  // The seq of 1 is not echoed, since the line is given up before it is parsed.
  EXPECT_EQ(run.mEvents[0]["seq"], nullptr);
  EXPECT_EQ(run.mEvents[1]["event"], "done");
  EXPECT_EQ(run.mEvents[1]["seq"], 2);
}

TEST(EditorRelay, CloseSaysWhetherAnEditorWasOpen)
{
  const RelayRun run = RunRelay(R"({"seq":1,"cmd":"close"})" "\n" R"({"seq":2,"cmd":"open"})" "\n"
                                R"({"seq":3,"cmd":"close"})" "\n");
  // Closing with nothing open is a valid command with a negative result, so it gets a done and not
  // an error.
  EXPECT_EQ(run.Done(1)["ok"], false);
  EXPECT_EQ(run.Done(2)["ok"], true);
  EXPECT_EQ(run.Done(3)["ok"], true);
}

TEST(EditorRelay, PageEventsForAViewThatIsGoneAreNotDelivered)
{
  // View 3 was never made. View 1 is asked for by the open, but its created line arrives only
  // after the close, as can happen when a web view is created asynchronously.
  const RelayRun run = RunRelay(Lines({
    {{"seq", 1}, {"cmd", "message"}, {"view", 3}, {"json", R"({"msg":"JSREADY"})"}},
    {{"seq", 2}, {"cmd", "open"}},
    {{"seq", 3}, {"cmd", "close"}},
    {{"seq", 4}, {"cmd", "created"}, {"view", 1}},
    {{"seq", 5}, {"cmd", "navigation-starting"}, {"view", 1}, {"uri", "https://example.org/"}},
  }));
  EXPECT_EQ(run.Done(1)["delivered"], false);
  // The creation finished after the editor closed: the web view it made is
  // closed at once, and nothing is set up or loaded in it.
  EXPECT_EQ(run.Done(4)["ok"], true);
  EXPECT_EQ(run.Names(run.Between(3, 4)), (std::vector<std::string>{"close"}));
  EXPECT_EQ(run.Done(5)["delivered"], false);
  // A navigation in a view that is gone is also denied, whereas about:blank in a live view was
  // allowed.
  EXPECT_EQ(run.Done(5)["allow"], false);
}

TEST(EditorRelay, RendersWithTheTransportAndReportsTheOutputMidi)
{
  // At tempo 120 a quarter note lasts half a second. The 24000 samples move the position by 1.0
  // quarter, which means 48000 samples a second, and a sixteenth is 24000 / 4 = 6000 samples.
  const RelayRun run = RunRelay(Lines({
    {{"seq", 1}, {"cmd", "transport"}, {"playing", true}, {"tempo", 120}, {"position", 0}},
    {{"seq", 2}, {"cmd", "render"}, {"samples", 24000}},
    {{"seq", 3}, {"cmd", "save-state"}},
    {{"seq", 4}, {"cmd", "param"}, {"name", "Steps 0"}, {"plain", 5}},
    {{"seq", 5}, {"cmd", "render"}},
  }));
  const std::vector<Json> midi = run.Between(1, 2);
  // Lane 0 plays sixteenths of note 100: four note-ons in a quarter note.
  std::vector<int64_t> onsets;
  // 0x90 is a note-on on the first MIDI channel; other messages and events in the range are passed
  // over.
  for (const Json& event : midi)
    if (event["event"] == "midi-out" && event["data"][0] == 0x90)
      onsets.push_back(event["sample"]);
  // The rendered range leaves out its end: an onset at sample 24000 would belong to the next
  // render.
  EXPECT_EQ(onsets, (std::vector<int64_t>{0, 6000, 12000, 18000}));
  EXPECT_EQ(run.Done(2)["to"], 24000);
  EXPECT_DOUBLE_EQ(run.Done(2)["position"].get<double>(), 1.0);
  EXPECT_EQ(run.Done(3)["ok"], true);
  // The parameter was given by name, and the answer tells which id it was resolved to.
  EXPECT_EQ(run.Done(4)["id"], 0);
}

TEST(EditorRelay, SavedStateRestoresAndAStreamThatIsNoStateIsRefused)
{
  RelayRun saved = RunRelay(Lines({
    {{"seq", 1}, {"cmd", "param"}, {"name", "Msg. Num. 0"}, {"plain", 42}},
    {{"seq", 2}, {"cmd", "render"}},
    {{"seq", 3}, {"cmd", "save-state"}},
  }));
  const std::string state = saved.Done(3)["state"];
  // This is a fresh run, so the 42 read back below can only have come from the saved state. The
  // first state is answered with a done whose ok is false, unlike "***" in the malformed-line
  // test, which gets an error.
  const RelayRun restored = RunRelay(Lines({
    {{"seq", 1}, {"cmd", "restore-state"}, {"state", "AAAAAA=="}},
    {{"seq", 2}, {"cmd", "restore-state"}, {"state", state}},
    {{"seq", 3}, {"cmd", "params"}},
  }));
  EXPECT_EQ(restored.Done(1)["ok"], false);
  EXPECT_EQ(restored.Done(2)["ok"], true);
  // Index 6 is the place of "Msg. Num. 0" in the parameter list.
  EXPECT_EQ(restored.Done(3)["params"][6]["plain"], 42.0);
}

TEST(EditorRelay, EndOfInputEndsCleanlyAndALastLineWithoutItsBreakCounts)
{
  // The ping has no line break after it, so what is left in the buffer at the end of input must
  // still be handled as a line.
  const RelayRun run = RunRelay(R"({"seq":1,"cmd":"open"})" "\n" R"({"seq":2,"cmd":"ping"})");
  EXPECT_EQ(run.mStatus, 0);
  EXPECT_EQ(run.Done(2)["event"], "done");
  // The open editor is closed on the way out.
  EXPECT_EQ(run.mEvents.back()["event"], "done");
}

TEST(EditorRelay, BadOptionsAreRefusedBeforeAnythingRuns)
{
  // In order: a scale out of range, a missing value, a loop that ends before it starts, an unknown
  // option, a repeated flag, the bad scale in its other spelling, a value given to a flag, and one
  // option given twice in both spellings.
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
         {"--scale", "9"}, {"--tempo"}, {"--loop", "4,2"}, {"--fly"}, {"--play", "--play"}, {"--scale=9"},
         {"--play=1"}, {"--tempo=90", "--tempo", "90"}})
  {
    const RelayRun run = RunRelay(R"({"seq":1,"cmd":"ping"})" "\n", options);
    EXPECT_EQ(run.mStatus, 2) << options[0];
    // The ping stays unanswered, because the options are checked before any command is carried
    // out.
    EXPECT_TRUE(run.mEvents.empty());
    EXPECT_NE(run.mErrors.find("ostrilon-host editor:"), std::string::npos);
  }
}

TEST(EditorRelay, AValueMayFollowItsOptionAfterAnEqualsSign)
{
  // The host name contains a space, so the value has to be taken whole up to the end of the
  // argument.
  const RelayRun run = RunRelay(R"({"seq":1,"cmd":"ping"})" "\n", {"--tempo=90", "--loop=0,4", "--host=Ableton Live"});
  EXPECT_EQ(run.mStatus, 0) << run.mErrors;
  EXPECT_EQ(run.Done(1)["event"], "done");
}

TEST(EditorRelay, TheFirstOpenAtAWindowScaleOf1Point5AsksForTheScaledSize)
{
  const RelayRun run = RunRelay(Lines({
    {{"seq", 1}, {"cmd", "open"}},
    {{"seq", 2}, {"cmd", "created"}, {"view", 1}},
  }), {"--scale", "1.5"});
  const std::vector<Json> opened = run.Between(-1, 1);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened[0]["event"], "resize-request");
  // The size at scale 1 is 800 by 656, as the first test's bounds show, and 1.5 times that is 1200
  // by 984.
  EXPECT_EQ(opened[0]["width"], 1200);
  EXPECT_EQ(opened[0]["height"], 984);
  for (const Json& event : run.Between(1, 2))
  {
    if (event["event"] == "bounds")
    {
      EXPECT_EQ(event["right"], 1200);
    }
  }
}

} // namespace
} // namespace ostrilon
