/*
 * Runs the host program from its arguments to an exit status: RunHostProgram takes off a leading
 * --plugin, hands over to the editor command or loads the bundle, and RunHostCommand then picks
 * params or render. Render does its work in a fixed order: check the output files, create the
 * instances, restore --state, put the --set values on top, play, stop, and then check and write
 * out what each instance sent. Results go to out, while complaints, progress and the closing
 * summary go to err. Status 2 stands for input that was refused, 1 for a failure while doing the
 * work.
 */
#include "host/command_line/render_command.h"

#include "host/hosting/headless_host.h"
#include "host/command_line/midi_file_writer.h"
#include "host/hosting/multi_instance_host.h"
#include "host/hosting/note_ledger.h"
#include "host/command_line/note_voices.h"
#include "host/command_line/output_file.h"
#include "host/command_line/output_path_pattern.h"
#include "host/command_line/parameter_catalog.h"
#include "host/command_line/parameter_settings.h"
#include "host/command_line/render_options.h"
#include "host/command_line/render_progress.h"
#include "host/command_line/render_warnings.h"
#include "host/command_line/state_file.h"
#include "host/hosting/state_stream.h"
#include "host/hosting/vst3_module.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ostrilon {

namespace {

// Lanes that share a channel may each sound one note, every note-on with its
// own note-off: the host's ledger allows one voice per lane, and the render
// then holds each instance's output to what its set-up allows (VoicesPerNote).
constexpr int kLaneCount = 16;

} // namespace

std::string HostUsage(bool editorCommand)
{
  std::string usage =
    "usage: ostrilon-host [--plugin BUNDLE.vst3] COMMAND [OPTION]...\n"
    "  render   render the plug-in's MIDI output to a MIDI file or as text (render --help lists the options)\n"
    "  params   list every parameter: exact name, kind, range, default, unit and meaning\n";
  if (editorCommand)
    usage += "  editor   run the plug-in with its editor shown by a browser over standard input and output\n"
             "           (editor --help lists the options; scripts/editor.sh opens it in a window)\n";
  return usage;
}

namespace {

// The command meant by a mistyped one: one within two edits, or none.
std::string ClosestCommand(const std::string& typed, bool editorCommand)
{
  // The order matters on a tie: a later command replaces an earlier one only when it is strictly
  // closer.
  std::vector<std::string> commands{"render", "params"};
  if (editorCommand)
    commands.push_back("editor");
  std::string closest;
  // Starting at 3 lets only distances 0 to 2 win. "rendr" is one edit from "render" and is
  // suggested; a word three or more edits from each command leaves the result empty, and the
  // caller then suggests nothing.
  size_t best = 3;
  for (const std::string& command : commands)
  {
    const size_t distance = EditDistance(LowerCase(typed), command);
    if (distance < best)
    {
      best = distance;
      closest = command;
    }
  }
  return closest;
}

// The plain value of a parameter as the host's edit controller shows it.
double ControllerPlain(HeadlessHost& host, int id)
{
  vst3::IEditController& controller = host.Controller();
  const auto param = static_cast<vst3::ParamID>(id);
  // VST 3 holds a parameter as a normalized value from 0 to 1, so the controller itself has to
  // turn it into the plain number that is printed or compared.
  return controller.normalizedParamToPlain(param, controller.getParamNormalized(param));
}

// The file names an output option stands for: one per instance with a %d.
std::vector<std::string> OutputPaths(const std::string& path, int instances)
{
  std::vector<std::string> paths;
  // A path without a %d is repeated for each instance, so the result can be indexed by instance
  // number. An option that was not given yields an empty list, which Render uses as its test for
  // "nothing to write".
  const std::optional<OutputPathPattern> pattern = OutputPathPattern::Parse(path);
  for (int number = 1; number <= instances && !path.empty(); ++number)
    paths.push_back(pattern ? pattern->PathFor(number) : path);
  return paths;
}

// Each output file can be written, or the first that cannot is named with the system's reason.
bool CheckOutputFiles(const RenderOptions& options, std::ostream& err)
{
  for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--out", options.mOutPath},
                                     {"--save-state", options.mSaveStatePath}})
  {
    for (const std::string& file : OutputPaths(path, options.mInstances))
    {
      // Render calls this before it creates an instance, so an unwritable name ends the run with
      // status 2 instead of being found after a long render.
      if (const std::optional<std::string> problem = OutputFileProblem(file))
      {
        err << "ostrilon-host: " << option << ": cannot write '" << file << "': " << *problem << "\n";
        return false;
      }
    }
  }
  return true;
}

