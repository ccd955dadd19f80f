#include "plugin/vaskor_ostrilon.h"

#include "editor/editor_document_decoding.h"

namespace ostrilon {

namespace {

// Each deliverable carries the table with its platform's font media type.
const EditorDocumentChunks& DeliverableEditorDocument()
{
#if defined(__APPLE__)
  return kEditorDocumentMac;
#else
  return kEditorDocumentWindows;
#endif
}

} // namespace

void VaskorOstrilon::LoadEditorDocument()
{
  // Requests that need a live page are refused, and the new page gets its
  // parameter snapshot, once it has reported that it is ready.
  mEditorOpen.store(false);
  mContentLoaded = false;
  // The decoded buffer lives only for this call.
  const DecodedEditorDocument document = DecodeEditorDocument(DeliverableEditorDocument());
  LoadEditorHtml(document.text);
}

} // namespace ostrilon
