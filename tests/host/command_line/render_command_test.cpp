/*
 * Runs the host's commands inside the test process and compares exit status, standard output,
 * standard error and written files with exact expectations. Most tests go through RunCommand,
 * which hands the arguments and the built plug-in's factory to RunHostCommand and collects both
 * streams in a Result; the tests of plug-in choice call RunHostProgram instead. Status 0 is
 * success, 2 a mistake in the input, and 1 a failure that is not the user's mistake, such as a
 * write cut short. Files go into the shared Scratch folder, so tests use names of their own and
 * remove what an earlier run of the same test may have left.
 */
#include "host/command_line/render_command.h"
#include "host/hosting/vst3_module.h"
#include "tests/support/built_module.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#if !defined(_WIN32)
#include "tests/support/child_process.h"
#endif

namespace ostrilon {
namespace {

using namespace vst3;

// The files these tests write live in one folder of this program's own, which
// goes when the program ends: nothing is left in the temporary folder.
const std::filesystem::path& Scratch()
{
  // Made on the first call and kept for the whole program, so each test gets the same folder.
  static const std::filesystem::path folder = test::FreshTemporaryFolder("ostrilon-render-command-");
  return folder;
}

// Removes the folder once, after the last test has run. Doing this in a single test would take
// away files that others still need.
class ScratchRemoval final : public ::testing::Environment
{
public:
  void TearDown() override
  {
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // turn a finished test run into a failure.
    std::error_code ignored;
    std::filesystem::remove_all(Scratch(), ignored);
  }
};

// Registration happens while globals are initialised, before the tests run. GoogleTest owns the
// environment from then on and deletes it, so nothing here may delete it. The variable exists just
// to make the call happen.
[[maybe_unused]] ::testing::Environment* const gScratchRemoval =
  ::testing::AddGlobalTestEnvironment(new ScratchRemoval);

struct Result
{
  // -1 is none of the statuses the tests expect, so a Result that was never filled in cannot pass
  // for a success.
  int mStatus = -1;
  std::string mOut;
  std::string mErr;
};

// Nothing is printed to the real streams: what the command writes is held in the two string
// streams and copied out once it returns. Warnings and the closing summary both arrive in mErr, in
// the order they were written, while mOut holds just what was asked for, such as events, help or
// the parameter list.
Result RunCommand(std::vector<std::string> args)
{
  std::ostringstream out;
  std::ostringstream err;
  Result result;
  result.mStatus = RunHostCommand(args, test::BuiltModule().Factory(), out, err);
  result.mOut = out.str();
  result.mErr = err.str();
  return result;
}

// The newline that ends the last line does not start another, so a text of one finished line gives
// one entry, and an empty text gives none. Tests that drop the summary with pop_back rely on at
// least one line being there.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

TEST(RenderCommand, DefaultsPrintNote100EverySixthousandSamples)
{
  // At 120 BPM and 48000 Hz a beat is 24000 samples, so 16 beats are 384000 samples, or 64 steps
  // of 6000. Each step gives a note-on and a note-off one sample before the next step, hence 128
  // lines. A line is sample position, status, and two data bytes: 144 is a note-on and 128 a
  // note-off, both on the first channel.
  const Result result = RunCommand({"render", "--events"});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  const std::vector<std::string> lines = Lines(result.mOut);
  ASSERT_EQ(lines.size(), 128u);
  EXPECT_EQ(lines[0], "0 144 100 100");
  EXPECT_EQ(lines[1], "5999 128 100 0");
  EXPECT_EQ(lines[2], "6000 144 100 100");
  EXPECT_EQ(lines[127], "383999 128 100 0");
  EXPECT_EQ(result.mErr, "rendered 16 beats (384000 samples): 64 note-ons, 64 note-offs, 0 controller messages; "
                         "no MIDI file written (no --out)\n");
}

TEST(RenderCommand, SetsHoldsAndWritesAMidiFile)
{
  const std::filesystem::path path = Scratch() / "render_command_test.mid";
  std::filesystem::remove(path);
  // At 90 BPM a beat is 32000 samples, so 1.5 beats are the 48000 the summary names. Lane 0 in
  // mode 3 plays all three held notes at each of its 6 steps, 18 in all, and lane 1 in mode 4
  // sends 6 controller messages. Without --events standard output stays empty.
  const Result result = RunCommand({"render", "--beats", "1.5", "--tempo", "90", "--set", "Mode 0=3", "--set", "Seq. On 1=1",
                             "--set", "Mode 1=4", "--set", "Msg. Len.0=50", "--hold", "60,64,67", "--out",
                             test::Utf8(path)});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_TRUE(result.mOut.empty());
  // 1.5 beats at Rate 16: 6 steps; a chord of three notes each, and lane 1's controller.
  EXPECT_EQ(result.mErr, "rendered 1.5 beats (48000 samples): 18 note-ons, 18 note-offs, 6 controller messages\n");
  std::ifstream file(path, std::ios::binary);
  std::string head(4, '\0');
  file.read(head.data(), 4);
  EXPECT_EQ(head, "MThd");
}

TEST(RenderCommand, TheSlowestTempoAcceptedIsTheSlowestAMidiFileHolds)
{
  const std::filesystem::path path = Scratch() / "render_command_slowest.mid";
  std::filesystem::remove(path);
  // The tempo is the lowest that the range in the error messages allows. A short render is enough,
  // because the tempo event is written whatever the length.
  const Result result = RunCommand({"render", "--tempo", "3.57628", "--beats", "0.01", "--out", test::Utf8(path)});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // 60000000 / 3.57628 microseconds per quarter note: 16777210, just inside 24 bits.
  EXPECT_NE(bytes.find(std::string("\xFF\x51\x03\xFF\xFF\xFA", 6)), std::string::npos);
}

TEST(RenderCommand, BadInputIsNamedOnOneLineAndWritesNothing)
{
  const std::filesystem::path path = Scratch() / "bad_input.mid";
  struct Case
  {
    std::vector<std::string> mArgs;
    // nullptr leaves the message unchecked; status, empty output and the absence of a file are
    // still tested.
    const char* mMessage;
  };
  // The limits for --beats follow from 1 to 100000000 samples. At 24000 samples a beat the lowest
  // is 1 / 24000, shown as 4.16667e-05, and the highest 100000000 / 24000 = 4166.666..., shown as
  // 4166.66. The highest is cut, not rounded to 4166.67, because that number would itself be
  // refused. Changing the tempo or the sample rate moves both limits.
  const Case cases[] = {
    {{"render", "--loud"}, "ostrilon-host: unknown option '--loud' (ostrilon-host render --help lists them)\n"},
    {{"render", "--set", "Steps 0=four"}, "ostrilon-host: --set: value 'four' of 'Steps 0' is not a number\n"},
    {{"render", "--set", "Steps 0"}, "ostrilon-host: --set: expects \"NAME=VALUE\", got 'Steps 0'\n"},
    {{"render", "--tempo", "nan"}, "ostrilon-host: --tempo: 'nan' is not a number\n"},
    {{"render", "--hold", "60,x"}, "ostrilon-host: --hold: 'x' is not a note number from 0 to 127\n"},
    {{"render", "--hold", "128"}, "ostrilon-host: --hold: '128' is not a note number from 0 to 127\n"},
    {{"render", "--start"}, "ostrilon-host: --start: missing value\n"},
    // Every range is in the message.
    {{"render", "--tempo", "0"},
     "ostrilon-host: --tempo: must be from 3.57628 to 1000 BPM (a MIDI file holds no slower tempo), got 0\n"},
    {{"render", "--tempo", "1"},
     "ostrilon-host: --tempo: must be from 3.57628 to 1000 BPM (a MIDI file holds no slower tempo), got 1\n"},
    {{"render", "--tempo", "3.576"},
     "ostrilon-host: --tempo: must be from 3.57628 to 1000 BPM (a MIDI file holds no slower tempo), got 3.576\n"},
    {{"render", "--tempo", "1e308"},
     "ostrilon-host: --tempo: must be from 3.57628 to 1000 BPM (a MIDI file holds no slower tempo), got 1e308\n"},
    {{"render", "--beats", "-2"},
     "ostrilon-host: --beats: must be from 4.16667e-05 to 4166.66 at 120 BPM and 48000 Hz (1 to 100000000 "
     "samples), got -2\n"},
    {{"render", "--beats", "1e9", "--tempo", "60", "--sample-rate", "96000"},
     "ostrilon-host: --beats: must be from 1.04167e-05 to 1041.66 at 60 BPM and 96000 Hz (1 to 100000000 "
     "samples), got 1e+09\n"},
    {{"render", "--beats", "0.00001"},
     "ostrilon-host: --beats: must be from 4.16667e-05 to 4166.66 at 120 BPM and 48000 Hz (1 to 100000000 "
     "samples), got 1e-05\n"},
    {{"render", "--block", "0"}, "ostrilon-host: --block: must be a whole number from 1 to 8192, got 0\n"},
    {{"render", "--block", "2.5"}, "ostrilon-host: --block: must be a whole number from 1 to 8192, got 2.5\n"},
    {{"render", "--sample-rate", "1"},
     "ostrilon-host: --sample-rate: must be a whole number of Hz from 8000 to 384000, got 1\n"},
    {{"render", "--sample-rate", "44100.5"},
     "ostrilon-host: --sample-rate: must be a whole number of Hz from 8000 to 384000, got 44100.5\n"},
    {{"render", "--sample-rate", "768000"},
     "ostrilon-host: --sample-rate: must be a whole number of Hz from 8000 to 384000, got 768000\n"},
    {{"render", "--start", "-1e7"},
     "ostrilon-host: --start: must be from -1000000 to 1000000 quarter notes, got -1e7\n"},
    {{"render", "--start", "2e6"}, "ostrilon-host: --start: must be from -1000000 to 1000000 quarter notes, got 2e6\n"},
    {{"render", "--instances", "0"}, "ostrilon-host: --instances: must be a whole number from 1 to 1024, got 0\n"},
    // An option given twice is refused, not silently overridden.
    {{"render", "--tempo", "90", "--tempo", "100"}, "ostrilon-host: --tempo: given more than once\n"},
    {{"render", "--events", "--events"}, "ostrilon-host: --events: given more than once\n"},
    {{"render", "--set", "Steps 0=5", "--set", "Steps 0=6"},
     "ostrilon-host: --set: 'Steps 0' is set more than once (5 and 6)\n"},
    // A parameter name that is not quite right names the one likely meant.
    {{"render", "--set", "Stepz 0=4"},
     "ostrilon-host: --set: unknown parameter 'Stepz 0' (did you mean 'Steps 0'?); ostrilon-host params lists every "
     "name\n"},
    {{"render", "--set", "LFO Speed 3=2"},
     "ostrilon-host: --set: unknown parameter 'LFO Speed 3' (did you mean 'LFO  Speed 3'?); ostrilon-host params "
     "lists every name\n"},
    {{"render", "--set", "msg. len. 0=50"},
     "ostrilon-host: --set: unknown parameter 'msg. len. 0' (did you mean 'Msg. Len.0'?); ostrilon-host params "
     "lists every name\n"},
    {{"render", "--set", "Solo 0=1"},
     "ostrilon-host: --set: unknown parameter 'Solo 0': \"Solo N\" numbers the lanes 1 to 16\n"},
    {{"render", "--set", "Steps 16=4"},
     "ostrilon-host: --set: unknown parameter 'Steps 16': \"Steps N\" numbers the lanes 0 to 15\n"},
    {{"render", "--set", "Bypass=1"},
     "ostrilon-host: --set: 'Bypass' is the host's bypass switch, not a setting of the plug-in: the render never "
     "bypasses, and --set and --state cannot set it\n"},
    {{"render", "--set", "Volume=1"}, "ostrilon-host: --set: unknown parameter 'Volume'; ostrilon-host params lists "
                                      "every name\n"},
    // The plug-in is chosen before the command, not among its options.
    {{"render", "--plugin", "other.vst3"},
     "ostrilon-host: --plugin goes before the command: ostrilon-host --plugin BUNDLE.vst3 render [OPTION]...\n"},
    {{"render", "--plugin=other.vst3"},
     "ostrilon-host: --plugin goes before the command: ostrilon-host --plugin BUNDLE.vst3 render [OPTION]...\n"},
    // A value after "=" is a value as any other; an option without one takes none.
    {{"render", "--tempo=0"},
     "ostrilon-host: --tempo: must be from 3.57628 to 1000 BPM (a MIDI file holds no slower tempo), got 0\n"},
    {{"render", "--tempo="}, "ostrilon-host: --tempo: '' is not a number\n"},
    {{"render", "--tempo=90", "--tempo", "100"}, "ostrilon-host: --tempo: given more than once\n"},
    {{"render", "--events=yes"}, "ostrilon-host: --events: takes no value, got '--events=yes'\n"},
    {{"render", "--loud=1"}, "ostrilon-host: unknown option '--loud' (ostrilon-host render --help lists them)\n"},
    // Blanks around the name and the value are dropped: the name is what is wrong.
    {{"render", "--set", " Stepz 0 = 8 "},
     "ostrilon-host: --set: unknown parameter 'Stepz 0' (did you mean 'Steps 0'?); ostrilon-host params lists every "
     "name\n"},
    {{"render", "--set", " Steps 0 = eight "}, "ostrilon-host: --set: value 'eight' of 'Steps 0' is not a number\n"},
    {{"play"}, nullptr},
  };
  for (const Case& c : cases)
  {
    // A file left by the case before would make the check for a missing file fail for the wrong
    // reason.
    std::filesystem::remove(path);
    // --out goes in right after the command, before the faulty option, so each case has a valid
    // place to write to. The file staying absent then shows that the mistake was found before any
    // output was made.
    std::vector<std::string> args{c.mArgs.front(), "--out", test::Utf8(path)};
    args.insert(args.end(), c.mArgs.begin() + 1, c.mArgs.end());
    const Result result = RunCommand(args);
    // The last argument labels a failure, as it is usually the faulty one.
    EXPECT_EQ(result.mStatus, 2) << c.mArgs.back();
    if (c.mMessage)
    {
      EXPECT_EQ(result.mErr, c.mMessage);
    }
    EXPECT_TRUE(result.mOut.empty());
    EXPECT_FALSE(std::filesystem::exists(path)) << c.mArgs.back();
  }
}

// Binary mode keeps line ends as they are in the file, which the byte-for-byte comparisons need on
// Windows. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(RenderCommand, SavesTheStateDocumentAndRendersFromARestoredOne)
{
  const std::filesystem::path folder = Scratch();
  const std::filesystem::path saved = folder / "render_command_saved.json";
  const std::filesystem::path resaved = folder / "render_command_resaved.json";
  std::filesystem::remove(saved);
  std::filesystem::remove(resaved);

  // Defaults saved as they are: the golden state document, the text alone.
  ASSERT_EQ(RunCommand({"render", "--beats", "1", "--save-state", test::Utf8(saved)}).mStatus, 0);
  EXPECT_EQ(ReadFile(saved), ReadFile(std::string(OSTRILON_GOLDEN_DIR) + "/default_state.json"));

  // Lane 0 restored to 8 steps with 3 hits: three notes per two beats.
  std::string document = ReadFile(saved);
  // The text must match the saved document to the character, with 16.0 and no blanks. If it is not
  // found, find gives npos and replace throws, so a change in how the document is laid out stops
  // the test here.
  const std::string steps = R"({"name":"Steps 0","value":16.0})";
  const std::string beats = R"({"name":"Beats 0","value":16.0})";
  document.replace(document.find(steps), steps.size(), R"({"name":"Steps 0","value":8.0})");
  document.replace(document.find(beats), beats.size(), R"({"name":"Beats 0","value":3.0})");
  // The stream is a temporary that is closed at the end of this statement, so the whole document
  // is on disk before the command reads it.
  std::ofstream(saved, std::ios::binary) << document;
  // Two beats are 8 steps, exactly one round of the restored pattern, so its 3 hits give 3
  // note-ons. Saving again in the same run shows that restoring and saving lose nothing: the new
  // file must equal the edited document.
  const Result result = RunCommand({"render", "--beats", "2", "--state", test::Utf8(saved), "--save-state",
                                    test::Utf8(resaved)});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_EQ(result.mErr, "rendered 2 beats (48000 samples): 3 note-ons, 3 note-offs, 0 controller messages; no MIDI "
                         "file written (no --out)\n");
  EXPECT_EQ(ReadFile(resaved), document);
}

TEST(RenderCommand, SeveralInstancesRestoreTheStateAndSaveOneStateEach)
{
  const std::filesystem::path folder = Scratch();
  const std::filesystem::path state = folder / "render_command_instances_state.json";
  std::string document = ReadFile(std::string(OSTRILON_GOLDEN_DIR) + "/default_state.json");
  // One value is moved away from its default, so an instance that skipped the restore would save a
  // different document and be noticed.
  const std::string solo = R"({"name":"Solo 1","value":0.0})";
  document.replace(document.find(solo), solo.size(), R"({"name":"Solo 1","value":1.0})");
  std::ofstream(state, std::ios::binary) << document;
  for (int instance = 1; instance <= 2; ++instance)
    std::filesystem::remove(folder / ("render_command_instance_" + std::to_string(instance) + ".json"));

  // The %d becomes the instance number, counted from 1, so two files are expected. Both instances
  // restore the same state and therefore save the same text.
  const Result result = RunCommand({"render", "--beats", "1", "--instances", "2", "--state", test::Utf8(state),
                                    "--save-state", test::Utf8(folder / "render_command_instance_%d.json")});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  for (int instance = 1; instance <= 2; ++instance)
    EXPECT_EQ(ReadFile(folder / ("render_command_instance_" + std::to_string(instance) + ".json")), document);

  // With one plain name each instance would write over the one before it, so the command refuses
  // the name as bad input.
  const Result oneName = RunCommand({"render", "--instances", "2", "--save-state", "saved.json"});
  EXPECT_EQ(oneName.mStatus, 2);
  EXPECT_EQ(oneName.mErr, "ostrilon-host: --save-state: several instances need one %d in the file name for the "
                          "instance number, got 'saved.json'\n");
}

TEST(RenderCommand, AStateThatCannotBeUsedSaysWhyAndNothingIsWritten)
{
  const std::filesystem::path folder = Scratch();
  const std::filesystem::path state = folder / "render_command_bad_state.json";
  const std::filesystem::path out = folder / "render_command_bad_state.mid";
  const std::filesystem::path saved = folder / "render_command_bad_state_saved.json";
  // One level more than the 64 that are allowed, with every bracket closed: the text is valid
  // JSON, and the depth alone is what is wrong with it.
  const std::string deep = std::string(65, '[') + std::string(65, ']');
  struct Case
  {
    std::string mText;
    // The part of the message after the quoted file name; the loop puts the option and the path in
    // front.
    std::string mWhy;
  };
  // The cases go from the outside in: text that is not JSON, a document of the wrong kind, a
  // missing or wrong "params", then single elements. Lines and columns are counted from 1,
  // elements from 0. 1e400 is well-formed but too large for a double, so it is refused as an
  // overflow.
  const Case cases[] = {
    {"", "is not JSON: line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', "
         "'{', or a literal"},
    {"{\"params\":[\n  {\"name\":\"Steps 0\",\n   \"value\":8.0}\n",
     "is not JSON: line 4, column 1: syntax error while parsing array - unexpected end of input; expected ']'"},
    {"{\"params\":[{\"name\":\"Steps 0\",\"value\":1e400}]}", "is not JSON: number overflow parsing '1e400'"},
    {deep, "nests arrays and objects more than 64 levels deep"},
    {"[]", "is an array, not a state document (an object with a \"params\" array)"},
    {"7", "is a number, not a state document (an object with a \"params\" array)"},
    {"{\"version\":\"2.0.0\"}", "has no \"params\" array"},
    // The object form a preset file may use is no state document.
    {"{\"params\":{\"Steps 0\":8}}", "has a \"params\" that is an object, not an array"},
    {"{\"params\":[{\"name\":\"Steps 0\",\"value\":8},3]}",
     "has element 1 of \"params\" (counting from 0) that is a number, not an object"},
    {"{\"params\":[{\"name\":\"Steps 0\",\"value\":\"8\"}]}",
     "has element 0 of \"params\" (counting from 0), 'Steps 0', with a \"value\" that is a string, not a number"},
    {"{\"params\":[{\"name\":\"Beats 0\"}]}",
     "has element 0 of \"params\" (counting from 0), 'Beats 0', without a \"value\""},
  };
  for (const Case& c : cases)
  {
    std::ofstream(state, std::ios::binary) << c.mText;
    std::filesystem::remove(out);
    std::filesystem::remove(saved);
    // All three kinds of output are asked for at once, so a state that is refused late, after any
    // of them was begun, would show in one of the checks below.
    const Result result = RunCommand({"render", "--events", "--state", test::Utf8(state), "--out", test::Utf8(out),
                                      "--save-state", test::Utf8(saved)});
    EXPECT_EQ(result.mStatus, 2) << c.mText;
    EXPECT_EQ(result.mErr, "ostrilon-host: --state: '" + test::Utf8(state) + "' " + c.mWhy + "\n");
    EXPECT_TRUE(result.mOut.empty());
    EXPECT_FALSE(std::filesystem::exists(out)) << c.mText;
    EXPECT_FALSE(std::filesystem::exists(saved)) << c.mText;
  }

  // What the plug-in skips is no fault: names it does not have, whatever
  // their value. It restores the rest, and each element skipped is named.
  std::ofstream(state, std::ios::binary)
    << "{\"params\":[{\"name\":\"Volume\",\"value\":\"loud\"},{\"value\":3},{\"name\":\"Steps 0\",\"value\":8},"
       "{\"name\":\"Beats 0\",\"value\":3},{\"name\":\"Bypass\",\"value\":1},{\"name\":7,\"value\":1},"
       "{\"name\":\"Stepz 1\",\"value\":5}]}";
  // Elements 2 and 3 set Steps 0 to 8 and Beats 0 to 3, so the 3 note-ons in the summary prove
  // they were restored although their neighbours were skipped. Elements 0, 1, 4, 5 and 6 each get
  // a line, in the order of the document, and the status stays 0. The text value of element 0 does
  // not matter, because its name is already unknown.
  const Result skipped = RunCommand({"render", "--beats", "2", "--state", test::Utf8(state)});
  EXPECT_EQ(skipped.mStatus, 0) << skipped.mErr;
  const std::string which = "ostrilon-host: --state: element ";
  EXPECT_EQ(skipped.mErr,
            which + "0 of \"params\" (counting from 0) is ignored: unknown parameter 'Volume'; ostrilon-host params "
                    "lists every name\n" +
              which + "1 of \"params\" (counting from 0) is ignored: it has no \"name\"\n" + which +
              "4 of \"params\" (counting from 0) is ignored: 'Bypass' is the host's bypass switch, not a setting of "
              "the plug-in: the render never bypasses, and --set and --state cannot set it\n" +
              which + "5 of \"params\" (counting from 0) is ignored: its \"name\" is a number, not a string\n" + which +
              "6 of \"params\" (counting from 0) is ignored: unknown parameter 'Stepz 1' (did you mean 'Steps 1'?); "
              "ostrilon-host params lists every name\n"
              "rendered 2 beats (48000 samples): 3 note-ons, 3 note-offs, 0 controller messages; no MIDI file written "
              "(no --out)\n");

  // A file that cannot be read gives the system's reason, a large one the limit.
  const std::string missing = test::Utf8(folder / "no_such_state.json");
  // Kept as a path as well as text: the file calls below take the path, the arguments and messages
  // the text.
  const std::filesystem::path bigPath = folder / "render_command_big_state.json";
  const std::string big = test::Utf8(bigPath);
  // The file only has to exist and be no folder: the second case below asks for a file inside it,
  // which gives "Not a directory".
  std::filesystem::resize_file(state, 0);
  {
    // resize_file needs a file that exists, so an empty one is made first, and closed before its
    // size is changed.
    std::ofstream(bigPath, std::ios::binary).close();
  }
  // 16 << 20 is 16777216 bytes, the largest size accepted. One byte more gives the 16777217 in the
  // message. Growing the file this way avoids building a text of that size in memory.
  std::filesystem::resize_file(bigPath, (16u << 20) + 1);
  const std::pair<std::string, std::string> unreadable[] = {
    {missing, "cannot be read: No such file or directory"},
    {test::Utf8(state) + "/inside.json", "cannot be read: Not a directory"},
    {test::Utf8(folder), "cannot be read: Is a directory"},
    {big, "is too large: 16777217 bytes, and a state document has at most 16 MiB"},
  };
  for (const auto& [path, why] : unreadable)
  {
    const Result result = RunCommand({"render", "--state", path});
    EXPECT_EQ(result.mStatus, 2) << path;
    EXPECT_EQ(result.mErr, "ostrilon-host: --state: '" + path + "' " + why + "\n");
  }
  // Removed at once, not at the end of the program, because of its size.
  std::filesystem::remove(bigPath);
  EXPECT_EQ(RunCommand({"render", "--save-state"}).mErr, "ostrilon-host: --save-state: missing value\n");
}

TEST(RenderCommand, AValueThePluginChangesOnRestoringAStateIsReportedLikeASetValue)
{
  const std::filesystem::path state = Scratch() / "render_command_changed_state.json";
  // Each element breaks a different rule. Steps 0 is within its range but below the default Beats
  // 0 of 16, which the document leaves out; Steps 1 is above 32; Shift 2 lies halfway between two
  // whole steps and goes up.
  std::ofstream(state, std::ios::binary) << R"({"params":[{"name":"Steps 0","value":8.0},)"
                                         << R"({"name":"Steps 1","value":40.0},{"name":"Shift 2","value":2.5}]})";
  // Values the plug-in adjusts are reported but are no error: the status is 0 and the render goes
  // on. Lane 0 ends with 16 steps and 16 beats, so each of the 4 steps in the beat sounds.
  const Result result = RunCommand({"render", "--beats", "1", "--state", test::Utf8(state)});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_EQ(result.mErr,
            "ostrilon-host: --state: Steps 0 became 16 (was 8; raised to Beats 0 (16): a lane has at least as many "
            "steps as beats)\n"
            "ostrilon-host: --state: Steps 1 became 32 (was 40; clamped to the range 2 to 32)\n"
            "ostrilon-host: --state: Shift 2 became 3 (was 2.5; rounded to a whole step)\n"
            "rendered 1 beat (24000 samples): 4 note-ons, 4 note-offs, 0 controller messages; no MIDI file "
            "written (no --out)\n");
}

TEST(RenderCommand, OutputFilesAreCheckedBeforeRenderingAndTheSystemSaysWhy)
{
  const std::filesystem::path folder = Scratch() / "render_command_outputs";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "a-folder");
  // The text shows later whether a refused run touched the file. The same file also serves as a
  // path component that is no folder, and as the one name given for two options.
  std::ofstream(folder / "a-file") << "kept";
  const std::string file = test::Utf8(folder / "a-file");
  struct Case
  {
    std::vector<std::string> mArgs;
    std::string mMessage;
  };
  // Names are compared as files, not as text: a-folder/../a-file leads back to a-file, and
  // ./take-%d to take-%d. With several instances the pattern is filled in first, which is why
  // these messages name number 1.
  const Case cases[] = {
    {{"--out", "/nonexistent-folder/x.mid"},
     "ostrilon-host: --out: cannot write '/nonexistent-folder/x.mid': No such file or directory\n"},
    {{"--out", test::Utf8(folder / "a-folder")},
     "ostrilon-host: --out: cannot write '" + test::Utf8(folder / "a-folder") + "': Is a directory\n"},
    {{"--save-state", file + "/x.json"},
     "ostrilon-host: --save-state: cannot write '" + file + "/x.json': Not a directory\n"},
    {{"--instances", "2", "--out", test::Utf8(folder / "no-folder-%d/x.mid")},
     "ostrilon-host: --out: cannot write '" + test::Utf8(folder / "no-folder-1/x.mid") +
       "': No such file or directory\n"},
    // One file for two outputs would hold only the last one written.
    {{"--out", file, "--save-state", test::Utf8(folder / "a-folder/../a-file")},
     "ostrilon-host: --out and --save-state name the same file '" + test::Utf8(folder / "a-folder/../a-file") +
       "'\n"},
    {{"--instances", "3", "--out", test::Utf8(folder / "take-%d"), "--save-state", test::Utf8(folder / "take-3")},
     "ostrilon-host: --save-state: several instances need one %d in the file name for the instance number, got '" +
       test::Utf8(folder / "take-3") + "'\n"},
    {{"--instances", "3", "--out", test::Utf8(folder / "take-%d"), "--save-state",
      test::Utf8(folder / "./take-%d")},
     "ostrilon-host: --out and --save-state name the same file '" + test::Utf8(folder / "./take-1") + "'\n"},
    {{"--state", file, "--out", file}, "ostrilon-host: --out and --state name the same file '" + file + "'\n"},
  };
  for (const Case& c : cases)
  {
    // --events is there so that a render started too early would leave lines on standard output,
    // which must stay empty.
    std::vector<std::string> args{"render", "--events", "--beats", "1"};
    args.insert(args.end(), c.mArgs.begin(), c.mArgs.end());
    const Result result = RunCommand(args);
    EXPECT_EQ(result.mStatus, 2) << c.mMessage;
    EXPECT_EQ(result.mErr, c.mMessage);
    EXPECT_TRUE(result.mOut.empty()) << "nothing rendered: " << c.mMessage;
  }
  EXPECT_EQ(ReadFile(folder / "a-file"), "kept");
  EXPECT_TRUE(std::filesystem::is_empty(folder / "a-folder"));

