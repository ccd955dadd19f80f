// The selected lane's panel: 15 fields built once and rebound to the selected
// lane's ids, typed entry with units, vertical drags, the wheel, arrow keys
// and Alt-click on text fields, the Mode and Note selects, the Output switch,
// the Euclidean and Custom tabs and the custom step editor. Every edit goes
// through commit or change and stays inside bounds.

const FIELD_HELP = {
  [P.on]: 'Off mutes this lane without changing its pattern. Solo never overrides Off.',
  [P.steps]: 'Pattern length. Lower Hits first to make the pattern shorter.',
  [P.beats]: 'Active steps distributed by the Euclidean generator. Hits cannot exceed Steps.',
  [P.shift]: 'Rotate the generated Euclidean pattern.',
  [P.rate]: 'Note division: 1/16 means sixteenth notes. Enter 16 or 1/16.',
  [P.channel]: 'MIDI output channel for this lane, from 1 to 16.',
  [P.mode]: 'Choose fixed notes, an arpeggio, a chord, or MIDI controller messages.',
  [P.number]: 'The MIDI note sent on each hit. Octave numbering starts at C −2.',
  [P.value]: 'MIDI note velocity, from 1 to 127.',
  [P.length]: 'Message length as a percentage of one step.',
  [P.lfo]: 'LFO frequency in Hz. Amount controls its effect on MIDI output.',
  [P.amount]: 'LFO depth: modulates note velocity or controller value. 0% means no modulation.',
  [P.transpose]: 'Shifts arpeggio pitches by semitones, from −12 to +12. Arp. Up and Arp. Dwn only; ' +
    'other modes keep their original pitches.',
  [P.lfoMin]: 'Lowest velocity the LFO can modulate down to. 0 keeps the legacy open range.',
  [P.lfoMax]: 'Highest velocity the LFO can modulate up to. 127 keeps the legacy open range.',
};

const WARNING_ICON_PATHS = ['m21.73 18-8-14a2 2 0 0 0-3.48 0l-8 14A2 2 0 0 0 4 21h16a2 2 0 0 0 1.73-3', 'M12 9v4', 'M12 17h.01'];

// {offset, label, kind, field, input, control, caption, detail, feedback,
// wheel, renderedDisabled}, in creation order.
const panelFields = [];
// The one field drag of the page: {id, field, pointerId, lastY, value, moved}.
let fieldDrag = null;
let renderedMode = -1;
let renderedStepCount = -1;

function panelField(offset) {
  return panelFields.find((f) => f.offset === offset);
}

function fieldId(f) {
  return laneId(selectedLane, f.offset);
}

function fieldCaption(f) {
  return f.caption.textContent;
}

// The caption, and the name a note of the field shows when it shares its row
// with another field's note.
function setFieldCaption(f, text) {
  f.caption.textContent = text;
  f.feedback.setAttribute('data-caption', text);
}

