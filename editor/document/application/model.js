// model: the editor's own copy of all 354 parameters, mirrored from the
// plug-in through the bridge layer and redrawn from here.
//
// Values enter from the plug-in through two page-wide wrappers installed at
// start-up: the validating parameter-table wrapper in front of SAMFD and the
// host-value wrapper in front of OnParamChange. Edits leave through change and
// commit, held inside the coupled limits of bounds. The grid shows
// patternMask; render redraws everything from the model, at most once per
// animation frame.
//
// The model state below is shared by every part of the application, which all
// run in one function: the other parts read and assign these names and never
// declare them again (values, meta, frames, parametersReady, selectedLane,
// selectedStep, learnLane, learnRequest, standalone, scale).
//
// Hooks of the other parts, called when they exist:
//   renders:   renderPatternView(), renderPanel(), renderMidiLearn(),
//              renderStepTools(lane) (what the frames change in the panel)
//   messages:  applyPluginInfo(data), applyMidiLearnStatus(data) (false when
//              it ignored the answer), updatePresetList(data),
//              applyPresetOperation(data)
//   fields:    finishGesture(), resetFields() (a new table: wheel state,
//              invalid marks, feedback, model values shown),
//              clearFieldErrorForHostValue(id) (a host value for a field of
//              the selected lane), cancelLearn(chosenNote) (the Note set by
//              hand that ended learning, if that did)

// Model state.
const values = new Array(TOTAL).fill(0); // plain values by id
const meta = new Array(TOTAL).fill(null); // metadata by id
let frames = null; // the lanes of the last "sequencer" message, or null
let parametersReady = false;
let selectedLane = 0;
let selectedStep = 0;
let learnLane = -1;
let learnRequest = 0;
let standalone = false;
let scale = 1;

// The bridge layer's own receivers, which the page-wide wrappers call on.
const bridgeSAMFD = window.SAMFD;
const bridgeOnParamChange = window.OnParamChange;

function seedPlaceholders() {
  for (let id = 0; id < TOTAL; id++) {
    meta[id] = placeholderMeta(id);
    values[id] = meta[id].default;
  }
}

function bounds(id) {
  return coupledBounds(id, (i) => meta[i], (i) => values[i]);
}

function storedMask(lane) {
  return joinMask(values[MASK_START + lane], values[HIGH_MASK_START + lane]);
}

function accentMask(lane) {
  return joinMask(values[ACCENT_START + lane], values[ACCENT_HIGH_START + lane]);
}

function isCustomLane(lane) {
  return values[CUSTOM_START + lane] >= 0.5;
}

function laneFrame(lane) {
  return frames && frames[lane] && typeof frames[lane] === 'object' ? frames[lane] : null;
}

function patternMask(lane) {
  return laneDisplayMask({
    steps: values[laneId(lane, P.steps)],
    hits: values[laneId(lane, P.beats)],
    shift: values[laneId(lane, P.shift)],
    custom: isCustomLane(lane),
    stored: storedMask(lane),
    frame: laneFrame(lane),
  });
}

// A pattern edit or host value makes the plug-in's frame of that lane stale:
// the grid shows the page's own pattern until the next "sequencer" message.
function invalidateFrame(id) {
  if (!frames || !changesPattern(id)) return;
  const lane = ownerLane(id);
  if (lane >= 0 && lane < frames.length) frames[lane] = null;
}

// The parts present, looked up once.
let parts = null;

function callPart(name, ...args) {
  if (!parts) parts = {
    renderPatternView: typeof renderPatternView === 'function' ? renderPatternView : null,
    renderPanel: typeof renderPanel === 'function' ? renderPanel : null,
    renderMidiLearn: typeof renderMidiLearn === 'function' ? renderMidiLearn : null,
    applyPluginInfo: typeof applyPluginInfo === 'function' ? applyPluginInfo : null,
    applyMidiLearnStatus: typeof applyMidiLearnStatus === 'function' ? applyMidiLearnStatus : null,
    updatePresetList: typeof updatePresetList === 'function' ? updatePresetList : null,
    applyPresetOperation: typeof applyPresetOperation === 'function' ? applyPresetOperation : null,
    finishGesture: typeof finishGesture === 'function' ? finishGesture : null,
    resetFields: typeof resetFields === 'function' ? resetFields : null,
    clearFieldErrorForHostValue: typeof clearFieldErrorForHostValue === 'function' ? clearFieldErrorForHostValue : null,
    cancelLearn: typeof cancelLearn === 'function' ? cancelLearn : null,
    renderStepTools: typeof renderStepTools === 'function' ? renderStepTools : null,
    renderPlayingSteps: typeof renderPlayingSteps === 'function' ? renderPlayingSteps : null,
  };
  const part = parts[name];
  return part ? part(...args) : undefined;
}

