// Opening the editor lays the page out in its frames only: no script forces a
// layout of the editor while it is built or while the plug-in's start-up
// messages arrive (reading the window's size with the markup in the page
// would lay the whole editor out once more than its first frame does).
// Chromium's layout trace events carry the script's stack when a script forced
// them; the one allowed is the head's, before the body exists. The trace is the
// whole browser's, so only the editor page's own frame counts: the browser's
// own pages (its user interface is web pages too) lay themselves out whenever
// they like, and on a busy machine some of that falls inside the trace.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startEditor } from './harness/editor_relay.mjs';

let editor;
let layouts;

before(async () => {
  editor = await startEditor({ testAccess: true });
  const cdp = await editor.context.newCDPSession(editor.spare);
  const events = [];
  cdp.on('Tracing.dataCollected', (data) => events.push(...data.value));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    categories: 'devtools.timeline,disabled-by-default-devtools.timeline.stack', transferMode: 'ReportEvents',
  });
  const page = await editor.open();
  await page.waitForFunction(() => window.__ostrilonModel.ready());
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await cdp.send('Tracing.end');
  await complete;
  const pageSession = await editor.context.newCDPSession(page);
  const { frameTree } = await pageSession.send('Page.getFrameTree');
  await pageSession.detach();
  const editorFrame = frameTree.frame.id;
  const all = events.filter((e) => e.name === 'Layout' && e.ph === 'X');
  assert.ok(all.some((e) => e.args.beginData.frame === editorFrame), 'the trace names the editor\'s frame');
  layouts = all.filter((e) => e.args.beginData.frame === editorFrame).map((e) => ({
    objects: e.args.beginData.totalObjects,
    stack: (e.args.beginData.stackTrace || []).map((frame) => frame.functionName || '(top level)'),
  }));
});

after(async () => {
  if (editor) await editor.stop();
});

test('opening the editor: no script forces a layout of the page, and its frames lay it out', () => {
  assert.ok(layouts.some((l) => l.stack.length === 0 && l.objects > 500), 'a frame lays out the whole editor');
  // The page before its body: the root, the head and little else.
  const forced = layouts.filter((l) => l.stack.length > 0 && l.objects > 10);
  assert.deepEqual(forced, []);
});
