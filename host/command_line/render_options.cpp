/*
 * Turns the words after the render command into one RenderOptions, or throws BadInput with a
 * message that names the option at fault. ParseRenderOptions reads the words one at a time,
 * checking each value as far as it can be judged alone. Rules that tie options together (the %d in
 * file names, files named twice, the length in samples) wait until the loop has ended, because
 * options may come in any order. Nothing here needs the plug-in, so parameter names are taken as
 * typed and left for the render to check.
 */
#include "host/command_line/render_options.h"

#include "common/utf8_path.h"
#include "host/command_line/output_path_pattern.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace ostrilon {

// Shared by the two messages for a --plugin placed after the command, one for render and one for
// params.
const char kPluginOptionPlace[] = "ostrilon-host --plugin BUNDLE.vst3 render [OPTION]...";

// The limits and defaults in this text are written out by hand, so a change to a constant or a
// default value has to be made here too.
const char kRenderUsage[] =
  "usage: ostrilon-host render [--sample-rate HZ] [--block N] [--tempo BPM] [--beats B] [--start PPQ]\n"
  "                            [--host NAME] [--state FILE] [--set \"NAME=VALUE\"]... [--hold N[,N...]]...\n"
  "                            [--events] [--out FILE.mid] [--save-state FILE] [--instances N]\n"
  "\n"
  "  --sample-rate HZ   sample rate, a whole number from 8000 to 384000 (48000)\n"
  "  --block N          block size in samples, 1 to 8192 (512); the last block may be shorter\n"
  "  --tempo BPM        tempo, 3.57628 to 1000 (120)\n"
  "  --beats B          length in quarter notes (16), at most 100000000 samples\n"
  "  --start PPQ        musical position of the first sample, -1000000 to 1000000 (0);\n"
  "                     lanes start playing where the position reaches 0\n"
  "  --host NAME        the host's name the plug-in is told (Headless); \"Ableton Live\" links instances\n"
  "  --state FILE       restore a saved state document before rendering\n"
  "  --set \"NAME=VALUE\" a parameter's plain value by its exact name (ostrilon-host params lists them);\n"
  "                     every --set is applied at once, as one saved state; a value outside the\n"
  "                     parameter's range is clamped and reported, and the render goes on\n"
  "  --hold N[,N...]    input notes held for the arpeggio and chord lanes; several lists add up\n"
  "  --events           print \"<sample> <status> <data1> <data2>\" per output message\n"
  "  --out FILE.mid     write the output as a standard MIDI file\n"
  "  --save-state FILE  write the state document after rendering\n"
  "  --instances N      N instances in one process (1 to 1024); --out and --save-state then name one\n"
  "                     file per instance with one %d, as in out-%d.mid\n"
  "A value may also follow its option after \"=\", as in --tempo=100. The plug-in is chosen before\n"
  "the command: ostrilon-host --plugin BUNDLE.vst3 render [OPTION]...\n"
  "\n"
  "Exit status: 0 done (clamped --set values included), 1 the render or writing a file failed,\n"
  "2 bad input (nothing written).\n";

