// OstrilonParameterControl: binds one element of the editor to one parameter.
// Every parameter of this editor is normalised linearly. Setting a value only
// stores it and asks for a redraw; a value goes to the plug-in only through
// sendValue, so a host value applied to a control never echoes back.
class OstrilonParameterControl extends iControl {
  // metadata: {id, min, max, step, default, value, ...}; plainValue: the value
  // to show; onRedraw: called whenever the control's value or range changes.
  constructor(domId, metadata, plainValue, onRedraw) {
    super({ id: domId, paramData: Object.assign({}, metadata, { displayType: 0 }) });
    this.onRedraw = typeof onRedraw === 'function' ? onRedraw : null;
    // A double click is no edit here.
    this.element.removeEventListener('dblclick', this.onDoubleClick);
    this.bindParameter(metadata, plainValue);
    AddControl(this);
  }

  bindParameter(metadata, plainValue) {
    this.paramIdx = metadata.id;
    this.element.setAttribute('data-paramid', String(metadata.id));
    this.setParamData(metadata);
    this.setValue(this.toNormalized(plainValue));
  }

  setParamData(metadata) {
    this.readParamData(Object.assign({}, metadata, { displayType: 0 }));
    const plain = 'value' in metadata ? metadata.value : metadata.default;
    this.setValue(this.toNormalized(plain));
  }

  setValue(normalized) {
    if (!Number.isFinite(normalized)) return;
    this.value = this.clampNormalized(normalized);
    this.redraw();
  }

  redraw() {
    if (this.onRedraw) this.onRedraw();
  }

  // True while OnParamChange applies a host value to this control.
  isHostUpdate() {
    return !this.informHost;
  }

  // An edit made in the page: the plug-in gets the normalised value, and every
  // other control of the same parameter shows it too.
  sendValue(plainValue) {
    const normalized = this.clampNormalized(this.toNormalized(plainValue));
    this.setValue(normalized);
    SPVFUI(this.paramIdx, normalized);
    for (const peer of GetControlByParamId(this.paramIdx)) {
      if (peer !== this) peer.setValue(normalized);
    }
  }
}
