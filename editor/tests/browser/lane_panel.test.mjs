// The selected lane's panel against the real plug-in: typed values with
// their units, errors and limits, drags, the wheel, keys, Alt-click, the
// selects and the Output switch, the Euclidean and Custom tabs, the step
// tools and the disabled fields, with real mouse, wheel and keyboard input.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotFolder } from './harness/paths.mjs';
import {
  ACCENT_LOW, CUSTOM, MASK_LOW, OFFSET, STORED, balancedEdits, gestureIds, hostSet, laneId, nextFrame,
  openLaneEditor, plainValues,
} from './lane_session.mjs';

let editor;
let page;

before(async () => {
  ({ editor, page } = await openLaneEditor());
});

after(async () => {
  if (editor) await editor.stop();
});

async function selectLane(lane) {
  await page.click(`#tab-${lane}`);
  await nextFrame(page);
}

async function plain(id) {
  return (await plainValues(editor, [id]))[id];
}

async function center(selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 1e-6, `${what}: ${actual} is not ${expected}`);

test('typed values are read with their units, held inside the limits and reported', async (t) => {
  const lane = 2;
  const id = (offset) => laneId(lane, offset);
  const cases = [
    // [text typed, field, set-up, plug-in value, feedback kind, feedback text, footer error]
    ['1/8', OFFSET.rate, [[id(OFFSET.rate), 16]], 8, null, '', ''],
    ['1 / 8', OFFSET.rate, [[id(OFFSET.rate), 16]], 8, null, '', ''],
    ['8', OFFSET.rate, [[id(OFFSET.rate), 4]], 8, null, '', ''],
    ['eight', OFFSET.rate, [[id(OFFSET.rate), 16]], 16, 'error', 'Enter a number from 1 to 64.',
      'Rate: enter a number from 1 to 64.'],
    ['50 %', OFFSET.amount, [[id(OFFSET.amount), 0]], 50, null, '', ''],
    ['2.5hz', OFFSET.lfo, [[id(OFFSET.lfo), 10]], 2.5, null, '', ''],
    ['12.34', OFFSET.lfo, [[id(OFFSET.lfo), 10]], 12.3, null, '', ''],
    ['30', OFFSET.lfo, [[id(OFFSET.lfo), 10]], 20, 'limit', 'Set to 20.0 Hz. Range: 0.5–20.', ''],
    ['+3st', OFFSET.transpose, [[id(OFFSET.mode), 1], [id(OFFSET.transpose), 0]], 3, null, '', ''],
    ['40', OFFSET.steps, [[id(OFFSET.steps), 24], [id(OFFSET.beats), 20]], 32, 'limit',
      'Set to 32. Range: 20–32. Lower Hits first to shorten the pattern.', ''],
    ['10', OFFSET.steps, [[id(OFFSET.steps), 24], [id(OFFSET.beats), 20]], 20, 'limit',
      'Set to 20. Range: 20–32. Lower Hits first to shorten the pattern.', ''],
    ['1e1', OFFSET.value, [[id(OFFSET.value), 100]], 100, 'error', 'Enter a number from 1 to 127.',
      'Velocity: enter a number from 1 to 127.'],
  ];
  await selectLane(lane);
  for (const [text, offset, setup, expected, kind, feedback, footer] of cases) {
    await t.test(`"${text}" in ${offset}`, async () => {
      await hostSet(editor, setup);
      editor.clearRecords();
      const input = `#param-${offset}`;
      await page.fill(input, text);
      await page.press(input, 'Enter');
      await editor.settle();
      await nextFrame(page);
      near(await plain(id(offset)), expected, text);
      const edits = balancedEdits(editor);
      if (kind === 'error') assert.deepEqual(edits, [], 'invalid text sends nothing');
      for (const edit of edits.filter((e) => e.kind === 'perform')) {
        assert.ok(edit.value >= 0 && edit.value <= 1, `normalised ${edit.value}`);
      }
      assert.equal(await page.getAttribute(`#error-${offset}`, 'data-kind'), kind);
      assert.equal(await page.textContent(`#error-${offset}`), feedback);
      assert.equal(await page.textContent('#input-error'), footer);
      assert.equal(await page.getAttribute(input, 'aria-invalid'), kind === 'error' ? 'true' : null);
      if (kind === 'error') {
        assert.equal(await page.locator(`#error-${offset} svg.icon path`).count(), 3, 'the warning icon');
        await page.focus(input);
        await page.press(input, 'Escape');
        assert.equal(await page.getAttribute(input, 'aria-invalid'), null);
        assert.equal(await page.textContent('#input-error'), '');
      }
    });
  }
  await t.test('a field shows its value with its unit', async () => {
    assert.equal(await page.inputValue(`#param-${OFFSET.lfo}`), '20.0 Hz');
    assert.equal(await page.inputValue(`#param-${OFFSET.transpose}`), '+3 st');
    assert.equal(await page.inputValue(`#param-${OFFSET.rate}`), '1/16');
  });
});

