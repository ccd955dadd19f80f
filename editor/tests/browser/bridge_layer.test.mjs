// The page's end of the protocol in the built document, with the test playing
// the plug-in: what the receivers hold back until the first parameter table
// and in which order they let it go, the control registry, the context-menu
// rule and the senders' exact messages.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { base64, launchBrowser, openRecordingPage, paramTable } from '../support/recording_page.mjs';
import { loadCore } from '../support/core_module.mjs';

const core = loadCore();
const placeholder = (id) => ({ ...core.placeholderMeta(id), name: `Parameter ${id}` });
let browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

test('start-up posts "ready" while the page is parsed, then JSREADY once', async () => {
  const p = await openRecordingPage(browser);
  assert.deepEqual(await p.posted(), [
    { msg: 'SAMFUI', msgTag: 8, ctrlTag: -1, data: base64('ready') },
    { msg: 'JSREADY' },
  ]);
  assert.deepEqual(p.errors, []);
  await p.page.close();
});

test('values and messages before the first table wait for it and follow it in arrival order', async () => {
  const p = await openRecordingPage(browser);
  await p.page.evaluate(() => {
    window.__seen = [];
    window.addEventListener('ArbitraryMessage', (event) => {
      const data = JSON.parse(atob(event.detail.value));
      window.__seen.push({ id: data.id, lfo: window.__ostrilonModel.value(9) });
    });
  });
  // Three values for the LFO rate of lane 1, a message, then the table; the
  // table's range of the LFO rate differs from the placeholder's.
  await p.spvfd(9, 0.1);
  await p.spvfd(9, 0.9);
  await p.spvfd(9, 0.5);
  await p.samfd({ id: 'presets', presets: ['Kick'], selected: '' });
  assert.equal(await p.model(() => window.__ostrilonModel.value(9)), 10, 'nothing applied yet');
  assert.deepEqual(await p.page.evaluate(() => window.__seen), []);

  const table = paramTable((id) => (id === 9 ? { ...placeholder(9), max: 40.5, step: 0.5 } : placeholder(id)));
  await p.samfd(table);
  await p.samfd({ id: 'sequencer', playing: false, tempo: 120, lanes: [] });
  // The last of the three values, normalised against the table's range.
  assert.equal(await p.model(() => window.__ostrilonModel.value(9)), 20.5);
  assert.deepEqual(await p.page.evaluate(() => window.__seen), [
    { id: 'presets', lfo: 20.5 }, { id: 'params', lfo: 20.5 }, { id: 'sequencer', lfo: 20.5 },
  ]);
  assert.deepEqual(p.errors, []);
  await p.page.close();
});

test('registry: duplicates are ignored, look-ups compare loosely, host values reach uncaptured controls', async () => {
  const p = await openRecordingPage(browser);
  const result = await p.page.evaluate(() => {
    const probe = document.createElement('div');
    probe.id = 'probe-a';
    document.body.append(probe);
    const metadata = { id: 12, min: 2, max: 32, step: 1, default: 16 };
    const before = controls.length;
    const first = new OstrilonParameterControl('probe-a', metadata, 16, null);
    AddControl(first);
    // Same element, parameter, message id and class: a logical duplicate.
    const second = new OstrilonParameterControl('probe-a', metadata, 16, null);
    const other = document.createElement('div');
    other.id = 'probe-b';
    document.body.append(other);
    const third = new OstrilonParameterControl('probe-b', metadata, 16, null);
    const found = GetControlByParamId('12');
    const changes = [];
    other.addEventListener('change', () => changes.push(third.isHostUpdate()));
    third.setCaptured(true);
    OnParamChange(12, 1);
    const whileCaptured = [first.getValue(), third.getValue()];
    third.setCaptured(false);
    OnParamChange(12, 0.25);
    // One parameter's metadata through SCMFD reaches the registry and the
    // bound controls; a text that is not base64 JSON stores nothing.
    const stored = parameters.length;
    SCMFD(0, -1, 0, '%% not base64');
    SCMFD(0, -1, 0, btoa('{"id":12,"min":0,"max":100,"step":1,"default":50}'));
    const metadataApplied = [parameters.length - stored, GetParameterInfo(12).max, first.getValue()];
    OnParamChange(12, 0.25);
    return {
      added: controls.length - before,
      registered: [controls.includes(first), controls.includes(second), controls.includes(third)],
      found: found.length === 2 && found[0] === first && found[1] === third,
      paramId: probe.getAttribute('data-paramid'),
      whileCaptured, after: [first.getValue(), third.getValue()], changes,
      informHost: third.isHostUpdate(),
      metadataApplied,
    };
  });
  assert.deepEqual(result, {
    added: 2, registered: [true, false, true], found: true, paramId: '12',
    whileCaptured: [1, 0.4666666666666667], after: [0.25, 0.25], changes: [true, true], informHost: false,
    metadataApplied: [1, 100, 0.5],
  });
  assert.deepEqual(await p.takePosted().then((posted) => posted.filter((m) => m.msg === 'SPVFUI')), [],
    'host values are never echoed');
  await p.page.close();
});

