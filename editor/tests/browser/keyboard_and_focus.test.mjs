// The editor without a mouse, against the real plug-in through the relay: a
// control that a browser operates with Space alone answers Enter, while Space
// still goes to the host; and the focus ring stands out from what it is drawn
// on in both themes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { editorForFile } from './harness/editor_for_file.mjs';

let editor;
let page;

editorForFile((opened) => ({ editor, page } = opened));

const preferenceRequests = () => editor.pageMessages
  .filter((m) => m && m.msg === 'SAMFUI' && m.msgTag === 999)
  .map((m) => JSON.parse(Buffer.from(m.data, 'base64').toString('utf8')));

const settled = () => editor.settled();

// Tabs forward until the element with the id has the focus (at most 60 keys).
async function tabTo(id) {
  for (let i = 0; i < 60; i++) {
    if (await page.evaluate(() => document.activeElement && document.activeElement.id) === id) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reached #${id}`);
}

test('Enter toggles the tooltips switch, while Space on it still reaches the host and toggles nothing', async () => {
  await page.mouse.click(5, 5);
  await tabTo('about');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#about-dialog.show');
  await tabTo('tooltips-toggle');
  const checked = () => page.evaluate(() => document.getElementById('tooltips-toggle').checked);
  assert.equal(await checked(), true);

  editor.clearRecords();
  await page.keyboard.press('Space');
  await settled();
  assert.equal(await checked(), true, 'Space is the host\'s');
  assert.deepEqual(editor.records('key-post').map((k) => [k.kind, k.wParam]), [['keydown', 32], ['keyup', 32]]);

  await page.keyboard.press('Enter');
  await settled();
  assert.equal(await checked(), false);
  assert.deepEqual(preferenceRequests().at(-1), { dark: '2', tooltips: false }, 'the choice is stored');
  assert.equal(await page.evaluate(() => document.querySelectorAll('#viewport [title]').length), 0,
    'the tooltips are off');
  assert.ok(await page.evaluate(() => document.getElementById('about-dialog').classList.contains('show')),
    'Enter did not close the dialog');

  await page.keyboard.press('Enter');
  await settled();
  assert.equal(await checked(), true);
  assert.deepEqual(preferenceRequests().at(-1), { dark: '2', tooltips: true });
  await page.keyboard.press('Escape');
  await page.waitForSelector('#about-dialog', { state: 'hidden' });
});

// The focused element's ring colour against the colour beneath the ring: the
// first opaque background among the element's ancestors (the ring lies
// outside the element, on its parent's ground), blended over the page.
const ringContrast = () => page.evaluate(() => {
  const parse = (text) => {
    const m = /rgba?\(([^)]+)\)/.exec(text);
    const [r, g, b, a = 1] = m[1].split(',').map(Number);
    return { r, g, b, a };
  };
  const over = (top, bottom) => ({
    r: top.r * top.a + bottom.r * (1 - top.a), g: top.g * top.a + bottom.g * (1 - top.a),
    b: top.b * top.a + bottom.b * (1 - top.a), a: 1,
  });
  const luminance = ({ r, g, b }) => {
    const channel = (v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const element = document.activeElement;
  const style = getComputedStyle(element);
  const layers = [];
  for (let el = element.parentElement; el; el = el.parentElement) {
    const bg = parse(getComputedStyle(el).backgroundColor);
    if (bg.a > 0) layers.push(bg);
    if (bg.a === 1) break;
  }
  let ground = parse(getComputedStyle(document.body).backgroundColor);
  for (const layer of layers.reverse()) ground = over(layer, ground);
  const ring = parse(style.outlineColor);
  const [hi, lo] = [luminance(ring), luminance(ground)].sort((x, y) => y - x);
  return { id: element.id || element.className, width: style.outlineWidth, style: style.outlineStyle,
    contrast: (hi + 0.05) / (lo + 0.05) };
});

test('the focus ring has at least 3:1 against what it is drawn on, in both themes', async (t) => {
  // Reached by keyboard, so that the browser draws the ring: a lane tab and
  // row, a panel field and tab, a lane tool, a footer button, and in the About
  // dialog the theme select and the tooltips switch.
  const targets = ['tab-0', 'param-0', 'tab-euclidean', 'param-4', 'copy-lane', 'save-state'];
  for (const [theme, dark] of [['dark', 2], ['light', 1]]) {
    await page.evaluate((d) => {
      SAMFUI(999, -1, JSON.stringify({ dark: d, tooltips: true }));
      SAMFUI(8, -1, 'ready');
    }, dark);
    await editor.tick();
    await page.waitForFunction((name) => document.documentElement.getAttribute('data-theme') === name, theme);
    await t.test(theme, async () => {
      await page.mouse.click(5, 5);
      for (const id of targets) {
        await tabTo(id);
        const ring = await ringContrast();
        assert.deepEqual([ring.width, ring.style], ['3px', 'solid'], id);
        assert.ok(ring.contrast >= 3, `${theme} #${id}: ${ring.contrast.toFixed(2)}:1`);
      }
      // The row of lane 1 takes the focus from its tab with Tab.
      await tabTo('tab-0');
      await page.keyboard.press('Tab');
      const row = await ringContrast();
      assert.match(row.id, /\blane\b/);
      assert.ok(row.contrast >= 3, `${theme} lane row: ${row.contrast.toFixed(2)}:1`);
      await tabTo('about');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#about-dialog.show');
      for (const id of ['theme-select', 'tooltips-toggle', 'close-about']) {
        await tabTo(id);
        const ring = await ringContrast();
        assert.ok(ring.contrast >= 3, `${theme} #${id}: ${ring.contrast.toFixed(2)}:1`);
      }
      await page.keyboard.press('Escape');
      await page.waitForSelector('#about-dialog', { state: 'hidden' });
    });
  }
});
