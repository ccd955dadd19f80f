// jsiplug: the page's end of the editor protocol.
//
// The plug-in drives the page by calling the page-wide receivers SPVFD, SCVFD,
// SCMFD, SAMFD and SMMFD; the page answers through IPlugSendMsg, which the
// native host puts into every page it creates. Between the two: a registry of
// parameter metadata and of controls, queues that hold whatever arrives before
// the first parameter table, the senders, the context-menu rule and the
// readiness message. A ResizeObserver stand-in comes first, for pages that
// lack one.

// ResizeObserver stand-in: polls the observed elements' offset sizes.
if (typeof window.ResizeObserver === 'undefined') {
  window.ResizeObserver = class PollingResizeObserver {
    constructor(callback) {
      this.callback = callback;
      this.observed = new Map(); // element -> last reported {width, height}
      this.timer = null;
    }

    observe(element) {
      if (!element || this.observed.has(element)) return;
      this.observed.set(element, { width: element.offsetWidth, height: element.offsetHeight });
      if (this.timer === null) this.timer = setInterval(() => this.poll(), 200);
      this.report([...this.observed.keys()]);
    }

    unobserve(element) {
      this.observed.delete(element);
      if (this.observed.size === 0) this.stop();
    }

    disconnect() {
      this.observed.clear();
      this.stop();
    }

    stop() {
      if (this.timer !== null) clearInterval(this.timer);
      this.timer = null;
    }

    poll() {
      const changed = [];
      for (const [element, last] of this.observed) {
        if (element.offsetWidth !== last.width || element.offsetHeight !== last.height) {
          this.observed.set(element, { width: element.offsetWidth, height: element.offsetHeight });
          changed.push(element);
        }
      }
      if (changed.length > 0) this.report(changed);
    }

    report(elements) {
      const entries = elements.map((target) => {
        const width = target.offsetWidth;
        const height = target.offsetHeight;
        return { target, contentRect: { width, height, top: 0, left: 0, bottom: height, right: width, x: 0, y: 0 } };
      });
      this.callback(entries, this);
    }
  };
}

// Page-wide state of the layer.
const parameters = [];
const controls = [];
// Indexes of the registry: the registered controls, those of each DOM id and
// those bound to each parameter, each list in registration order. The
// parameter index is rebuilt on the next look-up whenever a registered
// control is bound to another parameter (ControlParameterChanged); it is
// false while a control is bound to something other than a number.
const registered = new Set();
const controlsByDomId = new Map();
let controlsByParam = null;
const paramQueue = [];
const eventQueue = [];
const scmfQueue = [];
let setupReady = false;
const JSIPLUG_DEBUG = false;

function jsiplugDebug(...parts) {
  if (JSIPLUG_DEBUG || window.__DEBUG) console.log('[jsiplug]', ...parts);
}

// Text from the plug-in is the base64 of UTF-8 bytes; text to it likewise.
// Throws when the text is not base64. ASCII text is its own UTF-8.
function IPlugDecodeText(base64) {
  const binary = atob(String(base64));
  if (!/[\x80-\xff]/.test(binary)) return binary;
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new TextDecoder('utf-8').decode(bytes);
}

