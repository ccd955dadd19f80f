// The plug-in's side of the editor protocol in Chromium, driven through the
// probe document: start-up, edits in both directions, presets on disk, MIDI
// learn, the sequencer display, resize, keys, links and the page's attempts
// to leave its sandbox.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startEditor, documentUrl } from './harness/editor_relay.mjs';
import { probeDocument } from './harness/probe.mjs';

let editor;
let page;

const probe = () => page.evaluate(() => ({
  calls: window.probe.calls,
  messages: window.probe.messages,
  values: window.probe.values,
}));
const send = (message) => page.evaluate((m) => window.probe.send(m), message);
const request = (tag, text) => send({ msg: 'SAMFUI', msgTag: tag, ctrlTag: -1, data: Buffer.from(text, 'latin1').toString('base64') });
const clearProbe = () => page.evaluate(() => { window.probe.calls = []; window.probe.messages = []; });
const lastMessage = async (id) => (await probe()).messages.map((m) => m.message).filter((m) => m.id === id).pop();

before(async () => {
  editor = await startEditor({ document: probeDocument });
  page = await editor.open();
});

after(async () => {
  await editor.stop();
});

test('start-up: the page is answered at the end of its navigation and again at JSREADY', async () => {
  const { calls, messages } = await probe();
  const kinds = messages.map((m) => (m.tag === -2 ? 'info' : m.message.id));
  // Snapshot, then the plug-in's start-up messages; twice.
  const start = ['params', 'info', 'params', 'midi-learn', 'presets'];
  assert.deepEqual(kinds, [...start, ...start]);
  assert.equal(messages[0].message.params.length, 354);
  assert.deepEqual(messages[3].message, { id: 'midi-learn', lane: -1, request: 0, status: 'idle' });
  const values = calls.filter((c) => c.fn === 'SPVFD');
  assert.equal(values.length, 2 * 354);
  // Evaluated in the order the plug-in sent them: index order, twice.
  const ids = [...Array(354).keys()];
  assert.deepEqual(values.map((c) => c.args[0]), [...ids, ...ids]);
  // The values the page got are the plug-in's own.
  const params = await editor.params();
  for (const [id, value] of values.slice(354).map((c) => c.args)) {
    assert.ok(Math.abs(value - params[id].normalized) < 1e-6, `parameter ${id}: ${value} vs ${params[id].normalized}`);
  }
  assert.equal(editor.records('load').length, 1);
  assert.deepEqual(editor.outsideRequests, []);
});

test('a value edited in the page reaches the plug-in and the host, and the pump echoes it', async () => {
  editor.clearRecords();
  await clearProbe();
  // Steps 0 (2 .. 32): normalised 0.5 is 17 steps.
  await send({ msg: 'BPCFUI', paramIdx: 0 });
  await send({ msg: 'SPVFUI', paramIdx: 0, value: 0.5 });
  await send({ msg: 'EPCFUI', paramIdx: 0 });
  await editor.settle();
  const edits = editor.records('edit').map((e) => [e.kind, e.id]);
  assert.deepEqual(edits, [['begin', 0], ['perform', 0], ['end', 0]]);
  assert.equal((await editor.param(0)).plain, 17);
  await editor.tick();
  const { values } = await probe();
  assert.ok(Math.abs(values[0] - 0.5) < 1e-6);
});

test('host automation reaches the page on the next timer pass', async () => {
  await clearProbe();
  await editor.setParam({ name: 'Msg. Num. 2', plain: 64 });
  await editor.render({ blocks: 1 });
  await editor.tick();
  const id = (await editor.param('Msg. Num. 2')).id;
  assert.ok(Math.abs((await probe()).values[id] - 64 / 127) < 1e-6);
});

test('a preset is saved to a real file and loaded back', async () => {
  await request(11, 'Probe Kit');
  await editor.tick();
  assert.deepEqual(await lastMessage('preset-operation'), { action: 'save', id: 'preset-operation', name: 'Probe Kit', success: true });
  const file = join(editor.dataHome, 'VaskorOstrilon', 'Presets', 'Probe Kit.json');
  assert.ok(existsSync(file), `${file} was not written`);
  assert.equal(JSON.parse(readFileSync(file, 'utf8')).name, 'Probe Kit');
  assert.deepEqual((await lastMessage('presets')).presets, ['Probe Kit']);

  await send({ msg: 'SPVFUI', paramIdx: 0, value: 1 });
  await editor.settle();
  assert.equal((await editor.param(0)).plain, 32);
  await request(10, 'Probe Kit');
  await editor.tick();
  assert.equal((await lastMessage('preset-operation')).success, true);
  assert.equal((await editor.param(0)).plain, 17);
});

test('MIDI learn takes a note from a rendered block', async () => {
  editor.clearRecords();
  await request(14, JSON.stringify({ lane: 1, request: 7 }));
  await editor.tick();
  assert.deepEqual(await lastMessage('midi-learn'), { id: 'midi-learn', lane: 1, note: -1, request: 7, status: 'armed' });
  await editor.midiIn([0x90, 61, 100]);
  await editor.render({ blocks: 1 });
  await editor.tick();
  assert.deepEqual(await lastMessage('midi-learn'), { id: 'midi-learn', lane: 1, note: 61, request: 7, status: 'learned' });
  assert.equal((await editor.param('Msg. Num. 1')).plain, 61);
  assert.deepEqual(editor.records('edit').map((e) => [e.kind, e.id]), [['begin', 18], ['perform', 18], ['end', 18]]);
});