// Where a field's note is drawn, and whether a person can see it.
const noteLayout = (offset) => page.evaluate((o) => {
  const box = (element) => element.getBoundingClientRect().toJSON();
  const note = document.getElementById(`error-${o}`);
  const style = getComputedStyle(note);
  return {
    text: note.textContent, kind: note.getAttribute('data-kind'), shown: style.display !== 'none' &&
      style.visibility === 'visible' && style.clip !== 'rect(0px, 0px, 0px, 0px)' && Number(style.opacity) === 1,
    note: box(note), input: box(document.getElementById(`param-${o}`)), panel: box(document.getElementById('panel')),
    describedBy: document.getElementById(`param-${o}`).getAttribute('aria-describedby').split(' '),
  };
}, offset);

async function typeInto(offset, text) {
  await page.fill(`#param-${offset}`, text);
  await page.press(`#param-${offset}`, 'Enter');
  await editor.settle();
  await nextFrame(page);
}

test('a held value is explained by a note that shows under its field until the field is edited again', async (t) => {
  const lane = 6;
  const id = (offset) => laneId(lane, offset);
  await hostSet(editor, [[id(OFFSET.beats), 16], [id(OFFSET.steps), 16], [id(OFFSET.length), 50], [id(OFFSET.lfo), 10]]);
  await selectLane(lane);
  const cases = [
    // [field, caption, typed, stored, note]
    [OFFSET.steps, 'Steps', '8', 16, 'Set to 16. Range: 16–32. Lower Hits first to shorten the pattern.'],
    [OFFSET.length, 'Length', '400', 100, 'Set to 100 %. Range: 10–100.'],
    [OFFSET.lfo, 'LFO rate', '30', 20, 'Set to 20.0 Hz. Range: 0.5–20.'],
  ];
  for (const [offset, caption, typed, stored, text] of cases) {
    await t.test(`${caption} ${typed}`, async () => {
      await typeInto(offset, typed);
      near(await plain(id(offset)), stored, caption);
      const layout = await noteLayout(offset);
      assert.equal(layout.text, text);
      assert.equal(layout.kind, 'limit');
      assert.ok(layout.shown, 'the note is drawn');
      assert.ok(layout.note.width >= 150 && layout.note.height >= 20, `a readable box: ${JSON.stringify(layout.note)}`);
      const { note, input, panel } = layout;
      assert.ok(note.top >= input.bottom - 0.5 || note.bottom <= input.top + 0.5, 'beside the input, not over it');
      assert.ok(note.left >= panel.left && note.right <= panel.right && note.top >= panel.top &&
        note.bottom <= panel.bottom, 'inside the panel');
      if (offset !== OFFSET.lfo) assert.ok(note.top >= input.bottom - 0.5, 'under its field');
      assert.ok(layout.describedBy.includes(`error-${offset}`), 'the input is described by the note');
      assert.equal(await page.textContent('#control-help'), `${caption}: ${text}`, 'the help line repeats it');
    });
  }

  await t.test('the note stays while another field is edited and goes with the field\'s next edit', async () => {
    await typeInto(OFFSET.steps, '8');
    await typeInto(OFFSET.beats, '4');
    assert.ok((await noteLayout(OFFSET.steps)).shown, 'still there after Hits was lowered');
    await typeInto(OFFSET.steps, '8');
    assert.equal(await plain(id(OFFSET.steps)), 8);
    const layout = await noteLayout(OFFSET.steps);
    assert.deepEqual([layout.text, layout.shown], ['', false]);
  });

  await t.test('in a Custom lane the note says where Hits can be lowered', async () => {
    await hostSet(editor, [[id(OFFSET.steps), 16], [id(OFFSET.beats), 16], [STORED + lane, 1], [CUSTOM + lane, 1]]);
    await nextFrame(page);
    assert.equal(await page.isDisabled(`#param-${OFFSET.beats}`), true);
    await typeInto(OFFSET.steps, '8');
    assert.equal(await plain(id(OFFSET.steps)), 16);
    const layout = await noteLayout(OFFSET.steps);
    assert.equal(layout.text, 'Set to 16. Range: 16–32. Lower Hits on the Euclidean tab first to shorten the pattern.');
    assert.ok(layout.shown);
    await selectLane(lane + 1);
    assert.equal((await noteLayout(OFFSET.steps)).shown, false, 'selecting a lane clears the note');
  });
});

