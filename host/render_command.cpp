#include "host/render_command.h"

#include "host/headless_host.h"
#include "host/midi_file_writer.h"
#include "host/state_stream.h"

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
constexpr int64_t kMaxRenderSamples = 100'000'000;
// A state document of every parameter is about 17 KB.
constexpr uintmax_t kMaxStateFileBytes = 16u << 20;

const char kUsage[] =
  "usage: ostrilon-host render [--sample-rate HZ] [--block N] [--tempo BPM] [--beats B] [--start PPQ]\n"
  "                            [--host NAME] [--state FILE] [--set \"NAME=VALUE\"]... [--hold N[,N...]]\n"
  "                            [--events] [--out FILE.mid] [--save-state FILE]\n";

struct RenderOptions
{
  double mSampleRate = 48000.0;
  int mBlockSize = 512;
  double mTempo = 120.0;
  double mBeats = 16.0;
  double mStart = 0.0;
  std::string mHostName = "Headless";
  std::vector<std::pair<std::string, double>> mSets;
  std::vector<int> mHeld;
  bool mEvents = false;
  std::string mOutPath;
  std::string mStatePath;
  std::string mSaveStatePath;
};

class BadInput
{
public:
  explicit BadInput(std::string message) : mMessage(std::move(message)) {}
  const std::string& Message() const { return mMessage; }

private:
  std::string mMessage;
};

std::optional<double> ParseNumber(const std::string& text)
{
  if (text.empty())
    return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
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

double PositiveArgument(const std::string& option, const std::string& text)
{
  const double value = NumberArgument(option, text);
  if (value <= 0.0)
    throw BadInput(option + ": must be above 0, got " + text);
  return value;
}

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
  if (notes.empty() || text.back() == ',')
    throw BadInput("--hold: expects note numbers separated by commas, got '" + text + "'");
  return notes;
}

RenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
  RenderOptions options;
  for (size_t i = 1; i < args.size(); ++i)
  {
    const std::string& option = args[i];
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
    else
      throw BadInput("unknown option '" + option + "'");
  }
  const double samples = std::round(options.mBeats * 60.0 / options.mTempo * options.mSampleRate);
  if (!(samples <= static_cast<double>(kMaxRenderSamples)))
    throw BadInput("--beats: the render would be longer than " + std::to_string(kMaxRenderSamples) + " samples");
  return options;
}

// The whole of a regular file of at most maxBytes, or nothing.
std::optional<std::string> ReadSmallFile(const std::string& path, uintmax_t maxBytes)
{
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return std::nullopt;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > maxBytes)
    return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad() || text.size() > maxBytes)
    return std::nullopt;
  return text;
}

int Render(const RenderOptions& options, IPluginFactory& factory, std::ostream& out, std::ostream& err)
{
  HeadlessHost::Options hostOptions;
  hostOptions.mHostName = options.mHostName;
  hostOptions.mSampleRate = options.mSampleRate;
  hostOptions.mBlockSize = options.mBlockSize;
  std::string error;
  std::unique_ptr<HeadlessHost> host = HeadlessHost::Create(factory, hostOptions, &error);
  if (!host)
  {
    err << "ostrilon-host: " << error << "\n";
    return 1;
  }

  if (!options.mStatePath.empty())
  {
    const std::optional<std::string> document = ReadSmallFile(options.mStatePath, kMaxStateFileBytes);
    if (!document)
    {
      err << "ostrilon-host: --state: cannot read '" << options.mStatePath << "' (a regular file of at most "
          << (kMaxStateFileBytes >> 20) << " MiB)\n";
      return 2;
    }
    if (!host->RestoreState(StateStreamForDocument(*document)))
    {
      err << "ostrilon-host: --state: '" << options.mStatePath << "' is no state document the plug-in can use\n";
      return 2;
    }
  }

  for (const auto& [name, plain] : options.mSets)
  {
    const int id = host->FindParameter(name);
    if (id < 0)
    {
      err << "ostrilon-host: --set: unknown parameter '" << name << "'\n";
      return 2;
    }
    host->SetParameterPlain(id, plain);
  }
  for (int note : options.mHeld)
    host->SendMidi(0, 0x90, static_cast<uint8_t>(note), 100);

  host->SetTempo(options.mTempo);
  host->SetPosition(options.mStart);
  host->SetPlaying(true);
  const int64_t samples = static_cast<int64_t>(std::round(options.mBeats * 60.0 / options.mTempo * options.mSampleRate));
  host->Run(samples);
  // Stopping the transport releases whatever still sounds, at the render's end.
  host->SetPlaying(false);
  host->ProcessBlock(1);

  int noteOns = 0;
  int noteOffs = 0;
  int controllers = 0;
  for (const TimedMidi& message : host->Output())
  {
    noteOns += message.IsNoteOn() ? 1 : 0;
    noteOffs += message.IsNoteOff() ? 1 : 0;
    controllers += message.IsController() ? 1 : 0;
    if (options.mEvents)
      out << message.mSample << ' ' << int{message.mStatus} << ' ' << int{message.mData1} << ' '
          << int{message.mData2} << '\n';
  }
  out.flush();

  int status = 0;
  if (!options.mOutPath.empty() &&
      !WriteFileBytes(options.mOutPath, BuildMidiFile(host->Output(), options.mTempo, options.mSampleRate)))
  {
    err << "ostrilon-host: cannot write '" << options.mOutPath << "'\n";
    status = 1;
  }
  if (!options.mSaveStatePath.empty())
  {
    const std::optional<std::string> document = DocumentInStateStream(host->SaveState());
    if (!document || !WriteFileBytes(options.mSaveStatePath, std::vector<uint8_t>(document->begin(), document->end())))
    {
      err << "ostrilon-host: cannot write the state to '" << options.mSaveStatePath << "'\n";
      status = 1;
    }
  }
  for (const std::string& violation : host->Ledger().Violations())
  {
    err << "ostrilon-host: note ledger: " << violation << "\n";
    status = 1;
  }
  if (host->RefusedEvents() > 0)
  {
    err << "ostrilon-host: " << host->RefusedEvents() << " output events did not fit the host's event list\n";
    status = 1;
  }
  std::ostringstream beats;
  beats << options.mBeats;
  err << "rendered " << beats.str() << " beats (" << samples << " samples): " << noteOns << " note-ons, " << noteOffs
      << " note-offs, " << controllers << " controller messages\n";
  return status;
}

} // namespace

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
    return Render(ParseRenderOptions(args), factory, out, err);
  }
  catch (const BadInput& bad)
  {
    err << "ostrilon-host: " << bad.Message() << "\n";
    return 2;
  }
}

} // namespace ostrilon
