// icontrols: the control base class, iControl. A control is one DOM element
// bound to one parameter (or none): it keeps the parameter's plain range, step
// and curve, and its own value normalised to 0..1.

// The DOM operations the controls and the bridge layer use, where the page
// lacks them.
if (typeof Element !== 'undefined') {
  if (!Element.prototype.matches) {
    Element.prototype.matches = Element.prototype.msMatchesSelector || Element.prototype.webkitMatchesSelector;
  }
  if (!Element.prototype.closest) {
    Element.prototype.closest = function closest(selector) {
      for (let node = this; node && node.nodeType === 1; node = node.parentElement) {
        if (node.matches(selector)) return node;
      }
      return null;
    };
  }
}

// Normalisation curves by display type. For the power curves plain = min +
// span × f(normalised) and normalised = g((plain − min) / span); type 1 is
// logarithmic; type 2 has no curve of its own and stays linear.
const ICONTROL_CURVES = {
  0: { f: (x) => x, g: (x) => x },
  2: { f: (x) => x, g: (x) => x },
  3: { f: (x) => Math.pow(x, 0.5), g: (x) => Math.pow(x, 2) },
  4: { f: (x) => Math.pow(x, 2), g: (x) => Math.pow(x, 0.5) },
  5: { f: (x) => Math.pow(x, 0.3), g: (x) => Math.pow(x, 1 / 0.3) },
  6: { f: (x) => Math.pow(x, 3), g: (x) => Math.pow(x, 1 / 3) },
};

// One size observer serves every control: each report goes to the controls of
// its element (an observer per control would cost the page a call per control
// whenever the layout reports sizes).
const iControlsByElement = new WeakMap();
let iControlSizes = null;

function observeControlSize(control) {
  if (!iControlSizes) {
    iControlSizes = new ResizeObserver((entries) => {
      for (const entry of entries) {
        for (const observed of iControlsByElement.get(entry.target) || []) observed.elementResized(entry);
      }
    });
  }
  const element = control.element;
  const observed = iControlsByElement.get(element);
  if (observed) {
    // Watched already: observed afresh, so that the new control gets its
    // first report too (its element's other controls set their value again).
    observed.push(control);
    iControlSizes.unobserve(element);
  } else {
    iControlsByElement.set(element, [control]);
  }
  iControlSizes.observe(element);
}

class iControl {
  // options: {id (DOM id), paramData (metadata), value (normalised), messageId}
  constructor(options = {}) {
    this.element = document.getElementById(options.id);
    if (!this.element) throw new Error(`iControl: no element with the id ${options.id}`);
    this.paramIdx = -1;
    this.messageIdx = options.messageId !== undefined ? options.messageId : -1;
    this.min = 0;
    this.max = 1;
    this.defaultValue = 0;
    this.step = 0;
    this.stepReciprocal = 1;
    this.displayType = 0;
    this.label = '';
    this.value = 0;
    this.captured = false;
    this.informHost = true;
    this.disabled = false;
    this.onChange = null;
    if (options.paramData) {
      if (Number.isInteger(options.paramData.id)) this.paramIdx = options.paramData.id;
      this.readParamData(options.paramData);
      this.value = this.clampNormalized(this.toNormalized(this.defaultValue));
    }
    if (options.value) this.value = this.clampNormalized(options.value);

    this.onDoubleClick = () => this.setValue(this.toNormalized(this.defaultValue));
    this.element.addEventListener('dblclick', this.onDoubleClick);
    observeControlSize(this);
    this.element._iControlInstance = this;
  }

  // A control that becomes visible, or changes size, draws its value again.
  elementResized(entry) {
    if (this.element.offsetParent !== null && entry.contentRect && entry.contentRect.width > 0 &&
        entry.contentRect.height > 0) {
      this.setValue(this.value);
    }
  }

  // The parameter the control is bound to; the bridge layer indexes its
  // controls by it.
  get paramIdx() {
    return this.boundParamIdx;
  }

  set paramIdx(id) {
    this.boundParamIdx = id;
    if (typeof ControlParameterChanged === 'function') ControlParameterChanged(this);
  }

  readParamData(meta) {
    const number = (value, fallback) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);
    this.min = number(meta.min, 0);
    this.max = number(meta.max, 1);
    this.defaultValue = number(meta.default, this.min);
    this.step = typeof meta.step === 'number' && Number.isFinite(meta.step) && meta.step > 0 ? meta.step : 0;
    this.stepReciprocal = this.step > 0 ? 1 / this.step : 1;
    this.displayType = Number.isInteger(meta.displayType) ? meta.displayType : 0;
    this.label = typeof meta.label === 'string' ? meta.label : '';
  }

  setParamData(meta) {
    this.readParamData(meta);
    this.value = this.clampNormalized(this.toNormalized(this.defaultValue));
    this.redraw();
  }

  clampNormalized(value) {
    return Math.min(1, Math.max(0, value));
  }

  toNormalized(plain) {
    if (this.displayType === 1) {
      const a = Math.log(Math.max(this.min, 0.000001));
      const b = Math.log(this.max / Math.max(this.min, 0.000001));
      return b !== 0 ? (Math.log(plain) - a) / b : 0;
    }
    const span = this.max - this.min;
    if (!(span > 0)) return 0;
    const curve = ICONTROL_CURVES[this.displayType] || ICONTROL_CURVES[0];
    return curve.g((plain - this.min) / span);
  }

  fromNormalized(normalized) {
    if (this.displayType === 1) {
      const a = Math.log(Math.max(this.min, 0.000001));
      const b = Math.log(this.max / Math.max(this.min, 0.000001));
      return Math.exp(a + normalized * b);
    }
    const curve = ICONTROL_CURVES[this.displayType] || ICONTROL_CURVES[0];
    return this.min + (this.max - this.min) * curve.f(normalized);
  }

  // The library's own set-and-send path: store, draw, and, unless this is a
  // host update, tell the host, the change callback and the peers. While the
  // control is captured the sends are coalesced to one per animation frame.
  setValue(normalized) {
    if (!Number.isFinite(normalized)) return;
    this.value = this.clampNormalized(normalized);
    this.redraw();
    if (!this.informHost || this.paramIdx < 0) return;
    if (this.captured) {
      if (this.pendingSend) return;
      this.pendingSend = requestAnimationFrame(() => {
        this.pendingSend = 0;
        this.sendToHost();
      });
      return;
    }
    this.sendToHost();
  }

  sendToHost() {
    SPVFUI(this.paramIdx, this.value);
    if (typeof this.onChange === 'function') this.onChange(this.value);
    this.element.dispatchEvent(new Event('change'));
    for (const peer of GetControlByParamId(this.paramIdx)) {
      if (peer === this) continue;
      peer.setInformHostOfParamChange(false);
      try {
        peer.setValue(this.value);
      } finally {
        peer.setInformHostOfParamChange(true);
      }
    }
  }

  redraw() {}

  getValue() { return this.value; }
  getParamIdx() { return this.paramIdx; }
  getMessageIdx() { return this.messageIdx; }
  getDomElement() { return this.element; }
  setCaptured(captured) { this.captured = Boolean(captured); }
  isCaptured() { return this.captured; }
  setInformHostOfParamChange(inform) { this.informHost = Boolean(inform); }

  setDisabled(disabled) {
    this.disabled = Boolean(disabled);
    this.element.classList.toggle('disabled', this.disabled);
  }
}