test('a vertical drag is one gesture that covers the range in 116 pixels', async (t) => {
  const lane = 3;
  const velocity = laneId(lane, OFFSET.value);
  const cases = [
    // [name, pixels up, Shift held, value after (from 50)]
    ['58 pixels move Velocity by 63', 58, false, 113],
    ['with Shift the same drag moves it by about 6', 58, true, 56],
    ['a drag that goes past the top stops at the maximum', 200, false, 127],
  ];
  await selectLane(lane);
  for (const [name, pixels, fine, expected] of cases) {
    await t.test(name, async () => {
      await hostSet(editor, [[velocity, 50]]);
      editor.clearRecords();
      const { x, y } = await center(`#param-${OFFSET.value}`);
      await page.mouse.move(x, y);
      if (fine) await page.keyboard.down('Shift');
      await page.mouse.down();
      await page.mouse.move(x, y - pixels / 2);
      await page.mouse.move(x, y - pixels);
      await page.mouse.up();
      if (fine) await page.keyboard.up('Shift');
      await editor.settle();
      assert.equal(await plain(velocity), expected);
      const edits = balancedEdits(editor);
      assert.equal(edits.filter((e) => e.kind === 'begin').length, 1);
      assert.equal(edits.filter((e) => e.kind === 'end').length, 1);
      assert.notEqual(await page.evaluate(() => document.activeElement.id), `param-${OFFSET.value}`);
    });
  }
  await t.test('in a zoomed editor the drag counts design pixels', async () => {
    await editor.hostResize(1200, 984);
    await page.waitForFunction(() => getComputedStyle(document.body).getPropertyValue('--ui-scale').trim() === '1.5');
    try {
      await hostSet(editor, [[velocity, 50]]);
      const { x, y } = await center(`#param-${OFFSET.value}`);
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x, y - 87);
      await page.mouse.up();
      await editor.settle();
      assert.equal(await plain(velocity), 113);
    } finally {
      await editor.hostResize(800, 656);
      await page.waitForFunction(() => getComputedStyle(document.body).getPropertyValue('--ui-scale').trim() === '1');
    }
  });
  await t.test('a press without movement sends nothing and starts typing', async () => {
    editor.clearRecords();
    const { x, y } = await center(`#param-${OFFSET.value}`);
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - 2);
    await page.mouse.up();
    await editor.settle();
    assert.deepEqual(editor.records('edit'), []);
    assert.equal(await page.evaluate(() => document.activeElement.id), `param-${OFFSET.value}`);
    assert.equal(await page.evaluate(() => {
      const input = document.activeElement;
      return input.selectionStart === 0 && input.selectionEnd === input.value.length;
    }), true);
    await page.keyboard.type('90');
    await page.keyboard.press('Enter');
    await editor.settle();
    assert.equal(await plain(velocity), 90);
  });
});

