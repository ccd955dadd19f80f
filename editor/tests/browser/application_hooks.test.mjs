// The application's parts call each other's hooks by name. A hook renamed in
// the part that declares it must stop the page with an error naming it: a
// lookup that calls a hook only "when it exists" would leave that part of the
// editor silently switched off while every other test still passed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { documentUrl, launchBrowser, openRecordingPage, paramTable } from '../support/recording_page.mjs';
import { loadCore } from '../support/core_module.mjs';

const core = loadCore();
const placeholder = (id) => ({ ...core.placeholderMeta(id), name: `Parameter ${id}` });
const built = readFileSync(fileURLToPath(documentUrl()), 'utf8');
let browser;
let scratch;

before(async () => {
  browser = await launchBrowser();
  scratch = mkdtempSync(join(tmpdir(), 'ostrilon-hooks-'));
});
after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
const lanes = (current) => Array.from({ length: 16 }, () => ({ steps: 16, mask: 0x1111, current, playing: true }));
const withTable = (then) => async (p) => {
  await p.samfd(paramTable(placeholder));
  if (then) await then(p);
};

// Hook, and what makes the page call it after the start (nothing: the start
// itself or its first render calls it).
const hooks = [
  ['applyTooltipVisibility'], ['buildLinkSelects'], ['buildPanelFields'], ['buildLaneRows'], ['setupLaneTools'],
  ['setupResizeHandle'], ['setupDialogs'], ['applyTheme'], ['setupKeyboard'], ['resize'],
  ['renderPatternView'], ['renderPanel'], ['renderMidiLearn'],
  ['finishGesture', withTable()],
  ['resetFields', withTable()],
  ['applyPluginInfo', withTable((p) => p.samfd({ version: '1.0.0' }, -2))],
  ['updatePresetList', withTable((p) => p.samfd({ id: 'presets', presets: ['Kick'], selected: '' }))],
  ['applyPresetOperation', withTable((p) => p.samfd({ id: 'preset-operation', operation: 'save', ok: true }))],
  ['applyMidiLearnStatus', withTable((p) => p.samfd({ id: 'midi-learn', lane: 0, active: false }))],
  ['clearFieldErrorForHostValue', withTable((p) => p.spvfd(0, 0.5))],
  ['renderStepTools', withTable((p) => p.samfd({ id: 'sequencer', playing: true, tempo: 120, lanes: lanes(0) }))],
  ['renderPlayingSteps', withTable(async (p) => {
    await p.samfd({ id: 'sequencer', playing: true, tempo: 120, lanes: lanes(0) });
    await p.page.evaluate(frames);
    await p.samfd({ id: 'sequencer', playing: true, tempo: 120, lanes: lanes(1) });
  })],
];

test('a hook renamed where it is declared stops the page with an error naming it', async () => {
  for (const [hook, drive] of hooks) {
    const declaration = `function ${hook}(`;
    assert.equal(built.split(declaration).length, 2, `the document declares ${hook} once`);
    const file = join(scratch, `${hook}.html`);
    writeFileSync(file, built.replace(declaration, `function ${hook}Renamed(`));
    const p = await openRecordingPage(browser, { url: pathToFileURL(file).href });
    // A receiver the test calls may throw straight back into the call.
    if (drive) await drive(p).catch((error) => p.errors.push(error.message));
    await p.page.evaluate(frames);
    // Not defined; or, where an element's id gives the window a property of
    // that name (resize), not a function.
    const named = new RegExp(`(ReferenceError: ${hook} is not defined|TypeError: ${hook} is not a function)`);
    assert.ok(p.errors.some((error) => named.test(error)), `${hook}: ${JSON.stringify(p.errors)}`);
    await p.page.close();
  }
});
