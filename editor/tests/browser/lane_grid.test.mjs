// The pattern view against the real plug-in: step clicks, accents, keys on
// rows and tabs, the lane switches, copy and paste, the link selects and a
// rendered bar of an edited pattern, with real mouse and keyboard input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorForFile } from './harness/editor_for_file.mjs';
import {
  ACCENT_LOW, CUSTOM, LINK_GROUP, MASK_HIGH, MASK_LOW, OFFSET, OUTPUT_LANE, SOLO, STORED,
  balancedEdits, gestureIds, hostSet, laneId, nextFrame, plainValues,
} from './lane_session.mjs';

let editor;
let page;

editorForFile((opened) => ({ editor, page } = opened));

const euclid = (lane, steps, beats) => [[laneId(lane, OFFSET.beats), beats], [laneId(lane, OFFSET.steps), steps]];

test('clicks on step cells edit the custom mask or the accents in the plug-in', async (t) => {
  const cases = [
    {
      name: 'a click on E(3, 8) makes the lane Custom with steps 1, 3, 4 and 7, masks before flags',
      lane: 1, setup: euclid(1, 8, 3), step: 2, modifiers: [],
      expect: { [MASK_LOW + 1]: 0b1001101, [MASK_HIGH + 1]: 0, [STORED + 1]: 1, [CUSTOM + 1]: 1 },
      order: [MASK_LOW + 1, STORED + 1, CUSTOM + 1],
    },
    {
      name: 'Shift-click on a Euclidean lane sets only the accent',
      lane: 2, setup: euclid(2, 8, 3), step: 3, modifiers: ['Shift'],
      expect: { [ACCENT_LOW + 2]: 0b1000, [CUSTOM + 2]: 0, [MASK_LOW + 2]: 0 },
      order: [ACCENT_LOW + 2],
    },
    {
      name: 'a right-click sets the accent and opens no host menu',
      lane: 3, setup: euclid(3, 8, 3), step: 0, button: 'right',
      expect: { [ACCENT_LOW + 3]: 1, [CUSTOM + 3]: 0 },
      order: [ACCENT_LOW + 3],
    },
    {
      name: 'a Custom lane of 32 stored steps shortened to 8 keeps steps 9 to 32',
      lane: 4,
      setup: [[MASK_LOW + 4, 65535], [MASK_HIGH + 4, 65535], [STORED + 4, 1], [CUSTOM + 4, 1], ...euclid(4, 8, 8)],
      step: 1,
      expect: { [MASK_LOW + 4]: 0xFFFD, [MASK_HIGH + 4]: 0xFFFF, [CUSTOM + 4]: 1 },
      order: [MASK_LOW + 4],
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      await hostSet(editor, c.setup);
      editor.clearRecords();
      await page.click(`#step-${c.lane}-${c.step}`, { modifiers: c.modifiers, button: c.button || 'left' });
      await editor.settle();
      assert.deepEqual(gestureIds(editor), c.order);
      assert.deepEqual(editor.records('context-menu-request'), []);
      assert.deepEqual(await plainValues(editor, Object.keys(c.expect).map(Number)),
        Object.fromEntries(Object.entries(c.expect).map(([id, v]) => [Number(id), v])));
      assert.equal(await page.evaluate(() => document.activeElement.dataset.lane), String(c.lane));
    });
  }

  await t.test('after a step click the panel shows the Custom tab and the row says custom', async () => {
    await page.click('#tab-1');
    await nextFrame(page);
    assert.equal(await page.getAttribute('#tab-custom', 'aria-selected'), 'true');
    assert.equal(await page.isHidden('#rhythm-custom'), false);
    assert.match(await page.getAttribute('#lanes .lane[data-lane="1"]', 'aria-label'),
      /^Lane 2 pattern: 8 steps, 4 hits, custom pattern, Note, off$/);
  });

  await t.test('an accent shows only on a step that is on', async () => {
    await page.click('#step-2-1', { modifiers: ['Shift'] });
    await editor.settle();
    await nextFrame(page);
    assert.equal((await plainValues(editor, [ACCENT_LOW + 2]))[ACCENT_LOW + 2], 0b1010);
    const classes = await page.evaluate(() => [0, 1, 3].map((s) => document.getElementById(`step-2-${s}`).className));
    assert.deepEqual(classes, ['step active', 'step editing', 'step active accent']);
    assert.equal(await page.getAttribute('#step-2-3', 'aria-label'), 'Step 4: On (accent)');
    assert.equal(await page.getAttribute('#step-2-1', 'aria-label'), 'Step 2: Off');
  });
});

test('keys on a focused row choose and toggle steps; Enter and Space stop there', async () => {
  await hostSet(editor, euclid(5, 8, 2));
  await page.focus('#lanes .lane[data-lane="5"]');
  await nextFrame(page);
  assert.equal(await page.textContent('#lane-title'), 'Lane 06');
  editor.clearRecords();
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Space');
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Space');
  await editor.settle();
  // E(2, 8) is steps 1 and 5; toggling steps 3, 8 and 1 leaves 3, 5 and 8.
  assert.equal((await plainValues(editor, [MASK_LOW + 5]))[MASK_LOW + 5], 0b10010100);
  balancedEdits(editor);
  assert.deepEqual(editor.records('key-post'), [], 'no key of the grid reached the host');

  // Space outside the grid still goes to the host.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Space');
  await editor.settle();
  assert.ok(editor.records('key-post').length > 0, 'Space on the page reached the host');
});

