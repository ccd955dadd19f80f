// Opening the editor in Chromium through the relay host: the time from the
// document's hand-over to the page's "JSREADY", and to the first complete
// render of all 354 parameters (the first frame drawn after the page's model
// holds the whole parameter table). Beside them, in the same run and the same
// way, the time to parse and draw an empty page of the same size (one long
// comment in place of the editor): the floor that the browser's handling of
// the text sets, so that noise of the machine shows. Median of 10 loads of
// each (3 with --short), in ms, measured in the page from the moment its
// document text was handed over (the response's end: the relay's transfer of
// the text into the browser is not the page's cost and is left out).
//
// The browser is Debian's chromium-headless-shell: the browser's engine
// without windows, toolbars or tab strip of its own, as a web view embeds it
// in a host's window. With --browser chromium the web views are application
// windows of the full browser (no tab strip, no address bar) beside a window
// the browser keeps open, so that each load opens its web view beside it
// instead of building the browser's window anew; the browser's own user
// interface still runs beside the page there (the window's frame, its
// loading animation), which adds 30 to 60 ms on two cores.
//
//   node bench/editor/editor_load_bench.mjs [--short] [--browser chromium]
//   taskset -c 0,1 node bench/editor/editor_load_bench.mjs    (two cores)
//
// Needs the built host (OSTRILON_HOST, else build/plain/host/ostrilon-host)
// and the browser. Target: the first complete render within 300 ms on a quiet
// two-core machine.
import os from 'node:os';
import { startEditor } from '../../editor/tests/browser/harness/editor_relay.mjs';
import { benchmarkBrowser } from '../../editor/tests/browser/harness/paths.mjs';

const loads = process.argv.includes('--short') ? 3 : 10;
const browser = benchmarkBrowser(process.argv);

// Runs in each document before its own scripts, after the web view's. The
// editor's page is drawn once its model holds the parameter table; a page
// without the editor's model, once it has been parsed.
const timing = `(function () {
  var t = window.__ostrilonTimings = { jsReady: null, rendered: null };
  var send = window.IPlugSendMsg;
  window.IPlugSendMsg = function (m) {
    if (m && m.msg === 'JSREADY' && t.jsReady === null) t.jsReady = performance.now();
    return send(m);
  };
  var parsed = false;
  document.addEventListener('DOMContentLoaded', function () { parsed = true; });
  function frame() {
    var model = window.__ostrilonModel;
    if (model ? model.ready() : parsed) {
      requestAnimationFrame(function () { t.rendered = performance.now(); });
      return;
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})();`;

// A page of exactly `bytes` bytes that shows nothing.
function emptyPage(bytes) {
  const head = '<!DOCTYPE html><html><head><meta charset="utf-8"><title></title></head><body><!--';
  const tail = '--></body></html>';
  return head + 'x'.repeat(Math.max(0, bytes - head.length - tail.length)) + tail;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const jsReady = [];
const rendered = [];
const emptyRendered = [];
let documentBytes = 0;
// The editor's own errors (the empty page has no receivers for the plug-in's
// calls, and each of them is an error there).
const editorErrors = [];
const editor = await startEditor({ testAccess: true, beforeDocument: [timing], allowPageErrors: true, browser,
  appWindow: browser === 'chromium', keepWindow: true });
try {
  // The editor and the empty page take turns, so that both see the same
  // machine.
  for (let i = 0; i < 2 * loads; i++) {
    const empty = i % 2 === 1;
    editor.options.document = empty ? emptyPage(documentBytes) : undefined;
    const errorsBefore = editor.pageErrors.length;
    const page = await editor.open();
    if (!empty && documentBytes === 0) {
      const load = editor.records('load').pop();
      documentBytes = Buffer.byteLength(load.html, 'utf8');
    }
    await page.waitForFunction(() => window.__ostrilonTimings.rendered !== null, null, { timeout: 10000 })
      .catch(() => {});
    const t = await page.evaluate(() => ({ ...window.__ostrilonTimings,
      start: performance.getEntriesByType('navigation')[0].responseEnd }));
    if (empty) {
      if (t.rendered !== null) emptyRendered.push(t.rendered - t.start);
    } else {
      if (t.jsReady !== null) jsReady.push(t.jsReady - t.start);
      if (t.rendered !== null) rendered.push(t.rendered - t.start);
    }
    await editor.close();
    if (!empty) editorErrors.push(...editor.pageErrors.slice(errorsBefore));
  }
} finally {
  await editor.stop({ quiet: true });
}
const figure = (values) => (values.length ? `${median(values).toFixed(1)} ms (median of ${values.length}, ` +
  `range ${Math.min(...values).toFixed(1)} .. ${Math.max(...values).toFixed(1)})` : 'not measured');
const load = os.loadavg().map((v) => v.toFixed(1)).join(' ');
console.log(`editor document of ${documentBytes} bytes in ${browser}; load average ${load} on ${os.cpus().length} cores`);
console.log(`editor document load to JSREADY:                ${figure(jsReady)}`);
console.log(`editor document load to first complete render:  ${figure(rendered)}   target 300 ms`);
console.log(`empty page of the same size, load to render:    ${figure(emptyRendered)}`);
if (rendered.length && emptyRendered.length) {
  console.log(`editor / empty page:                            ${(median(rendered) / median(emptyRendered)).toFixed(2)}`);
}
if (editorErrors.length) console.log(`editor page errors: ${editorErrors.length} (first: ${editorErrors[0]})`);