  // Saving the state over the state it was restored from is fine.
  ASSERT_EQ(RunCommand({"render", "--beats", "1", "--save-state", file}).mStatus, 0);
  // The state is read before anything is written, so one file can serve both options. Using it for
  // --state and --out is refused above, since a MIDI file would then replace the state.
  const Result inPlace = RunCommand({"render", "--beats", "1", "--state", file, "--save-state", file});
  EXPECT_EQ(inPlace.mStatus, 0) << inPlace.mErr;
}

#if !defined(_WIN32)
// A folder is listed in no particular order, so the names are sorted before they are compared.
std::vector<std::string> Entries(const std::filesystem::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(test::Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RenderCommand, AFileThatFailsWhileBeingWrittenSaysWhyAndKeepsWhatItHeld)
{
  const std::filesystem::path folder = Scratch() / "render_command_too_large";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Old contents are put in place for the files whose writing is going to fail; the MIDI files of
  // the second run are left out, as they are expected to be created.
  for (const char* name : {"keep.mid", "take-1.json", "take-2.json"})
    test::WriteBytes(test::Utf8(folder / name), "previous");
  const std::string keep = test::Utf8(folder / "keep.mid");
  // The files of the child may not grow beyond 1000 bytes: 64 beats of notes
  // need more, and so does a state document; a MIDI file of one beat does not.
  const auto run = [](const std::vector<std::string>& args, const std::string& expected) {
    // The limit holds for a whole process, so the command runs in a child, and its exit code is
    // the one thing that comes back. It combines two answers: the tens are the command's status
    // and the ones say whether the message was found. 11 is status 1 with the right message, 10
    // the same status with another one.
    return test::RunWithFileSizeLimit(1000, false, [&] {
      const Result result = RunCommand(args);
      const bool said = result.mErr.find(expected) != std::string::npos;
      if (!said)
        std::fprintf(stderr, "%s", result.mErr.c_str());
      return result.mStatus * 10 + (said ? 1 : 0);
    });
  };
  // 64 beats are 256 steps with two events each. An event takes at least 4 bytes, so the track
  // needs 2048 bytes or more and passes the limit of 1000. The status is 1, not 2, because the
  // arguments were right and the write itself failed.
  const test::ChildEnd one = run({"render", "--beats", "64", "--out", keep}, "ostrilon-host: --out: cannot write '" + keep +
                                                              "': File too large\n"
                                                              "ostrilon-host: no file written; every file not "
                                                              "written is as it was before\n");
  ASSERT_TRUE(one.mExited);
  EXPECT_EQ(one.mExitCode, 11) << "exit status 1 and the reason named";

  // Several instances: the MIDI files are written, the state documents are
  // not, and the message says which files now hold the render.
  const std::string takes = test::Utf8(folder / "take-%d");
  const std::string take1 = test::Utf8(folder / "take-1");
  const std::string take2 = test::Utf8(folder / "take-2");
  // One failed file does not stop the others: both MIDI files are finished and both state
  // documents are tried, each with a line of its own, before the closing line lists what was
  // written.
  const test::ChildEnd several =
    run({"render", "--beats", "1", "--instances", "2", "--out", takes + ".mid", "--save-state", takes + ".json"},
        "ostrilon-host: --save-state: cannot write '" + take1 + ".json': File too large\n"
        "ostrilon-host: --save-state: cannot write '" + take2 + ".json': File too large\n"
        "ostrilon-host: written: '" + take1 + ".mid', '" + take2 + ".mid'; every file not written is as it was "
        "before\n");
  ASSERT_TRUE(several.mExited);
  EXPECT_EQ(several.mExitCode, 11);

  EXPECT_EQ(test::ReadBytes(keep), "previous");
  EXPECT_EQ(test::ReadBytes(take1 + ".json"), "previous");
  EXPECT_EQ(test::ReadBytes(take2 + ".json"), "previous");
  // The second instance's file is the one read, so this also shows that the writing went on past
  // the first.
  EXPECT_EQ(test::ReadBytes(take2 + ".mid").substr(0, 4), "MThd");
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"keep.mid", "take-1.json", "take-1.mid", "take-2.json",
                                                        "take-2.mid"}))
    << "no temporary file is left";
  std::filesystem::remove_all(folder);
}
#endif

