// The selected lane's panel against the real plug-in: typed values with
// their units, errors and limits, drags, the wheel, keys, Alt-click, the
// selects and the Output switch, the Euclidean and Custom tabs, the step
// tools and the disabled fields, with real mouse, wheel and keyboard input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { editorForFile } from './harness/editor_for_file.mjs';
import { screenshotFolder } from './harness/paths.mjs';
import {
  ACCENT_LOW, CUSTOM, MASK_LOW, OFFSET, STORED, balancedEdits, gestureIds, hostSet, laneId, nextFrame,
  notesOnScreen, plainValues,
} from './lane_session.mjs';

let editor;
let page;

editorForFile((opened) => ({ editor, page } = opened));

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
    ['30', OFFSET.lfo, [[id(OFFSET.lfo), 10]], 20, 'limit', 'Set to 20.0 Hz. Range: 0.5–20.0 Hz.', ''],
    ['+3st', OFFSET.transpose, [[id(OFFSET.mode), 1], [id(OFFSET.transpose), 0]], 3, null, '', ''],
    // Above 32 Hits has nothing to do with it; below Hits it has.
    ['40', OFFSET.steps, [[id(OFFSET.steps), 24], [id(OFFSET.beats), 20]], 32, 'limit', 'Set to 32. Range: 20–32.', ''],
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

async function typeInto(offset, text) {
  await page.fill(`#param-${offset}`, text);
  await page.press(`#param-${offset}`, 'Enter');
  await editor.settle();
  await nextFrame(page);
}

async function useTheme(dark) {
  await page.evaluate((d) => {
    SAMFUI(999, -1, JSON.stringify({ dark: d, tooltips: true }));
    SAMFUI(8, -1, 'ready');
  }, dark);
  await editor.tick();
  await nextFrame(page);
}

test('a held value is explained by a note under its field that covers no control, at every scale in both themes', async (t) => {
  const lane = 6;
  const id = (offset) => laneId(lane, offset);
  // Steps before Hits: Steps never goes below Hits in the plug-in.
  const euclidean = [[CUSTOM + lane, 0], [id(OFFSET.steps), 16], [id(OFFSET.beats), 16], [id(OFFSET.mode), 0]];
  const cases = [
    // [what, set-up, field, typed, note]
    ['Steps held by Hits', euclidean, OFFSET.steps, '8',
      'Set to 16. Range: 16–32. Lower Hits first to shorten the pattern.'],
    ['Hits held by Steps', euclidean, OFFSET.beats, '40', 'Set to 16. Range: 1–16.'],
    ['Channel', euclidean, OFFSET.channel, '20', 'Set to 16. Range: 1–16.'],
    ['Length', euclidean, OFFSET.length, '400', 'Set to 100 %. Range: 10–100 %.'],
    ['LFO rate', euclidean, OFFSET.lfo, '30', 'Set to 20.0 Hz. Range: 0.5–20.0 Hz.'],
    ['LFO Max', euclidean, OFFSET.lfoMax, '200', 'Set to 127. Range: 0–127.'],
    ['Steps in a Custom lane', [[STORED + lane, 1], [CUSTOM + lane, 1]], OFFSET.steps, '1', 'Set to 2. Range: 2–32.'],
    ['a word in Velocity', euclidean, OFFSET.value, 'loud', 'Enter a number from 1 to 127.'],
  ];
  for (const [theme, dark] of [['dark', 2], ['light', 1]]) {
    await useTheme(dark);
    for (const [width, height, scale] of [[480, 394, 0.6], [800, 656, 1], [1200, 984, 1.5]]) {
      await editor.hostResize(width, height);
      await page.waitForFunction((s) => document.body.style.getPropertyValue('--ui-scale') === s, String(scale));
      for (const [what, setup, offset, typed, text] of cases) {
        await t.test(`${what}, ${theme} at ${scale}`, async () => {
          await hostSet(editor, setup);
          await selectLane(lane + 1);
          await selectLane(lane);
          await typeInto(offset, typed);
          const notes = await notesOnScreen(page);
          assert.deepEqual(notes.map((n) => [n.id, n.text]), [[`error-${offset}`, text]]);
          const [note] = notes;
          assert.ok(note.drawn && note.readable, `the note is drawn to be read: ${JSON.stringify(note)}`);
          assert.ok(note.whole, 'the note lies whole in the panel\'s visible part');
          assert.ok(note.under, 'the note lies under its field');
          assert.deepEqual(note.covers, [], 'the note covers no control');
        });
      }
    }
  }
  await editor.hostResize(800, 656);
  await page.waitForFunction(() => document.body.style.getPropertyValue('--ui-scale') === '1');
  await useTheme(2);

  await t.test('three notes at once all show, and none covers a control', async () => {
    await hostSet(editor, euclidean);
    await selectLane(lane + 1);
    await selectLane(lane);
    await typeInto(OFFSET.steps, '8');
    await typeInto(OFFSET.lfo, '30');
    await typeInto(OFFSET.value, 'loud');
    const notes = await notesOnScreen(page);
    assert.deepEqual(notes.map((n) => n.id).sort(), ['error-0', 'error-7', 'error-9']);
    for (const note of notes) {
      assert.ok(note.drawn && note.whole && note.under, JSON.stringify(note));
      assert.deepEqual(note.covers, [], `${note.id} covers no control`);
    }
  });

  await t.test('the note stays while another field is edited and goes with the field\'s next edit', async () => {
    await hostSet(editor, euclidean);
    await selectLane(lane + 1);
    await selectLane(lane);
    await typeInto(OFFSET.steps, '8');
    await typeInto(OFFSET.beats, '4');
    assert.deepEqual((await notesOnScreen(page)).map((n) => n.id), ['error-0'], 'still there after Hits was lowered');
    await typeInto(OFFSET.steps, '8');
    assert.equal(await plain(id(OFFSET.steps)), 8);
    assert.deepEqual(await notesOnScreen(page), []);
  });
});

