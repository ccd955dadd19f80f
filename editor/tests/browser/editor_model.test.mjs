// The editor model in the built document, with the test playing the plug-in:
// which parameter tables it takes, the coupled limits of its edits, the write
// order of custom patterns, host values and the plug-in's sequencer frames.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openRecordingPage, paramTable } from '../support/recording_page.mjs';
import { loadCore } from '../support/core_module.mjs';

const core = loadCore();
const placeholder = (id) => ({ ...core.placeholderMeta(id), name: `Parameter ${id}` });
const fullTable = () => paramTable(placeholder);
const { laneId, P } = core;
let browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

async function readyPage() {
  const p = await openRecordingPage(browser);
  await p.samfd(fullTable());
  await p.takePosted();
  return p;
}

const value = (p, id) => p.model((i) => window.__ostrilonModel.value(i), id);
const values = (p, ids) => p.model((list) => list.map((i) => window.__ostrilonModel.value(i)), ids);
const editorState = (p) => p.page.evaluate(() => {
  const editor = document.getElementById('editor');
  return {
    ready: window.__ostrilonModel.ready(), inert: editor.inert, busy: editor.getAttribute('aria-busy'),
    open: !document.getElementById('open-state').disabled, save: !document.getElementById('save-state').disabled,
    help: document.getElementById('control-help').textContent,
  };
});

test('tables: an incomplete first one and a broken one are dropped whole; later partial ones reset the appended values', async () => {
  const p = await openRecordingPage(browser);
  await p.page.evaluate(() => {
    window.__tables = 0;
    window.addEventListener('ArbitraryMessage', (event) => {
      if (JSON.parse(atob(event.detail.value)).id === 'params') window.__tables++;
    });
  });
  const loading = { ready: false, inert: true, busy: 'true', open: false, save: false, help: 'Loading lane parameters…' };
  const short = fullTable();
  short.params = short.params.filter((entry) => entry.id !== 200);
  await p.samfd(short);
  assert.deepEqual(await editorState(p), loading);

  const table = fullTable();
  table.params[laneId(2, P.rate)].value = 8;
  await p.samfd(table);
  assert.deepEqual(await editorState(p), {
    ready: true, inert: false, busy: 'false', open: true, save: true,
    help: 'Select a lane to edit its pattern. Toggle On / Off to enable its MIDI output.',
  });
  assert.equal(await value(p, laneId(2, P.rate)), 8);

  // Values set by the host since: Solo, a mask half, LFO Max, Link group, a Rate.
  const touched = [192 + 3, 208 + 3, 336 + 3, 352, laneId(4, P.rate)];
  for (const id of touched) await p.spvfd(id, 0.5);
  const afterHost = await values(p, touched);
  assert.deepEqual(afterHost, [1, 32768, 64, 16, 33]);

  const broken = fullTable();
  broken.params[17].step = 0;
  await p.samfd(broken);
  const repeated = { id: 'params', params: [placeholder(5), placeholder(5)] };
  await p.samfd(repeated);
  assert.deepEqual(await values(p, touched), afterHost, 'dropped tables change nothing');

  // A partial table: the appended per-lane values and the routing go back to
  // the plug-in's defaults, the first block keeps what it had.
  await p.samfd({ id: 'params', params: [{ ...placeholder(0), value: 20 }] });
  assert.deepEqual(await values(p, [0, ...touched]), [20, 0, 0, 127, 0, 33]);
  assert.equal(await p.page.evaluate(() => window.__tables), 2, 'only the accepted tables reach the listeners');
  assert.deepEqual(p.errors, []);
  await p.page.close();
});

test('change holds edits inside the coupled limits and quantises to the step', async () => {
  const p = await readyPage();
  const lane = 3;
  const cases = [
    // id, value, stored
    [laneId(lane, P.beats), 12, 12],
    [laneId(lane, P.steps), 8, 12], // Steps never below Hits
    [laneId(lane, P.steps), 14.6, 15],
    [laneId(lane, P.beats), 40, 15], // Hits never above Steps
    [laneId(lane, P.shift), 31, 15],
    [core.LFOMAX_START + lane, 50, 50],
    [core.LFOMIN_START + lane, 100, 50], // the LFO floor never above its ceiling
    [core.LFOMAX_START + lane, 20, 50],
    [laneId(lane, P.lfo), 12.34, 12.3],
    [laneId(lane, P.lfo), 0.54, 0.5],
    [laneId(lane, P.rate), '24', 24],
    [laneId(lane, P.rate), Number.NaN, 24],
    [laneId(lane, P.channel), Infinity, 4],
  ];
  for (const [id, input, stored] of cases) {
    await p.model(([i, v]) => window.__ostrilonModel.change(i, v), [id, input]);
    assert.equal(await value(p, id), stored, `change(${id}, ${input})`);
  }
  // What reached the plug-in: the stored values, normalised, one each.
  const posted = await p.takePosted();
  const steps = posted.filter((m) => m.paramIdx === laneId(lane, P.steps)).map((m) => m.value);
  assert.deepEqual(steps, [(12 - 2) / 30, (15 - 2) / 30]);
  assert.equal(posted.filter((m) => m.paramIdx === laneId(lane, P.channel)).length, 0, 'non-finite edits send nothing');
  // Nor does a commit of one: no gesture without a value.
  await p.model((id) => window.__ostrilonModel.commit(id, 'many'), laneId(lane, P.rate));
  assert.deepEqual(await p.takePosted(), []);
  // A host value is stored as sent, even outside the coupled limits.
  await p.spvfd(core.LFOMAX_START + lane, 20 / 127);
  assert.deepEqual(await values(p, [core.LFOMAX_START + lane, core.LFOMIN_START + lane]), [20, 50]);
  await p.page.close();
});

