// What the plug-in sends the page most often draws without laying out the
// page: a moving playhead and the 20 sequencer frames a second of a playing
// host change classes only, and a new value of one of the selected lane's
// fields lays out that field's own text and nothing around it. Chromium's
// own counters (the DevTools protocol's layout count and its layout trace
// events) are read across each update, with the real plug-in playing in the
// relay host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { OFFSET, hostSet, laneId } from './lane_session.mjs';
import { editorForFile } from './harness/editor_for_file.mjs';

let editor;
let page;
let cdp;

editorForFile(async (opened) => {
  ({ editor, page } = opened);
  cdp = await editor.context.newCDPSession(page);
  await cdp.send('Performance.enable');
}, { closing: () => cdp?.detach().catch(() => {}) });

// Lets the page draw what it was sent: the frame after the one that drew it
// has begun.
const drawn = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

async function layoutCount() {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'LayoutCount').value;
}

// The layouts Chromium does while `update` runs and the page draws it, as the
// elements at their roots ("#document" for a layout of the whole page).
async function layoutRoots(update) {
  const events = [];
  const collect = (data) => events.push(...data.value);
  cdp.on('Tracing.dataCollected', collect);
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { categories: 'devtools.timeline', transferMode: 'ReportEvents' });
  try {
    await update();
    await drawn();
  } finally {
    await cdp.send('Tracing.end');
    await complete;
    cdp.off('Tracing.dataCollected', collect);
  }
  return events.filter((e) => e.name === 'Layout' && e.ph === 'X')
    .flatMap((e) => ((e.args.endData && e.args.endData.layoutRoots) || []).map((root) => root.nodeName));
}

test('a moving playhead and the frames of a playing host lay nothing out', async () => {
  const on = Array.from({ length: 16 }, (_, lane) => [laneId(lane, OFFSET.on), 1]);
  await hostSet(editor, [...on, [laneId(1, OFFSET.rate), 8], [laneId(2, OFFSET.rate), 32]]);
  await editor.transport({ playing: true, tempo: 120, position: 0 });
  await editor.render({ samples: 2400 });
  await editor.tick(1);
  await drawn();

  // 50 ms of the host at 48 kHz per timer period: at 120 BPM a sixteenth
  // lasts 125 ms, so the playhead moves on some periods and stands on others.
  const playing = () => page.evaluate(() => [...document.querySelectorAll('.step.playing')].map((c) => c.id).join(' '));
  const shown = [await playing()];
  const layouts = [];
  for (let period = 0; period < 12; period++) {
    const count = await layoutCount();
    await editor.render({ samples: 2400 });
    await editor.tick(1);
    await drawn();
    layouts.push((await layoutCount()) - count);
    shown.push(await playing());
  }
  const moves = shown.filter((ids, i) => i > 0 && ids !== shown[i - 1]).length;
  assert.ok(moves >= 4 && moves < 12, `the playhead moved on ${moves} of 12 periods`);
  assert.equal(shown.at(-1).split(' ').length, 16, 'every lane shows its playing step');
  assert.deepEqual(layouts, new Array(12).fill(0));

  await editor.transport({ playing: false });
  await editor.render({ blocks: 1 });
  await editor.tick(1);
});

test('a new value of one field lays out that field only', async (t) => {
  const cases = [
    { offset: OFFSET.value, plain: 90, shown: '90' },
    { offset: OFFSET.length, plain: 50, shown: '50 %' },
    { offset: OFFSET.lfo, plain: 2.5, shown: '2.5 Hz' },
    { offset: OFFSET.amount, plain: 35, shown: '35 %' },
    // The lane's summary for screen readers names the channel too.
    { offset: OFFSET.channel, plain: 5, shown: '5', alsoLaidOut: ['lane-summary'] },
  ];
  await page.click('#tab-0');
  await drawn();
  for (const c of cases) {
    await t.test(`offset ${c.offset} to ${c.plain}`, async () => {
      const roots = await layoutRoots(() => hostSet(editor, [[laneId(0, c.offset), c.plain]]));
      assert.equal(await page.inputValue(`#param-${c.offset}`), c.shown);
      const field = roots.filter((root) => root.includes(`id='param-${c.offset}'`));
      const others = roots.filter((root) => !field.includes(root) &&
        !(c.alsoLaidOut || []).some((id) => root.includes(`id='${id}'`)));
      assert.ok(field.length > 0, `the field's text was laid out (${roots.join(', ')})`);
      assert.deepEqual(others, [], 'nothing else was laid out');
    });
  }
});
