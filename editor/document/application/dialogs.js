// Dialogs, MIDI learn, preferences and resizing: the product information, the
// footer's preset buttons and help line, the Open preset, Save preset and
// About dialogs, MIDI learn of a lane's note, the theme, the tooltips, and the
// fitting of the 800 × 656 design canvas into the window with its resize
// handle.

// Request tags of the plug-in.
const MSG_LOAD_PRESET = 10;
const MSG_SAVE_PRESET = 11;
const MSG_LIST_PRESETS = 12;
const MSG_RESIZE_EDITOR = 13;
const MSG_MIDI_LEARN = 14;
const MSG_UI_PREFERENCES = 999;

// A preset dialog waiting for the plug-in's answer gives up after this long,
// so that a request the plug-in refused (it answers only what it queued)
// never leaves the dialog locked.
const PRESET_REPLY_TIMEOUT_MS = 5000;

const LEARN_CANCELLED_TEXT = 'MIDI Learn cancelled. The assigned note is unchanged.';
const LEARN_IDLE_TOOLTIP =
  'Learn this lane’s Note pitch from the first incoming MIDI Note On. Output channel and velocity stay unchanged.';
const LEARN_UNAVAILABLE_TOOLTIP = 'MIDI Learn is available in Note mode only.';

let uiTheme = 'dark';
let tooltipsOn = true;
let currentPreset = '';
let loadPending = false;
let savePending = false;
// The name sent with the pending save, to tell whether the plug-in kept it.
let savedName = '';
// The name field's text after its last edit, which always fits.
let presetNameBefore = '';
let presetReplyTimer = null;
// {x, y, width, height} of the pointer and the window at the press, or null.
let resizeDrag = null;
let aboutOpener = null;
// The dialog shown at the moment, or null.
let openDialog = null;
let systemLightQuery = null;

const byId = (id) => document.getElementById(id);

// True when the request went out to the plug-in.
function sendRequest(tag, text, controlTag = -1) {
  return SAMFUI(tag, controlTag, text);
}

function learnPrompt(lane) {
  return `Lane ${lane + 1}: play one MIDI note to assign its pitch. Escape or Cancel stops MIDI Learn.`;
}

function selectedLaneInNoteMode() {
  return Math.round(values[laneId(selectedLane, P.mode)]) === 0;
}

// ---- Tooltips ---------------------------------------------------------------

// The hint an element shows: kept in data-tooltip, so that switching tooltips
// off (which removes every title) loses nothing.
function tooltipText(element) {
  return element.getAttribute('data-tooltip') || element.getAttribute('title') || '';
}

function setTooltip(element, text) {
  if (!element) return;
  if (!text) {
    element.removeAttribute('data-tooltip');
    element.removeAttribute('title');
    return;
  }
  if (element.getAttribute('data-tooltip') !== text) element.setAttribute('data-tooltip', text);
  if (tooltipsOn) {
    if (element.getAttribute('title') !== text) element.setAttribute('title', text);
  } else {
    element.removeAttribute('title');
  }
}

// After the first call (at start-up, over the markup's own titles) every
// element's title follows its data-tooltip already, as setTooltip keeps them:
// only a switch walks the page again.
let tooltipsWalked = false;

function applyTooltipVisibility(on) {
  const changed = Boolean(on) !== tooltipsOn || !tooltipsWalked;
  tooltipsWalked = true;
  tooltipsOn = Boolean(on);
  const toggle = byId('tooltips-toggle');
  if (toggle) toggle.checked = tooltipsOn;
  if (!changed) return;
  for (const element of document.querySelectorAll('[title]')) {
    setAttributeIfChanged(element, 'data-tooltip', element.getAttribute('title'));
  }
  for (const element of document.querySelectorAll('[data-tooltip]')) {
    if (tooltipsOn) setAttributeIfChanged(element, 'title', element.getAttribute('data-tooltip'));
    else element.removeAttribute('title');
  }
}