test('registry look-ups follow controls that are bound to another parameter, in registration order', async () => {
  const p = await openRecordingPage(browser);
  const result = await p.page.evaluate(() => {
    const make = (domId, id) => {
      const element = document.createElement('div');
      element.id = domId;
      document.body.append(element);
      return new OstrilonParameterControl(domId, { id, min: 0, max: 10, step: 1, default: 0 }, 0, null);
    };
    const ids = (list) => list.map((control) => control.getDomElement().id);
    // Ids of no parameter of the editor, so that only these controls answer.
    const a = make('look-a', 1000);
    const b = make('look-b', 1001);
    const c = make('look-c', 1000);
    const before = ids(GetControlByParamId(1000));
    // Rebound: a leaves 1000 for 1001 and comes before b there, as registered.
    a.bindParameter({ id: 1001, min: 0, max: 10, step: 1, default: 0 }, 0);
    const rebound = [ids(GetControlByParamId(1000)), ids(GetControlByParamId(1001))];
    c.bindParameter({ id: 1001, min: 0, max: 10, step: 1, default: 0 }, 0);
    const bothMoved = [ids(GetControlByParamId(1000)), ids(GetControlByParamId(1001))];
    // Loose comparison, as == compares with a number.
    const loose = [1001, '1001', ' 1001 ', '1001.0', 1001.5, 'x1001', '', null, undefined, NaN, [1001], { valueOf: () => 1001 }]
      .map((key) => GetControlByParamId(key).filter((control) => [a, b, c].includes(control)).length);
    // A copy each time: a caller that changes the list changes no look-up.
    GetControlByParamId(1001).length = 0;
    return { before, rebound, bothMoved, loose, again: ids(GetControlByParamId(1001)) };
  });
  assert.deepEqual(result, {
    before: ['look-a', 'look-c'],
    rebound: [['look-c'], ['look-a', 'look-b']],
    bothMoved: [[], ['look-a', 'look-b', 'look-c']],
    loose: [3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 3, 3],
    again: ['look-a', 'look-b', 'look-c'],
  });
  await p.page.close();
});

test('sendValue posts the clamped normalised value and updates the peers silently', async () => {
  const p = await openRecordingPage(browser);
  await p.takePosted();
  const peers = await p.page.evaluate(() => {
    for (const id of ['probe-a', 'probe-b']) {
      const element = document.createElement('div');
      element.id = id;
      document.body.append(element);
    }
    const metadata = { id: 353, min: 0, max: 16, step: 1, default: 0 };
    const a = new OstrilonParameterControl('probe-a', metadata, 0, null);
    const b = new OstrilonParameterControl('probe-b', metadata, 0, null);
    a.sendValue(40);
    const high = b.getValue();
    a.sendValue(-3);
    a.sendValue(4);
    return [high, b.getValue()];
  });
  assert.deepEqual(peers, [1, 0.25]);
  const posted = (await p.takePosted()).filter((m) => m.paramIdx === 353);
  assert.deepEqual(posted, [
    { msg: 'SPVFUI', paramIdx: 353, value: 1 }, { msg: 'SPVFUI', paramIdx: 353, value: 0 },
    { msg: 'SPVFUI', paramIdx: 353, value: 0.25 },
  ]);
  await p.page.close();
});

