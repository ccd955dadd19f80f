// The real editor document with the real plug-in through the relay host:
// start-up (the double start included), values in both directions, preset
// files, the sequencer display during playback and the space key. Each side
// is checked where it lives: the page's model in the page, values and edits
// in the plug-in and the host.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { startEditor } from './harness/editor_relay.mjs';

let editor;
let page;

const model = (fn, arg) => page.evaluate(fn, arg);
const modelValue = (id) => model((i) => window.__ostrilonModel.value(i), id);
const idOf = async (name) => (await editor.param(name)).id;

before(async () => {
  editor = await startEditor({ testAccess: true });
  page = await editor.open();
});

after(async () => {
  await editor.stop();
});

test('start-up: one JSREADY and one "ready" from the page; the page ends with the plug-in\'s values', async () => {
  const posted = editor.pageMessages.map((m) => (m.msg === 'SAMFUI' ? `SAMFUI ${m.msgTag}` : m.msg));
  assert.equal(posted.filter((m) => m === 'JSREADY').length, 1);
  assert.equal(posted.filter((m) => m === 'SAMFUI 8').length, 1);
  // The plug-in answered the load's end, the JSREADY and the "ready": the
  // parameter table went out more than once, and the page took it.
  const tables = editor.records('evaluate').filter((e) => e.script.startsWith('SAMFD(-1,')).length;
  assert.ok(tables >= 3, `${tables} messages`);
  assert.equal(await model(() => window.__ostrilonModel.ready()), true);
  assert.equal(await page.evaluate(() => document.getElementById('editor').inert), false);
  const params = await editor.params();
  const shown = await model((n) => Array.from({ length: n }, (_, i) => window.__ostrilonModel.value(i)), params.length);
  assert.deepEqual(shown, params.map((p) => p.plain));
});

test('host automation reaches the page\'s model', async () => {
  const id = await idOf('Msg. Num. 3');
  await editor.setParam({ id, plain: 50 });
  await editor.render();
  await editor.tick();
  assert.equal(await modelValue(id), 50);
});

test('a value committed in the page reaches the plug-in and the host once, and is not echoed back as an edit', async () => {
  const id = await idOf('Msg. Num. 4');
  editor.clearRecords();
  await model((i) => window.__ostrilonModel.commit(i, 72), id);
  await editor.settle();
  assert.deepEqual(editor.records('edit').map((e) => [e.kind, e.id]), [['begin', id], ['perform', id], ['end', id]]);
  assert.ok(Math.abs(editor.records('edit')[1].value - 72 / 127) < 1e-9);
  assert.equal((await editor.param(id)).plain, 72);
  await editor.tick(2);
  assert.equal(await modelValue(id), 72);
  assert.equal(editor.pageMessages.filter((m) => m.msg === 'SPVFUI').length, 1);
  assert.equal(editor.records('edit').length, 3);
});

test('a preset saved and loaded by the page goes through a real file', async () => {
  const steps = await idOf('Steps 0');
  await page.evaluate(() => SAMFUI(11, -1, 'Relay Kit'));
  await editor.tick();
  assert.ok(existsSync(join(editor.dataHome, 'VaskorOstrilon', 'Presets', 'Relay Kit.json')));
  await editor.setParam({ id: steps, plain: 32 });
  await editor.render();
  await editor.tick();
  assert.equal(await modelValue(steps), 32);
  await page.evaluate(() => SAMFUI(10, -1, 'Relay Kit'));
  await editor.tick();
  assert.equal((await editor.param(steps)).plain, 16);
  assert.equal(await modelValue(steps), 16);
});

test('the sequencer display follows playback', async () => {
  await editor.transport({ playing: true, tempo: 120, position: 0 });
  // Half a beat: lane 0 plays sixteenths, so its third step (index 2).
  await editor.render({ samples: 12000 + 256 });
  await editor.tick();
  const frame = await model(() => window.__ostrilonModel.frame(0));
  assert.equal(frame.playing, true);
  assert.equal(frame.current, 2);
  await editor.transport({ playing: false });
  await editor.render();
});

test('the space key pressed in the editor reaches the host window once per press', async () => {
  editor.clearRecords();
  await page.mouse.click(5, 5);
  await page.keyboard.down('Space');
  await page.keyboard.down('Space'); // auto-repeat
  await page.keyboard.up('Space');
  await editor.settle();
  assert.deepEqual(editor.records('key-post').map((k) => k.kind), ['keydown', 'keyup']);
});
