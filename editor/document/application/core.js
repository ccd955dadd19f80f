// core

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

// A text as the string of its UTF-8 bytes, one character per byte: the form
// in which the bridge layer sends a text (each character becomes one byte).
function utf8ByteString(text) {
  const bytes = new TextEncoder().encode(text);
  let out = '';
  for (let i = 0; i < bytes.length; i += 0x2000) {
    out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x2000));
  }
  return out;
}

function utf8ByteLength(text) {
  return new TextEncoder().encode(text).length;
}

// Why a typed preset name cannot be saved, or '' when it can. The length is
// checked on the UTF-8 bytes the plug-in checks, so that a name the page
// accepts is never refused for its length.
function presetNameProblem(name) {
  if (name.length === 0) return 'Enter a preset name.';
  if (utf8ByteLength(name) > PRESET_NAME_MAX_BYTES) return 'Preset names must be 64 characters or fewer.';
  return '';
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
