// The editor page against the real plug-in, through the relay host: the
// start-up (twice over, as the Windows web view does it), values both ways
// with their exact page calls and page messages, requests and their answers,
// the coupled limits on both sides, host automation during a drag and the
// sequencer frames of a playing host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startEditor } from './harness/editor_relay.mjs';

const TOTAL = 354;

async function openEditor(options) {
  const editor = await startEditor(options);
  await editor.context.addInitScript(() => {
    window.__OSTRILON_TEST__ = true;
  });
  const page = await editor.open();
  const model = (fn, arg) => page.evaluate(fn, arg);
  const pageValues = () => model((count) => [...Array(count).keys()].map((id) => window.__ostrilonModel.value(id)), TOTAL);
  const pluginValues = async () => (await editor.params()).map((p) => p.plain);
  return { editor, page, model, pageValues, pluginValues };
}

const decodeCall = (script) => {
  const match = /^SAMFD\((-?\d+), (\d+), "([A-Za-z0-9+/=]*)"\)$/.exec(script);
  if (!match) return null;
  return { tag: Number(match[1]), size: Number(match[2]), length: match[3].length,
    data: JSON.parse(Buffer.from(match[3], 'base64').toString('utf8')) };
};
const samfdCalls = (editor) => editor.records('evaluate').map((e) => decodeCall(e.script)).filter(Boolean);

test('start-up: "ready" and JSREADY once each; both openings of the double start end in the plug-in\'s values', async () => {
  const { editor, page, model, pageValues, pluginValues } = await openEditor();
  try {
    assert.deepEqual(editor.pageMessages, [
      { msg: 'SAMFUI', msgTag: 8, ctrlTag: -1, data: Buffer.from('ready').toString('base64') },
      { msg: 'JSREADY' },
    ]);
    // Two rounds of snapshot, product information, table, learn status,
    // preset list and every value, each as the plug-in formats it.
    const calls = samfdCalls(editor);
    const kinds = calls.map((c) => (c.tag === -2 ? 'info' : c.data.id));
    assert.deepEqual(kinds, ['params', 'info', 'params', 'midi-learn', 'presets', 'params', 'info', 'params', 'midi-learn', 'presets']);
    for (const call of calls) assert.equal(call.size, call.length + 1);
    const values = editor.records('evaluate').map((e) => e.script).filter((s) => s.startsWith('SPVFD('));
    assert.equal(values.length, 2 * TOTAL);
    assert.equal(values[0], 'SPVFD(0, 0.466667)');
    assert.equal(values[11], 'SPVFD(11, 1.000000)');

    assert.deepEqual(await pageValues(), await pluginValues());
    assert.deepEqual(await page.evaluate(() => ({
      inert: document.getElementById('editor').inert, busy: document.getElementById('editor').getAttribute('aria-busy'),
    })), { inert: false, busy: 'false' });

    // The page's "ready" asks for the start-up data once more: it comes with
    // the next timer pass, and the page still agrees with the plug-in.
    await model(() => SAMFUI(8, -1, 'ready'));
    editor.clearRecords();
    await editor.tick(1);
    assert.deepEqual(samfdCalls(editor).map((c) => (c.tag === -2 ? 'info' : c.data.id)).slice(0, 4),
      ['info', 'params', 'midi-learn', 'presets']);
    assert.deepEqual(await pageValues(), await pluginValues());
  } finally {
    await editor.stop();
  }
});

test('edits: gestures reach the host, the plug-in takes the values, and its echo does not come back', async () => {
  const { editor, model, pageValues, pluginValues } = await openEditor();
  try {
    editor.clearRecords();
    await model(() => window.__ostrilonModel.commit(5, 8)); // lane 1 Rate
    await model(() => window.__ostrilonModel.setCustomPattern(2, 0xF00F000F, true));
    await editor.settle();
    await editor.tick(2);
    const edits = editor.records('edit').map((e) => [e.kind, e.id]);
    assert.deepEqual(edits.slice(0, 3), [['begin', 5], ['perform', 5], ['end', 5]]);
    assert.deepEqual(edits.filter(([kind]) => kind === 'perform').map(([, id]) => id), [5, 210, 226, 290, 242]);
    // Posted once each: the plug-in's echo through SPVFD is a host update.
    const posted = editor.pageMessages.filter((m) => m.msg === 'SPVFUI').map((m) => m.paramIdx);
    assert.deepEqual(posted, [5, 210, 226, 290, 242]);
    const plugin = await pluginValues();
    assert.deepEqual([plugin[5], plugin[210], plugin[226], plugin[290], plugin[242]], [8, 0x000F, 0xF00F, 1, 1]);
    assert.deepEqual(await pageValues(), plugin);
    assert.equal(await model(() => window.__ostrilonModel.patternMask(2)), 0x000F, 'sixteen steps of the stored mask');
  } finally {
    await editor.stop();
  }
});