// Focusing one of these controls shows its hint in the help line (the panel's
// fields show their own help).
const HINTED_ON_FOCUS = '#tabs .tab, .lane-toggle, .lane-solo, #link-group, #output-lane, ' +
  '#rhythm-tabs .nav-link, #step-index, #step-toggle, #step-accent, #copy-lane, #paste-lane, #midi-learn';

function showHintOnFocus(event) {
  const target = event.target;
  if (!(target instanceof Element) || !target.matches(HINTED_ON_FOCUS)) return;
  if (learnLane >= 0) {
    setHelpText(learnPrompt(learnLane));
    return;
  }
  const hint = tooltipText(target);
  if (hint) setHelpText(hint);
}

// ---- Theme and preferences --------------------------------------------------

function applyTheme() {
  const prefersLight = Boolean(systemLightQuery && systemLightQuery.matches);
  const resolved = resolveTheme(uiTheme, prefersLight);
  const root = document.documentElement;
  // Written only when they change: each write restyles the whole page.
  setAttributeIfChanged(root, 'data-theme', resolved);
  setAttributeIfChanged(root, 'data-bs-theme', resolved);
  const select = byId('theme-select');
  if (select && select.value !== uiTheme) select.value = uiTheme;
}

function saveUIPreferences() {
  sendRequest(MSG_UI_PREFERENCES, JSON.stringify({ dark: themeIndexText(uiTheme), tooltips: tooltipsOn }));
}

// ---- Product information ----------------------------------------------------

function applyPluginInfo(info) {
  if (!info || typeof info !== 'object') return;
  const text = (value) => (typeof value === 'string' ? value : '');
  byId('version').textContent = `Version ${text(info.version)} — built ${text(info.buildDate)}`;
  byId('copyright').textContent = text(info.copyright);
  const theme = themeFromIndex(info.dark);
  if (theme !== null) {
    uiTheme = theme;
    applyTheme();
  }
  if (typeof info.tooltips === 'boolean') applyTooltipVisibility(info.tooltips);
  standalone = info.standalone === true;
  // No deliverable is standalone: the transport bar stays hidden and the
  // help line and lane summary stay for screen readers only.
  const routing = byId('link-controls');
  routing.hidden = standalone;
  routing.inert = standalone;
  routing.setAttribute('aria-label', 'Instance routing');
  resize();
}

// ---- MIDI learn -------------------------------------------------------------

function requestLearn(lane) {
  learnRequest = nextLearnRequest(learnRequest);
  sendRequest(MSG_MIDI_LEARN, JSON.stringify({ lane, request: learnRequest }));
}

// What MIDI learn waits for and what came of it, said in the help line (for
// screen readers) and shown as the Note field's note, under the Learn button,
// until the field's next edit or a lane selection.
function sayLearn(lane, text) {
  setHelpText(text);
  const note = panelField(P.number);
  if (!note || lane !== selectedLane) return;
  note.feedback.textContent = text;
  note.feedback.dataset.kind = 'learn';
}

// chosenNote: the Note set by hand that ended learning, if that is what did.
function cancelLearn(chosenNote) {
  if (learnLane < 0) return;
  const lane = learnLane;
  learnLane = -1;
  requestLearn(-1);
  sayLearn(lane, Number.isInteger(chosenNote)
    ? `MIDI Learn cancelled. Lane ${lane + 1} keeps the Note you chose, ${noteName(chosenNote)} (MIDI ${chosenNote}).`
    : LEARN_CANCELLED_TEXT);
  schedule();
}

// Learning ended because another lane was selected: said under the Note
// field (now the new lane's, so the text names the lane that was learning)
// and, before the new lane's help, on the screen-reader line.
function sayLearnCancelledByLane(lane, laneHelp) {
  const text = `MIDI Learn cancelled. Lane ${lane + 1} keeps its assigned note.`;
  setHelpText(`${text} ${laneHelp}`);
  const note = panelField(P.number);
  if (!note) return;
  note.feedback.textContent = text;
  note.feedback.dataset.kind = 'learn';
}

