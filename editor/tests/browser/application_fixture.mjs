// Builds into the document what the editor application builds at start-up —
// the panel's fields, the 16 lane tabs, rows and switches, the link selects —
// with the same ids, classes and structure, and shows a busy session in them
// (an output lane, a playing step, accents, a disabled lane, MIDI learn), so
// that the style sheet can be checked and looked at on real content.
// Runs inside the page (passed to page.evaluate): it must not use anything
// from its module.
export function fillLikeTheApplication() {
  const make = (tag, props = {}, attrs = {}) => {
    const el = document.createElement(tag);
    Object.assign(el, props);
    for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
    return el;
  };
  // The application has built its own rows and fields at start-up: they make
  // way for the busy session below.
  for (const id of ['lane-status', 'rhythm-common-fields', 'rhythm-euclidean-fields', 'routing-fields',
    'dynamics-fields', 'modulation-fields', 'step-index', 'link-group', 'output-lane', 'tabs', 'lanes',
    'lane-switches', 'lane-solos']) document.getElementById(id).replaceChildren();
  const editor = document.getElementById('editor');
  editor.inert = false;
  editor.setAttribute('aria-busy', 'false');

  const fields = [
    [11, 'Output', 'lane-status', 'button', 'neutral', 'On'],
    [0, 'Steps', 'rhythm-common-fields', 'text', 'action', '16'],
    [1, 'Hits', 'rhythm-euclidean-fields', 'text', 'action', '5'],
    [2, 'Shift', 'rhythm-euclidean-fields', 'text', 'neutral', '0'],
    [5, 'Rate', 'rhythm-euclidean-fields', 'text', 'neutral', '1/16'],
    [4, 'Mode', 'routing-fields', 'select', 'impact', ['Note', 'Arp ↑', 'Arp ↓', 'Chord', 'CC']],
    [3, 'Channel', 'routing-fields', 'text', 'neutral', '10'],
    [6, 'Note', 'routing-fields', 'select', 'neutral', ['C 1', 'C# 1', 'D 1', 'D# 1', 'G# 8']],
    [7, 'Velocity', 'dynamics-fields', 'text', 'action', '100'],
    [8, 'Length', 'dynamics-fields', 'text', 'action', '100 %'],
    [9, 'LFO rate', 'modulation-fields', 'text', 'neutral', '10.0 Hz'],
    [10, 'Amount', 'modulation-fields', 'text', 'action', '35 %'],
    [12, 'Transpose', 'dynamics-fields', 'text', 'neutral', '+12 st'],
    [13, 'LFO Min', 'modulation-fields', 'text', 'neutral', '0'],
    [14, 'LFO Max', 'modulation-fields', 'text', 'neutral', '127'],
  ];
  for (const [offset, label, container, kind, role, value] of fields) {
    const field = make('div', { className: 'field' }, { 'data-role': role });
    field.append(make('label', { textContent: label, htmlFor: `param-${offset}` }));
    let input;
    if (kind === 'text') {
      input = make('input', { type: 'text', className: 'form-control', value },
        { inputmode: 'decimal', autocomplete: 'off', spellcheck: 'false', role: 'spinbutton' });
    } else if (kind === 'select') {
      input = make('select', { className: 'form-select' });
      for (const text of value) input.append(make('option', { textContent: text }));
    } else {
      input = make('button', { type: 'button', className: 'btn status', textContent: value }, { 'aria-pressed': 'true' });
    }
    input.id = `param-${offset}`;
    input.setAttribute('aria-describedby', `help-${offset} error-${offset}`);
    field.append(input);
    if (offset === 6) {
      const wrapper = make('span', { id: 'midi-learn-tooltip', className: 'tooltip-wrapper' });
      wrapper.append(make('button', { id: 'midi-learn', type: 'button', className: 'btn', textContent: 'Cancel' },
        { 'aria-pressed': 'true' }));
      field.append(wrapper);
    }
    field.append(make('span', { id: `help-${offset}`, className: 'sr-only', textContent: label }));
    field.append(make('div', { id: `error-${offset}`, className: 'field-feedback' }));
    document.getElementById(container).append(field);
  }
  document.getElementById('param-12').disabled = true;
  document.getElementById('mode-help').textContent = 'A fixed MIDI note on each hit.';

  // Step tools of the Custom tab.
  const stepIndex = document.getElementById('step-index');
  for (let s = 1; s <= 16; s++) stepIndex.append(make('option', { textContent: String(s), value: String(s - 1) }));

  // Link selects.
  const linkGroup = document.getElementById('link-group');
  linkGroup.append(make('option', { textContent: 'Independent', value: '0' }));
  for (let g = 1; g <= 32; g++) linkGroup.append(make('option', { textContent: `Group ${String(g).padStart(2, '0')}`, value: String(g) }));
  const outputLane = document.getElementById('output-lane');
  outputLane.append(make('option', { textContent: 'All lanes', value: '0' }));
  for (let l = 1; l <= 16; l++) outputLane.append(make('option', { textContent: `OUT ${String(l).padStart(2, '0')}`, value: String(l) }));
  outputLane.value = '5';
  const link = document.getElementById('link-controls');
  link.hidden = false;
  link.inert = false;

  // The engine's Euclidean construction, for believable rows.
  const euclid = (steps, hits, shift) => {
    let x = Array(hits).fill('1'), y = Array(steps - hits).fill('0');
    let nx = hits, ny = steps - hits;
    let a = ['1'], b = ['0'];
    do {
      const oldB = b;
      if (nx >= ny) { [nx, ny] = [ny, nx - ny]; b = a; } else { ny -= nx; }
      a = a.concat(oldB);
    } while (nx > 1 && ny > 1);
    const pattern = [].concat(...Array(nx).fill(a), ...Array(ny).fill(b)).join('');
    const k = Math.min(shift, pattern.length);
    return (pattern.slice(pattern.length - k) + pattern.slice(0, pattern.length - k)).split('').map((c) => c === '1');
  };
  const lanes = [
    [16, 4, 0], [16, 7, 2], [16, 3, 0], [12, 5, 0], [32, 11, 3], [16, 9, 0], [8, 3, 0], [16, 5, 1],
    [24, 7, 0], [16, 2, 4], [10, 4, 0], [16, 12, 0], [32, 9, 0], [6, 2, 0], [16, 6, 2], [5, 2, 0],
  ];
  const on = [1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0];
  const tabs = document.getElementById('tabs');
  const rows = document.getElementById('lanes');
  const switches = document.getElementById('lane-switches');
  const solos = document.getElementById('lane-solos');
  lanes.forEach(([steps, hits, shift], lane) => {
    tabs.append(make('button', { id: `tab-${lane}`, type: 'button', className: 'btn tab', textContent: String(lane + 1) },
      { role: 'tab', 'aria-selected': lane === 0 ? 'true' : 'false', 'aria-label': `Lane ${lane + 1}` }));
    const row = make('div', { className: 'lane' + (lane === 0 ? ' selected' : '') + (on[lane] ? '' : ' disabled') },
      { 'data-lane': String(lane), role: 'grid', 'data-output': lane === 4 ? 'true' : 'false',
        'data-learn': lane === 0 ? 'true' : 'false' });
    const stepRow = make('div', { className: 'step-row' }, { role: 'row' });
    stepRow.style.gridTemplateColumns = `repeat(${steps}, minmax(0, 1fr))`;
    euclid(steps, hits, shift).forEach((active, s) => {
      const classes = ['step'];
      if (active) classes.push('active');
      if (active && (s % 4 === 0)) classes.push('accent');
      if (on[lane] && s === (lane * 3 + 5) % steps) classes.push('playing');
      if (lane === 0 && s === 2) classes.push('editing');
      stepRow.append(make('span', { id: `step-${lane}-${s}`, className: classes.join(' ') }, { role: 'gridcell' }));
    });
    row.append(stepRow);
    rows.append(row);
    switches.append(make('button', { id: `lane-toggle-${lane}`, type: 'button', className: 'btn lane-toggle',
      textContent: on[lane] ? 'On' : 'Off' }, { 'aria-pressed': on[lane] ? 'true' : 'false' }));
    solos.append(make('button', { id: `lane-solo-${lane}`, type: 'button', className: 'btn lane-solo', textContent: 'S' },
      { 'aria-pressed': lane === 7 ? 'true' : 'false' }));
    for (const id of [208, 224, 240, 256, 272, 288]) {
      solos.append(make('input', { type: 'hidden', id: `pattern-param-${id + lane}` }));
    }
  });
  const grid = document.getElementById('pattern-grid');
  grid.dataset.output = 'true';
  grid.style.setProperty('--output-lane-index', '4');
  document.getElementById('enabled-count').textContent = `${on.filter(Boolean).length} / 16 enabled`;
  document.getElementById('paste-lane').disabled = false;
  document.getElementById('open-state').disabled = false;
  document.getElementById('save-state').disabled = false;
  document.getElementById('preset-current').textContent = 'Broken Techno Kit';
  document.getElementById('version').textContent = 'Version 2.0.0 — built Dec 17 2026';
  document.getElementById('copyright').textContent = 'Copyright © 2026 Vaskor';
}
