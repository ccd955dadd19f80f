// The About dialog's preferences and the fitting of the editor to its window,
// against the real plug-in through the relay: the theme and the tooltip
// switch are written to the preferences file and come back when the editor
// opens again; "System" follows the colour scheme; the resize handle asks the
// host for sizes inside the bounds, by drag and by keys, in CSS pixels.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startEditor } from './harness/editor_relay.mjs';
import { editorForFile } from './harness/editor_for_file.mjs';

let editor;
let page;

editorForFile((opened) => ({ editor, page } = opened));

const preferencesFile = () => join(editor.dataHome, 'VaskorOstrilon', 'preferences.json');
const preferenceRequests = () => editor.pageMessages
  .filter((m) => m && m.msg === 'SAMFUI' && m.msgTag === 999)
  .map((m) => JSON.parse(Buffer.from(m.data, 'base64').toString('utf8')));
const appearance = () => page.evaluate(() => ({
  theme: document.documentElement.getAttribute('data-theme'),
  bsTheme: document.documentElement.getAttribute('data-bs-theme'),
  select: document.getElementById('theme-select').value,
  tooltips: document.getElementById('tooltips-toggle').checked,
}));
// Every title in the document, as a sorted list of texts.
const titles = () => page.evaluate(() => [...document.querySelectorAll('[title]')]
  .map((element) => element.getAttribute('title')).sort());
const themeBecomes = (theme) => page.waitForFunction(
  (name) => document.documentElement.getAttribute('data-theme') === name, theme);
const focused = () => page.evaluate(() => document.activeElement.id);

test('theme and tooltips are saved to the preferences file and restored when the editor opens again', async () => {
  assert.deepEqual(await appearance(), { theme: 'dark', bsTheme: 'dark', select: 'dark', tooltips: true });
  const shown = await titles();
  assert.ok(shown.length > 100, 'the editor carries its hints as titles');

  await page.click('#about');
  assert.equal(await focused(), 'theme-select', 'the dialog\'s first control takes the focus');
  await page.selectOption('#theme-select', 'light');
  assert.deepEqual(await appearance(), { theme: 'light', bsTheme: 'light', select: 'light', tooltips: true });
  await page.click('#tooltips-toggle');
  assert.deepEqual(await titles(), [], 'switching tooltips off removes every title');
  assert.deepEqual(preferenceRequests().slice(-2), [{ dark: '1', tooltips: true }, { dark: '1', tooltips: false }]);
  await editor.tick();
  assert.deepEqual(JSON.parse(readFileSync(preferencesFile(), 'utf8')), { dark: 1, tooltips: false });
  await page.click('#close-about');
  assert.equal(await focused(), 'about', 'the opener has the focus back');

  await editor.close();
  page = await editor.open();
  await editor.tick(2);
  assert.deepEqual(await appearance(), { theme: 'light', bsTheme: 'light', select: 'light', tooltips: false });
  assert.deepEqual(await titles(), []);
  // Without pop-up hints the keyboard's help line still reads them.
  await page.focus('#copy-lane');
  assert.equal(await page.locator('#control-help').textContent(),
    'Copy lane 1: rhythm, MIDI message and modulation; not channel, On/Off or Solo');

  await page.click('#brand-logo');
  await page.click('#tooltips-toggle');
  await page.keyboard.press('Escape');
  assert.equal(await focused(), 'brand-logo');
  await editor.tick();
  assert.deepEqual(await titles(), shown, 'switching tooltips on restores the same texts');
  assert.deepEqual(JSON.parse(readFileSync(preferencesFile(), 'utf8')), { dark: 1, tooltips: true });
});

