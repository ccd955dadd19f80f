#pragma once

namespace ostrilon {

// The editor document as the deliverables carry it: standard base64 cut into
// NUL-terminated chunks of at most 4096 characters (all but the last exactly
// 4096), listed in document order. The build writes one table per font media
// type; each deliverable links the one it needs.
struct EditorDocumentChunks
{
  int count;
  const char* const* chunks;
};

// Font data as "application/octet-stream": the Windows deliverables (and the
// Linux build that stands in for them).
extern const EditorDocumentChunks kEditorDocumentWindows;
// Font data as "font/ttf": the macOS deliverable.
extern const EditorDocumentChunks kEditorDocumentMac;

} // namespace ostrilon
