// The editor's pure functions, from the worked examples of the parameter
// layout, the pattern preview, the coupled limits and the panel's typed values.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../support/core_module.mjs';

const core = loadCore();
// Objects made in the part's own scope compare by their JSON form.
const plain = (value) => JSON.parse(JSON.stringify(value));
const bitsOf = (mask) => [...Array(32).keys()].filter((s) => ((mask >>> s) & 1) === 1);

test('id layout: laneId, laneOf and offsetOf agree with the plug-in table', () => {
  const { laneId, laneOf, offsetOf, ownerLane, P } = core;
  const cases = [
    // lane, offset, id
    [0, P.steps, 0], [0, P.on, 11], [1, P.steps, 12], [15, P.on, 191],
    [0, P.transpose, 304], [15, P.transpose, 319], [3, P.lfoMin, 323], [15, P.lfoMax, 351],
  ];
  for (const [lane, offset, id] of cases) {
    assert.equal(laneId(lane, offset), id, `laneId(${lane}, ${offset})`);
    assert.equal(laneOf(id), lane, `laneOf(${id})`);
    assert.equal(offsetOf(id), offset, `offsetOf(${id})`);
  }
  for (const id of [192, 208, 303]) assert.equal(laneOf(id), -1);
  // The mask and flag blocks belong to a lane too: 208 + 16k + lane.
  assert.deepEqual([192, 207, 208, 223, 240, 303, 352, 353].map(ownerLane), [0, 15, 0, 15, 0, 15, -1, -1]);
});

test('changesPattern: Steps, Hits, Shift and ids 208..303 only', () => {
  const { changesPattern } = core;
  const yes = [0, 1, 2, 12, 182, 208, 223, 224, 240, 256, 272, 288, 303];
  const no = [3, 4, 11, 191, 192, 207, 304, 351, 352, 353, -1];
  for (const id of yes) assert.equal(changesPattern(id), true, String(id));
  for (const id of no) assert.equal(changesPattern(id), false, String(id));
});

test('placeholders: the plug-in table before it arrives', () => {
  const { placeholderMeta } = core;
  const expect = {
    0: [2, 32, 1, 16], 1: [1, 32, 1, 16], 2: [0, 31, 1, 0], 3: [1, 16, 1, 1], 39: [1, 16, 1, 4],
    4: [0, 4, 1, 0], 5: [1, 64, 1, 16], 6: [0, 127, 1, 100], 7: [1, 127, 1, 100], 8: [10, 100, 1, 100],
    9: [0.5, 20, 0.1, 10], 10: [0, 100, 1, 0], 11: [0, 1, 1, 1], 23: [0, 1, 1, 0],
    192: [0, 1, 1, 0], 208: [0, 65535, 1, 0], 239: [0, 65535, 1, 0], 240: [0, 1, 1, 0], 271: [0, 65535, 1, 0],
    288: [0, 1, 1, 0], 304: [-12, 12, 1, 0], 320: [0, 127, 1, 0], 351: [0, 127, 1, 127],
    352: [0, 32, 1, 0], 353: [0, 16, 1, 0],
  };
  for (const [id, [min, max, step, def]] of Object.entries(expect)) {
    const m = placeholderMeta(Number(id));
    assert.deepEqual([m.min, m.max, m.step, m.default, m.value, m.id], [min, max, step, def, def, Number(id)], `id ${id}`);
  }
});

test('quantize: whole steps from min, half up, without binary noise', () => {
  const { quantize, fromNormalized, placeholderMeta } = core;
  const cases = [
    // value, min, step, result
    [12.34, 0.5, 0.1, 12.3], [0.54, 0.5, 0.1, 0.5], [0.55, 0.5, 0.1, 0.6], [19.96, 0.5, 0.1, 20],
    [16.5, 2, 1, 17], [16.49, 2, 1, 16], [-3.5, -12, 1, -3],
  ];
  for (const [value, min, step, result] of cases) assert.equal(quantize(value, min, step), result, `${value}`);
  // Host values: SPVFD(0, 0.466667) is Steps 16; 0.5 Hz .. 20 Hz in tenths.
  assert.equal(fromNormalized(placeholderMeta(0), 0.466667), 16);
  assert.equal(fromNormalized(placeholderMeta(9), (12.3 - 0.5) / 19.5), 12.3);
});

