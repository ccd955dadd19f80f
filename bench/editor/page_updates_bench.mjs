// The editor page's cost of what the plug-in sends it most, measured on the
// plug-in's own page calls: the plug-in runs in the relay host with all 16
// lanes on and the host playing, and the page calls it sends are recorded,
// then evaluated again in the page, each timed from the call to the end of the
// render it causes:
//   - one sequencer frame of 16 playing lanes (sent 20 times a second; 100
//     successive frames of the playing host, so the playing steps move);
//   - the parameter table of 354 values (sent at every opening);
//   - the 354 single values that follow it.
// Each figure is the median of its runs, in ms. Targets: a frame under 2 ms, a
// table under 20 ms.
//
//   node bench/editor/page_updates_bench.mjs [--short]
//
// The host and Chromium are found as the browser suite finds them (the plain
// build's ostrilon-host, or OSTRILON_HOST; OSTRILON_CHROMIUM).
import { startEditor } from '../../editor/tests/browser/harness/editor_relay.mjs';

const runs = process.argv.includes('--short') ? 20 : 100;

const editor = await startEditor();
try {
  await editor.context.addInitScript(() => {
    window.__OSTRILON_TEST__ = true;
  });
  const page = await editor.open();
  const scripts = () => editor.records('evaluate').map((event) => event.script);
  const openingCalls = scripts();
  const table = openingCalls.filter((s) => s.startsWith('SAMFD(-1,')).find((s) => {
    const data = JSON.parse(Buffer.from(/"([^"]*)"\)$/.exec(s)[1], 'base64').toString('utf8'));
    return data.id === 'params' && 'value' in data.params[0];
  });
  const values = openingCalls.filter((s) => s.startsWith('SPVFD(')).slice(-354);

  for (let lane = 1; lane < 16; lane++) await editor.setParam({ id: lane * 12 + 11, plain: 1 });
  await editor.transport({ playing: true, tempo: 120, position: 0 });
  editor.clearRecords();
  for (let i = 0; i < runs; i++) {
    await editor.render({ samples: 2400 }); // 50 ms at 48 kHz
    await editor.tick(1);
  }
  const frames = scripts().filter((s) => s.startsWith('SAMFD(-1,') &&
    JSON.parse(Buffer.from(/"([^"]*)"\)$/.exec(s)[1], 'base64').toString('utf8')).id === 'sequencer');
  if (frames.length < runs || !table || values.length !== 354) throw new Error('the plug-in did not send what is measured');

  const figures = await page.evaluate(({ frames, table, values, runs }) => {
    const model = window.__ostrilonModel;
    const evaluate = (script) => (0, eval)(script); // eslint-disable-line no-eval
    const median = (times) => {
      const sorted = [...times].sort((a, b) => a - b);
      return (sorted[(sorted.length - 1) >> 1] + sorted[sorted.length >> 1]) / 2;
    };
    // The page's clock counts in steps of 0.1 ms, so a frame is timed ten
    // frames at a time (ten successive ones, each rendered) and the run's
    // figure is a tenth of that.
    const measure = (apply, batch = 1) => {
      const times = [];
      for (let i = 0; i < runs; i++) {
        const start = performance.now();
        for (let k = 0; k < batch; k++) {
          apply(i * batch + k);
          model.renderNow();
        }
        times.push((performance.now() - start) / batch);
      }
      return median(times);
    };
    return {
      frame: measure((i) => evaluate(frames[i % frames.length]), 10),
      table: measure(() => evaluate(table)),
      values: measure(() => values.forEach(evaluate)),
      playing: frames.filter((f) => JSON.parse(IPlugDecodeText(/"([^"]*)"\)$/.exec(f)[1])).lanes
        .every((lane) => lane.playing)).length,
    };
  }, { frames: frames.slice(0, runs), table, values, runs });
  console.log(`Editor page, median of ${runs} runs (${figures.playing} frames with all 16 lanes playing):`);
  console.log(`  one sequencer frame, 16 playing lanes: ${figures.frame.toFixed(3)} ms (target < 2 ms)`);
  console.log(`  parameter table of 354 values:         ${figures.table.toFixed(3)} ms (target < 20 ms)`);
  console.log(`  354 single values (SPVFD):             ${figures.values.toFixed(3)} ms`);
} finally {
  await editor.stop();
}
