#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ostrilon {

// ostrilon-host editor: the plug-in with its editor shown in a browser on the
// other side of a line protocol (one JSON object per line each way).
//
// The relay runs the real plug-in object in the headless host: a UI thread
// whose editor timer fires every 50 ms of the relay's clock (virtual: it moves
// only with "tick"; or real time with --real-time), the audio side (transport,
// blocks, MIDI in and out), and the host's records (edits, parameter menus,
// resize requests, keys posted to the host's window, addresses to open).
//
// Commands (standard input), each {"seq": <integer>, "cmd": <name>, ...}:
//   open                          the host attaches the editor view
//   close                         the host removes it
//   tick {count}                  count editor timer periods of 50 ms
//   created {view, ok?}           the browser's page for a web view is ready
//                                 (ok false: the creation failed)
//   navigation-starting {view, uri}      -> done.allow
//   navigation-completed {view, success}
//   message {view, json}          the page posted json (text)
//   new-window {view, uri}        -> done.handled
//   midi {data: [status, d1, d2], offset?}  MIDI input for the next block
//   render {blocks? | samples?}   blocks of the block size (default 1)
//   transport {playing?, tempo?, position?}
//   param {id | name, value | plain}     host automation, in the next block
//   params                        -> done.params: [{id, name, plain, normalized}]
//   save-state                    -> done.state (base64 of the component's stream)
//   restore-state {state}         -> done.ok
//   host-key {down, key?, keyCode, modifiers?}  the view's key event -> done.result
//   host-resize {width, height}   the host resizes the editor view
//   ping, quit
// Every command is answered with {"event": "done", "seq": n, ...} after all the
// events it caused. A line that is not such a command gets {"event": "error",
// "seq": n or null, "message": ...} and changes nothing. End of input ends
// the relay.
//
// Events (standard output): create {view, parent}, visible, settings,
// document-script {view, script}, load {view, html}, load-refused,
// evaluate {view, script}, bounds {view, left, top, right, bottom},
// close {view}; edit {kind, id, value?}, context-menu-request {param},
// context-menu {param, x, y}, resize-request {width, height},
// key-post {window, message, kind, wParam, lParam}, open-url {url},
// midi-out {sample, data}, restart-component {flags}.
//
// With --mac the editor delegate runs its macOS bodies: its web view is then
// played through the "mac-..." events and commands of host/relay/mac_web_view_relay.h
// in place of create, load, evaluate, bounds and close and their commands.
int RunEditorRelay(const std::vector<std::string>& args, int inputFd, std::ostream& out, std::ostream& err);

} // namespace ostrilon
