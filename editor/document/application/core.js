// core: what the editor computes without a page. Parameter ids, placeholder
// metadata, quantising and normalising, the coupled limits, the lane masks and
// the Euclidean preview, typed-value parsing and formatting, note names, and
// the UTF-8 and base64 helpers of the message protocol.
//
// This part runs inside the application's function in the page and, loaded as
// it stands, under Node's test runner: it touches no document, no window and
// no other part of the application.

// Parameter ids: the plug-in's parameter table. Each block start is the one
// before plus COUNT.
const COUNT = 16;
const STRIDE = 12;
const SOLO_START = COUNT * STRIDE;                 // 192
const MASK_START = SOLO_START + COUNT;             // 208 Step mask low (steps 1-16)
const HIGH_MASK_START = MASK_START + COUNT;        // 224 Step mask high (steps 17-32)
const CUSTOM_START = HIGH_MASK_START + COUNT;      // 240 Custom pattern
const ACCENT_START = CUSTOM_START + COUNT;         // 256 Accent mask low
const ACCENT_HIGH_START = ACCENT_START + COUNT;    // 272 Accent mask high
const INITIALIZED_START = ACCENT_HIGH_START + COUNT; // 288 Custom stored
const TRANSPOSE_START = INITIALIZED_START + COUNT; // 304
const LFOMIN_START = TRANSPOSE_START + COUNT;      // 320
const LFOMAX_START = LFOMIN_START + COUNT;         // 336
const LINK_GROUP = LFOMAX_START + COUNT;           // 352
const OUTPUT_LANE = LINK_GROUP + 1;                // 353
const TOTAL = OUTPUT_LANE + 1;                     // 354

// Per-lane offsets: up to 11 positions in the first block; 12, 13 and 14
// stand for the Transpose, LFO Min and LFO Max blocks.
const P = Object.freeze({
  steps: 0, beats: 1, shift: 2, channel: 3, mode: 4, rate: 5, number: 6, value: 7, length: 8,
  lfo: 9, amount: 10, on: 11, transpose: 12, lfoMin: 13, lfoMax: 14,
});

const APPENDED_BLOCKS = [TRANSPOSE_START, LFOMIN_START, LFOMAX_START];

function laneId(lane, offset) {
  return offset < STRIDE ? lane * STRIDE + offset : APPENDED_BLOCKS[offset - STRIDE] + lane;
}

function laneOf(id) {
  if (id < SOLO_START) return Math.floor(id / STRIDE);
  if (id < TRANSPOSE_START) return -1;
  return (id - TRANSPOSE_START) % COUNT;
}

function offsetOf(id) {
  if (id < SOLO_START) return id % STRIDE;
  if (id < TRANSPOSE_START) return -1;
  return STRIDE + Math.floor((id - TRANSPOSE_START) / COUNT);
}

// The lane of any per-lane id, the Solo, mask and flag blocks included; -1
// for Link group, Output lane and anything else.
function ownerLane(id) {
  if (!Number.isInteger(id) || id < 0) return -1;
  if (id < SOLO_START) return Math.floor(id / STRIDE);
  if (id < LINK_GROUP) return (id - SOLO_START) % COUNT;
  return -1;
}

// An edit or host value of these ids changes the lane's pattern, so the
// plug-in's last frame of that lane no longer shows it: Steps, Hits, Shift,
// and the mask and flag blocks (208..303).
function changesPattern(id) {
  if (!Number.isInteger(id) || id < 0) return false;
  if (id < SOLO_START) return id % STRIDE <= P.shift;
  return id >= MASK_START && id < TRANSPOSE_START;
}

