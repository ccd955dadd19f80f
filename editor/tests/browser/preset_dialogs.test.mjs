// The Open preset and Save preset dialogs against the real plug-in through the
// relay, with a data folder of its own: a preset saved in the dialog is a file
// on disk and loads back into the plug-in and the page; names outside ASCII
// travel as UTF-8 both ways; refused names, failed loads, a long list, and a
// request the plug-in never answers leave the dialog usable.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { editorForFile } from './harness/editor_for_file.mjs';
import { loadCore } from '../support/core_module.mjs';

const { laneId, P } = loadCore();
let editor;
let page;

editorForFile((opened) => ({ editor, page } = opened));

const presetsFolder = () => join(editor.dataHome, 'VaskorOstrilon', 'Presets');
const text = (selector) => page.locator(selector).textContent();
const isOpen = (id) => page.evaluate((dialog) => document.getElementById(dialog).classList.contains('show'), id);
const listed = () => page.evaluate(() => [...document.querySelectorAll('#preset-list option')].map((o) => o.value));
const status = (id) => page.evaluate((el) => {
  const element = document.getElementById(el);
  return { text: element.textContent, kind: element.getAttribute('data-kind') };
}, id);
// The requests of one tag the page sent, with their text decoded.
const requests = (tag) => editor.pageMessages
  .filter((m) => m && m.msg === 'SAMFUI' && m.msgTag === tag)
  .map((m) => Buffer.from(m.data, 'base64').toString('utf8'));

async function saveInDialog(name) {
  await page.click('#save-state');
  assert.ok(await isOpen('preset-save-dialog'));
  await page.locator('#preset-name').fill(name);
  await page.click('#save-preset-confirm');
  await editor.tick(2);
}

test('a preset saved in the dialog is a file on disk and opens back into the plug-in and the page', async () => {
  const steps = laneId(0, P.steps);
  const hits = laneId(0, P.beats);
  await editor.setParam({ id: hits, plain: 5 });
  await editor.render();
  await editor.tick();

  await saveInDialog('Groove 1');
  assert.equal(await isOpen('preset-save-dialog'), false, 'a successful save closes the dialog');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'save-state');
  const file = join(presetsFolder(), 'Groove 1.json');
  assert.ok(existsSync(file), 'the preset file exists');
  const saved = JSON.parse(readFileSync(file, 'utf8'));
  assert.equal(saved.name, 'Groove 1');
  assert.equal(saved.params[hits].value, 5, 'lane 1 Hits as set');
  assert.equal(await text('#preset-current'), 'Groove 1');

  // Change what was saved, from the host and from the page.
  await editor.setParam({ id: hits, plain: 2 });
  await editor.setParam({ id: steps, plain: 12 });
  await editor.render();
  await editor.tick();
  assert.equal((await editor.param(hits)).plain, 2);

  await page.click('#open-state');
  await editor.tick();
  assert.ok(await isOpen('preset-load-dialog'));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'preset-list');
  assert.deepEqual(await listed(), ['Groove 1']);
  assert.equal(await page.locator('#preset-list').inputValue(), 'Groove 1', 'the current preset is chosen');
  await page.click('#load-preset-confirm');
  assert.equal((await status('preset-load-status')).text, 'Opening preset…');
  await editor.tick(2);
  assert.equal(await isOpen('preset-load-dialog'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'open-state');
  assert.equal((await editor.param(hits)).plain, 5);
  assert.equal((await editor.param(steps)).plain, 16);
  assert.equal(await page.locator('#param-1').inputValue(), '5', 'the page shows the loaded Hits');
  assert.equal(await page.locator('#param-0').inputValue(), '16');
});