function addField(offset, label, container, kind) {
  const role = { [P.mode]: 'impact', [P.steps]: 'action', [P.beats]: 'action', [P.value]: 'action',
    [P.length]: 'action', [P.amount]: 'action' }[offset] || 'neutral';
  const field = makeElement('div', { className: 'field' }, { 'data-role': role });
  const caption = makeElement('label', { textContent: label, htmlFor: `param-${offset}` });
  let input;
  if (kind === 'text') {
    input = makeElement('input', { type: 'text', className: 'form-control' },
      { inputmode: 'decimal', autocomplete: 'off', spellcheck: 'false', role: 'spinbutton' });
  } else if (kind === 'select') {
    input = makeElement('select', { className: 'form-select' });
  } else {
    input = makeElement('button', { type: 'button', className: 'btn status' }, { 'aria-pressed': 'false' });
  }
  input.id = `param-${offset}`;
  input.setAttribute('aria-describedby', `help-${offset} error-${offset}`);
  const detail = makeElement('span', { id: `help-${offset}`, className: 'sr-only' });
  // The field's error or limit note, shown while it lasts in the notes of its
  // row (below); the input is described by it, and the help line repeats it.
  const feedback = makeElement('div', { id: `error-${offset}`, className: 'field-feedback' },
    { 'data-caption': label });
  field.append(caption, input);
  if (offset === P.number) {
    // MIDI learn of the lane's note sits beside the select, a click target of
    // its own.
    const wrapper = makeElement('span', { id: 'midi-learn-tooltip', className: 'tooltip-wrapper' });
    wrapper.append(makeElement('button', { id: 'midi-learn', type: 'button', className: 'btn', textContent: 'Learn' },
      { 'aria-pressed': 'false', 'aria-describedby': 'control-help' }));
    field.append(wrapper);
  }
  field.append(detail);
  gridElement(container).append(field);
  (kind === 'button' ? field : fieldNotes(container)).append(feedback);

  const id = laneId(0, offset);
  const f = {
    offset, label, kind, field, input, caption, detail, feedback, wheel: {}, renderedDisabled: null,
    control: new OstrilonParameterControl(input.id, meta[id], values[id], schedule),
  };
  resetWheelState(f.wheel);
  panelFields.push(f);

  field.addEventListener('pointerenter', () => showFieldHelp(f));
  field.addEventListener('pointerleave', () => resetWheelState(f.wheel));
  input.addEventListener('focus', () => showFieldHelp(f));
  input.addEventListener('wheel', (e) => onFieldWheel(e, f), { passive: false });
  if (kind === 'text') installTextField(f);
  else if (kind === 'select') {
    input.addEventListener('change', () => {
      resetWheelState(f.wheel);
      if (f.control.isHostUpdate()) {
        showFieldValue(f);
        return;
      }
      if (input.disabled) return;
      clearFieldError(f);
      commit(fieldId(f), Number(input.value));
    });
  } else {
    input.addEventListener('click', () => {
      const onId = fieldId(f);
      commit(onId, values[onId] >= 0.5 ? 0 : 1);
    });
  }
  return f;
}

// The user has typed into the field since it took the focus or since its
// text was last committed: its text is theirs, not the value's.
function isTyping(f) {
  return f.typed && document.activeElement === f.input && !f.input.disabled;
}

function installTextField(f) {
  const input = f.input;
  f.typed = false;
  input.addEventListener('focus', () => { f.typed = false; });
  // Leaving the field commits what was typed; a field left as it was commits
  // nothing (its text may be a value the host has changed since).
  input.addEventListener('blur', () => {
    const typed = f.typed;
    f.typed = false;
    if (typed) commitTypedText(f);
  });
  input.addEventListener('keydown', (e) => {
    resetWheelState(f.wheel);
    if (input.disabled) return;
    if (e.key === 'Enter') {
      // Committed where the user is: the focus stays, the text selected for
      // the next value.
      e.preventDefault();
      f.typed = false;
      commitTypedText(f);
      input.select();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      f.typed = false;
      clearFieldError(f);
      showFieldValue(f);
      input.blur();
      schedule();
    } else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      f.typed = false;
      stepField(f, e.key === 'ArrowUp' ? 1 : -1);
    }
  });
  input.addEventListener('input', () => {
    f.typed = true;
    resetWheelState(f.wheel);
  });
  // A host value shows at once, unless the user is typing or the text is
  // marked invalid; the render shows it too.
  input.addEventListener('change', () => {
    if (!f.control.isHostUpdate()) return;
    if (!isTyping(f) && input.getAttribute('aria-invalid') !== 'true') showFieldValue(f);
  });
  input.addEventListener('dblclick', () => input.select());
  input.addEventListener('pointerdown', (e) => onFieldPointerDown(e, f));
  input.addEventListener('pointermove', (e) => onFieldPointerMove(e, f));
  input.addEventListener('pointerup', (e) => onFieldPointerUp(e, f));
  input.addEventListener('pointercancel', () => finishGesture());
  input.addEventListener('lostpointercapture', () => finishGesture());
}

// The notes of a row of fields: a block right under the row, as wide as the
// panel, that takes the room a note needs and pushes what lies below, so that
// a note never lies over a control (a note in a narrow column, or one drawn
// over the rows below, hid the very controls its advice names).
function fieldNotes(container) {
  const id = `${container}-notes`;
  let notes = document.getElementById(id);
  if (!notes) {
    notes = makeElement('div', { id, className: 'field-notes' });
    gridElement(container).after(notes);
  }
  return notes;
}

// A panel too short for every note at once scrolls; the note just shown is
// brought into its view.
function revealNote(f) {
  const panel = document.getElementById('panel');
  const note = f.feedback.getBoundingClientRect();
  const box = panel.getBoundingClientRect();
  const zoom = box.height / panel.offsetHeight || 1;
  if (note.bottom > box.bottom) panel.scrollTop += (note.bottom - box.bottom) / zoom;
}