// The metadata the page shows before the plug-in's table has arrived; the
// value is the default.
function placeholderMeta(id) {
  const make = (min, max, step, def) => ({ id, min, max, step, default: def, value: def });
  if (id < SOLO_START) {
    const lane = Math.floor(id / STRIDE);
    switch (id % STRIDE) {
      case P.steps: return make(2, 32, 1, 16);
      case P.beats: return make(1, 32, 1, 16);
      case P.shift: return make(0, 31, 1, 0);
      case P.channel: return make(1, 16, 1, lane + 1);
      case P.mode: return make(0, 4, 1, 0);
      case P.rate: return make(1, 64, 1, 16);
      case P.number: return make(0, 127, 1, 100);
      case P.value: return make(1, 127, 1, 100);
      case P.length: return make(10, 100, 1, 100);
      case P.lfo: return make(0.5, 20, 0.1, 10);
      case P.amount: return make(0, 100, 1, 0);
      default: return make(0, 1, 1, lane === 0 ? 1 : 0); // on
    }
  }
  if (id < HIGH_MASK_START) return id < MASK_START ? make(0, 1, 1, 0) : make(0, 65535, 1, 0);
  if (id < CUSTOM_START) return make(0, 65535, 1, 0);
  if (id < ACCENT_START) return make(0, 1, 1, 0);
  if (id < INITIALIZED_START) return make(0, 65535, 1, 0);
  if (id < TRANSPOSE_START) return make(0, 1, 1, 0);
  if (id < LFOMIN_START) return make(-12, 12, 1, 0);
  if (id < LFOMAX_START) return make(0, 127, 1, 0);
  if (id < LINK_GROUP) return make(0, 127, 1, 127);
  if (id === LINK_GROUP) return make(0, 32, 1, 0);
  return make(0, 16, 1, 0);
}

// The plug-in's own defaults of the appended per-lane parameters and of the
// two routing parameters; every accepted table starts from them.
function appendedDefault(id) {
  if (id >= LFOMAX_START && id < LINK_GROUP) return 127;
  return 0;
}

// Steps counted from min can leave binary noise (0.5 + 118 × 0.1); twelve
// significant digits keep every value a step can reach and drop the noise.
function tidy(value) {
  // A whole number keeps every digit at 12 significant ones (and -0 becomes 0,
  // as through the text).
  if (Number.isInteger(value) && Math.abs(value) < 1e12) return value + 0;
  return Number(value.toPrecision(12));
}

// Round half up to a whole number of steps counted from min.
function quantize(value, min, step) {
  if (!(step > 0)) return value;
  return tidy(min + Math.floor((value - min) / step + 0.5) * step);
}

function clamp(value, low, high) {
  return Math.min(high, Math.max(low, value));
}

function toNormalized(meta, plain) {
  const span = meta.max - meta.min;
  return span > 0 ? (plain - meta.min) / span : 0;
}

// A host value: the normalised value mapped to whole steps from min.
function fromNormalized(meta, normalized) {
  return quantize(meta.min + normalized * (meta.max - meta.min), meta.min, meta.step);
}

// The limits the page keeps an edit inside, given the lane's other values:
// Steps never below Hits, Hits and Shift never above Steps, the LFO floor never
// above its ceiling. metaOf(id) and valueOf(id) read the model.
function coupledBounds(id, metaOf, valueOf) {
  const meta = metaOf(id);
  let min = meta.min;
  let max = meta.max;
  if (id < SOLO_START) {
    const lane = Math.floor(id / STRIDE);
    const offset = id % STRIDE;
    if (offset === P.steps) min = Math.max(min, valueOf(laneId(lane, P.beats)));
    else if (offset === P.beats || offset === P.shift) max = Math.min(max, valueOf(laneId(lane, P.steps)));
  } else if (id >= LFOMIN_START && id < LFOMAX_START) {
    max = Math.min(max, Math.round(valueOf(id + COUNT)));
  } else if (id >= LFOMAX_START && id < LINK_GROUP) {
    min = Math.max(min, Math.round(valueOf(id - COUNT)));
  }
  return { min, max };
}

// Masks are 32-bit and unsigned throughout: bit s is step s + 1.
function joinMask(low, high) {
  return ((low & 0xFFFF) | ((high & 0xFFFF) << 16)) >>> 0;
}

function validBits(steps) {
  if (steps >= 32) return 0xFFFFFFFF;
  if (steps <= 0) return 0;
  return ((1 << steps) - 1) >>> 0;
}

function limitToSteps(mask, steps) {
  return (mask & validBits(steps)) >>> 0;
}

function countBits(mask) {
  let bits = mask >>> 0;
  let count = 0;
  while (bits !== 0) {
    bits &= bits - 1;
    count++;
  }
  return count;
}

