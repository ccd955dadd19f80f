/*
 * Turns a chunk table into NUL-terminated text and lends the web view a pointer into a local
 * buffer.
 */
#include "editor/editor_document_loader.h"

#include "editor/editor_document_decoding.h"

namespace ostrilon {

void HandEditorDocumentTo(IWebView& webView, const EditorDocumentChunks& table)
{
  const DecodedEditorDocument document = DecodeEditorDocumentText(JoinEditorDocumentChunks(table));
  webView.LoadHtmlDocument(document.Text());
}

} // namespace ostrilon