test('commit is one gesture; a page edit echoed by the plug-in is not sent again', async () => {
  const p = await readyPage();
  await p.model(() => window.__ostrilonModel.commit(5, 32));
  await p.spvfd(5, (32 - 1) / 63); // the plug-in's echo
  assert.deepEqual(await p.takePosted(), [
    { msg: 'BPCFUI', paramIdx: 5 }, { msg: 'SPVFUI', paramIdx: 5, value: (32 - 1) / 63 }, { msg: 'EPCFUI', paramIdx: 5 },
  ]);
  await p.page.close();
});

test('setCustomPattern writes the flags around the mask halves so no half-written mask plays', async () => {
  const p = await readyPage();
  const half = (v) => v / 65535;
  // A fresh lane made Custom: both halves, then Custom stored, then Custom pattern.
  await p.model(() => window.__ostrilonModel.setCustomPattern(1, 0x80000001, true));
  const made = (await p.takePosted()).filter((m) => m.msg === 'SPVFUI');
  assert.deepEqual(made.map((m) => [m.paramIdx, m.value]), [[209, half(1)], [225, half(0x8000)], [289, 1], [241, 1]]);
  assert.equal(await p.model(() => window.__ostrilonModel.storedMask(1)), 0x80000001);
  assert.equal(await p.model(() => window.__ostrilonModel.patternMask(1)), 0x1, 'limited to 16 steps');

  // Back to a plain mask: Custom pattern off first, then only the halves that change.
  await p.model(() => window.__ostrilonModel.setCustomPattern(1, 0x00050001, false));
  const cleared = await p.takePosted();
  assert.deepEqual(cleared.map((m) => [m.msg, m.paramIdx]), [
    ['BPCFUI', 241], ['SPVFUI', 241], ['EPCFUI', 241], ['BPCFUI', 225], ['SPVFUI', 225], ['EPCFUI', 225],
  ]);
  assert.equal(cleared[4].value, half(5));
  await p.page.close();
});