// Edits ---------------------------------------------------------------------

function BPCFUI(id) {
  return IPlugPost({ msg: 'BPCFUI', paramIdx: id });
}

// An edit's value as a number (a select's value may come as its text); NaN
// for anything else.
function editNumber(value) {
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return typeof value === 'number' ? value : NaN;
}

// The one way an edit enters the model and reaches the plug-in.
function change(id, value) {
  const m = meta[id];
  const number = editNumber(value);
  if (!m || !Number.isFinite(number)) return;
  const limits = bounds(id);
  const q = clamp(quantize(number, m.min, m.step), limits.min, limits.max);
  if (learnLane >= 0 && id < SOLO_START && Math.floor(id / STRIDE) === learnLane) {
    const offset = id % STRIDE;
    // A Note set by hand ends learning with that Note; leaving Note mode ends
    // it with the Note as it was.
    if (offset === P.number) callPart('cancelLearn', q);
    else if (offset === P.mode && q !== 0) callPart('cancelLearn');
  }
  values[id] = q;
  invalidateFrame(id);
  const control = GetControlByParamId(id)[0];
  if (control) control.sendValue(q);
  else SPVFUI(id, clamp(toNormalized(m, q), 0, 1));
  schedule();
}

// One whole gesture: begin, the value, end. An edit that change would ignore
// sends no gesture either.
function commit(id, value) {
  if (!meta[id] || !Number.isFinite(editNumber(value))) return;
  BPCFUI(id);
  change(id, value);
  EPCFUI(id);
}

// Writes a custom mask and its flags in an order that never lets the lane
// play a half-written mask; each write only when the value differs.
function setCustomPattern(lane, mask, custom) {
  const write = (id, value) => {
    if (values[id] !== value) commit(id, value);
  };
  const bits = mask >>> 0;
  if (!custom && isCustomLane(lane)) commit(CUSTOM_START + lane, 0);
  write(MASK_START + lane, bits & 0xFFFF);
  write(HIGH_MASK_START + lane, bits >>> 16);
  if (custom) {
    write(INITIALIZED_START + lane, 1);
    write(CUSTOM_START + lane, 1);
  }
}

// Rendering -----------------------------------------------------------------

let renderRequest = 0;
// What the next render draws: everything; what the plug-in's sequencer frames
// show (the grid and the selected step's state); or, when the frames since
// the last render moved only the playing steps, those alone. Frames are all
// that changes 20 times a second while the host plays, and in most of them
// only the playhead moves.
let renderAll = false;
let renderGrid = false;

function schedule() {
  renderAll = true;
  requestRender();
}

// gridChanged: a frame changed a lane's steps or displayed mask, not only its
// playing step.
function scheduleFrames(gridChanged) {
  if (gridChanged) renderGrid = true;
  requestRender();
}

function requestRender() {
  if (renderRequest) return;
  renderRequest = requestAnimationFrame(() => {
    renderRequest = 0;
    if (renderAll) render();
    else if (renderGrid) renderFrames();
    else callPart('renderPlayingSteps');
  });
}

function render() {
  renderAll = false;
  renderGrid = false;
  callPart('renderPatternView');
  callPart('renderPanel');
  callPart('renderMidiLearn');
}

function renderFrames() {
  renderGrid = false;
  callPart('renderPatternView');
  callPart('renderStepTools', selectedLane);
}

// The help line of the footer.
function setHelpText(text) {
  const help = document.getElementById('control-help');
  if (help && help.textContent !== text) help.textContent = text;
}

// Values from the plug-in ---------------------------------------------------

// Every registered parameter control takes the current metadata and value of
// the parameter it is bound to.
function rebindControls() {
  for (const control of controls) {
    if (!(control instanceof OstrilonParameterControl)) continue;
    const id = control.getParamIdx();
    if (meta[id]) control.bindParameter(meta[id], values[id]);
  }
}

