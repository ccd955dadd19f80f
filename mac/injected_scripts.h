#pragma once

namespace ostrilon::mac {

// The name under which the page's messages reach the plug-in.
inline constexpr char kScriptMessageHandlerName[] = "callback";

// Injected at document start, before the readiness ping that calls it.
inline constexpr char kMessageFunctionScript[] =
  "function IPlugSendMsg(m) { webkit.messageHandlers.callback.postMessage(m); }";

// Injected at document end. Its two globals are harmless: the editor document
// declares no global of either name.
inline constexpr char kViewportMetaScript[] =
  "var meta = document.createElement('meta'); meta.name = 'viewport';\n"
  "meta.content = 'width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no, shrink-to-fit=YES';\n"
  "var head = document.getElementsByTagName('head')[0];\n"
  "head.appendChild(meta);";

// Injected at document start: the page's side of the readiness handshake. A
// document repeats "JSREADY" with its own identity, every 500 ms and at most
// 20 times, until the plug-in sets window.IPlugJsAck.
inline constexpr char kJsReadyPingScript[] =
  "(function() {\n"
  "var tries = 0, started = false;\n"
  "window.IPlugDocumentId = Date.now().toString(36) + Math.random().toString(36).slice(2);\n"
  "function ping() {\n"
  "if (window.IPlugJsAck) return;\n"
  "try { IPlugSendMsg({'msg': 'JSREADY', 'documentId': window.IPlugDocumentId}); } catch (e) {}\n"
  "if (++tries < 20) setTimeout(ping, 500);\n"
  "}\n"
  "function start() { if (started) return; started = true; ping(); }\n"
  "window.addEventListener('load', start);\n"
  "document.addEventListener('DOMContentLoaded', start);\n"
  "})();";

// Tells the page that its readiness was seen; ends its pings.
inline constexpr char kJsReadyAckScript[] = "try { window.IPlugJsAck = 1; } catch (e) {}";

} // namespace ostrilon::mac
