#pragma once

#include "editor/editor_document_chunks.h"
#include "framework/iweb_view.h"

namespace ostrilon {

// Joins and decodes a chunk table and hands the document to the web view as
// its page. The joined text and the decoded buffer live only for this call.
void HandEditorDocumentTo(IWebView& webView, const EditorDocumentChunks& table);

} // namespace ostrilon