// The instance's present state as document text, or an empty string when its saved stream holds no
// document. Render uses it to see what the plug-in made of the values it was given, to build the
// --set state and to write --save-state.
std::string SavedDocument(MultiInstanceHost& rack, int instance)
{
  std::vector<uint8_t> stream;
  // The lambda fills the local stream by reference and the next line reads it, so this relies on
  // OnUiThread returning only after the call has run.
  rack.OnUiThread(instance, [&stream](HeadlessHost& host) { stream = host.SaveState(); });
  return DocumentInStateStream(stream).value_or(std::string());
}

int ListParameters(const std::vector<std::string>& args, vst3::IPluginFactory& factory, std::ostream& out,
                   std::ostream& err)
{
  // args[0] is the command itself, so a size above 1 means something follows it. Help is the one
  // word accepted there; a --plugin gets its own message because it is a real option in the wrong
  // place.
  if (args.size() > 1)
  {
    if (args[1] != "--help" && args[1] != "-h")
    {
      if (args[1] == "--plugin" || args[1].rfind("--plugin=", 0) == 0)
        err << "ostrilon-host: --plugin goes before the command: " << kPluginOptionPlace << "\n";
      else
        err << "ostrilon-host: params takes no option or argument, got '" << args[1]
            << "' (ostrilon-host params --help says what it lists)\n";
      return 2;
    }
    out << "usage: ostrilon-host params\n"
           "Lists every parameter: index, exact name in quotes (every blank counts), kind, range,\n"
           "default and unit. Settings (Steps, Mode, ...) number the lanes 0 to 15, the blocks\n"
           "(Solo, Transpose, ...) 1 to 16.\n";
    return 0;
  }
  std::string error;
  // The listing comes from a live instance's controller, so a host is created even though nothing
  // is played.
  const std::unique_ptr<HeadlessHost> host = HeadlessHost::Create(factory, HeadlessHost::Options{}, &error);
  if (!host)
  {
    err << "ostrilon-host: " << error << "\n";
    return 1;
  }
  PrintParameterTable(out, ParameterCatalog::Read(host->Controller()));
  return 0;
}

