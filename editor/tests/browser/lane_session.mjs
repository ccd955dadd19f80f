// A session of the lane grid and panel tests: the real plug-in in the relay
// host with its editor open in Chromium, and what those tests read of it.
import assert from 'node:assert/strict';

export const LANE_STRIDE = 12;
export const OFFSET = Object.freeze({
  steps: 0, beats: 1, shift: 2, channel: 3, mode: 4, rate: 5, number: 6, value: 7, length: 8,
  lfo: 9, amount: 10, on: 11, transpose: 12, lfoMin: 13, lfoMax: 14,
});
const APPENDED = { 12: 304, 13: 320, 14: 336 };
export const SOLO = 192;
export const MASK_LOW = 208;
export const MASK_HIGH = 224;
export const CUSTOM = 240;
export const ACCENT_LOW = 256;
export const ACCENT_HIGH = 272;
export const STORED = 288;
export const LINK_GROUP = 352;
export const OUTPUT_LANE = 353;

export function laneId(lane, offset) {
  return offset < LANE_STRIDE ? lane * LANE_STRIDE + offset : APPENDED[offset] + lane;
}

// Host automation of plain values (in the order given, so that Hits can go
// down before Steps), applied in one block and shown in the editor.
export async function hostSet(editor, pairs) {
  for (const [id, plain] of pairs) await editor.setParam({ id, plain });
  await editor.render({ blocks: 1 });
  await editor.tick(1);
}

export async function plainValues(editor, ids) {
  const all = await editor.params();
  return Object.fromEntries(ids.map((id) => [id, all[id].plain]));
}

// The host's edit records since the last clearRecords, with every gesture
// checked: a perform only inside a begin and end of its own parameter, no
// gesture left open.
export function balancedEdits(editor) {
  const edits = editor.records('edit');
  let open = null;
  for (const edit of edits) {
    if (edit.kind === 'begin') {
      assert.equal(open, null, `begin of ${edit.id} inside the gesture of ${open}`);
      open = edit.id;
    } else if (edit.kind === 'perform') {
      assert.equal(edit.id, open, `perform of ${edit.id} outside its gesture`);
    } else {
      assert.equal(edit.id, open, `end of ${edit.id} without its begin`);
      open = null;
    }
  }
  assert.equal(open, null, `the gesture of ${open} never ended`);
  return edits;
}

// The parameters that whole gestures changed, in order.
export function gestureIds(editor) {
  return balancedEdits(editor).filter((e) => e.kind === 'begin').map((e) => e.id);
}

// Lets the page render what the last input changed.
export async function nextFrame(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

// Where the notes are drawn, and what they would hide: each note shown, its
// box, whether it lies whole in the panel's visible part, under its field,
// and every control (inputs, selects, buttons, tabs, captions, legends) that
// it overlaps where both are on screen.
export const notesOnScreen = (page) => page.evaluate(() => {
  const panel = document.getElementById('panel');
  const zoom = panel.getBoundingClientRect().width / panel.offsetWidth;
  const p = panel.getBoundingClientRect();
  const border = 3 * zoom;
  const view = { left: p.left + border, top: p.top + border, right: p.right - border, bottom: p.bottom - border };
  const clip = (r, c) => ({ left: Math.max(r.left, c.left), top: Math.max(r.top, c.top),
    right: Math.min(r.right, c.right), bottom: Math.min(r.bottom, c.bottom) });
  const area = (r) => Math.max(0, r.right - r.left) * Math.max(0, r.bottom - r.top);
  const onScreen = (el) => {
    const r = el.getBoundingClientRect();
    return panel.contains(el) ? clip(r, view) : r;
  };
  const controls = [...document.querySelectorAll('#viewport button, #viewport input:not([type=hidden]), ' +
    '#viewport select, #viewport .field > label, #viewport legend, #resize')]
    .filter((el) => el.getClientRects().length > 0 && !el.closest('.sr-only, [hidden]') && !el.matches('.sr-only') &&
      area(onScreen(el)) > 0);
  return [...document.querySelectorAll('.field-feedback')].filter((n) => n.textContent !== '').map((note) => {
    const r = note.getBoundingClientRect();
    const input = document.querySelector(`[aria-describedby~="${note.id}"]`).getBoundingClientRect();
    const style = getComputedStyle(note);
    return {
      id: note.id,
      text: note.textContent,
      kind: note.getAttribute('data-kind'),
      drawn: style.display !== 'none' && style.visibility === 'visible' && Number(style.opacity) === 1 &&
        !note.closest('.sr-only'),
      whole: area(clip(r, view)) >= area(r) - 1 && area(r) > 0,
      readable: r.width / zoom >= 150 && r.height / zoom >= 20,
      under: r.top >= input.bottom - 0.5,
      covers: controls.filter((el) => area(clip(onScreen(el), r)) > 0.5)
        .map((el) => el.id || `${el.tagName.toLowerCase()} "${el.textContent.trim()}"`),
    };
  });
});