test('the wheel, arrow keys and Alt-click step and reset values inside the limits', async (t) => {
  const lane = 4;
  const id = (offset) => laneId(lane, offset);
  await selectLane(lane);
  const cases = [
    // [name, set-up, input, parameter, value after]
    ['one notch up adds one step', [[id(OFFSET.beats), 4], [id(OFFSET.steps), 16]],
      async () => { await hover(OFFSET.steps); await page.mouse.wheel(0, -100); }, id(OFFSET.steps), 17],
    ['one notch down takes one step', [[id(OFFSET.beats), 4], [id(OFFSET.steps), 16]],
      async () => { await hover(OFFSET.steps); await page.mouse.wheel(0, 100); }, id(OFFSET.steps), 15],
    ['three small trackpad deltas add up to one step', [[id(OFFSET.lfo), 10]],
      async () => { await hover(OFFSET.lfo); for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -15); }, id(OFFSET.lfo), 10.1],
    ['the wheel stops at the coupled limit', [[id(OFFSET.steps), 8], [id(OFFSET.beats), 8]],
      async () => { await hover(OFFSET.beats); await page.mouse.wheel(0, -100); }, id(OFFSET.beats), 8, true],
    ['the wheel stops at the field\'s own limit', [[id(OFFSET.value), 127]],
      async () => { await hover(OFFSET.value); await page.mouse.wheel(0, -100); }, id(OFFSET.value), 127, true],
    ['the wheel steps the Mode select', [[id(OFFSET.mode), 0]],
      async () => { await hover(OFFSET.mode); await page.mouse.wheel(0, -100); }, id(OFFSET.mode), 1],
    ['Up and Down step a focused field', [[id(OFFSET.channel), 5]],
      async () => {
        await page.focus(`#param-${OFFSET.channel}`);
        for (const key of ['ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowUp']) await page.keyboard.press(key);
      }, id(OFFSET.channel), 7],
    ['Alt-click resets Steps to its default', [[id(OFFSET.beats), 4], [id(OFFSET.steps), 8]],
      async () => { await page.click(`#param-${OFFSET.steps}`, { modifiers: ['Alt'] }); }, id(OFFSET.steps), 16],
    ['Alt-click keeps the default inside the limits', [[id(OFFSET.steps), 24], [id(OFFSET.beats), 20]],
      async () => { await page.click(`#param-${OFFSET.steps}`, { modifiers: ['Alt'] }); }, id(OFFSET.steps), 20],
  ];
  async function hover(offset) {
    const { x, y } = await center(`#param-${offset}`);
    await page.mouse.move(x, y);
  }
  for (const [name, setup, input, param, expected, atLimit = false] of cases) {
    await t.test(name, async () => {
      await hostSet(editor, setup);
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      editor.clearRecords();
      await input();
      await editor.settle();
      near(await plain(param), expected, name);
      const edits = balancedEdits(editor);
      if (atLimit) assert.deepEqual(edits, [], 'a field at its limit sends the host no gesture');
      await page.mouse.move(0, 0);
    });
  }
});