function activateEditor() {
  const editor = document.getElementById('editor');
  editor.inert = false;
  editor.setAttribute('aria-busy', 'false');
  document.getElementById('open-state').disabled = false;
  document.getElementById('save-state').disabled = false;
  setHelpText('Select a lane to edit its pattern. Toggle On / Off to enable its MIDI output.');
}

// A message that validatingSAMFD has decoded, handed to the listener that the
// bridge layer calls with the same text while it runs: a frame of the playing
// host, and a parameter table, is decoded once here instead of twice.
let decodedMessage = null;

// The page-wide SAMFD: a parameter table is checked whole before anything of
// it is used; every other message goes straight to the bridge layer.
function validatingSAMFD(msgTag, size, text) {
  const data = decodeMessage(text);
  if (!data || data.id !== 'params') {
    decodedMessage = { text, data };
    try {
      bridgeSAMFD(msgTag, size, text, data);
    } finally {
      decodedMessage = null;
    }
    return;
  }
  if (!isValidParamTable(data, !parametersReady)) return;
  frames = null;
  parameters.length = 0;
  for (let id = SOLO_START; id < TOTAL; id++) values[id] = appendedDefault(id);
  for (const entry of data.params) {
    meta[entry.id] = Object.assign({}, entry);
    values[entry.id] = 'value' in entry ? entry.value : entry.default;
  }
  rebindControls();
  decodedMessage = { text, data };
  try {
    bridgeSAMFD(msgTag, size, text, data);
  } finally {
    decodedMessage = null;
  }
  parametersReady = true;
  activateEditor();
  schedule();
}

function isPanelFieldId(id) {
  return id < SOLO_START || (id >= TRANSPOSE_START && id < LINK_GROUP);
}

// The page-wide OnParamChange: a host value, stored as sent (no coupled
// limits), then shown by the controls without echo.
function modelOnParamChange(id, normalized) {
  const m = meta[id];
  if (!m || typeof normalized !== 'number' || !Number.isFinite(normalized)) return;
  values[id] = fromNormalized(m, normalized);
  if (learnLane >= 0 && id === laneId(learnLane, P.mode) && values[id] !== 0) callPart('cancelLearn');
  invalidateFrame(id);
  if (isPanelFieldId(id) && laneOf(id) === selectedLane) callPart('clearFieldErrorForHostValue', id);
  bridgeOnParamChange(id, normalized);
  schedule();
}

function installPageWrappers() {
  window.SAMFD = validatingSAMFD;
  window.OnParamChange = modelOnParamChange;
}

// How two frame lists differ for the grid, which reads per lane the steps,
// mask, current step and playing flag: 'same', 'playhead' (only current steps
// or playing flags differ) or 'grid'.
function frameChange(a, b) {
  if (!a || !b || a.length !== b.length) return 'grid';
  let change = 'same';
  for (let lane = 0; lane < a.length; lane++) {
    const x = a[lane];
    const y = b[lane];
    if (x === y) continue;
    if (!x || !y || typeof x !== 'object' || typeof y !== 'object' || x.steps !== y.steps || x.mask !== y.mask) {
      return 'grid';
    }
    if (x.current !== y.current || x.playing !== y.playing) change = 'playhead';
  }
  return change;
}

// Messages from the plug-in, after the bridge layer.
function onArbitraryMessage(event) {
  const detail = event.detail || {};
  const handed = decodedMessage;
  decodedMessage = null;
  const data = handed && handed.text === detail.value ? handed.data : decodeMessage(detail.value);
  if (!data) return;
  if (detail.tag === -2) {
    callPart('applyPluginInfo', data);
    schedule();
    return;
  }
  switch (data.id) {
    case 'params':
      callPart('finishGesture');
      callPart('resetFields');
      break;
    case 'sequencer': {
      const lanes = Array.isArray(data.lanes) ? data.lanes : null;
      // Most frames of a playing host repeat the last one (the playhead
      // moves a few times a second): those draw nothing.
      const change = frameChange(frames, lanes);
      frames = lanes;
      if (change !== 'same') scheduleFrames(change === 'grid');
      return;
    }
    case 'midi-learn':
      if (callPart('applyMidiLearnStatus', data) === false) return;
      break;
    case 'presets':
      callPart('updatePresetList', data);
      break;
    case 'preset-operation':
      callPart('applyPresetOperation', data);
      break;
    default:
      return;
  }
  schedule();
}
