#pragma once

#include "host/hosting/headless_host.h"
#include "plugin/plugin_factory.h"
#include "plugin/vaskor_ostrilon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrilon {

// One plug-in instance in the headless host, created through the module's
// factory the way a DAW creates it.
class PluginSession
{
public:
  explicit PluginSession(HeadlessHost::Options options = {})
  {
    vst3::IPluginFactory* factory = GetPluginFactory();
    std::string error;
    mHost = HeadlessHost::Create(*factory, options, &error);
    factory->release();
    EXPECT_TRUE(mHost) << error;
  }

  HeadlessHost& Host() { return *mHost; }
  // The plug-in object behind the host's processor interface.
  VaskorOstrilon& Plugin() { return static_cast<VaskorOstrilon&>(mHost->Processor()); }

  int Param(const std::string& name)
  {
    const int id = mHost->FindParameter(name);
    EXPECT_GE(id, 0) << name;
    return id;
  }
  void Set(const std::string& name, double plain) { mHost->SetParameterPlain(Param(name), plain); }
  double Value(const std::string& name) { return Plugin().GetParam(Param(name))->Value(); }

  // Starts the transport at a position and renders samples.
  void Play(int64_t samples, double position = 0.0)
  {
    mHost->SetPosition(position);
    mHost->SetPlaying(true);
    mHost->Run(samples);
  }

  std::vector<TimedMidi> NoteOns() const { return Filter(true); }
  std::vector<TimedMidi> NoteOffs() const { return Filter(false); }

private:
  std::vector<TimedMidi> Filter(bool on) const
  {
    std::vector<TimedMidi> found;
    for (const TimedMidi& message : mHost->Output())
    {
      if (on ? message.IsNoteOn() : message.IsNoteOff())
        found.push_back(message);
    }
    return found;
  }

  std::unique_ptr<HeadlessHost> mHost;
};

} // namespace ostrilon
