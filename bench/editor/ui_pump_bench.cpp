// The cost of one UI pump pass on the editor timer (every 50 ms) with the
// editor open, against its budget: with nothing changed, with all 354 values
// changed, and with the full sequencer frame of 16 playing lanes of 32 steps.
// The page is a web view that only counts what it is sent.
// Usage: bench_ui_pump [--short]

#include "framework/core/web_view_backend.h"
#include "host/hosting/headless_host.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

using namespace ostrilon;

namespace {

// Passes averaged into one figure. Keep it even: the changing-values scenario alternates by pass
// number and relies on each repeat ending on an odd pass.
int kPasses = 2000; // --short: 200
int kRepeats = 5;   // --short: 2

// A web view that takes every script and keeps only a count of its bytes.
class CountingWebView final : public IWebViewController, public IWebViewBackend
{
public:
  void Close() override {}
  void SetBounds(const WebViewBounds&) override {}
  void SetVisible(bool) override {}
  void ApplySettings(const WebViewSettings&) override {}
  void AddScriptToExecuteOnDocumentCreated(const std::string&) override {}
  void ExecuteScript(const std::string& script) override
  {
    ++mScripts;
    mBytes += script.size();
  }
  // Nothing is loaded and no event is raised here; main calls the navigation handlers itself.
  bool NavigateToString(const std::string&) override { return true; }
  void SetEventHandlers(WebViewEventHandlers handlers) override { mHandlers = std::move(handlers); }

  // Creation stays pending: the completion is only stored, and the view arrives when main calls
  // Complete.
  std::shared_ptr<IWebViewCreation> CreateWebView(void*, Completion completion) override
  {
    mPending = std::move(completion);
    return nullptr;
  }

  // A controller that forwards to this one, for the plug-in to own.
  struct Handle final : IWebViewController
  {
    // The completion takes a controller it can own, while the counting view lives on main's stack.
    // The handle can be destroyed by its owner without taking the counters with it, but the view
    // must outlive it.
    explicit Handle(CountingWebView& target) : mTarget(target) {}
    void Close() override {}
    void SetBounds(const WebViewBounds& bounds) override { mTarget.SetBounds(bounds); }
    void SetVisible(bool visible) override { mTarget.SetVisible(visible); }
    void ApplySettings(const WebViewSettings& settings) override { mTarget.ApplySettings(settings); }
    void AddScriptToExecuteOnDocumentCreated(const std::string& script) override
    {
      mTarget.AddScriptToExecuteOnDocumentCreated(script);
    }
    void ExecuteScript(const std::string& script) override { mTarget.ExecuteScript(script); }
    bool NavigateToString(const std::string& html) override { return mTarget.NavigateToString(html); }
    void SetEventHandlers(WebViewEventHandlers handlers) override { mTarget.SetEventHandlers(std::move(handlers)); }
    CountingWebView& mTarget;
  };

  // Needs a completion stored by CreateWebView first.
  void Complete() { mPending(0, std::make_unique<Handle>(*this)); }

