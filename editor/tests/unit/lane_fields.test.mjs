// The lane panel's and the lane grid's pure rules, from the page's own
// core.js run in a fresh context: field text in and out, disabled fields,
// row texts, the paste order, step toggling and the wheel's step counting.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const core = vm.createContext({});
vm.runInContext(readFileSync(new URL('../../document/application/core.js', import.meta.url), 'utf8'), core);
const {
  noteName, formatFieldValue, parseFieldText, fieldCondition, fieldHints, limitNote, audibleLanes,
  laneRowTexts, toggledStepMask, pasteCommits, wheelAccumulate, resetWheelState, dragAccumulate,
} = core;

const STEPS = 0, HITS = 1, SHIFT = 2, CHANNEL = 3, MODE = 4, RATE = 5, NUMBER = 6, VALUE = 7, LENGTH = 8;
const LFO = 9, AMOUNT = 10, TRANSPOSE = 12, LFO_MIN = 13, LFO_MAX = 14;

test('note names count octaves from C -2', () => {
  for (const [note, name] of [[0, 'C -2'], [11, 'B -2'], [12, 'C -1'], [60, 'C 3'], [61, 'C# 3'], [127, 'G 8']]) {
    assert.equal(noteName(note), name, `note ${note}`);
  }
});

test('field values are shown with their units', () => {
  const cases = [
    [STEPS, 16, '16'], [STEPS, 15.6, '16'], [RATE, 16, '1/16'], [LENGTH, 50, '50 %'], [AMOUNT, 0, '0 %'],
    [LFO, 10, '10.0 Hz'], [LFO, 12.3, '12.3 Hz'], [LFO, 0.5, '0.5 Hz'], [TRANSPOSE, 3, '+3 st'],
    [TRANSPOSE, 0, '0 st'], [TRANSPOSE, -12, '-12 st'], [CHANNEL, 10, '10'], [LFO_MAX, 127, '127'],
  ];
  for (const [offset, value, text] of cases) assert.equal(formatFieldValue(offset, value), text, `${offset} ${value}`);
});

test('typed text is read with the field\'s unit and nothing else', () => {
  const cases = [
    [RATE, '1/8', 8], [RATE, '8', 8], [RATE, '1 / 8', 8], [RATE, ' 1/ 16 ', 16], [RATE, 'eight', NaN],
    [RATE, '1/', NaN], [RATE, '2/8', NaN],
    [AMOUNT, '50 %', 50], [AMOUNT, '50%', 50], [LENGTH, '75', 75], [LENGTH, '75 Hz', NaN],
    [LFO, '2.5hz', 2.5], [LFO, '2.5 HZ', 2.5], [LFO, '.5', 0.5], [LFO, '2,5', NaN], [LFO, '1e1', NaN],
    [TRANSPOSE, '+3st', 3], [TRANSPOSE, '-3 ST', -3], [TRANSPOSE, '+-3', NaN], [TRANSPOSE, '3%', NaN],
    [STEPS, '12', 12], [STEPS, '12.', 12], [STEPS, '', NaN], [STEPS, '-', NaN], [STEPS, '12 %', NaN],
    [VALUE, '0x10', NaN], [VALUE, 'Infinity', NaN],
  ];
  for (const [offset, text, value] of cases) {
    assert.ok(Object.is(parseFieldText(offset, text), value), `${offset} "${text}" gave ${parseFieldText(offset, text)}`);
  }
});

test('formatted values read back as the same number', () => {
  for (const [offset, value] of [[RATE, 64], [LENGTH, 10], [LFO, 19.9], [TRANSPOSE, 12], [TRANSPOSE, -5], [AMOUNT, 100]]) {
    assert.equal(parseFieldText(offset, formatFieldValue(offset, value)), value);
  }
});

test('the lane\'s pattern kind and mode disable fields with their descriptions', () => {
  const d = (offset, custom, mode) => fieldCondition(offset, custom, mode);
  for (const offset of [HITS, SHIFT, RATE]) {
    assert.equal(d(offset, true, 0).disabled, true);
    assert.equal(d(offset, false, 0).disabled, false);
  }
  assert.match(d(HITS, true, 0).description, /enable Hits\.$/);
  assert.match(d(RATE, true, 0).description, /^Rate is kept at its stored value/);
  assert.equal(d(STEPS, true, 4).disabled, false);
  assert.deepEqual({ ...d(NUMBER, false, 4) }, { disabled: false, description: 'MIDI controller number, from 0 to 127.' });
  assert.deepEqual({ ...d(VALUE, false, 4) }, { disabled: false, description: 'MIDI controller value, from 1 to 127.' });
  for (const mode of [1, 2, 3]) assert.equal(d(NUMBER, false, mode).disabled, true);
  assert.equal(d(NUMBER, false, 0).disabled, false);
  assert.equal(d(LENGTH, false, 4).disabled, true);
  assert.equal(d(LENGTH, false, 3).disabled, false);
  for (const [mode, disabled] of [[0, true], [1, false], [2, false], [3, true], [4, true]]) {
    assert.equal(d(TRANSPOSE, false, mode).disabled, disabled, `transpose in mode ${mode}`);
  }
  assert.equal(d(CHANNEL, true, 4).description, null);
});

