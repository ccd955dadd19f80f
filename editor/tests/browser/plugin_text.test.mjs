// Text from the plug-in (product information, preset names, failure replies,
// parameter names) is shown as text: markup in it stays characters and never
// becomes elements of the page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openRecordingPage, paramTable } from '../support/recording_page.mjs';
import { loadCore } from '../support/core_module.mjs';

const core = loadCore();
let browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

test('markup in the plug-in\'s texts is shown as it stands', async () => {
  const p = await openRecordingPage(browser);
  const markup = '<img id="injected" src="data:," onerror="window.__ran = 1"><b>Vaskor</b> & Co';
  await p.samfd(paramTable((id) => ({ ...core.placeholderMeta(id), name: id === 0 ? markup : `Parameter ${id}` })));
  await p.samfd({ name: 'VaskorOstrilon', version: '<i>2.0.0</i>', copyright: markup, buildDate: 'Dec 17 2026',
    dark: 2, tooltips: true, standalone: false }, -2);
  const preset = '<b>Kick</b> & <i>Snare</i>'; // names in the list hold up to 64 characters
  await p.samfd({ id: 'presets', presets: [preset, 'Plain'], selected: preset });
  await p.samfd({ id: 'preset-operation', action: 'load', success: false, name: markup });
  const shown = await p.page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    return {
      version: text('version'), copyright: text('copyright'), current: text('preset-current'),
      options: [...document.getElementById('preset-list').options].map((o) => o.text),
      status: text('preset-load-status'),
      injected: document.querySelectorAll('#injected, #viewport b, #viewport i, .modal b, .modal i').length,
      ran: window.__ran === 1,
    };
  });
  assert.deepEqual(shown, {
    version: 'Version <i>2.0.0</i> — built Dec 17 2026', copyright: markup, current: preset,
    options: [preset, 'Plain'], status: `Could not open “${markup}”. It may have been removed or is invalid.`,
    injected: 0, ran: false,
  });
  assert.deepEqual(p.errors, []);
  await p.page.close();
});
