// The macOS editor host with the real editor document: the page gets the
// WKWebView message handler and the web view's three injected scripts, its
// "JSREADY" carries a document identity, and the delegate's queue and
// acknowledgement work against the page in Chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startEditor } from './harness/editor_relay.mjs';
import { macView, macWebView, reloadMacEditor } from './harness/mac_personality.mjs';

const ACK = 'try { window.IPlugJsAck = 1; } catch (e) {}';

let editor;
before(async () => {
  editor = await startEditor({ personality: macWebView, testAccess: true });
});
after(async () => {
  await editor?.stop();
});

// The scripts a document received from its start: the snapshot first, then
// the calls held for it, then the acknowledgement, then the editor's start-up.
function documentStart(scripts) {
  const snapshot = scripts.findIndex((s) => s.script.startsWith('SAMFD(-1, '));
  const ack = scripts.findIndex((s) => s.script === ACK);
  assert.ok(snapshot >= 0, 'the parameter snapshot reached the page');
  assert.ok(ack > snapshot, 'the acknowledgement follows the snapshot');
  return { held: scripts.slice(snapshot + 1, ack).map((s) => s.script), after: scripts.slice(ack + 1) };
}

function identityPings(messages) {
  return messages.filter((m) => m && m.msg === 'JSREADY' && typeof m.documentId === 'string');
}

test('start-up: the WebKit channel and scripts, one identity, one snapshot, the acknowledgement', async () => {
  const page = await editor.open();
  const view = macView(editor);

  const channel = await page.evaluate(() => ({
    webkit: typeof window.webkit?.messageHandlers?.callback?.postMessage,
    webview2: typeof window.chrome?.webview,
    sendMsg: String(window.IPlugSendMsg),
    documentId: window.IPlugDocumentId,
    ack: window.IPlugJsAck,
    viewports: document.head.querySelectorAll('meta[name=viewport]').length,
    modelReady: window.__ostrilonModel.ready(),
  }));
  assert.equal(channel.webkit, 'function');
  assert.equal(channel.webview2, 'undefined', 'no WebView2 channel in the macOS page');
  assert.match(channel.sendMsg, /webkit\.messageHandlers\.callback\.postMessage/);
  assert.equal(channel.ack, 1, 'the page was acknowledged');
  assert.equal(channel.viewports, 2, "the document's own viewport and the injected one");
  assert.equal(channel.modelReady, true, "the editor took the plug-in's parameter table");

  const pings = identityPings(editor.pageMessages);
  assert.ok(pings.length >= 1);
  assert.ok(pings.every((m) => m.documentId === channel.documentId), 'every ping carries the document identity');
  assert.ok(editor.pageMessages.some((m) => m && m.msg === 'JSREADY' && !('documentId' in m)),
    "the bridge layer's own readiness message");

  const { held, after: startUp } = documentStart(view.scripts);
  assert.deepEqual(held, [], 'nothing was held at the first start');
  assert.equal(view.scripts.filter((s) => s.script.startsWith('SAMFD(-1, ')).length >= 2, true,
    'the plug-in opened its editor: product information and tables follow');
  assert.ok(startUp.some((s) => s.script.startsWith('SPVFD(')), 'every value follows');
  assert.equal(view.scripts.filter((s) => s.script === ACK).length, 1, 'one acknowledgement');
  assert.deepEqual(view.scripts.filter((s) => s.error), [], 'every script ran');
  assert.deepEqual(editor.records('mac-log'), []);

  // More pings of the same document change nothing.
  const before = view.scripts.length;
  await editor.send('mac-script-message', { view: view.id, name: 'callback',
    body: { msg: 'JSREADY', documentId: channel.documentId } });
  await editor.settle();
  assert.equal(view.scripts.length, before);
});