test('the selects, the Output switch and the mode rules of the fields', async (t) => {
  const lane = 5;
  const id = (offset) => laneId(lane, offset);
  await selectLane(lane);
  await hostSet(editor, [[id(OFFSET.mode), 0], [id(OFFSET.on), 0], [id(OFFSET.number), 100]]);

  await t.test('Note mode lists note names and leaves Transpose disabled', async () => {
    await page.selectOption(`#param-${OFFSET.number}`, { label: 'C 3' });
    await editor.settle();
    assert.equal(await plain(id(OFFSET.number)), 60);
    assert.equal(await page.textContent(`label[for=param-${OFFSET.number}]`), 'Note');
    assert.equal(await page.isDisabled(`#param-${OFFSET.transpose}`), true);
    assert.match(await page.textContent(`#help-${OFFSET.transpose}`), /^Transpose shifts arpeggio pitches only\./);
  });

  const modes = [
    // [mode label, value, caption of Note, disabled fields, enabled fields]
    ['CC', 4, 'CC number', [OFFSET.length, OFFSET.transpose], [OFFSET.number, OFFSET.value]],
    ['Arp ↑', 1, 'Note', [OFFSET.number], [OFFSET.transpose, OFFSET.length]],
    ['Chord', 3, 'Note', [OFFSET.number, OFFSET.transpose], [OFFSET.length]],
  ];
  for (const [label, value, caption, disabled, enabled] of modes) {
    await t.test(`Mode ${label}`, async () => {
      editor.clearRecords();
      await page.selectOption(`#param-${OFFSET.mode}`, { label });
      await editor.settle();
      await nextFrame(page);
      assert.deepEqual(gestureIds(editor), [id(OFFSET.mode)]);
      assert.equal(await plain(id(OFFSET.mode)), value);
      assert.equal(await page.textContent(`label[for=param-${OFFSET.number}]`), caption);
      for (const offset of disabled) assert.equal(await page.isDisabled(`#param-${offset}`), true, `${offset} disabled`);
      for (const offset of enabled) assert.equal(await page.isDisabled(`#param-${offset}`), false, `${offset} enabled`);
    });
  }

  await t.test('Controller mode numbers the Note options', async () => {
    await page.selectOption(`#param-${OFFSET.mode}`, { label: 'CC' });
    await editor.settle();
    await nextFrame(page);
    assert.equal(await page.textContent(`#param-${OFFSET.number} option[value="60"]`), '60');
    assert.equal(await page.textContent(`label[for=param-${OFFSET.value}]`), 'Value');
    assert.equal(await page.textContent(`#help-${OFFSET.value}`), 'MIDI controller value, from 1 to 127. Wheel up/down to step.');
  });

  await t.test('the Output switch toggles the lane and its row switch follows', async () => {
    await page.click(`#param-${OFFSET.on}`);
    await editor.settle();
    await nextFrame(page);
    assert.equal(await plain(id(OFFSET.on)), 1);
    assert.equal(await page.textContent(`#lane-toggle-${lane}`), 'On');
    assert.equal(await page.getAttribute(`#param-${OFFSET.on}`, 'aria-pressed'), 'true');
  });
});

