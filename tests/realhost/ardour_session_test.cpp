// Debian's Ardour as the host: its VST 3 scanner and its Lua session
// interpreter load the plug-in's bundle, play it on a MIDI track, save the
// session and load it again in a new process. Everything Ardour writes goes
// to a temporary home, and every run of an Ardour program is bounded in time.
#include "plugin/parameter_ids.h"
#include "plugin/plugin_identity.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrilon {
namespace {

namespace fs = std::filesystem;

constexpr char kBundleName[] = "VaskorOstrilon.vst3";
constexpr char kSessionName[] = "realhost";
constexpr int kScanSeconds = 60;
constexpr int kSessionSeconds = 120;

// Settings made through Ardour's generic parameter controls: every kind of
// parameter, a name without a blank before its lane number and one with two
// blanks. "Msg. Num. 0" and "Chan. 0" shape the notes that lane 0 (the only
// lane on, soloed here) plays, so the notes that reach the probe show that the
// host's changes reached the sequencer. The plug-in keeps each value as the
// host set it but one: "Steps 0" below its 16 beats is raised back to 16, and
// the host must show the value kept, in the session and after reloading it.
struct HostSetting
{
  const char* mName;
  double mValue;
  double mKept;
};
constexpr HostSetting kSettings[] = {
  {"Msg. Num. 0", 60, 60}, {"Chan. 0", 10, 10}, {"Msg. Len.0", 50, 50},  {"Steps 3", 24, 24},
  {"Mode 2", 3, 3},        {"Solo 1", 1, 1},    {"Transpose 4", -7, -7}, {"LFO  Speed 5", 7.3, 7.3},
  {"Steps 0", 2, 16},
};
constexpr int kExpectedNote = 60;
constexpr int kExpectedStatus = 0x90 | (10 - 1);
// Ardour's new sessions run at 120 beats per minute; lane 0 plays sixteenth
// notes, one every 6000 samples at 48 kHz.
constexpr double kSamplesPerNote = 6000.0;
// Ardour keeps plug-in values as floats.
constexpr double kValueTolerance = 1e-4;

struct ArdourPrograms
{
  fs::path mLuaSession;
  fs::path mScanner;
  fs::path mLibraryFolder;
  std::string mConfigFolderName;
};

// Debian installs Ardour's helper programs and libraries in its own library
// folder, named after the major version.
std::optional<ArdourPrograms> FindArdour()
{
  for (const char* name : {"ardour8", "ardour7"})
  {
    ArdourPrograms programs{fs::path("/usr/bin") / (std::string(name) + "-lua"),
                            fs::path("/usr/lib") / name / "ardour-vst3-scanner", fs::path("/usr/lib") / name, name};
    if (fs::exists(programs.mLuaSession) && fs::exists(programs.mScanner))
      return programs;
  }
  return std::nullopt;
}

struct ProgramRun
{
  bool mTimedOut = false;
  int mExitCode = -1;
  std::string mOutput;
};

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program under coreutils' timeout with only the given environment,
// standard input from /dev/null and both output streams into one file.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                      int seconds, const fs::path& transcript)
{
  std::vector<std::string> command = {"/usr/bin/timeout", "--kill-after=10", std::to_string(seconds)};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (const std::string& argument : command)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);

  ProgramRun run;
  if (spawned != 0)
  {
    run.mOutput = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
    return run;
  }
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.mExitCode = WEXITSTATUS(status);
  // timeout's own status for a program it had to stop.
  run.mTimedOut = run.mExitCode == 124 || run.mExitCode == 137;
  run.mOutput = ReadFile(transcript);
  return run;
}

// The "result<TAB>key<TAB>value" lines of the session script.
std::map<std::string, std::string> SessionResults(const std::string& output)
{
  std::map<std::string, std::string> results;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line))
  {
    if (line.rfind("result\t", 0) != 0)
      continue;
    const size_t tab = line.find('\t', 7);
    if (tab != std::string::npos)
      results[line.substr(7, tab - 7)] = line.substr(tab + 1);
  }
  return results;
}