test('names outside ASCII are saved and listed back exactly; the name field holds 64 UTF-8 bytes and says so', async () => {
  for (const name of ['Café', 'Bass €']) {
    await saveInDialog(name);
    assert.equal(await isOpen('preset-save-dialog'), false, `${name} saved`);
    assert.ok(existsSync(join(presetsFolder(), `${name}.json`)), `${name}.json on disk`);
    assert.equal(JSON.parse(readFileSync(join(presetsFolder(), `${name}.json`), 'utf8')).name, name);
    assert.equal(await text('#preset-current'), name);
  }
  assert.deepEqual(requests(11).slice(-2), ['Café', 'Bass €'], 'names go out as UTF-8');

  await page.click('#open-state');
  await editor.tick();
  assert.deepEqual(await listed(), ['Bass €', 'Café', 'Groove 1']);
  assert.equal(await page.locator('#preset-list').inputValue(), 'Bass €');
  await page.selectOption('#preset-list', 'Café');
  await page.click('#load-preset-confirm');
  await editor.tick(2);
  assert.equal(await isOpen('preset-load-dialog'), false, 'a name taken from the list opens');
  assert.equal(requests(10).at(-1), 'Café');

  // The field counts what the plug-in counts: 40 "é" are 80 bytes, so 32 of
  // them fill it, typed or pasted, and no more go in.
  const bytesText = 'a plain letter takes 1 byte, an accented letter 2, a Chinese, Japanese or Korean character 3, ' +
    'an emoji 4 or more';
  assert.equal(await page.getAttribute('.tooltip-wrapper:has(#preset-name)', 'title'),
    `Enter a preset name of up to 64 bytes: ${bytesText}.`);
  const full = { text: `The name is full: preset names hold 64 bytes (${bytesText}).`, kind: null };
  await page.click('#save-state');
  await page.locator('#preset-name').fill('');
  await page.locator('#preset-name').pressSequentially('é'.repeat(33));
  assert.equal(await page.locator('#preset-name').inputValue(), 'é'.repeat(32), 'typed: the 33rd does not go in');
  assert.deepEqual(await status('preset-save-status'), full);
  await page.locator('#preset-name').fill('é'.repeat(40));
  assert.equal(await page.locator('#preset-name').inputValue(), 'é'.repeat(32), 'pasted: cut to what fits');
  assert.deepEqual(await status('preset-save-status'), full);
  await page.keyboard.press('Backspace');
  assert.equal((await status('preset-save-status')).text, '', 'a shorter name clears the word');
  await page.keyboard.type('é');
  await page.click('#save-preset-confirm');
  await editor.tick(2);
  assert.equal(await isOpen('preset-save-dialog'), false, 'what the field holds is saved');
  assert.equal(requests(11).at(-1), 'é'.repeat(32));
  // Gone again, so that the list of the tests below is as they expect.
  rmSync(join(presetsFolder(), `${'é'.repeat(32)}.json`));
});

test('a name the plug-in refuses and a preset file it cannot read answer in the dialog, which stays usable', async () => {
  // Blanks and dots only: nothing is left of the name once the plug-in cleans it.
  await saveInDialog('. . .');
  assert.ok(await isOpen('preset-save-dialog'));
  assert.deepEqual(await status('preset-save-status'),
    { text: 'Could not save the preset. Check its name and try again.', kind: 'error' });
  assert.equal(await page.locator('#preset-name').isEnabled(), true);
  assert.equal(await page.locator('#save-preset-confirm').isEnabled(), true);
  await page.locator('#preset-name').fill('   ');
  assert.equal(await page.locator('#save-preset-confirm').isEnabled(), false, 'a blank name cannot be saved');
  await page.click('#cancel-preset-save');
  assert.equal(await isOpen('preset-save-dialog'), false);

  writeFileSync(join(presetsFolder(), 'Broken.json'), '{"params": [');
  await page.click('#open-state');
  await editor.tick();
  await page.selectOption('#preset-list', 'Broken');
  await page.click('#load-preset-confirm');
  await editor.tick(2);
  assert.ok(await isOpen('preset-load-dialog'));
  assert.deepEqual(await status('preset-load-status'),
    { text: 'Could not open “Broken”. It may have been removed or is invalid.', kind: 'error' });
  for (const id of ['#load-preset-confirm', '#cancel-preset-load', '#preset-load-dialog .btn-close']) {
    assert.equal(await page.locator(id).isEnabled(), true, `${id} usable again`);
  }
  await page.click('#preset-load-dialog .btn-close');
  assert.equal(await isOpen('preset-load-dialog'), false);
});

test('after a refused save or open the focus is back in the dialog, and Escape closes it', async () => {
  await saveInDialog('. . .');
  assert.equal((await status('preset-save-status')).kind, 'error');
  assert.deepEqual(await page.evaluate(() => {
    const field = document.activeElement;
    return [field.id, field.selectionStart, field.selectionEnd];
  }), ['preset-name', 0, 5], 'the name field has the focus, its text selected for retyping');
  await page.keyboard.press('Escape');
  assert.equal(await isOpen('preset-save-dialog'), false);

  writeFileSync(join(presetsFolder(), 'Broken.json'), '{"params": [');
  await page.click('#open-state');
  await editor.tick();
  await page.selectOption('#preset-list', 'Broken');
  await page.click('#load-preset-confirm');
  await editor.tick(2);
  assert.equal((await status('preset-load-status')).kind, 'error');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'preset-list');
  await page.keyboard.press('Escape');
  assert.equal(await isOpen('preset-load-dialog'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'open-state');
});

