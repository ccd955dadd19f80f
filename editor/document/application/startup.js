// startup: runs once, while the page is parsed, after every part of the
// application has been defined. The editor's controls are built and
// registered here, long before the plug-in's first parameter table can
// arrive; the "ready" request goes out last.
//
// Builders of the other parts, called in this order when they exist:
// buildLinkSelects(), buildPanelFields(), buildLaneRows(), setupLaneTools(),
// setupResizeHandle(), setupDialogs(), applyTheme(), setupKeyboard(), resize().
(function startEditor() {
  const run = {
    applyTooltipVisibility: typeof applyTooltipVisibility === 'function' ? applyTooltipVisibility : null,
    buildLinkSelects: typeof buildLinkSelects === 'function' ? buildLinkSelects : null,
    buildPanelFields: typeof buildPanelFields === 'function' ? buildPanelFields : null,
    buildLaneRows: typeof buildLaneRows === 'function' ? buildLaneRows : null,
    setupLaneTools: typeof setupLaneTools === 'function' ? setupLaneTools : null,
    setupResizeHandle: typeof setupResizeHandle === 'function' ? setupResizeHandle : null,
    setupDialogs: typeof setupDialogs === 'function' ? setupDialogs : null,
    applyTheme: typeof applyTheme === 'function' ? applyTheme : null,
    setupKeyboard: typeof setupKeyboard === 'function' ? setupKeyboard : null,
    resize: typeof resize === 'function' ? resize : null,
  };
  const step = (name, ...args) => {
    if (run[name]) run[name](...args);
  };

  step('applyTooltipVisibility', true);
  seedPlaceholders();
  step('buildLinkSelects');
  step('buildPanelFields');
  step('buildLaneRows');
  step('setupLaneTools');
  installPageWrappers();
  window.addEventListener('ArbitraryMessage', onArbitraryMessage);
  step('setupResizeHandle');
  step('setupDialogs');
  step('applyTheme');
  step('setupKeyboard');

  // A test page asks for the model before the document loads.
  if (window.__OSTRILON_TEST__ === true) publishTestAccess();

  step('resize');
  render();
  SAMFUI(8, -1, 'ready');
})();

// What a browser test reads and drives directly, besides the page's own
// controls: present only in a page that asked for it.
function publishTestAccess() {
  window.__ostrilonModel = Object.freeze({
    value: (id) => values[id],
    meta: (id) => (meta[id] ? Object.assign({}, meta[id]) : null),
    bounds,
    change,
    commit,
    setCustomPattern,
    patternMask,
    storedMask,
    accentMask,
    frame: (lane) => (laneFrame(lane) ? Object.assign({}, laneFrame(lane)) : null),
    ready: () => parametersReady,
    renderNow: render,
  });
}
