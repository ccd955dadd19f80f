// The pattern view: lane tabs, one row of step cells per lane, the On/Off and
// Solo switches, the hidden controls of each lane's masks and flags, Copy and
// Paste, and the link-group and output-lane selects. Everything is drawn from
// the model by renderPatternView; every edit goes through commit or
// setCustomPattern.

// Per lane: {tab, row, stepRow, playhead (the frame of the playing cell),
// cells, offsets (each cell's distance from the first, or null until
// measured while a step of the row plays), measureAsked (a measurement of
// the cells is on its way), toggle, solo, toggleControl, soloControl,
// hiddenControls, head (what its tab and switches show), signature, playing
// (the cell marked as playing, -1 for none), shown (its frame is shown)}.
const laneRows = [];
// The row of each observed first cell.
const rowOfFirstCell = new WeakMap();
// {lane, values (offset → plain value), stored, custom, accents} or null.
let laneClipboard = null;
const linkSelects = [];

const LANE_HIDDEN_BLOCKS = [MASK_START, HIGH_MASK_START, CUSTOM_START, ACCENT_START, ACCENT_HIGH_START, INITIALIZED_START];

function gridElement(id) {
  return document.getElementById(id);
}

function makeElement(tag, props, attrs) {
  const el = document.createElement(tag);
  if (props) Object.assign(el, props);
  if (attrs) for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
  return el;
}

// The status line read by screen readers, and the help line with it.
function announceLaneEdit(text) {
  gridElement('lane-edit-status').textContent = text;
  setHelpText(text);
}

// Enter and Space toggle a step or select a lane and stop there, down and
// up, so that the host's transport does not also see that Space; the page
// passes other keys on.
function isToggleKey(e) {
  return e.key === 'Enter' || e.key === ' ';
}

function consumeKey(e) {
  e.preventDefault();
  if (isToggleKey(e)) e.stopPropagation();
}

function stopToggleKeyUp(e) {
  if (isToggleKey(e)) e.stopPropagation();
}

function buildLinkSelects() {
  const specs = [
    ['link-group', LINK_GROUP, 'Independent', (g) => `Group ${String(g).padStart(2, '0')}`, 32,
      'Choose a shared pattern group for linked instances.'],
    ['output-lane', OUTPUT_LANE, 'All lanes', (l) => `OUT ${String(l).padStart(2, '0')}`, 16,
      'Choose which lane this instance sends to its host.'],
  ];
  for (const [domId, id, first, name, count, tip] of specs) {
    const select = gridElement(domId);
    select.replaceChildren(makeElement('option', { value: '0', textContent: first }));
    for (let i = 1; i <= count; i++) select.append(makeElement('option', { value: String(i), textContent: name(i) }));
    setTooltip(select, tip);
    const control = new OstrilonParameterControl(domId, meta[id], values[id], schedule);
    select.addEventListener('change', () => {
      if (control.isHostUpdate()) return;
      finishGesture();
      commit(id, Number(select.value));
    });
    linkSelects.push({ select, id, control });
  }
}