// Lane 1 on channel 1, as lane 0: each lane's note-on has its own note-off.
TEST(RenderCommand, TwoLanesSoundingOneNoteOnOneChannelEachForwardTheirOwnNotes)
{
  // Both lanes send note 100 on channel 1 at the same moments. If the notes were tracked by
  // channel and number alone, the second note-on would be mistaken for the first, and one note-off
  // would be lost.
  const Result result = RunCommand({"render", "--set", "Seq. On 1=1", "--set", "Chan. 1=1", "--beats", "1", "--events"});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_EQ(result.mErr, "rendered 1 beat (24000 samples): 8 note-ons, 8 note-offs, 0 controller messages; no MIDI file "
                         "written (no --out)\n");
  const std::vector<std::string> lines = Lines(result.mOut);
  ASSERT_EQ(lines.size(), 16u);
  for (size_t step = 0; step < 4; ++step)
  {
    const std::string on = std::to_string(step * 6000) + " 144 100 100";
    const std::string off = std::to_string(step * 6000 + 5999) + " 128 100 0";
    EXPECT_EQ(lines[step * 4], on);
    EXPECT_EQ(lines[step * 4 + 1], on);
    EXPECT_EQ(lines[step * 4 + 2], off);
    EXPECT_EQ(lines[step * 4 + 3], off);
  }
}