// Learning ended by the user's own Cancel or Escape: the Learn button says
// so by itself, so the prompt under the Note field just goes.
function cancelLearnByUser() {
  const lane = learnLane;
  cancelLearn();
  const note = panelField(P.number);
  if (lane >= 0 && note && note.feedback.dataset.kind === 'learn') {
    note.feedback.replaceChildren();
    delete note.feedback.dataset.kind;
  }
}

function onLearnClick() {
  const button = byId('midi-learn');
  if (!button || button.disabled || !parametersReady || !selectedLaneInNoteMode()) return;
  finishGesture();
  if (learnLane >= 0) {
    cancelLearnByUser();
    return;
  }
  learnLane = selectedLane;
  requestLearn(selectedLane);
  sayLearn(learnLane, learnPrompt(learnLane));
  schedule();
}

// A "midi-learn" message. Returns false for an answer to an earlier request,
// which changes nothing.
function applyMidiLearnStatus(message) {
  if (message.request !== learnRequest) return false;
  if (message.status === 'armed') {
    if (learnLane >= 0 && message.lane === learnLane && message.lane === selectedLane && selectedLaneInNoteMode()) {
      sayLearn(learnLane, learnPrompt(learnLane));
    }
  } else if (message.status === 'learned') {
    const note = message.note;
    if (learnLane >= 0 && message.lane === learnLane && Number.isInteger(note) && note >= 0 && note <= 127) {
      const lane = learnLane;
      const id = laneId(lane, P.number);
      const info = meta[id];
      if (info && info.max > info.min) SPVFD(id, (note - info.min) / (info.max - info.min));
      learnLane = -1;
      sayLearn(lane, `Lane ${lane + 1}: learned ${noteName(note)} (MIDI ${note}).`);
    }
  } else if (message.status === 'idle') {
    const lane = learnLane;
    learnLane = -1;
    if (lane >= 0) sayLearn(lane, LEARN_CANCELLED_TEXT);
  }
  return true;
}

function renderMidiLearn() {
  const button = byId('midi-learn');
  const wrapper = byId('midi-learn-tooltip');
  if (button) {
    const noteMode = selectedLaneInNoteMode();
    const learning = learnLane >= 0;
    if (button.disabled !== !noteMode) button.disabled = !noteMode;
    const text = learning ? 'Cancel' : 'Learn';
    if (button.textContent !== text) button.textContent = text;
    setAttributeIfChanged(button, 'aria-pressed', learning ? 'true' : 'false');
    setAttributeIfChanged(button, 'aria-label', learning ? `Cancel MIDI Learn for lane ${learnLane + 1}`
      : `Learn Note from MIDI for lane ${selectedLane + 1}`);
    let hint = LEARN_IDLE_TOOLTIP;
    if (!noteMode) hint = LEARN_UNAVAILABLE_TOOLTIP;
    else if (learning) hint = learnPrompt(learnLane);
    setTooltip(wrapper, hint);
    setTooltip(button, noteMode ? hint : '');
  }
  for (const row of document.querySelectorAll('#lanes .lane[data-lane]')) {
    const flag = Number(row.getAttribute('data-lane')) === learnLane ? 'true' : 'false';
    if (row.getAttribute('data-learn') !== flag) row.setAttribute('data-learn', flag);
  }
}

// ---- Preset dialogs ---------------------------------------------------------

function setPresetStatus(element, text, kind = '') {
  element.textContent = text;
  if (kind === 'error') element.setAttribute('data-kind', 'error');
  else element.removeAttribute('data-kind');
}

function dialogModal(id) {
  return bootstrap.Modal.getOrCreateInstance(byId(id));
}

function setCloseControlsDisabled(dialogId, disabled) {
  for (const button of byId(dialogId).querySelectorAll('[data-bs-dismiss="modal"]')) button.disabled = disabled;
}