test('Enter in the preset name does what the Save button does', async () => {
  const sent = requests(11).length;
  await page.click('#save-state');
  await page.locator('#preset-name').fill('  ');
  await page.keyboard.press('Enter');
  assert.deepEqual(await status('preset-save-status'), { text: 'Enter a preset name.', kind: 'error' });
  assert.equal(requests(11).length, sent, 'a blank name is not sent');

  // Saved again under a name already listed, so the list stays as it was.
  const file = join(presetsFolder(), 'Café.json');
  writeFileSync(file, '{}');
  await page.locator('#preset-name').fill('Café');
  await page.keyboard.press('Enter');
  await editor.tick(2);
  assert.deepEqual(requests(11).slice(sent), ['Café']);
  assert.equal(await isOpen('preset-save-dialog'), false);
  assert.equal(JSON.parse(readFileSync(file, 'utf8')).name, 'Café', 'the preset was written');
});

test('at zoom 0.6, 1.0 and 1.5 the backdrop covers the window and the close button ends the header', async () => {
  try {
    for (const [width, height, scale] of [[480, 394, 0.6], [800, 656, 1], [1200, 984, 1.5]]) {
      await editor.hostResize(width, height);
      await page.waitForFunction(([w, h, s]) => innerWidth === w && innerHeight === h &&
        document.body.style.getPropertyValue('--ui-scale') === s, [width, height, String(scale)]);
      for (const [opener, dialog] of [['#open-state', 'preset-load-dialog'], ['#save-state', 'preset-save-dialog']]) {
        await page.click(opener);
        await page.waitForSelector(`#${dialog}.show`);
        const layout = await page.evaluate((id) => {
          const box = (element) => element.getBoundingClientRect();
          const header = box(document.querySelector(`#${id} .modal-header`));
          const close = box(document.querySelector(`#${id} .btn-close`));
          const title = box(document.querySelector(`#${id} .modal-title`));
          const backdrop = box(document.querySelector('.modal-backdrop'));
          return {
            backdrop: [backdrop.left, backdrop.top, backdrop.right, backdrop.bottom].map(Math.round),
            window: [0, 0, innerWidth, innerHeight],
            headerEndGap: (header.right - close.right) / header.width,
            afterTitle: close.left - title.right,
          };
        }, dialog);
        const what = `${dialog} at ${scale}`;
        assert.deepEqual(layout.backdrop, layout.window, `${what}: the backdrop covers the window`);
        assert.ok(layout.headerEndGap >= 0 && layout.headerEndGap < 0.05,
          `${what}: the close button ends the header (${layout.headerEndGap})`);
        assert.ok(layout.afterTitle > 0, `${what}: the close button follows the title`);
        await page.keyboard.press('Escape');
        await page.waitForSelector(`#${dialog}`, { state: 'hidden' });
      }
    }
  } finally {
    await editor.hostResize(800, 656);
  }
});

test('a list of 500 presets is shown whole, in the plug-in\'s order', async () => {
  const folder = presetsFolder();
  mkdirSync(folder, { recursive: true });
  const names = Array.from({ length: 500 }, (_, i) => `Kit ${String(i).padStart(3, '0')}`);
  for (const name of names) writeFileSync(join(folder, `${name}.json`), '{"params": {"Link group": 0}}');
  await page.click('#open-state');
  await editor.tick();
  const shown = await listed();
  const onDisk = readdirSync(folder).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5))
    .sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  assert.equal(shown.length, 500 + 4);
  assert.deepEqual(shown, onDisk);
  assert.equal(await page.locator('#preset-list').inputValue(), 'Café', 'the preset opened last is chosen');
  await page.selectOption('#preset-list', 'Kit 499');
  await page.click('#load-preset-confirm');
  await editor.tick(2);
  assert.equal(await isOpen('preset-load-dialog'), false);
  await editor.tick();
  assert.equal(await text('#preset-current'), 'Kit 499');
});

test('a name the plug-in stores differently is said so when it is saved', async () => {
  await saveInDialog('Kick/Snare: 1');
  assert.ok(await isOpen('preset-save-dialog'), 'the dialog stays to say what happened');
  assert.deepEqual(await status('preset-save-status'), {
    text: 'Saved as “Kick_Snare_ 1”: a preset name cannot hold " * / : < > ? \\ | or control characters, ' +
      'and loses dots and blanks at its end.', kind: null,
  });
  assert.equal(await page.locator('#preset-name').inputValue(), 'Kick_Snare_ 1');
  assert.ok(existsSync(join(presetsFolder(), 'Kick_Snare_ 1.json')));
  assert.equal(await text('#preset-current'), 'Kick_Snare_ 1');
  await page.keyboard.press('Escape');
  assert.equal(await isOpen('preset-save-dialog'), false, 'the save is done: the dialog closes as usual');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'save-state');
});

