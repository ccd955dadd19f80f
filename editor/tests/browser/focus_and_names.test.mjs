// Where the focus goes, against the real plug-in through the relay: Enter in a
// panel field commits and leaves the focus there; a dialog keeps Tab inside
// and closes on Escape wherever the focus went; About opens on its first
// control and closes with the same × as the preset dialogs; a lane switch that
// stops MIDI Learn says so. And preset names, typed or pasted, are cut only
// between the characters a person sees.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorForFile } from './harness/editor_for_file.mjs';
import { loadCore } from '../support/core_module.mjs';

const { laneId, P } = loadCore();
let editor;
let page;

editorForFile((opened) => {
  ({ editor, page } = opened);
}, { closeDialogs: true });

const focused = () => page.evaluate(() => {
  const element = document.activeElement;
  return element && element !== document.body ? element.id || element.className : 'body';
});
const isOpen = (id) => page.evaluate((dialog) => document.getElementById(dialog).classList.contains('show'), id);
const sent = (id) => editor.pageMessages.filter((m) => m && m.msg === 'SPVFUI' && m.paramIdx === id).length;

const settled = () => editor.settled();

test('Enter in a panel field commits the value and the focus stays in the field, its text selected', async () => {
  const velocity = laneId(0, P.value);
  await page.click('#param-7');
  await page.keyboard.type('90');
  await page.keyboard.press('Enter');
  await settled();
  assert.equal((await editor.param(velocity)).plain, 90);
  assert.equal(await focused(), 'param-7');
  assert.deepEqual(await page.evaluate(() => {
    const input = document.activeElement;
    return [input.value, input.selectionStart, input.selectionEnd, input.matches(':focus-visible')];
  }), ['90', 0, 2, true], 'the value shown, selected for the next one, with the focus ring');
  // The next value is typed straight over it.
  await page.keyboard.type('80');
  await page.keyboard.press('Enter');
  await settled();
  assert.equal((await editor.param(velocity)).plain, 80);
  // Tab goes on from the field, to the next one.
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'param-8');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'param-7');

  // A value the host sets while the field has the focus, untouched, shows in
  // it; leaving the field sends nothing back.
  const before = sent(velocity);
  await editor.setParam({ id: velocity, plain: 64 });
  await editor.render();
  await editor.tick();
  assert.equal(await page.inputValue('#param-7'), '64');
  await page.keyboard.press('Tab');
  await settled();
  assert.equal(sent(velocity), before, 'nothing was sent');
  assert.equal((await editor.param(velocity)).plain, 64);
});

test('Enter keeps a limit note and an error under the field, and the focus in it', async () => {
  await page.fill('#param-0', '40');
  await page.press('#param-0', 'Enter');
  await settled();
  assert.equal(await focused(), 'param-0');
  assert.equal(await page.textContent('#error-0'), 'Set to 32. Range: 16–32.');
  await page.keyboard.press('Tab');
  await settled();
  assert.equal(await page.textContent('#error-0'), 'Set to 32. Range: 16–32.', 'leaving the field keeps the note');
  await page.fill('#param-7', 'loud');
  await page.press('#param-7', 'Enter');
  await settled();
  assert.equal(await focused(), 'param-7');
  assert.equal(await page.getAttribute('#param-7', 'aria-invalid'), 'true');
  assert.equal(await page.textContent('#input-error'), 'Velocity: enter a number from 1 to 127.');
  await page.press('#param-7', 'Escape');
  await page.fill('#param-0', '16');
  await page.press('#param-0', 'Enter');
  await settled();
  await page.keyboard.press('Escape');
  await editor.tick();
});

const DIALOGS = [
  { opener: 'open-state', dialog: 'preset-load-dialog' },
  { opener: 'save-state', dialog: 'preset-save-dialog' },
  { opener: 'about', dialog: 'about-dialog' },
];

test('an open dialog keeps Tab and Shift+Tab inside, and Escape closes it wherever the focus is', async () => {
  for (const { opener, dialog } of DIALOGS) {
    for (const [keys, how] of [['Tab', 'Tab'], ['Shift+Tab', 'Shift+Tab']]) {
      await page.focus(`#${opener}`);
      await page.keyboard.press('Enter');
      await page.waitForSelector(`#${dialog}.show`);
      await editor.tick();
      if (dialog === 'preset-save-dialog') await page.keyboard.type('Kit');
      // Twice round the dialog's few controls.
      for (let i = 0; i < 10; i++) {
        await page.keyboard.press(keys);
        const inside = await page.evaluate((id) => document.getElementById(id).contains(document.activeElement), dialog);
        assert.ok(inside, `${dialog}, ${how} ${i + 1}: the focus is on ${await focused()}`);
      }
      await page.keyboard.press('Escape');
      assert.equal(await isOpen(dialog), false, `${dialog} closed by Escape after ${how}`);
      assert.equal(await focused(), opener, `${dialog} closed by Escape after ${how}; the opener has the focus`);
    }
    // The focus lost to the page (as when a focused control is disabled):
    // Escape still closes the dialog.
    await page.focus(`#${opener}`);
    await page.keyboard.press('Enter');
    await page.waitForSelector(`#${dialog}.show`);
    await editor.tick();
    await page.evaluate(() => document.activeElement.blur());
    assert.equal(await focused(), 'body');
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(dialog), false, `${dialog} closed by Escape with the focus on the page`);
  }
});

