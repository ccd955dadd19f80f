// Opening the editor in Chromium through the relay host, on an instance
// whose settings are not the defaults (as a project's are): the time from the
// document's hand-over to the page's "JSREADY", to the page's model holding
// the plug-in's values, and to the frame that shows them (the first frame
// drawn after that). The page's "ready" flag turns true on the first
// parameter table, which holds defaults only; the values come after it.
// Beside them, in the same run and the same way, the time to parse and draw
// an empty page of the same size (one long comment in place of the editor):
// the floor that the browser's handling of the text sets, so that noise of
// the machine shows. Median of 10 loads of each (3 with --short), in ms,
// measured in the page from the moment its document text was handed over (the
// response's end: the relay's transfer of the text into the browser is not
// the page's cost and is left out).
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
// and the browser. Target: the values shown within 3 times the empty page's
// load, in the same run on two cores.
import os from 'node:os';
import { startEditor } from '../../editor/tests/browser/harness/editor_relay.mjs';
import { benchmarkBrowser } from '../../editor/tests/browser/harness/paths.mjs';

const loads = process.argv.includes('--short') ? 3 : 10;
const browser = benchmarkBrowser(process.argv);

// Runs in each document before its own scripts, after the web view's, with
// the plug-in's plain values (by id) that the page must show. The editor's
// page has shown them in the first frame drawn after its model holds them
// all; a page without the editor's model, in the first frame after it has
// been parsed.
const timing = (expected) => `(function () {
  var expected = ${JSON.stringify(expected)};
  var t = window.__ostrilonTimings = { jsReady: null, held: null, rendered: null };
  var send = window.IPlugSendMsg;
  window.IPlugSendMsg = function (m) {
    if (m && m.msg === 'JSREADY' && t.jsReady === null) t.jsReady = performance.now();
    return send(m);
  };
  var parsed = false;
  document.addEventListener('DOMContentLoaded', function () { parsed = true; });
  function holdsValues(model) {
    if (!model.ready()) return false;
    for (var id in expected) {
      // Single values come with six decimals of their normalised value.
      if (Math.abs(model.value(Number(id)) - expected[id]) > 0.01) return false;
    }
    return true;
  }
  function frame() {
    var model = window.__ostrilonModel;
    if (model ? holdsValues(model) : parsed) {
      t.held = performance.now();
      requestAnimationFrame(function () { t.rendered = performance.now(); });
      return;
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})();`;

// A project's settings: lane 1 a tresillo on a kick drum with accents and an
// LFO, lanes 2 and 3 on, lane 2 an arpeggio, another tempo of the lanes.
const settings = { 'Steps 0': 8, 'Beats 0': 3, 'Chan. 0': 10, 'Msg. Num. 0': 36, 'Msg. Val. 0': 90,
  'LFO  Amount 0': 40, 'Seq. On 1': 1, 'Mode 1': 1, 'Rate 1': 8, 'Transpose 2': 7, 'Seq. On 2': 1,
  'Steps 2': 12, 'Beats 2': 5, 'LFO  Max 3': 110 };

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
const held = [];
const answered = [];
const rendered = [];
const emptyRendered = [];
let documentBytes = 0;
// The editor's own errors (the empty page has no receivers for the plug-in's
// calls, and each of them is an error there).
const editorErrors = [];
const editor = await startEditor({ testAccess: true, allowPageErrors: true, browser,
  appWindow: browser === 'chromium', keepWindow: true });
try {
  for (const [name, plain] of Object.entries(settings)) await editor.setParam({ name, plain });
  await editor.render({ blocks: 1 });
  const expected = {};
  for (const { id, plain } of await editor.params()) expected[id] = plain;
  editor.options.beforeDocument = [timing(expected)];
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
      if (t.held !== null) held.push(t.held - t.start);
      if (t.held !== null && t.jsReady !== null) answered.push(t.held - t.jsReady);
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
console.log(`editor document load to JSREADY:                  ${figure(jsReady)}`);
console.log(`editor document load to the model holding values: ${figure(held)}`);
console.log(`editor document load to the frame showing them:   ${figure(rendered)}`);
// Where the time goes: the page's own start-up up to JSREADY, then the
// plug-in's answer (its table and values, through the relay and the browser's
// protocol) until the model holds it, then the frame.
console.log(`  of which JSREADY to the model holding values:   ${figure(answered)}`);
console.log(`empty page of the same size, load to its frame:   ${figure(emptyRendered)}`);
if (rendered.length && emptyRendered.length) {
  const ratio = median(rendered) / median(emptyRendered);
  console.log(`values shown / empty page:                        ${ratio.toFixed(2)} (target at most 3: ` +
    `${ratio <= 3 ? 'met' : 'not met'})`);
}
if (editorErrors.length) console.log(`editor page errors: ${editorErrors.length} (first: ${editorErrors[0]})`);
