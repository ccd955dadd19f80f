// Times what opening the editor costs on the plug-in's side: joining the
// embedded chunk table, decoding it and handing the text to the web view (a
// view that only measures the text, standing where the platform copies it).
// Runs on the deliverable's own table and on a synthetic table of a
// 1,540,111-byte document. Target: under 20 ms per load.
//   bench_editor_document [--short]

#include "editor/editor_document_chunks.h"
#include "editor/editor_document_loader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

using Clock = std::chrono::steady_clock;

class MeasuringWebView : public IWebView
{
public:
  void LoadHtmlDocument(const char* html) override { mLength = std::strlen(html); }
  size_t mLength = 0;
};

// The standard base64 of a document of `bytes` bytes, none of them NUL, cut
// into 4096-character chunks as the build cuts them.
struct SyntheticTable
{
  explicit SyntheticTable(size_t bytes)
  {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> data(bytes);
    uint32_t state = 1;
    for (unsigned char& b : data)
    {
      state = state * 1664525u + 1013904223u;
      b = static_cast<unsigned char>(1 + (state >> 24) % 255);
    }
    std::string text;
    for (size_t i = 0; i < bytes; i += 3)
    {
      const size_t n = std::min<size_t>(3, bytes - i);
      uint32_t v = uint32_t{data[i]} << 16;
      if (n > 1)
        v |= uint32_t{data[i + 1]} << 8;
      if (n > 2)
        v |= data[i + 2];
      for (size_t k = 0; k < 4; ++k)
        text += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    for (size_t at = 0; at < text.size(); at += 4096)
      mPieces.push_back(text.substr(at, 4096));
    for (const std::string& piece : mPieces)
      mPointers.push_back(piece.c_str());
    mTable = {static_cast<int>(mPointers.size()), mPointers.data()};
  }
  std::vector<std::string> mPieces;
  std::vector<const char*> mPointers;
  EditorDocumentChunks mTable{};
};

void Measure(const char* name, const EditorDocumentChunks& table, int repeats)
{
  MeasuringWebView view;
  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i)
  {
    const auto start = Clock::now();
    HandEditorDocumentTo(view, table);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-28s %9zu bytes %4d chunks   median %6.2f ms   min %6.2f ms   max %6.2f ms   (target < 20 ms)\n",
              name, view.mLength, table.count, ms[ms.size() / 2], ms.front(), ms.back());
}

} // namespace
} // namespace ostrilon

int main(int argc, char** argv)
{
  const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
  const int repeats = quick ? 5 : 51;
  ostrilon::Measure("deliverable (Windows)", ostrilon::kEditorDocumentWindows, repeats);
  ostrilon::Measure("deliverable (macOS)", ostrilon::kEditorDocumentMac, repeats);
  const ostrilon::SyntheticTable synthetic(1540111);
  ostrilon::Measure("synthetic 1,540,111 bytes", synthetic.mTable, repeats);
  return 0;
}