test('context menu: the nearest parameter id asks for the host menu; data-vst3-contextmenu="0" keeps the browser\'s', async () => {
  const p = await openRecordingPage(browser);
  await p.page.evaluate(() => {
    const place = (html) => {
      const holder = document.createElement('div');
      holder.innerHTML = html;
      document.body.append(holder.firstElementChild);
    };
    place('<div data-paramid="208" style="position:fixed;left:100px;top:100px;width:40px;height:40px;z-index:99999">' +
      '<span id="inner" style="display:block;width:10px;height:10px"></span></div>');
    place('<div data-vst3-contextmenu="0" style="position:fixed;left:200px;top:100px;width:40px;height:40px;z-index:99999">' +
      '<div data-paramid="209" style="width:40px;height:40px"></div></div>');
    place('<div style="position:fixed;left:300px;top:100px;width:40px;height:40px;z-index:99999"></div>');
    window.__prevented = [];
    window.addEventListener('contextmenu', (event) => window.__prevented.push(event.defaultPrevented));
  });
  await p.takePosted();
  await p.page.mouse.click(103, 104, { button: 'right' }); // on the inner element
  await p.page.mouse.click(120, 130, { button: 'right' });
  await p.page.mouse.click(220, 120, { button: 'right' });
  await p.page.mouse.click(320, 120, { button: 'right' });
  assert.deepEqual(await p.takePosted(), [
    { msg: 'CTXMFUI', paramIdx: 208, x: 103, y: 104, dpr: 1, ctrlTag: -1 },
    { msg: 'CTXMFUI', paramIdx: 208, x: 120, y: 130, dpr: 1, ctrlTag: -1 },
  ]);
  assert.deepEqual(await p.page.evaluate(() => window.__prevented), [true, true, false, false]);
  await p.page.close();
});

test('senders: exact messages; text as UTF-8; a refused post or a missing host is no error', async () => {
  const p = await openRecordingPage(browser);
  await p.takePosted();
  const results = await p.page.evaluate(() => [
    SPVFUI(3, 0.5), EPCFUI(3), SAMFUI(12, -1, 'refresh'), SAMFUI(11, 13, 'Größe ☃ 🎵'),
    SMMFUI(0x90, 60, 100), CTXMFUI(7, 10, 20, 1.5),
  ]);
  assert.deepEqual(results, [true, true, true, true, true, true]);
  assert.deepEqual(await p.takePosted(), [
    { msg: 'SPVFUI', paramIdx: 3, value: 0.5 },
    { msg: 'EPCFUI', paramIdx: 3 },
    { msg: 'SAMFUI', msgTag: 12, ctrlTag: -1, data: base64('refresh') },
    { msg: 'SAMFUI', msgTag: 11, ctrlTag: 13, data: base64('Größe ☃ 🎵') },
    { msg: 'SMMFUI', statusByte: 0x90, dataByte1: 60, dataByte2: 100 },
    { msg: 'CTXMFUI', paramIdx: 7, x: 10, y: 20, dpr: 1.5, ctrlTag: -1 },
  ]);
  const withoutHost = await p.page.evaluate(() => {
    delete window.IPlugSendMsg;
    return [SPVFUI(3, 0.5), SAMFUI(10, 4, 'Kick')];
  });
  assert.deepEqual(withoutHost, [false, false]);
  await p.page.close();

  const refusing = await openRecordingPage(browser, { throwOnPost: true });
  assert.deepEqual(await refusing.page.evaluate(() => [SAMFUI(11, 4, 'Kick'), SPVFUI(1, 0.5)]), [false, false]);
  assert.deepEqual(refusing.errors, []);
  await refusing.page.close();
});

test('text from the plug-in is decoded as UTF-8', async () => {
  const p = await openRecordingPage(browser);
  await p.samfd(paramTable((id) => (id === 0 ? { ...placeholder(0), name: 'Schritte ✓', label: 'Größe' } : placeholder(id))));
  assert.deepEqual(await p.page.evaluate(() => [GetParameterInfo(0).name, GetParameterInfo('0').label]), ['Schritte ✓', 'Größe']);
  await p.page.close();
});

