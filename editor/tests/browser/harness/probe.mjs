// The probe document: the smallest page that speaks the page's end of the
// editor protocol. It records every page call it receives (decoding the JSON
// messages) and posts "JSREADY" when its content has loaded, so that the
// plug-in's side of the protocol can be driven in a real browser without the
// editor application.
//
// In the page: window.probe.calls     [{fn, args}] every page call, in order
//              window.probe.messages  decoded JSON messages (SAMFD), in order
//              window.probe.values    {parameter id: last normalised value}
//              window.probe.send(m)   posts m through IPlugSendMsg
export const probeDocument = `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Probe</title>
<style>
  body { margin: 0; font: 14px sans-serif; background: #222; color: #eee; }
  #canvas { width: 100vw; height: 100vh; box-sizing: border-box; padding: 16px; }
  [data-paramid] { display: inline-block; padding: 8px; border: 1px solid #888; margin: 4px; }
</style>
</head>
<body>
<div id="canvas">
  <p>Probe document</p>
  <span id="param-5" data-paramid="5">Rate 0</span>
  <input id="text" type="text" value="">
  <a id="link" href="https://example.org/manual">manual</a>
  <a id="blank-link" href="https://example.org/new-window" target="_blank">new window</a>
  <a id="file-link" href="file:///etc/passwd">file</a>
</div>
<script>
(function () {
  'use strict';
  var probe = window.probe = { calls: [], messages: [], values: {}, ready: 0 };
  function decode(text) {
    try { return JSON.parse(atob(text)); } catch (e) { return null; }
  }
  window.SPVFD = function (id, value) { probe.calls.push({ fn: 'SPVFD', args: [id, value] }); probe.values[id] = value; };
  window.SCVFD = function (tag, value) { probe.calls.push({ fn: 'SCVFD', args: [tag, value] }); };
  window.SCMFD = function (tag, msgTag, size, text) { probe.calls.push({ fn: 'SCMFD', args: [tag, msgTag, size, text] }); };
  window.SAMFD = function (msgTag, size, text) {
    probe.calls.push({ fn: 'SAMFD', args: [msgTag, size, text] });
    var message = decode(text);
    if (message !== null) probe.messages.push({ tag: msgTag, message: message });
  };
  window.SMMFD = function (status, data1, data2) { probe.calls.push({ fn: 'SMMFD', args: [status, data1, data2] }); };
  probe.send = function (message) { IPlugSendMsg(message); };
  // Right-clicks on a parameter's element ask the host for its menu.
  document.addEventListener('contextmenu', function (e) {
    var target = e.target.closest('[data-paramid]');
    if (!target) return;
    e.preventDefault();
    IPlugSendMsg({ msg: 'CTXMFUI', paramIdx: Number(target.dataset.paramid), x: e.clientX, y: e.clientY,
      dpr: window.devicePixelRatio || 1 });
  });
  document.addEventListener('DOMContentLoaded', function () {
    probe.ready++;
    IPlugSendMsg({ msg: 'JSREADY' });
  });
})();
</script>
</body>
</html>
`;
