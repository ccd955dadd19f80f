#pragma once

#include <string>
#include <string_view>

namespace ostrilon::mac {

// WKNavigationType, as WebKit numbers it.
enum class NavigationType : int
{
  LinkActivated = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = -1,
};

struct NavigationAction
{
  std::string mUrl;
  bool mMainFrame = true;
  NavigationType mType = NavigationType::Other;
};

struct NavigationResponse
{
  std::string mUrl;
  std::string mMimeType;
};

enum class ResponseDecision
{
  Cancel,
  Allow,
  Download,
};

// The address WebKit gives a document loaded from a string without a base address.
inline constexpr char kEditorDocumentAddress[] = "about:blank";

// The scheme of an absolute address in lower case ("https"), or empty.
std::string AddressScheme(std::string_view url);

// Addresses the user's browser may be handed from a link in the editor.
bool IsWebAddress(std::string_view url);

// Addresses a new-window request may open: web and mail addresses only.
bool MayOpenInNewWindow(std::string_view url);

// The last component of a file name that came from outside; never a path.
std::string PlainFileName(std::string_view suggestedName);

} // namespace ostrilon::mac