test('keys on the lane tabs select lanes, wrapping, and move the focus', async () => {
  const cases = [
    ['tab-15', 'ArrowDown', 'tab-0', 'Lane 01'],
    ['tab-0', 'ArrowUp', 'tab-15', 'Lane 16'],
    ['tab-6', 'ArrowDown', 'tab-7', 'Lane 08'],
    ['tab-3', 'End', 'tab-15', 'Lane 16'],
    ['tab-9', 'Home', 'tab-0', 'Lane 01'],
  ];
  for (const [from, key, focused, title] of cases) {
    await page.focus(`#${from}`);
    await page.keyboard.press(key);
    await nextFrame(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), focused, `${key} on ${from}`);
    assert.equal(await page.textContent('#lane-title'), title);
    assert.equal(await page.getAttribute(`#${focused}`, 'aria-selected'), 'true');
  }
  editor.clearRecords();
  await page.focus('#tab-4');
  await page.keyboard.press('Space');
  await editor.settle();
  await nextFrame(page);
  assert.equal(await page.textContent('#lane-title'), 'Lane 05');
  assert.deepEqual(editor.records('key-post'), [], 'Space on a lane tab stays in the page');
});

test('the On/Off and Solo switches reach the plug-in and mute other lanes', async () => {
  editor.clearRecords();
  await page.click('#lane-toggle-6');
  await page.click('#lane-solo-6');
  await editor.settle();
  assert.deepEqual(gestureIds(editor), [laneId(6, OFFSET.on), SOLO + 6]);
  assert.deepEqual(await plainValues(editor, [laneId(6, OFFSET.on), SOLO + 6]),
    { [laneId(6, OFFSET.on)]: 1, [SOLO + 6]: 1 });
  await nextFrame(page);
  const lane0 = '#lanes .lane[data-lane="0"]';
  assert.match(await page.getAttribute(lane0, 'aria-label'), /, on, muted by Solo$/);
  assert.equal(await page.evaluate((s) => document.querySelector(s).classList.contains('disabled'), lane0), true);
  assert.equal(await page.textContent('#lane-toggle-6'), 'On');
  assert.equal(await page.getAttribute('#lane-solo-6', 'title'),
    'Remove solo from lane 7. Off always mutes; solos are additive.');

  await page.click('#lane-solo-6');
  await page.click('#lane-toggle-6');
  await editor.settle();
  assert.deepEqual(await plainValues(editor, [laneId(6, OFFSET.on), SOLO + 6]),
    { [laneId(6, OFFSET.on)]: 0, [SOLO + 6]: 0 });
});

test('copy and paste carry a lane into another, in an order the limits allow', async () => {
  const from = 7;
  const to = 8;
  await hostSet(editor, [
    ...euclid(from, 4, 4), [laneId(from, OFFSET.mode), 1], [laneId(from, OFFSET.channel), 5],
    [laneId(from, OFFSET.lfoMax), 120], [laneId(from, OFFSET.lfoMin), 100], [ACCENT_LOW + from, 0b101],
    ...euclid(to, 16, 12), [laneId(to, OFFSET.channel), 9], [laneId(to, OFFSET.on), 1],
    [laneId(to, OFFSET.lfoMax), 50],
  ]);
  await page.click(`#tab-${from}`);
  await page.click('#copy-lane');
  await page.click(`#tab-${to}`);
  await nextFrame(page);
  assert.equal(await page.getAttribute('#paste-lane', 'title'), `Paste lane ${from + 1} into lane ${to + 1}`);
  editor.clearRecords();
  await page.click('#paste-lane');
  await editor.settle();
  const order = gestureIds(editor);
  const at = (offset) => order.indexOf(laneId(to, offset));
  assert.ok(at(OFFSET.beats) >= 0 && at(OFFSET.beats) < at(OFFSET.steps), `Hits before Steps: ${order}`);
  assert.ok(at(OFFSET.lfoMax) >= 0 && at(OFFSET.lfoMax) < at(OFFSET.lfoMin), `LFO Max before Min: ${order}`);
  const ids = [OFFSET.steps, OFFSET.beats, OFFSET.mode, OFFSET.lfoMin, OFFSET.lfoMax, OFFSET.channel, OFFSET.on]
    .map((o) => laneId(to, o)).concat([SOLO + to, ACCENT_LOW + to]);
  const pasted = await plainValues(editor, ids);
  assert.deepEqual(ids.map((id) => pasted[id]), [4, 4, 1, 100, 120, 9, 1, 0, 0b101]);
  assert.equal(await page.textContent('#lane-edit-status'),
    `Pasted lane ${from + 1} into lane ${to + 1}. Channel, On/Off and Solo preserved.`);
});

