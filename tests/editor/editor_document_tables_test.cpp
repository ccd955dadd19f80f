/*
 * Compares the built-in chunk tables for Windows and Mac with the document files named by two
 * macros. ExpectTableDecodesTo checks the chunk sizes first, then joins and decodes the table and
 * compares the result with the file byte by byte. The last test needs no files: it holds the two
 * decoded documents against each other.
 */
#include "editor/editor_document_chunks.h"
#include "editor/editor_document_decoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace ostrilon {
namespace {

std::string ReadFile(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  // This cannot be an ASSERT, which returns no value. An unreadable file yields an empty string,
  // and the caller's check for that stops the test.
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectTableDecodesTo(const EditorDocumentChunks& table, const char* documentPath)
{
  const std::string document = ReadFile(documentPath);
  ASSERT_FALSE(document.empty());
  for (int i = 0; i + 1 < table.count; ++i)
    ASSERT_EQ(std::strlen(table.chunks[i]), 4096u) << "chunk " << i;
  const size_t last = std::strlen(table.chunks[table.count - 1]);
  EXPECT_GT(last, 0u);
  EXPECT_LE(last, 4096u);

  const DecodedEditorDocument decoded = DecodeEditorDocumentText(JoinEditorDocumentChunks(table));
  // The lengths must match before std::equal runs, as it reads document.size() bytes from the
  // decoded text without a bound of its own.
  ASSERT_EQ(decoded.Length(), document.size());
  EXPECT_TRUE(std::equal(document.begin(), document.end(), decoded.text.begin()));
  EXPECT_EQ(decoded.Text()[decoded.Length()], '\0');
  EXPECT_EQ(std::strlen(decoded.Text()), document.size()) << "a NUL inside the document would end the page";
}

TEST(EditorDocumentTables, WindowsTableIsTheWindowsDocument)
{
  ExpectTableDecodesTo(kEditorDocumentWindows, OSTRILON_EDITOR_DOCUMENT_WINDOWS);
}

TEST(EditorDocumentTables, MacTableIsTheMacDocument)
{
  ExpectTableDecodesTo(kEditorDocumentMac, OSTRILON_EDITOR_DOCUMENT_MAC);
}

TEST(EditorDocumentTables, DocumentsDifferOnlyInTheFontMediaType)
{
  std::string windows = DecodeEditorDocumentText(JoinEditorDocumentChunks(kEditorDocumentWindows)).Text();
  const std::string mac = DecodeEditorDocumentText(JoinEditorDocumentChunks(kEditorDocumentMac)).Text();
  const std::string windowsFont = "url(data:application/octet-stream;base64,";
  const std::string macFont = "url(data:font/ttf;base64,";
  int replaced = 0;
  for (size_t at = windows.find(windowsFont); at != std::string::npos; at = windows.find(windowsFont, at))
  {
    windows.replace(at, windowsFont.size(), macFont);
    at += macFont.size();
    ++replaced;
  }
  // Without this count, two documents lacking the font altogether would pass as well.
  EXPECT_EQ(replaced, 2);
  EXPECT_TRUE(windows == mac);
}

} // namespace
} // namespace ostrilon
