/*
 * Runs the host's command line: it parses the arguments into RenderOptions, plays the plug-in for
 * a stretch of beats in one or more instances and reports the MIDI they sent. RunHostCommand picks
 * the command and turns a BadInput thrown while parsing into a line on err and status 2. Render
 * then works in a fixed order: add the instances, restore the state, apply the sets and held
 * notes, start the transport, process blocks, stop, and collect the output. The state comes before
 * the sets, so --set values go on top of it. Event and instance lines go to out, errors and the
 * closing summary to err.
 */
#include "host/render_command.h"

#include "host/file_path.h"
#include "host/headless_host.h"
#include "host/midi_file_writer.h"
#include "host/multi_instance_host.h"
#include "host/output_path_pattern.h"
#include "host/state_stream.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>

namespace ostrilon {

namespace {

constexpr int kMaxBlockSize = 8192;
constexpr double kMaxSampleRate = 1'000'000.0;
// At 48000 Hz this is about 2083 seconds, or nearly 35 minutes.
constexpr int64_t kMaxRenderSamples = 100'000'000;
constexpr int kMaxInstances = 1024;
// A state document of every parameter is about 13 KB.
constexpr uintmax_t kMaxStateFileBytes = 16u << 20;

const char kUsage[] =
  "usage: ostrilon-host render [--sample-rate HZ] [--block N] [--tempo BPM] [--beats B] [--start PPQ]\n"
  "                            [--host NAME] [--state FILE] [--set \"NAME=VALUE\"]... [--hold N[,N...]]\n"
  "                            [--events] [--out FILE.mid] [--save-state FILE]\n"
  "                            [--instances N]   (several instances in one process; --out and --save-state\n"
  "                                               then name one file per instance with one %d, as in\n"
  "                                               out-%d.mid)\n";

// The parsed command line, with the defaults for options not given. ParseRenderOptions has checked
// the ranges, so Render converts and divides without checking again.
struct RenderOptions
{
  double mSampleRate = 48000.0;
  int mBlockSize = 512;
  double mTempo = 120.0;
  double mBeats = 16.0;
  double mStart = 0.0;
  std::string mHostName = "Headless";
  // Names with plain values, in command-line order; a repeated name stays in the list twice.
  std::vector<std::pair<std::string, double>> mSets;
  std::vector<int> mHeld;
  bool mEvents = false;
  std::string mOutPath;
  // The state document restored before rendering, and where it is saved afterwards.
  std::string mStatePath;
  std::string mSaveStatePath;
  // Set by --instances: one line per instance tells its link group and output lane.
  bool mReportInstances = false;
  // Kept apart from mReportInstances because --instances 1 also asks for the instance line.
  int mInstances = 1;
};

// Thrown by the parsing functions and caught in RunHostCommand, which adds the program name in
// front and the line end.
class BadInput
{
public:
  explicit BadInput(std::string message) : mMessage(std::move(message)) {}
  const std::string& Message() const { return mMessage; }

private:
  std::string mMessage;
};

// Accepts text only when strtod consumes all of it, so "12x" gives nothing, as does an empty text.
std::optional<double> ParseNumber(const std::string& text)
{
  if (text.empty())
    return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // "1e999" is caught by ERANGE, while "inf" and "nan" parse without an error and need the
  // isfinite test.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
    return std::nullopt;
  return value;
}

double NumberArgument(const std::string& option, const std::string& text)
{
  const std::optional<double> value = ParseNumber(text);
  if (!value)
    throw BadInput(option + ": '" + text + "' is not a number");
  return *value;
}

// Fractions such as 0.5 pass; options that count something test for a whole number themselves.
double PositiveArgument(const std::string& option, const std::string& text)
{
  const double value = NumberArgument(option, text);
  if (value <= 0.0)
    throw BadInput(option + ": must be above 0, got " + text);
  return value;
}

// Splits at commas, so "60,64,67" gives three notes in that order. Repeats are kept, and "60,,64"
// fails at its empty middle item.
std::vector<int> ParseHeldNotes(const std::string& text)
{
  std::vector<int> notes;
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ','))
  {
    const std::optional<double> value = ParseNumber(item);
    if (!value || *value != std::floor(*value) || *value < 0.0 || *value > 127.0)
      throw BadInput("--hold: '" + item + "' is not a note number from 0 to 127");
    notes.push_back(static_cast<int>(*value));
  }
  // getline yields no empty item after a final comma, so "60," has to be caught here. The
  // emptiness test must come first, because back() may not be called on an empty text.
  if (notes.empty() || text.back() == ',')
    throw BadInput("--hold: expects note numbers separated by commas, got '" + text + "'");
  return notes;
}

