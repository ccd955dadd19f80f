// What a user sees, against the real plug-in through the relay: every caption,
// label, button text and tab of the main view and the dialogs is whole in its
// box at every zoom and display scale, captions of one kind share one size, a
// focused control keeps its face, the resize handle lies beside the maker's
// logo, the notes of one row name their fields, and a preset name of 64
// bytes can be read whole with tooltips off.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startEditor } from './harness/editor_relay.mjs';
import { editorForFile } from './harness/editor_for_file.mjs';
import { loadCore } from '../support/core_module.mjs';

const { laneId, P } = loadCore();
let editor;
let page;

editorForFile((opened) => {
  ({ editor, page } = opened);
}, { closeDialogs: true });

const ZOOMS = [0.6, 1, 1.5];

// The host window that gives the page the zoom, on a display of the scale.
async function zoomTo(session, view, zoom, displayScale) {
  await session.hostResize(Math.round(800 * zoom * displayScale), Math.round(656 * zoom * displayScale));
  await view.waitForFunction((z) => Math.abs(Number(document.body.style.getPropertyValue('--ui-scale')) - z) < 0.01,
    zoom);
}

// Every visible text of the kinds a user reads as a caption, a label, a
// button, a tab or a title inside the scope whose text runs outside its box
// (past the border, horizontally: where an ellipsis or a clip cuts it, or where
// it spills over its neighbour). A select counts with the option it shows.
const cutTexts = (view, scope) => view.evaluate((selector) => {
  const cut = [];
  const kinds = 'label, legend, button, .nav-link, h1, h2, h3, .modal-title, #enabled-count, #preset-current, select';
  for (const element of document.querySelector(selector).querySelectorAll(kinds)) {
    if (element.closest('.sr-only, [hidden]') || element.getClientRects().length === 0) continue;
    const box = element.getBoundingClientRect();
    // Visually hidden labels (the Output field's) are a pixel wide.
    if (box.width <= 2) continue;
    const style = getComputedStyle(element);
    const zoom = box.width / element.offsetWidth;
    const left = box.left + parseFloat(style.borderLeftWidth) * zoom;
    const right = box.right - parseFloat(style.borderRightWidth) * zoom;
    let text;
    let from;
    let to;
    if (element.tagName === 'SELECT') {
      if (element.size > 1 || element.selectedIndex < 0) continue;
      text = element.options[element.selectedIndex].textContent;
      const context = document.createElement('canvas').getContext('2d');
      context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      from = left + parseFloat(style.paddingLeft) * zoom;
      to = from + context.measureText(text).width * zoom;
      if (to > right - parseFloat(style.paddingRight) * zoom + 0.05) cut.push(`${element.id}: "${text}"`);
      continue;
    }
    text = element.textContent.trim();
    if (text === '') continue;
    const range = document.createRange();
    range.selectNodeContents(element);
    const extent = range.getBoundingClientRect();
    if (extent.left < left - 0.05 || extent.right > right + 0.05) {
      cut.push(`${element.id || element.htmlFor || element.className}: "${text}" ` +
        `${extent.width.toFixed(1)} in ${(right - left).toFixed(1)}`);
    }
  }
  return cut;
}, scope);

// The main view of lane 1 (Note mode) and lane 2 (Controller mode), the
// Custom tab, and each dialog.
async function allCutTexts(session, view, zoom, displayScale) {
  const found = [];
  const where = `zoom ${zoom}, display ${displayScale}`;
  const note = async (what, scope) => {
    for (const text of await cutTexts(view, scope)) found.push(`${where}, ${what}: ${text}`);
  };
  await view.click('#tab-1');
  await session.settle();
  await note('lane 2', '#viewport');
  await view.click('#tab-0');
  await session.settle();
  await note('lane 1', '#viewport');
  await view.click('#tab-custom');
  await session.settle();
  await note('Custom tab', '#rhythm-custom');
  await view.click('#tab-euclidean');
  await session.settle();
  for (const [opener, dialog] of [['#open-state', '#preset-load-dialog'], ['#save-state', '#preset-save-dialog'],
    ['#about', '#about-dialog']]) {
    await view.click(opener);
    await view.waitForSelector(`${dialog}.show`);
    await session.tick();
    await note(dialog, dialog);
    await view.keyboard.press('Escape');
    await view.waitForSelector(dialog, { state: 'hidden' });
  }
  return found;
}