test('a reload: calls made while the new document loads arrive after its snapshot, once each, in order', async () => {
  const view = macView(editor);
  const firstId = await editor.page.evaluate(() => window.IPlugDocumentId);
  await editor.tick(2); // the editor timer has caught up with the opened editor
  editor.clearRecords();
  view.scripts.length = 0;

  let evaluatedWhileLoading = -1;
  await reloadMacEditor(editor, {
    whileLoading: async () => {
      // The host automates a parameter, notes come in and the editor timer
      // runs while the new document is on its way: the page calls wait for it.
      await editor.send('param', { id: 0, plain: 20 });
      await editor.send('render', { blocks: 1 });
      await editor.send('tick', { count: 1 });
      for (const note of [60, 61, 62]) {
        await editor.send('midi', { data: [0x90, note, 100 - note] });
        await editor.send('render', { blocks: 1 });
        await editor.send('tick', { count: 1 });
      }
      evaluatedWhileLoading = editor.records('mac-evaluate').length;
    },
  });
  assert.equal(evaluatedWhileLoading, 0, 'nothing reached a page that was not ready');

  const { held } = documentStart(view.scripts);
  assert.deepEqual(held.filter((s) => s.startsWith('SMMFD(')),
    ['SMMFD(144, 60, 40)', 'SMMFD(144, 61, 39)', 'SMMFD(144, 62, 38)'],
    'each held note once, in the order played, right after the snapshot');
  const steps = await editor.param(0);
  const value = `SPVFD(0, ${steps.normalized.toFixed(6)})`;
  assert.ok(held.indexOf(value) >= 0 && held.indexOf(value) < held.indexOf('SMMFD(144, 60, 40)'),
    'the automated value before the notes that followed it');
  assert.ok(held.every((s) => /^(SPVFD|SMMFD|SAMFD)\(/.test(s)), held.join('\n'));

  assert.equal(await editor.page.evaluate(() => window.__ostrilonModel.value(0)), steps.plain,
    "the new document's editor shows the automated value");

  const secondId = await editor.page.evaluate(() => window.IPlugDocumentId);
  assert.notEqual(secondId, firstId, 'the new document has its own identity');
  assert.ok(identityPings(editor.pageMessages).every((m) => m.documentId === secondId));
  assert.equal(await editor.page.evaluate(() => window.IPlugJsAck), 1);
  assert.deepEqual(view.scripts.filter((s) => s.error), []);
  assert.equal(view.scripts.filter((s) => s.script === ACK).length, 1);
});

test('a second document identity makes a complete new start; navigations away and new windows stay out of the editor', async () => {
  const view = macView(editor);
  view.scripts.length = 0;
  await editor.send('mac-script-message', { view: view.id, name: 'callback',
    body: { msg: 'JSREADY', documentId: 'another-document' } });
  await editor.settle();
  const { held, after: startUp } = documentStart(view.scripts);
  assert.deepEqual(held, []);
  assert.ok(startUp.some((s) => s.script.startsWith('SPVFD(')), 'the editor started again with every value');

  editor.clearRecords();
  const shown = await editor.page.evaluate(() => window.IPlugDocumentId);
  await editor.page.evaluate(() => { window.location.href = 'https://example.org/elsewhere'; });
  await editor.waitFor(() => editor.navigationsAway.length > 0, 'the navigation away');
  await editor.settle();
  assert.deepEqual(editor.navigationsAway, [{ uri: 'https://example.org/elsewhere', allow: false }]);
  assert.deepEqual(editor.records('mac-open-url').map((e) => e.url), ['https://example.org/elsewhere']);
  assert.equal(await editor.page.evaluate(() => window.IPlugDocumentId), shown, 'the editor stays');

  // New windows: a web address goes to the browser, nothing else opens.
  editor.clearRecords();
  const targets = ['ftp://example.org/file', 'https://example.org/manual'];
  await editor.page.evaluate((addresses) => {
    addresses.forEach((href, i) => {
      const link = Object.assign(document.createElement('a'), { id: `new-window-${i}`, href, target: '_blank' });
      link.textContent = href;
      document.body.prepend(link);
    });
  }, targets);
  for (let i = 0; i < targets.length; i++) await editor.page.locator(`#new-window-${i}`).click();
  await editor.waitFor(() => editor.newWindows.length >= targets.length, 'the new-window requests');
  await editor.settle();
  assert.deepEqual(editor.newWindows.map((w) => w.uri), targets);
  assert.deepEqual(editor.records('mac-open-url').map((e) => e.url), ['https://example.org/manual']);
  assert.equal(await editor.page.evaluate(() => window.IPlugDocumentId), shown);
});

test("the page's own reload is the editor's reload: a complete new start", async () => {
  const view = macView(editor);
  const shown = await editor.page.evaluate(() => window.IPlugDocumentId);
  view.scripts.length = 0;
  editor.clearRecords();
  await editor.page.evaluate(() => window.location.reload());
  await editor.waitFor(() => editor.records('mac-evaluate').some((e) => e.script === ACK), 'the new start');
  await editor.waitFor(() => view.loaded, 'the document to load again');
  await editor.settle();
  assert.deepEqual(editor.records('mac-open-url'), [], 'nothing went to the browser');
  assert.deepEqual(editor.navigationsAway, [{ uri: 'https://example.org/elsewhere', allow: false }]);
  const { after: startUp } = documentStart(view.scripts);
  assert.ok(startUp.some((s) => s.script.startsWith('SPVFD(')));
  assert.notEqual(await editor.page.evaluate(() => window.IPlugDocumentId), shown);
});

test('a reload while Learn is armed disarms the plug-in; the new document starts idle', async () => {
  const view = macView(editor);
  const note = 6; // lane 1's Note number
  await editor.tick(2);
  await editor.page.click('#midi-learn');
  await editor.page.waitForFunction(() => document.getElementById('midi-learn').textContent === 'Cancel');
  await editor.settle();
  await editor.tick();
  const before = (await editor.param(note)).plain;

  const shown = await editor.page.evaluate(() => window.IPlugDocumentId);
  await reloadMacEditor(editor);
  assert.notEqual(await editor.page.evaluate(() => window.IPlugDocumentId), shown, 'a new document identity');
  await editor.tick(2);
  const statuses = view.scripts.map((s) => /^SAMFD\(-1, \d+, "([A-Za-z0-9+/=]*)"\)$/.exec(s.script)).filter(Boolean)
    .map((m) => JSON.parse(Buffer.from(m[1], 'base64').toString('utf8'))).filter((m) => m.id === 'midi-learn');
  assert.equal(statuses.at(-1).status, 'idle', 'the plug-in reports learning off');
  assert.ok(statuses.some((m) => m.status === 'armed'), 'it was armed before');
  assert.equal(await editor.page.textContent('#midi-learn'), 'Learn');

  const played = before === 40 ? 41 : 40;
  await editor.midiIn([0x90, played, 100]);
  await editor.render();
  await editor.midiIn([0x80, played, 0]);
  await editor.render();
  await editor.tick(2);
  assert.equal((await editor.param(note)).plain, before, 'no note was learned');
});

test('the web content process ends: the editor document is loaded again and starts completely', async () => {
  const view = macView(editor);
  const shown = await editor.page.evaluate(() => window.IPlugDocumentId);
  editor.clearRecords();
  view.scripts.length = 0;
  // What WebKit reports when the page's process ends; here the page lives on
  // and takes the new load.
  await editor.send('mac-content-process-terminated', { view: view.id });
  await editor.waitFor(() => view.loaded, 'the document to load again');
  await editor.settle();
  assert.equal(editor.records('mac-load-html').length, 1);
  const { after: startUp } = documentStart(view.scripts);
  assert.ok(startUp.some((s) => s.script.startsWith('SPVFD(')), 'the editor started again with every value');
  assert.notEqual(await editor.page.evaluate(() => window.IPlugDocumentId), shown);
  assert.equal(await editor.page.evaluate(() => window.IPlugJsAck), 1);
});

test('closing discards what waits and leaves nothing in the host; reopening starts afresh', async () => {
  await editor.close();
  assert.deepEqual(editor.records('mac-root-view').map((e) => e.action).slice(-1), ['remove']);
  assert.equal(editor.page, null);

  editor.clearRecords();
  const page = await editor.open();
  const view = macView(editor);
  assert.equal(view.id, 2);
  documentStart(view.scripts);
  assert.equal(await page.evaluate(() => window.IPlugJsAck), 1);
});