test('hints name drag and wheel only on enabled fields that have them', () => {
  const text = fieldHints('text', 'D.', false);
  assert.equal(text.tooltip, 'D. Drag to edit; Shift-drag for fine adjustment. Alt-click to reset. Wheel up/down to step.');
  assert.equal(text.detail, 'D. Wheel up/down to step.');
  assert.deepEqual({ ...fieldHints('select', 'D.', false) }, { tooltip: 'D. Wheel up/down to step.', detail: 'D. Wheel up/down to step.' });
  assert.deepEqual({ ...fieldHints('text', 'D.', true) }, { tooltip: 'D.', detail: 'D.' });
  assert.deepEqual({ ...fieldHints('button', 'D.', false) }, { tooltip: 'D.', detail: 'D.' });
});

test('a limit note gives the range in the field\'s unit and advises on Hits only where Hits held Steps', () => {
  const cases = [
    // [offset, typed, stored, step, min, max, own min, note]
    [STEPS, 10, 20, 1, 20, 32, 2, 'Set to 20. Range: 20–32. Lower Hits first to shorten the pattern.'],
    // Above 32, or below the field's own minimum, Hits has nothing to do with it.
    [STEPS, 40, 32, 1, 20, 32, 2, 'Set to 32. Range: 20–32.'],
    [STEPS, 1, 2, 1, 2, 32, 2, 'Set to 2. Range: 2–32.'],
    [LFO, 30, 20, 0.1, 0.5, 20, 0.5, 'Set to 20.0 Hz. Range: 0.5–20.0 Hz.'],
    [LENGTH, 400, 100, 1, 10, 100, 10, 'Set to 100 %. Range: 10–100 %.'],
    [AMOUNT, -5, 0, 1, 0, 100, 0, 'Set to 0 %. Range: 0–100 %.'],
    [TRANSPOSE, 20, 12, 1, -12, 12, -12, 'Set to +12 st. Range: -12–+12 st.'],
    [RATE, 100, 64, 1, 1, 64, 1, 'Set to 1/64. Range: 1/1–1/64.'],
    [LFO, 12.34, 12.3, 0.1, 0.5, 20, 0.5, null],
    [VALUE, 100, 100, 1, 1, 127, 1, null],
  ];
  for (const [offset, typed, stored, step, min, max, ownMin, note] of cases) {
    assert.equal(limitNote(offset, typed, stored, step, min, max, ownMin), note, `${offset}: ${typed}`);
  }
});

test('a Custom lane\'s Steps says that a shorter pattern lowers Hits, not to lower Hits first', () => {
  assert.deepEqual({ ...fieldCondition(STEPS, true, 0) }, {
    disabled: false,
    description: 'Pattern length: the custom steps that play. A shorter pattern lowers Hits with it.',
  });
  assert.deepEqual({ ...fieldCondition(STEPS, false, 0) }, { disabled: false, description: null });
});

test('lanes are audible when on and not left out by another lane\'s solo', () => {
  const on = [1, 1, 1, 0, 1];
  assert.deepEqual([...audibleLanes(on, [0, 0, 0, 0, 0])], [true, true, true, false, true]);
  assert.deepEqual([...audibleLanes(on, [0, 1, 1, 1, 0])], [false, true, true, false, false]);
});

test('row texts name steps, hits, kind, mode, switches and the output lane', () => {
  const base = { lane: 0, steps: 8, mask: 0b1001001, accents: 0, custom: false, mode: 0, channel: 1,
    on: true, audible: true, solo: false, output: false };
  const cases = [
    [{}, 'Lane 1 pattern: 8 steps, 3 hits, Note, on',
      'Lane 1 · Note · Channel 1 · Click a step to toggle; use lane number to select',
      'Lane 1 · Note · Channel 1 · 3/8 hits · Euclid'],
    [{ custom: true, mode: 2, output: true, accents: 1 }, 'Lane 1, this instance output pattern: 8 steps, 3 hits, custom pattern, Arpeggio Down, on',
      'Lane 1 · Arpeggio Down · Channel 1 · Click a step to toggle; use lane number to select',
      'Lane 1 · Arpeggio Down · Channel 1 · 3/8 hits, 1 accent · Custom'],
    [{ audible: false, lane: 4, channel: 10, accents: 0b11 }, 'Lane 5 pattern: 8 steps, 3 hits, Note, on, muted by Solo',
      'Lane 5 · Note · Channel 10 · Muted by Solo · Click a step to toggle; use lane number to select',
      'Lane 5 · Note · Channel 10 · 3/8 hits, 2 accents · Euclid · Muted by Solo'],
    [{ on: false, audible: false, solo: true, mode: 4 }, 'Lane 1 pattern: 8 steps, 3 hits, Controller, off, solo',
      'Lane 1 · Controller · Channel 1 · Solo · Click a step to toggle; use lane number to select',
      'Lane 1 · Controller · Channel 1 · 3/8 hits · Euclid · Off · Solo'],
  ];
  for (const [change, label, tooltip, summary] of cases) {
    const texts = laneRowTexts({ ...base, ...change });
    assert.deepEqual({ ...texts }, { label, tooltip, summary });
  }
});