// Walks the arguments after the command word. An option given twice keeps its last value, except
// --set, which adds up. Checks that depend on two options wait until the loop is done, so the
// options may come in any order.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
  RenderOptions options;
  for (size_t i = 1; i < args.size(); ++i)
  {
    const std::string& option = args[i];
    // Moves i on to the value, which is why the messages below quote args[i] as the value. The
    // reference option still names the option itself. The next argument is taken whatever it looks
    // like, so "--out --events" names a file "--events".
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size())
        throw BadInput(option + ": missing value");
      return args[++i];
    };
    if (option == "--sample-rate")
    {
      options.mSampleRate = PositiveArgument(option, value());
      if (options.mSampleRate < 1.0 || options.mSampleRate > kMaxSampleRate)
        throw BadInput("--sample-rate: must be from 1 to 1000000 Hz, got " + args[i]);
    }
    else if (option == "--block")
    {
      const double block = PositiveArgument(option, value());
      // The value is already above 0, so a whole number here is at least 1: 0.5 fails because its
      // floor is 0.
      if (block != std::floor(block) || block > kMaxBlockSize)
        throw BadInput("--block: must be a whole number from 1 to " + std::to_string(kMaxBlockSize) + ", got " +
                       args[i]);
      options.mBlockSize = static_cast<int>(block);
    }
    else if (option == "--tempo")
      options.mTempo = PositiveArgument(option, value());
    else if (option == "--beats")
      options.mBeats = PositiveArgument(option, value());
    else if (option == "--start")
      options.mStart = NumberArgument(option, value());
    else if (option == "--host")
      options.mHostName = value();
    else if (option == "--set")
    {
      const std::string& assignment = value();
      // Splits at the last '=', so a parameter name may contain one: "A=B=3" sets "A=B" to 3.
      const size_t equals = assignment.rfind('=');
      if (equals == std::string::npos)
        throw BadInput("--set: expects \"NAME=VALUE\", got '" + assignment + "'");
      const std::string text = assignment.substr(equals + 1);
      const std::optional<double> number = ParseNumber(text);
      if (!number)
        throw BadInput("--set: value '" + text + "' of '" + assignment.substr(0, equals) + "' is not a number");
      options.mSets.emplace_back(assignment.substr(0, equals), *number);
    }
    else if (option == "--hold")
      options.mHeld = ParseHeldNotes(value());
    else if (option == "--events")
      options.mEvents = true;
    else if (option == "--out")
    {
      options.mOutPath = value();
      if (options.mOutPath.empty())
        throw BadInput("--out: missing file name");
    }
    else if (option == "--state")
    {
      options.mStatePath = value();
      if (options.mStatePath.empty())
        throw BadInput("--state: missing file name");
    }
    else if (option == "--save-state")
    {
      options.mSaveStatePath = value();
      if (options.mSaveStatePath.empty())
        throw BadInput("--save-state: missing file name");
    }
    else if (option == "--instances")
    {
      const double count = PositiveArgument(option, value());
      if (count != std::floor(count) || count > kMaxInstances)
        throw BadInput("--instances: must be a whole number from 1 to " + std::to_string(kMaxInstances) + ", got " +
                       args[i]);
      options.mInstances = static_cast<int>(count);
      options.mReportInstances = true;
    }
    else
      throw BadInput("unknown option '" + option + "'");
  }
  // A path with a '%' must be a valid pattern even for one instance. An empty path means the
  // option was not given and passes; a plain name passes only for one instance, as several would
  // write over the same file.
  const auto checkPerInstancePath = [&options](const std::string& name, const std::string& path) {
    if (path.find('%') != std::string::npos)
    {
      if (!OutputPathPattern::Parse(path))
        throw BadInput(name + ": '" + path + "' must hold exactly one %d (the instance number) and no other %");
    }
    else if (!path.empty() && options.mInstances > 1)
      throw BadInput(name + ": several instances need one %d in the file name for the instance number, got '" +
                     path + "'");
  };
  checkPerInstancePath("--out", options.mOutPath);
  checkPerInstancePath("--save-state", options.mSaveStatePath);
  // The defaults give 16 * 60 / 120 * 48000 = 384000 samples. Render repeats this formula, so the
  // two must stay alike for the limit to hold.
  const double samples = std::round(options.mBeats * 60.0 / options.mTempo * options.mSampleRate);
  // Written as a negated comparison so that a product that is not a number is refused too; one
  // that overflowed to infinity fails it anyway. This keeps the later conversion to int64_t in
  // range.
  if (!(samples <= static_cast<double>(kMaxRenderSamples)))
    throw BadInput("--beats: the render would be longer than " + std::to_string(kMaxRenderSamples) + " samples");
  return options;
}

