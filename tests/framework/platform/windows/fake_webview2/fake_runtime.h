/*
 * Lets a test drive a fake WebView2 runtime step by step and read back what an editor asked of it.
 * The one FakeRuntime loads the DLL and finds its exports; the editor is led to the same DLL only
 * after Register has written the record, so Register comes before an editor opens. The fake queues
 * its answers instead of giving them, and a test releases them with CompleteNext or CompleteAll.
 * The record then comes back as lines of text, to compare with a list such as the one
 * ControllerSetUpCalls builds. The free functions around the class supply the host window, the
 * message loop and the text conversions.
 */
#pragma once

// The fake WebView2 runtime as a test installs it: its DLL copied into a
// versioned folder of an installed runtime, that folder named in this Wine
// prefix's per-user install record, and the fake's controls. Windows only.

#include "bridge/editor_scripts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace ostrilon::test {

inline constexpr wchar_t kClientStateKey[] =
  L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Converts in two passes, the first only measuring. The length is passed explicitly, so no
// terminator is counted or stored, and empty input makes both calls return 0 and gives an empty
// string.
inline std::wstring Wide(const std::string& utf8)
{
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  return wide;
}

// The reverse of Wide, with the same two passes: the single unit of L"é" measures as 2 bytes,
// which the second call then fills in.
inline std::string Narrow(const std::wstring& wide)
{
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, nullptr, nullptr);
  return text;
}