test('a Custom lane\'s pattern gets shorter than its Hits without leaving Custom: Hits goes down first', async (t) => {
  const lane = 9;
  const id = (offset) => laneId(lane, offset);
  // Steps before Hits: Steps never goes below Hits in the plug-in.
  const custom = [[id(OFFSET.steps), 16], [id(OFFSET.beats), 16], [MASK_LOW + lane, 0b1001], [STORED + lane, 1],
    [CUSTOM + lane, 1]];
  const cases = [
    // [how, input, Steps and Hits after]
    ['typed', async () => typeInto(OFFSET.steps, '8'), 8],
    ['the Down key', async () => {
      await page.focus(`#param-${OFFSET.steps}`);
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Escape');
      await editor.settle();
    }, 15],
    ['the wheel', async () => {
      const { x, y } = await center(`#param-${OFFSET.steps}`);
      await page.mouse.move(x, y);
      await page.mouse.wheel(0, 100);
      await editor.settle();
    }, 15],
  ];
  for (const [how, input, expected] of cases) {
    await t.test(how, async () => {
      await hostSet(editor, custom);
      await selectLane(lane);
      editor.clearRecords();
      await input();
      await nextFrame(page);
      assert.deepEqual(gestureIds(editor), [id(OFFSET.beats), id(OFFSET.steps)], 'Hits, then Steps');
      assert.deepEqual(await plainValues(editor, [id(OFFSET.steps), id(OFFSET.beats), CUSTOM + lane, MASK_LOW + lane]),
        { [id(OFFSET.steps)]: expected, [id(OFFSET.beats)]: expected, [CUSTOM + lane]: 1, [MASK_LOW + lane]: 0b1001 },
        'the lane stays Custom with its steps');
      assert.equal(await page.textContent(`#error-${OFFSET.steps}`), '', 'nothing was held');
      assert.equal(await page.getAttribute(`#tab-custom`, 'aria-selected'), 'true');
    });
  }
  await t.test('the field says so', async () => {
    assert.equal(await page.textContent(`#help-${OFFSET.steps}`),
      'Pattern length: the custom steps that play. A shorter pattern lowers Hits with it. Wheel up/down to step.');
  });
  await t.test('in a Euclidean lane Hits is left alone and Steps is held at it', async () => {
    await hostSet(editor, [[CUSTOM + lane, 0], [id(OFFSET.steps), 16], [id(OFFSET.beats), 16]]);
    await nextFrame(page);
    editor.clearRecords();
    await typeInto(OFFSET.steps, '8');
    assert.deepEqual(gestureIds(editor), [id(OFFSET.steps)]);
    assert.deepEqual(await plainValues(editor, [id(OFFSET.steps), id(OFFSET.beats)]),
      { [id(OFFSET.steps)]: 16, [id(OFFSET.beats)]: 16 });
    assert.equal(await page.textContent(`#error-${OFFSET.steps}`),
      'Set to 16. Range: 16–32. Lower Hits first to shorten the pattern.');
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
      async () => { await hover(OFFSET.lfo); await trackpadWheel(OFFSET.lfo, [-15, -15, -15]); }, id(OFFSET.lfo), 10.1],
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
  // Wheel events 10 ms apart, as a trackpad sends them: the page adds up
  // deltas only within a quarter of a second, so their time stamps are the
  // gesture's own, not when a busy machine gets round to delivering them.
  async function trackpadWheel(offset, deltas) {
    const { x, y } = await center(`#param-${offset}`);
    const cdp = await page.context().newCDPSession(page);
    try {
      const start = Date.now() / 1000;
      for (const [i, deltaY] of deltas.entries()) {
        await cdp.send('Input.dispatchMouseEvent',
          { type: 'mouseWheel', x, y, deltaX: 0, deltaY, timestamp: start + i * 0.01 });
      }
    } finally {
      await cdp.detach();
    }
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
