// Pictures of the editor against the real plug-in, for a person to look at:
// MIDI learn, the notes of held values and each dialog, in both themes, at a
// zoom of 0.6, 1.0 and 1.5 (the window at 480 × 394, 800 × 656 and
// 1200 × 984). Each picture is taken only once what
// it shows is on screen, and is written to the screenshot folder
// (OSTRILON_SCREENSHOTS, else build/plain/editor-screenshots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { editorForFile } from './harness/editor_for_file.mjs';
import { screenshotFolder } from './harness/paths.mjs';
import { loadCore } from '../support/core_module.mjs';

const { laneId, P } = loadCore();

let editor;
let page;

editorForFile(async (opened) => {
  ({ editor, page } = opened);
  const presets = join(editor.dataHome, 'VaskorOstrilon', 'Presets');
  mkdirSync(presets, { recursive: true });
  for (const name of ['Broken Techno', 'Café Shuffle', 'Four on the Floor', 'Polymeter 5 against 7 with ghost notes and a long hi-hat tail']) {
    writeFileSync(join(presets, `${name}.json`), '{"params": {"Link group": 0}}');
  }
  // A session with something to see: a few lanes on, each with its own rhythm.
  const lanes = [[16, 4, 0], [16, 7, 2], [12, 5, 0], [32, 11, 3], [8, 3, 1], [16, 9, 0], [10, 4, 0], [24, 7, 2]];
  for (const [lane, [steps, hits, shift]] of lanes.entries()) {
    // Hits first: the plug-in holds Steps at or above Hits.
    await editor.setParam({ id: laneId(lane, P.beats), plain: hits });
    await editor.render();
    await editor.setParam({ id: laneId(lane, P.steps), plain: steps });
    await editor.setParam({ id: laneId(lane, P.shift), plain: shift });
    await editor.setParam({ id: laneId(lane, P.on), plain: lane === 5 ? 0 : 1 });
  }
  await editor.setParam({ id: laneId(3, P.mode), plain: 3 });
  await editor.render();
  await editor.tick(2);
});

const shown = (selector) => page.locator(selector).evaluate((element) =>
  element.classList.contains('show') && getComputedStyle(element).display !== 'none');

async function chooseTheme(theme) {
  await page.click('#about');
  await page.selectOption('#theme-select', theme);
  await page.click('#close-about');
  await page.waitForFunction((name) => document.documentElement.getAttribute('data-theme') === name, theme);
}

async function fitWindow(width, height, scale) {
  await editor.hostResize(width, height);
  await page.waitForFunction(([w, h, s]) => innerWidth === w && innerHeight === h &&
    document.body.style.getPropertyValue('--ui-scale') === s, [width, height, String(scale)]);
}

async function typeInto(offset, text) {
  await page.fill(`#param-${offset}`, text);
  await page.press(`#param-${offset}`, 'Enter');
  await editor.settle();
}

test('MIDI learn, held-value notes and each dialog in both themes at zoom 0.6, 1.0 and 1.5', async () => {
  const folder = screenshotFolder();
  mkdirSync(folder, { recursive: true });
  const written = [];
  const shoot = async (name, width, height) => {
    const path = join(folder, `${name}.png`);
    const image = await page.screenshot({ animations: 'disabled' });
    // PNG: the width and height are the first two words of the header chunk.
    assert.deepEqual([image.readUInt32BE(16), image.readUInt32BE(20)], [width, height], name);
    writeFileSync(path, image);
    written.push(path);
  };

  for (const theme of ['dark', 'light']) {
    await chooseTheme(theme);
    for (const [width, height, scale] of [[480, 394, 0.6], [800, 656, 1], [1200, 984, 1.5]]) {
      await fitWindow(width, height, scale);
      const tag = `${theme}-${scale.toFixed(1)}`;

      await page.click('#midi-learn');
      await page.waitForFunction(() => document.getElementById('midi-learn').textContent === 'Cancel');
      await editor.tick();
      await shoot(`midi-learn-${tag}`, width, height);
      await page.click('#midi-learn');

      // Lane 1 has 4 Hits, so Steps holds at 4; LFO rate holds at 20 Hz;
      // Velocity takes no word.
      await typeInto(P.steps, '2');
      await typeInto(P.lfo, '30');
      await typeInto(P.value, 'loud');
      await page.waitForFunction(() => document.getElementById('error-0').textContent.startsWith('Set to 4.') &&
        document.getElementById('error-9').textContent.startsWith('Set to 20.0 Hz.') &&
        document.getElementById('error-7').textContent.startsWith('Enter a number'));
      await shoot(`field-notes-${tag}`, width, height);
      await typeInto(P.steps, '16');
      await typeInto(P.lfo, '10');
      await typeInto(P.value, '100');

      await page.click('#open-state');
      await editor.tick();
      assert.ok(await shown('#preset-load-dialog'));
      await page.selectOption('#preset-list', 'Café Shuffle');
      await shoot(`preset-open-${tag}`, width, height);
      await page.keyboard.press('Escape');

      // 40 "é" are 80 bytes: the field takes the 32 that fit and says why.
      await page.click('#save-state');
      await page.locator('#preset-name').fill('é'.repeat(40));
      assert.ok(await shown('#preset-save-dialog'));
      assert.match(await page.locator('#preset-save-status').textContent(), /^The name is full/);
      await shoot(`preset-save-full-${tag}`, width, height);
      await page.keyboard.press('Escape');

      await page.click('#about');
      assert.ok(await shown('#about-dialog'));
      await shoot(`about-${tag}`, width, height);
      await page.keyboard.press('Escape');
      await editor.tick();
    }
    await fitWindow(800, 656, 1);
  }
  assert.equal(written.length, 30);
});