function startReplyTimer(onTimeout) {
  stopReplyTimer();
  presetReplyTimer = setTimeout(() => {
    presetReplyTimer = null;
    onTimeout();
  }, PRESET_REPLY_TIMEOUT_MS);
}

function stopReplyTimer() {
  if (presetReplyTimer !== null) clearTimeout(presetReplyTimer);
  presetReplyTimer = null;
}

function presetListHasChoice() {
  const list = byId('preset-list');
  return !list.disabled && list.selectedIndex >= 0 && list.value !== '';
}

function updateLoadConfirm() {
  byId('load-preset-confirm').disabled = loadPending || !presetListHasChoice();
}

function updateSaveConfirm() {
  byId('save-preset-confirm').disabled = savePending || byId('preset-name').value.trim() === '';
}

function openPresetLoadDialog() {
  if (!parametersReady) return;
  cancelLearn();
  finishGesture();
  setPresetStatus(byId('preset-load-status'), '');
  dialogModal('preset-load-dialog').show();
  sendRequest(MSG_LIST_PRESETS, 'refresh');
}

function confirmPresetLoad() {
  if (loadPending) return;
  const status = byId('preset-load-status');
  if (!presetListHasChoice()) {
    setPresetStatus(status, 'Select a saved preset first.', 'error');
    return;
  }
  const name = byId('preset-list').value;
  loadPending = true;
  byId('load-preset-confirm').disabled = true;
  setCloseControlsDisabled('preset-load-dialog', true);
  setPresetStatus(status, 'Opening preset…');
  startReplyTimer(() => {
    endPresetLoad();
    setPresetStatus(status, 'The plug-in did not answer. Try opening the preset again.', 'error');
    refocusLoadDialog();
  });
  if (!sendRequest(MSG_LOAD_PRESET, name, utf8ByteLength(name))) {
    stopReplyTimer();
    endPresetLoad();
    setPresetStatus(status, 'The request did not reach the plug-in. Try opening the preset again.', 'error');
    refocusLoadDialog();
  }
}

function endPresetLoad() {
  loadPending = false;
  setCloseControlsDisabled('preset-load-dialog', false);
  updateLoadConfirm();
}

// After a refused or unanswered request the dialog stays open, but the button
// that had the focus was disabled while waiting, which may have dropped the
// focus to the page (where Escape no longer reaches the dialog), depending on
// whether the browser drew a frame in between. Either way the focus goes to
// the first of the given controls that can take it: the one the user needs
// next (the name to correct, the list to choose from again).
function refocusDialog(dialogId, candidates) {
  const dialog = byId(dialogId);
  if (!dialog.classList.contains('show')) return;
  const target = candidates.map(byId).find((element) => element && !element.disabled);
  (target || dialog).focus();
}

function refocusLoadDialog() {
  refocusDialog('preset-load-dialog', ['preset-list', 'cancel-preset-load']);
}

function refocusSaveDialog() {
  refocusDialog('preset-save-dialog', ['preset-name']);
  const field = byId('preset-name');
  if (document.activeElement === field) field.select();
}

function openPresetSaveDialog() {
  if (!parametersReady) return;
  cancelLearn();
  finishGesture();
  byId('preset-name').value = currentPreset;
  presetNameBefore = currentPreset;
  updateSaveConfirm();
  setPresetStatus(byId('preset-save-status'), '');
  dialogModal('preset-save-dialog').show();
}

// Keeps the typed name within the 64 bytes the plug-in stores, as it is
// typed or pasted, and says so when an edit did not fit whole.
function limitPresetName(field) {
  const fitted = fitPresetName(presetNameBefore, field.value);
  if (fitted.cut) {
    field.value = fitted.value;
    field.setSelectionRange(fitted.caret, fitted.caret);
    setPresetStatus(byId('preset-save-status'), `The name is full: preset names hold 64 bytes (${PRESET_NAME_BYTES_TEXT}).`);
  } else if (byId('preset-save-status').textContent !== '' && !savePending) {
    setPresetStatus(byId('preset-save-status'), '');
  }
  presetNameBefore = field.value;
}

