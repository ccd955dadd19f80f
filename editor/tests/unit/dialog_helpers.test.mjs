// The pure helpers behind the footer, the preset dialogs, MIDI learn, the
// theme and the canvas fitting, run from the page's own core.js.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../support/core_module.mjs';

const pure = loadCore();
const core = (name) => pure[name];

test('learn request ids run from 1 to 2147483647 and then start again at 1', () => {
  const next = core('nextLearnRequest');
  for (const [request, expected] of [[0, 1], [1, 2], [2147483646, 2147483647], [2147483647, 1], [-5, 1], [NaN, 1]]) {
    assert.equal(next(request), expected, `after ${request}`);
  }
});

test('a typed preset name is refused on the bytes the plug-in counts', () => {
  const problem = core('presetNameProblem');
  const tooLong = 'Preset names must be 64 bytes or fewer (a plain letter takes 1 byte, an accented letter 2).';
  const cases = [
    ['', 'Enter a preset name.'],
    ['Café', ''],
    ['Bass €', ''],
    ['a'.repeat(64), ''],
    ['a'.repeat(65), tooLong],
    ['é'.repeat(32), ''],
    ['é'.repeat(40), tooLong], // 40 characters, 80 bytes
    ['€'.repeat(22), tooLong], // 66 bytes
    ['a'.repeat(62) + 'é', ''], // 64 bytes
  ];
  for (const [name, expected] of cases) assert.equal(problem(name), expected, JSON.stringify(name));
});

test('the name field keeps to 64 bytes, keeping whole characters of what was typed or pasted', () => {
  const fit = core('fitPresetName');
  const cases = [
    // [before, after the edit, value kept, caret, cut]
    ['', 'é'.repeat(40), 'é'.repeat(32), 32, true], // pasted: 80 bytes, 64 kept
    ['é'.repeat(32), 'é'.repeat(33), 'é'.repeat(32), 32, true], // the 33rd typed
    ['a'.repeat(63), 'a'.repeat(63) + 'é', 'a'.repeat(63), 63, true], // 2 bytes, 1 left
    ['a'.repeat(62), 'a'.repeat(62) + 'é', 'a'.repeat(62) + 'é', -1, false],
    ['ab', `a${'€'.repeat(30)}b`, `a${'€'.repeat(20)}b`, 21, true], // inserted in the middle, the end kept
    ['a'.repeat(60), `${'a'.repeat(60)}😀😀`, `${'a'.repeat(60)}😀`, 62, true], // a surrogate pair stays whole
    ['Groove', 'Groove 2', 'Groove 2', -1, false],
  ];
  for (const [before, after, value, caret, cut] of cases) {
    assert.deepEqual({ ...fit(before, after) }, { value, caret, cut }, JSON.stringify(after));
  }
});

test('a preset stored under another name than the one typed is said so', () => {
  const renamed = core('presetRenameText');
  assert.equal(renamed('a/b', 'a_b'), 'Saved as “a_b”: a preset name cannot hold " * / : < > ? \\ | or control ' +
    'characters, and loses dots and blanks at its end.');
  for (const [asked, stored] of [['Groove', 'Groove'], ['Groove', undefined], ['Groove', ''], ['Café', 'Café']]) {
    assert.equal(renamed(asked, stored), '', `${asked} kept as ${stored}`);
  }
});

test('the preset list shows texts of 1 to 64 bytes in the order sent, and keeps a sensible choice', () => {
  const listed = core('listedPresetNames');
  assert.deepEqual([...listed(['b', '', 7, null, 'a'.repeat(65), 'é'.repeat(33), 'Café', 'a'])], ['b', 'Café', 'a']);
  assert.deepEqual([...listed('not a list')], []);
  const chosen = core('chosenPresetName');
  assert.equal(chosen(['One', 'Two'], 'Two', ''), 'Two');
  assert.equal(chosen(['One', 'Three'], 'Two', 'Three'), 'Three'); // the current one is gone: keep the earlier choice
  assert.equal(chosen(['One', 'Three'], 'Two', 'Gone'), 'One');
  assert.equal(chosen([], 'Two', 'Two'), '');
});

test('themes: the preference index, the text sent back and the system scheme', () => {
  const fromIndex = core('themeFromIndex');
  assert.deepEqual([0, 1, 2, 3, -1, '2', 1.5, null].map(fromIndex), ['auto', 'light', 'dark', null, null, null, null, null]);
  const indexText = core('themeIndexText');
  assert.deepEqual(['auto', 'light', 'dark'].map(indexText), ['0', '1', '2']);
  const resolve = core('resolveTheme');
  assert.equal(resolve('auto', true), 'light');
  assert.equal(resolve('auto', false), 'dark');
  assert.equal(resolve('light', false), 'light');
  assert.equal(resolve('dark', true), 'dark');
});

test('the canvas fits the window and keeps its proportions', () => {
  const fit = core('fitScale');
  const height = core('editorCanvasHeight');
  assert.equal(height(false), 656);
  assert.equal(height(true), 704);
  assert.equal(fit(1200, 984, 656), 1.5);
  assert.equal(fit(1200, 656, 656), 1);
  assert.equal(fit(400, 656, 656), 0.5);
  assert.equal(fit(0, 656, 656), 1);
  assert.equal(fit(NaN, 656, 656), 1);
});

test('the resize handle asks for sizes inside 0.6 to 3 times the canvas', () => {
  const key = core('keyResizeScale');
  const size = core('resizeRequestSize');
  const request = (k, width) => ({ ...size(key(k, width), 656) });
  assert.deepEqual(request('-', 800), { width: 720, height: 590 });
  assert.deepEqual(request('-', 480), { width: 480, height: 394 });
  assert.deepEqual(request('+', 800), { width: 880, height: 722 });
  assert.deepEqual(request('=', 2400), { width: 2400, height: 1968 });
  assert.deepEqual(request('Enter', 1234), { width: 800, height: 656 });
  assert.equal(key('a', 800), null);

  const drag = core('dragResizeScale');
  const start = { x: 790, y: 640, width: 800, height: 656 };
  // The larger of the two directions wins.
  assert.equal(drag(start, 990, 650, 656), 1.25);
  assert.equal(drag(start, 800, 968, 656), 1.5);
  assert.equal(drag(start, -5000, -5000, 656), 0.6);
  assert.equal(drag(start, 9000, 9000, 656), 3);
});