// Takes the value as text, so the way a number is written counts too: {"name":"Steps
// 0","value":5.0} gives "5.0", not "5". The name must be the whole name, since the closing quote
// is part of the search. A name that is absent gives "missing", which equals no number a test
// expects.
std::string SavedValue(const std::string& document, const std::string& name)
{
  const std::string key = "{\"name\":\"" + name + "\",\"value\":";
  const size_t at = document.find(key);
  if (at == std::string::npos)
    return "missing";
  return document.substr(at + key.size(), document.find('}', at) - at - key.size());
}

TEST(RenderCommand, SetValuesAreOneStateWhateverTheirOrder)
{
  const std::filesystem::path saved = Scratch() / "render_command_set_order.json";
  struct Case
  {
    std::vector<std::string> mSets;
    const char* mSteps;
    const char* mBeats;
    const char* mShift;
  };
  // Taken one at a time, Steps 0=5 would be raised to the default Beats 0 of 16 before Beats 0=2
  // arrived, and Shift 0=7 would meet other limits than it does with 8 steps. Equal results for
  // both orders show that the settings are judged together.
  const Case cases[] = {
    {{"Steps 0=5", "Beats 0=2"}, "5.0", "2.0", "0.0"},
    {{"Beats 0=2", "Steps 0=5"}, "5.0", "2.0", "0.0"},
    {{"Shift 0=7", "Steps 0=8", "Beats 0=3"}, "8.0", "3.0", "7.0"},
    {{"Beats 0=3", "Shift 0=7", "Steps 0=8"}, "8.0", "3.0", "7.0"},
  };
  std::vector<std::string> events;
  for (const Case& c : cases)
  {
    std::vector<std::string> args{"render", "--events", "--beats", "4", "--save-state", test::Utf8(saved)};
    for (const std::string& set : c.mSets)
      args.insert(args.end(), {"--set", set});
    const Result result = RunCommand(args);
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    // The one line is the summary. A second would mean that a value was adjusted on the way, even
    // if it came out right in the end.
    EXPECT_EQ(Lines(result.mErr).size(), 1u) << "nothing changed, nothing reported: " << result.mErr;
    const std::string document = ReadFile(saved);
    EXPECT_EQ(SavedValue(document, "Steps 0"), c.mSteps) << c.mSets.front();
    EXPECT_EQ(SavedValue(document, "Beats 0"), c.mBeats) << c.mSets.front();
    EXPECT_EQ(SavedValue(document, "Shift 0"), c.mShift) << c.mSets.front();
    // Kept in the order of the table, as the comparisons after the loop pick the runs by index: 0
    // and 1 are one pair of orders, 2 and 3 the other.
    events.push_back(result.mOut);
  }
  EXPECT_EQ(events[0], events[1]) << "the same pattern either way";
  EXPECT_EQ(events[2], events[3]) << "the same pattern either way";
  // Guards the two checks above: if the settings had no effect, all four outputs would be alike
  // and those would pass.
  EXPECT_NE(events[0], events[2]);
}

