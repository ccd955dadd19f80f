/*
 * Joins the base64 chunks of an embedded document and decodes them into one string, noting the
 * buffer size used.
 */
#include "editor/editor_document_decoding.h"

#include "framework/core/base64.h"

#include <cstdint>
#include <cstring>

namespace ostrilon {

std::string JoinEditorDocumentChunks(const EditorDocumentChunks& table)
{
  size_t total = 0;
  for (int i = 0; i < table.count; ++i)
    total += std::strlen(table.chunks[i]);
  std::string joined;
  joined.reserve(total);
  for (int i = 0; i < table.count; ++i)
    joined.append(table.chunks[i]);
  return joined;
}

DecodedEditorDocument DecodeEditorDocumentText(std::string_view text)
{
  // Upper bound on the decoded bytes: 10 characters give 2 * 3 + 2 * 3 / 4 = 7.
  const size_t limit = text.size() / 4 * 3 + (text.size() % 4) * 3 / 4;
  DecodedEditorDocument decoded;
  // `limit` zeros and the string's own terminating NUL.
  decoded.text.assign(limit, '\0');
  decoded.bufferSize = limit + 1;
  const size_t length = Base64Decode(text, reinterpret_cast<uint8_t*>(decoded.text.data()), limit);
  // Padding makes the result shorter than limit: eight characters ending in == give 4 bytes of 6,
  // while bufferSize stays 7.
  decoded.text.resize(length);
  return decoded;
}

DecodedEditorDocument DecodeEditorDocument(const EditorDocumentChunks& table)
{
  return DecodeEditorDocumentText(JoinEditorDocumentChunks(table));
}

} // namespace ostrilon