// The plain value of a parameter as the host's edit controller shows it.
double ControllerPlain(HeadlessHost& host, int id)
{
  IEditController& controller = host.Controller();
  return controller.NormalizedParamToPlain(id, controller.GetParamNormalized(id));
}

// The whole of a regular file of at most maxBytes, or nothing.
std::optional<std::string> ReadSmallFile(const std::string& utf8Path, uintmax_t maxBytes)
{
  const std::filesystem::path path = NativeFilePath(utf8Path);
  // The error_code overloads report failure through error instead of throwing, which matters
  // because RunHostCommand catches only BadInput.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return std::nullopt;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > maxBytes)
    return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The size is tested again after reading, since the file may have grown since file_size looked.
  if (file.bad() || text.size() > maxBytes)
    return std::nullopt;
  return text;
}

// Returns 0 when all went well, 1 when an instance, an output file or the output itself failed,
// and 2 for a state file or parameter name that cannot be used. Those last two can only be judged
// here, once the instances exist.
int Render(const RenderOptions& options, IPluginFactory& factory, std::ostream& out, std::ostream& err)
{
  HeadlessHost::Options hostOptions;
  hostOptions.mHostName = options.mHostName;
  hostOptions.mSampleRate = options.mSampleRate;
  hostOptions.mBlockSize = options.mBlockSize;

  // Every instance gets its own UI thread and audio thread, as in a DAW.
  MultiInstanceHost rack(factory);
  for (int instance = 0; instance < options.mInstances; ++instance)
  {
    std::string error;
    if (rack.Add(hostOptions, &error) < 0)
    {
      err << "ostrilon-host: " << error << "\n";
      return 1;
    }
  }

  // The saved project's state reaches every instance on its UI thread, as a
  // host reopening a project hands it over.
  if (!options.mStatePath.empty())
  {
    const std::optional<std::string> document = ReadSmallFile(options.mStatePath, kMaxStateFileBytes);
    if (!document)
    {
      // The shift turns the byte limit into MiB for the message: 16 << 20 shown as 16.
      err << "ostrilon-host: --state: cannot read '" << options.mStatePath << "' (a regular file of at most "
          << (kMaxStateFileBytes >> 20) << " MiB)\n";
      return 2;
    }
    const std::vector<uint8_t> stream = StateStreamForDocument(*document);
    // RestoreState stands before the && so that each instance is tried even after one has failed.
    // The result is read right after the loop, so OnUiThread has to finish the callback before it
    // returns.
    bool restored = true;
    for (int instance = 0; instance < rack.Count(); ++instance)
      rack.OnUiThread(instance, [&](HeadlessHost& host) { restored = host.RestoreState(stream) && restored; });
    if (!restored)
    {
      err << "ostrilon-host: --state: '" << options.mStatePath << "' is no state document the plug-in can use\n";
      return 2;
    }
  }

  // Runs parallel to options.mSets: setIds[i] belongs to the value in mSets[i]. All names are
  // resolved before any value is set, so an unknown one stops the render with no parameter changed
  // by --set.
  std::vector<int> setIds;
  for (const auto& [name, plain] : options.mSets)
  {
    // Looked up in the first instance only; the ids serve the others too, as all come from the
    // same factory.
    const int id = rack.Host(0).FindParameter(name);
    if (id < 0)
    {
      err << "ostrilon-host: --set: unknown parameter '" << name << "'\n";
      return 2;
    }
    setIds.push_back(id);
  }
  for (int instance = 0; instance < rack.Count(); ++instance)
  {
    // The parameters, held notes, tempo and position are in place before the transport starts, so
    // the first block already plays with them. The callback refers to locals of this function and
    // must not be kept.
    rack.OnAudioThread(instance, [&](HeadlessHost& host) {
      for (size_t i = 0; i < setIds.size(); ++i)
        host.SetParameterPlain(setIds[i], options.mSets[i].second);
      // 0x90 is a note-on on the first MIDI channel, sent here with velocity 100.
      for (int note : options.mHeld)
        host.SendMidi(0, 0x90, static_cast<uint8_t>(note), 100);
      host.SetTempo(options.mTempo);
      host.SetPosition(options.mStart);
      host.SetPlaying(true);
    });
  }

  // All instances render in step; between blocks their UI threads catch up
  // with the time that passed, so the editor timers (and link groups) run.
  const int64_t samples = static_cast<int64_t>(std::round(options.mBeats * 60.0 / options.mTempo * options.mSampleRate));
  int64_t done = 0;
  int64_t uiMs = 0;
  while (done < samples)
  {
    // The last block is cut to what is left: 1000 samples in blocks of 512 make 512 and 488.
    const int frames = static_cast<int>(std::min<int64_t>(samples - done, options.mBlockSize));
    rack.ProcessAllBlocks(frames);
    done += frames;
    // Worked out from the total, not added up per block, so lost fractions do not pile up. Blocks
    // of 512 at 48000 Hz end at 10.67, 21.33 and 32 ms, which advances the UI by 10, 11 and 11 ms.
    const int64_t nowMs = static_cast<int64_t>(static_cast<double>(done) * 1000.0 / options.mSampleRate);
    // Small blocks may pass in less than a millisecond; their time is then carried to a later
    // block.
    if (nowMs > uiMs)
    {
      rack.AdvanceAllUiTime(static_cast<int>(nowMs - uiMs));
      uiMs = nowMs;
    }
  }
  // Stopping the transport releases whatever still sounds, at the render's end.
  for (int instance = 0; instance < rack.Count(); ++instance)
    rack.OnAudioThread(instance, [](HeadlessHost& host) { host.SetPlaying(false); });
  // The plug-in learns of the stop only when it processes, so one more sample is run. It is not
  // part of the sample count in the summary.
  rack.ProcessAllBlocks(1);

  // Without a pattern the path is used as it stands, which ParseRenderOptions allows only for a
  // single instance.
  const std::optional<OutputPathPattern> pattern = OutputPathPattern::Parse(options.mOutPath);
  const std::optional<OutputPathPattern> statePattern = OutputPathPattern::Parse(options.mSaveStatePath);
  const bool several = rack.Count() > 1;
  // A failure below sets this to 1 and the loop goes on, so the remaining instances still get
  // their files and reports.
  int status = 0;
  int noteOns = 0;
  int noteOffs = 0;
  int controllers = 0;
  for (int instance = 0; instance < rack.Count(); ++instance)
  {
    HeadlessHost& host = rack.Host(instance);
    // Instances are numbered from 1 in file names and messages, but from 0 in the rack.
    const int number = instance + 1;
    const std::string who = several ? "instance " + std::to_string(number) + ": " : "";
    int ons = 0;
    int offs = 0;
    int ccs = 0;
    for (const TimedMidi& message : host.Output())
    {
      ons += message.IsNoteOn() ? 1 : 0;
      offs += message.IsNoteOff() ? 1 : 0;
      ccs += message.IsController() ? 1 : 0;
      if (options.mEvents)
      {
        // The instance number leads the line only when there are several, so with one instance an
        // event is just sample, status and two data bytes.
        if (several)
          out << number << ' ';
        out << message.mSample << ' ' << int{message.mStatus} << ' ' << int{message.mData1} << ' '
            << int{message.mData2} << '\n';
      }
    }
    noteOns += ons;
    noteOffs += offs;
    controllers += ccs;
    if (options.mReportInstances)
    {
      const int group = static_cast<int>(ControllerPlain(host, host.FindParameter("Link group")));
      const int lane = static_cast<int>(ControllerPlain(host, host.FindParameter("Output lane")));
      out << "instance " << number << ": link group " << group << ", output lane " << lane << ", " << ons
          << " note-ons, " << offs << " note-offs, " << ccs << " controller messages\n";
    }

    if (!options.mOutPath.empty())
    {
      const std::string path = pattern ? pattern->PathFor(number) : options.mOutPath;
      if (!WriteFileBytes(path, BuildMidiFile(host.Output(), options.mTempo, options.mSampleRate)))
      {
        err << "ostrilon-host: cannot write '" << path << "'\n";
        status = 1;
      }
    }
    if (!options.mSaveStatePath.empty())
    {
      const std::string path = statePattern ? statePattern->PathFor(number) : options.mSaveStatePath;
      std::vector<uint8_t> stream;
      // The state is taken on the instance's UI thread, like the restore, and stream is used right
      // after the call.
      rack.OnUiThread(instance, [&stream](HeadlessHost& onUi) { stream = onUi.SaveState(); });
      const std::optional<std::string> document = DocumentInStateStream(stream);
      // A stream without a document counts as a failed write, and no file is written for it.
      if (!document || !WriteFileBytes(path, std::vector<uint8_t>(document->begin(), document->end())))
      {
        err << "ostrilon-host: cannot write the state to '" << path << "'\n";
        status = 1;
      }
    }
    for (const std::string& violation : host.Ledger().Violations())
    {
      err << "ostrilon-host: " << who << "note ledger: " << violation << "\n";
      status = 1;
    }
    // Events that did not fit are absent from the counts and the file, so the render counts as
    // failed.
    if (host.RefusedEvents() > 0)
    {
      err << "ostrilon-host: " << who << host.RefusedEvents() << " output events did not fit the host's event list\n";
      status = 1;
    }
  }
  // Hands on the event lines before the summary goes to err, which keeps them in order when both
  // end up in the same place.
  out.flush();

  // A fresh stream formats the beats in the default way, whatever number format the caller set on
  // err.
  std::ostringstream beats;
  beats << options.mBeats;
  err << "rendered " << beats.str() << " beats (" << samples << " samples)";
  if (several)
    err << " on " << rack.Count() << " instances";
  err << ": " << noteOns << " note-ons, " << noteOffs << " note-offs, " << controllers << " controller messages\n";
  return status;
}

} // namespace

// No arguments at all is an error, with the usage on err and status 2; asking for help prints the
// same text on out with status 0.
int RunHostCommand(const std::vector<std::string>& args, IPluginFactory& factory, std::ostream& out, std::ostream& err)
{
  if (args.empty() || args[0] == "--help" || args[0] == "-h")
  {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? 2 : 0;
  }
  if (args[0] != "render")
  {
    err << "ostrilon-host: unknown command '" << args[0] << "'\n" << kUsage;
    return 2;
  }
  try
  {
    // The arguments are parsed in full before Render starts, so a bad option is reported before
    // any instance is created.
    return Render(ParseRenderOptions(args), factory, out, err);
  }
  catch (const BadInput& bad)
  {
    err << "ostrilon-host: " << bad.Message() << "\n";
    return 2;
  }
}

} // namespace ostrilon
