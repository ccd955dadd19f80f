// The editor page's main-thread cost of what the plug-in sends it most,
// measured with Chromium's own performance metrics (the DevTools protocol's
// Performance.getMetrics): script, style recalculation and layout, and the
// whole main-thread task time, which adds paint and the rest of each frame's
// work. The plug-in runs in the relay host with all 16 lanes on and the host
// playing; its page calls are recorded, then sent again to the page at the
// plug-in's own pace and drawn by the browser as it draws them for the user:
//   - sequencer frames in which every lane's playhead moves (Rate 64 at
//     150 BPM: two steps in every 50 ms frame), 20 a second;
//   - idle sequencer frames, in which no playhead moves (Rate 1 at 20 BPM:
//     one step lasts longer than all the frames), 20 a second;
//   - the parameter table of 354 values (sent at every opening);
//   - the 354 single values that follow it.
// 100 frames of each kind (40 with --short). Each figure is the page's
// main-thread time per update, in ms: the metrics' difference across all the
// updates of a kind (each one drawn before the next), divided by their
// number; the median of three such rounds (one with --short). The main
// thread's CPU time is printed beside it: on a busy machine the task time also
// counts the time the thread waited for a core.
// Beside the frames, measured the same way in the same run: a bare page, in
// the same browser program started the same way, whose one box changes colour
// at every update (beside the moving frames: the browser's own cost of
// drawing a changed frame on this machine), and the same page whose update
// changes nothing (beside the idle frames).
// Targets: a frame with every playhead moving at most the bare page's frame
// plus 1 ms of main-thread time; a table under 20 ms.
//
//   node bench/editor/page_updates_bench.mjs [--short] [--browser chromium]
//   taskset -c 0,1 node bench/editor/page_updates_bench.mjs    (two cores)
//
// The browser is Debian's chromium-headless-shell (the browser's engine
// without windows of its own, as a web view embeds it), or with --browser
// chromium the full browser. The host and the browsers are found as the
// browser suite finds them (the plain build's ostrilon-host, or
// OSTRILON_HOST; OSTRILON_HEADLESS_SHELL; OSTRILON_CHROMIUM).
import os from 'node:os';
import { startBrowser } from '../../editor/tests/browser/harness/browser_folder.mjs';
import { startEditor } from '../../editor/tests/browser/harness/editor_relay.mjs';
import { benchmarkBrowser, chromiumPath, headlessShellPath } from '../../editor/tests/browser/harness/paths.mjs';

const short = process.argv.includes('--short');
const frameCount = short ? 40 : 100;
const tableRuns = short ? 5 : 20;
const browser = benchmarkBrowser(process.argv);

// The page-side sender of the updates: each update a list of scripts, sent
// `period` ms apart; resolves once the last one has been drawn (the frame
// after the one that drew it has begun).
const installSender = () => {
  window.__sendUpdates = (updates, period) => new Promise((resolve) => {
    let next = 0;
    const drawn = () => requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
    const send = () => {
      for (const script of updates[next++]) (0, eval)(script); // eslint-disable-line no-eval
      if (next === updates.length) drawn();
      else setTimeout(send, period);
    };
    send();
  });
};

// The page's main-thread cost of `updates`, per update, from Chromium's own
// metrics (cdp: a DevTools protocol session of the page).
async function measure(page, cdp, updates, period) {
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
    .map(({ name, value }) => [name, value]));
  const before = await metrics();
  await page.evaluate(([u, p]) => window.__sendUpdates(u, p), [updates, period]);
  const after = await metrics();
  const per = (name, unit = 1000) => ((after[name] - before[name]) * unit) / updates.length;
  return {
    script: per('ScriptDuration'), style: per('RecalcStyleDuration'), layout: per('LayoutDuration'),
    task: per('TaskDuration') - per('DevToolsCommandDuration'), cpu: per('ThreadTime'),
    layouts: per('LayoutCount', 1), styles: per('RecalcStyleCount', 1),
  };
}