function buildLaneRows() {
  const tabs = gridElement('tabs');
  const lanes = gridElement('lanes');
  const switches = gridElement('lane-switches');
  const solos = gridElement('lane-solos');
  const panel = gridElement('panel');
  panel.setAttribute('role', 'tabpanel');
  // Right-click on a step sets its accent here; the host's parameter menu
  // is not offered over the grid.
  lanes.setAttribute('data-vst3-contextmenu', '0');
  for (let lane = 0; lane < COUNT; lane++) {
    const n = lane + 1;
    const tab = makeElement('button', { id: `tab-${lane}`, type: 'button', className: 'btn tab', textContent: String(n) },
      { role: 'tab', 'aria-label': `Lane ${n}`, 'aria-controls': 'panel', 'aria-selected': 'false', tabindex: '-1' });
    setTooltip(tab, `Select lane ${n} to edit its pattern.`);
    tab.addEventListener('click', () => selectLane(lane));
    tab.addEventListener('keydown', (e) => onLaneTabKey(e, lane));
    tab.addEventListener('keyup', stopToggleKeyUp);
    tabs.append(tab);

    const row = makeElement('div', { className: 'lane' },
      { 'data-lane': String(lane), role: 'grid', 'aria-rowcount': '1', 'aria-describedby': 'step-edit-help',
        tabindex: '-1', 'data-output': 'false', 'data-learn': 'false' });
    const stepRow = makeElement('div', { className: 'step-row' }, { role: 'row' });
    const playhead = makeElement('span', { className: 'playhead' }, { 'aria-hidden': 'true' });
    stepRow.append(playhead);
    row.append(stepRow);
    row.addEventListener('click', () => {
      selectLane(lane);
      row.focus();
    });
    row.addEventListener('focus', () => {
      if (selectedLane !== lane) selectLane(lane);
    });
    row.addEventListener('keydown', (e) => onLaneRowKey(e, lane));
    row.addEventListener('keyup', stopToggleKeyUp);
    stepRow.addEventListener('click', (e) => onStepClick(e, lane, e.shiftKey));
    stepRow.addEventListener('contextmenu', (e) => onStepClick(e, lane, true));
    row.addEventListener('contextmenu', (e) => e.preventDefault());
    lanes.append(row);

    const onId = laneId(lane, P.on);
    const toggle = makeElement('button', { id: `lane-toggle-${lane}`, type: 'button', className: 'btn lane-toggle' },
      { 'aria-pressed': 'false' });
    switches.append(toggle);
    const toggleControl = new OstrilonParameterControl(toggle.id, meta[onId], values[onId], schedule);
    toggle.addEventListener('click', () => commit(onId, values[onId] >= 0.5 ? 0 : 1));

    const soloId = SOLO_START + lane;
    const solo = makeElement('button', { id: `lane-solo-${lane}`, type: 'button', className: 'btn lane-solo', textContent: 'S' },
      { 'aria-pressed': 'false', 'aria-label': `Lane ${n} Solo` });
    solos.append(solo);
    const soloControl = new OstrilonParameterControl(solo.id, meta[soloId], values[soloId], schedule);
    solo.addEventListener('click', () => commit(soloId, values[soloId] >= 0.5 ? 0 : 1));

    const hiddenControls = LANE_HIDDEN_BLOCKS.map((start) => {
      const id = start + lane;
      solos.append(makeElement('input', { type: 'hidden', id: `pattern-param-${id}` }));
      return new OstrilonParameterControl(`pattern-param-${id}`, meta[id], values[id], schedule);
    });
    laneRows.push({ tab, row, stepRow, playhead, cells: [], offsets: null, measureAsked: false, toggle, solo,
      toggleControl, soloControl, hiddenControls, head: '', signature: '', playing: -1, shown: false });
  }
}

function setupLaneTools() {
  const copy = gridElement('copy-lane');
  const paste = gridElement('paste-lane');
  copy.addEventListener('click', copyLane);
  paste.addEventListener('click', pasteLane);
}

function laneSteps(lane) {
  return Math.round(values[laneId(lane, P.steps)]);
}

function selectLane(lane, focus = false) {
  const next = ((Math.round(lane) % COUNT) + COUNT) % COUNT;
  const learning = next !== selectedLane ? learnLane : -1;
  if (learning >= 0) cancelLearn();
  selectedLane = next;
  finishGesture();
  resetPanelFeedback();
  const laneHelp = `Lane ${next + 1}: edit Rhythm, MIDI output and Modulation. On / Off controls MIDI output.`;
  // The user chose a lane, not to stop MIDI Learn: say that it stopped, under
  // the Note field the prompt stood under and on the screen-reader line.
  if (learning >= 0) sayLearnCancelledByLane(learning, laneHelp);
  else setHelpText(laneHelp);
  rebindPanelFields();
  if (focus) laneRows[next].tab.focus();
  schedule();
}

