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
  const tooLong = 'Preset names must be 64 bytes or fewer (a plain letter takes 1 byte, an accented letter 2, ' +
    'a Chinese, Japanese or Korean character 3, an emoji 4 or more).';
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

test('a name too long for 64 bytes is cut between the characters a person sees, never inside one', () => {
  const fit = core('fitPresetName');
  const family = '👨\u200d👩\u200d👧\u200d👦'; // 25 bytes, one character on screen
  const flag = '🇫🇷'; // two regional indicators, 8 bytes
  const thumb = '👍🏽'; // a skin tone joined to its base, 8 bytes
  const accented = 'e\u0301'; // a base and its combining mark, 3 bytes
  const cases = [
    // [what was there, what the edit made, what is kept, caret]: pasted into an empty field
    ['', 'a'.repeat(50) + family, 'a'.repeat(50), 50],
    ['', 'a'.repeat(39) + family + family, 'a'.repeat(39) + family, 50],
    ['', 'a'.repeat(63) + accented, 'a'.repeat(63), 63],
    ['', 'a'.repeat(61) + accented + 'b', 'a'.repeat(61) + accented, 63],
    ['', 'a'.repeat(60) + flag, 'a'.repeat(60), 60],
    ['', 'a'.repeat(52) + flag + flag, 'a'.repeat(52) + flag, 56],
    ['', 'a'.repeat(57) + thumb, 'a'.repeat(57), 57],
    ['', '音'.repeat(22), '音'.repeat(21), 21], // 3 bytes each: 21 fit
    ['', 'ab' + family.repeat(3), 'ab' + family.repeat(2), 24],
    // typed at the end, and into the middle, where the text after the caret stays
    ['a'.repeat(50), 'a'.repeat(50) + family, 'a'.repeat(50), 50],
    ['ab', `a${flag.repeat(9)}b`, `a${flag.repeat(7)}b`, 29],
    // the last piece of a character typed piece by piece (as a keyboard that
    // sends one code point at a time types an emoji, or a mark after its
    // letter): the character goes whole, as it would from a paste
    ['a'.repeat(50) + '👨\u200d👩\u200d', 'a'.repeat(50) + '👨\u200d👩\u200d👧', 'a'.repeat(50), 50],
    ['a'.repeat(63) + 'e', 'a'.repeat(63) + accented, 'a'.repeat(63), 63],
    ['a'.repeat(57) + '🇫', 'a'.repeat(57) + flag, 'a'.repeat(57), 57],
  ];
  for (const [before, after, value, caret] of cases) {
    assert.deepEqual({ ...fit(before, after) }, { value, caret, cut: true }, JSON.stringify(after));
  }
  // What is kept of a paste ends where one of its characters ends (so no
  // joiner, skin tone, mark or second flag letter is left without the rest),
  // however many bytes are left over.
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  for (const pasted of [family, flag, thumb, accented, '音', 'é']) {
    for (let fill = 40; fill <= 64; fill++) {
      const after = 'a'.repeat(fill) + pasted.repeat(3);
      const kept = fit('', after).value;
      const ends = [...segmenter.segment(after)].map((s) => s.index + s.segment.length);
      assert.ok(after.startsWith(kept) && (kept.length === fill || ends.includes(kept.length)),
        `${fill} a + ${JSON.stringify(pasted)}: ${JSON.stringify(kept)}`);
      assert.ok(new TextEncoder().encode(kept).length <= 64);
    }
  }
  // A name that fits is left alone, whatever it holds.
  for (const name of ['a'.repeat(39) + family, 'a'.repeat(56) + thumb, 'a'.repeat(61) + accented]) {
    assert.deepEqual({ ...fit('', name) }, { value: name, caret: -1, cut: false });
  }
});

test('the message on a full name says what letters, accents, CJK and emoji cost', () => {
  assert.equal(core('PRESET_NAME_BYTES_TEXT'),
    'a plain letter takes 1 byte, an accented letter 2, a Chinese, Japanese or Korean character 3, an emoji 4 or more');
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