TEST(RenderCommand, AValueThePluginChangesIsReportedWithWhatItBecameAndWhy)
{
  struct Case
  {
    std::vector<std::string> mSets;
    // The expected lines without the program's name in front; an empty list means that nothing but
    // the summary is printed.
    std::vector<std::string> mReport;
  };
  // A value that was set is shown as "NAME=VALUE became"; one that moved only because of another
  // is shown as "NAME became" with its old value. For Beats 2=40 both occur: Beats 2 is limited to
  // 32, and Steps 2 rises from 16 to that 32, not to 40.
  const Case cases[] = {
    {{"Steps 0=40"}, {"--set: Steps 0=40 became 32 (clamped to the range 2 to 32)"}},
    {{"Msg. Val. 3=-5"}, {"--set: Msg. Val. 3=-5 became 1 (clamped to the range 1 to 127)"}},
    {{"Shift 0=3.6"}, {"--set: Shift 0=3.6 became 4 (rounded to a whole step)"}},
    {{"Shift 0=2.5"}, {"--set: Shift 0=2.5 became 3 (rounded to a whole step)"}},
    {{"Steps 0=5"}, {"--set: Steps 0=5 became 16 (raised to Beats 0 (16): a lane has at least as many steps as beats)"}},
    {{"Steps 0=8", "Beats 0=3", "Shift 0=12"},
     {"--set: Shift 0=12 became 8 (lowered to Steps 0 (8): a lane shifts by at most its steps)"}},
    // Beats above Steps raises the lane's Steps, which was not set itself.
    {{"Beats 2=40"},
     {"--set: Steps 2 became 32 (was 16; raised to Beats 2 (32): a lane has at least as many steps as beats)",
      "--set: Beats 2=40 became 32 (clamped to the range 1 to 32)"}},
    {{"Custom pattern 4=1", "Custom stored 4=0"},
     {"--set: Custom stored 4=0 became 1 (kept on while Custom pattern 4 is on)"}},
    {{"Custom pattern 5=1"}, {"--set: Custom stored 5 became 1 (was 0; kept on while Custom pattern 5 is on)"}},
    // Kept as given: a continuous value between tenths, a whole number written with a fraction.
    {{"LFO  Speed 3=2.55", "Beats 1=4.0", "Transpose 2=-12"}, {}},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> args{"render", "--beats", "1"};
    for (const std::string& set : c.mSets)
      args.insert(args.end(), {"--set", set});
    const Result result = RunCommand(args);
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    std::vector<std::string> report = Lines(result.mErr);
    report.pop_back(); // the summary
    // Cuts off the fixed length of the prefix, 15 characters, without looking at what they are.
    for (std::string& line : report)
      line = line.substr(std::string("ostrilon-host: ").size());
    EXPECT_EQ(report, c.mReport) << c.mSets.front();
  }
}