function toggleStep(lane, step) {
  const steps = laneSteps(lane);
  if (!(step >= 0 && step < steps)) return;
  const custom = isCustomLane(lane);
  const mask = toggledStepMask(patternMask(lane), storedMask(lane), steps, custom, step);
  setCustomPattern(lane, mask, true);
  if (lane === selectedLane) showRhythmTab(true);
  const on = (mask >>> step) & 1;
  announceLaneEdit(`Lane ${lane + 1}, step ${step + 1}: ${on ? 'On' : 'Off'}. Custom pattern.`);
}

function toggleAccent(lane, step) {
  if (!(step >= 0 && step < laneSteps(lane))) return;
  const before = accentMask(lane);
  const after = (before ^ (1 << step)) >>> 0;
  if ((after & 0xFFFF) !== (before & 0xFFFF)) commit(ACCENT_START + lane, after & 0xFFFF);
  if ((after >>> 16) !== (before >>> 16)) commit(ACCENT_HIGH_START + lane, after >>> 16);
  announceLaneEdit(`Lane ${lane + 1}, step ${step + 1}: accent ${(after >>> step) & 1 ? 'On' : 'Off'}.`);
}

function onStepClick(e, lane, accent) {
  const cell = e.target.closest('.step');
  if (!cell) return;
  e.preventDefault();
  e.stopPropagation();
  const step = Number(cell.dataset.step);
  selectLane(lane);
  selectedStep = step;
  laneRows[lane].row.focus();
  if (accent) toggleAccent(lane, step);
  else toggleStep(lane, step);
}

function onLaneRowKey(e, lane) {
  const last = laneSteps(lane) - 1;
  const moveTo = (step) => {
    selectedStep = Math.max(0, Math.min(last, step));
    schedule();
  };
  switch (e.key) {
    case 'ArrowLeft': moveTo(selectedStep - 1); break;
    case 'ArrowRight': moveTo(selectedStep + 1); break;
    case 'Home': moveTo(0); break;
    case 'End': moveTo(last); break;
    case 'Enter':
    case ' ':
      finishGesture();
      toggleStep(lane, selectedStep);
      break;
    default: return;
  }
  consumeKey(e);
}

function onLaneTabKey(e, lane) {
  switch (e.key) {
    case 'ArrowDown': selectLane(lane + 1, true); break;
    case 'ArrowUp': selectLane(lane - 1, true); break;
    case 'Home': selectLane(0, true); break;
    case 'End': selectLane(COUNT - 1, true); break;
    case 'Enter':
    case ' ':
      selectLane(lane, true);
      break;
    default: return;
  }
  consumeKey(e);
}

function copyLane() {
  finishGesture();
  const lane = selectedLane;
  const copied = {};
  for (const offset of COPY_OFFSETS) copied[offset] = values[laneId(lane, offset)];
  laneClipboard = {
    lane, values: copied, stored: storedMask(lane), custom: isCustomLane(lane), accents: accentMask(lane),
  };
  announceLaneEdit(`Copied lane ${lane + 1}. Choose a destination lane and Paste.`);
  schedule();
}

function pasteLane() {
  if (!laneClipboard) return;
  finishGesture();
  resetPanelFeedback();
  const lane = selectedLane;
  const clip = laneClipboard;
  const dest = {};
  for (const offset of COPY_OFFSETS) dest[offset] = values[laneId(lane, offset)];
  for (const [offset, value] of pasteCommits(dest, clip.values, (offset) => meta[laneId(lane, offset)].step)) {
    commit(laneId(lane, offset), value);
  }
  setCustomPattern(lane, clip.stored, clip.custom);
  const accents = accentMask(lane);
  if ((accents & 0xFFFF) !== (clip.accents & 0xFFFF)) commit(ACCENT_START + lane, clip.accents & 0xFFFF);
  if ((accents >>> 16) !== (clip.accents >>> 16)) commit(ACCENT_HIGH_START + lane, clip.accents >>> 16);
  announceLaneEdit(`Pasted lane ${clip.lane + 1} into lane ${lane + 1}. Channel, On/Off and Solo preserved.`);
  schedule();
}