function buildPanelFields() {
  addField(P.on, 'Output', 'lane-status', 'button');
  addField(P.steps, 'Steps', 'rhythm-common-fields', 'text');
  addField(P.beats, 'Hits', 'rhythm-euclidean-fields', 'text');
  addField(P.shift, 'Shift', 'rhythm-euclidean-fields', 'text');
  addField(P.rate, 'Rate', 'rhythm-euclidean-fields', 'text');
  const mode = addField(P.mode, 'Mode', 'routing-fields', 'select');
  addField(P.channel, 'Channel', 'routing-fields', 'text');
  addField(P.number, 'Note', 'routing-fields', 'select');
  addField(P.value, 'Velocity', 'dynamics-fields', 'text');
  addField(P.length, 'Length', 'dynamics-fields', 'text');
  addField(P.lfo, 'LFO rate', 'modulation-fields', 'text');
  addField(P.amount, 'Amount', 'modulation-fields', 'text');
  addField(P.transpose, 'Transpose', 'dynamics-fields', 'text');
  addField(P.lfoMin, 'LFO Min', 'modulation-fields', 'text');
  addField(P.lfoMax, 'LFO Max', 'modulation-fields', 'text');

  MODE_LABELS.forEach((text, value) => {
    const option = makeElement('option', { value: String(value), textContent: text },
      { 'aria-label': MODE_NAMES[value] });
    setTooltip(option, MODE_NAMES[value]);
    mode.input.append(option);
  });
  // The Note field's options come with the first render, which follows at
  // once and builds them for the lane's mode.

  const euclid = gridElement('tab-euclidean');
  const custom = gridElement('tab-custom');
  const onTabKey = (e) => {
    const toCustom = { ArrowLeft: e.currentTarget === euclid, ArrowRight: e.currentTarget === euclid,
      Home: false, End: true }[e.key];
    if (toCustom === undefined) return;
    e.preventDefault();
    (toCustom ? custom : euclid).focus();
    activateRhythmTab(toCustom);
  };
  for (const tab of [euclid, custom]) {
    tab.addEventListener('click', () => activateRhythmTab(tab === custom));
    tab.addEventListener('keydown', onTabKey);
  }

  const stepIndex = gridElement('step-index');
  stepIndex.addEventListener('change', () => {
    selectedStep = Number(stepIndex.value);
    schedule();
  });
  gridElement('step-toggle').addEventListener('click', () => {
    finishGesture();
    toggleStep(selectedLane, selectedStep);
  });
  gridElement('step-accent').addEventListener('click', () => {
    finishGesture();
    toggleAccent(selectedLane, selectedStep);
  });

  window.addEventListener('blur', () => {
    finishGesture();
    for (const f of panelFields) resetWheelState(f.wheel);
  });
}

function rebuildNoteOptions(mode) {
  const select = panelField(P.number).input;
  const options = [];
  for (let v = 0; v < 128; v++) {
    options.push(makeElement('option', { value: String(v), textContent: formatFieldValue(P.number, v, mode) }));
  }
  select.replaceChildren(...options);
  select.value = String(Math.round(values[laneId(selectedLane, P.number)]));
}

// The fields take the selected lane's ids with their current metadata and
// values (lane selection and every accepted parameter table).
function rebindPanelFields() {
  for (const f of panelFields) {
    const id = fieldId(f);
    f.control.bindParameter(meta[id], values[id]);
    showFieldValue(f);
  }
}

// Clears every field's invalid mark, feedback and wheel count and the
// footer's input error (lane selection, paste, a new parameter table).
function resetPanelFeedback() {
  for (const f of panelFields) {
    resetWheelState(f.wheel);
    clearFieldError(f);
  }
}

// After a new parameter table: no drag, no errors, text fields show the model.
function resetFields() {
  finishGesture();
  resetPanelFeedback();
  for (const f of panelFields) showFieldValue(f);
}

// A host value for a field of the selected lane clears the field's invalid
// mark and shows the value.
function clearFieldErrorForHostValue(id) {
  const f = panelFields.find((field) => fieldId(field) === id);
  if (!f || f.input.getAttribute('aria-invalid') !== 'true') return;
  clearFieldError(f);
  showFieldValue(f);
}

function clearFieldError(f) {
  f.input.removeAttribute('aria-invalid');
  f.feedback.replaceChildren();
  delete f.feedback.dataset.kind;
  gridElement('input-error').textContent = '';
}