// The Euclidean construction the engine plays: hits spread over steps by
// repeated pairing, then rotated right by shift.
function previewMask(steps, hits, shift) {
  if (!(steps > 0)) return 0;
  let x = '1';
  let y = '0';
  let nx = hits;
  let ny = steps - hits;
  do {
    const oldY = y;
    if (nx >= ny) {
      const previous = nx;
      nx = ny;
      ny = previous - ny;
      y = x;
    } else {
      ny -= nx;
    }
    x += oldY;
  } while (nx > 1 && ny > 1);
  const pattern = x.repeat(Math.max(0, nx)) + y.repeat(Math.max(0, ny));
  const k = Math.max(0, Math.min(shift, pattern.length));
  const rotated = pattern.slice(pattern.length - k) + pattern.slice(0, pattern.length - k);
  let mask = 0;
  for (let s = 0; s < rotated.length && s < 32; s++) {
    if (rotated[s] === '1') mask |= 1 << s;
  }
  return mask >>> 0;
}

// The 32-bit mask a lane's grid row shows: a Custom lane its stored mask; a
// Euclidean lane the plug-in's frame while the frame has the page's step
// count, else the page's own construction.
function laneDisplayMask(lane) {
  const n = Math.round(lane.steps);
  if (lane.custom) return limitToSteps(lane.stored, n);
  if (lane.frame && lane.frame.steps === n) return lane.frame.mask >>> 0;
  return previewMask(n, Math.min(n, Math.round(lane.hits)), Math.round(lane.shift));
}

// A parameter table the page accepts: a non-empty "params" array whose every
// entry has a new integer id 0..353, finite min < max, a finite step above 0,
// a finite default and a finite value (or none, then the default counts);
// complete, when asked, means that all 354 ids are there.
function isValidParamTable(data, complete) {
  if (!data || !Array.isArray(data.params) || data.params.length === 0) return false;
  const seen = new Set();
  for (const entry of data.params) {
    if (!entry || typeof entry !== 'object') return false;
    const { id, min, max, step } = entry;
    if (!Number.isInteger(id) || id < 0 || id >= TOTAL || seen.has(id)) return false;
    if (!isFiniteNumber(min) || !isFiniteNumber(max) || !(max > min)) return false;
    if (!isFiniteNumber(step) || !(step > 0)) return false;
    if (!isFiniteNumber(entry.default)) return false;
    if ('value' in entry && !isFiniteNumber(entry.value)) return false;
    seen.add(id);
  }
  return !complete || seen.size === TOTAL;
}

function isFiniteNumber(value) {
  return typeof value === 'number' && Number.isFinite(value);
}

// Typed values. Units and the "1/" of Rate may be typed or left out; what is
// left must be a plain decimal number.
const NUMBER_TEXT = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

function parseFieldText(offset, text) {
  let rest = String(text).trim();
  if (offset === P.rate) rest = rest.replace(/^1\s*\/\s*/, '');
  else if (offset === P.length || offset === P.amount) rest = rest.replace(/\s*%$/, '');
  else if (offset === P.lfo) rest = rest.replace(/\s*hz$/i, '');
  else if (offset === P.transpose) rest = rest.replace(/\s*st$/i, '');
  return NUMBER_TEXT.test(rest) ? Number(rest) : NaN;
}

const MODE_LABELS = ['Note', 'Arp ↑', 'Arp ↓', 'Chord', 'CC'];
const MODE_NAMES = ['Note', 'Arpeggio Up', 'Arpeggio Down', 'Chord', 'Controller'];
const MODE_CONTROLLER = 4;
const PITCH_CLASSES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];

// 0 is C -2, 60 is C 3, 127 is G 8.
function noteName(value) {
  const note = Math.round(value);
  return `${PITCH_CLASSES[((note % 12) + 12) % 12]} ${Math.floor(note / 12) - 2}`;
}

// A field's value as the panel shows it; mode decides between note names and
// controller numbers for the Note field.
function formatFieldValue(offset, value, mode) {
  const whole = Math.round(value);
  switch (offset) {
    case P.on: return value >= 0.5 ? 'On' : 'Off';
    case P.rate: return `1/${whole}`;
    case P.mode: return MODE_LABELS[whole] !== undefined ? MODE_LABELS[whole] : String(whole);
    case P.number: return Math.round(mode) === MODE_CONTROLLER ? String(whole) : noteName(whole);
    case P.length:
    case P.amount: return `${whole} %`;
    case P.lfo: return `${(Math.round(value * 10) / 10).toFixed(1)} Hz`;
    case P.transpose: return `${whole > 0 ? '+' : ''}${whole} st`;
    default: return String(whole);
  }
}