test('frames that move only the playhead redraw only the playing steps, and follow the lanes\' switches', async () => {
  const p = await readyPage();
  // Lanes 0 to 3 on (lane 0 is on by default); the rest off.
  for (const lane of [1, 2, 3]) await p.spvfd(laneId(lane, P.on), 1);
  const frameOf = (current, playing = () => true, mask = () => 0x1111) => ({
    id: 'sequencer', playing: true, tempo: 120,
    lanes: [...Array(16).keys()].map((l) => ({ steps: 16, mask: mask(l), accents: 0, current: current(l), playing: playing(l) })),
  });
  const drawn = () => p.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() =>
    resolve([...document.querySelectorAll('#lanes .step.playing')].map((cell) => cell.id))))));
  // Where each row's frame is drawn: around its playing cell (4 outside it, to
  // the pixel, moved from the first cell by whole device pixels so that its
  // edges stay sharp), nowhere when the row has none.
  const frames = () => p.page.evaluate(() => [...document.querySelectorAll('#lanes .step-row')].map((row) => {
    const frame = row.querySelector('.playhead');
    if (getComputedStyle(frame).visibility !== 'visible') return null;
    const cell = row.querySelector('.step.playing');
    if (!cell) return 'shown without a playing cell';
    const [f, c] = [frame.getBoundingClientRect(), cell.getBoundingClientRect()];
    const moved = (f.left - (row.querySelector('.step').getBoundingClientRect().left - 4)) * devicePixelRatio;
    return Math.abs(c.left - f.left - 4) <= 1 && Math.abs(f.right - c.right - 4) <= 1 && f.top === c.top - 4 &&
      Math.abs(moved - Math.round(moved)) < 1e-3
      ? cell.id : `${cell.id} framed at ${f.left}..${f.right}, cell at ${c.left}..${c.right}`;
  }).filter(Boolean));
  await p.samfd(frameOf((l) => l));
  assert.deepEqual(await drawn(), ['step-0-0', 'step-1-1', 'step-2-2', 'step-3-3']);
  assert.deepEqual(await frames(), ['step-0-0', 'step-1-1', 'step-2-2', 'step-3-3']);

  // Only the playhead moves: the playing classes and the frames' transforms
  // change and nothing else.
  await p.page.evaluate(() => {
    window.__gridMutations = [];
    new MutationObserver((records) => window.__gridMutations.push(...records.map((r) =>
      `${r.target.id || r.target.classList[0]}:${r.attributeName}`)))
      .observe(document.getElementById('pattern-view'), { subtree: true, attributes: true, childList: true, characterData: true });
  });
  await p.samfd(frameOf((l) => l + 1));
  assert.deepEqual(await drawn(), ['step-0-1', 'step-1-2', 'step-2-3', 'step-3-4']);
  assert.deepEqual(await frames(), ['step-0-1', 'step-1-2', 'step-2-3', 'step-3-4']);
  assert.deepEqual((await p.page.evaluate(() => window.__gridMutations)).sort(), [
    'playhead:style', 'playhead:style', 'playhead:style', 'playhead:style',
    'step-0-0:class', 'step-0-1:class', 'step-1-1:class', 'step-1-2:class',
    'step-2-2:class', 'step-2-3:class', 'step-3-3:class', 'step-3-4:class',
  ]);
  // A lane whose frame stops playing, and one switched off by the host before
  // the next frame is drawn.
  await p.samfd(frameOf((l) => l + 2, (l) => l !== 2));
  await p.spvfd(laneId(3, P.on), 0);
  assert.deepEqual(await drawn(), ['step-0-2', 'step-1-3']);
  assert.deepEqual(await frames(), ['step-0-2', 'step-1-3']);
  // A frame that changes a lane's pattern as well redraws that row's cells.
  await p.samfd(frameOf((l) => l + 2, (l) => l !== 2, (l) => (l === 1 ? 0x000F : 0x1111)));
  assert.deepEqual(await drawn(), ['step-0-2', 'step-1-3']);
  assert.deepEqual(await p.page.evaluate(() => [...document.querySelectorAll('#lanes .lane[data-lane="1"] .step.active')]
    .map((cell) => cell.id)), ['step-1-0', 'step-1-1', 'step-1-2', 'step-1-3']);
  // A row whose cells are made anew (lane 0 down to 7 steps) frames its
  // playing cell as soon as it draws it.
  await p.spvfd(laneId(0, P.steps), (7 - 2) / 30);
  await p.samfd(frameOf((l) => (l === 0 ? 5 : l + 2), (l) => l !== 2));
  assert.deepEqual(await drawn(), ['step-0-5', 'step-1-3']);
  assert.equal(await p.page.evaluate(() => document.querySelectorAll('#lanes .lane[data-lane="0"] .step').length), 7);
  assert.deepEqual(await frames(), ['step-0-5', 'step-1-3']);
  assert.deepEqual(p.errors, []);
  await p.page.close();
});

test('frames: the plug-in\'s pattern while it holds; a pattern edit or host value drops only its lane\'s frame', async () => {
  const p = await readyPage();
  const frame = (steps, mask, current = 0) => ({ steps, mask, accents: 0, current, playing: true });
  const lanes = [...Array(16).keys()].map(() => frame(16, 0x1111));
  lanes[5] = frame(32, 4294967295); // Steps 16 in the page: stale
  await p.samfd({ id: 'sequencer', playing: true, tempo: 120, lanes });
  const masks = () => p.model(() => [...Array(16).keys()].map((l) => window.__ostrilonModel.patternMask(l)));
  const preview = core.previewMask(16, 16, 0);
  const expected = lanes.map(() => 0x1111);
  expected[5] = preview;
  assert.deepEqual(await masks(), expected);

  // Pattern ids of lanes 3, 4, 6, 7 and 8: a mask half, a flag, an accent
  // half, Hits, Steps (by the host or the page); Channel and Solo are not.
  await p.spvfd(208 + 3, 0);
  await p.spvfd(288 + 4, 0);
  await p.model(() => window.__ostrilonModel.change(272 + 6, 1));
  await p.spvfd(laneId(7, P.beats), 1);
  await p.model((id) => window.__ostrilonModel.change(id, 20), laneId(8, P.steps));
  await p.spvfd(laneId(9, P.channel), 1);
  await p.spvfd(192 + 10, 1);
  const frames = await p.model(() => [...Array(16).keys()].map((l) => window.__ostrilonModel.frame(l) !== null));
  assert.deepEqual(frames.map((kept, l) => (kept ? null : l)).filter((l) => l !== null), [3, 4, 6, 7, 8]);
  // A whole-register frame of 32 steps is shown unsigned.
  await p.model((id) => window.__ostrilonModel.change(id, 32), laneId(5, P.steps));
  await p.samfd({ id: 'sequencer', playing: true, tempo: 120, lanes: lanes.map(() => frame(32, 4294967295)) });
  assert.equal(await p.model(() => window.__ostrilonModel.patternMask(5)), 4294967295);
  // A new table drops every frame.
  await p.samfd({ id: 'params', params: [placeholder(0)] });
  assert.equal(await p.model(() => window.__ostrilonModel.frame(0)), null);
  assert.deepEqual(p.errors, []);
  await p.page.close();
});