namespace {

// Six significant digits: 3.57628 keeps all of its digits, and 48000 prints without a decimal
// point.
std::string Format(double value)
{
  std::ostringstream text;
  text.precision(6);
  text << value;
  return text.str();
}

// value rounded toward zero at two decimals, so that a printed limit is inside the range.
std::string FormatLimit(double value)
{
  // At 120 BPM and 48000 Hz the longest render is 100000000 / 24000 = 4166.666... beats. This
  // prints 4166.66; plain Format would print 4166.67, which comes to 100000080 samples and would
  // be refused if the user typed it back.
  return Format(std::floor(value * 100.0) / 100.0);
}

// A finite number, or nothing when the text is empty or is not a number from its start to its last
// character. "1e3" passes; "12x", "inf" and "nan" do not.
std::optional<double> ParseNumber(const std::string& text)
{
  if (text.empty())
    return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so a value left from an
  // earlier call would make a good number look out of range.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// For an option whose range cannot be judged from its own text; RangeArgument builds on it.
double NumberArgument(const std::string& option, const std::string& text)
{
  const std::optional<double> value = ParseNumber(text);
  if (!value)
    throw BadInput(option + ": '" + text + "' is not a number");
  return *value;
}

// Both limits are themselves allowed, and whole also refuses a fraction such as 512.5. The range
// text is used only in the message and is not checked against min and max, so the three must be
// changed together.
double RangeArgument(const std::string& option, const std::string& text, double min, double max, bool whole,
                     const std::string& range)
{
  const double value = NumberArgument(option, text);
  if (value < min || value > max || (whole && value != std::floor(value)))
    throw BadInput(option + ": must be " + range + ", got " + text);
  return value;
}

// Appends to notes, which is how several --hold options add up. A note named twice is kept twice,
// and the render then sends it twice.
void AddHeldNotes(const std::string& text, std::vector<int>& notes)
{
  std::stringstream list(text);
  std::string item;
  size_t added = 0;
  while (std::getline(list, item, ','))
  {
    // An empty item, as in "60,,64", is no number and is refused here.
    const std::optional<double> value = ParseNumber(item);
    if (!value || *value != std::floor(*value) || *value < 0.0 || *value > 127.0)
      throw BadInput("--hold: '" + item + "' is not a note number from 0 to 127");
    notes.push_back(static_cast<int>(*value));
    ++added;
  }
  // getline gives no last item after a trailing comma, so "60," would pass the loop as just 60 and
  // has to be caught here. The count is tested first because back() must not be called on an empty
  // text.
  if (added == 0 || text.back() == ',')
    throw BadInput("--hold: expects note numbers separated by commas, got '" + text + "'");
}

// text without the blanks (spaces, tabs) at either end.
std::string Trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t");
  // Text made only of blanks has no first character to cut from and becomes empty.
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

ParameterSetting ParseSetting(const std::string& assignment)
{
  // Split at the last "=", since a number holds none but a name might: "A=B=3" sets "A=B" to 3.
  const size_t equals = assignment.rfind('=');
  if (equals == std::string::npos)
    throw BadInput("--set: expects \"NAME=VALUE\", got '" + assignment + "'");
  // No name begins or ends with a blank, and a shell's quotes keep the ones
  // typed around "=": they are dropped, the blanks inside a name kept.
  ParameterSetting setting;
  // The text is kept beside the number so that messages can show the value as it was typed.
  // Whether the name exists is not known here.
  setting.mName = Trimmed(assignment.substr(0, equals));
  setting.mText = Trimmed(assignment.substr(equals + 1));
  const std::optional<double> number = ParseNumber(setting.mText);
  if (!number)
    throw BadInput("--set: value '" + setting.mText + "' of '" + setting.mName + "' is not a number");
  setting.mValue = *number;
  return setting;
}

// Every file name a path option stands for: one per instance with a %d.
std::vector<std::string> PathsFor(const std::string& path, int instances)
{
  std::vector<std::string> paths;
  if (path.empty())
    return paths;
  if (const std::optional<OutputPathPattern> pattern = OutputPathPattern::Parse(path))
  {
    for (int instance = 1; instance <= instances; ++instance)
      paths.push_back(pattern->PathFor(instance));
  }
  else
    paths.push_back(path);
  return paths;
}

// One spelling per file, whether it exists yet or not.
std::string SameFileKey(const std::string& path)
{
  std::error_code error;
  // Resolves links and dots as far as the path exists and keeps the rest as given, so "out.mid"
  // and "./out.mid" get the same key even before the file is there.
  const std::filesystem::path canonical =
    std::filesystem::weakly_canonical(std::filesystem::absolute(PathFromUtf8(path)), error);
  // When the path cannot be resolved it stands for itself, and then only the same spelling counts
  // as the same file.
  if (error)
    return path;
  const std::u8string key = canonical.lexically_normal().u8string();
  return std::string(key.begin(), key.end());
}

// Compares the real file names, after each %d has been filled in: with one instance, "--out
// take-%d.mid" and "--save-state take-1.mid" clash although the two texts differ.
void RefuseSharedFiles(const RenderOptions& options)
{
  std::map<std::string, std::string> outFiles;
  for (const std::string& path : PathsFor(options.mOutPath, options.mInstances))
    outFiles.emplace(SameFileKey(path), path);
  for (const std::string& path : PathsFor(options.mSaveStatePath, options.mInstances))
  {
    if (outFiles.count(SameFileKey(path)) > 0)
      throw BadInput("--out and --save-state name the same file '" + path + "'");
  }
  // The state is read before anything is written, so saving it over itself is fine; the MIDI file is not.
  if (!options.mStatePath.empty() && outFiles.count(SameFileKey(options.mStatePath)) > 0)
    throw BadInput("--out and --state name the same file '" + options.mStatePath + "'");
}

} // namespace

// Beats to minutes to samples, rounded to the nearest one: 16 beats at 120 BPM last 8 seconds,
// which is 384000 samples at 48000 Hz. The tempo range checked by the parser keeps the divisor
// above zero.
int64_t RenderOptions::Samples() const
{
  return static_cast<int64_t>(std::round(mBeats * 60.0 / mTempo * mSampleRate));
}

RenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
  RenderOptions options;
  // Looked for ahead of everything else, so "render --tempo abc --help" shows the usage instead of
  // complaining about the tempo. The search skips the command in args[0], and the size test keeps
  // it in bounds when args is empty.
  if (std::find_if(args.begin() + (args.empty() ? 0 : 1), args.end(),
                   [](const std::string& arg) { return arg == "--help" || arg == "-h"; }) != args.end())
  {
    options.mHelp = true;
    return options;
  }
  std::set<std::string> given;
  // The text of each --set by its trimmed name, so that a second value for the same name can be
  // refused with both values shown.
  std::map<std::string, std::string> setTexts;
  for (size_t i = 1; i < args.size(); ++i)
  {
    // "--tempo=100" as well as "--tempo 100".
    std::string option = args[i];
    std::optional<std::string> attached;
    // The first "=" ends the option, so "--set=Steps=8" becomes --set with the value "Steps=8".
    const size_t equals = option.find('=');
    if (option.rfind("--", 0) == 0 && equals != std::string::npos)
    {
      attached = option.substr(equals + 1);
      option.erase(equals);
    }
    bool attachedTaken = false;
    // Called only by the options that take a value. It uses the part after "=" when there is one;
    // otherwise it moves i on to the next argument, which is taken as it stands, so "--start -4"
    // works.
    auto value = [&]() -> std::string {
      if (attached)
      {
        attachedTaken = true;
        return *attached;
      }
      if (i + 1 >= args.size())
        throw BadInput(option + ": missing value");
      return args[++i];
    };
    const bool repeatable = option == "--set" || option == "--hold";
    // The option has been cut at its "=" by now, so "--tempo=100" and "--tempo 120" count as the
    // same option given twice.
    if (!repeatable && option.rfind("--", 0) == 0 && !given.insert(option).second)
      throw BadInput(option + ": given more than once");

    if (option == "--sample-rate")
      options.mSampleRate = RangeArgument(option, value(), kMinRenderSampleRate, kMaxRenderSampleRate, true,
                                          "a whole number of Hz from 8000 to 384000");
    else if (option == "--block")
      options.mBlockSize = static_cast<int>(RangeArgument(option, value(), 1.0, kMaxRenderBlockSize, true,
                                                          "a whole number from 1 to " +
                                                            std::to_string(kMaxRenderBlockSize)));
    else if (option == "--tempo")
      options.mTempo = RangeArgument(option, value(), kMinRenderTempo, kMaxRenderTempo, false,
                                     "from " + Format(kMinRenderTempo) + " to " + Format(kMaxRenderTempo) +
                                       " BPM (a MIDI file holds no slower tempo)");
    else if (option == "--beats")
      options.mBeats = NumberArgument(option, value());
    else if (option == "--start")
      options.mStart = RangeArgument(option, value(), -kMaxRenderStart, kMaxRenderStart, false,
                                     "from -1000000 to 1000000 quarter notes");
    else if (option == "--host")
      options.mHostName = value();
    else if (option == "--set")
    {
      ParameterSetting setting = ParseSetting(value());
      const auto [earlier, added] = setTexts.emplace(setting.mName, setting.mText);
      if (!added)
        throw BadInput("--set: '" + setting.mName + "' is set more than once (" + earlier->second + " and " +
                       setting.mText + ")");
      options.mSets.push_back(std::move(setting));
    }
    else if (option == "--hold")
      AddHeldNotes(value(), options.mHeld);
    else if (option == "--events")
      options.mEvents = true;
    else if (option == "--out" || option == "--state" || option == "--save-state")
    {
      std::string& path = option == "--out" ? options.mOutPath
                          : option == "--state" ? options.mStatePath
                                                : options.mSaveStatePath;
      path = value();
      // An empty path means "not given" to the rest of the program, so "--out=" is refused here
      // instead of silently writing no file.
      if (path.empty())
        throw BadInput(option + ": missing file name");
    }
    else if (option == "--instances")
    {
      options.mInstances = static_cast<int>(RangeArgument(option, value(), 1.0, kMaxRenderInstances, true,
                                                          "a whole number from 1 to " +
                                                            std::to_string(kMaxRenderInstances)));
      options.mReportInstances = true;
    }
    else if (option == "--plugin")
      throw BadInput(std::string("--plugin goes before the command: ") + kPluginOptionPlace);
    else
      throw BadInput("unknown option '" + option + "' (ostrilon-host render --help lists them)");
    // Catches a value on an option that takes none, as in "--events=1". args[i] is still this
    // option's own word, because i moves only when value() takes the next one.
    if (attached && !attachedTaken)
      throw BadInput(option + ": takes no value, got '" + args[i] + "'");
  }

