// MIDI learn in the page against the real plug-in through the relay: armed
// from the Learn button, a note played into a rendered block becomes the
// lane's Note in the plug-in and in the page; Escape, another lane and a
// Mode edit cancel it, and a field's own Escape comes first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorForFile } from './harness/editor_for_file.mjs';
import { notesOnScreen } from './lane_session.mjs';
import { loadCore } from '../support/core_module.mjs';

const { laneId, P } = loadCore();
let editor;
let page;

editorForFile((opened) => ({ editor, page } = opened));

const learnRequests = () => editor.pageMessages
  .filter((m) => m && m.msg === 'SAMFUI' && m.msgTag === 14)
  .map((m) => JSON.parse(Buffer.from(m.data, 'base64').toString('utf8')));
const lastLearnRequest = () => learnRequests().at(-1);
const help = () => page.locator('#control-help').textContent();
// What a sighted user reads of MIDI learn: the note under the Note field, with
// what it would hide.
async function shownLearnNote() {
  const notes = await notesOnScreen(page);
  assert.equal(notes.length, 1, `one note: ${JSON.stringify(notes)}`);
  const [note] = notes;
  assert.equal(note.id, 'error-6');
  assert.ok(note.drawn && note.whole && note.readable, `drawn to be read: ${JSON.stringify(note)}`);
  assert.deepEqual(note.covers, [], 'it covers no control');
  return note.text;
}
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

// After an action: what the page posted has reached the harness, and the
// page has drawn its next frame.
const settled = () => editor.settled();

test('a note played while learning becomes the lane\'s Note in the plug-in and in the page', async () => {
  const note = laneId(0, P.number);
  await page.click('#midi-learn');
  await settled();
  assert.deepEqual(lastLearnRequest(), { lane: 0, request: 1 });
  await editor.tick();
  assert.deepEqual(await learnButton(), {
    text: 'Cancel', pressed: 'true', label: 'Cancel MIDI Learn for lane 1', disabled: false, rows: [0],
  });
  assert.equal(await help(), prompt(1));
  assert.equal(await shownLearnNote(), prompt(1), 'the prompt is on screen, not only for screen readers');

  const sentBefore = editor.pageMessages.length;
  await playNote(64);
  assert.equal((await editor.param(note)).plain, 64);
  assert.equal(await page.locator('#param-6').inputValue(), '64');
  assert.equal(await help(), 'Lane 1: learned E 3 (MIDI 64).');
  await settled();
  assert.equal(await shownLearnNote(), 'Lane 1: learned E 3 (MIDI 64).', 'so is what it learned');
  assert.deepEqual(await learnButton(), {
    text: 'Learn', pressed: 'false', label: 'Learn Note from MIDI for lane 1', disabled: false, rows: [],
  });
  assert.deepEqual(editor.pageMessages.slice(sentBefore).filter((m) => m.msg === 'SPVFUI'), [],
    'the learned note is not sent back');
});

test('Escape cancels learning unless a field used the key first', async () => {
  const note = laneId(0, P.number);
  await page.click('#midi-learn');
  await settled();
  const armed = lastLearnRequest();
  await editor.tick();

  // A text field's own Escape (back to its value) is all the key does.
  await page.click('#param-0');
  await settled();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'param-0');
  const sent = learnRequests().length;
  await page.keyboard.press('Escape');
  await settled();
  assert.equal(learnRequests().length, sent, 'no cancel went out');
  assert.equal((await learnButton()).text, 'Cancel');

  await page.keyboard.press('Escape');
  await settled();
  assert.deepEqual(lastLearnRequest(), { lane: -1, request: armed.request + 1 });
  await editor.tick();
  assert.equal((await learnButton()).text, 'Learn');
  assert.equal(await help(), cancelled);
  await settled();
  assert.deepEqual(await notesOnScreen(page), [], 'the prompt went with the user\'s own Escape');
  await playNote(70);
  assert.equal((await editor.param(note)).plain, 64, 'the note is unchanged');
});

test('selecting another lane cancels learning, and a late answer to the cancelled request is ignored', async () => {
  await page.click('#midi-learn');
  await settled();
  const armed = lastLearnRequest();
  assert.equal(armed.lane, 0);
  await page.click('#tab-1');
  await settled();
  assert.deepEqual(lastLearnRequest(), { lane: -1, request: armed.request + 1 });
  await editor.tick();
  assert.equal((await learnButton()).text, 'Learn');
  assert.equal((await learnButton()).label, 'Learn Note from MIDI for lane 2');

  await pluginSays({ id: 'midi-learn', request: armed.request, lane: 0, note: 12, status: 'learned' });
  await editor.tick();
  assert.equal((await editor.param(laneId(0, P.number))).plain, 64);
  await page.click('#tab-0');
  await settled();
  assert.equal(await page.locator('#param-6').inputValue(), '64', 'the page kept the note too');
});

test('leaving Note mode cancels learning before the Mode goes out, and disables Learn', async () => {
  const mode = laneId(0, P.mode);
  await page.click('#midi-learn');
  await settled();
  await editor.tick();
  const from = editor.pageMessages.length;
  await page.selectOption('#param-4', '3');
  await settled();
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
  await settled();
  assert.equal(learnRequests().length, sent, 'a disabled Learn does nothing');
  await page.selectOption('#param-4', '0');
  await settled();
  await editor.tick();
  assert.equal((await learnButton()).disabled, false);
});