// An empty folder removes the value instead of storing an empty one. The ASSERT returns from this
// function only, so a caller goes on after a failure unless it checks for one itself.
inline void SetRuntimeRecord(HKEY root, const std::wstring& folder)
{
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, kClientStateKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size of a REG_SZ value is in bytes and includes the terminator: a folder of 3 characters
  // is stored as (3 + 1) * 2 = 8 bytes.
  if (folder.empty())
    RegDeleteValueW(key, L"EBWebView");
  else
    RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Creates each parent before its child, as CreateDirectoryW makes one level only. The search
// starts at index 3 to step over a drive such as C:\, so C:\a\b creates C:\a and then C:\a\b.
// Results are ignored, which lets folders that already exist pass.
inline void MakeFolders(const std::wstring& path)
{
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryW(path.c_str(), nullptr);
}

// Delivers whatever waits in this thread's queue.
inline void PumpMessages()
{
  MSG message;
  // The null window takes messages of every window of the thread and those posted to the thread
  // itself. Messages posted while one is dispatched are handled in the same call.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

inline LRESULT CALLBACK PlainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(window, message, wParam, lParam);
}

// A host's window for the editor.
inline HWND MakeHostWindow()
{
  // Registered once per module through the static, since registering the same class name again
  // would fail.
  static const ATOM windowClass = [] {
    WNDCLASSW description{};
    description.lpfnWndProc = PlainWindowProcedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"OstrilonWebView2TestHost";
    return RegisterClassW(&description);
  }();
  (void)windowClass;
  // The window is never shown, as WS_VISIBLE is absent. 1300 by 1100 is the outer size, so the
  // client area an editor can fill is smaller.
  return CreateWindowExW(0, L"OstrilonWebView2TestHost", L"", WS_OVERLAPPEDWINDOW, 0, 0, 1300, 1100, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// What the editor tells a new controller, in order: visible, the settings, the
// page's scripts, the handlers, its bounds in pixels and the document (its
// length in UTF-16 units and its first characters).
inline std::vector<std::string> ControllerSetUpCalls(int width, int height, size_t documentUnits,
                                                     const std::string& documentStart)
{
  // Each entry must match the text the fake's Record calls build, character for character; 800 by
  // 600 gives "Controller.put_Bounds 0 0 800 600". The add_ lines carry no "WebView." prefix, so a
  // search for that prefix misses them.
  return {
    "Controller.put_IsVisible 1",
    "WebView.get_Settings",
    "Settings.put_IsScriptEnabled 1",
    "Settings.put_AreDefaultScriptDialogsEnabled 1",
    "Settings.put_IsWebMessageEnabled 1",
    "Settings.put_AreDefaultContextMenusEnabled 0",
    "Settings.put_AreDevToolsEnabled 0",
    "WebView.AddScriptToExecuteOnDocumentCreated function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};",
    "WebView.AddScriptToExecuteOnDocumentCreated " + std::string(kKeyDownScript),
    "WebView.AddScriptToExecuteOnDocumentCreated " + std::string(kKeyUpScript),
    "add_WebMessageReceived",
    "add_NavigationStarting",
    "add_NavigationCompleted",
    "add_NewWindowRequested",
    "Controller.put_Bounds 0 0 " + std::to_string(width) + " " + std::to_string(height),
    "WebView.NavigateToString units=" + std::to_string(documentUnits) + " start=" + documentStart,
  };
}

// The text of the notice a failed creation left in window, or empty.
inline std::wstring NoticeIn(HWND window)
{
  // Looks only at direct children and takes the first STATIC one. A missing notice and one without
  // text both give an empty string, and text beyond 255 characters is cut.
  const HWND notice = FindWindowExW(window, nullptr, L"STATIC", nullptr);
  if (!notice)
    return {};
  wchar_t text[256] = {};
  GetWindowTextW(notice, text, 256);
  return text;
}

// The fake runtime installed for this process: the DLL in a versioned folder
// named by the per-user install record, and its controls.
class FakeRuntime
{
public:
  // The first call copies and loads the DLL; if that throws, the next call tries again. It does
  // not write the install record.
  static FakeRuntime& Installed()
  {
    static FakeRuntime runtime;
    return runtime;
  }

  void Register() { SetRuntimeRecord(HKEY_CURRENT_USER, mVersionFolder); }
  void Unregister() { SetRuntimeRecord(HKEY_CURRENT_USER, L""); }

  // How the next creations end; forgets the record.
  void Configure(HRESULT exportResult = S_OK, HRESULT environmentResult = S_OK, HRESULT controllerResult = S_OK,
                 bool offersDownloads = false)
  {
    // Outstanding completions, handler registrations and live objects survive this call. That is
    // what lets a test start a fresh record while answers to an earlier editor are still due.
    mConfigure(exportResult, environmentResult, controllerResult, offersDownloads ? 1 : 0);
  }
  bool CompleteNext() { return mCompleteNext() != 0; }
  void CompleteAll()
  {
    // Completions that a handler queues while it runs are taken too, so one call can go from the
    // environment through the controller to the script answers.
    while (CompleteNext())
    {
    }
  }
  std::vector<std::string> Log() const
  {
    std::vector<std::string> lines;
    // The stream copies the text at once, because the pointer belongs to the DLL and the next mLog
    // call rewrites what it points to. A recorded script that contains line breaks comes back as
    // several lines.
    std::istringstream text(mLog());
    for (std::string line; std::getline(text, line);)
      lines.push_back(line);
    return lines;
  }
  // The recorded lines that start with prefix.
  std::vector<std::string> Lines(const std::string& prefix) const
  {
    std::vector<std::string> found;
    // Only the start of a line counts: "Controller." does not find
    // "Environment.CreateCoreWebView2Controller".
    for (const std::string& line : Log())
      if (line.rfind(prefix, 0) == 0)
        found.push_back(line);
    return found;
  }
  int LiveObjects() const { return mLiveObjects(); }
  // How many calls since Configure named window (a parent).
  int CallsNaming(HWND window) const { return mCallsNaming(window); }
  int Registrations() const { return mRegistrations(); }
  int FireWebMessage(const std::wstring& json) { return mFireWebMessage(json.c_str()); }
  int FireNavigationStarting(const std::wstring& uri) { return mFireNavigationStarting(uri.c_str()); }
  int FireNavigationCompleted(bool success) { return mFireNavigationCompleted(success ? 1 : 0); }
  int FireNewWindowRequested(const std::wstring& uri) { return mFireNewWindowRequested(uri.c_str()); }
  int FireDownloadStarting() { return mFireDownloadStarting(); }

  const std::wstring& Root() const { return mRoot; }

private:
  FakeRuntime()
  {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test processes running side by side out of each other's folders.
    // GetTempPathW ends its result with a backslash, so none is added here.
    mRoot = std::wstring(temp) + L"ostrilon-webview2-" + std::to_wstring(GetCurrentProcessId());
    mVersionFolder = mRoot + L"\\EdgeWebView\\Application\\120.0.2210.91";
    const std::wstring dllFolder = mVersionFolder + L"\\EBWebView\\x64";
    MakeFolders(dllFolder);
    const std::wstring dll = dllFolder + L"\\EmbeddedBrowserWebView.dll";
    CopyFileW(Wide(OSTRILON_FAKE_WEBVIEW2_DLL).c_str(), dll.c_str(), FALSE);
    // Loaded from the copied path, so that a later load of that path in this process yields the
    // same module and therefore the same log and queue.
    mModule = LoadLibraryW(dll.c_str());
    if (!mModule)
      throw std::runtime_error("the fake runtime could not be loaded");
    Resolve(mConfigure, "FakeWebView2_Configure");
    Resolve(mCompleteNext, "FakeWebView2_CompleteNext");
    Resolve(mLog, "FakeWebView2_Log");
    Resolve(mLiveObjects, "FakeWebView2_LiveObjects");
    Resolve(mRegistrations, "FakeWebView2_Registrations");
    Resolve(mFireWebMessage, "FakeWebView2_FireWebMessage");
    Resolve(mFireNavigationStarting, "FakeWebView2_FireNavigationStarting");
    Resolve(mFireNavigationCompleted, "FakeWebView2_FireNavigationCompleted");
    Resolve(mFireNewWindowRequested, "FakeWebView2_FireNewWindowRequested");
    Resolve(mFireDownloadStarting, "FakeWebView2_FireDownloadStarting");
    Resolve(mCallsNaming, "FakeWebView2_CallsNaming");
  }

  template <typename Function>
  void Resolve(Function& function, const char* name)
  {
    // The cast takes the pointer type from the member, and nothing checks it against the export.
    // Change a signature in the DLL and the member below together.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(mModule, name)));
    if (!function)
      throw std::runtime_error(std::string("the fake runtime lacks ") + name);
  }

  std::wstring mRoot;
  std::wstring mVersionFolder;
  // Never freed, so the function pointers below stay valid until the process ends.
  HMODULE mModule = nullptr;
  void (*mConfigure)(HRESULT, HRESULT, HRESULT, int) = nullptr;
  int (*mCompleteNext)() = nullptr;
  const char* (*mLog)() = nullptr;
  int (*mLiveObjects)() = nullptr;
  int (*mRegistrations)() = nullptr;
  int (*mFireWebMessage)(const wchar_t*) = nullptr;
  int (*mFireNavigationStarting)(const wchar_t*) = nullptr;
  int (*mFireNavigationCompleted)(int) = nullptr;
  int (*mFireNewWindowRequested)(const wchar_t*) = nullptr;
  int (*mFireDownloadStarting)() = nullptr;
  int (*mCallsNaming)(HWND) = nullptr;
};

} // namespace ostrilon::test