double NumberOf(const std::map<std::string, std::string>& results, const std::string& key)
{
  const auto found = results.find(key);
  return found == results.end() ? std::nan("") : std::strtod(found->second.c_str(), nullptr);
}

std::map<std::string, std::string> XmlAttributes(const std::string& element)
{
  std::map<std::string, std::string> attributes;
  static const std::regex attribute(R"re(([A-Za-z_][\w-]*)="([^"]*)")re");
  for (std::sregex_iterator it(element.begin(), element.end(), attribute), end; it != end; ++it)
    attributes[(*it)[1]] = (*it)[2];
  return attributes;
}

std::string ClassIdText()
{
  char text[33];
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", kClassIdWord1, kClassIdWord2, kMakerCode, kUniqueId);
  return text;
}

// The plug-in's element in a saved session: from its "<Processor" to the
// matching "</Processor>" (Ardour does not nest processors).
struct ElementSpan
{
  size_t mBegin = std::string::npos;
  size_t mEnd = std::string::npos;
};

ElementSpan PluginProcessorElement(const std::string& session)
{
  ElementSpan span;
  for (size_t at = session.find("<Processor "); at != std::string::npos; at = session.find("<Processor ", at + 1))
  {
    const std::string tag = session.substr(at, session.find('>', at) - at);
    const auto attributes = XmlAttributes(tag);
    if (attributes.count("type") && attributes.at("type") == "vst3" && attributes.count("name") &&
        attributes.at("name") == kPluginName)
    {
      span.mBegin = at;
      span.mEnd = session.find("</Processor>", at);
      return span;
    }
  }
  return span;
}

std::optional<std::vector<uint8_t>> DecodeBase64(const std::string& text)
{
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int bitCount = 0;
  for (char c : text)
  {
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else if (c == '=' || std::isspace(static_cast<unsigned char>(c)))
      continue;
    else
      return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    bitCount += 6;
    if (bitCount >= 8)
    {
      bitCount -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> bitCount));
    }
  }
  return bytes;
}

template <typename T>
std::optional<T> ReadLittleEndian(const std::vector<uint8_t>& bytes, size_t at)
{
  if (at > bytes.size() || bytes.size() - at < sizeof(T))
    return std::nullopt;
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof(T)); // x86_64: little-endian
  return value;
}

// Ardour keeps a VST 3 plug-in's state in the format's preset layout: "VST3",
// a version, the class ID as 32 hex digits and the offset of a chunk list,
// whose entry "Comp" locates what the component wrote to its state stream.
struct PresetChunk
{
  std::string mClassId;
  std::optional<std::vector<uint8_t>> mComponentState;
};

PresetChunk ReadPresetChunk(const std::vector<uint8_t>& preset)
{
  PresetChunk chunk;
  if (preset.size() < 48 || std::memcmp(preset.data(), "VST3", 4) != 0)
    return chunk;
  chunk.mClassId.assign(reinterpret_cast<const char*>(preset.data()) + 8, 32);
  const auto listAt = ReadLittleEndian<int64_t>(preset, 40);
  if (!listAt || *listAt < 0 || static_cast<size_t>(*listAt) + 8 > preset.size() ||
      std::memcmp(preset.data() + *listAt, "List", 4) != 0)
    return chunk;
  const int32_t entries = ReadLittleEndian<int32_t>(preset, static_cast<size_t>(*listAt) + 4).value_or(0);
  for (int32_t i = 0; i < entries; ++i)
  {
    const size_t entry = static_cast<size_t>(*listAt) + 8 + static_cast<size_t>(i) * 20;
    const auto offset = ReadLittleEndian<int64_t>(preset, entry + 4);
    const auto size = ReadLittleEndian<int64_t>(preset, entry + 12);
    if (!offset || !size || std::memcmp(preset.data() + entry, "Comp", 4) != 0)
      continue;
    if (*offset >= 0 && *size >= 0 && static_cast<size_t>(*offset + *size) <= preset.size())
      chunk.mComponentState.emplace(preset.begin() + *offset, preset.begin() + *offset + *size);
  }
  return chunk;
}

