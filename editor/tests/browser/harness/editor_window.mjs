// The editor for a person: the relay host plays the transport in real time
// and the editor appears in a Chromium application window of its own size,
// titled with the product's name, with nothing of the browser around it.
// Closing the window ends the relay and the browser.
//
//   node editor_window.mjs [--tempo BPM] [--loop START,END] [--scale S] [--headless SECONDS]
//
// --headless runs without a window for the given time (a check that the
// launcher works on a machine without a display).
import { startEditor } from './editor_relay.mjs';

// scripts/editor.sh checks its options before it builds anything; the same
// checks here keep a direct run to one line per mistake as well.
const fail = (message) => {
  console.error(`editor_window: ${message}`);
  process.exit(2);
};
const ranges = { '--tempo': [3.57628, 1000], '--scale': [0.5, 4], '--headless': [0, 3600] };
const number = (name, text, [min, max]) => {
  const value = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(text) ? Number(text) : NaN;
  if (Number.isNaN(value)) fail(`${name}: '${text}' is not a number`);
  if (value < min || value > max) fail(`${name}: must be from ${min} to ${max}, got ${text}`);
  return value;
};
const args = process.argv.slice(2);
const options = { tempo: 120, loop: [0, 16], scale: 1.0, headless: null };
for (let i = 0; i < args.length; i++) {
  const name = args[i];
  if (!['--tempo', '--loop', '--scale', '--headless'].includes(name)) fail(`unknown option '${name}'`);
  const value = args[++i];
  if (value === undefined) fail(`${name}: missing value`);
  if (name === '--loop') {
    const ends = value.split(',');
    if (ends.length !== 2) fail(`--loop: expects START,END in quarter notes, got '${value}'`);
    options.loop = ends.map((end) => number(name, end, [-1e6, 1e6]));
    if (options.loop[1] <= options.loop[0]) fail(`--loop: END must come after START, got ${value}`);
  } else {
    options[name.slice(2)] = number(name, value, ranges[name]);
  }
}
const headless = options.headless !== null;
if (!headless && !process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
  console.error('No display: the editor window needs an X or Wayland session.');
  process.exit(1);
}

let editor;
try {
  editor = await startEditor({
    realTime: true,
    play: true,
    tempo: options.tempo,
    loop: options.loop,
    scale: options.scale,
    headless,
    appWindow: !headless,
    dataHome: 'user',
    allowPageErrors: true,
    signals: false,
  });
} catch (error) {
  console.error(`The editor could not open: ${String(error.message || error).split('\n')[0]}`);
  process.exit(1);
}
// Closing the window, an interrupt or a terminal that goes away all end the
// session the same way: the relay quits, the browser's processes end, its
// folder is removed; what could not be cleaned up is one line, never a stack
// trace, and the status stays 0.
let ending = null;
const end = (code) => {
  ending ??= (async () => {
    for (const error of editor.pageErrors) console.error(`page error: ${error}`);
    try {
      await editor.stop({ quiet: true });
    } catch (error) {
      console.error(`editor_window: ${String(error.message || error).split('\n')[0]}`);
    }
    if (editor.cleanupProblems.length) console.error(`editor_window: ${editor.cleanupProblems.join('; ')}`);
    process.exit(code);
  })();
  return ending;
};
editor.context.on('close', () => end(0));
for (const name of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(name, () => end(0));

let page;
try {
  page = await editor.open();
} catch (error) {
  // The window closed (or the relay ended) while the editor was opening.
  if (!ending) console.error(`The editor could not open: ${String(error.message || error).split('\n')[0]}`);
  await end(ending ? 0 : 1);
}
page.on('close', () => end(0));
let described;
try {
  described = await page.evaluate(() => [innerWidth, innerHeight, document.title]);
} catch {
  await end(0); // closed as it opened
}
const [width, height, title] = described;
console.log(`${title} is open (${width} × ${height}, drawn at scale ${options.scale}): ${options.tempo} BPM, ` +
  `looping quarter notes ${options.loop[0]} to ${options.loop[1]}. Close its window to end.`);
if (headless) {
  setTimeout(async () => {
    const status = await page.evaluate(() => document.title).catch(() => 'closed');
    console.log(`ran ${options.headless} s headless; the page's title: ${status}`);
    await end(0);
  }, options.headless * 1000);
}