// Where the main thread's time goes in one more round of `updates`, from a
// trace of the page (Chromium's timeline events on the renderer's main
// thread): the time per update of each kind of work, the largest first, and
// all tasks together. Tracing costs time of its own; the figures show the
// shares, the rounds above the cost.
async function traceRound(page, cdp, updates, period) {
  const events = [];
  const collect = (chunk) => events.push(...chunk.value);
  cdp.on('Tracing.dataCollected', collect);
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { transferMode: 'ReportEvents',
    traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] } });
  await page.evaluate(([u, p]) => window.__sendUpdates(u, p), [updates, period]);
  await cdp.send('Tracing.end');
  await complete;
  cdp.off('Tracing.dataCollected', collect);
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const sums = new Map();
  for (const e of events) {
    if (!main || e.pid !== main.pid || e.tid !== main.tid || e.ph !== 'X' || !e.dur) continue;
    sums.set(e.name, (sums.get(e.name) || 0) + e.dur / 1000 / updates.length);
  }
  const tasks = sums.get('RunTask') || 0;
  sums.delete('RunTask');
  const kinds = [...sums].sort((a, b) => b[1] - a[1]).slice(0, 8);
  return `all tasks ${tasks.toFixed(3)} ms: ${kinds.map(([name, ms]) => `${name} ${ms.toFixed(3)}`).join(', ')}`;
}

// The frames are sent in this many rounds (one with --short); the round with
// the median main-thread time is the figure, so that one round disturbed by
// the machine does not make it.
const rounds = short ? 1 : 3;

async function medianRound(run) {
  const results = [];
  for (let i = 0; i < rounds; i++) results.push(await run());
  results.sort((a, b) => a.task - b.task);
  return results[results.length >> 1];
}