function confirmPresetSave() {
  if (savePending) return;
  const field = byId('preset-name');
  const status = byId('preset-save-status');
  const name = field.value.trim();
  const problem = presetNameProblem(name);
  if (problem) {
    setPresetStatus(status, problem, 'error');
    field.focus();
    return;
  }
  savePending = true;
  savedName = name;
  byId('save-preset-confirm').disabled = true;
  field.disabled = true;
  setCloseControlsDisabled('preset-save-dialog', true);
  setPresetStatus(status, 'Saving preset…');
  startReplyTimer(() => {
    endPresetSave();
    setPresetStatus(status, 'The plug-in did not answer. Try saving the preset again.', 'error');
    refocusSaveDialog();
  });
  if (!sendRequest(MSG_SAVE_PRESET, name, utf8ByteLength(name))) {
    stopReplyTimer();
    endPresetSave();
    setPresetStatus(status, 'The request did not reach the plug-in. Try saving the preset again.', 'error');
    refocusSaveDialog();
  }
}

function endPresetSave() {
  savePending = false;
  byId('preset-name').disabled = false;
  setCloseControlsDisabled('preset-save-dialog', false);
  updateSaveConfirm();
}

// A "preset-operation" message: the answer to the pending load or save.
function applyPresetOperation(message) {
  const success = message.success === true;
  if (message.action === 'load') {
    if (loadPending) stopReplyTimer();
    endPresetLoad();
    if (success) {
      dialogModal('preset-load-dialog').hide();
    } else {
      const name = typeof message.name === 'string' && message.name !== '' ? message.name : 'preset';
      setPresetStatus(byId('preset-load-status'),
        `Could not open “${name}”. It may have been removed or is invalid.`, 'error');
      refocusLoadDialog();
    }
  } else if (message.action === 'save') {
    if (savePending) stopReplyTimer();
    endPresetSave();
    const renamed = success ? presetRenameText(savedName, message.name) : '';
    if (renamed) {
      // Saved, under another name than the one typed: the dialog stays to say
      // so, with the name as stored.
      const field = byId('preset-name');
      field.value = message.name;
      presetNameBefore = message.name;
      updateSaveConfirm();
      setPresetStatus(byId('preset-save-status'), renamed);
      refocusDialog('preset-save-dialog', ['cancel-preset-save']);
    } else if (success) {
      dialogModal('preset-save-dialog').hide();
    } else {
      setPresetStatus(byId('preset-save-status'), 'Could not save the preset. Check its name and try again.', 'error');
      refocusSaveDialog();
    }
  }
}

// A "presets" message: the saved presets and the one this instance saved last.
function updatePresetList(message) {
  const names = listedPresetNames(message.presets);
  currentPreset = typeof message.selected === 'string' ? message.selected : '';
  const current = byId('preset-current');
  current.textContent = currentPreset === '' ? 'Unsaved' : currentPreset;
  setTooltip(current, currentPreset === '' ? 'No saved preset selected' : `Current preset: ${currentPreset}`);

  const list = byId('preset-list');
  const previous = list.disabled ? '' : list.value;
  const options = [];
  if (names.length === 0) {
    options.push(new Option('No saved presets yet', ''));
    options[0].disabled = true;
  } else {
    const chosen = chosenPresetName(names, currentPreset, previous);
    for (const name of names) {
      const option = new Option(name, name, false, name === chosen);
      // A name too long for the list ends in an ellipsis there; its tooltip
      // shows it whole.
      setTooltip(option, name);
      options.push(option);
    }
  }
  list.replaceChildren(...options);
  list.disabled = names.length === 0;
  updateLoadConfirm();
}

function openAboutDialog(opener) {
  cancelLearn();
  finishGesture();
  aboutOpener = opener;
  dialogModal('about-dialog').show();
}