test('opening a dialog cancels learning', async () => {
  for (const opener of ['#about', '#open-state', '#save-state']) {
    await page.click('#midi-learn');
    await settled();
    assert.equal(lastLearnRequest().lane, 0);
    await page.click(opener);
    await settled();
    assert.equal(lastLearnRequest().lane, -1, `${opener} cancels`);
    await page.keyboard.press('Escape');
    await settled();
    await editor.tick();
    assert.equal(await page.evaluate(() => document.querySelector('.modal.show')), null);
  }
});

// The "midi-learn" messages the plug-in sent to the page, in order.
const learnStatuses = () => editor.records('evaluate')
  .map((e) => /^SAMFD\(-1, \d+, "([A-Za-z0-9+/=]*)"\)$/.exec(e.script))
  .filter(Boolean)
  .map((m) => JSON.parse(Buffer.from(m[1], 'base64').toString('utf8')))
  .filter((message) => message.id === 'midi-learn');
const lastStatus = () => {
  const { status, lane, request } = learnStatuses().at(-1);
  return { status, lane, request };
};

test('late answers to a cancelled learn leave the page learning while the plug-in is armed again', async () => {
  const note = laneId(0, P.number);
  await page.click('#midi-learn');
  await settled();
  const first = lastLearnRequest();
  await editor.tick();
  await page.click('#midi-learn'); // Cancel
  await page.click('#midi-learn'); // Learn again
  await settled();
  assert.deepEqual(learnRequests().slice(-2), [{ lane: -1, request: first.request + 1 }, { lane: 0, request: first.request + 2 }]);

  // The answers to the first arm and to the cancel arrive only now.
  await pluginSays({ id: 'midi-learn', request: first.request, lane: 0, status: 'armed' });
  await pluginSays({ id: 'midi-learn', request: first.request + 1, lane: -1, status: 'idle' });
  await editor.tick();
  assert.deepEqual(lastStatus(), { status: 'armed', lane: 0, request: first.request + 2 });
  assert.equal((await learnButton()).text, 'Cancel', 'the page still learns, as the plug-in does');
  assert.equal(await help(), prompt(1));

  await playNote(67);
  await settled();
  assert.equal((await editor.param(note)).plain, 67);
  assert.equal(await page.locator('#param-6').inputValue(), '67');
  assert.equal((await learnButton()).text, 'Learn');
});

test('a Note chosen while learning cancels it, so a note played later does not replace the choice', async () => {
  const note = laneId(0, P.number);
  await page.click('#midi-learn');
  await settled();
  const armed = lastLearnRequest();
  await editor.tick();
  await page.focus('#param-6');
  await page.keyboard.press('ArrowDown');
  await settled();
  assert.deepEqual(lastLearnRequest(), { lane: -1, request: armed.request + 1 });
  await editor.tick();
  await settled();
  assert.equal((await editor.param(note)).plain, 68);
  assert.equal((await learnButton()).text, 'Learn');
  // The note did change: the page says which one the lane keeps, not that it
  // is unchanged.
  const kept = 'MIDI Learn cancelled. Lane 1 keeps the Note you chose, G# 3 (MIDI 68).';
  assert.equal(await help(), kept);
  assert.equal(await shownLearnNote(), kept);

  await playNote(40);
  assert.equal((await editor.param(note)).plain, 68, 'the played note did not replace the choice');
  assert.equal(await page.locator('#param-6').inputValue(), '68');
});

test('learning on lane 16 is reported for lane 16 and learns lane 16\'s Note', async () => {
  const note = laneId(15, P.number);
  await page.click('#tab-15');
  await settled();
  await page.click('#midi-learn');
  await settled();
  const armed = lastLearnRequest();
  assert.equal(armed.lane, 15);
  await editor.tick();
  assert.deepEqual(lastStatus(), { status: 'armed', lane: 15, request: armed.request });
  assert.deepEqual(await learnButton(), {
    text: 'Cancel', pressed: 'true', label: 'Cancel MIDI Learn for lane 16', disabled: false, rows: [15],
  });
  assert.equal(await help(), prompt(16));

  await playNote(50);
  assert.equal((await editor.param(note)).plain, 50);
  assert.equal(await help(), 'Lane 16: learned D 2 (MIDI 50).');
  assert.equal((await editor.param(laneId(0, P.number))).plain, 68, 'lane 1 keeps its Note');
  await page.click('#tab-0');
  await settled();
});

test('the page reporting readiness again, as a new document does, disarms the plug-in', async () => {
  const note = laneId(0, P.number);
  await page.click('#midi-learn');
  await settled();
  await editor.tick();
  assert.equal(lastStatus().status, 'armed');
  await page.evaluate(() => IPlugSendMsg({ msg: 'JSREADY' }));
  await editor.tick();
  assert.deepEqual(lastStatus(), { status: 'idle', lane: -1, request: 0 });
  await playNote(30);
  assert.equal((await editor.param(note)).plain, 68, 'no note was learned');
  // This page's own learn is stale now; Escape ends it.
  await page.keyboard.press('Escape');
  await settled();
  await editor.tick();
});