test('the Euclidean and Custom tabs seed, keep and restore the custom mask', async (t) => {
  const lane = 10;
  await hostSet(editor, [[laneId(lane, OFFSET.beats), 3], [laneId(lane, OFFSET.steps), 8], [CUSTOM + lane, 0],
    [STORED + lane, 0], [MASK_LOW + lane, 0]]);
  await selectLane(lane);
  const inOrder = async (ids) => {
    const values = await plainValues(editor, ids);
    return ids.map((i) => values[i]);
  };
  const flags = () => inOrder([MASK_LOW + lane, STORED + lane, CUSTOM + lane]);

  await t.test('Custom on a fresh lane seeds the mask from the shown pattern', async () => {
    editor.clearRecords();
    await page.click('#tab-custom');
    await editor.settle();
    assert.deepEqual(gestureIds(editor), [MASK_LOW + lane, STORED + lane, CUSTOM + lane]);
    assert.deepEqual(await flags(), [0b1001001, 1, 1]);
  });
  await t.test('Hits, Shift and Rate are disabled in Custom mode; Steps stays editable', async () => {
    await nextFrame(page);
    for (const offset of [OFFSET.beats, OFFSET.shift, OFFSET.rate]) {
      assert.equal(await page.isDisabled(`#param-${offset}`), true);
    }
    assert.match(await page.getAttribute(`#param-${OFFSET.rate}`, 'aria-describedby'), /help-5/);
    assert.equal(await page.textContent(`#help-${OFFSET.rate}`),
      'Rate is kept at its stored value in Custom mode. Select the Euclidean tab to enable Rate.');
    assert.equal(await page.isHidden('#rhythm-euclidean'), true);
    assert.equal(await page.isDisabled(`#param-${OFFSET.steps}`), false);
  });
  await t.test('the step tools toggle the chosen step and its accent', async () => {
    await page.selectOption('#step-index', { value: '1' });
    editor.clearRecords();
    await page.click('#step-toggle');
    await page.click('#step-accent');
    await editor.settle();
    assert.deepEqual(gestureIds(editor), [MASK_LOW + lane, ACCENT_LOW + lane]);
    assert.deepEqual(await inOrder([MASK_LOW + lane, ACCENT_LOW + lane]), [0b1001011, 0b10]);
    await nextFrame(page);
    assert.equal(await page.getAttribute('#step-toggle', 'aria-pressed'), 'true');
    assert.equal(await page.getAttribute('#step-accent', 'title'), `Remove the velocity accent on step 2 in lane ${lane + 1}.`);
  });
  await t.test('Euclidean clears only the Custom pattern flag', async () => {
    editor.clearRecords();
    await page.focus('#tab-custom');
    await page.keyboard.press('Home');
    await editor.settle();
    assert.deepEqual(gestureIds(editor), [CUSTOM + lane]);
    assert.deepEqual(await flags(), [0b1001011, 1, 0]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'tab-euclidean');
  });
  await t.test('Custom again restores the stored mask', async () => {
    editor.clearRecords();
    await page.keyboard.press('End');
    await editor.settle();
    assert.deepEqual(gestureIds(editor), [CUSTOM + lane]);
    assert.deepEqual(await flags(), [0b1001011, 1, 1]);
  });
});

test('screenshots of the grid and the panel for four kinds of lane in both themes', async () => {
  const folder = join(screenshotFolder(), 'lanes');
  mkdirSync(folder, { recursive: true });
  const id = (lane, offset) => laneId(lane, offset);
  await hostSet(editor, [
    [id(11, OFFSET.beats), 5], [id(11, OFFSET.steps), 16], [id(11, OFFSET.on), 1], [ACCENT_LOW + 11, 0b10001],
    [id(12, OFFSET.beats), 3], [id(12, OFFSET.steps), 12], [MASK_LOW + 12, 0b101101011001], [STORED + 12, 1],
    [CUSTOM + 12, 1], [id(12, OFFSET.on), 1],
    [id(13, OFFSET.mode), 1], [id(13, OFFSET.beats), 7], [id(13, OFFSET.steps), 16], [id(13, OFFSET.transpose), 5],
    [id(13, OFFSET.on), 1],
    [id(14, OFFSET.mode), 4], [id(14, OFFSET.beats), 9], [id(14, OFFSET.steps), 32], [id(14, OFFSET.on), 1],
  ]);
  const lanes = [[11, 'euclidean'], [12, 'custom'], [13, 'arpeggio'], [14, 'controller']];
  for (const theme of ['dark', 'light']) {
    await page.click('#about');
    await page.waitForSelector('#about-dialog.show');
    await page.selectOption('#theme-select', theme);
    await page.click('#close-about');
    await page.waitForSelector('#about-dialog', { state: 'hidden' });
    assert.equal(await page.getAttribute('html', 'data-theme'), theme);
    for (const [lane, kind] of lanes) {
      await selectLane(lane);
      await page.screenshot({ path: join(folder, `${kind}-${theme}.png`) });
    }
  }
});