// The step the lane plays now, or -1: only while it is audible and its frame
// says it is playing.
function laneCurrentStep(lane, audible) {
  const frame = frames && frames[lane];
  if (!audible || !frame || !frame.playing) return -1;
  const current = Number(frame.current);
  return Number.isInteger(current) ? current : -1;
}

function setTextIfChanged(el, text) {
  if (el.textContent !== text) el.textContent = text;
}

// Writing an attribute, even with its own value, counts as a change of the
// element; a render that changes nothing writes nothing.
function setAttributeIfChanged(el, name, value) {
  if (el.getAttribute(name) !== value) el.setAttribute(name, value);
}

// Per lane: On, Solo, and whether it plays (audible).
function laneSwitches() {
  const on = [];
  const solo = [];
  for (let lane = 0; lane < COUNT; lane++) {
    on.push(values[laneId(lane, P.on)] >= 0.5);
    solo.push(values[SOLO_START + lane] >= 0.5);
  }
  return { on, solo, audible: audibleLanes(on, solo) };
}

// The playing step of every lane, when nothing else of the grid changed since
// the last render.
function renderPlayingSteps() {
  const { on, audible } = laneSwitches();
  laneRows.forEach((r, lane) => showPlayingStep(r, on[lane] ? laneCurrentStep(lane, audible[lane]) : -1));
}

function renderPatternView() {
  const { on, solo, audible } = laneSwitches();
  const lane = selectedLane;
  selectedStep = Math.max(0, Math.min(selectedStep, laneSteps(lane) - 1));
  const n = lane + 1;

  const paste = gridElement('paste-lane');
  const pasteTip = laneClipboard ? `Paste lane ${laneClipboard.lane + 1} into lane ${n}` : 'Copy a lane first.';
  if (paste.disabled !== !laneClipboard) paste.disabled = !laneClipboard;
  setTooltip(gridElement('paste-lane-tooltip'), pasteTip);
  setTooltip(paste, laneClipboard ? pasteTip : '');
  setTooltip(gridElement('copy-lane'),
    `Copy lane ${n}: rhythm, MIDI message and modulation; not channel, On/Off or Solo`);

  setTextIfChanged(gridElement('enabled-count'), `${on.filter(Boolean).length} / 16 enabled`);
  for (const { select, id } of linkSelects) {
    const v = String(Math.round(values[id]));
    if (select.value !== v) select.value = v;
  }
  const output = Math.round(values[OUTPUT_LANE]);
  const grid = gridElement('pattern-grid');
  setAttributeIfChanged(grid, 'data-output', output > 0 ? 'true' : 'false');
  const outputIndex = String(Math.max(0, output - 1));
  if (grid.style.getPropertyValue('--output-lane-index') !== outputIndex) grid.style.setProperty('--output-lane-index', outputIndex);
  setAttributeIfChanged(gridElement('panel'), 'aria-labelledby', `tab-${lane}`);

  laneRows.forEach((r, l) => renderLaneRow(r, l, on[l], audible[l], solo[l], output === l + 1));

  const steps = laneSteps(lane);
  const texts = laneRowTexts({
    lane, steps, mask: patternMask(lane), accents: accentMask(lane), custom: isCustomLane(lane),
    mode: values[laneId(lane, P.mode)], channel: Math.round(values[laneId(lane, P.channel)]),
    on: on[lane], audible: audible[lane], solo: solo[lane], output: output === n,
  });
  setTextIfChanged(gridElement('lane-summary'), texts.summary);
}