test('coupledBounds: Steps above Hits, Hits and Shift below Steps, LFO floor below ceiling', () => {
  const { coupledBounds, placeholderMeta, laneId, P, LFOMIN_START, LFOMAX_START } = core;
  const values = new Map([[laneId(2, P.steps), 8], [laneId(2, P.beats), 5], [LFOMIN_START + 2, 40.4],
    [LFOMAX_START + 2, 99.6]]);
  const bounds = (id) => plain(coupledBounds(id, placeholderMeta, (i) => values.get(i) ?? placeholderMeta(i).default));
  assert.deepEqual(bounds(laneId(2, P.steps)), { min: 5, max: 32 });
  assert.deepEqual(bounds(laneId(2, P.beats)), { min: 1, max: 8 });
  assert.deepEqual(bounds(laneId(2, P.shift)), { min: 0, max: 8 });
  assert.deepEqual(bounds(LFOMIN_START + 2), { min: 0, max: 100 });
  assert.deepEqual(bounds(LFOMAX_START + 2), { min: 40, max: 127 });
  assert.deepEqual(bounds(laneId(2, P.rate)), { min: 1, max: 64 });
  assert.deepEqual(bounds(304), { min: -12, max: 12 });
  // Hits may never stretch past its own maximum, even with a wider Steps.
  values.set(laneId(2, P.steps), 40);
  assert.deepEqual(bounds(laneId(2, P.beats)), { min: 1, max: 32 });
});

test('previewMask: the worked examples', () => {
  const { previewMask } = core;
  const cases = [
    // steps, hits, shift, steps set (1-based)
    [8, 3, 0, [1, 4, 7]], [8, 3, 1, [2, 5, 8]], [8, 3, 2, [1, 3, 6]], [5, 2, 0, [1, 3]],
    [16, 16, 0, [...Array(16).keys()].map((s) => s + 1)], [4, 1, 0, [1]], [8, 3, 8, [1, 4, 7]],
    [32, 32, 0, [...Array(32).keys()].map((s) => s + 1)], [32, 1, 31, [32]],
  ];
  for (const [steps, hits, shift, set] of cases) {
    const mask = previewMask(steps, hits, shift);
    assert.ok(mask >= 0, 'unsigned');
    assert.deepEqual(bitsOf(mask).map((s) => s + 1), set, `(${steps}, ${hits}, ${shift})`);
  }
});

test('masks are unsigned 32-bit values', () => {
  const { joinMask, limitToSteps, validBits, countBits } = core;
  assert.equal(joinMask(0xFFFF, 0xFFFF), 4294967295);
  assert.equal(joinMask(0, 0x8000), 0x80000000);
  assert.equal(joinMask(0x1234, 0xABCD), 0xABCD1234);
  assert.equal(validBits(32), 4294967295);
  assert.equal(validBits(31), 0x7FFFFFFF);
  assert.equal(limitToSteps(0xFFFFFFFF, 5), 31);
  assert.equal(limitToSteps(0xFFFFFFFF, 32), 4294967295);
  assert.equal(countBits(0xFFFFFFFF), 32);
  assert.equal(countBits(0x80000001), 2);
});

test('laneDisplayMask: custom mask, the plug-in frame while its steps agree, else the preview', () => {
  const { laneDisplayMask, previewMask } = core;
  const lane = { steps: 8, hits: 3, shift: 0, custom: false, stored: 0xFFFFFFFF, frame: null };
  assert.equal(laneDisplayMask(lane), previewMask(8, 3, 0));
  assert.equal(laneDisplayMask({ ...lane, custom: true }), 0xFF);
  assert.equal(laneDisplayMask({ ...lane, steps: 32, custom: true }), 4294967295);
  assert.equal(laneDisplayMask({ ...lane, frame: { steps: 8, mask: 0b10101010 } }), 0b10101010);
  // A frame of another length is stale: the page's own construction.
  assert.equal(laneDisplayMask({ ...lane, frame: { steps: 16, mask: 0b10101010 } }), previewMask(8, 3, 0));
  assert.equal(laneDisplayMask({ ...lane, steps: 32, hits: 32, frame: { steps: 32, mask: 4294967295 } }), 4294967295);
  // Hits above Steps (a host value) draw as many hits as there are steps.
  assert.equal(laneDisplayMask({ ...lane, steps: 4, hits: 9 }), 0xF);
});

