// Opening the editor in Chromium through the relay host: the time from the
// document's load to the page's "JSREADY", and to the first complete render
// of all 354 parameters (the first frame drawn after the page's model holds
// the whole parameter table). Median of 10 loads (3 with --short), in ms,
// measured in the page from the moment its document text was handed over
// (the response's end: the relay's transfer of the text into the browser is
// not the page's cost and is left out).
//
//   node bench/editor/editor_load_bench.mjs [--short]
//
// Needs the built host (OSTRILON_HOST, else build/plain/host/ostrilon-host)
// and Chromium. Target: the first complete render within 300 ms.
import { startEditor } from '../../editor/tests/browser/harness/editor_relay.mjs';

const loads = process.argv.includes('--short') ? 3 : 10;

// Runs in each document before its own scripts, after the web view's.
const timing = `(function () {
  var t = window.__ostrilonTimings = { jsReady: null, rendered: null };
  var send = window.IPlugSendMsg;
  window.IPlugSendMsg = function (m) {
    if (m && m.msg === 'JSREADY' && t.jsReady === null) t.jsReady = performance.now();
    return send(m);
  };
  function frame() {
    var model = window.__ostrilonModel;
    if (model && model.ready()) {
      requestAnimationFrame(function () { t.rendered = performance.now(); });
      return;
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})();`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const jsReady = [];
const rendered = [];
const editor = await startEditor({ testAccess: true, beforeDocument: [timing], allowPageErrors: true });
try {
  for (let i = 0; i < loads; i++) {
    const page = await editor.open();
    // The page's model exists only in the real editor; a page that never
    // renders its table reports no render figure.
    const hasModel = await page.evaluate(() => typeof window.__ostrilonModel === 'object');
    if (hasModel) {
      await page.waitForFunction(() => window.__ostrilonTimings.rendered !== null, null, { timeout: 10000 })
        .catch(() => {});
    }
    const t = await page.evaluate(() => ({ ...window.__ostrilonTimings,
      start: performance.getEntriesByType('navigation')[0].responseEnd }));
    if (t.jsReady !== null) jsReady.push(t.jsReady - t.start);
    if (t.rendered !== null) rendered.push(t.rendered - t.start);
    await editor.close();
  }
} finally {
  await editor.stop({ quiet: true });
}
const figure = (values) => (values.length ? `${median(values).toFixed(1)} ms (median of ${values.length}, ` +
  `range ${Math.min(...values).toFixed(1)} .. ${Math.max(...values).toFixed(1)})` : 'not measured');
console.log(`editor document load to JSREADY:                ${figure(jsReady)}`);
console.log(`editor document load to first complete render:  ${figure(rendered)}   target 300 ms`);
if (editor.pageErrors.length) console.log(`page errors: ${editor.pageErrors.length} (first: ${editor.pageErrors[0]})`);