// A page of one box in a browser started as the editor's is: its frame cost
// when the box changes colour at every update, and when an update changes
// nothing.
async function bareFrames(count) {
  const started = await startBrowser({ program: browser === 'chromium' ? chromiumPath() : headlessShellPath(),
    headless: true, args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--headless'] });
  const bare = started.browser;
  try {
    const page = await bare.newPage({ viewport: { width: 800, height: 656 } });
    await page.setContent('<style>#box { width: 20px; height: 20px; } #box.on { background: #fc4; }</style><div id="box"></div>');
    await page.evaluate(installSender);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const changing = Array.from({ length: count }, () => ["document.getElementById('box').classList.toggle('on')"]);
    const unchanging = Array.from({ length: count }, () => ["document.getElementById('box').classList.add('on')"]);
    await measure(page, cdp, changing, 50);
    const changed = await medianRound(() => measure(page, cdp, changing, 50));
    const still = await medianRound(() => measure(page, cdp, unchanging, 50));
    changed.trace = await traceRound(page, cdp, changing, 50);
    return { changed, still };
  } finally {
    const problem = await started.close();
    if (problem) console.error(problem);
  }
}

const decode = (script) => JSON.parse(Buffer.from(/"([^"]*)"\)$/.exec(script)[1], 'base64').toString('utf8'));

// The sequencer frames the plug-in sends while the host plays, one per editor
// timer period (50 ms, 2400 samples at 48 kHz), at this tempo and lane rate.
async function recordFrames(editor, tempo, rate) {
  for (let lane = 0; lane < 16; lane++) await editor.setParam({ id: lane * 12 + 5, plain: rate });
  await editor.transport({ playing: true, tempo, position: 0 });
  await editor.render({ samples: 2400 });
  await editor.tick(1);
  editor.clearRecords();
  for (let i = 0; i < frameCount; i++) {
    await editor.render({ samples: 2400 });
    await editor.tick(1);
  }
  await editor.transport({ playing: false });
  return editor.records('evaluate').map((event) => event.script)
    .filter((s) => s.startsWith('SAMFD(-1,') && decode(s).id === 'sequencer').slice(0, frameCount);
}

// How many frames move every lane's playhead, and how many move none, each
// against the frame before it (the first against the last one of the list,
// as the rounds send the list again and again).
function movement(frames) {
  const currents = frames.map((f) => decode(f).lanes.map((lane) => lane.current));
  let all = 0;
  let none = 0;
  currents.forEach((lanes, i) => {
    const before = currents[(i + currents.length - 1) % currents.length];
    const moved = lanes.filter((current, l) => current !== before[l]).length;
    all += moved === lanes.length ? 1 : 0;
    none += moved === 0 ? 1 : 0;
  });
  return { all, none, playing: frames.filter((f) => decode(f).lanes.every((lane) => lane.playing)).length };
}

const editor = await startEditor({ browser });
let stopped = false;
try {
  const page = await editor.open();
  const scripts = () => editor.records('evaluate').map((event) => event.script);
  const openingCalls = scripts();
  const table = openingCalls.filter((s) => s.startsWith('SAMFD(-1,'))
    .find((s) => { const data = decode(s); return data.id === 'params' && 'value' in data.params[0]; });
  const values = openingCalls.filter((s) => s.startsWith('SPVFD(')).slice(-354);

  for (let lane = 1; lane < 16; lane++) await editor.setParam({ id: lane * 12 + 11, plain: 1 });
  const moving = await recordFrames(editor, 150, 64);
  const idle = await recordFrames(editor, 20, 1);
  // Each list is sent once unmeasured first, so the idle frames' one step is
  // already on the page when they are measured.
  const [movingCount, idleCount] = [movement(moving), movement(idle)];
  if (moving.length < frameCount || idle.length < frameCount || !table || values.length !== 354 ||
      movingCount.all !== frameCount || idleCount.none !== frameCount || movingCount.playing !== frameCount) {
    throw new Error(`the plug-in did not send what is measured (${moving.length} moving frames, ${movingCount.all} ` +
      `moving every playhead; ${idle.length} idle frames, ${idleCount.none} moving none)`);
  }

  await page.evaluate(installSender);
  const cdp = await editor.context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const asUpdates = (frames) => frames.map((f) => [f]);
  await measure(page, cdp, asUpdates(moving), 50);
  const movingFigure = await medianRound(() => measure(page, cdp, asUpdates(moving), 50));
  movingFigure.trace = await traceRound(page, cdp, asUpdates(moving), 50);
  await measure(page, cdp, asUpdates(idle), 50);
  const idleFigure = await medianRound(() => measure(page, cdp, asUpdates(idle), 50));
  const tableFigure = await measure(page, cdp, Array.from({ length: tableRuns }, () => [table]), 50);
  const valuesFigure = await measure(page, cdp, Array.from({ length: tableRuns }, () => values), 50);
  await editor.stop();
  stopped = true;
  const bare = await bareFrames(frameCount);

  const ms = (v) => `${v.toFixed(3)} ms`;
  const line = (name, f, target) => {
    console.log(`  ${name}: main thread ${ms(f.task)} (CPU ${ms(f.cpu)})${target}`);
    console.log(`      script ${ms(f.script)}, style ${ms(f.style)}, layout ${ms(f.layout)}, ` +
      `paint and the rest ${ms(Math.max(0, f.task - f.script - f.style - f.layout))}; ` +
      `${f.layouts.toFixed(2)} layouts, ${f.styles.toFixed(2)} style recalculations`);
    if (f.trace) console.log(`      traced: ${f.trace}`);
  };
  const load = os.loadavg().map((v) => v.toFixed(1)).join(' ');
  console.log(`Editor page in ${browser}, per update (${frameCount} frames of each kind at 20 a second, all 16 lanes ` +
    `playing; ${tableRuns} runs of the others; load average ${load} on ${os.cpus().length} cores):`);
  // On a busy machine the task time counts waits for a core too; the CPU
  // time's difference is printed beside it.
  const over = movingFigure.task - bare.changed.task;
  const overCpu = movingFigure.cpu - bare.changed.cpu;
  const signed = (v) => `${v >= 0 ? '+' : ''}${ms(v)}`;
  line('frame, every playhead moving         ', movingFigure, ` (target: bare page + 1 ms; ${signed(over)}, ` +
    `${over <= 1 ? 'met' : 'not met'}; CPU ${signed(overCpu)})`);
  line('  bare page, its box changing        ', bare.changed, '');
  line('idle frame, no playhead moving       ', idleFigure, ` (${ms(idleFigure.task - bare.still.task)} over the bare page)`);
  line('  bare page, nothing changing        ', bare.still, '');
  line('parameter table of 354 values        ', tableFigure, ' (target < 20 ms)');
  line('354 single values (SPVFD)            ', valuesFigure, '');
} finally {
  if (!stopped) await editor.stop();
}