TEST(RenderCommand, AValueMayFollowItsOptionAfterAnEqualsSignAndBlanksAroundASettingAreDropped)
{
  const std::filesystem::path folder = Scratch();
  const std::string spaced = test::Utf8(folder / "render_command_spaced.json");
  const std::string joined = test::Utf8(folder / "render_command_joined.json");
  // Gives the result that the second run is measured against: each option apart from its value, no
  // blanks around names or numbers.
  const Result apart = RunCommand({"render", "--events", "--beats", "2", "--tempo", "90", "--set", "Steps 0=8", "--set",
                                   "Beats 0=3", "--hold", "60", "--save-state", spaced});
  // In "--set= Steps 0 = 8 " the first equals sign ends the option and the second divides name
  // from value. The blanks inside the name are part of it and must stay; those at the ends go, a
  // tab included.
  const Result together = RunCommand({"render", "--events", "--beats=2", "--tempo=90", "--set= Steps 0 = 8 ", "--set",
                                      "\tBeats 0= 3", "--hold=60", "--save-state=" + joined});
  ASSERT_EQ(apart.mStatus, 0) << apart.mErr;
  ASSERT_EQ(together.mStatus, 0) << together.mErr;
  EXPECT_EQ(together.mOut, apart.mOut);
  EXPECT_EQ(together.mErr, "rendered 2 beats (64000 samples): 3 note-ons, 3 note-offs, 0 controller messages; no MIDI "
                           "file written (no --out)\n");
  EXPECT_EQ(SavedValue(test::ReadBytes(joined), "Steps 0"), "8.0");
  // The whole documents are compared, so a setting that went to a wrong parameter would be found
  // even though Steps 0 is right.
  EXPECT_EQ(test::ReadBytes(joined), test::ReadBytes(spaced));
  std::filesystem::remove(test::Native(spaced));
  std::filesystem::remove(test::Native(joined));
}