test('no caption, label, button text, tab or title is cut at zoom 0.6, 1 and 1.5 on displays of scale 1 and 1.5',
  async () => {
    // Lane 2 in Controller mode shows the longer captions "CC number" and "Value".
    await editor.setParam({ id: laneId(1, P.mode), plain: 4 });
    await editor.render();
    await editor.tick();
    const found = [];
    const second = await startEditor({ scale: 1.5 });
    try {
      const secondPage = await second.open();
      await second.tick(2);
      await second.setParam({ id: laneId(1, P.mode), plain: 4 });
      await second.render();
      await second.tick();
      for (const [session, view, displayScale] of [[editor, page, 1], [second, secondPage, 1.5]]) {
        for (const zoom of ZOOMS) {
          await zoomTo(session, view, zoom, displayScale);
          found.push(...await allCutTexts(session, view, zoom, displayScale));
        }
      }
    } finally {
      await second.stop();
      await editor.hostResize(800, 656);
    }
    assert.deepEqual(found, []);
  });

test('captions of one kind are drawn at one size: the modulation captions as every field caption', async () => {
  const sizes = await page.evaluate(() => {
    const of = (selector) => [...document.querySelectorAll(selector)]
      .filter((element) => element.getBoundingClientRect().width > 2)
      .map((element) => {
        const style = getComputedStyle(element);
        return `${element.textContent}: ${style.fontSize} ${style.fontWeight} ${style.letterSpacing}`;
      });
    return { fields: of('#panel .field > label'), legends: of('#panel legend') };
  });
  assert.ok(sizes.fields.length >= 14, sizes.fields.join('; '));
  for (const [kind, list] of Object.entries(sizes)) {
    const first = list[0].replace(/^[^:]*: /, '');
    assert.deepEqual(list.filter((entry) => !entry.endsWith(`: ${first}`)), [], `${kind} all at ${first}`);
  }
});

// The face of a control: everything of its look but the ring. A field's input
// shows the focus border colour, and a focused input or select the shadow
// every field has, by design; those are left out for them.
function faceInPage(element) {
  const style = getComputedStyle(element);
  const input = element.tagName === 'INPUT' || element.tagName === 'SELECT';
  return [style.backgroundColor, style.backgroundImage, style.color, element.closest('.field') ? '' : style.borderColor,
    input ? '' : style.boxShadow, style.opacity].join(' | ');
}
const faceOfFocused = () => page.evaluate((face) => {
  const element = document.activeElement;
  return { id: element.id || element.className, face: new Function(`return (${face})`)()(element) };
}, faceInPage.toString());

test('a control focused from the keyboard keeps its face and adds the ring', async () => {
  // The face of every control with nothing focused and the pointer away.
  await page.mouse.move(1, 1);
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const faces = await page.evaluate((face) => {
    const faceOf = new Function(`return (${face})`)();
    const map = {};
    for (const element of document.querySelectorAll('button, select, input')) {
      map[element.id || element.className] = faceOf(element);
    }
    return map;
  }, faceInPage.toString());
  const changed = [];
  const seen = new Set();
  // One round of Tab through the main view, then through each dialog.
  const tour = async (count) => {
    for (let i = 0; i < count; i++) {
      await page.keyboard.press('Tab');
      const focused = await faceOfFocused();
      if (!(focused.id in faces) || seen.has(focused.id)) continue;
      seen.add(focused.id);
      if (faces[focused.id] !== focused.face) changed.push(`#${focused.id}: ${faces[focused.id]} became ${focused.face}`);
    }
  };
  await tour(60);
  for (const opener of ['#open-state', '#save-state', '#about']) {
    await page.click(opener);
    await editor.tick();
    await tour(6);
    await page.evaluate(() => bootstrap.Modal.getInstance(document.querySelector('.modal.show')).hide());
    await editor.tick();
  }
  for (const id of ['open-state', 'save-state', 'about', 'brand-logo', 'copy-lane', 'close-about']) {
    assert.ok(seen.has(id), `#${id} was focused from the keyboard`);
  }
  assert.deepEqual(changed, []);
});

test('the resize handle lies beside the maker\'s logo at every zoom: a click on the logo opens About', async () => {
  try {
    for (const zoom of ZOOMS) {
      await zoomTo(editor, page, zoom, 1);
      const overlap = await page.evaluate(() => {
        const logo = document.getElementById('brand-logo').getBoundingClientRect();
        const handle = document.getElementById('resize').getBoundingClientRect();
        return Math.max(0, Math.min(logo.right, handle.right) - Math.max(logo.left, handle.left)) *
          Math.max(0, Math.min(logo.bottom, handle.bottom) - Math.max(logo.top, handle.top));
      });
      assert.equal(overlap, 0, `zoom ${zoom}: the handle covers ${overlap} px² of the logo`);
      const corner = await page.evaluate(() => {
        const logo = document.getElementById('brand-logo').getBoundingClientRect();
        const [x, y] = [logo.right - 2, logo.bottom - 2];
        return { x, y, hit: Boolean(document.elementFromPoint(x, y)?.closest('#brand-logo')) };
      });
      assert.ok(corner.hit, `zoom ${zoom}: the logo's corner is the logo's`);
      editor.clearRecords();
      await page.mouse.click(corner.x, corner.y);
      await page.waitForSelector('#about-dialog.show');
      await page.keyboard.press('Escape');
      await page.waitForSelector('#about-dialog', { state: 'hidden' });
      assert.deepEqual(editor.records('resize-request'), [], 'the click asked for no resize');
    }
  } finally {
    await editor.hostResize(800, 656);
  }
});