// Writes the value only when its text differs: a render that changes nothing
// touches no field.
function showFieldValue(f) {
  const v = values[fieldId(f)];
  let text = null;
  if (f.kind === 'text') text = formatFieldValue(f.offset, v);
  else if (f.kind === 'select') text = String(Math.round(v));
  if (text === null || f.input.value === text) return;
  // A focused field whose whole text was selected (after Enter) keeps it so.
  const input = f.input;
  const selected = document.activeElement === input && input.value.length > 0 &&
    input.selectionStart === 0 && input.selectionEnd === input.value.length;
  input.value = text;
  if (selected) input.select();
}

function fieldTooltip(f) {
  return f.field.getAttribute('data-tooltip') || f.field.title || '';
}

function showFieldHelp(f) {
  if (learnLane >= 0) {
    setHelpText(learnPrompt(learnLane));
  } else {
    setHelpText(fieldTooltip(f));
  }
}

function warningIcon() {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('class', 'icon');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  for (const d of WARNING_ICON_PATHS) {
    const path = document.createElementNS(ns, 'path');
    path.setAttribute('d', d);
    svg.append(path);
  }
  return svg;
}

// A Custom lane plays its stored steps; its Hits is only the Euclidean
// generator's setting, kept for a return to the Euclidean tab. Steps never
// goes below Hits (the plug-in holds it there), so a shorter custom pattern
// takes Hits down with it first: what the lane plays changes only by the
// length asked for, with no detour through the Euclidean tab.
function makeRoomForCustomSteps(id, value) {
  if (id >= SOLO_START || offsetOf(id) !== P.steps || !isCustomLane(laneOf(id))) return;
  const m = meta[id];
  const number = Number(value);
  if (!m || !Number.isFinite(number)) return;
  const steps = clamp(quantize(number, m.min, m.step), m.min, m.max);
  const hits = laneId(laneOf(id), P.beats);
  if (steps < values[hits]) commit(hits, steps);
}

// A discrete edit of a field: one whole gesture (after Hits, in a Custom
// lane whose Steps shrinks below it).
function commitField(id, value) {
  makeRoomForCustomSteps(id, value);
  commit(id, value);
}

function commitTypedText(f) {
  const id = fieldId(f);
  if (f.input.disabled) {
    showFieldValue(f);
    return;
  }
  const typed = parseFieldText(f.offset, f.input.value);
  const { min, max } = bounds(id);
  if (!Number.isFinite(typed)) {
    f.input.setAttribute('aria-invalid', 'true');
    f.feedback.replaceChildren(warningIcon(), document.createTextNode(`Enter a number from ${min} to ${max}.`));
    f.feedback.dataset.kind = 'error';
    gridElement('input-error').textContent = `${fieldCaption(f)}: enter a number from ${min} to ${max}.`;
    revealNote(f);
    return;
  }
  clearFieldError(f);
  if (Math.abs(typed - values[id]) > 1e-9) commitField(id, typed);
  showFieldValue(f);
  const limits = bounds(id);
  const note = limitNote(f.offset, typed, values[id], meta[id].step, limits.min, limits.max, meta[id].min);
  if (note) {
    f.feedback.textContent = note;
    f.feedback.dataset.kind = 'limit';
    setHelpText(`${fieldCaption(f)}: ${note}`);
    revealNote(f);
  }
}

function stepField(f, direction) {
  const id = fieldId(f);
  clearFieldError(f);
  const { min, max } = stepBounds(id);
  const next = Math.min(max, Math.max(min, values[id] + direction * meta[id].step));
  if (Math.abs(next - values[id]) >= meta[id].step / 2) commitField(id, next);
  showFieldValue(f);
}

// The limits of a key or wheel step: a Custom lane's Steps goes down to its
// own minimum, Hits following it.
function stepBounds(id) {
  const limits = bounds(id);
  if (id < SOLO_START && offsetOf(id) === P.steps && isCustomLane(laneOf(id))) limits.min = meta[id].min;
  return limits;
}

function onFieldPointerDown(e, f) {
  if (e.button !== 0 || e.pointerType === 'touch' || f.input.disabled) return;
  resetWheelState(f.wheel);
  const id = fieldId(f);
  if (e.altKey) {
    e.preventDefault();
    clearFieldError(f);
    commitField(id, meta[id].default);
    showFieldValue(f);
    return;
  }
  e.preventDefault();
  finishGesture();
  fieldDrag = { id, field: f, pointerId: e.pointerId, lastY: e.clientY, value: values[id], moved: false };
  f.input.setPointerCapture(e.pointerId);
}

