/*
 * Runs the host's render command inside the test process and checks its exit status, its two text
 * streams and the files it writes. RunCommand gives each call a fresh factory reference and
 * captures both streams in a Result, which the tests compare with exact text. Status 0 stands for
 * success, 2 for input that cannot be used and 1 for an output file that cannot be written. The
 * file tests work in the system's temporary folder and remove old outputs where a leftover could
 * hide a failure.
 */
#include "host/render_command.h"
#include "plugin/plugin_factory.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ostrilon {
namespace {

struct Result
{
  // Starts at a value that none of the expected statuses equals.
  int mStatus = -1;
  std::string mOut;
  std::string mErr;
};

Result RunCommand(std::vector<std::string> args)
{
  // The caller owns one reference to the factory, so it is released once the command has returned.
  IPluginFactory* factory = GetPluginFactory();
  std::ostringstream out;
  std::ostringstream err;
  Result result;
  result.mStatus = RunHostCommand(args, *factory, out, err);
  factory->Release();
  result.mOut = out.str();
  result.mErr = err.str();
  return result;
}

std::vector<std::string> Lines(const std::string& text)
{
  // getline yields no empty last line after a final newline, so the size equals the number of
  // lines printed.
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

TEST(RenderCommand, DefaultsPrintNote100EverySixthousandSamples)
{
  const Result result = RunCommand({"render", "--events"});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  const std::vector<std::string> lines = Lines(result.mOut);
  // 384000 samples over 16 beats are 24000 a beat and 6000 for each of four steps. That makes 64
  // steps, and a note-on and a note-off for each give 128 lines.
  ASSERT_EQ(lines.size(), 128u);
  // The columns are sample position, MIDI status, note and velocity; 144 is a note-on and 128 a
  // note-off on the first channel.
  EXPECT_EQ(lines[0], "0 144 100 100");
  // The note ends one sample before the next one starts, so the same pitch never overlaps itself.
  EXPECT_EQ(lines[1], "5999 128 100 0");
  EXPECT_EQ(lines[2], "6000 144 100 100");
  // The last step starts at 63 * 6000 = 378000 and ends 5999 samples later.
  EXPECT_EQ(lines[127], "383999 128 100 0");
  EXPECT_EQ(result.mErr, "rendered 16 beats (384000 samples): 64 note-ons, 64 note-offs, 0 controller messages\n");
}

TEST(RenderCommand, SetsHoldsAndWritesAMidiFile)
{
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "render_command_test.mid";
  // Without this, a file left by an earlier run could satisfy the header check below.
  std::filesystem::remove(path);
  const Result result = RunCommand({"render", "--beats", "1.5", "--tempo", "90", "--set", "Mode 0=3", "--set", "Seq. On 1=1",
                             "--set", "Mode 1=4", "--set", "Msg. Len.0=50", "--hold", "60,64,67", "--out",
                             test::Utf8(path)});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  // Without --events nothing goes to the output stream; the summary is on the error stream.
  EXPECT_TRUE(result.mOut.empty());
  // 1.5 beats at Rate 16: 6 steps; a chord of three notes each, and lane 1's controller.
  EXPECT_EQ(result.mErr, "rendered 1.5 beats (48000 samples): 18 note-ons, 18 note-offs, 6 controller messages\n");
  // At tempo 90, 1.5 beats last one second, hence the 48000 samples above. "MThd" opens the header
  // chunk of a standard MIDI file.
  std::ifstream file(path, std::ios::binary);
  std::string head(4, '\0');
  file.read(head.data(), 4);
  EXPECT_EQ(head, "MThd");
}

TEST(RenderCommand, BadInputIsNamedOnOneLineAndWritesNothing)
{
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "bad_input.mid";
  struct Case
  {
    // The command name comes first, followed by the arguments under test.
    std::vector<std::string> mArgs;
    // Null where the status alone is checked.
    const char* mMessage;
  };
  const Case cases[] = {
    {{"render", "--loud"}, "ostrilon-host: unknown option '--loud'\n"},
    {{"render", "--set", "Stepz 0=4"}, "ostrilon-host: --set: unknown parameter 'Stepz 0'\n"},
    {{"render", "--set", "Steps 0=four"}, "ostrilon-host: --set: value 'four' of 'Steps 0' is not a number\n"},
    {{"render", "--set", "Steps 0"}, "ostrilon-host: --set: expects \"NAME=VALUE\", got 'Steps 0'\n"},
    {{"render", "--tempo", "0"}, "ostrilon-host: --tempo: must be above 0, got 0\n"},
    {{"render", "--tempo", "nan"}, "ostrilon-host: --tempo: 'nan' is not a number\n"},
    {{"render", "--beats", "-2"}, "ostrilon-host: --beats: must be above 0, got -2\n"},
    {{"render", "--block", "0"}, "ostrilon-host: --block: must be above 0, got 0\n"},
    {{"render", "--block", "2.5"}, "ostrilon-host: --block: must be a whole number from 1 to 8192, got 2.5\n"},
    {{"render", "--sample-rate", "-48000"}, "ostrilon-host: --sample-rate: must be above 0, got -48000\n"},
    {{"render", "--hold", "60,x"}, "ostrilon-host: --hold: 'x' is not a note number from 0 to 127\n"},
    {{"render", "--hold", "128"}, "ostrilon-host: --hold: '128' is not a note number from 0 to 127\n"},
    {{"render", "--start"}, "ostrilon-host: --start: missing value\n"},
    {{"play"}, nullptr},
  };
  for (const Case& c : cases)
  {
    std::filesystem::remove(path);
    // --out is placed right after the command name, so the arguments under test stay last and
    // "--start" really has no value behind it. With {"play"} the insert below adds nothing.
    std::vector<std::string> args{c.mArgs.front(), "--out", test::Utf8(path)};
    args.insert(args.end(), c.mArgs.begin() + 1, c.mArgs.end());
    const Result result = RunCommand(args);
    // Bad input gives 2, which keeps it apart from the 1 of a failed write.
    EXPECT_EQ(result.mStatus, 2) << c.mArgs.back();
    if (c.mMessage)
    {
      EXPECT_EQ(result.mErr, c.mMessage);
    }
    EXPECT_TRUE(result.mOut.empty());
    // The arguments have to be checked before the output file is opened, or a bad option would
    // leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(path)) << c.mArgs.back();
  }
}

std::string ReadFile(const std::filesystem::path& path)
{
  // A file that cannot be opened reads as an empty string, so comparing two missing files would
  // succeed.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(RenderCommand, SavesTheStateDocumentAndRendersFromARestoredOne)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path saved = folder / "render_command_saved.json";
  const std::filesystem::path resaved = folder / "render_command_resaved.json";
  std::filesystem::remove(saved);
  std::filesystem::remove(resaved);

  // Defaults saved as they are: the golden state document, the text alone.
  ASSERT_EQ(RunCommand({"render", "--beats", "1", "--save-state", test::Utf8(saved)}).mStatus, 0);
  // The comparison is byte for byte, so a change in spacing, order or number format shows up here.
  EXPECT_EQ(ReadFile(saved), ReadFile(std::string(OSTRILON_GOLDEN_DIR) + "/default_state.json"));

  // Lane 0 restored to 8 steps with 3 hits: three notes per two beats.
  std::string document = ReadFile(saved);
  // The text must match the document's spelling exactly: if find does not meet it, replace throws
  // std::out_of_range.
  const std::string steps = R"({"name":"Steps 0","value":16.0})";
  const std::string beats = R"({"name":"Beats 0","value":16.0})";
  document.replace(document.find(steps), steps.size(), R"({"name":"Steps 0","value":8.0})");
  document.replace(document.find(beats), beats.size(), R"({"name":"Beats 0","value":3.0})");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command reads it.
  std::ofstream(saved, std::ios::binary) << document;
  // "Beats 0" is the lane's number of hits, while --beats is the length of the render. Eight steps
  // at four a beat fill exactly the two beats rendered, so the pattern plays once.
  const Result result = RunCommand({"render", "--beats", "2", "--state", test::Utf8(saved), "--save-state",
                                    test::Utf8(resaved)});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  EXPECT_EQ(result.mErr, "rendered 2 beats (48000 samples): 3 note-ons, 3 note-offs, 0 controller messages\n");
  // Saving after the render gives back the restored document, so playing must not alter the stored
  // parameters.
  EXPECT_EQ(ReadFile(resaved), document);
}

TEST(RenderCommand, SeveralInstancesRestoreTheStateAndSaveOneStateEach)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path state = folder / "render_command_instances_state.json";
  std::string document = ReadFile(std::string(OSTRILON_GOLDEN_DIR) + "/default_state.json");
  // One value is moved off its default, so an instance that skipped the restore would save a
  // different document.
  const std::string solo = R"({"name":"Solo 1","value":0.0})";
  document.replace(document.find(solo), solo.size(), R"({"name":"Solo 1","value":1.0})");
  std::ofstream(state, std::ios::binary) << document;
  for (int instance = 1; instance <= 2; ++instance)
    std::filesystem::remove(folder / ("render_command_instance_" + std::to_string(instance) + ".json"));

  const Result result = RunCommand({"render", "--beats", "1", "--instances", "2", "--state", test::Utf8(state),
                                    "--save-state", test::Utf8(folder / "render_command_instance_%d.json")});
  ASSERT_EQ(result.mStatus, 0) << result.mErr;
  for (int instance = 1; instance <= 2; ++instance)
    EXPECT_EQ(ReadFile(folder / ("render_command_instance_" + std::to_string(instance) + ".json")), document);

  // Without a %d both instances would write to the same name, so the command refuses it.
  const Result oneName = RunCommand({"render", "--instances", "2", "--save-state", "saved.json"});
  EXPECT_EQ(oneName.mStatus, 2);
  EXPECT_EQ(oneName.mErr, "ostrilon-host: --save-state: several instances need one %d in the file name for the "
                          "instance number, got 'saved.json'\n");
}

TEST(RenderCommand, AStateThatCannotBeUsedIsNamedOnOneLineAndNothingIsWritten)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path state = folder / "render_command_bad_state.json";
  const std::filesystem::path out = folder / "render_command_bad_state.mid";
  const std::filesystem::path saved = folder / "render_command_bad_state_saved.json";
  // Four kinds of bad content share one message: no text, JSON that breaks off, an array where an
  // object is needed, and a number given as a string.
  for (const char* text : {"", "{\"params\":[", "[]", "{\"params\":[{\"name\":\"Steps 0\",\"value\":\"8\"}]}"})
  {
    std::ofstream(state, std::ios::binary) << text;
    std::filesystem::remove(out);
    std::filesystem::remove(saved);
    const Result result = RunCommand({"render", "--events", "--state", test::Utf8(state), "--out", test::Utf8(out),
                                      "--save-state", test::Utf8(saved)});
    EXPECT_EQ(result.mStatus, 2) << text;
    EXPECT_EQ(result.mErr,
              "ostrilon-host: --state: '" + test::Utf8(state) + "' is no state document the plug-in can use\n");
    // --events is on, so the empty output shows that the state is rejected before rendering prints
    // anything.
    EXPECT_TRUE(result.mOut.empty());
    EXPECT_FALSE(std::filesystem::exists(out)) << text;
    EXPECT_FALSE(std::filesystem::exists(saved)) << text;
  }
  const Result missing = RunCommand({"render", "--state", test::Utf8(folder / "no_such_state.json")});
  EXPECT_EQ(missing.mStatus, 2);
  // Only the start is compared, as the rest of the message is not fixed here.
  EXPECT_EQ(missing.mErr.find("ostrilon-host: --state: cannot read"), 0u);
  // A folder exists but cannot be read as a state, and it counts as bad input too.
  EXPECT_EQ(RunCommand({"render", "--state", test::Utf8(folder)}).mStatus, 2);
  EXPECT_EQ(RunCommand({"render", "--save-state"}).mErr, "ostrilon-host: --save-state: missing value\n");
}

TEST(RenderCommand, AnOutputFileThatCannotBeWrittenFails)
{
  const Result result = RunCommand({"render", "--beats", "1", "--out", "/nonexistent-folder/x.mid"});
  // The arguments are valid and the failure comes with the write, hence 1 and not 2.
  EXPECT_EQ(result.mStatus, 1);
  EXPECT_NE(result.mErr.find("cannot write '/nonexistent-folder/x.mid'"), std::string::npos);
}

} // namespace
} // namespace ostrilon