TEST(RenderCommand, HeldNoteListsAddUp)
{
  // A chord lane plays every held note, from all --hold lists.
  const Result result =
    RunCommand({"render", "--beats", "1", "--set", "Mode 0=3", "--hold", "60,64", "--hold", "67", "--hold", "60"});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_EQ(result.mErr, "rendered 1 beat (24000 samples): 12 note-ons, 12 note-offs, 0 controller messages; no MIDI "
                         "file written (no --out)\n");
}

TEST(RenderCommand, ASetUpThatWillNotSoundAsMeantIsReported)
{
  // The notes 40 to 56, joined by commas: one more than a lane can play.
  std::string seventeen;
  for (int note = 40; note < 57; ++note)
    seventeen += (seventeen.empty() ? "" : ",") + std::to_string(note);
  struct Case
  {
    std::vector<std::string> mArgs;
    std::vector<std::string> mReport;
  };
  // Reports are limited to what affects the sound. Lane 4 gets no line in the second case because
  // it is off, and lane 0 still plays, so nothing is said about missing MIDI. Solo 2 and Output
  // lane=2 count lanes from 1 and so pick the lane that Seq. On 1 switches on; the silent lane 0
  // would not be heard anyway and is not mentioned.
  const Case cases[] = {
    {{"--set", "Mode 0=1"},
     {"lane 0 plays held notes (Mode 0 is 1, Arp. Up) but no note is held: it stays silent (--hold N[,N...])",
      "the plug-in sent no MIDI: lane 0 is playing held notes (Arp. Up) with none held; the other lanes are off"}},
    {{"--set", "Seq. On 3=1", "--set", "Mode 3=3", "--set", "Mode 4=2"},
     {"lane 3 plays held notes (Mode 3 is 3, Chord) but no note is held: it stays silent (--hold N[,N...])"}},
    {{"--hold", seventeen, "--set", "Mode 0=2"},
     {"--hold: 17 notes held, but a lane plays at most 16: Arp. Up the 16 lowest, Arp. Dwn the 16 highest, Chord "
      "the first 16 held"}},
    // Lanes that do not play, and lanes that do not play held notes, are left alone.
    {{"--hold", seventeen}, {}},
    {{"--set", "Mode 0=1", "--set", "Seq. On 0=0"},
     {"the plug-in sent no MIDI: every lane is off (Seq. On 0 to Seq. On 15 are 0)"}},
    // The velocity range at 0 sends note-ons of velocity 0, which the host never sees.
    {{"--set", "LFO  Max 1=0"},
     {"the plug-in sent no MIDI: lane 0 is playing every note with velocity 0 (LFO  Min 1 and LFO  Max 1 are 0), "
      "which is no note; the other lanes are off"}},
    {{"--start", "-3"},
     {"the plug-in sent no MIDI: the render ends at position -2, before position 0 where the lanes start (--start "
      "-3)"}},
    {{"--set", "Beats 0=1", "--set", "Shift 0=5"},
     {"the plug-in sent no MIDI: lane 0 has no hit in the 4 of its 16 steps rendered (--beats); the other lanes are "
      "off"}},
    {{"--set", "Mode 0=1", "--set", "Seq. On 1=1", "--set", "Solo 2=1"}, {}},
    {{"--set", "Mode 0=1", "--set", "Seq. On 1=1", "--set", "Output lane=2"}, {}},
    {{"--set", "Mode 0=1", "--hold", "60"}, {}},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> args{"render", "--beats", "1"};
    args.insert(args.end(), c.mArgs.begin(), c.mArgs.end());
    const Result result = RunCommand(args);
    // All of these are warnings: the render is carried out as asked and succeeds, even when it
    // sends nothing.
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    std::vector<std::string> report = Lines(result.mErr);
    report.pop_back();
    for (std::string& line : report)
      line = line.substr(std::string("ostrilon-host: ").size());
    EXPECT_EQ(report, c.mReport) << ::testing::PrintToString(c.mArgs);
  }
}

TEST(RenderCommand, HelpAndTheParameterListGoToStandardOutput)
{
  // A tempo of 1 is out of range, yet the status is 0: asking for help wins over a mistake
  // elsewhere in the arguments.
  const Result help = RunCommand({"render", "--tempo", "1", "--help"});
  EXPECT_EQ(help.mStatus, 0);
  // rfind with position 0 can match just at the very start, so this tests that the text begins
  // with the usage line.
  EXPECT_EQ(help.mOut.rfind("usage: ostrilon-host render", 0), 0u);
  EXPECT_NE(help.mOut.find("--tempo BPM        tempo, 3.57628 to 1000 (120)"), std::string::npos);
  EXPECT_TRUE(help.mErr.empty());

  const Result params = RunCommand({"params"});
  ASSERT_EQ(params.mStatus, 0) << params.mErr;
  const std::vector<std::string> lines = Lines(params.mOut);
  ASSERT_EQ(lines.size(), 356u) << "a header, 354 settings and the host's bypass switch";
  // Callers pass the name with its quotes, which keeps "Rate 3" from matching a longer name that
  // contains it. The first line found is returned, or "none", which fails the comparison with a
  // readable text.
  const auto lineOf = [&lines](const std::string& quotedName) {
    for (const std::string& line : lines)
    {
      if (line.find(quotedName) != std::string::npos)
        return line;
    }
    return std::string("none");
  };
  // The unit as the editor shows the value, then what the parameter does.
  EXPECT_EQ(lines[0], "index  name                    kind   min     max     default  unit                  meaning");
  EXPECT_EQ(lines[1], "0      \"Steps 0\"               int    2       32      16       steps                 "
                      "pattern length");
  EXPECT_EQ(lineOf("\"LFO  Speed 3\""), "45     \"LFO  Speed 3\"          float  0.5     20      10       Hz     "
                                         "               rate of the lane's LFO, a square wave with softened edges");
  EXPECT_EQ(lineOf("\"LFO  Amount 0\""), "10     \"LFO  Amount 0\"         int    0       100     0        %      "
                                          "               how deeply the LFO lowers and raises velocity or "
                                          "controller value");
  EXPECT_EQ(lineOf("\"Transpose 1\""), "304    \"Transpose 1\"           int    -12     12      0        "
                                        "semitones             shifts the held notes of Arp. Up and Arp. Dwn");
  EXPECT_EQ(lineOf("\"Rate 3\""), "41     \"Rate 3\"                int    1       64      16       steps per "
                                   "whole note  step length: 16 sixteenth notes, 8 eighths, 3 half-note triplets");
  EXPECT_EQ(lineOf("\"Msg. Len.0\""), "8      \"Msg. Len.0\"            int    10      100     100      %      "
                                       "               note length in percent of a step");
  EXPECT_EQ(lineOf("\"Mode 15\""), "184    \"Mode 15\"               enum   0       4       0        -      "
                                    "               0 Note, 1 Arp. Up, 2 Arp. Dwn, 3 Chord (held notes), 4 Contr. "
                                    "(controller)");
  EXPECT_EQ(lineOf("\"Chan. 15\""), "183    \"Chan. 15\"              int    1       16      16       channel"
                                     "               MIDI channel the lane plays on");
  EXPECT_EQ(lines[354], "353    \"Output lane\"           int    0       16      0        -                     0 "
                        "every lane; N only lane N (the editor's Lane N) reaches the output");
  // The host sees a bypass switch too; the line says why it cannot be set.
  EXPECT_EQ(lines[355], "354    \"Bypass\"                bool   0       1       0        -                     the "
                        "host's bypass switch: 1 stops every lane as a stopped transport does; the render never "
                        "bypasses, and --set and --state cannot set it");
  // Every parameter has a meaning.
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_GT(lines[i].size(), 86u) << lines[i];

  EXPECT_EQ(RunCommand({"params", "--help"}).mStatus, 0);
  // params accepts nothing but --help. --plugin has its own message, as it is a known option in
  // the wrong place.
  const std::pair<std::string, std::string> mistakes[] = {
    {"extra", "ostrilon-host: params takes no option or argument, got 'extra' (ostrilon-host params --help says what "
              "it lists)\n"},
    {"--plugin", "ostrilon-host: --plugin goes before the command: ostrilon-host --plugin BUNDLE.vst3 render "
                 "[OPTION]...\n"},
  };
  for (const auto& [argument, message] : mistakes)
  {
    const Result result = RunCommand({"params", argument});
    EXPECT_EQ(result.mStatus, 2) << argument;
    EXPECT_EQ(result.mErr, message);
    EXPECT_TRUE(result.mOut.empty()) << argument;
  }
}