test('About opens on its first control and closes with the same × as the preset dialogs', async () => {
  await page.focus('#about');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#about-dialog.show');
  assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.matches(':focus-visible')]),
    ['theme-select', true], 'the first control has the focus, with its ring');
  const closes = await page.evaluate(() => [...document.querySelectorAll('.modal .modal-header .btn-close')]
    .map((button) => [button.closest('.modal').id, button.getAttribute('aria-label'), button.dataset.bsDismiss]));
  assert.deepEqual(closes, [['preset-load-dialog', 'Close', 'modal'], ['preset-save-dialog', 'Close', 'modal'],
    ['about-dialog', 'Close', 'modal']]);
  await page.click('#about-dialog .btn-close');
  assert.equal(await isOpen('about-dialog'), false);
  assert.equal(await focused(), 'about');
  // From the maker's logo too, and the focus goes back there.
  await page.click('#brand-logo');
  await page.waitForSelector('#about-dialog.show');
  assert.equal(await focused(), 'theme-select');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'btn-close');
  await page.keyboard.press('Enter');
  assert.equal(await isOpen('about-dialog'), false);
  assert.equal(await focused(), 'brand-logo');
});

test('selecting another lane while MIDI Learn waits says that Learn stopped, on screen and for screen readers', async () => {
  await page.click('#tab-0');
  await page.click('#midi-learn');
  await settled();
  await editor.tick();
  assert.equal(await page.textContent('#midi-learn'), 'Cancel');
  await page.click('#tab-2');
  await settled();
  const said = 'MIDI Learn cancelled. Lane 1 keeps its assigned note.';
  assert.equal(await page.textContent('#midi-learn'), 'Learn');
  assert.equal(await page.textContent('#error-6'), said, 'under the Note field');
  assert.equal(await page.getAttribute('#error-6', 'data-kind'), 'learn');
  assert.equal(await page.textContent('#control-help'),
    `${said} Lane 3: edit Rhythm, MIDI output and Modulation. On / Off controls MIDI output.`);
  // A plain lane switch says nothing of Learn.
  await page.click('#tab-0');
  await settled();
  assert.equal(await page.textContent('#error-6'), '');
  assert.equal(await page.textContent('#control-help'),
    'Lane 1: edit Rhythm, MIDI output and Modulation. On / Off controls MIDI output.');
});

test('preset names typed or pasted past 64 bytes are cut between characters, and the field says what they cost',
  async () => {
    const family = '👨\u200d👩\u200d👧\u200d👦';
    const full = 'The name is full: preset names hold 64 bytes (a plain letter takes 1 byte, an accented letter 2, ' +
      'a Chinese, Japanese or Korean character 3, an emoji 4 or more).';
    await page.click('#save-state');
    await page.waitForSelector('#preset-save-dialog.show');
    const field = page.locator('#preset-name');
    // Typed: 63 letters and an "e" fill the 64 bytes; the accent typed after
    // it (a combining mark, as some keyboards send it) does not fit, and the
    // "e" it belongs to goes with it rather than stay without it.
    await field.fill('a'.repeat(63));
    await field.pressSequentially('e\u0301');
    assert.equal(await field.inputValue(), 'a'.repeat(63), 'no letter without its accent');
    assert.equal(await page.textContent('#preset-save-status'), full);
    // Pasted (one insertion, as a paste or an emoji picker makes it): the
    // family after 50 letters, and a flag after 57, fit only whole.
    for (const [kept, pasted] of [['a'.repeat(50), family], ['a'.repeat(57), '🇫🇷']]) {
      await field.fill('');
      await field.focus();
      await page.keyboard.insertText(kept + pasted);
      assert.equal(await field.inputValue(), kept, `no part of ${pasted}`);
      assert.equal(await page.textContent('#preset-save-status'), full);
    }
    await page.keyboard.press('Escape');
    await page.waitForSelector('#preset-save-dialog', { state: 'hidden' });
  });