// Plays the instances and reports on them. Problems found before playing return at once; from the
// writing stage on, a failure only sets status to 1 and the loop goes on, so the other instances
// still get their files and messages.
int Render(const RenderOptions& options, vst3::IPluginFactory& factory, std::ostream& out, std::ostream& err,
           bool errIsTerminal)
{
  if (!CheckOutputFiles(options, err))
    return 2;

  HeadlessHost::Options hostOptions;
  hostOptions.mHostName = options.mHostName;
  hostOptions.mSampleRate = options.mSampleRate;
  hostOptions.mBlockSize = options.mBlockSize;
  hostOptions.mVoicesPerNote = kLaneCount;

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

  // One catalog serves for the whole rack, since the instances all come from the same factory. It
  // is read first because the --set names and the state file are both checked against it.
  const ParameterCatalog catalog = ParameterCatalog::Read(rack.Host(0).Controller());
  for (const ParameterSetting& setting : options.mSets)
  {
    // The option parser has no plug-in to ask, so names are first checked here, before a state is
    // restored.
    if (!catalog.Find(setting.mName))
    {
      err << "ostrilon-host: --set: " << catalog.Unknown(setting.mName) << "\n";
      return 2;
    }
  }

  // Collected in two places, here and after the settings are in, and printed together just before
  // playing starts.
  std::vector<std::string> warnings;
  if (rack.Count() > 1)
  {
    std::vector<std::pair<int, int>> groupAndLane;
    for (int instance = 0; instance < rack.Count(); ++instance)
    {
      HeadlessHost& host = rack.Host(instance);
      groupAndLane.emplace_back(static_cast<int>(ControllerPlain(host, host.FindParameter("Link group"))),
                                static_cast<int>(ControllerPlain(host, host.FindParameter("Output lane"))));
    }
    warnings = SharedLaneWarnings(groupAndLane);
  }

  // The saved project's state reaches every instance on its UI thread, as a
  // host reopening a project hands it over.
  if (!options.mStatePath.empty())
  {
    const StateFile state = ReadStateFile(options.mStatePath, catalog);
    if (!state.mProblem.empty())
    {
      err << "ostrilon-host: --state: '" << options.mStatePath << "' " << state.mProblem << "\n";
      return 2;
    }
    // Built once and given to each instance, so they all start from the same document.
    const std::vector<uint8_t> stream = StateStreamForDocument(state.mDocument);
    bool restored = true;
    // RestoreState stands before the && on purpose: the other way round, one failure would keep
    // the remaining instances from being restored at all.
    for (int instance = 0; instance < rack.Count(); ++instance)
      rack.OnUiThread(instance, [&](HeadlessHost& host) { restored = host.RestoreState(stream) && restored; });
    if (!restored)
    {
      err << "ostrilon-host: --state: '" << options.mStatePath << "' is no state document the plug-in can use\n";
      return 2;
    }
    // The plug-in restores what it knows; what it skips, the user hears of.
    for (const std::string& line : state.mIgnored)
      err << "ostrilon-host: --state: " << line << "\n";
    // Compares what the document asked for with what the plug-in now saves. Instance 0 speaks for
    // the rest, as they received the same stream; the empty list says that no --set value is
    // involved yet.
    for (const std::string& line : ExplainSettingChanges("--state", {}, catalog, ValuesInDocument(state.mDocument),
                                                         ValuesInDocument(SavedDocument(rack, 0))))
      err << "ostrilon-host: " << line << "\n";
  }

  // The --set values reach each instance as one state: its own with those
  // values in place, restored before any link group is joined.
  std::map<std::string, double> requested;
  if (!options.mSets.empty())
  {
    for (int instance = 0; instance < rack.Count(); ++instance)
    {
      // Starts from the state the instance has now, after any --state, so --set overrides single
      // values of a restored project and leaves its others in place.
      const std::optional<std::string> document = DocumentWithSettings(SavedDocument(rack, instance), options.mSets);
      // Stays false when no document could be built as well as when the plug-in refuses it, so
      // both cases end in the one message below.
      bool restored = false;
      if (document)
        rack.OnUiThread(instance,
                        [&](HeadlessHost& host) { restored = host.RestoreState(StateStreamForDocument(*document)); });
      if (!restored)
      {
        err << "ostrilon-host: --set: the plug-in did not take the values as a state\n";
        return 1;
      }
      // Kept for the comparison that follows, which is made for instance 0 only.
      if (instance == 0)
        requested = ValuesInDocument(*document);
    }
  }
  // Read back after both --state and --set, so these are the values the plug-in really plays with.
  // The held-note warnings and the voices allowed per note are worked out from them.
  const std::map<std::string, double> values = ValuesInDocument(SavedDocument(rack, 0));
  for (const std::string& line : ExplainSettingChanges("--set", options.mSets, catalog, requested, values))
    err << "ostrilon-host: " << line << "\n";
  for (const std::string& line : HeldNoteWarnings(values, options.mHeld, rack.Count() == 1))
    warnings.push_back(line);
  for (const std::string& line : warnings)
    err << "ostrilon-host: " << line << "\n";

  for (int instance = 0; instance < rack.Count(); ++instance)
  {
    // The held notes are sent before the transport starts, so they are already down when the first
    // block plays. Status 0x90 is a note-on on the first MIDI channel, here with velocity 100. No
    // note-off is sent for them, so they stay held for the whole render.
    rack.OnAudioThread(instance, [&](HeadlessHost& host) {
      for (int note : options.mHeld)
        host.SendMidi(0, 0x90, static_cast<uint8_t>(note), 100);
      host.SetTempo(options.mTempo);
      host.SetPosition(options.mStart);
      host.SetPlaying(true);
    });
  }

  // All instances render in step, their UI threads beside them: the editor
  // timers (and link groups) run as the song's time reaches them.
  const int64_t samples = options.Samples();
  // With the defaults, 16 beats at 120 BPM and 48000 Hz make 384000 samples, which is 750 blocks
  // of 512.
  RenderProgress progress(err, errIsTerminal, samples);
  rack.Play(samples, options.mBlockSize, options.mSampleRate, [&progress](int64_t done) { progress.Update(done); });
  progress.Finish();
  // Stopping the transport releases whatever still sounds, at the render's end.
  for (int instance = 0; instance < rack.Count(); ++instance)
    rack.OnAudioThread(instance, [](HeadlessHost& host) { host.SetPlaying(false); });
  // A plug-in can hand over events only while it processes, so the stop needs this further
  // processing. Without it the closing note-offs would be missing from the output, and the ledgers
  // would find notes still sounding.
  rack.ProcessAllBlocks(1);

  // Worked out once from instance 0's values and used as the limit for each instance's ledger.
  const int voicesPerNote = VoicesPerNote(values);
  const std::vector<std::string> outPaths = OutputPaths(options.mOutPath, rack.Count());
  const std::vector<std::string> statePaths = OutputPaths(options.mSaveStatePath, rack.Count());
  const bool several = rack.Count() > 1;
  // Each file is replaced whole or left as it was; after a failure the user
  // learns which of the files asked for now hold this render.
  std::vector<std::string> written;
  // Kept apart from status, which a ledger violation or a refused event also sets to 1: the list
  // of written files is printed only when a file failed.
  bool writeFailed = false;
  int status = 0;
  int noteOns = 0;
  int noteOffs = 0;
  int controllers = 0;
  for (int instance = 0; instance < rack.Count(); ++instance)
  {
    HeadlessHost& host = rack.Host(instance);
    const int number = instance + 1;
    const std::string who = several ? "instance " + std::to_string(number) + ": " : "";
    int ons = 0;
    int offs = 0;
    int ccs = 0;
    // A new ledger for each instance, so that the same note played by two instances is not taken
    // for one note sounding twice.
    NoteLedger ledger(voicesPerNote);
    for (const TimedMidi& message : host.Output())
    {
      ledger.Feed(message);
      ons += message.IsNoteOn() ? 1 : 0;
      offs += message.IsNoteOff() ? 1 : 0;
      ccs += message.IsController() ? 1 : 0;
      // With several instances the line starts with the instance's number: "2 24000 144 60 100" is
      // instance 2 at sample 24000 sending a note-on (144 is 0x90) for note 60 with velocity 100.
      if (options.mEvents)
      {
        if (several)
          out << number << ' ';
        out << message.mSample << ' ' << int{message.mStatus} << ' ' << int{message.mData1} << ' '
            << int{message.mData2} << '\n';
      }
    }
    noteOns += ons;
    noteOffs += offs;
    controllers += ccs;
    // A take without a single message is rarely what was meant: say why it is empty.
    if (host.Output().empty())
    {
      // Names the file that ends up without notes; it is still written below, so an empty take
      // leaves a MIDI file too.
      const std::string file = outPaths.empty() ? std::string() : " (" + outPaths[static_cast<size_t>(instance)] +
                                                                     " holds no notes)";
      err << "ostrilon-host: " << (several ? "instance " + std::to_string(number) : std::string("the plug-in"))
          << " sent no MIDI" << file << ": "
          << SilenceReason(ValuesInDocument(SavedDocument(rack, instance)), options.mHeld,
                           RenderSpan{options.mStart, options.mBeats})
          << "\n";
    }
    // Set by giving --instances at all, so "--instances 1" prints this line as well, while a plain
    // render does not.
    if (options.mReportInstances)
    {
      const int group = static_cast<int>(ControllerPlain(host, host.FindParameter("Link group")));
      const int lane = static_cast<int>(ControllerPlain(host, host.FindParameter("Output lane")));
      out << "instance " << number << ": link group " << group << ", output lane " << lane << ", " << ons
          << " note-ons, " << offs << " note-offs, " << ccs << " controller messages\n";
    }

    if (!outPaths.empty())
    {
      const std::string& path = outPaths[static_cast<size_t>(instance)];
      if (const std::optional<std::string> problem =
            WriteOutputFile(path, BuildMidiFile(host.Output(), options.mTempo, options.mSampleRate)))
      {
        err << "ostrilon-host: --out: cannot write '" << path << "': " << *problem << "\n";
        status = 1;
        writeFailed = true;
      }
      else
        written.push_back(path);
    }
    if (!statePaths.empty())
    {
      const std::string& path = statePaths[static_cast<size_t>(instance)];
      const std::string document = SavedDocument(rack, instance);
      // An empty document counts as a problem of its own, so that a plug-in that saved nothing
      // does not replace an existing state file with an empty one.
      const std::optional<std::string> problem =
        document.empty() ? std::optional<std::string>("the plug-in saved no state")
                         : WriteOutputFile(path, std::vector<uint8_t>(document.begin(), document.end()));
      if (problem)
      {
        err << "ostrilon-host: --save-state: cannot write '" << path << "': " << *problem << "\n";
        status = 1;
        writeFailed = true;
      }
      else
        written.push_back(path);
    }
    // Comes after the last message has been fed and after the transport was stopped, so a note
    // still on at this point never got its note-off and becomes a violation.
    ledger.ExpectNothingSounding(host.SampleTime());
    for (const std::string& violation : ledger.Violations())
    {
      err << "ostrilon-host: " << who << "note ledger: " << violation << "\n";
      status = 1;
    }
    // Refused events never reached Output(), so the files and counts of this instance are
    // incomplete and the run must not end as a success.
    if (host.RefusedEvents() > 0)
    {
      err << "ostrilon-host: " << who << host.RefusedEvents() << " output events did not fit the host's event list\n";
      status = 1;
    }
  }
  // Flushed before the closing lines go to err, so that the events come before the summary when
  // both streams lead to the same terminal.
  out.flush();
  if (writeFailed)
  {
    err << "ostrilon-host: ";
    if (written.empty())
      err << "no file written";
    else
    {
      err << "written: ";
      // Reads, for example, "written: 'out-1.mid', 'out-1.json'; every file not written is as it
      // was before".
      for (size_t i = 0; i < written.size(); ++i)
        err << (i > 0 ? ", '" : "'") << written[i] << "'";
    }
    err << "; every file not written is as it was before\n";
  }

  // Printed even when status is 1. The sample count is the length asked for and leaves out the
  // processing done after the stop.
  err << "rendered " << BeatCount(options.mBeats) << " (" << samples << " samples)";
  if (several)
    err << " on " << rack.Count() << " instances";
  err << ": " << noteOns << " note-ons, " << noteOffs << " note-offs, " << controllers << " controller messages";
  // A render is often tried out first: say that it was not kept.
  if (outPaths.empty())
    err << "; no MIDI file written (no --out)";
  err << "\n";
  return status;
}

} // namespace

