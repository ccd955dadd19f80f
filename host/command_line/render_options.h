#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ostrilon {

// The ranges the render command accepts. The tempo is bounded below by what a
// MIDI file can hold (24 bits of microseconds per quarter note) and above by a
// DAW's usual limit; the sample rate by the rates audio interfaces run at.
constexpr double kMinRenderTempo = 60'000'000.0 / 16'777'215.0;
constexpr double kMaxRenderTempo = 1000.0;
constexpr double kMinRenderSampleRate = 8000.0;
constexpr double kMaxRenderSampleRate = 384'000.0;
constexpr int kMaxRenderBlockSize = 8192;
constexpr double kMaxRenderStart = 1'000'000.0;
constexpr int64_t kMaxRenderSamples = 100'000'000;
constexpr int kMaxRenderInstances = 1024;

// One --set: a parameter by its exact name, the value as given and as read.
struct ParameterSetting
{
  std::string mName;
  std::string mText;
  double mValue = 0.0;
};

struct RenderOptions
{
  double mSampleRate = 48000.0;
  int mBlockSize = 512;
  double mTempo = 120.0;
  double mBeats = 16.0;
  double mStart = 0.0;
  std::string mHostName = "Headless";
  std::vector<ParameterSetting> mSets;
  // Every --hold list, in the order given.
  std::vector<int> mHeld;
  bool mEvents = false;
  std::string mOutPath;
  // The state document restored before rendering, and where it is saved afterwards.
  std::string mStatePath;
  std::string mSaveStatePath;
  // Set by --instances: one line per instance tells its link group and output lane.
  bool mReportInstances = false;
  int mInstances = 1;
  // --help: print the usage and render nothing.
  bool mHelp = false;

  // The render's length in samples, the last block included.
  int64_t Samples() const;
};

// What is wrong with the command line, in one line that names the option.
class BadInput
{
public:
  explicit BadInput(std::string message) : mMessage(std::move(message)) {}
  const std::string& Message() const { return mMessage; }

private:
  std::string mMessage;
};

extern const char kRenderUsage[];
// Where --plugin goes on the command line, for a message that finds it elsewhere.
extern const char kPluginOptionPlace[];

// The options after "render". Throws BadInput naming the first thing wrong:
// an unknown or repeated option, a value that is no number or out of its range
// (the message gives the range), or file names that cannot work together.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args);

} // namespace ostrilon