test('a control draws its value again when its element is shown or resized, each control of an element alike', async () => {
  const p = await openRecordingPage(browser);
  const result = await p.page.evaluate(async () => {
    const frames = (n) => new Promise((resolve) => {
      const step = () => (n-- > 0 ? requestAnimationFrame(step) : resolve());
      step();
    });
    const draws = {};
    const make = (domId, name, style) => {
      let element = document.getElementById(domId);
      if (!element) {
        element = document.createElement('div');
        element.id = domId;
        element.style.cssText = style;
        document.body.append(element);
      }
      draws[name] = 0;
      return new OstrilonParameterControl(domId, { id: 1000, min: 0, max: 1, step: 0, default: 0 }, 0,
        () => { draws[name]++; });
    };
    make('size-a', 'a', 'width: 10px; height: 10px');
    make('size-b', 'b', 'width: 10px; height: 10px');
    make('size-hidden', 'hidden', 'width: 10px; height: 10px; display: none');
    await frames(3);
    const first = { ...draws };
    // A second control of an element already watched gets a report too.
    make('size-a', 'a2', '');
    await frames(3);
    const second = { ...draws };
    document.getElementById('size-b').style.width = '20px';
    document.getElementById('size-hidden').style.display = 'block';
    await frames(3);
    return { first, second, third: { ...draws } };
  });
  // A construction draws twice (the metadata, then the value); a report of a
  // visible element draws once more.
  assert.deepEqual(result, {
    first: { a: 3, b: 3, hidden: 2 },
    second: { a: 4, b: 3, hidden: 2, a2: 3 },
    third: { a: 4, b: 4, hidden: 3, a2: 3 },
  });
  await p.page.close();
});

test('ResizeObserver stand-in: reports at once, then only the elements whose size changed, every 200 ms', async () => {
  const p = await openRecordingPage(browser, {
    fakeClock: true,
    beforeDocument: () => {
      delete window.ResizeObserver;
    },
  });
  const observe = () => p.page.evaluate(() => {
    window.__reports = [];
    const make = (id, width) => {
      const element = document.createElement('div');
      element.id = id;
      element.style.cssText = `width:${width}px;height:10px`;
      document.body.append(element);
      return element;
    };
    const a = make('observed-a', 20);
    const b = make('observed-b', 30);
    window.__observer = new ResizeObserver((entries) => window.__reports.push(
      entries.map((e) => [e.target.id, e.contentRect.width, e.contentRect.height, e.contentRect.right, e.contentRect.bottom])));
    window.__observer.observe(a);
    window.__observer.observe(a); // already observed: ignored
    window.__observer.observe(b);
    return window.__observer.constructor.name;
  });
  assert.equal(await observe(), 'PollingResizeObserver');
  const reports = () => p.page.evaluate(() => window.__reports.splice(0));
  assert.deepEqual(await reports(), [[['observed-a', 20, 10, 20, 10]], [['observed-a', 20, 10, 20, 10], ['observed-b', 30, 10, 30, 10]]]);
  await p.page.evaluate(() => {
    document.getElementById('observed-b').style.width = '45px';
  });
  await p.page.clock.runFor(199);
  assert.deepEqual(await reports(), []);
  await p.page.clock.runFor(1);
  assert.deepEqual(await reports(), [[['observed-b', 45, 10, 45, 10]]]);
  await p.page.evaluate(() => {
    window.__observer.unobserve(document.getElementById('observed-b'));
    document.getElementById('observed-a').style.width = '5px';
    document.getElementById('observed-b').style.width = '5px';
  });
  await p.page.clock.runFor(200);
  assert.deepEqual(await reports(), [[['observed-a', 5, 10, 5, 10]]]);
  await p.page.evaluate(() => {
    window.__observer.disconnect();
    document.getElementById('observed-a').style.width = '50px';
  });
  await p.page.clock.runFor(1000);
  assert.deepEqual(await reports(), []);
  assert.deepEqual(p.errors, []);
  await p.page.close();
});
