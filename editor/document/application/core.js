// core

// ---- Lane grid and lane panel: texts, field values, gestures ---------------
// Pure helpers of the pattern view and the selected lane's panel: how a field
// shows and reads its value, which fields a lane's mode disables, the texts of
// the lane rows, the order a paste writes in and the wheel's step counting.

const NOTE_CLASSES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

// MIDI note number as pitch class and octave, octaves counted from C -2.
function noteName(note) {
  const n = Math.round(note);
  return `${NOTE_CLASSES[((n % 12) + 12) % 12]} ${Math.floor(n / 12) - 2}`;
}

const LANE_MODE_NAMES = ['Note', 'Arpeggio Up', 'Arpeggio Down', 'Chord', 'Controller'];
const LANE_MODE_SHORT = ['Note', 'Arp ↑', 'Arp ↓', 'Chord', 'CC'];

function laneModeName(mode) {
  return LANE_MODE_NAMES[Math.round(mode)] || LANE_MODE_NAMES[0];
}

// Field offsets (as in P) whose text carries a unit.
const FIELD_RATE = 5;
const FIELD_LENGTH = 8;
const FIELD_LFO = 9;
const FIELD_AMOUNT = 10;
const FIELD_TRANSPOSE = 12;

// The text a panel field shows for a plain value.
function formatFieldValue(offset, value) {
  const whole = Math.round(value);
  switch (offset) {
    case FIELD_RATE: return `1/${whole}`;
    case FIELD_LENGTH:
    case FIELD_AMOUNT: return `${whole} %`;
    case FIELD_LFO: return `${(Math.round(value * 10) / 10).toFixed(1)} Hz`;
    case FIELD_TRANSPOSE: return `${whole > 0 ? '+' : ''}${whole} st`;
    default: return String(whole);
  }
}

// A typed number with the field's optional unit; NaN when the text is not one.
function parseFieldText(offset, text) {
  let t = String(text).trim();
  if (offset === FIELD_RATE) t = t.replace(/^1\s*\/\s*/, '');
  else if (offset === FIELD_LENGTH || offset === FIELD_AMOUNT) t = t.replace(/\s*%$/, '');
  else if (offset === FIELD_LFO) t = t.replace(/\s*hz$/i, '');
  else if (offset === FIELD_TRANSPOSE) t = t.replace(/\s*st$/i, '');
  if (!/^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/.test(t)) return NaN;
  return Number(t);
}

// Whether a field is disabled for the lane, and the description that then
// replaces its help text (null keeps the help text). Modes: 0 Note, 1 Arp. Up,
// 2 Arp. Dwn, 3 Chord, 4 Controller.
function fieldCondition(offset, custom, mode) {
  const euclidOnly = { 1: 'Hits', 2: 'Shift' };
  if (custom && euclidOnly[offset]) {
    return {
      disabled: true,
      description: 'The Euclidean generator is inactive in Custom mode. ' +
        `Select the Euclidean tab to enable ${euclidOnly[offset]}.`,
    };
  }
  if (custom && offset === FIELD_RATE) {
    return {
      disabled: true,
      description: 'Rate is kept at its stored value in Custom mode. Select the Euclidean tab to enable Rate.',
    };
  }
  if (mode === 4 && offset === 6) return { disabled: false, description: 'MIDI controller number, from 0 to 127.' };
  if (mode === 4 && offset === 7) return { disabled: false, description: 'MIDI controller value, from 1 to 127.' };
  if (mode >= 1 && mode <= 3 && offset === 6) {
    return {
      disabled: true,
      description: 'Notes come from incoming MIDI in arpeggio and chord modes. Play MIDI notes to drive this lane.',
    };
  }
  if (mode === 4 && offset === FIELD_LENGTH) {
    return {
      disabled: true,
      description: 'Controller messages have no note duration. Switch to a note mode to edit Length.',
    };
  }
  if ((mode === 0 || mode === 3 || mode === 4) && offset === FIELD_TRANSPOSE) {
    return {
      disabled: true,
      description: 'Transpose shifts arpeggio pitches only. Select Arp. Up or Arp. Dwn to enable it; ' +
        'the stored value is kept.',
    };
  }
  return { disabled: false, description: null };
}

const DRAG_HINT = ' Drag to edit; Shift-drag for fine adjustment. Alt-click to reset.';
const WHEEL_HINT = ' Wheel up/down to step.';

// Tooltip and screen-reader detail of a field ("text", "select" or "button").
function fieldHints(kind, description, disabled) {
  const wheel = !disabled && kind !== 'button' ? WHEEL_HINT : '';
  const drag = !disabled && kind === 'text' ? DRAG_HINT : '';
  return { tooltip: description + drag + wheel, detail: description + wheel };
}

