// Keyboard and screen-reader reach of the whole editor, against the real
// plug-in through the relay: Tab visits every enabled control of the page (the
// lane tabs and rows as one stop each, moved through with the arrow keys) and
// of each dialog; every stop shows a focus ring and has a name in the
// browser's accessibility tree.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { editorForFile } from './harness/editor_for_file.mjs';

let editor;
let page;
let cdp;

editorForFile(async (opened) => {
  ({ editor, page } = opened);
  cdp = await page.context().newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('Accessibility.enable');
}, { closing: () => cdp?.detach().catch(() => {}) });

// A readable name for an element, for messages.
function describeInPage(element) {
  if (!element || element === document.body) return 'body';
  if (element.id) return `#${element.id}`;
  if (element.classList.contains('lane')) return `lane row ${element.dataset.lane}`;
  const lane = element.closest('[data-lane]');
  return `${element.tagName.toLowerCase()}.${[...element.classList].join('.')}${lane ? `[lane ${lane.dataset.lane}]` : ''}`;
}

// The focused element: what it is, whether it shows a focus ring, and its
// node for the accessibility tree.
async function focusStop() {
  const { result } = await cdp.send('Runtime.evaluate', { expression: 'document.activeElement' });
  const { node } = await cdp.send('DOM.describeNode', { objectId: result.objectId });
  const { nodes } = await cdp.send('Accessibility.getPartialAXTree',
    { backendNodeId: node.backendNodeId, fetchRelatives: false });
  const ax = nodes.find((n) => n.backendDOMNodeId === node.backendNodeId) || nodes[0];
  const seen = await page.evaluate((describe) => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    const ring = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
    // eslint-disable-next-line no-new-func
    return { id: new Function(`return (${describe})`)()(element), ring };
  }, describeInPage.toString());
  return { ...seen, name: ax && ax.name ? String(ax.name.value || '').trim() : '', role: ax && ax.role ? ax.role.value : '' };
}

// Tab from the start of a scope until the focus comes back round; the stops
// in order. Past the last control the browser's own frame has the focus for
// one press (the document's body is active then); it is not a stop.
async function tabCycle(limit = 200) {
  const stops = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const stop = await focusStop();
    if (stop.id === 'body') continue;
    if (stops.length && stop.id === stops[0].id) return stops;
    stops.push(stop);
  }
  throw new Error(`Tab never came back round: ${stops.map((s) => s.id).join(' ')}`);
}

// The enabled, visible controls inside a scope that a keyboard user must be
// able to reach.
const controlsIn = (scope) => page.evaluate(([selector, describe]) => {
  const describeElement = new Function(`return (${describe})`)();
  const root = document.querySelector(selector);
  const controls = root.querySelectorAll('button, input:not([type="hidden"]), select, textarea, [tabindex="0"], ' +
    '[role="tab"], [role="switch"]');
  return [...controls].filter((element) => !element.disabled && !element.closest('[inert], [hidden]') &&
    element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden')
    .map(describeElement);
}, [scope, describeInPage.toString()]);

function checkStops(stops) {
  for (const stop of stops) {
    assert.ok(stop.ring, `${stop.id} shows a focus ring`);
    assert.notEqual(stop.name, '', `${stop.id} (${stop.role}) has an accessible name`);
  }
}

test('Tab reaches every enabled control of the editor, each with a focus ring and a name', async () => {
  await page.evaluate(() => document.activeElement.blur());
  const stops = await tabCycle();
  checkStops(stops);
  const reached = new Set(stops.map((s) => s.id));
  // Lane tabs and lane rows are one stop each: the selected lane's.
  const roving = /^(#tab-\d+|lane row \d+|#tab-custom)$/;
  const missed = (await controlsIn('body')).filter((id) => !reached.has(id) && !roving.test(id));
  assert.deepEqual(missed, [], 'controls Tab never reaches');
  for (const id of ['#tab-0', 'lane row 0', '#resize', '#midi-learn', '#open-state', '#about']) {
    assert.ok(reached.has(id), `${id} is a Tab stop`);
  }
});

test('the arrow keys move through the lane tabs, and the selected lane\'s row follows', async () => {
  await page.focus('#tab-0');
  await page.keyboard.press('ArrowDown');
  // The focus moves at once; the new lane's tab and row become the Tab stops
  // when the page draws the selection.
  await editor.settle();
  let stop = await focusStop();
  assert.equal(stop.id, '#tab-1');
  assert.ok(stop.ring && stop.name !== '');
  await page.keyboard.press('Tab');
  stop = await focusStop();
  assert.equal(stop.id, 'lane row 1');
  assert.ok(stop.ring && stop.name !== '');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('ArrowUp');
  assert.equal((await focusStop()).id, '#tab-0');
});

test('each dialog, opened from the keyboard, keeps Tab inside and names every control', async () => {
  const dialogs = [
    ['#open-state', '#preset-load-dialog', ['#preset-list', 'button.btn-close', '#cancel-preset-load',
      '#load-preset-confirm']],
    ['#save-state', '#preset-save-dialog', ['#preset-name', 'button.btn-close', '#cancel-preset-save',
      '#save-preset-confirm']],
    ['#about', '#about-dialog', ['button.btn-close', '#theme-select', '#tooltips-toggle', '#close-about']],
  ];
  // One saved preset, so that the list and its Open button are in use.
  const folder = join(editor.dataHome, 'VaskorOstrilon', 'Presets');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'Keys.json'), '{"params": {"Link group": 0}}');
  for (const [opener, dialog, expected] of dialogs) {
    await page.focus(opener);
    await page.keyboard.press('Enter');
    await editor.tick();
    if (dialog === '#preset-save-dialog') await page.keyboard.type('Keys');
    const stops = await tabCycle(30);
    checkStops(stops);
    const reached = stops.map((s) => s.id).sort();
    assert.deepEqual(reached, [...expected].sort(), `${dialog}: Tab stays inside and reaches each control`);
    const missed = (await controlsIn(dialog)).filter((id) => !reached.includes(id));
    assert.deepEqual(missed, [], `${dialog}: controls Tab never reaches`);
    await page.keyboard.press('Escape');
    assert.equal((await focusStop()).id, opener, `${dialog} gives the focus back`);
  }
});
