// startup: runs once, while the page is parsed, after every part of the
// application has been defined. The editor's controls are built and
// registered here, long before the plug-in's first parameter table can
// arrive; the "ready" request goes out last.
//
// The other parts' builders are called by name: a part whose builder is
// renamed or missing stops the start with an error, never leaves part of the
// page silently unbuilt.
(function startEditor() {
  applyTooltipVisibility(true);
  seedPlaceholders();
  buildLinkSelects();
  buildPanelFields();
  buildLaneRows();
  setupLaneTools();
  installPageWrappers();
  window.addEventListener('ArbitraryMessage', onArbitraryMessage);
  setupResizeHandle();
  setupDialogs();
  applyTheme();
  setupKeyboard();

  // A test page asks for the model before the document loads.
  if (window.__OSTRILON_TEST__ === true) publishTestAccess();

  resize();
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