test('isValidParamTable: dropped whole for one bad entry; complete means all 354 ids', () => {
  const { isValidParamTable, placeholderMeta } = core;
  const full = () => ({ id: 'params', params: [...Array(354).keys()].map((id) => ({ ...placeholderMeta(id) })) });
  assert.equal(isValidParamTable(full(), true), true);
  const short = full();
  short.params.pop();
  assert.equal(isValidParamTable(short, true), false, '353 entries before the first table');
  assert.equal(isValidParamTable(short, false), true, 'partial later');
  const noValue = full();
  delete noValue.params[5].value;
  assert.equal(isValidParamTable(noValue, true), true, 'the default stands for a missing value');
  const broken = [
    ['max equal to min', (p) => { p[3].max = p[3].min; }],
    ['step 0', (p) => { p[9].step = 0; }],
    ['repeated id', (p) => { p[1].id = 0; }],
    ['id 354', (p) => { p[353].id = 354; }],
    ['id not an integer', (p) => { p[7].id = 7.5; }],
    ['id as text', (p) => { p[7].id = '7'; }],
    ['value not finite', (p) => { p[2].value = null; }],
    ['default missing', (p) => { delete p[2].default; }],
    ['min as text', (p) => { p[2].min = '0'; }],
  ];
  for (const [what, spoil] of broken) {
    const table = full();
    spoil(table.params);
    assert.equal(isValidParamTable(table, false), false, what);
  }
  assert.equal(isValidParamTable({ id: 'params', params: [] }, false), false, 'empty');
  assert.equal(isValidParamTable({ id: 'params', params: [null] }, false), false, 'null entry');
  assert.equal(isValidParamTable({ id: 'params' }, false), false, 'no array');
});

test('parseFieldText: units and "1/" are optional, anything else is invalid', () => {
  const { parseFieldText, P } = core;
  const cases = [
    [P.rate, '1/8', 8], [P.rate, '8', 8], [P.rate, ' 1 / 8 ', 8], [P.rate, 'eight', NaN], [P.rate, '2/8', NaN],
    [P.amount, '50 %', 50], [P.amount, '50%', 50], [P.length, '75', 75], [P.length, '75 st', NaN],
    [P.lfo, '2.5hz', 2.5], [P.lfo, '2.5 HZ', 2.5], [P.lfo, '.5', 0.5], [P.lfo, '12.', 12],
    [P.transpose, '+3st', 3], [P.transpose, '-12 St', -12], [P.transpose, '3 %', NaN],
    [P.steps, '1e3', NaN], [P.steps, '1,5', NaN], [P.steps, '+-3', NaN], [P.steps, '', NaN], [P.steps, '-', NaN],
    [P.steps, ' 16 ', 16], [P.steps, '16 Hz', NaN],
  ];
  for (const [offset, text, result] of cases) {
    assert.ok(Object.is(parseFieldText(offset, text), result), `${offset}: "${text}" gives ${result}`);
  }
});

test('formatFieldValue and noteName: the panel texts', () => {
  const { formatFieldValue, noteName, P } = core;
  assert.deepEqual([0, 1, 60, 61, 127].map(noteName), ['C -2', 'C# -2', 'C 3', 'C# 3', 'G 8']);
  const cases = [
    [P.steps, 16, 0, '16'], [P.rate, 16, 0, '1/16'], [P.mode, 1, 0, 'Arp ↑'], [P.mode, 4, 0, 'CC'],
    [P.number, 60, 0, 'C 3'], [P.number, 60, 4, '60'], [P.length, 100, 0, '100 %'], [P.amount, 35, 0, '35 %'],
    [P.lfo, 12.3, 0, '12.3 Hz'], [P.lfo, 20, 0, '20.0 Hz'], [P.transpose, 3, 0, '+3 st'],
    [P.transpose, -3, 0, '-3 st'], [P.transpose, 0, 0, '0 st'], [P.on, 1, 0, 'On'], [P.on, 0, 0, 'Off'],
    [P.value, 99.5, 0, '100'],
  ];
  for (const [offset, value, mode, text] of cases) {
    assert.equal(formatFieldValue(offset, value, mode), text, `${offset}: ${value}`);
  }
});

test('UTF-8 both ways: text survives the round trip; bytes are UTF-8, not one per character', () => {
  const { encodeTextBase64, decodeBase64Text, decodeMessage } = core;
  for (const text of ['ready', 'Größe', 'Ω ☃ 日本', '🎵 beat', '']) {
    assert.equal(decodeBase64Text(encodeTextBase64(text)), text);
  }
  assert.equal(encodeTextBase64('é'), Buffer.from('é', 'utf8').toString('base64'));
  assert.equal(decodeBase64Text(Buffer.from('Café ✓', 'utf8').toString('base64')), 'Café ✓');
  const long = 'x'.repeat(100000) + '✓';
  assert.equal(decodeBase64Text(encodeTextBase64(long)), long);
  const b64 = (text) => Buffer.from(text, 'utf8').toString('base64');
  assert.deepEqual(plain(decodeMessage(b64('{"id":"presets","selected":"Kick ✓"}'))), { id: 'presets', selected: 'Kick ✓' });
  for (const text of ['[1,2]', '"text"', 'null', '{broken', '']) assert.equal(decodeMessage(b64(text)), null, text);
  assert.equal(decodeMessage('%%% not base64'), null);
});