test('coupled limits: the page keeps Steps, Hits, Shift and the LFO range where the plug-in keeps them', async () => {
  const { editor, model, pageValues, pluginValues } = await openEditor();
  try {
    const lane = 4;
    const steps = lane * 12;
    const hits = steps + 1;
    const shift = steps + 2;
    const lfoMin = 320 + lane;
    const lfoMax = 336 + lane;
    // Each edit is held inside the limits the lane's other values set.
    const edits = [[hits, 6], [steps, 3], [steps, 12], [hits, 20], [shift, 30], [lfoMax, 40], [lfoMin, 90]];
    for (const [id, value] of edits) await model(([i, v]) => window.__ostrilonModel.commit(i, v), [id, value]);
    await editor.settle();
    await editor.tick(2);
    let page = await pageValues();
    assert.deepEqual([page[steps], page[hits], page[shift], page[lfoMin], page[lfoMax]], [12, 12, 12, 40, 40]);
    assert.deepEqual(page, await pluginValues());
    // Fewer Hits from the host make room for a shorter pattern in the page;
    // the plug-in brings Shift down with Steps, and the page follows it.
    await editor.setParam({ id: hits, plain: 3 });
    await editor.render({ blocks: 1 });
    await editor.tick(1);
    await model((i) => window.__ostrilonModel.commit(i, 7), steps);
    await editor.settle();
    await editor.tick(2);
    page = await pageValues();
    assert.deepEqual([page[steps], page[hits]], [7, 3]);
    assert.deepEqual(page, await pluginValues());
  } finally {
    await editor.stop();
  }
});

test('host automation reaches the page during a drag, but not the dragged control', async () => {
  const { editor, page, model } = await openEditor();
  try {
    const id = 7; // lane 1 Velocity, 1..127
    // The dragged control: the first bound to the parameter, or one of the
    // test's own when the page has none there.
    await page.evaluate((paramId) => {
      let control = GetControlByParamId(paramId)[0];
      if (!control) {
        const element = document.createElement('input');
        element.id = 'probe-velocity';
        document.body.append(element);
        control = new OstrilonParameterControl('probe-velocity', { id: paramId, min: 1, max: 127, step: 1, default: 100 },
          100, null);
      }
      window.__dragged = control;
      control.setCaptured(true);
      window.__ostrilonModel.change(paramId, 64);
    }, id);
    const draggedAt = await page.evaluate(() => window.__dragged.getValue());
    await editor.setParam({ id, plain: 20 });
    await editor.render({ blocks: 1 });
    await editor.tick(1);
    assert.equal(await model((i) => window.__ostrilonModel.value(i), id), 20, 'the model follows the host');
    assert.equal(await page.evaluate(() => window.__dragged.getValue()), draggedAt, 'the dragged control keeps its value');
    await page.evaluate(() => window.__dragged.setCaptured(false));
    await editor.setParam({ id, plain: 30 });
    await editor.render({ blocks: 1 });
    await editor.tick(1);
    assert.ok(Math.abs(await page.evaluate(() => window.__dragged.getValue()) - (30 - 1) / 126) < 1e-6);
  } finally {
    await editor.stop();
  }
});

test('sequencer frames: the playing step of each audible lane is the plug-in\'s current step', async () => {
  const { editor, page, model } = await openEditor();
  try {
    // Lanes 1 and 3 on (lane 1 is on by default), lane 3 a Custom pattern.
    await model(() => {
      window.__ostrilonModel.commit(2 * 12 + 11, 1);
      window.__ostrilonModel.setCustomPattern(2, 0b1001, true);
    });
    await editor.settle();
    await editor.transport({ playing: true, tempo: 120, position: 0 });
    await editor.render({ samples: 48000 * 0.75 }); // 6 sixteenths at 120 BPM
    await editor.tick(1);
    const frames = await model(() => [0, 1, 2].map((lane) => window.__ostrilonModel.frame(lane)));
    assert.deepEqual(frames.map((f) => [f.playing, f.current >= 0]), [[true, true], [false, false], [true, true]]);
    assert.equal(frames[0].current, frames[2].current);
    assert.equal(frames[2].mask, 0b1001);
    // The grid marks the playing step of the audible lanes only, once drawn.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const playing = await page.evaluate(() => [0, 1, 2].map((lane) =>
      [...document.querySelectorAll(`#lanes .lane[data-lane="${lane}"] .step.playing`)].map((cell) => cell.id)));
    assert.deepEqual(playing, [[`step-0-${frames[0].current}`], [], [`step-2-${frames[2].current}`]]);
  } finally {
    await editor.stop();
  }
});

test('requests: preset names outside ASCII go out and come back as the same text', async () => {
  const { editor, model } = await openEditor();
  try {
    const name = 'Größe ☃ 日本';
    assert.equal(await model((n) => SAMFUI(11, n.length, n), name), true);
    await editor.settle();
    editor.clearRecords();
    await model(() => {
      window.__answers = [];
      window.addEventListener('ArbitraryMessage', (event) => window.__answers.push(JSON.parse(IPlugDecodeText(event.detail.value))));
    });
    await editor.tick(1);
    const answers = await model(() => window.__answers.filter((a) => a.id === 'preset-operation' || a.id === 'presets'));
    assert.deepEqual(answers, [
      { action: 'save', id: 'preset-operation', name, success: true },
      { id: 'presets', presets: [name], selected: name },
    ]);
    // Right-click on an element bound to a parameter opens the host's menu for it.
    await model(() => {
      const cell = document.createElement('div');
      cell.setAttribute('data-paramid', '215');
      cell.style.cssText = 'position:fixed;left:50px;top:60px;width:20px;height:20px;z-index:99999';
      document.body.append(cell);
    });
    await editor.page.mouse.click(55, 65, { button: 'right' });
    await editor.settle();
    assert.deepEqual(editor.records('context-menu').map((e) => [e.param, e.x, e.y]), [[215, 55, 65]]);
    // MIDI input passed on to the page arrives as SMMFD and changes nothing
    // there (stop() fails on a page error).
    await editor.midiIn([0x90, 60, 100]);
    await editor.render({ blocks: 1 });
    await editor.tick(1);
    assert.ok(editor.records('evaluate').some((e) => e.script === 'SMMFD(144, 60, 100)'));
  } finally {
    await editor.stop();
  }
});