// Text crosses the protocol as base64 of its UTF-8 bytes, both ways.
function encodeTextBase64(text) {
  const bytes = new TextEncoder().encode(String(text));
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

// Throws when the text is not base64; bytes that are not UTF-8 become U+FFFD.
// Text that is all ASCII (every message but those with names outside it) is
// its own UTF-8.
const NON_ASCII = /[\x80-\xff]/;

function decodeBase64Text(base64) {
  const binary = atob(String(base64));
  if (!NON_ASCII.test(binary)) return binary;
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new TextDecoder('utf-8').decode(bytes);
}

// The JSON object a message carries, or null when its text does not decode to
// one.
function decodeMessage(base64) {
  try {
    const data = JSON.parse(decodeBase64Text(base64));
    return data !== null && typeof data === 'object' && !Array.isArray(data) ? data : null;
  } catch (error) {
    return null;
  }
}

// ---- Lane grid and lane panel: texts, field values, gestures ---------------
// Pure helpers of the pattern view and the selected lane's panel: which
// fields a lane's mode disables and their hints, limit notes, the texts of the
// lane rows, step toggling, the order a paste writes in, the wheel's step
// counting and the drag's value.

// Whether a field is disabled for the lane, and the description that then
// replaces its help text (null keeps the help text). Modes: 0 Note, 1 Arp. Up,
// 2 Arp. Dwn, 3 Chord, 4 Controller.
function fieldCondition(offset, custom, mode) {
  const euclidOnly = { [P.beats]: 'Hits', [P.shift]: 'Shift' };
  if (custom && euclidOnly[offset]) {
    return {
      disabled: true,
      description: 'The Euclidean generator is inactive in Custom mode. ' +
        `Select the Euclidean tab to enable ${euclidOnly[offset]}.`,
    };
  }
  if (custom && offset === P.steps) {
    return {
      disabled: false,
      description: 'Pattern length: the custom steps that play. A shorter pattern lowers Hits with it.',
    };
  }
  if (custom && offset === P.rate) {
    return {
      disabled: true,
      description: 'Rate is kept at its stored value in Custom mode. Select the Euclidean tab to enable Rate.',
    };
  }
  if (mode === MODE_CONTROLLER && offset === P.number) return { disabled: false, description: 'MIDI controller number, from 0 to 127.' };
  if (mode === MODE_CONTROLLER && offset === P.value) return { disabled: false, description: 'MIDI controller value, from 1 to 127.' };
  if (mode >= 1 && mode <= 3 && offset === P.number) {
    return {
      disabled: true,
      description: 'Notes come from incoming MIDI in arpeggio and chord modes. Play MIDI notes to drive this lane.',
    };
  }
  if (mode === MODE_CONTROLLER && offset === P.length) {
    return {
      disabled: true,
      description: 'Controller messages have no note duration. Switch to a note mode to edit Length.',
    };
  }
  if ((mode === 0 || mode === 3 || mode === 4) && offset === P.transpose) {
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

// The range of a limit note, in the unit the field shows its value in.
function rangeText(offset, min, max) {
  const signed = (v) => `${v > 0 ? '+' : ''}${v}`;
  switch (offset) {
    case P.rate: return `1/${min}–1/${max}`;
    case P.length:
    case P.amount: return `${min}–${max} %`;
    case P.lfo: return `${min.toFixed(1)}–${max.toFixed(1)} Hz`;
    case P.transpose: return `${signed(min)}–${signed(max)} st`;
    default: return `${min}–${max}`;
  }
}

// Feedback of a typed value that was limited or quantised (null when the
// stored value is the typed one within half a step). ownMin is the field's
// own minimum: Steps is advised to lower Hits only when it was held up by
// Hits, not at its own limits.
function limitNote(offset, typed, stored, step, min, max, ownMin = min) {
  if (!(Math.abs(typed - stored) > step / 2)) return null;
  const heldByHits = offset === P.steps && typed < min && min > ownMin;
  return `Set to ${formatFieldValue(offset, stored)}. Range: ${rangeText(offset, min, max)}.` +
    (heldByHits ? ' Lower Hits first to shorten the pattern.' : '');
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
  const mode = MODE_NAMES[Math.round(r.mode)] || MODE_NAMES[0];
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
const COPY_OFFSETS = [P.steps, P.beats, P.shift, P.mode, P.rate, P.number, P.value, P.length, P.lfo, P.amount,
  P.transpose, P.lfoMin, P.lfoMax];

// The commits of a paste of copied values onto a lane, as [offset, value]
// pairs in order. dest and copied map offset to plain value; stepOf(offset)
// gives the parameter's step. Hits comes down before Steps can shrink below
// it, and the LFO ceiling goes up before the floor can pass it.
function pasteCommits(dest, copied, stepOf) {
  const out = [];
  const current = { ...dest };
  const put = (offset, value) => { out.push([offset, value]); current[offset] = value; };
  if (current[P.beats] > copied[P.steps]) put(P.beats, copied[P.beats]);
  if (copied[P.lfoMin] > current[P.lfoMax]) put(P.lfoMax, copied[P.lfoMax]);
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

// ---- Dialogs, MIDI learn, preferences and resizing ------------------------
// Pure helpers of the footer, the dialogs, MIDI learn, the theme and the
// fitting of the design canvas into the window.

const EDITOR_WIDTH = 800;
const EDITOR_HEIGHT = 656;
// The standalone transport bar adds its own row above the canvas.
const STANDALONE_BAR_HEIGHT = 48;
const MAX_LEARN_REQUEST = 2147483647;
// The plug-in's limit for a preset name, counted in UTF-8 bytes.
const PRESET_NAME_MAX_BYTES = 64;
const MIN_UI_SCALE = 0.6;
const MAX_UI_SCALE = 3;
// Theme names in the order of the preferences file's "dark" index.
const THEME_BY_INDEX = ['auto', 'light', 'dark'];

// The id of the next MIDI-learn request: 1 after the largest, so that the
// plug-in (which accepts 1..2147483647) never sees 0 or an overflow.
function nextLearnRequest(request) {
  return Number.isInteger(request) && request >= 0 && request < MAX_LEARN_REQUEST ? request + 1 : 1;
}

function utf8ByteLength(text) {
  return new TextEncoder().encode(text).length;
}

// A preset name is counted, limited and described in one measure: the UTF-8
// bytes the plug-in stores and checks.
const PRESET_NAME_BYTES_TEXT = 'a plain letter takes 1 byte, an accented letter 2, ' +
  'a Chinese, Japanese or Korean character 3, an emoji 4 or more';

// Why a typed preset name cannot be saved, or '' when it can.
function presetNameProblem(name) {
  if (name.length === 0) return 'Enter a preset name.';
  if (utf8ByteLength(name) > PRESET_NAME_MAX_BYTES) {
    return `Preset names must be 64 bytes or fewer (${PRESET_NAME_BYTES_TEXT}).`;
  }
  return '';
}

// The places in a text between the characters a person sees (grapheme
// clusters: a letter with its marks, an emoji with its joiners and skin tone,
// a flag's two letters), in code units, from 0 to its length.
function characterBoundaries(text) {
  const boundaries = [];
  for (const { index } of new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)) {
    boundaries.push(index);
  }
  boundaries.push(text.length);
  return boundaries;
}

// The name field after an edit, held to 64 bytes as a length limit holds a
// field to its characters: of the text the edit inserted (between what it
// kept of the text before and after), only the whole characters that fit,
// cut where a person sees one character end, never inside one (which would
// leave a dangling joiner, half a flag or a letter without its accent). A
// character the edit completed from text already there (the last part of an
// emoji typed piece by piece, a mark after its letter) goes whole or not at
// all, so a name comes out the same whether it was typed or pasted.
// Returns {value, caret, cut}; cut is true when something was left out.
function fitPresetName(before, after, maxBytes = PRESET_NAME_MAX_BYTES) {
  if (utf8ByteLength(after) <= maxBytes) return { value: after, caret: -1, cut: false };
  let head = 0;
  while (head < before.length && head < after.length && before[head] === after[head]) head++;
  let tail = 0;
  while (tail < before.length - head && tail < after.length - head &&
    before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
  const boundaries = characterBoundaries(after);
  const start = boundaries.filter((b) => b <= head).at(-1);
  const end = boundaries.find((b) => b >= after.length - tail);
  const rest = after.slice(end);
  const fits = boundaries.filter((b) => b >= start && b <= end).reverse()
    .find((b) => utf8ByteLength(after.slice(0, b) + rest) <= maxBytes);
  if (fits !== undefined) return { value: after.slice(0, fits) + rest, caret: fits, cut: true };
  // Text before that was already too long (it never is, as the field is kept
  // short) loses whole characters at its end.
  let value = after.slice(0, start) + rest;
  while (utf8ByteLength(value) > maxBytes) value = value.slice(0, characterBoundaries(value).at(-2));
  return { value, caret: Math.min(start, value.length), cut: true };
}

// What a saved name became, when the plug-in stored it under another name
// (forbidden characters replaced, trailing dots and blanks removed), or ''.
function presetRenameText(asked, stored) {
  if (typeof stored !== 'string' || stored === '' || stored === asked) return '';
  return `Saved as “${stored}”: a preset name cannot hold " * / : < > ? \\ | or control characters, ` +
    'and loses dots and blanks at its end.';
}

// The names of a "presets" message that the list can show, in the order sent.
function listedPresetNames(presets) {
  if (!Array.isArray(presets)) return [];
  return presets.filter((name) => typeof name === 'string' && name.length > 0 &&
    utf8ByteLength(name) <= PRESET_NAME_MAX_BYTES);
}

// The entry a rebuilt preset list chooses: the current preset when listed,
// else the entry chosen before when still listed, else the first.
function chosenPresetName(names, current, previous) {
  if (names.length === 0) return '';
  if (current !== '' && names.includes(current)) return current;
  if (previous !== '' && names.includes(previous)) return previous;
  return names[0];
}

// "dark" of the product information and of the preferences request: 0 follows
// the system, 1 light, 2 dark. Anything else gives null.
function themeFromIndex(index) {
  return Number.isInteger(index) && index >= 0 && index < THEME_BY_INDEX.length ? THEME_BY_INDEX[index] : null;
}

function themeIndexText(theme) {
  const index = THEME_BY_INDEX.indexOf(theme);
  return String(index < 0 ? 2 : index);
}

function resolveTheme(theme, systemPrefersLight) {
  if (theme === 'auto') return systemPrefersLight ? 'light' : 'dark';
  return theme === 'light' ? 'light' : 'dark';
}

function editorCanvasHeight(standalone) {
  return standalone ? EDITOR_HEIGHT + STANDALONE_BAR_HEIGHT : EDITOR_HEIGHT;
}

// The zoom that fits the canvas into a window of the given inner size.
function fitScale(innerWidth, innerHeight, height) {
  const scale = Math.min(innerWidth / EDITOR_WIDTH, innerHeight / height);
  return Number.isFinite(scale) && scale > 0 ? scale : 1;
}

function clampUiScale(scale) {
  return Math.min(MAX_UI_SCALE, Math.max(MIN_UI_SCALE, scale));
}

// The scale a drag of the resize handle asks for: the larger of the two
// directions, so that a diagonal drag follows the pointer.
function dragResizeScale(drag, x, y, height) {
  return clampUiScale(Math.max((drag.width + x - drag.x) / EDITOR_WIDTH, (drag.height + y - drag.y) / height));
}

// The scale a key on the focused resize handle asks for, or null for a key the
// handle does not use.
function keyResizeScale(key, innerWidth) {
  if (key === '+' || key === '=') return clampUiScale(innerWidth / EDITOR_WIDTH + 0.1);
  if (key === '-') return clampUiScale(innerWidth / EDITOR_WIDTH - 0.1);
  if (key === 'Enter') return 1;
  return null;
}

// The window size, in CSS pixels, of a resize request at the given scale.
function resizeRequestSize(scale, height) {
  return { width: Math.round(EDITOR_WIDTH * scale), height: Math.round(height * scale) };
}