  Completion mPending;
  WebViewEventHandlers mHandlers;
  // Running totals that are not reset between measurements; Measure works with differences.
  long mScripts = 0;
  size_t mBytes = 0;
};

// One measured situation: mBefore prepares the plug-in ahead of each pass, outside the timed span.
struct Scenario
{
  const char* mName;
  std::function<void(VaskorOstrilon&, int pass)> mBefore; // untimed
};

struct Figures
{
  // Starts far above any real time, so the first repeat's average replaces it.
  double mMicroseconds = 1e300;
  double mScriptsPerPass = 0.0;
  double mBytesPerPass = 0.0;
};

// Keeps the lowest average time over the repeats, since other load on the machine can only add
// time. The script and byte figures are those of the last repeat.
Figures Measure(VaskorOstrilon& plugin, CountingWebView& webView, const Scenario& scenario)
{
  Figures best;
  for (int repeat = 0; repeat < kRepeats; ++repeat)
  {
    double total = 0.0;
    const long scripts = webView.mScripts;
    const size_t bytes = webView.mBytes;
    for (int pass = 0; pass < kPasses; ++pass)
    {
      scenario.mBefore(plugin, pass);
      // The clock starts after mBefore, so the cost of changing the values is not counted as pump
      // time.
      const auto start = std::chrono::steady_clock::now();
      plugin.RunUiPump();
      total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    // A total of 30000 us over 2000 passes, for example, is 15 us per pass.
    best.mMicroseconds = std::min(best.mMicroseconds, total / kPasses);
    best.mScriptsPerPass = static_cast<double>(webView.mScripts - scripts) / kPasses;
    best.mBytesPerPass = static_cast<double>(webView.mBytes - bytes) / kPasses;
  }
  return best;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc > 1 && std::string_view(argv[1]) == "--short")
  {
    kPasses = 200;
    kRepeats = 2;
  }

  // The preferences and Presets folder go to a temporary data home.
  std::string home = (std::filesystem::temp_directory_path() / "ostrilon-bench-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so home holds the real folder name afterwards.
  if (!mkdtemp(home.data()))
    return 1;
  // Set before the plug-in is made, so whatever it reads during construction already sees the
  // temporary folder.
  setenv("XDG_DATA_HOME", home.c_str(), 1);

  vst3::IPluginFactory* factory = GetPluginFactory();
  std::unique_ptr<HeadlessHost> host = HeadlessHost::Create(*factory, {});
  // Released ahead of the null check, so the reference is dropped on the failure path too.
  factory->release();
  if (!host)
    return 1;
  auto& plugin = static_cast<VaskorOstrilon&>(host->Processor());
  CountingWebView webView;
  // Must come before OpenEditor, so that the editor gets the counting view.
  plugin.SetWebViewPlatform(&webView, nullptr);
  // There is no window behind this pointer; it is merely non-null, and the counting view ignores
  // the pointer it is given.
  plugin.OpenEditor(reinterpret_cast<void*>(0x1));
  webView.Complete();
  // Plays the page load that no browser performs here. The value returned by the starting handler
  // goes to the completed handler, which ties both events to one navigation.
  webView.mHandlers.mNavigationCompleted(webView.mHandlers.mNavigationStarting("about:blank"));
  // Sent untimed, so the first idle pass does not pay for them.
  plugin.RunUiPump(); // the values marked since construction

  const Scenario idle = {"nothing changed", [](VaskorOstrilon&, int) {}};
  const Scenario values = {"354 values changed", [](VaskorOstrilon& p, int pass) {
                             for (int index = 0; index < kParamCount; ++index)
                             {
                               IParam& param = *p.GetParam(index);
                               // Pass 0 sets the maximum, pass 1 the minimum, and so on, so a pass
                               // does not repeat the value of the one before. With an even pass
                               // count this also holds from one repeat to the next.
                               param.Set(pass % 2 ? param.GetMin() : param.GetMax());
                             }
                           }};
  const Figures quiet = Measure(plugin, webView, idle);
  const Figures allValues = Measure(plugin, webView, values);

  // Every lane plays 32 steps with every step a hit and accented.
  for (int lane = 0; lane < kLaneCount; ++lane)
  {
    // Set only now, because the measurement above leaves the parameters at their minimum.
    host->SetParameterPlain(LaneParam(lane, kLaneSteps), 32);
    host->SetParameterPlain(LaneParam(lane, kLaneSeqOn), 1);
    // 65535 has its 16 low bits set; the low and high masks together cover the 32 steps.
    host->SetParameterPlain(kStepMaskLowStart + lane, 65535);
    host->SetParameterPlain(kStepMaskHighStart + lane, 65535);
    host->SetParameterPlain(kAccentMaskLowStart + lane, 65535);
    host->SetParameterPlain(kAccentMaskHighStart + lane, 65535);
    host->SetParameterPlain(kCustomPatternStart + lane, 1);
  }
  // Playback has to run before the pump so that there is a sequencer frame to send. The pump pass
  // below sends it untimed, and no more audio is processed while measuring.
  host->SetPlaying(true);
  host->Run(48000);
  plugin.RunUiPump();
  const Figures fullFrame = Measure(plugin, webView, idle);
  // Comes last because it overwrites the lane parameters set above.
  const Figures fullPass = Measure(plugin, webView, values);

  std::printf("UI pump pass, editor open, best of %d runs of %d passes (budget: one pass every 50000 us)\n", kRepeats,
              kPasses);
  // A missed target only shows in the printed text; the exit status stays 0.
  const auto print = [](const char* name, const Figures& figures, double target) {
    std::printf("%-40s %9.2f us  (%5.1f scripts, %7.0f bytes per pass)  target < %.0f us: %s\n", name,
                figures.mMicroseconds, figures.mScriptsPerPass, figures.mBytesPerPass, target,
                figures.mMicroseconds < target ? "met" : "MISSED");
  };
  print("idle: nothing changed", quiet, 20.0);
  print("354 values changed", allValues, 1000.0);
  print("full sequencer frame, nothing changed", fullFrame, 20.0);
  print("full pass: full frame, 354 values changed", fullPass, 1000.0);

  plugin.CloseEditor();
  // Destroyed by hand while webView still exists: webView is declared after host, so at the end of
  // main it would go first and leave the plug-in's handle with a dangling reference. It also
  // precedes removing the data folder the plug-in uses.
  host.reset();
  std::filesystem::remove_all(home);
  return 0;
}