function setupDialogs() {
  systemLightQuery = typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-color-scheme: light)') : null;
  if (systemLightQuery) systemLightQuery.addEventListener('change', applyTheme);
  document.addEventListener('focusin', showHintOnFocus);
  const learn = byId('midi-learn');
  if (learn) learn.addEventListener('click', onLearnClick);
  window.addEventListener('pagehide', cancelLearn);

  const loadDialog = byId('preset-load-dialog');
  const saveDialog = byId('preset-save-dialog');
  const aboutDialog = byId('about-dialog');
  for (const dialog of [loadDialog, saveDialog, aboutDialog]) {
    dialog.addEventListener('show.bs.modal', () => { openDialog = dialog; });
    dialog.addEventListener('hidden.bs.modal', () => { if (openDialog === dialog) openDialog = null; });
  }

  byId('open-state').addEventListener('click', openPresetLoadDialog);
  loadDialog.addEventListener('hide.bs.modal', (event) => { if (loadPending) event.preventDefault(); });
  loadDialog.addEventListener('shown.bs.modal', () => byId('preset-list').focus());
  loadDialog.addEventListener('hidden.bs.modal', () => byId('open-state').focus());
  byId('preset-list').addEventListener('change', updateLoadConfirm);
  byId('load-preset-confirm').addEventListener('click', confirmPresetLoad);

  byId('save-state').addEventListener('click', openPresetSaveDialog);
  saveDialog.addEventListener('hide.bs.modal', (event) => { if (savePending) event.preventDefault(); });
  saveDialog.addEventListener('shown.bs.modal', () => {
    const field = byId('preset-name');
    field.focus();
    field.select();
  });
  saveDialog.addEventListener('hidden.bs.modal', () => {
    setPresetStatus(byId('preset-save-status'), '');
    byId('save-state').focus();
  });
  const nameField = byId('preset-name');
  nameField.addEventListener('input', (event) => {
    // While an input method composes, its text is not final.
    if (!event.isComposing) limitPresetName(nameField);
    updateSaveConfirm();
  });
  nameField.addEventListener('compositionend', () => {
    limitPresetName(nameField);
    updateSaveConfirm();
  });
  // Enter in the name field does what the Save button does.
  nameField.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing || event.defaultPrevented) return;
    event.preventDefault();
    confirmPresetSave();
  });
  byId('save-preset-confirm').addEventListener('click', confirmPresetSave);

  byId('about').addEventListener('click', () => openAboutDialog(byId('about')));
  byId('brand-logo').addEventListener('click', () => openAboutDialog(byId('brand-logo')));
  // Opened on its first control, as the preset dialogs are, so that the
  // focus shows where the keyboard is.
  aboutDialog.addEventListener('shown.bs.modal', () => byId('theme-select').focus());
  aboutDialog.addEventListener('hidden.bs.modal', () => {
    const opener = aboutOpener || byId('about');
    aboutOpener = null;
    opener.focus();
  });
  byId('theme-select').addEventListener('change', (event) => {
    const theme = event.target.value;
    if (theme !== 'auto' && theme !== 'light' && theme !== 'dark') return;
    uiTheme = theme;
    applyTheme();
    saveUIPreferences();
  });
  byId('tooltips-toggle').addEventListener('change', (event) => {
    applyTooltipVisibility(event.target.checked);
    saveUIPreferences();
  });
}

// ---- Fitting the canvas and the resize handle --------------------------------

function resize() {
  const height = editorCanvasHeight(standalone);
  scale = fitScale(windowSize.width, windowSize.height, height);
  // Written only when they change: each write restyles the whole page.
  const style = document.body.style;
  if (style.getPropertyValue('--editor-height') !== `${height}px`) style.setProperty('--editor-height', `${height}px`);
  if (style.getPropertyValue('--ui-scale') !== String(scale)) style.setProperty('--ui-scale', String(scale));
}

function requestEditorSize(uiScale) {
  sendRequest(MSG_RESIZE_EDITOR, JSON.stringify(resizeRequestSize(uiScale, editorCanvasHeight(standalone))));
}

function endResizeDrag() {
  resizeDrag = null;
}