test('a long name in the Open list wraps to show whole, and shows whole in its tooltip', async () => {
  const long = 'Polymeter 5 against 7 with ghost notes and a long hi-hat tail';
  writeFileSync(join(presetsFolder(), `${long}.json`), '{"params": {"Link group": 0}}');
  await page.click('#open-state');
  await editor.tick();
  const option = await page.evaluate((name) => {
    const element = [...document.querySelectorAll('#preset-list option')].find((o) => o.value === name);
    const style = getComputedStyle(element);
    return { title: element.title, whiteSpace: style.whiteSpace,
      cut: element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight };
  }, long);
  assert.deepEqual(option, { title: long, whiteSpace: 'normal', cut: false });
  await page.keyboard.press('Escape');
  assert.equal(await isOpen('preset-load-dialog'), false);
});

test('while waiting for the plug-in a dialog cannot be closed; without an answer it unlocks after 5 s', async () => {
  // The plug-in answers every request it queued; these never reach it.
  await page.evaluate(() => {
    const post = window.IPlugSendMsg;
    window.IPlugSendMsg = (message) => {
      if (message && message.msg === 'SAMFUI' && (message.msgTag === 10 || message.msgTag === 11)) return;
      post(message);
    };
  });
  // The page's time stands still until the test moves it.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60000);
  const dialogs = [
    { opener: '#open-state', dialog: 'preset-load-dialog', confirm: '#load-preset-confirm', cancel: '#cancel-preset-load',
      choose: () => page.selectOption('#preset-list', 'Groove 1'), pending: 'Opening preset…',
      status: 'preset-load-status', silence: 'The plug-in did not answer. Try opening the preset again.' },
    { opener: '#save-state', dialog: 'preset-save-dialog', confirm: '#save-preset-confirm', cancel: '#cancel-preset-save',
      choose: () => page.locator('#preset-name').fill('Unanswered'), pending: 'Saving preset…',
      status: 'preset-save-status', silence: 'The plug-in did not answer. Try saving the preset again.' },
  ];
  for (const d of dialogs) {
    await page.click(d.opener);
    await editor.tick();
    await d.choose();
    await page.click(d.confirm);
    assert.equal((await status(d.status)).text, d.pending);
    for (const id of [d.confirm, d.cancel, `#${d.dialog} .btn-close`]) {
      assert.equal(await page.locator(id).isDisabled(), true, `${id} locked`);
    }
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5); // the backdrop
    await editor.tick(4);
    assert.ok(await isOpen(d.dialog), `${d.dialog}: Escape and the backdrop are refused while pending`);

    await page.clock.fastForward(4900);
    assert.ok(await page.locator(d.cancel).isDisabled(), `${d.dialog}: still waiting`);
    await page.clock.fastForward(200);
    assert.deepEqual(await status(d.status), { text: d.silence, kind: 'error' });
    assert.equal(await page.locator(d.confirm).isEnabled(), true);
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(d.dialog), false);
  }
  assert.equal(existsSync(join(presetsFolder(), 'Unanswered.json')), false);
  await page.clock.resume();
});

test('a request that cannot be sent unlocks its dialog at once and says so', async () => {
  await page.evaluate(() => {
    const post = window.IPlugSendMsg;
    window.__restoreSend = () => { window.IPlugSendMsg = post; };
    window.IPlugSendMsg = (message) => {
      if (message && message.msg === 'SAMFUI' && (message.msgTag === 10 || message.msgTag === 11)) {
        throw new Error('the channel is gone');
      }
      post(message);
    };
  });
  const dialogs = [
    { opener: '#open-state', dialog: 'preset-load-dialog', confirm: '#load-preset-confirm', cancel: '#cancel-preset-load',
      choose: () => page.selectOption('#preset-list', 'Groove 1'), status: 'preset-load-status',
      failure: 'The request did not reach the plug-in. Try opening the preset again.' },
    { opener: '#save-state', dialog: 'preset-save-dialog', confirm: '#save-preset-confirm', cancel: '#cancel-preset-save',
      choose: () => page.locator('#preset-name').fill('Unsent'), status: 'preset-save-status',
      failure: 'The request did not reach the plug-in. Try saving the preset again.' },
  ];
  for (const d of dialogs) {
    await page.click(d.opener);
    await editor.tick();
    await d.choose();
    await page.click(d.confirm);
    assert.deepEqual(await status(d.status), { text: d.failure, kind: 'error' });
    assert.equal(await page.locator(d.cancel).isEnabled(), true, `${d.dialog}: not left waiting`);
    assert.equal(await page.locator(d.confirm).isEnabled(), true);
    await page.keyboard.press('Escape');
    await editor.tick(4);
    assert.equal(await isOpen(d.dialog), false);
  }
  assert.equal(existsSync(join(presetsFolder(), 'Unsent.json')), false);
  await page.evaluate(() => window.__restoreSend());
});
