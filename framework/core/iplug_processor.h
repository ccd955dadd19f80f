#pragma once

#include "framework/core/host_transport.h"
#include "framework/core/midi_message.h"
#include "framework/core/midi_queue.h"
#include "framework/core/realtime.h"

namespace ostrilon {

// The processing side of a plug-in: sample rate and block size, the host
// transport of the current block, the MIDI output queue and the three
// processing hooks the format wrapper calls.
class IPlugProcessor
{
public:
  IPlugProcessor() = default;
  virtual ~IPlugProcessor() = default;

  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // One block: inputs and outputs are channel buffers of frames samples each.
  virtual void RenderBlock(double** inputs, double** outputs, int frames) = 0;
  // One incoming MIDI message, before the block it arrived with is rendered.
  virtual void HandleMidiInput(const MidiMessage& message) { (void)message; }
  // The host (re)configured processing: sample rate and block size are set.
  virtual void ResetProcessing() {}

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  const HostTransport& GetTransport() const { return mTransport; }
  int ConnectedOutputCount() const { return mConnectedOutputs; }
  // sample rate × 60 / tempo while the tempo is above 0, else 0.
  double HostSamplesPerBeat() const OSTRILON_NONBLOCKING;
  // Queues a message for the host; delivered at its offset once the block is done.
  void QueueMidiOutput(const MidiMessage& message) OSTRILON_NONBLOCKING { mMidiOutputQueue.Add(message); }
  void SetTailLength(int samples) { mTailLength = samples; }
  int GetTailLength() const { return mTailLength; }

protected:
  void SetSampleRateAndBlockSize(double sampleRate, int blockSize);
  void SetTransport(const HostTransport& transport) OSTRILON_NONBLOCKING { mTransport = transport; }
  void SetConnectedOutputCount(int count) OSTRILON_NONBLOCKING { mConnectedOutputs = count; }

  MidiQueue mMidiOutputQueue;

private:
  double mSampleRate = 44100.0;
  int mBlockSize = 512;
  int mConnectedOutputs = 0;
  int mTailLength = 0;
  HostTransport mTransport;
};

} // namespace ostrilon
