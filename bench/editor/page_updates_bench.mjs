// The editor page's cost of what the plug-in sends it most: one sequencer
// frame of 16 playing lanes (20 a second) and a full set of 354 values (a
// parameter table with values, and the 354 single values that follow it at
// every opening). Each figure is the median of its runs, in ms, measured in
// the page from the receiver's call to the end of the render it causes.
//
//   node bench/editor/page_updates_bench.mjs --document FILE.html [--short] [--browser PROGRAM]
//
// Targets: a frame under 2 ms, a table under 20 ms.
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const require = createRequire(resolve('editor/package.json'));
const args = { browser: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; i++) {
  const name = process.argv[i].replace(/^--/, '');
  if (name === 'short') args.short = true;
  else args[name] = process.argv[++i];
}
if (!args.document || !existsSync(args.document) || !existsSync(args.browser)) {
  console.error('usage: node bench/editor/page_updates_bench.mjs --document FILE.html [--short] [--browser PROGRAM]');
  console.error('(run from the repository; the document and Chromium must exist)');
  process.exit(2);
}
const { chromium } = require('playwright-core');
const runs = args.short ? 20 : 100;

const browser = await chromium.launch({ executablePath: args.browser, args: ['--headless', '--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 800, height: 656 } });
  await page.addInitScript(() => {
    window.__OSTRILON_TEST__ = true;
    window.IPlugSendMsg = () => {};
  });
  await page.goto(pathToFileURL(resolve(args.document)).href);
  const figures = await page.evaluate((count) => {
    const encode = (value) => btoa(String.fromCharCode(...new TextEncoder().encode(JSON.stringify(value))));
    const model = window.__ostrilonModel;
    const median = (times) => {
      const sorted = [...times].sort((a, b) => a - b);
      return (sorted[(sorted.length - 1) >> 1] + sorted[sorted.length >> 1]) / 2;
    };
    const measure = (prepare, apply) => {
      const times = [];
      for (let i = 0; i < count; i++) {
        const input = prepare(i);
        const start = performance.now();
        apply(input);
        model.renderNow();
        times.push(performance.now() - start);
      }
      return median(times);
    };
    // The plug-in's table: every parameter with its range and a value.
    const table = (i) => {
      const params = [];
      for (let id = 0; id < 354; id++) {
        const m = model.meta(id);
        params.push({ id, name: `Parameter ${id}`, min: m.min, max: m.max, step: m.step, default: m.default,
          value: i % 2 === 0 ? m.default : m.min });
      }
      return encode({ id: 'params', params });
    };
    const first = table(0);
    SAMFD(-1, first.length + 1, first);

    // Every lane on, playing, and at a new step in each frame.
    for (let lane = 0; lane < 16; lane++) SPVFD(lane * 12 + 11, 1);
    model.renderNow();
    const frame = (i) => encode({
      id: 'sequencer', playing: true, tempo: 120,
      lanes: [...Array(16).keys()].map((lane) => ({
        steps: 16, mask: 0x9249, accents: 0x0101, current: (i + lane) % 16, playing: true,
      })),
    });
    return {
      frame: measure(frame, (text) => SAMFD(-1, text.length + 1, text)),
      table: measure(table, (text) => SAMFD(-1, text.length + 1, text)),
      values: measure((i) => i, (i) => {
        for (let id = 0; id < 354; id++) SPVFD(id, (i % 2) * 0.5);
      }),
    };
  }, runs);
  console.log(`Editor page, median of ${runs} runs:`);
  console.log(`  one sequencer frame, 16 playing lanes: ${figures.frame.toFixed(3)} ms (target < 2 ms)`);
  console.log(`  parameter table of 354 values:         ${figures.table.toFixed(3)} ms (target < 20 ms)`);
  console.log(`  354 single values (SPVFD):             ${figures.values.toFixed(3)} ms`);
} finally {
  await browser.close();
}
