#pragma once

#include "framework/iparam.h"
#include "framework/midi_message.h"
#include "framework/param_change_source.h"

#include <memory>

namespace ostrilon {

// The framework's editor delegate: owner of the parameter objects and of the
// editor size, and the virtual operations through which the framework talks to
// whatever editor the plug-in shows. Every operation does nothing until a
// plug-in or an editor host gives it a body.
class IEditorDelegate
{
public:
  explicit IEditorDelegate(int paramCount);
  virtual ~IEditorDelegate();

  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  int NParams() const { return mParamCount; }
  // The parameter object of an index, or nullptr outside 0 .. NParams() − 1.
  IParam* GetParam(int index);
  const IParam* GetParam(int index) const;

  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }

  // Editor window operations (the host opens and closes the view).
  virtual void* OpenEditor(void* parent) { return parent; }
  virtual void CloseEditor() {}
  virtual void HandleParentResize(int width, int height) { (void)width; (void)height; }
  virtual void HandleEditorOpened() {}
  virtual void HandleEditorClosed() {}
  // A tagged message from the editor; true when it was handled.
  virtual bool HandleEditorRequest(int messageTag, int controlTag, int dataSize, const void* data)
  {
    (void)messageTag; (void)controlTag; (void)dataSize; (void)data;
    return false;
  }
  // Called after each parameter change the framework itself performs.
  virtual void MarkParameterForEditor(int index, ParamChangeSource source) { (void)index; (void)source; }

  // Values travelling to the editor.
  virtual void PostParameterValue(int index, double value, bool normalized)
  {
    (void)index; (void)value; (void)normalized;
  }
  virtual void PostMidiMessage(const MidiMessage& message) { (void)message; }

protected:
  void SetEditorSize(int width, int height)
  {
    mEditorWidth = width;
    mEditorHeight = height;
  }

private:
  const int mParamCount;
  std::unique_ptr<IParam[]> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
};

} // namespace ostrilon