test('notes that share a row each name their field; a note alone needs no name', async () => {
  const typeInto = async (offset, text) => {
    await page.fill(`#param-${offset}`, text);
    await page.press(`#param-${offset}`, 'Enter');
    await editor.settle();
  };
  // What each note of a row shows before its text (its generated content).
  const names = (row) => page.evaluate((id) => [...document.getElementById(id).children]
    .filter((note) => note.textContent !== '')
    .map((note) => [getComputedStyle(note, '::before').content, note.textContent]), row);
  await typeInto(P.beats, '99');
  assert.deepEqual(await names('rhythm-euclidean-fields-notes'), [['none', 'Set to 16. Range: 1–16.']]);
  await typeInto(P.shift, '99');
  assert.deepEqual(await names('rhythm-euclidean-fields-notes'), [
    ['"Hits:"', 'Set to 16. Range: 1–16.'], ['"Shift:"', 'Set to 16. Range: 0–16.']]);
  // Three in a row (Transpose takes edits in an arpeggio); an error note
  // names its field after its warning icon.
  await editor.setParam({ id: laneId(0, P.mode), plain: 1 });
  await editor.render();
  await editor.tick();
  await typeInto(P.value, '200');
  await typeInto(P.length, 'long');
  await typeInto(P.transpose, '20');
  assert.deepEqual(await names('dynamics-fields-notes'), [['"Velocity:"', 'Set to 127. Range: 1–127.'],
    ['"Length:"', 'Enter a number from 10 to 100.'], ['"Transpose:"', 'Set to +12 st. Range: -12–+12 st.']]);
  assert.equal(await page.evaluate(() => {
    const note = document.getElementById('error-8');
    return note.firstElementChild.getBoundingClientRect().left < note.getBoundingClientRect().left + 1;
  }), true, 'the icon comes first');
  await editor.setParam({ id: laneId(0, P.mode), plain: 0 });
  await editor.render();
  for (const [offset, text] of [[P.value, '100'], [P.length, '100'], [P.shift, '0'], [P.beats, '16']]) {
    await typeInto(offset, text);
  }
  await editor.tick();
});

test('with tooltips off a preset name of 64 bytes is shown whole in the Open list', async () => {
  const folder = join(editor.dataHome, 'VaskorOstrilon', 'Presets');
  mkdirSync(folder, { recursive: true });
  const names = ['Polymeter 5 against 7 with ghost notes and a long hi-hat tail ok', 'W'.repeat(64),
    `${'音'.repeat(20)}ab`];
  for (const name of names) writeFileSync(join(folder, `${name}.json`), '{"params": {"Link group": 0}}');
  await page.click('#about');
  await page.click('#tooltips-toggle');
  await page.keyboard.press('Escape');
  try {
    for (const zoom of ZOOMS) {
      await zoomTo(editor, page, zoom, 1);
      await page.click('#open-state');
      await editor.tick();
      // An entry's text is whole when nothing of it lies outside the entry
      // (its text is not open to a range: the entry's own scroll size tells).
      const shown = await page.evaluate(() => [...document.querySelectorAll('#preset-list option')].map((option) => ({
        name: option.value, title: option.title,
        whole: option.scrollWidth <= option.clientWidth && option.scrollHeight <= option.clientHeight,
      })));
      assert.deepEqual(shown.map((o) => o.name).sort(), [...names].sort());
      for (const option of shown) {
        assert.deepEqual([option.title, option.whole], ['', true], `zoom ${zoom}: ${option.name}`);
      }
      await page.keyboard.press('Escape');
      await page.waitForSelector('#preset-load-dialog', { state: 'hidden' });
    }
  } finally {
    if (await page.evaluate(() => document.querySelector('.modal.show') !== null)) {
      await page.keyboard.press('Escape');
      await page.waitForSelector('.modal.show', { state: 'detached' });
    }
    await editor.hostResize(800, 656);
    await page.click('#about');
    await page.click('#tooltips-toggle');
    await page.keyboard.press('Escape');
  }
});