test('toggling a step starts from the shown pattern and keeps stored steps beyond the length', () => {
  const e38 = 0b01001001; // E(3, 8): steps 1, 4, 7
  assert.equal(toggledStepMask(e38, 0, 8, false, 2), 0b01001101);
  const full = 0xFFFFFFFF;
  // A Custom lane of 32 stored steps, shortened to 8: step 2 off, 9..32 kept.
  assert.equal(toggledStepMask(full & 0xFF, full, 8, true, 1), (full & ~0b10) >>> 0);
  // A Euclidean lane has nothing hidden to keep.
  assert.equal(toggledStepMask(e38, full, 8, false, 0), 0b01001000);
  assert.equal(toggledStepMask(full, full, 32, true, 31), 0x7FFFFFFF);
});

test('paste writes Hits before Steps shrink and the LFO ceiling before the floor', () => {
  const lane = (over) => ({ 0: 16, 1: 4, 2: 0, 4: 0, 5: 16, 6: 100, 7: 100, 8: 100, 9: 10, 10: 0, 12: 0, 13: 0, 14: 127, ...over });
  const stepOf = (offset) => (offset === LFO ? 0.1 : 1);
  const cases = [
    ['shorter pattern', lane({ 0: 16, 1: 12 }), lane({ 0: 4, 1: 4 }), [[HITS, 4], [STEPS, 4]]],
    ['longer pattern', lane({ 0: 4, 1: 4 }), lane({ 0: 32, 1: 20 }), [[STEPS, 32], [HITS, 20]]],
    ['raised LFO range', lane({ 13: 0, 14: 50 }), lane({ 13: 100, 14: 120 }), [[LFO_MAX, 120], [LFO_MIN, 100]]],
    ['lowered LFO range', lane({ 13: 100, 14: 120 }), lane({ 13: 0, 14: 50 }), [[LFO_MIN, 0], [LFO_MAX, 50]]],
    ['same values', lane({}), lane({ 9: 10.04 }), []],
    ['every other value', lane({}), lane({ 2: 3, 4: 1, 5: 8, 6: 60, 7: 90, 8: 50, 9: 2.5, 10: 40, 12: -5 }),
      [[SHIFT, 3], [MODE, 1], [RATE, 8], [NUMBER, 60], [VALUE, 90], [LENGTH, 50], [LFO, 2.5], [AMOUNT, 40], [TRANSPOSE, -5]]],
  ];
  for (const [name, dest, copied, commits] of cases) {
    assert.deepEqual(JSON.parse(JSON.stringify(pasteCommits(dest, copied, stepOf))), commits, name);
  }
});

test('the wheel steps once per notch and adds up small deltas only while they come quickly', () => {
  const run = (events) => {
    const state = {};
    resetWheelState(state);
    return events.map(([deltaY, time, deltaMode = 0, id = 7]) => wheelAccumulate(state, { id, deltaY, deltaMode, time }));
  };
  const cases = [
    ['one notch up', [[-100, 0]], [1]],
    ['one notch down', [[100, 0]], [-1]],
    ['a line counts as a notch', [[3, 0, 1]], [-1]],
    ['three trackpad deltas in time', [[-15, 0], [-15, 100], [-15, 200]], [0, 0, 1]],
    ['three trackpad deltas too slow', [[-15, 0], [-15, 300], [-15, 600]], [0, 0, 0]],
    ['a change of direction starts again', [[-30, 0], [30, 10], [-30, 20]], [0, 0, 0]],
    ['another parameter starts again', [[-30, 0], [-30, 10, 0, 8]], [0, 0]],
    ['a large event is one step', [[-400, 0], [-10, 10]], [1, 0]],
  ];
  for (const [name, events, steps] of cases) assert.deepEqual(run(events), steps, name);
});

test('a drag covers the range in 116 pixels, ten times as many when fine, inside the bounds', () => {
  assert.equal(dragAccumulate(1, 58, 126, false, 1, 127), 64);
  assert.ok(Math.abs(dragAccumulate(1, 58, 126, true, 1, 127) - 7.3) < 1e-9);
  assert.equal(dragAccumulate(100, 116, 126, false, 1, 127), 127);
  assert.equal(dragAccumulate(20, -116, 30, false, 20, 32), 20);
});
