// Screenshots of the editor as the plug-in drives it through the relay host:
// the start-up screen and a playing pattern, in the dark and the light theme
// (asked for by the page and carried back by the plug-in), in a host
// window at scale 1.0 and 1.5. They go to the build tree
// (build/<tree>/editor-screenshots/relay-*.png) for a person to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startEditor } from './harness/editor_relay.mjs';
import { screenshotFolder } from './harness/paths.mjs';

const out = screenshotFolder();

// The theme the plug-in keeps for the editor: the page asks for it to be
// stored and then for its start-up data again, which carries it back.
async function useTheme(editor, page, dark) {
  await page.evaluate((d) => {
    SAMFUI(999, -1, JSON.stringify({ dark: d, tooltips: true }));
    SAMFUI(8, -1, 'ready');
  }, dark);
  await editor.tick();
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

for (const scale of [1.0, 1.5]) {
  test(`start-up and a playing pattern at scale ${scale.toFixed(1)}, both themes`, async () => {
    mkdirSync(out, { recursive: true });
    const editor = await startEditor({ scale, testAccess: true });
    try {
      const page = await editor.open();
      assert.equal(await page.evaluate(() => window.__ostrilonModel.ready()), true);
      // The page fills the host's window: the web view's bounds in CSS pixels.
      assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]), [800, 656, scale]);
      const name = (what, theme) => join(out, `relay-${what}-${theme}-${scale.toFixed(1)}.png`);
      for (const [theme, dark] of [['dark', 2], ['light', 1]]) {
        await useTheme(editor, page, dark);
        await page.screenshot({ path: name('startup', theme) });
      }

      // A few lanes on, with different patterns, two beats into playback
      // (a lane's Steps never goes below its Beats: Beats first).
      const settings = [['Seq. On 1', 1], ['Beats 1', 5], ['Seq. On 2', 1], ['Beats 2', 3], ['Steps 2', 12],
        ['Seq. On 3', 1], ['Mode 3', 1], ['Seq. On 4', 1], ['Beats 4', 3], ['Steps 4', 7], ['Beats 0', 4]];
      for (const [paramName, plain] of settings) await editor.setParam({ name: paramName, plain });
      await editor.transport({ playing: true, tempo: 120, position: 0 });
      await editor.render({ samples: 48000 + 9000 });
      for (const [theme, dark] of [['light', 1], ['dark', 2]]) {
        await useTheme(editor, page, dark);
        await page.screenshot({ path: name('playing', theme) });
      }
    } finally {
      await editor.stop();
    }
  });
}