// A temporary folder with the home, configuration, cache and data folders
// that Ardour and the plug-in are given, the plug-in folder of VST3_PATH and
// the sessions.
class ScratchRoot
{
public:
  ScratchRoot()
  {
    std::string pattern = (fs::temp_directory_path() / "ostrilon-ardour-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
      mRoot = pattern;
  }
  ~ScratchRoot()
  {
    std::error_code ignored;
    if (!mRoot.empty())
      fs::remove_all(mRoot, ignored);
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

  bool Exists() const { return !mRoot.empty(); }
  fs::path Folder(const char* name) const
  {
    const fs::path folder = mRoot / name;
    fs::create_directories(folder);
    return folder;
  }

private:
  fs::path mRoot;
};

std::string Transcript(const char* what, const ProgramRun& run)
{
  return std::string("--- ") + what + (run.mTimedOut ? " (stopped: time limit)" : "") + ", exit status " +
         std::to_string(run.mExitCode) + ":\n" + run.mOutput;
}

TEST(ArdourSession, ArdourScansThePluginPlaysItOnAMidiTrackAndRestoresItsParametersFromTheSavedSession)
{
  const std::optional<ArdourPrograms> ardour = FindArdour();
  ASSERT_TRUE(ardour) << "Ardour is not installed (Debian package 'ardour', installed by scripts/setup.sh): no "
                         "/usr/bin/ardour7-lua with /usr/lib/ardour7/ardour-vst3-scanner";

  const fs::path builtModule = OSTRILON_MODULE_PATH;
  const fs::path builtBundle = builtModule.parent_path().parent_path().parent_path();
  ASSERT_EQ(builtBundle.filename(), kBundleName) << builtModule << " is not laid out as a VST 3 bundle";
  ASSERT_EQ(builtModule.parent_path().filename(), "x86_64-linux");

  ScratchRoot scratch;
  ASSERT_TRUE(scratch.Exists());
  const fs::path home = scratch.Folder("home");
  const fs::path config = scratch.Folder("config");
  const fs::path cache = scratch.Folder("cache");
  const fs::path data = scratch.Folder("data");
  const fs::path plugins = scratch.Folder("vst3");
  const fs::path sessions = scratch.Folder("sessions");
  const fs::path transcripts = scratch.Folder("transcripts");

  // VST3_PATH holds a copy of the bundle and nothing else. Ardour trusts its
  // scan cache only while the cache is newer than the module, to the second,
  // so the copy's module is dated a minute back: a module built in the second
  // of the scan would look changed since and the session would not list it.
  const fs::path bundle = plugins / kBundleName;
  fs::copy(builtBundle, bundle, fs::copy_options::recursive);
  const fs::path module = bundle / "Contents" / "x86_64-linux" / builtModule.filename();
  fs::last_write_time(module, fs::file_time_type::clock::now() - std::chrono::minutes(1));

  // The probe is a Lua DSP processor; Ardour finds it in the user's script folder.
  const fs::path scripts = config / ardour->mConfigFolderName / "scripts";
  fs::create_directories(scripts);
  fs::copy_file(fs::path(OSTRILON_REALHOST_DIR) / "midi_note_probe.lua", scripts / "midi_note_probe.lua");

  const std::vector<std::string> environment = {
    "PATH=/usr/bin:/bin",
    "LC_ALL=C",
    "HOME=" + home.string(),
    "XDG_CONFIG_HOME=" + config.string(),
    "XDG_CACHE_HOME=" + cache.string(),
    "XDG_DATA_HOME=" + data.string(),
    "VST3_PATH=" + plugins.string(),
  };

  // 1. Ardour's scanner, as Ardour runs it: from its library folder, which
  // must be on the library path. It exits with 0 whatever it found, so what
  // it printed is the verdict.
  std::vector<std::string> scannerEnvironment = environment;
  scannerEnvironment.push_back("LD_LIBRARY_PATH=" + ardour->mLibraryFolder.string());
  const ProgramRun scan = RunProgram({ardour->mScanner.string(), "-f", "-v", bundle.string()}, scannerEnvironment,
                                     kScanSeconds, transcripts / "scan.txt");
  ASSERT_EQ(scan.mExitCode, 0) << Transcript("scanner", scan);
  EXPECT_NE(scan.mOutput.find(std::string("Found Plugin: ") + kPluginName), std::string::npos);
  EXPECT_EQ(scan.mOutput.find("[ERROR]"), std::string::npos);
  EXPECT_EQ(scan.mOutput.find("[WARNING]"), std::string::npos);
  const size_t infoAt = scan.mOutput.find("<VST3Info ");
  ASSERT_NE(infoAt, std::string::npos) << Transcript("scanner", scan);
  const auto info = XmlAttributes(scan.mOutput.substr(infoAt, scan.mOutput.find('>', infoAt) - infoAt));
  const std::map<std::string, std::string> expectedInfo = {
    {"uid", ClassIdText()}, {"name", kPluginName},    {"vendor", kMakerName},        {"version", kVersionText},
    {"n_inputs", "0"},      {"n_outputs", "1"},       {"n_midi_inputs", "1"},        {"n_midi_outputs", "1"},
    {"n_aux_inputs", "0"},  {"n_aux_outputs", "0"},
  };
  for (const auto& [key, value] : expectedInfo)
    EXPECT_EQ(info.count(key) ? info.at(key) : "(missing)", value) << "scanner's " << key;
  if (HasFailure())
    FAIL() << Transcript("scanner", scan);

  // 2. A new session: the plug-in on a MIDI track with the probe behind it,
  // the settings made through the host, three seconds of transport, saved
  // and closed.
  const fs::path sessionFolder = sessions / kSessionName;
  const std::string sessionScript = (fs::path(OSTRILON_REALHOST_DIR) / "ardour_session.lua").string();
  std::vector<std::string> create = {ardour->mLuaSession.string(), sessionScript, "create", sessionFolder.string(),
                                     kSessionName};
  std::vector<std::string> reload = {ardour->mLuaSession.string(), sessionScript, "reload", sessionFolder.string(),
                                     kSessionName};
  for (const HostSetting& setting : kSettings)
  {
    char value[32];
    std::snprintf(value, sizeof value, "%g", setting.mValue);
    create.push_back(std::string(setting.mName) + "=" + value);
    reload.push_back(setting.mName);
  }
  const ProgramRun created = RunProgram(create, environment, kSessionSeconds, transcripts / "create.txt");
  ASSERT_EQ(created.mExitCode, 0) << Transcript("new session", created);
  auto createResults = SessionResults(created.mOutput);
  ASSERT_EQ(createResults.count("finished"), 1u) << Transcript("new session", created);
  EXPECT_EQ(createResults["plugin-name"], kPluginName);
  // The plug-in's parameters, and Ardour's view of the bypass parameter.
  EXPECT_GE(NumberOf(createResults, "parameter-count"), kParamCount);

  // Lane 0 plays the note and channel the host set, at the host's tempo; the
  // audio output carries silence.
  const auto checkPlayback = [](const std::map<std::string, std::string>& results) {
    EXPECT_EQ(NumberOf(results, "rolling"), 1);
    const double samples = NumberOf(results, "samples-played");
    EXPECT_GE(samples, 48000);
    const double notes = NumberOf(results, "note-ons");
    EXPECT_GE(notes, samples / kSamplesPerNote - 3) << samples << " samples played";
    EXPECT_LE(notes, samples / kSamplesPerNote + 3) << samples << " samples played";
    EXPECT_EQ(NumberOf(results, "last-note"), kExpectedNote);
    EXPECT_EQ(NumberOf(results, "last-status"), kExpectedStatus);
    EXPECT_EQ(NumberOf(results, "audio-peak-millionths"), 0);
  };
  checkPlayback(createResults);
  for (const HostSetting& setting : kSettings)
    EXPECT_NEAR(NumberOf(createResults, std::string("value:") + setting.mName), setting.mKept, kValueTolerance)
      << setting.mName << " as the host reads it back";
  if (HasFailure())
    FAIL() << Transcript("new session", created);

  // 3. The saved session holds the plug-in's own state: the state document
  // the component wrote to Ardour's stream, with the host's settings in it.
  const fs::path sessionFile = sessionFolder / (std::string(kSessionName) + ".ardour");
  std::string session = ReadFile(sessionFile);
  const ElementSpan element = PluginProcessorElement(session);
  ASSERT_NE(element.mEnd, std::string::npos) << "no " << kPluginName << " processor in " << sessionFile;
  std::string processor = session.substr(element.mBegin, element.mEnd - element.mBegin);
  const size_t chunkAt = processor.find("<chunk>");
  const size_t chunkEnd = processor.find("</chunk>");
  ASSERT_TRUE(chunkAt != std::string::npos && chunkEnd != std::string::npos) << "no state chunk:\n" << processor;
  const auto preset = DecodeBase64(processor.substr(chunkAt + 7, chunkEnd - chunkAt - 7));
  ASSERT_TRUE(preset);
  const PresetChunk chunk = ReadPresetChunk(*preset);
  EXPECT_EQ(chunk.mClassId, ClassIdText());
  ASSERT_TRUE(chunk.mComponentState) << "no component state in the saved chunk";
  const std::vector<uint8_t>& state = *chunk.mComponentState;
  const int32_t documentLength = ReadLittleEndian<int32_t>(state, 0).value_or(-1);
  ASSERT_GT(documentLength, 0);
  ASSERT_EQ(state.size(), 4u + static_cast<size_t>(documentLength) + 4u) << "length word, document, bypass word";
  EXPECT_EQ(ReadLittleEndian<int32_t>(state, 4u + static_cast<size_t>(documentLength)), 0) << "not bypassed";
  const auto document =
    nlohmann::json::parse(state.begin() + 4, state.begin() + 4 + documentLength, nullptr, false);
  ASSERT_TRUE(document.is_object()) << std::string(state.begin() + 4, state.end());
  EXPECT_EQ(document.value("version", ""), kVersionText);
  ASSERT_TRUE(document["params"].is_array());
  EXPECT_EQ(document["params"].size(), static_cast<size_t>(kParamCount));
  std::map<std::string, double> saved;
  for (const auto& param : document["params"])
    if (param.is_object() && param.value("name", nlohmann::json()).is_string() && param["value"].is_number())
      saved[param["name"].get<std::string>()] = param["value"].get<double>();
  for (const HostSetting& setting : kSettings)
  {
    ASSERT_EQ(saved.count(setting.mName), 1u) << setting.mName;
    EXPECT_NEAR(saved.at(setting.mName), setting.mKept, kValueTolerance) << setting.mName << " in the saved state";
  }

  // Ardour also keeps its own copy of each value beside the chunk and applies
  // it on loading. Those copies are taken out, so that only the plug-in's
  // state can bring the settings back.
  static const std::regex hostCopy(R"re(\s*<(Port id="\d+" value|Controllable [^>]*parameter)="[^"]*"[^>]*/>)re");
  const std::string withoutCopies = std::regex_replace(processor, hostCopy, "");
  ASSERT_LT(withoutCopies.size(), processor.size()) << "no host copies found in:\n" << processor;
  session.replace(element.mBegin, element.mEnd - element.mBegin, withoutCopies);
  std::ofstream(sessionFile, std::ios::binary | std::ios::trunc) << session;

  // 4. The saved session in a new interpreter: the parameters come back from
  // the plug-in's state and the sequencer plays what they say.
  const ProgramRun reloaded = RunProgram(reload, environment, kSessionSeconds, transcripts / "reload.txt");
  ASSERT_EQ(reloaded.mExitCode, 0) << Transcript("reloaded session", reloaded);
  const auto reloadResults = SessionResults(reloaded.mOutput);
  ASSERT_EQ(reloadResults.count("finished"), 1u) << Transcript("reloaded session", reloaded);
  for (const HostSetting& setting : kSettings)
    EXPECT_NEAR(NumberOf(reloadResults, std::string("value:") + setting.mName), setting.mKept, kValueTolerance)
      << setting.mName << " after reloading";
  checkPlayback(reloadResults);
  if (HasFailure())
    FAIL() << Transcript("reloaded session", reloaded);
}

} // namespace
} // namespace ostrilon
