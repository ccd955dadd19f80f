#pragma once

#include "framework/core/editor_key_event.h"
#include "framework/core/iparam.h"
#include "framework/core/midi_message.h"
#include "framework/core/param_change_source.h"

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
  // The editor page has been set up; the framework sends it every value.
  virtual void HandleEditorOpened() { SendAllParameterValues(); }
  virtual void HandleEditorClosed() {}
  // A tagged message from the editor or the format wrapper; true when it was handled.
  virtual bool HandleEditorRequest(int messageTag, int controlTag, int dataSize, const void* data)
  {
    (void)messageTag; (void)controlTag; (void)dataSize; (void)data;
    return false;
  }
  // Called after each parameter change the framework itself performs.
  virtual void MarkParameterForEditor(int index, ParamChangeSource source) { (void)index; (void)source; }

  // Edits made in the editor, which the framework passes to the host and the
  // plug-in, and MIDI the editor sends to the processor.
  virtual void SetParameterFromEditor(int index, double normalized) { (void)index; (void)normalized; }
  virtual void BeginParameterEdit(int index) { (void)index; }
  virtual void EndParameterEdit(int index) { (void)index; }
  virtual void QueueMidiFromEditor(const MidiMessage& message) { (void)message; }

  // Keys that reach the editor; true when the key was used.
  virtual bool HandleKeyDown(const EditorKeyEvent& key) { (void)key; return false; }
  virtual bool HandleKeyUp(const EditorKeyEvent& key) { (void)key; return false; }

  // Values and messages travelling to the editor.
  virtual void PostControlValue(int controlTag, double value) { (void)controlTag; (void)value; }
  virtual void PostControlMessage(int controlTag, int messageTag, int dataSize, const void* data)
  {
    (void)controlTag; (void)messageTag; (void)dataSize; (void)data;
  }
  virtual void PostArbitraryMessage(int messageTag, int dataSize, const void* data)
  {
    (void)messageTag; (void)dataSize; (void)data;
  }
  virtual void PostMidiMessage(const MidiMessage& message) { (void)message; }
  virtual void PostSysexMessage(const void* data, int size) { (void)data; (void)size; }
  virtual void PostParameterValue(int index, double value, bool normalized)
  {
    (void)index; (void)value; (void)normalized;
  }
  // The host's context menu for a parameter (index < 0: none) at x, y in the
  // editor's CSS pixels, dpr device pixels each.
  virtual void ShowHostParameterMenu(int index, float x, float y, float dpr)
  {
    (void)index; (void)x; (void)y; (void)dpr;
  }

  // PostParameterValue of every parameter's normalised value, in index order.
  void SendAllParameterValues()
  {
    for (int index = 0; index < mParamCount; ++index)
      PostParameterValue(index, GetParam(index)->GetNormalized(), true);
  }

  // The editor asks for another size: when informHost is set, the size is
  // recorded and the host is asked to resize the view; otherwise nothing happens.
  void ApplyEditorSize(int width, int height, bool informHost)
  {
    if (!informHost)
      return;
    SetEditorSize(width, height);
    ResizeHostView(width, height);
  }

protected:
  void SetEditorSize(int width, int height)
  {
    mEditorWidth = width;
    mEditorHeight = height;
  }
  // The format wrapper passes a new editor size to the host's view; false when
  // the host refused or has no view.
  virtual bool ResizeHostView(int width, int height) { (void)width; (void)height; return false; }

private:
  const int mParamCount;
  std::unique_ptr<IParam[]> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
};

} // namespace ostrilon