function renderLaneRow(r, lane, on, audible, solo, isOutput) {
  const selected = lane === selectedLane;
  const head = [selected, on, audible, solo, isOutput].join('/');
  if (head !== r.head) {
    r.head = head;
    renderLaneHead(r, lane, selected, on, audible, solo, isOutput);
  }

  const steps = laneSteps(lane);
  const mask = patternMask(lane);
  const accents = accentMask(lane);
  const custom = isCustomLane(lane);
  const current = on ? laneCurrentStep(lane, audible) : -1;
  const mode = Math.round(values[laneId(lane, P.mode)]);
  const channel = Math.round(values[laneId(lane, P.channel)]);
  const step = selected ? selectedStep : -1;
  // The playing step moves on its own: a step of the playhead changes the
  // class of two cells and nothing else of the row.
  const signature = [steps, mask, on, audible, solo, mode, channel, selected, step, accents,
    isOutput, custom].join('/');
  if (signature !== r.signature) {
    r.signature = signature;
    renderLaneCells(r, lane, { steps, mask, accents, custom, mode, channel, on, audible, solo, step, isOutput });
  }
  showPlayingStep(r, current);
}

// The lane's tab, the row's state classes and its two switches.
function renderLaneHead(r, lane, selected, on, audible, solo, isOutput) {
  const n = lane + 1;
  setAttributeIfChanged(r.tab, 'aria-selected', selected ? 'true' : 'false');
  setAttributeIfChanged(r.tab, 'tabindex', selected ? '0' : '-1');
  r.row.classList.toggle('selected', selected);
  setAttributeIfChanged(r.row, 'tabindex', selected ? '0' : '-1');
  r.row.classList.toggle('disabled', !audible);
  setAttributeIfChanged(r.row, 'data-output', isOutput ? 'true' : 'false');

  setTextIfChanged(r.toggle, on ? 'On' : 'Off');
  setAttributeIfChanged(r.toggle, 'aria-pressed', on ? 'true' : 'false');
  setAttributeIfChanged(r.toggle, 'aria-label', `Lane ${n} On / Off`);
  setTooltip(r.toggle, on ? `Mute MIDI output for lane ${n}` : `Enable MIDI output for lane ${n}`);
  setAttributeIfChanged(r.solo, 'aria-pressed', solo ? 'true' : 'false');
  setTooltip(r.solo, solo
    ? `Remove solo from lane ${n}. Off always mutes; solos are additive.`
    : `Solo lane ${n}. Off always mutes; solos are additive.`);
}

// The playing cell carries the class "playing", and the row's one frame, over
// the first cell, moves onto it with a transform: a step of the playhead lays
// out nothing and repaints nothing of the row.
function showPlayingStep(r, current) {
  if (r.playing === current) return;
  if (r.cells[r.playing]) r.cells[r.playing].classList.remove('playing');
  const cell = r.cells[current];
  if (cell) cell.classList.add('playing');
  r.playing = current;
  placePlayhead(r);
  if (r.shown !== Boolean(cell)) {
    r.shown = Boolean(cell);
    r.playhead.classList.toggle('shown', r.shown);
  }
}

// Until the cells have been measured, the frame moves by whole columns of the
// grid (a column is the frame's width less its 4 outside the cell on either
// side, plus the gap of 4); measured, by whole device pixels, so that its
// edges fall on the pixels the cell's edges fall on. A row is measured only
// while one of its steps plays: a frame placed on unmeasured cells asks for
// their measurement, which comes after this frame's layout and before its
// paint.
function placePlayhead(r) {
  if (!r.cells[r.playing]) return;
  const offset = r.offsets ? r.offsets[r.playing] : undefined;
  if (typeof offset === 'number') {
    r.playhead.style.transform = `translateX(${offset}px)`;
    return;
  }
  r.playhead.style.transform = `translateX(calc(${r.playing} * (100% - 4px)))`;
  if (!r.measureAsked) {
    r.measureAsked = true;
    watchFirstCell(r);
  }
}