test('the link group and the output lane chosen in the page reach the plug-in', async () => {
  assert.equal(await page.isVisible('#link-controls'), true);
  editor.clearRecords();
  await page.selectOption('#link-group', { label: 'Group 05' });
  await page.selectOption('#output-lane', { label: 'OUT 05' });
  await editor.settle();
  assert.deepEqual(gestureIds(editor), [LINK_GROUP, OUTPUT_LANE]);
  assert.deepEqual(await plainValues(editor, [LINK_GROUP, OUTPUT_LANE]), { [LINK_GROUP]: 5, [OUTPUT_LANE]: 5 });
  await nextFrame(page);
  assert.equal(await page.getAttribute('#pattern-grid', 'data-output'), 'true');
  assert.equal(await page.evaluate(() => document.getElementById('pattern-grid').style.getPropertyValue('--output-lane-index')), '4');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#lanes .lane[data-output="true"]')].map((r) => r.dataset.lane)), ['4']);

  await page.selectOption('#link-group', '0');
  await page.selectOption('#output-lane', '0');
  await editor.settle();
  assert.deepEqual(await plainValues(editor, [LINK_GROUP, OUTPUT_LANE]), { [LINK_GROUP]: 0, [OUTPUT_LANE]: 0 });
  await nextFrame(page);
  assert.equal(await page.getAttribute('#pattern-grid', 'data-output'), 'false');
});

test('a bar rendered after a step edit plays the edited pattern', async () => {
  // Lane 1 alone: E(4, 16) is steps 1, 5, 9 and 13; a click adds step 2.
  await hostSet(editor, [...euclid(0, 16, 4), [laneId(0, OFFSET.rate), 16], [laneId(0, OFFSET.on), 1]]);
  await page.click('#step-0-1');
  await editor.settle();
  await editor.transport({ playing: true, tempo: 120, position: 0 });
  editor.clearRecords();
  const { from } = await editor.render({ samples: 96000 });
  await editor.transport({ playing: false });
  await editor.render({ blocks: 1 });
  // 120 beats a minute at 48 kHz: a sixteenth is 6000 samples.
  const steps = editor.records('midi-out')
    .filter((m) => (m.data[0] & 0xF0) === 0x90 && m.data[2] > 0)
    .map((m) => (m.sample - from) / 6000);
  assert.deepEqual(steps, [0, 1, 4, 8, 12]);
});

test('the playing step shows on audible lanes only, from the plug-in\'s frames', async () => {
  await hostSet(editor, [...euclid(0, 16, 4), [laneId(0, OFFSET.on), 1], [laneId(9, OFFSET.on), 0],
    [SOLO + 1, 0], [SOLO + 2, 0]]);
  await editor.transport({ playing: true, tempo: 120, position: 0 });
  await editor.render({ samples: 6000 * 5 + 100 });
  await editor.tick(1);
  await nextFrame(page);
  const playing = () => page.evaluate(() => [...document.querySelectorAll('.step.playing')].map((c) => c.id));
  assert.deepEqual((await playing()).filter((id) => id.startsWith('step-0-')), ['step-0-5']);
  assert.deepEqual((await playing()).filter((id) => id.startsWith('step-9-')), [], 'a lane that is off');

  // Lanes 2 and 3 soloed: lane 1 is on but muted, and shows no playing step.
  await hostSet(editor, [[SOLO + 1, 1], [SOLO + 2, 1]]);
  await nextFrame(page);
  assert.deepEqual((await playing()).filter((id) => id.startsWith('step-0-')), []);
  assert.match(await page.getAttribute('#lanes .lane[data-lane="0"]', 'aria-label'), /, on, muted by Solo$/);
  assert.match(await page.getAttribute('#lanes .lane[data-lane="0"]', 'title'), / · Muted by Solo · /);
  await hostSet(editor, [[SOLO + 1, 0], [SOLO + 2, 0]]);
  await editor.transport({ playing: false });
  await editor.render({ blocks: 1 });
  await editor.tick(1);
});

test('frames that repeat the last one leave every row untouched', async () => {
  await editor.tick(2);
  await nextFrame(page);
  await page.evaluate(() => {
    window.__rowMutations = 0;
    new MutationObserver((records) => { window.__rowMutations += records.length; })
      .observe(document.getElementById('lanes'), { subtree: true, attributes: true, childList: true, characterData: true });
  });
  await editor.tick(3);
  await nextFrame(page);
  assert.equal(await page.evaluate(() => window.__rowMutations), 0);
});

test('a row\'s label follows a switch to Custom that shows the same pattern', async () => {
  // E(3, 8) stored as the custom mask: switching to Custom changes no step.
  await hostSet(editor, [...euclid(12, 8, 3), [MASK_LOW + 12, 0b1001001], [STORED + 12, 1], [CUSTOM + 12, 0]]);
  await nextFrame(page);
  const row = '#lanes .lane[data-lane="12"]';
  assert.doesNotMatch(await page.getAttribute(row, 'aria-label'), /custom pattern/);
  await hostSet(editor, [[CUSTOM + 12, 1]]);
  await nextFrame(page);
  assert.match(await page.getAttribute(row, 'aria-label'), /3 hits, custom pattern, Note/);
});
