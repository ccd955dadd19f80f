#pragma once

namespace ostrilon {

// Scripts the web view runs at the creation of every document, before the
// document's own scripts.

// The page's channel to the plug-in.
inline constexpr char kMessageFunctionScript[] = "function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};";

// Keys typed outside a text entry go to the plug-in; the space bar's own
// action (scrolling) is prevented and its auto-repeat not sent, so that one
// press reaches the host as one key.
inline constexpr char kKeyDownScript[] =
  "document.addEventListener('keydown', function(e) {"
  "var a = document.activeElement;"
  "if (a && (a.isContentEditable || a.tagName === 'TEXTAREA' || (a.tagName === 'INPUT' && "
  "/^(text|search|url|tel|email|password|number)$/i.test(a.type)))) return;"
  "if (e.keyCode === 32) { e.preventDefault(); if (e.repeat) return; }"
  "IPlugSendMsg({'msg': 'SKPFUI', 'keyCode': e.keyCode, 'utf8': e.key, 'S': e.shiftKey, 'C': e.ctrlKey, "
  "'A': e.altKey, 'isUp': false});"
  "});";

inline constexpr char kKeyUpScript[] =
  "document.addEventListener('keyup', function(e) {"
  "var a = document.activeElement;"
  "if (a && (a.isContentEditable || a.tagName === 'TEXTAREA' || (a.tagName === 'INPUT' && "
  "/^(text|search|url|tel|email|password|number)$/i.test(a.type)))) return;"
  "IPlugSendMsg({'msg': 'SKPFUI', 'keyCode': e.keyCode, 'utf8': e.key, 'S': e.shiftKey, 'C': e.ctrlKey, "
  "'A': e.altKey, 'isUp': true});"
  "});";

} // namespace ostrilon