function setupResizeHandle() {
  const handle = byId('resize');
  handle.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    resizeDrag = { x: event.clientX, y: event.clientY, width: window.innerWidth, height: window.innerHeight };
    handle.setPointerCapture(event.pointerId);
  });
  handle.addEventListener('pointermove', (event) => {
    if (!resizeDrag) return;
    requestEditorSize(dragResizeScale(resizeDrag, event.clientX, event.clientY, editorCanvasHeight(standalone)));
  });
  handle.addEventListener('pointerup', endResizeDrag);
  handle.addEventListener('pointercancel', endResizeDrag);
  handle.addEventListener('lostpointercapture', endResizeDrag);
  handle.addEventListener('keydown', (event) => {
    const uiScale = keyResizeScale(event.key, window.innerWidth);
    if (uiScale === null) return;
    event.preventDefault();
    requestEditorSize(uiScale);
  });
  window.addEventListener('resize', resize);
}

// ---- Page-wide keys, focus and lifetime ---------------------------------------

// Escape cancels MIDI learn, but only when nothing else used the key: a field
// that handled its own Escape has consumed it, and an open dialog closes
// through its own Escape.
function cancelLearnOnEscape(event) {
  if (event.key !== 'Escape' || event.defaultPrevented || openDialog !== null || learnLane < 0) return;
  event.preventDefault();
  cancelLearnByUser();
}

// The key script hands the space bar to the host (its transport) and keeps
// it from the page, so a control that a browser toggles with Space alone
// (a checkbox such as the tooltips switch) takes Enter instead; buttons,
// tabs and lane rows answer Enter already.
function toggleOnEnter(event) {
  if (event.key !== 'Enter' || event.defaultPrevented || event.isComposing || event.altKey || event.ctrlKey ||
      event.metaKey) return;
  const target = event.target;
  if (!(target instanceof HTMLInputElement) || (target.type !== 'checkbox' && target.type !== 'radio') ||
      target.disabled) return;
  event.preventDefault();
  target.click();
}

// The controls of a dialog that Tab stops at, in document order.
function dialogTabStops(dialog) {
  return [...dialog.querySelectorAll('button, input, select, textarea, [tabindex]')].filter((element) =>
    element.tabIndex >= 0 && !element.disabled && !element.closest('[hidden], [inert]') &&
    element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden');
}

// An open dialog is modal for the keyboard too: Tab past its last control
// comes round to its first (and Shift+Tab the other way), where the browser
// would move on to its own frame and leave the dialog, whose Escape then no
// longer reached it.
function keepTabInDialog(event) {
  if (event.key !== 'Tab' || event.defaultPrevented || openDialog === null || event.altKey || event.ctrlKey ||
      event.metaKey) return;
  const stops = dialogTabStops(openDialog);
  if (stops.length === 0) {
    event.preventDefault();
    return;
  }
  const first = stops[0];
  const last = stops[stops.length - 1];
  const at = document.activeElement;
  const inside = openDialog.contains(at);
  if (event.shiftKey && (!inside || at === first || at === openDialog)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (!inside || at === last)) {
    event.preventDefault();
    first.focus();
  }
}

// Escape closes the open dialog wherever the focus is (Bootstrap listens on
// the dialog itself, which the focus may have left: a control disabled while
// it had the focus drops it to the page). A dialog waiting for the plug-in
// refuses, as it refuses its own Escape.
function closeDialogOnEscape(event) {
  if (event.key !== 'Escape' || event.defaultPrevented || openDialog === null || openDialog.contains(event.target)) {
    return;
  }
  event.preventDefault();
  bootstrap.Modal.getOrCreateInstance(openDialog).hide();
}

function setupKeyboard() {
  document.addEventListener('keydown', keepTabInDialog);
  document.addEventListener('keydown', closeDialogOnEscape);
  document.addEventListener('keydown', cancelLearnOnEscape);
  document.addEventListener('keydown', toggleOnEnter);
}