// Each row's first cell is watched: a new set of cells, a new size, zoom or
// pixel ratio all change it, and watching it anew reports it once more. Its
// report comes after layout and before paint, so the cells are measured
// without laying anything out again: every row reported is read first, and
// its frame moved after, so that no move makes the next reading lay out
// again. A row with no playing step forgets its old measurements instead.
const cellGeometry = typeof ResizeObserver === 'function' ? new ResizeObserver((entries) => {
  const measured = [];
  for (const entry of entries) {
    const r = rowOfFirstCell.get(entry.target);
    if (!r || r.cells[0] !== entry.target) continue;
    r.measureAsked = false;
    if (r.cells[r.playing]) {
      measureCells(r);
      measured.push(r);
    } else {
      r.offsets = null;
    }
  }
  measured.forEach(placePlayhead);
}) : null;

function watchFirstCell(r) {
  if (!cellGeometry || !r.cells[0]) return;
  rowOfFirstCell.set(r.cells[0], r);
  cellGeometry.unobserve(r.cells[0]);
  try {
    cellGeometry.observe(r.cells[0], { box: 'device-pixel-content-box' });
  } catch {
    cellGeometry.observe(r.cells[0]);
  }
}

// Distances in the row's own CSS pixels (before the canvas's zoom) that are
// whole device pixels: the cells' left edges as they are drawn, on the layout's
// grid of 1/64 device pixel, rounded half up to the device pixel.
function measureCells(r) {
  const pixelRatio = window.devicePixelRatio || 1;
  const left = (cell) => Math.floor(Math.round(cell.getBoundingClientRect().left * pixelRatio * 64) / 64 + 0.5);
  const first = left(r.cells[0]);
  r.offsets = r.cells.map((cell) => (left(cell) - first) / (pixelRatio * scale));
}

function renderLaneCells(r, lane, { steps, mask, accents, custom, mode, channel, on, audible, solo, step, isOutput }) {
  const n = lane + 1;
  if (r.cells.length !== steps) {
    if (cellGeometry && r.cells[0]) cellGeometry.unobserve(r.cells[0]);
    r.stepRow.style.gridTemplateColumns = `repeat(${steps}, minmax(0, 1fr))`;
    r.cells = [];
    r.playing = -1;
    for (let s = 0; s < steps; s++) {
      r.cells.push(makeElement('span', { id: `step-${lane}-${s}`, className: 'step' },
        { role: 'gridcell', 'aria-colindex': String(s + 1), 'data-step': String(s),
          'data-paramid': String((s < 16 ? MASK_START : HIGH_MASK_START) + lane), 'data-vst3-contextmenu': '0' }));
    }
    r.stepRow.replaceChildren(...r.cells, r.playhead);
    r.playhead.classList.remove('shown');
    r.shown = false;
    r.offsets = null;
    watchFirstCell(r);
  }
  r.cells.forEach((cell, s) => {
    const active = ((mask >>> s) & 1) === 1;
    const accent = active && ((accents >>> s) & 1) === 1;
    cell.classList.toggle('active', active);
    cell.classList.toggle('accent', accent);
    cell.classList.toggle('editing', s === step);
    if (s === step) setAttributeIfChanged(cell, 'aria-selected', 'true');
    else cell.removeAttribute('aria-selected');
    const state = stepStateText(active, ((accents >>> s) & 1) === 1 && active);
    setAttributeIfChanged(cell, 'aria-label', `Step ${s + 1}: ${state}`);
    setTooltip(cell, `Lane ${n}, step ${s + 1}: ${state}. Click to toggle. Shift-click or right-click for accent.`);
  });
  setAttributeIfChanged(r.row, 'aria-colcount', String(steps));
  if (step >= 0) setAttributeIfChanged(r.row, 'aria-activedescendant', `step-${lane}-${step}`);
  else r.row.removeAttribute('aria-activedescendant');
  const texts = laneRowTexts({ lane, steps, mask, accents, custom, mode, channel, on, audible, solo, output: isOutput });
  setAttributeIfChanged(r.row, 'aria-label', texts.label);
  setTooltip(r.row, texts.tooltip);
}