function onFieldPointerMove(e, f) {
  const drag = fieldDrag;
  if (!drag || drag.field !== f || drag.pointerId !== e.pointerId) return;
  if (f.input.disabled) {
    finishGesture();
    return;
  }
  const dy = (drag.lastY - e.clientY) / (scale || 1);
  if (!drag.moved) {
    if (Math.abs(dy) < 3) return;
    drag.moved = true;
    BPCFUI(drag.id);
    clearFieldError(f);
  }
  const m = meta[drag.id];
  const { min, max } = bounds(drag.id);
  drag.value = dragAccumulate(drag.value, dy, m.max - m.min, e.shiftKey || e.ctrlKey, min, max);
  drag.lastY = e.clientY;
  change(drag.id, drag.value);
  showFieldValue(f);
}

function onFieldPointerUp(e, f) {
  const drag = fieldDrag;
  if (!drag || drag.field !== f || drag.pointerId !== e.pointerId) return;
  if (drag.moved) f.input.blur();
  else {
    f.input.focus();
    f.input.select();
  }
  finishGesture();
}

// Ends the field drag in progress, if any: the host's gesture closes only
// when the drag changed the value.
function finishGesture() {
  const drag = fieldDrag;
  if (!drag) return;
  fieldDrag = null;
  if (drag.moved && typeof EPCFUI === 'function') EPCFUI(drag.id);
  if (drag.field.input.hasPointerCapture(drag.pointerId)) drag.field.input.releasePointerCapture(drag.pointerId);
  schedule();
}

function aboutDialogOpen() {
  const about = document.getElementById('about-dialog');
  return Boolean(about && about.classList.contains('show'));
}

function onFieldWheel(e, f) {
  const input = f.input;
  const id = fieldId(f);
  if (!e.cancelable || e.defaultPrevented || input.disabled || fieldDrag || resizeDrag || aboutDialogOpen() ||
      e.ctrlKey || e.metaKey || e.shiftKey || !Number.isFinite(e.deltaY) || !(Math.abs(e.deltaY) > Math.abs(e.deltaX))) {
    resetWheelState(f.wheel);
    return;
  }
  const step = meta[id].step;
  if (f.kind === 'text' && document.activeElement === input &&
      !(Math.abs(parseFieldText(f.offset, input.value) - values[id]) <= step / 2)) {
    resetWheelState(f.wheel);
    return;
  }
  e.preventDefault();
  const direction = wheelAccumulate(f.wheel, { id, deltaY: e.deltaY, deltaMode: e.deltaMode, time: e.timeStamp });
  if (!direction) return;
  const { min, max } = stepBounds(id);
  const next = Math.min(max, Math.max(min, values[id] + direction * step));
  if (Math.abs(next - values[id]) < step / 2) return;
  clearFieldError(f);
  commitField(id, next);
  showFieldValue(f);
  showFieldHelp(f);
}

function activateRhythmTab(custom) {
  const lane = selectedLane;
  if (custom) {
    const stored = values[INITIALIZED_START + lane] >= 0.5;
    if (!stored && !isCustomLane(lane)) setCustomPattern(lane, patternMask(lane), true);
    else if (!isCustomLane(lane)) commit(CUSTOM_START + lane, 1);
    if (values[INITIALIZED_START + lane] < 0.5) commit(INITIALIZED_START + lane, 1);
  } else if (isCustomLane(lane)) {
    commit(CUSTOM_START + lane, 0);
  }
  showRhythmTab(custom);
  schedule();
}

function showRhythmTab(custom) {
  const tabs = [[gridElement('tab-euclidean'), gridElement('rhythm-euclidean'), false],
    [gridElement('tab-custom'), gridElement('rhythm-custom'), true]];
  for (const [tab, panel, isCustom] of tabs) {
    const shown = isCustom === custom;
    setAttributeIfChanged(tab, 'aria-selected', shown ? 'true' : 'false');
    tab.classList.toggle('active', shown);
    if (tab.tabIndex !== (shown ? 0 : -1)) tab.tabIndex = shown ? 0 : -1;
    if (panel.hidden !== !shown) panel.hidden = !shown;
  }
}