test('the sequencer display follows playback', async () => {
  await editor.tick();
  let status = await lastMessage('sequencer');
  assert.equal(status.playing, false);
  await editor.transport({ playing: true, tempo: 120, position: 0 });
  // A quarter note at 120 BPM is 24000 samples: lane 0 (sixteenths) is on its fifth step.
  await editor.render({ samples: 24000 + 512 });
  await editor.tick();
  status = await lastMessage('sequencer');
  assert.equal(status.playing, true);
  assert.equal(status.tempo, 120);
  assert.equal(status.lanes[0].playing, true);
  assert.equal(status.lanes[0].current, 4);
  assert.equal(status.lanes[1].playing, false);
  assert.ok(editor.records('midi-out').some((e) => e.data[0] === 0x90));
  await editor.transport({ playing: false });
  await editor.render({ blocks: 1 });
});

test('the space key outside text entry reaches the host window; typed in a field it stays there', async () => {
  editor.clearRecords();
  await page.locator('body').click({ position: { x: 700, y: 600 } });
  await page.keyboard.press('Space');
  await page.keyboard.press('a');
  await editor.settle();
  assert.deepEqual(editor.records('key-post').map((k) => [k.kind, k.wParam]), [['keydown', 32], ['keyup', 32]]);
  assert.equal(editor.records('key-post')[0].lParam, (0x39 << 16) | 1);

  editor.clearRecords();
  await page.locator('#text').click();
  await page.keyboard.type(' x ');
  await editor.settle();
  assert.deepEqual(editor.records('key-post'), []);
  assert.equal(await page.locator('#text').inputValue(), ' x ');
});

test('a right-click on a parameter asks the host for its menu at device pixels', async () => {
  editor.clearRecords();
  await page.locator('#param-5').click({ button: 'right', position: { x: 3, y: 4 } });
  await editor.settle();
  const [menu] = editor.records('context-menu');
  const box = await page.locator('#param-5').boundingBox();
  assert.equal(menu.param, 5);
  // The page reports CSS pixels (possibly fractional); the host gets them cut to whole pixels.
  assert.ok(Math.abs(menu.x - (box.x + 3)) <= 1 && Math.abs(menu.y - (box.y + 4)) <= 1, JSON.stringify(menu));
});

test('the host-context tag from the page plants nothing: the next menu still reaches the host', async () => {
  editor.clearRecords();
  const pointers = Buffer.alloc(16, 0x41).toString('latin1');
  await request(0x56535433, pointers);
  await page.locator('#param-5').click({ button: 'right' });
  await editor.settle();
  assert.equal(editor.records('context-menu').length, 1);
  assert.equal(editor.relay.exited, false);
});

test('links open nothing but a request for an http(s) address; the page stays', async () => {
  editor.clearRecords();
  await page.locator('#link').click();
  await page.locator('#blank-link').click();
  await page.locator('#file-link').click();
  await page.evaluate(() => { window.location.href = 'https://elsewhere.example/'; });
  // The page's navigations reach the harness on their own schedule.
  await editor.waitFor(() => editor.navigationsAway.length === 2 && editor.newWindows.length === 1,
    'the link and the page\'s own navigation');
  await editor.settle();
  assert.deepEqual(editor.records('open-url').map((e) => e.url), [
    'https://example.org/manual',
    'https://example.org/new-window',
    'https://elsewhere.example/',
  ]);
  assert.ok(editor.navigationsAway.every((n) => n.allow === false));
  assert.deepEqual(editor.newWindows, [{ uri: 'https://example.org/new-window', handled: true }]);
  assert.equal(page.url(), documentUrl);
  // The window the page opened is closed again.
  await editor.waitFor(() => editor.context.pages().length === 1, 'the new window to close');
  // The page is the same document: nothing was reloaded.
  assert.equal(await page.evaluate(() => window.probe.ready), 1);
});

test('a resize asked for by the page resizes the host view and the page', async () => {
  editor.clearRecords();
  await request(13, JSON.stringify({ width: 1000, height: 700 }));
  await editor.settle();
  assert.deepEqual(editor.records('resize-request').map((r) => [r.width, r.height]), [[1000, 700]]);
  const bounds = editor.records('bounds').pop();
  assert.deepEqual([bounds.right - bounds.left, bounds.bottom - bounds.top], [1000, 700]);
  assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight]), [1000, 700]);
  // Out of bounds: answered, nothing resized.
  editor.clearRecords();
  await request(13, JSON.stringify({ width: 479, height: 700 }));
  await editor.settle();
  assert.deepEqual(editor.records('resize-request'), []);
});

test('closing the editor closes its page; reopening loads the document again', async () => {
  editor.clearRecords();
  await editor.close();
  assert.equal(page.isClosed(), true);
  assert.equal(editor.records('close').length, 1);
  page = await editor.open();
  assert.equal(await page.evaluate(() => window.probe.ready), 1);
  assert.equal(editor.records('load').length, 1);
  // The size the page asked for is kept.
  assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight]), [1000, 700]);
});