// Expects the command in args[0], with --plugin already taken off. Asking for help prints the
// usage to out with status 0; giving no command at all prints the same text to err with status 2.
int RunHostCommand(const std::vector<std::string>& args, vst3::IPluginFactory& factory, std::ostream& out,
                   std::ostream& err, bool errIsTerminal, bool editorCommand)
{
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
  {
    (args.empty() ? err : out) << HostUsage(editorCommand);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "params")
    return ListParameters(args, factory, out, err);
  if (args[0] != "render")
  {
    err << "ostrilon-host: unknown command '" << args[0] << "'";
    const std::string closest = ClosestCommand(args[0], editorCommand);
    if (!closest.empty())
      err << " (did you mean '" << closest << "'?)";
    err << "\n" << HostUsage(editorCommand);
    return 2;
  }
  try
  {
    // Parsing throws BadInput at the first thing it refuses. The catch below turns that into a
    // single line and status 2, before an instance has been created.
    const RenderOptions options = ParseRenderOptions(args);
    if (options.mHelp)
    {
      out << kRenderUsage;
      return 0;
    }
    return Render(options, factory, out, err, errIsTerminal);
  }
  catch (const BadInput& bad)
  {
    err << "ostrilon-host: " << bad.Message() << "\n";
    return 2;
  }
}

