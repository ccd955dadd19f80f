// A stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll: its
// creation export, and environment, controller, core web view, settings and
// event-argument objects whose method tables are plain arrays of function
// pointers filled by the slot numbers of the runtime's published interface
// facts. It never includes the project's own declarations, so a slot or a
// parameter type that those get wrong shows up here as a wrong record or an
// "unexpected slot" line. Every call is recorded as a line of text; the test
// completes creations and fires events through the exports at the end.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// Identifiers of the interfaces the fake answers or checks.
constexpr GUID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kEnvironment = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
constexpr GUID kController = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
constexpr GUID kWebView = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
// This and the next two are answered only when downloads are offered; otherwise the web view knows
// kWebView alone.
constexpr GUID kWebView2 = {0x9e8f0cf8, 0xe670, 0x4b5e, {0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c}};
constexpr GUID kWebView3 = {0xa0d6df20, 0x3b92, 0x416d, {0xaa, 0x0c, 0x43, 0x7a, 0x9c, 0x72, 0x78, 0x57}};
constexpr GUID kWebView4 = {0x20d02d59, 0x6df2, 0x42dc, {0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02}};
constexpr GUID kSettings = {0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
// From here on the identifiers belong to handlers the editor implements. The fake asks each
// handler for its identifier before accepting it.
constexpr GUID kEnvironmentCompleted = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
constexpr GUID kControllerCompleted = {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
constexpr GUID kWebMessageHandler = {0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
constexpr GUID kNavigationStartingHandler = {0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
constexpr GUID kNavigationCompletedHandler = {0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
constexpr GUID kNewWindowHandler = {0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
constexpr GUID kDownloadStartingHandler = {0xefedc989, 0xc396, 0x41ca, {0x83, 0xf7, 0x07, 0xf8, 0x45, 0xa5, 0x57, 0x24}};
constexpr GUID kAddScriptCompleted = {0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
constexpr GUID kExecuteScriptCompleted = {0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};

// Every object of the fake starts with its method table and reference count.
struct Object
{
  // Must stay the first member, and no derived type may gain a virtual function: a COM caller
  // reads the method table from the first pointer of the object.
  void** table;
  // A plain count without interlocked operations, which is enough because the objects are meant
  // for one thread.
  LONG references;
  const char* kind;
  // IUnknown is not listed here, as QueryInterface answers it for every object.
  std::vector<GUID> answers; // the interfaces QueryInterface gives
};

struct Settings : Object {};
struct WebView : Object
{
  bool closed = false;
};
struct Controller : Object
{
  // Holds one reference, given back when the controller is destroyed, not when it is closed.
  WebView* webView = nullptr;
};
// Like its siblings it has no virtual destructor, so it must be deleted through its own type;
// Destroy sees to that.
struct Environment : Object {};
// Serves all the events; the method table an instance gets decides which of these fields a handler
// can reach.
struct Args : Object
{
  std::wstring text;
  BOOL flag = FALSE;  // cancel or handled
  BOOL success = FALSE;
};

struct Registration
{
  std::string event;
  int64_t token;
  // Carries a reference taken in Add and released by Remove or Close.
  void* handler;
};

struct Pending
{
  enum Kind { kEnvironmentCreation, kControllerCreation, kScript } kind;
  // Carries a reference until the completion has run.
  void* handler;
  // Set for controller creations only.
  HWND parent = nullptr;
};

struct State
{
  std::vector<std::string> log;
  // Backs the pointer FakeWebView2_Log returns, so it has to outlive that call.
  std::string joined;
  int live = 0;
  // Counts up for the life of the process and is never reset, so a stale token cannot match a
  // later registration.
  int64_t nextToken = 1;
  std::vector<Registration> registrations;
  // Answered strictly from the front, oldest first.
  std::deque<Pending> pending;
  HRESULT exportResult = S_OK;
  HRESULT environmentResult = S_OK;
  HRESULT controllerResult = S_OK;
  bool offersDownloads = false;
  // The web view events are fired for. Not a reference: Close and Destroy clear it when it would
  // go stale.
  WebView* webView = nullptr;
  std::vector<HWND> windowsNamed; // by the calls recorded, in order
  // The runtime's objects answer only the thread they belong to; the fake's
  // all belong to the thread that first used it, the test's UI thread.
  DWORD thread = GetCurrentThreadId();
};

State& Fake()
{
  // Created on first use, which also fixes the owning thread as that of the first caller.
  static State state;
  return state;
}

void Record(std::string line)
{
  // The complaint comes in front of the normal line and does not replace it, so searches for the
  // call still find it.
  if (GetCurrentThreadId() != Fake().thread)
    Fake().log.push_back("unexpected thread: " + line + " called on thread " + std::to_string(GetCurrentThreadId()) +
                         ", the object belongs to thread " + std::to_string(Fake().thread));
  Fake().log.push_back(std::move(line));
}

std::string Utf8(const wchar_t* text)
{
  if (!text)
    return "(null)";
  // The length -1 makes the count include the terminator, which pop_back removes: L"ab" gives 3
  // bytes, then "ab". A failed conversion gives 0; the buffer still holds one character, so
  // pop_back has something to remove and the result is empty.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
  out.pop_back();
  return out;
}

LPWSTR TaskCopy(const std::wstring& text)
{
  // Allocated with the COM task allocator because the receiver of such a string frees it with
  // CoTaskMemFree.
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy)
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Calls into objects of the editor's side, by slot.
ULONG CallAddRef(void* object)
{
  // The object's first pointer leads to its table, where every COM interface has QueryInterface,
  // AddRef and Release in slots 0, 1 and 2.
  return reinterpret_cast<ULONG(STDMETHODCALLTYPE*)(void*)>((*static_cast<void***>(object))[1])(object);
}
ULONG CallRelease(void* object)
{
  return reinterpret_cast<ULONG(STDMETHODCALLTYPE*)(void*)>((*static_cast<void***>(object))[2])(object);
}
// Asks through the handler's own QueryInterface, so a wrong identifier on the editor's side is
// noticed here. A successful query adds a reference, which is released at once to leave the count
// unchanged.
bool Answers(void* object, const GUID& iid)
{
  void* other = nullptr;
  const auto query =
    reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, REFIID, void**)>((*static_cast<void***>(object))[0]);
  if (FAILED(query(object, iid, &other)) || !other)
    return false;
  CallRelease(other);
  return true;
}

template <typename T>
T* Make(void** table, const char* kind, std::vector<GUID> answers)
{
  // The one reference belongs to the caller, who must release it or hand it on. The live count
  // raised here is lowered in Destroy.
  T* object = new T();
  object->table = table;
  object->references = 1;
  object->kind = kind;
  object->answers = std::move(answers);
  ++Fake().live;
  return object;
}

// Declared ahead because Release needs it, while its definition needs the tables further down,
// which in turn contain Release.
void Destroy(Object* object);

HRESULT STDMETHODCALLTYPE QueryInterface(Object* self, REFIID iid, void** out)
{
  if (!out)
    return E_POINTER;
  if (IsEqualGUID(iid, kIUnknown))
  {
    ++self->references;
    *out = self;
    return S_OK;
  }
  // Every interface is answered with the same pointer, so one table has to serve all the
  // identifiers listed for an object.
  for (const GUID& answer : self->answers)
  {
    if (IsEqualGUID(iid, answer))
    {
      ++self->references;
      *out = self;
      return S_OK;
    }
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE AddRef(Object* self)
{
  return static_cast<ULONG>(++self->references);
}
ULONG STDMETHODCALLTYPE Release(Object* self)
{
  // The count is kept in a local because self may be gone after Destroy.
  const LONG left = --self->references;
  if (left == 0)
    Destroy(self);
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

// A slot the fake does not expect to be called: the caller's table is wrong.
template <int Slot>
HRESULT STDMETHODCALLTYPE Unexpected(Object* self)
{
  // The line names slot and kind, such as "unexpected slot 5 of ICoreWebView2Controller", and the
  // failure code goes back to the caller. Only self is declared, whatever the real method takes;
  // on x64 the caller cleans up the arguments, so further ones do no harm.
  Record(std::string("unexpected slot ") + std::to_string(Slot) + " of " + self->kind);
  return E_NOTIMPL;
}

// Instantiates a separate function for each slot, since a shared one could not tell which slot was
// called.
template <int... Slots>
void FillUnexpected(void** table, std::integer_sequence<int, Slots...>)
{
  ((table[Slots] = reinterpret_cast<void*>(&Unexpected<Slots>)), ...);
}

// A new table of Count slots, each caller keeps its own for good.
template <int Count>
void** NewTable()
{
  void** table = new void*[Count];
  // Fills every slot first, so that those a caller does not replace still lead to a recorded
  // complaint and not to a wild pointer.
  FillUnexpected(table, std::make_integer_sequence<int, Count>{});
  table[0] = reinterpret_cast<void*>(&QueryInterface);
  table[1] = reinterpret_cast<void*>(&AddRef);
  table[2] = reinterpret_cast<void*>(&Release);
  return table;
}

// Events: the handler's Invoke is slot 3 of its table.
HRESULT Add(const char* event, const GUID& iid, void* handler, int64_t* token)
{
  // Common path of all the add_ methods. A rejected handler gets neither a reference nor a token
  // and is not registered.
  if (!handler || !token)
    return E_INVALIDARG;
  if (!Answers(handler, iid))
  {
    Record(std::string("add_") + event + " with a handler that does not answer its interface");
    return E_NOINTERFACE;
  }
  CallAddRef(handler);
  *token = Fake().nextToken++;
  // The plain "add_" line is written only after the registration is in place, so it stands for a
  // success.
  Fake().registrations.push_back({event, *token, handler});
  Record(std::string("add_") + event);
  return S_OK;
}

// Event and token must both match, so a token passed to the remove method of another event is
// refused.
HRESULT Remove(const char* event, int64_t token)
{
  auto& registrations = Fake().registrations;
  for (auto at = registrations.begin(); at != registrations.end(); ++at)
  {
    if (at->event == event && at->token == token)
    {
      // Copied out because erase invalidates the iterator. The entry leaves the list before the
      // release, which may destroy the handler and run the editor's code.
      void* handler = at->handler;
      registrations.erase(at);
      CallRelease(handler);
      Record(std::string("remove_") + event);
      return S_OK;
    }
  }
  // Reached for a token that was never given out, and for one already removed or dropped by Close.
  Record(std::string("remove_") + event + " with an unknown token " + std::to_string(token));
  return E_INVALIDARG;
}

// ---- settings (slots 3 to 20)
HRESULT STDMETHODCALLTYPE SettingsPut(const char* name, BOOL value)
{
  // Prints the number received: TRUE appears as 1, and any other nonzero value would show as
  // itself.
  Record(std::string("Settings.") + name + " " + std::to_string(value));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE PutIsScriptEnabled(Object*, BOOL value) { return SettingsPut("put_IsScriptEnabled", value); }
HRESULT STDMETHODCALLTYPE PutIsWebMessageEnabled(Object*, BOOL value) { return SettingsPut("put_IsWebMessageEnabled", value); }
HRESULT STDMETHODCALLTYPE PutAreDefaultScriptDialogsEnabled(Object*, BOOL value)
{
  return SettingsPut("put_AreDefaultScriptDialogsEnabled", value);
}
HRESULT STDMETHODCALLTYPE PutAreDevToolsEnabled(Object*, BOOL value) { return SettingsPut("put_AreDevToolsEnabled", value); }
HRESULT STDMETHODCALLTYPE PutAreDefaultContextMenusEnabled(Object*, BOOL value)
{
  return SettingsPut("put_AreDefaultContextMenusEnabled", value);
}

void** SettingsTable()
{
  // Built once and shared by all settings objects. Its address also tells Destroy the type of an
  // object, so each kind needs its own table.
  static void** table = [] {
    // 21 entries are slots 0 to 20; a slot not assigned below keeps its complaint.
    void** t = NewTable<21>();
    t[4] = reinterpret_cast<void*>(&PutIsScriptEnabled);
    t[6] = reinterpret_cast<void*>(&PutIsWebMessageEnabled);
    t[8] = reinterpret_cast<void*>(&PutAreDefaultScriptDialogsEnabled);
    t[12] = reinterpret_cast<void*>(&PutAreDevToolsEnabled);
    t[14] = reinterpret_cast<void*>(&PutAreDefaultContextMenusEnabled);
    return t;
  }();
  return table;
}

// ---- core web view (slots 3 to 60, then 61 to 76 of the later interfaces)
HRESULT STDMETHODCALLTYPE GetSettings(WebView*, Object** settings)
{
  // Each call makes a new object whose single reference passes to the caller. The values put into
  // it are only recorded, not kept.
  if (!settings)
    return E_POINTER;
  *settings = Make<Settings>(SettingsTable(), "ICoreWebView2Settings", {kSettings});
  Record("WebView.get_Settings");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE NavigateToString(WebView*, LPCWSTR html)
{
  const std::wstring text = html ? html : L"";
  // The size is that of the whole document, while only its first 15 units are shown: "<!DOCTYPE
  // html><html>" is recorded as units=21 start=<!DOCTYPE html>.
  Record("WebView.NavigateToString units=" + std::to_string(text.size()) + " start=" + Utf8(text.substr(0, 15).c_str()));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE AddNavigationStarting(WebView*, void* handler, int64_t* token)
{
  return Add("NavigationStarting", kNavigationStartingHandler, handler, token);
}
HRESULT STDMETHODCALLTYPE RemoveNavigationStarting(WebView*, int64_t token) { return Remove("NavigationStarting", token); }
HRESULT STDMETHODCALLTYPE AddNavigationCompleted(WebView*, void* handler, int64_t* token)
{
  return Add("NavigationCompleted", kNavigationCompletedHandler, handler, token);
}
HRESULT STDMETHODCALLTYPE RemoveNavigationCompleted(WebView*, int64_t token) { return Remove("NavigationCompleted", token); }
HRESULT STDMETHODCALLTYPE AddScript(WebView*, LPCWSTR script, void* handler)
{
  // Recorded before the handler is checked, so a refused call still shows in the log.
  Record("WebView.AddScriptToExecuteOnDocumentCreated " + Utf8(script));
  if (!handler || !Answers(handler, kAddScriptCompleted))
    return E_INVALIDARG;
  CallAddRef(handler);
  Fake().pending.push_back({Pending::kScript, handler});
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ExecuteScript(WebView*, LPCWSTR script, void* handler)
{
  // The script is not run; its completion later receives the fixed JSON text null.
  Record("WebView.ExecuteScript " + Utf8(script));
  if (!handler || !Answers(handler, kExecuteScriptCompleted))
    return E_INVALIDARG;
  CallAddRef(handler);
  Fake().pending.push_back({Pending::kScript, handler});
  return S_OK;
}
HRESULT STDMETHODCALLTYPE AddWebMessageReceived(WebView*, void* handler, int64_t* token)
{
  return Add("WebMessageReceived", kWebMessageHandler, handler, token);
}
HRESULT STDMETHODCALLTYPE RemoveWebMessageReceived(WebView*, int64_t token) { return Remove("WebMessageReceived", token); }
HRESULT STDMETHODCALLTYPE AddNewWindowRequested(WebView*, void* handler, int64_t* token)
{
  return Add("NewWindowRequested", kNewWindowHandler, handler, token);
}
HRESULT STDMETHODCALLTYPE RemoveNewWindowRequested(WebView*, int64_t token) { return Remove("NewWindowRequested", token); }
HRESULT STDMETHODCALLTYPE AddDownloadStarting(WebView*, void* handler, int64_t* token)
{
  return Add("DownloadStarting", kDownloadStartingHandler, handler, token);
}
HRESULT STDMETHODCALLTYPE RemoveDownloadStarting(WebView*, int64_t token) { return Remove("DownloadStarting", token); }

void** WebViewTable()
{
  static void** table = [] {
    // One table for the base interface and the later ones, which only append slots. The download
    // slots 75 and 76 are filled whether or not downloads are offered; the setting changes only
    // what QueryInterface answers.
    void** t = NewTable<77>();
    t[3] = reinterpret_cast<void*>(&GetSettings);
    t[6] = reinterpret_cast<void*>(&NavigateToString);
    t[7] = reinterpret_cast<void*>(&AddNavigationStarting);
    t[8] = reinterpret_cast<void*>(&RemoveNavigationStarting);
    t[15] = reinterpret_cast<void*>(&AddNavigationCompleted);
    t[16] = reinterpret_cast<void*>(&RemoveNavigationCompleted);
    t[27] = reinterpret_cast<void*>(&AddScript);
    t[29] = reinterpret_cast<void*>(&ExecuteScript);
    t[34] = reinterpret_cast<void*>(&AddWebMessageReceived);
    t[35] = reinterpret_cast<void*>(&RemoveWebMessageReceived);
    t[44] = reinterpret_cast<void*>(&AddNewWindowRequested);
    t[45] = reinterpret_cast<void*>(&RemoveNewWindowRequested);
    t[75] = reinterpret_cast<void*>(&AddDownloadStarting);
    t[76] = reinterpret_cast<void*>(&RemoveDownloadStarting);
    return t;
  }();
  return table;
}

// ---- controller (slots 3 to 25)
HRESULT STDMETHODCALLTYPE PutIsVisible(Controller*, BOOL visible)
{
  Record("Controller.put_IsVisible " + std::to_string(visible));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE PutBounds(Controller*, RECT bounds)
{
  // A RECT holds edges, not a size: the last two numbers are right and bottom, which equal width
  // and height only when left and top are 0.
  Record("Controller.put_Bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
         std::to_string(bounds.right) + " " + std::to_string(bounds.bottom));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE Close(Controller* self)
{
  // The count is taken before the handlers are dropped, so it shows how many the editor had left
  // registered. The list is emptied before the first release, so code run by a release already
  // finds it empty.
  Record("Controller.Close registrations=" + std::to_string(Fake().registrations.size()));
  // The runtime lets go of every handler still registered.
  for (const Registration& registration : std::exchange(Fake().registrations, {}))
    CallRelease(registration.handler);
  if (self->webView)
    self->webView->closed = true;
  // Only the current web view is cleared; closing an older controller leaves the events of a newer
  // one working.
  if (Fake().webView == self->webView)
    Fake().webView = nullptr;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE GetCoreWebView2(Controller* self, Object** webView)
{
  if (!webView)
    return E_POINTER;
  *webView = self->webView;
  // The caller receives a reference of its own, so the web view can outlive the controller.
  if (self->webView)
    ++self->webView->references;
  return S_OK;
}

void** ControllerTable()
{
  static void** table = [] {
    void** t = NewTable<26>();
    t[4] = reinterpret_cast<void*>(&PutIsVisible);
    t[6] = reinterpret_cast<void*>(&PutBounds);
    t[24] = reinterpret_cast<void*>(&Close);
    t[25] = reinterpret_cast<void*>(&GetCoreWebView2);
    return t;
  }();
  return table;
}

// ---- environment (slots 3 to 7)
HRESULT STDMETHODCALLTYPE CreateController(Environment*, HWND parent, void* handler)
{
  Record(std::string("Environment.CreateCoreWebView2Controller parent=") + (IsWindow(parent) ? "window" : "none"));
  // Noted before the handler check, so CallsNaming counts refused attempts as well.
  Fake().windowsNamed.push_back(parent);
  if (!handler || !Answers(handler, kControllerCompleted))
    return E_INVALIDARG;
  CallAddRef(handler);
  // The parent is kept because the window may be destroyed before the answer; it is tested again
  // when the completion runs.
  Fake().pending.push_back({Pending::kControllerCreation, handler, parent});
  return S_OK;
}

void** EnvironmentTable()
{
  static void** table = [] {
    void** t = NewTable<8>();
    t[3] = reinterpret_cast<void*>(&CreateController);
    return t;
  }();
  return table;
}

// ---- event arguments
HRESULT STDMETHODCALLTYPE ArgsText(Args* self, LPWSTR* text)
{
  if (!text)
    return E_POINTER;
  *text = TaskCopy(self->text);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ArgsNotAString(Args*, LPWSTR* text)
{
  // Fails as for a message that is not a string, leaving null behind, so a handler has to read the
  // message through the JSON getter in slot 4.
  if (text)
    *text = nullptr;
  return E_INVALIDARG;
}
HRESULT STDMETHODCALLTYPE ArgsPutFlag(Args* self, BOOL value)
{
  Record(std::string(self->kind) + " flag " + std::to_string(value));
  // Fire returns this value, so a test learns whether the handler cancelled or handled the event.
  self->flag = value;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ArgsGetFlag(Args* self, BOOL* value)
{
  if (!value)
    return E_POINTER;
  *value = self->flag;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE ArgsGetSuccess(Args* self, BOOL* value)
{
  if (!value)
    return E_POINTER;
  *value = self->success;
  return S_OK;
}

void** WebMessageArgsTable()
{
  static void** table = [] {
    void** t = NewTable<6>();
    t[4] = reinterpret_cast<void*>(&ArgsText); // get_WebMessageAsJson
    t[5] = reinterpret_cast<void*>(&ArgsNotAString);
    return t;
  }();
  return table;
}
void** NavigationStartingArgsTable()
{
  static void** table = [] {
    void** t = NewTable<10>();
    t[3] = reinterpret_cast<void*>(&ArgsText); // get_Uri
    t[7] = reinterpret_cast<void*>(&ArgsGetFlag);
    t[8] = reinterpret_cast<void*>(&ArgsPutFlag); // put_Cancel
    return t;
  }();
  return table;
}
void** NavigationCompletedArgsTable()
{
  static void** table = [] {
    // No slot for the flag is filled here or in the web message table, so firing those events
    // gives 0 once a handler has run.
    void** t = NewTable<6>();
    t[3] = reinterpret_cast<void*>(&ArgsGetSuccess);
    return t;
  }();
  return table;
}
void** NewWindowArgsTable()
{
  static void** table = [] {
    void** t = NewTable<11>();
    t[3] = reinterpret_cast<void*>(&ArgsText);    // get_Uri
    t[6] = reinterpret_cast<void*>(&ArgsPutFlag); // put_Handled
    t[7] = reinterpret_cast<void*>(&ArgsGetFlag);
    return t;
  }();
  return table;
}
void** DownloadArgsTable()
{
  static void** table = [] {
    void** t = NewTable<11>();
    t[4] = reinterpret_cast<void*>(&ArgsGetFlag);
    t[5] = reinterpret_cast<void*>(&ArgsPutFlag); // put_Cancel
    return t;
  }();
  return table;
}

void Destroy(Object* object)
{
  --Fake().live;
  // The table address stands in for a type tag. A new kind of object needs its own branch here, or
  // it would be deleted as Args at the end.
  if (object->table == ControllerTable())
  {
    auto* controller = static_cast<Controller*>(object);
    // Gives back the controller's reference; the web view goes with it unless the editor still
    // holds one.
    if (controller->webView)
      Release(controller->webView);
    delete controller;
    return;
  }
  if (object->table == WebViewTable())
  {
    if (Fake().webView == object)
      Fake().webView = nullptr;
    delete static_cast<WebView*>(object);
    return;
  }
  if (object->table == EnvironmentTable())
    return delete static_cast<Environment*>(object);
  if (object->table == SettingsTable())
    return delete static_cast<Settings*>(object);
  delete static_cast<Args*>(object);
}

// Fires an event at every handler registered for it, with one arguments
// object that the fake releases afterwards. -1 when no handler is registered.
int Fire(const char* event, Args* args)
{
  WebView* webView = Fake().webView;
  int invoked = 0;
  // Iterates over a copy, so a handler that adds or removes registrations does not disturb the
  // loop.
  const std::vector<Registration> registrations = Fake().registrations;
  for (const Registration& registration : registrations)
  {
    if (registration.event != event)
      continue;
    using Invoke = HRESULT(STDMETHODCALLTYPE*)(void*, void*, void*);
    // Slot 3 receives the handler itself, the sender and the arguments.
    reinterpret_cast<Invoke>((*static_cast<void***>(registration.handler))[3])(registration.handler, webView, args);
    ++invoked;
  }
  // Read before the release, which destroys the arguments unless a handler kept a reference. With
  // several handlers the last value put counts.
  const int result = invoked == 0 ? -1 : args->flag;
  Release(args);
  return result;
}

Args* MakeArgs(void** table, const char* kind, const wchar_t* text)
{
  // The empty list means these objects answer IUnknown and nothing else.
  Args* args = Make<Args>(table, kind, {});
  args->text = text ? text : L"";
  return args;
}

} // namespace

// C linkage keeps the names undecorated on x64, so GetProcAddress finds them under the strings
// FakeRuntime passes to Resolve.
#define FAKE_EXPORT extern "C" __declspec(dllexport)

// The runtime's creation export: (always true, runtime kind, user-data folder, options, handler).
FAKE_EXPORT HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(bool alwaysTrue, int32_t runtimeKind,
                                                                                  PCWSTR userDataFolder, void* options,
                                                                                  void* handler)
{
  // Written before any check, so the attempt is on record even when the export fails.
  Record("CreateWebViewEnvironmentWithOptionsInternal " + std::to_string(static_cast<int>(alwaysTrue)) + " " +
         std::to_string(runtimeKind) + " " + Utf8(userDataFolder) + (options ? " options" : " no-options"));
  // A configured failure returns at once and queues nothing, so the handler is never invoked.
  if (FAILED(Fake().exportResult))
    return Fake().exportResult;
  if (!handler || !Answers(handler, kEnvironmentCompleted))
    return E_INVALIDARG;
  CallAddRef(handler);
  Fake().pending.push_back({Pending::kEnvironmentCreation, handler});
  return S_OK;
}

// Forgets the record and sets how the next creations end.
FAKE_EXPORT void FakeWebView2_Configure(HRESULT exportResult, HRESULT environmentResult, HRESULT controllerResult,
                                        int offersDownloads)
{
  // The environment and controller results are read when a completion runs, not when it is queued,
  // so changing them here also changes the end of creations already pending.
  State& fake = Fake();
  fake.log.clear();
  fake.windowsNamed.clear();
  fake.exportResult = exportResult;
  fake.environmentResult = environmentResult;
  fake.controllerResult = controllerResult;
  fake.offersDownloads = offersDownloads != 0;
}

// Runs the oldest outstanding completion as the runtime would from its
// message loop: 0 when none is outstanding.
FAKE_EXPORT int FakeWebView2_CompleteNext()
{
  State& fake = Fake();
  if (fake.pending.empty())
    return 0;
  // Copied and removed before the handler runs, because the handler may queue more; an environment
  // handler does so when it asks for a controller.
  const Pending next = fake.pending.front();
  fake.pending.pop_front();
  using Invoke = HRESULT(STDMETHODCALLTYPE*)(void*, HRESULT, void*);
  // All completion handlers share one shape: Invoke in slot 3 with a result code and one pointer.
  const auto invoke = reinterpret_cast<Invoke>((*static_cast<void***>(next.handler))[3]);
  switch (next.kind)
  {
  case Pending::kEnvironmentCreation:
    if (FAILED(fake.environmentResult))
    {
      invoke(next.handler, fake.environmentResult, nullptr);
    }
    else
    {
      Environment* environment = Make<Environment>(EnvironmentTable(), "ICoreWebView2Environment", {kEnvironment});
      invoke(next.handler, S_OK, environment);
      // Drops the fake's own reference; the environment lives on only if the handler took one.
      Release(environment);
    }
    break;
  case Pending::kControllerCreation:
    // A parent window destroyed in the meantime ends the creation with E_ABORT and no controller.
    // A configured failure takes precedence over that code.
    if (FAILED(fake.controllerResult) || !IsWindow(next.parent))
    {
      invoke(next.handler, FAILED(fake.controllerResult) ? fake.controllerResult : E_ABORT, nullptr);
    }
    else
    {
      std::vector<GUID> answers = {kWebView};
      if (fake.offersDownloads)
        answers.insert(answers.end(), {kWebView2, kWebView3, kWebView4});
      Controller* controller = Make<Controller>(ControllerTable(), "ICoreWebView2Controller", {kController});
      // The reference from Make becomes the controller's, so it is not released here.
      controller->webView = Make<WebView>(WebViewTable(), "ICoreWebView2", answers);
      // Set before the handler runs, so events already have their web view as sender by then.
      fake.webView = controller->webView;
      invoke(next.handler, S_OK, controller);
      Release(controller);
    }
    break;
  case Pending::kScript:
    // Script completions: an id or a result as JSON text.
    invoke(next.handler, S_OK, const_cast<wchar_t*>(L"null"));
    break;
  }
  // The runtime lets go of a completion handler once it has run.
  CallRelease(next.handler);
  return 1;
}

// The calls so far, one line each.
FAKE_EXPORT const char* FakeWebView2_Log()
{
  State& fake = Fake();
  // Rebuilt on each call; an earlier pointer must not be used afterwards. Lines recorded in
  // between do not change text already returned.
  fake.joined.clear();
  for (const std::string& line : fake.log)
    fake.joined += line + "\n";
  return fake.joined.c_str();
}

// How many of the calls recorded named window.
FAKE_EXPORT int FakeWebView2_CallsNaming(HWND window)
{
  int calls = 0;
  // Only controller creations add windows to this list; calls on an existing controller do not
  // count.
  for (const HWND named : Fake().windowsNamed)
    calls += named == window ? 1 : 0;
  return calls;
}

FAKE_EXPORT void FakeWebView2_ClearLog()
{
  // Leaves the named windows and the configured results alone, unlike FakeWebView2_Configure.
  Fake().log.clear();
}

// Objects of the fake that are still referenced, and handlers still registered.
FAKE_EXPORT int FakeWebView2_LiveObjects()
{
  // Counts the fake's own objects, event arguments included, but not the handlers the editor
  // supplies.
  return Fake().live;
}
FAKE_EXPORT int FakeWebView2_Registrations()
{
  return static_cast<int>(Fake().registrations.size());
}
FAKE_EXPORT int FakeWebView2_PendingCompletions()
{
  // Includes script completions as well as creations.
  return static_cast<int>(Fake().pending.size());
}

// Events of the open web view. Each answers -1 when no handler is registered,
// else the flag the handler left (cancelled, handled).
FAKE_EXPORT int FakeWebView2_FireWebMessage(const wchar_t* json)
{
  return Fire("WebMessageReceived", MakeArgs(WebMessageArgsTable(), "WebMessageReceivedEventArgs", json));
}
FAKE_EXPORT int FakeWebView2_FireNavigationStarting(const wchar_t* uri)
{
  return Fire("NavigationStarting", MakeArgs(NavigationStartingArgsTable(), "NavigationStartingEventArgs", uri));
}
FAKE_EXPORT int FakeWebView2_FireNavigationCompleted(int success)
{
  Args* args = MakeArgs(NavigationCompletedArgsTable(), "NavigationCompletedEventArgs", nullptr);
  // Set before firing, since the handler reads it during the call.
  args->success = success ? TRUE : FALSE;
  return Fire("NavigationCompleted", args);
}
FAKE_EXPORT int FakeWebView2_FireNewWindowRequested(const wchar_t* uri)
{
  return Fire("NewWindowRequested", MakeArgs(NewWindowArgsTable(), "NewWindowRequestedEventArgs", uri));
}
FAKE_EXPORT int FakeWebView2_FireDownloadStarting()
{
  return Fire("DownloadStarting", MakeArgs(DownloadArgsTable(), "DownloadStartingEventArgs", nullptr));
}