function renderPanel() {
  const lane = selectedLane;
  const n = lane + 1;
  const mode = Math.round(values[laneId(lane, P.mode)]);
  const custom = isCustomLane(lane);
  setTextIfChanged(gridElement('lane-title'), `Lane ${String(n).padStart(2, '0')}`);
  if (mode !== renderedMode) {
    renderedMode = mode;
    rebuildNoteOptions(mode);
    const number = panelField(P.number);
    setFieldCaption(number, mode === MODE_CONTROLLER ? 'CC number' : 'Note');
    number.input.classList.toggle('note', mode === 0);
    setFieldCaption(panelField(P.value), mode === MODE_CONTROLLER ? 'Value' : 'Velocity');
  }
  setTextIfChanged(gridElement('mode-help'), mode === 0 ? 'A fixed MIDI note on each hit.'
    : mode === MODE_CONTROLLER ? 'MIDI CC messages. No note duration.' : 'Incoming MIDI notes. Set velocity and length here.');

  for (const f of panelFields) renderField(f, n, mode, custom);

  showRhythmTab(custom);
  renderStepTools(lane);
}

function renderField(f, n, mode, custom) {
  const id = fieldId(f);
  const input = f.input;
  setAttributeIfChanged(input, 'aria-label', f.kind === 'button' ? `Lane ${n} Output On / Off` : `Lane ${n} ${fieldCaption(f)}`);
  const condition = fieldCondition(f.offset, custom, mode);
  if (condition.disabled && f.renderedDisabled === false) {
    if (fieldDrag && fieldDrag.field === f) finishGesture();
    clearFieldError(f);
    resetWheelState(f.wheel);
  }
  f.renderedDisabled = condition.disabled;
  if (input.disabled !== condition.disabled) input.disabled = condition.disabled;
  const hints = fieldHints(f.kind, condition.description || FIELD_HELP[f.offset], condition.disabled);
  setTextIfChanged(f.detail, hints.detail);
  setTooltip(f.field, hints.tooltip);
  setTooltip(input, condition.disabled ? '' : hints.tooltip);

  const v = values[id];
  if (f.kind === 'button') {
    setTextIfChanged(input, v >= 0.5 ? 'On' : 'Off');
    setAttributeIfChanged(input, 'aria-pressed', v >= 0.5 ? 'true' : 'false');
  } else if (f.kind === 'select') {
    const shown = String(Math.round(v));
    if (input.value !== shown) input.value = shown;
  } else {
    const { min, max } = bounds(id);
    setAttributeIfChanged(input, 'aria-valuemin', String(min));
    setAttributeIfChanged(input, 'aria-valuemax', String(max));
    setAttributeIfChanged(input, 'aria-valuenow', String(v));
    setAttributeIfChanged(input, 'aria-valuetext', formatFieldValue(f.offset, v));
    if (!isTyping(f) && input.getAttribute('aria-invalid') !== 'true') showFieldValue(f);
  }
}

function renderStepTools(lane) {
  const steps = laneSteps(lane);
  const n = lane + 1;
  const stepIndex = gridElement('step-index');
  if (steps !== renderedStepCount) {
    renderedStepCount = steps;
    const options = [];
    for (let s = 0; s < steps; s++) options.push(makeElement('option', { value: String(s), textContent: String(s + 1) }));
    stepIndex.replaceChildren(...options);
  }
  selectedStep = Math.max(0, Math.min(selectedStep, steps - 1));
  const step = selectedStep;
  if (stepIndex.value !== String(step)) stepIndex.value = String(step);
  const s = step + 1;
  const on = ((patternMask(lane) >>> step) & 1) === 1;
  const accent = ((accentMask(lane) >>> step) & 1) === 1;
  const toggle = gridElement('step-toggle');
  const accentButton = gridElement('step-accent');
  setTextIfChanged(toggle, on ? 'On' : 'Off');
  setAttributeIfChanged(toggle, 'aria-pressed', on ? 'true' : 'false');
  setAttributeIfChanged(accentButton, 'aria-pressed', accent ? 'true' : 'false');
  setTooltip(stepIndex, `Choose step ${s} of ${steps} in lane ${n}.`);
  setTooltip(toggle, on ? `Turn off step ${s} in lane ${n}.` : `Turn on step ${s} in lane ${n}.`);
  setTooltip(accentButton, accent
    ? `Remove the velocity accent on step ${s} in lane ${n}.`
    : `Add the velocity accent on step ${s} in lane ${n}.`);
}
