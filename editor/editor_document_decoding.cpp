#include "editor/editor_document_decoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace ostrilon {

namespace {

constexpr std::array<int8_t, 256> MakeBase64Values()
{
  std::array<int8_t, 256> values{};
  values.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < alphabet.size(); ++i)
    values[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
  return values;
}

constexpr std::array<int8_t, 256> kBase64Values = MakeBase64Values();

} // namespace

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
  const size_t limit = text.size() / 4 * 3 + (text.size() % 4) * 3 / 4;
  DecodedEditorDocument decoded;
  // `limit` zeros and the string's own terminating NUL.
  decoded.text.assign(limit, '\0');
  decoded.bufferSize = limit + 1;
  uint32_t held = 0;
  int heldBits = 0;
  size_t length = 0;
  for (const char c : text)
  {
    if (length >= limit)
      break;
    const int value = kBase64Values[static_cast<unsigned char>(c)];
    if (value < 0)
      break;
    held = (held << 6) | static_cast<uint32_t>(value);
    heldBits += 6;
    if (heldBits >= 8)
    {
      heldBits -= 8;
      decoded.text[length++] = static_cast<char>((held >> heldBits) & 0xFFu);
    }
  }
  decoded.text.resize(length);
  return decoded;
}

DecodedEditorDocument DecodeEditorDocument(const EditorDocumentChunks& table)
{
  return DecodeEditorDocumentText(JoinEditorDocumentChunks(table));
}

} // namespace ostrilon