// Feedback of a typed value that was limited or quantised (null when the
// stored value is the typed one within half a step).
function limitNote(offset, typed, stored, step, min, max) {
  if (!(Math.abs(typed - stored) > step / 2)) return null;
  const steps = offset === 0 ? ' Lower Hits first to shorten the pattern.' : '';
  return `Set to ${formatFieldValue(offset, stored)}. Range: ${min}–${max}.${steps}`;
}

function countBits(mask) {
  let m = mask >>> 0;
  let n = 0;
  while (m) { m &= m - 1; n++; }
  return n;
}

// Lanes that play: On set, and either no lane soloed or this one soloed.
function audibleLanes(on, solo) {
  const soloed = solo.some(Boolean);
  return on.map((o, lane) => Boolean(o) && (!soloed || Boolean(solo[lane])));
}

// The texts of one lane row. r: {lane, steps, mask, accents, custom, mode,
// channel, on, audible, solo, output}.
function laneRowTexts(r) {
  const n = r.lane + 1;
  const mode = laneModeName(r.mode);
  const hits = countBits(r.mask);
  const muted = r.on && !r.audible;
  const accents = countBits(r.accents);
  return {
    label: `Lane ${n}${r.output ? ', this instance output' : ''} pattern: ${r.steps} steps, ${hits} hits, ` +
      `${r.custom ? 'custom pattern, ' : ''}${mode}, ${r.on ? 'on' : 'off'}` +
      `${muted ? ', muted by Solo' : ''}${r.solo ? ', solo' : ''}`,
    tooltip: `Lane ${n} · ${mode} · Channel ${r.channel}${muted ? ' · Muted by Solo' : ''}` +
      `${r.solo ? ' · Solo' : ''} · Click a step to toggle; use lane number to select`,
    summary: `Lane ${n} · ${mode} · Channel ${r.channel} · ${hits}/${r.steps} hits` +
      `${accents === 0 ? '' : `, ${accents} accent${accents === 1 ? '' : 's'}`} · ` +
      `${r.custom ? 'Custom' : 'Euclid'}${!r.on ? ' · Off' : muted ? ' · Muted by Solo' : ''}${r.solo ? ' · Solo' : ''}`,
  };
}

function stepStateText(active, accent) {
  return active ? (accent ? 'On (accent)' : 'On') : 'Off';
}

// The custom mask that toggling a step writes: the shown pattern with the
// step flipped, keeping a Custom lane's stored steps beyond its length.
function toggledStepMask(shown, stored, steps, custom, step) {
  const hidden = custom && steps < 32 ? (stored >>> steps) << steps : 0;
  return ((shown ^ (1 << step)) | hidden) >>> 0;
}

// Values a copy takes, in the order a paste writes them (offsets as in P).
const COPY_OFFSETS = [0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14];

// The commits of a paste of copied values onto a lane, as [offset, value]
// pairs in order. dest and copied map offset to plain value; stepOf(offset)
// gives the parameter's step. Hits comes down before Steps can shrink below
// it, and the LFO ceiling goes up before the floor can pass it.
function pasteCommits(dest, copied, stepOf) {
  const out = [];
  const current = { ...dest };
  const put = (offset, value) => { out.push([offset, value]); current[offset] = value; };
  if (current[1] > copied[0]) put(1, copied[1]);
  if (copied[13] > current[14]) put(14, copied[14]);
  for (const offset of COPY_OFFSETS) {
    if (Math.abs(copied[offset] - current[offset]) >= stepOf(offset) / 2) put(offset, copied[offset]);
  }
  return out;
}

// One wheel event against a field's accumulated state. state: {pixels,
// direction, time, id} (kept by the caller); e: {id, deltaY, deltaMode, time}.
// Returns the direction of a step to take (+1, -1) or 0.
const WHEEL_NOTCH = 40;
function wheelAccumulate(state, e) {
  const direction = -e.deltaY > 0 ? 1 : -1;
  if (state.id !== e.id || state.direction !== direction || !(e.time - state.time <= 250)) state.pixels = 0;
  state.id = e.id;
  state.direction = direction;
  state.time = e.time;
  state.pixels += e.deltaMode === 0 ? Math.min(WHEEL_NOTCH, Math.abs(e.deltaY)) : WHEEL_NOTCH;
  if (state.pixels < WHEEL_NOTCH) return 0;
  state.pixels -= WHEEL_NOTCH;
  return direction;
}

function resetWheelState(state) {
  state.pixels = 0;
  state.direction = 0;
  state.time = -Infinity;
  state.id = -1;
}

// A field drag's new accumulated value: dy design pixels upwards, 116 of
// them across the whole range (ten times as many with fine adjustment).
function dragAccumulate(value, dy, range, fine, low, high) {
  const next = value + dy * range / 116 / (fine ? 10 : 1);
  return Math.min(high, Math.max(low, next));
}