  // A % in the name must form a valid pattern even for a single instance; a name without one is
  // refused only when several instances would write to it. This waits for the end of the loop
  // because --instances may come after --out.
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
  // Runs after the pattern checks, since it expands the names with the final number of instances.
  RefuseSharedFiles(options);

  // --beats can be judged only now, as its limits depend on the tempo and the sample rate, which
  // may follow it on the command line. With the defaults one beat is 60 / 120 * 48000 = 24000
  // samples.
  const double samplesPerBeat = 60.0 / options.mTempo * options.mSampleRate;
  const double samples = std::round(options.mBeats * samplesPerBeat);
  // A length above zero can still round to no sample at all: 0.00002 beats at 24000 samples a beat
  // is 0.48, which rounds to 0 and is refused.
  if (!(options.mBeats > 0.0 && samples >= 1.0 && samples <= static_cast<double>(kMaxRenderSamples)))
  {
    std::ostringstream beats;
    beats << options.mBeats;
    throw BadInput("--beats: must be from " + Format(1.0 / samplesPerBeat) + " to " +
                   FormatLimit(static_cast<double>(kMaxRenderSamples) / samplesPerBeat) + " at " +
                   Format(options.mTempo) + " BPM and " + Format(options.mSampleRate) +
                   " Hz (1 to 100000000 samples), got " + beats.str());
  }
  return options;
}

} // namespace ostrilon
