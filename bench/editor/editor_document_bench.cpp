// Times what opening the editor costs on the plug-in's side: the editor-init
// function joins the embedded chunk table, decodes it and hands the text to
// the web view (here a recording web view, which copies it as the platform's
// would). Also times decoding alone for a synthetic table of a
// 1,540,111-byte document. Target: under 20 ms per load.
//   bench_editor_document [--short]

#include "editor/editor_document_decoding.h"
#include "tests/support/editor_session.h"
#include "tests/support/scoped_data_home.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ostrilon {
namespace {

using Clock = std::chrono::steady_clock;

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

void Report(const char* name, size_t bytes, int chunks, std::vector<double> ms)
{
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s %9zu bytes %4d chunks   median %6.2f ms   min %6.2f ms   max %6.2f ms   (target < 20 ms)\n",
              name, bytes, chunks, ms[ms.size() / 2], ms.front(), ms.back());
}

double Time(const std::function<void()>& run)
{
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace
} // namespace ostrilon

int main(int argc, char** argv)
{
  using namespace ostrilon;
  const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
  const int repeats = quick ? 5 : 51;

  test::ScopedDataHome home;
  test::EditorSession session;
  const auto webView = session.OpenWebView();
  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i)
  {
    webView->mDocuments.clear();
    ms.push_back(Time([&] { session.Plugin().LoadEditorDocument(); }));
  }
  // The first load also pages the table in from the binary, as the first
  // opened editor of a session does.
  std::printf("%-34s %9.2f ms\n", "editor-init, first load", ms.front());
  Report("editor-init (decode and hand over)", webView->mDocuments.at(0).size(), kEditorDocumentWindows.count, ms);

  ms.clear();
  for (int i = 0; i < repeats; ++i)
    ms.push_back(Time([&] { (void)DecodeEditorDocument(kEditorDocumentWindows); }));
  Report("decode only, deliverable", DecodeEditorDocument(kEditorDocumentWindows).Length(),
         kEditorDocumentWindows.count, ms);

  const SyntheticTable synthetic(1540111);
  ms.clear();
  size_t length = 0;
  for (int i = 0; i < repeats; ++i)
    ms.push_back(Time([&] { length = DecodeEditorDocument(synthetic.mTable).Length(); }));
  Report("decode only, synthetic", length, synthetic.mTable.count, ms);
  return 0;
}