// Decides which plug-in is used before the command is looked at. args is taken by value because
// the --plugin words are erased from it, which leaves the command in args[0].
int RunHostProgram(std::vector<std::string> args, const std::string& builtBundle, std::ostream& out,
                   std::ostream& err, bool errIsTerminal, const EditorCommand& editor)
{
  std::string bundle = builtBundle;
  bool chosen = false;
  // A loop rather than a single test, so that a second --plugin is seen and refused instead of
  // being passed on as the command.
  while (!args.empty() && (args[0] == "--plugin" || args[0].rfind("--plugin=", 0) == 0))
  {
    if (chosen)
    {
      err << "ostrilon-host: --plugin: given more than once\n";
      return 2;
    }
    const bool attached = args[0] != "--plugin";
    if (!attached && args.size() < 2)
    {
      err << "ostrilon-host: --plugin: missing value\n";
      return 2;
    }
    // "--plugin=My.vst3" carries the name in the same word, and "--plugin My.vst3" in the next
    // one; that is why one or two words are erased below.
    bundle = attached ? args[0].substr(std::string("--plugin=").size()) : args[1];
    if (bundle.empty())
    {
      err << "ostrilon-host: --plugin: missing bundle name\n";
      return 2;
    }
    chosen = true;
    args.erase(args.begin(), args.begin() + (attached ? 1 : 2));
  }
  // Handled before a bundle is loaded, as the editor command brings its own plug-in. Without an
  // editor function the word goes on to RunHostCommand, which reports it as unknown.
  if (!args.empty() && args[0] == "editor" && editor)
  {
    if (chosen)
    {
      err << "ostrilon-host: --plugin: the editor command shows the plug-in this program was built with\n";
      return 2;
    }
    return editor(args);
  }
  // The usage needs no plug-in.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
  {
    (args.empty() ? err : out) << HostUsage(static_cast<bool>(editor))
                               << "--plugin loads the plug-in from the VST 3 bundle given (by default " << bundle
                               << ")\n";
    return args.empty() ? 2 : 0;
  }
  std::string error;
  // module has to live until RunHostCommand returns, because the factory passed to it comes from
  // the loaded bundle.
  const std::unique_ptr<Vst3Module> module = Vst3Module::Load(bundle, &error);
  if (!module)
  {
    err << "ostrilon-host: " << (chosen ? "--plugin: " : "") << error << "\n";
    return chosen ? 2 : 1;
  }
  return RunHostCommand(args, module->Factory(), out, err, errIsTerminal, static_cast<bool>(editor));
}

} // namespace ostrilon
