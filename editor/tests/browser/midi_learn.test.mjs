// MIDI learn in the page against the real plug-in through the relay: armed
// from the Learn button, a note played into a rendered block becomes the
// lane's Note in the plug-in and in the page; Escape, another lane and a
// Mode edit cancel it, and a field's own Escape comes first.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startEditor } from './harness/editor_relay.mjs';
import { loadCore } from '../support/core_module.mjs';

const { laneId, P } = loadCore();
let editor;
let page;

before(async () => {
  editor = await startEditor();
  page = await editor.open();
  await editor.tick(2);
});
after(async () => {
  await editor?.stop();
});

const learnRequests = () => editor.pageMessages
  .filter((m) => m && m.msg === 'SAMFUI' && m.msgTag === 14)
  .map((m) => JSON.parse(Buffer.from(m.data, 'base64').toString('utf8')));
const lastLearnRequest = () => learnRequests().at(-1);
const help = () => page.locator('#control-help').textContent();
const learnButton = () => page.evaluate(() => {
  const button = document.getElementById('midi-learn');
  return {
    text: button.textContent, pressed: button.getAttribute('aria-pressed'), label: button.getAttribute('aria-label'),
    disabled: button.disabled, rows: [...document.querySelectorAll('#lanes .lane')]
      .filter((row) => row.getAttribute('data-learn') === 'true').map((row) => Number(row.dataset.lane)),
  };
});
const prompt = (n) => `Lane ${n}: play one MIDI note to assign its pitch. Escape or Cancel stops MIDI Learn.`;
const cancelled = 'MIDI Learn cancelled. The assigned note is unchanged.';

async function playNote(note) {
  await editor.midiIn([0x90, note, 100]);
  await editor.render();
  await editor.midiIn([0x80, note, 0]);
  await editor.render();
  await editor.tick(2);
}

// What the plug-in would say, delivered the way it delivers it.
async function pluginSays(message) {
  await page.evaluate((text) => SAMFD(-1, text.length + 1, text),
    Buffer.from(JSON.stringify(message), 'utf8').toString('base64'));
}

test('a note played while learning becomes the lane\'s Note in the plug-in and in the page', async () => {
  const note = laneId(0, P.number);
  await page.click('#midi-learn');
  assert.deepEqual(lastLearnRequest(), { lane: 0, request: 1 });
  await editor.tick();
  assert.deepEqual(await learnButton(), {
    text: 'Cancel', pressed: 'true', label: 'Cancel MIDI Learn for lane 1', disabled: false, rows: [0],
  });
  assert.equal(await help(), prompt(1));

  const sentBefore = editor.pageMessages.length;
  await playNote(64);
  assert.equal((await editor.param(note)).plain, 64);
  assert.equal(await page.locator('#param-6').inputValue(), '64');
  assert.equal(await help(), 'Lane 1: learned E 3 (MIDI 64).');
  assert.deepEqual(await learnButton(), {
    text: 'Learn', pressed: 'false', label: 'Learn Note from MIDI for lane 1', disabled: false, rows: [],
  });
  assert.deepEqual(editor.pageMessages.slice(sentBefore).filter((m) => m.msg === 'SPVFUI'), [],
    'the learned note is not sent back');
});

test('Escape cancels learning unless a field used the key first', async () => {
  const note = laneId(0, P.number);
  await page.click('#midi-learn');
  const armed = lastLearnRequest();
  await editor.tick();

  // A text field's own Escape (back to its value) is all the key does.
  await page.click('#param-0');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'param-0');
  const sent = learnRequests().length;
  await page.keyboard.press('Escape');
  assert.equal(learnRequests().length, sent, 'no cancel went out');
  assert.equal((await learnButton()).text, 'Cancel');

  await page.keyboard.press('Escape');
  assert.deepEqual(lastLearnRequest(), { lane: -1, request: armed.request + 1 });
  await editor.tick();
  assert.equal((await learnButton()).text, 'Learn');
  assert.equal(await help(), cancelled);
  await playNote(70);
  assert.equal((await editor.param(note)).plain, 64, 'the note is unchanged');
});

test('selecting another lane cancels learning, and a late answer to the cancelled request is ignored', async () => {
  await page.click('#midi-learn');
  const armed = lastLearnRequest();
  assert.equal(armed.lane, 0);
  await page.click('#tab-1');
  assert.deepEqual(lastLearnRequest(), { lane: -1, request: armed.request + 1 });
  await editor.tick();
  assert.equal((await learnButton()).text, 'Learn');
  assert.equal((await learnButton()).label, 'Learn Note from MIDI for lane 2');

  await pluginSays({ id: 'midi-learn', request: armed.request, lane: 0, note: 12, status: 'learned' });
  await editor.tick();
  assert.equal((await editor.param(laneId(0, P.number))).plain, 64);
  await page.click('#tab-0');
  assert.equal(await page.locator('#param-6').inputValue(), '64', 'the page kept the note too');
});

test('leaving Note mode cancels learning before the Mode goes out, and disables Learn', async () => {
  const mode = laneId(0, P.mode);
  await page.click('#midi-learn');
  await editor.tick();
  const from = editor.pageMessages.length;
  await page.selectOption('#param-4', '3');
  const after = editor.pageMessages.slice(from);
  const cancel = after.findIndex((m) => m.msg === 'SAMFUI' && m.msgTag === 14);
  const modeValue = after.findIndex((m) => m.msg === 'SPVFUI' && m.paramIdx === mode);
  assert.ok(cancel >= 0 && modeValue > cancel, 'the cancel precedes the Mode value');
  await editor.tick();
  assert.equal((await editor.param(mode)).plain, 3);
  const state = await page.evaluate(() => ({
    disabled: document.getElementById('midi-learn').disabled,
    buttonTitle: document.getElementById('midi-learn').getAttribute('title'),
    wrapperTitle: document.getElementById('midi-learn-tooltip').getAttribute('title'),
  }));
  assert.deepEqual(state, { disabled: true, buttonTitle: null, wrapperTitle: 'MIDI Learn is available in Note mode only.' });
  const sent = learnRequests().length;
  await page.click('#midi-learn-tooltip');
  assert.equal(learnRequests().length, sent, 'a disabled Learn does nothing');
  await page.selectOption('#param-4', '0');
  await editor.tick();
  assert.equal((await learnButton()).disabled, false);
});

test('opening a dialog cancels learning', async () => {
  for (const opener of ['#about', '#open-state', '#save-state']) {
    await page.click('#midi-learn');
    assert.equal(lastLearnRequest().lane, 0);
    await page.click(opener);
    assert.equal(lastLearnRequest().lane, -1, `${opener} cancels`);
    await page.keyboard.press('Escape');
    await editor.tick();
    assert.equal(await page.evaluate(() => document.querySelector('.modal.show')), null);
  }
});