function IPlugEncodeText(text) {
  const bytes = new TextEncoder().encode(String(text));
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

// Registry ------------------------------------------------------------------

function controlClassName(control) {
  return control && control.constructor ? control.constructor.name : '';
}

function controlMessageIdx(control) {
  return typeof control.getMessageIdx === 'function' ? control.getMessageIdx() : -1;
}

function AddControl(control) {
  if (!control || typeof control.getDomElement !== 'function') return;
  if (registered.has(control)) return;
  const element = control.getDomElement();
  const domId = element ? element.id : undefined;
  const sameId = domId ? controlsByDomId.get(domId) || [] : [];
  const duplicate = sameId.some((other) => {
    const otherElement = other.getDomElement();
    return otherElement && otherElement.id === domId &&
      other.getParamIdx() === control.getParamIdx() &&
      controlMessageIdx(other) === controlMessageIdx(control) &&
      controlClassName(other) === controlClassName(control);
  });
  if (duplicate) return;
  controls.push(control);
  registered.add(control);
  if (domId) controlsByDomId.set(domId, [...sameId, control]);
  controlsByParam = null;
}

function ControlParameterChanged(control) {
  if (registered.has(control)) controlsByParam = null;
}

// Null while a control is bound to something other than a number, which
// only the one-by-one comparison matches loosely.
function paramIndex() {
  if (controlsByParam !== null) return controlsByParam || null;
  const index = new Map();
  for (const control of controls) {
    const idx = control.getParamIdx();
    if (typeof idx !== 'number') {
      controlsByParam = false;
      return null;
    }
    const list = index.get(idx);
    if (list) list.push(control);
    else index.set(idx, [control]);
  }
  controlsByParam = index;
  return index;
}

function GetControlByParamId(id) {
  // Loose on purpose: "12" finds the controls bound to 12. Against numbers, a
  // number, a string or a boolean compares as the number it converts to;
  // anything else is compared with each control in turn.
  const index = typeof id === 'number' || typeof id === 'string' || typeof id === 'boolean' ? paramIndex() : null;
  if (index) {
    const key = Number(id);
    const found = Number.isNaN(key) ? undefined : index.get(key);
    return found ? [...found] : [];
  }
  // eslint-disable-next-line eqeqeq
  return controls.filter((control) => control.getParamIdx() == id);
}

function GetControlById(domId) {
  const found = controls.filter((control) => {
    const element = control.getDomElement();
    return element && element.id === domId;
  });
  if (found.length === 0) return null;
  return found.length === 1 ? found[0] : found;
}

function GetControlByMessageId(id) {
  // eslint-disable-next-line eqeqeq
  return controls.filter((control) => controlMessageIdx(control) == id);
}

function GetParameterInfo(id) {
  for (let i = parameters.length - 1; i >= 0; i--) {
    // eslint-disable-next-line eqeqeq
    if (parameters[i] && parameters[i].id == id) return parameters[i];
  }
  return null;
}

// A host value reaches every bound control that is not being dragged, as a
// host update: inform-host is off while it is set, so nothing echoes back.
function OnParamChange(id, normalized) {
  for (const control of GetControlByParamId(id)) {
    if (typeof control.isCaptured === 'function' && control.isCaptured()) continue;
    control.setInformHostOfParamChange(false);
    try {
      control.setValue(normalized);
      control.getDomElement().dispatchEvent(new Event('change'));
    } finally {
      control.setInformHostOfParamChange(true);
    }
  }
}

// The editor registers its controls itself while the page is parsed; there is
// nothing left to build from markup attributes.
function SetupControls() {
  if (controls.length > 0) return;
}

// Page events, held until the first parameter table.
function dispatchPageEvent(event) {
  if (setupReady) window.dispatchEvent(event);
  else eventQueue.push(event);
}

function applyParameterMetadata(entry) {
  if (!entry || typeof entry !== 'object') return;
  parameters.push(entry);
  for (const control of GetControlByParamId(entry.id)) control.setParamData(entry);
}

// Receivers -----------------------------------------------------------------

function SPVFD(id, normalized) {
  if (!setupReady) {
    paramQueue.push([id, normalized]);
    return;
  }
  window.OnParamChange(id, normalized);
}

function SCVFD(tag, value) {
  jsiplugDebug('SCVFD', tag, value);
  dispatchPageEvent(new CustomEvent('ControlChange', { detail: { tag, value } }));
}

function SCMFD(tag, msgTag, size, text) {
  if (msgTag !== -1) {
    if (!setupReady) scmfQueue.push([tag, msgTag, size, text]);
    return;
  }
  SetupControls();
  let entry;
  try {
    entry = JSON.parse(IPlugDecodeText(text));
  } catch (error) {
    jsiplugDebug('SCMFD: not base64 JSON', error);
    return;
  }
  applyParameterMetadata(entry);
}

// decoded: what the text decodes to, when the caller has decoded it already
// (null when it is not JSON).
function SAMFD(msgTag, size, text, decoded) {
  let data = null;
  if (decoded !== undefined) {
    data = decoded;
  } else {
    try {
      data = JSON.parse(IPlugDecodeText(text));
    } catch (error) {
      data = null;
    }
  }
  if (data && data.id === 'params' && Array.isArray(data.params)) {
    SetupControls();
    for (const entry of data.params) applyParameterMetadata(entry);
    setupReady = true;
    // What waited for the metadata, in arrival order: the values, then the
    // page events, then the control messages.
    for (const [id, normalized] of paramQueue.splice(0)) window.OnParamChange(id, normalized);
    for (const event of eventQueue.splice(0)) window.dispatchEvent(event);
    for (const [tag, queuedTag, queuedSize, queuedText] of scmfQueue.splice(0)) {
      if (queuedTag !== -1) SCMFD(tag, queuedTag, queuedSize, queuedText);
    }
  }
  dispatchPageEvent(new CustomEvent('ArbitraryMessage', { detail: { tag: msgTag, value: text } }));
}

function SMMFD(status, data1, data2) {
  jsiplugDebug('SMMFD', status, data1, data2);
}

function SSMFD(offset, size, text) {
  jsiplugDebug('SSMFD', offset, size, text);
}

// Senders -------------------------------------------------------------------

// Posts one message to the plug-in. Without IPlugSendMsg (a plain browser)
// nothing is sent; a post that throws is reported and swallowed. True when the
// message went out, so that callers never wait for an answer to a message that
// was not sent.
function IPlugPost(message) {
  if (typeof window.IPlugSendMsg !== 'function') return false;
  try {
    window.IPlugSendMsg(message);
    return true;
  } catch (error) {
    console.error('Could not send a message to the plug-in:', message.msg, error);
    return false;
  }
}

function SPVFUI(id, normalized) {
  return IPlugPost({ msg: 'SPVFUI', paramIdx: id, value: normalized });
}

function EPCFUI(id) {
  return IPlugPost({ msg: 'EPCFUI', paramIdx: id });
}

// The text goes out as the base64 of its UTF-8 bytes, so every character can
// be sent.
function SAMFUI(msgTag, ctrlTag = -1, data = 0) {
  let encoded;
  try {
    encoded = IPlugEncodeText(data);
  } catch (error) {
    console.error('Could not encode a request for the plug-in:', msgTag, error);
    return false;
  }
  return IPlugPost({ msg: 'SAMFUI', msgTag, ctrlTag, data: encoded });
}

function SMMFUI(status, data1, data2) {
  return IPlugPost({ msg: 'SMMFUI', statusByte: status, dataByte1: data1, dataByte2: data2 });
}

function SSMFUI(data = 0) {
  return IPlugPost({ msg: 'SSMFUI', data });
}

function CTXMFUI(id, x, y, dpr, ctrlTag = -1) {
  return IPlugPost({ msg: 'CTXMFUI', paramIdx: id, x, y, dpr, ctrlTag });
}

// The host's parameter menu on right-click. The whole chain from the target
// up is looked at: an element marked data-vst3-contextmenu="0" anywhere in it
// keeps the browser's own handling; otherwise the nearest control names the
// parameter, else the nearest data-paramid.
document.addEventListener('contextmenu', (event) => {
  let control = null;
  let attribute = null;
  for (let node = event.target; node && node !== document; node = node.parentNode) {
    if (node.nodeType !== 1) continue;
    if (node.getAttribute('data-vst3-contextmenu') === '0') return;
    if (!control && node._iControlInstance) control = node._iControlInstance;
    if (attribute === null && node.hasAttribute('data-paramid')) attribute = node.getAttribute('data-paramid');
  }
  const paramId = control ? control.getParamIdx() : attribute !== null ? parseInt(attribute, 10) : -1;
  if (!(paramId >= 0)) return;
  event.preventDefault();
  const origin = document.documentElement.getBoundingClientRect();
  CTXMFUI(paramId, event.clientX - origin.left, event.clientY - origin.top, window.devicePixelRatio || 1);
});

// Readiness, once the page has been parsed.
(function announceReadiness() {
  const post = () => IPlugPost({ msg: 'JSREADY' });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', post, { once: true });
  else post();
})();
