#pragma once

#include "editor/editor_document_chunks.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrilon {

// The chunks of a table concatenated in table order, each up to its NUL.
std::string JoinEditorDocumentChunks(const EditorDocumentChunks& table);

// A decoded document. Decoding fills a zero-filled buffer of
// floor(n × 3 / 4) + 1 bytes for a text of n characters; `text` is that buffer
// (it keeps its storage) cut to the bytes decoded, so the byte behind them is
// always NUL, and it can be handed on without a copy.
struct DecodedEditorDocument
{
  std::string text;
  std::size_t bufferSize = 0;

  std::size_t Length() const { return text.size(); }
  const char* Text() const { return text.c_str(); }
};

// Standard base64, read in order until the first character outside the
// alphabet (the "=" padding, a NUL or anything else) or until
// floor(n × 3 / 4) bytes are out; trailing bits that make no whole byte are
// dropped. Damaged text is not an error: the document simply ends there.
DecodedEditorDocument DecodeEditorDocumentText(std::string_view text);

// The document a chunk table holds: its joined text, decoded. The joined text
// lives only for this call.
DecodedEditorDocument DecodeEditorDocument(const EditorDocumentChunks& table);

} // namespace ostrilon