TEST(RenderCommand, ThePluginIsChosenBeforeTheCommandAndABundleThatWillNotLoadIsBadInput)
{
  const std::string built = Vst3Module::BuiltBundlePath();
  struct Case
  {
    std::vector<std::string> mArgs;
    // 2 throughout for a bundle or option the user got wrong, and 0 where the named bundle loads.
    int mStatus;
    std::string mErr;
  };
  const Case cases[] = {
    {{"--plugin", "nope.vst3", "render"}, 2, "ostrilon-host: --plugin: no VST 3 bundle at nope.vst3\n"},
    {{"--plugin=nope.vst3", "params"}, 2, "ostrilon-host: --plugin: no VST 3 bundle at nope.vst3\n"},
    {{"--plugin"}, 2, "ostrilon-host: --plugin: missing value\n"},
    {{"--plugin=", "render"}, 2, "ostrilon-host: --plugin: missing bundle name\n"},
    {{"--plugin", built, "--plugin", built, "render"}, 2, "ostrilon-host: --plugin: given more than once\n"},
    {{"--plugin", built, "editor"}, 2,
     "ostrilon-host: --plugin: the editor command shows the plug-in this program was built with\n"},
    {{"--plugin=" + built, "render", "--beats", "1"}, 0,
     "rendered 1 beat (24000 samples): 4 note-ons, 4 note-offs, 0 controller messages; no MIDI file written (no "
     "--out)\n"},
  };
  int editorRuns = 0;
  // Stands in for the editor: it opens nothing, counts the call and reports success through the
  // value after the comma.
  const EditorCommand editor = [&editorRuns](const std::vector<std::string>&) { return ++editorRuns, 0; };
  for (const Case& c : cases)
  {
    std::ostringstream out;
    std::ostringstream err;
    // The fallback bundle is the built plug-in, which loads, so each failure in the table comes
    // from the arguments.
    EXPECT_EQ(RunHostProgram(c.mArgs, built, out, err, false, editor), c.mStatus) << c.mArgs.front();
    EXPECT_EQ(err.str(), c.mErr);
  }
  // The table does name the editor command once, together with --plugin; that is refused before
  // the editor is called.
  EXPECT_EQ(editorRuns, 0);
  // The program's own plug-in missing is no mistake of the user's.
  std::ostringstream out;
  std::ostringstream err;
  // The same missing bundle as a --plugin mistake, but here the program supplied the name itself,
  // so the status is 1 and not 2.
  EXPECT_EQ(RunHostProgram({"render"}, "missing.vst3", out, err, false, editor), 1);
  // The editor command is reached although missing.vst3 cannot be loaded, so its help does not
  // depend on the plug-in. The count below goes to 1 with this call.
  EXPECT_EQ(RunHostProgram({"editor", "--help"}, "missing.vst3", out, err, false, editor), 0);
  EXPECT_EQ(editorRuns, 1);
}

TEST(RenderCommand, TheUsageListsEveryCommandAndAMistypedOneGetsTheClosest)
{
  // The same flag decides whether the usage lists the editor command and whether a mistyped name
  // may lead to it.
  for (const bool editor : {false, true})
  {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunHostCommand({"--help"}, test::BuiltModule().Factory(), out, err, false, editor), 0);
    EXPECT_EQ(out.str(), HostUsage(editor));
    EXPECT_NE(out.str().find("\n  render "), std::string::npos);
    EXPECT_NE(out.str().find("\n  params "), std::string::npos);
    // Compares two truths: the line must be there with an editor and must be absent without one.
    EXPECT_EQ(out.str().find("\n  editor ") != std::string::npos, editor);
  }
  struct Case
  {
    const char* mTyped;
    bool mEditor;
    const char* mFirstLine;
  };
  // A suggestion needs a close match: "rendr" lacks one letter and "Params" differs in case, while
  // "play" is near no command and gets none.
  const Case cases[] = {
    {"rendr", false, "ostrilon-host: unknown command 'rendr' (did you mean 'render'?)"},
    {"Params", false, "ostrilon-host: unknown command 'Params' (did you mean 'params'?)"},
    {"edit", true, "ostrilon-host: unknown command 'edit' (did you mean 'editor'?)"},
    // Without the relay there is no editor command to suggest.
    {"edit", false, "ostrilon-host: unknown command 'edit'"},
    {"play", true, "ostrilon-host: unknown command 'play'"},
  };
  for (const Case& c : cases)
  {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunHostCommand({c.mTyped}, test::BuiltModule().Factory(), out, err, false, c.mEditor), 2);
    // The full usage follows the first line, and all of it goes to standard error, whereas --help
    // sends the same text to standard output.
    EXPECT_EQ(err.str(), std::string(c.mFirstLine) + "\n" + HostUsage(c.mEditor)) << c.mTyped;
    EXPECT_TRUE(out.str().empty());
  }
}

} // namespace
} // namespace ostrilon