test('"System" is sent as "0" and follows the colour scheme as it changes', async () => {
  await page.emulateMedia({ colorScheme: 'light' });
  await page.click('#about');
  await page.selectOption('#theme-select', 'auto');
  assert.deepEqual(preferenceRequests().at(-1), { dark: '0', tooltips: true });
  assert.equal((await appearance()).theme, 'light');
  // The browser reports a change of the scheme with its next rendering step.
  await page.emulateMedia({ colorScheme: 'dark' });
  await themeBecomes('dark');
  assert.deepEqual(await appearance(), { theme: 'dark', bsTheme: 'dark', select: 'auto', tooltips: true });
  await page.emulateMedia({ colorScheme: 'light' });
  await themeBecomes('light');
  await page.click('#close-about');
  await editor.tick();
  assert.equal(JSON.parse(readFileSync(preferencesFile(), 'utf8')).dark, 0);
});

const resizeRequests = () => editor.records('resize-request').map(({ width, height }) => ({ width, height }));
const uiScale = () => page.evaluate(() => document.body.style.getPropertyValue('--ui-scale'));
// The page refits itself on the window's resize event, which follows the new size.
const fittedTo = (width, height) => page.waitForFunction(([w, h]) => window.innerWidth === w &&
  window.innerHeight === h && document.body.style.getPropertyValue('--ui-scale') ===
  String(Math.min(w / 800, h / 656)), [width, height]);

test('the canvas is zoomed to fit the window', async () => {
  for (const [width, height, scale] of [[1200, 984, '1.5'], [1200, 656, '1'], [480, 394, '0.6'], [800, 656, '1']]) {
    await editor.hostResize(width, height);
    await fittedTo(width, height);
    assert.equal(await uiScale(), scale, `${width} × ${height}`);
  }
});

test('the resize handle asks the host for sizes inside the bounds, by keys and by drag', async () => {
  editor.clearRecords();
  await page.focus('#resize');
  await page.keyboard.press('-');
  await editor.settle();
  assert.deepEqual(resizeRequests(), [{ width: 720, height: 590 }]);
  await fittedTo(720, 590); // the height limits the zoom: 590 / 656
  await page.keyboard.press('+');
  await page.keyboard.press('Enter');
  await editor.settle();
  assert.deepEqual(resizeRequests().slice(1), [{ width: 800, height: 656 }, { width: 800, height: 656 }]);
  assert.equal(await focused(), 'resize', 'the keys are the handle\'s own');

  await editor.hostResize(480, 394);
  await fittedTo(480, 394);
  editor.clearRecords();
  await page.keyboard.press('-');
  await editor.settle();
  assert.deepEqual(resizeRequests(), [{ width: 480, height: 394 }], 'never below the smallest size');
  await page.keyboard.press('Enter');
  await editor.settle();
  await fittedTo(800, 656);

  editor.clearRecords();
  const box = await page.locator('#resize').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 200, y + 10);
  await editor.settle();
  await page.mouse.move(x + 9000, y + 9000);
  await editor.settle();
  await page.mouse.up();
  await page.mouse.move(x - 300, y - 300);
  await editor.settle();
  assert.deepEqual(resizeRequests(), [{ width: 1000, height: 820 }, { width: 2400, height: 1968 }],
    'the larger direction wins, held at three times the canvas; nothing after the release');
  await fittedTo(2400, 1968);
});

test('on a screen scaled by 1.5 the page asks in CSS pixels and the host gets device pixels', async () => {
  const scaled = await startEditor({ scale: 1.5 });
  try {
    const scaledPage = await scaled.open();
    await scaled.tick(2);
    await scaledPage.focus('#resize');
    scaled.clearRecords();
    await scaledPage.keyboard.press('-');
    await scaled.settle();
    assert.deepEqual(scaled.records('resize-request').map(({ width, height }) => ({ width, height })),
      [{ width: 1080, height: 885 }]);
    await scaledPage.waitForFunction(() => window.innerWidth === 720 && window.innerHeight === 590 &&
      document.body.style.getPropertyValue('--ui-scale') === String(590 / 656), null);
  } finally {
    await scaled.stop();
  }
  assert.ok(existsSync(preferencesFile()));
});
