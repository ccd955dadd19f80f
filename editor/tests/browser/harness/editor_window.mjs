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

const args = process.argv.slice(2);
const options = { tempo: 120, loop: [0, 16], scale: 1.0, headless: null };
for (let i = 0; i < args.length; i++) {
  const name = args[i];
  const value = args[++i];
  if (value === undefined) {
    console.error(`${name} needs a value`);
    process.exit(2);
  }
  if (name === '--tempo') options.tempo = Number(value);
  else if (name === '--loop') options.loop = value.split(',').map(Number);
  else if (name === '--scale') options.scale = Number(value);
  else if (name === '--headless') options.headless = Number(value);
  else {
    console.error(`unknown option ${name}`);
    process.exit(2);
  }
}
const numbers = [options.tempo, options.scale, ...options.loop];
if (numbers.some((n) => !Number.isFinite(n)) || options.loop.length !== 2 || options.loop[1] <= options.loop[0]) {
  console.error('--tempo and --scale take numbers, --loop START,END with END after START');
  process.exit(2);
}
const headless = options.headless !== null;
if (!headless && !process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
  console.error('No display: the editor window needs an X or Wayland session.');
  process.exit(1);
}

const editor = await startEditor({
  realTime: true,
  play: true,
  tempo: options.tempo,
  loop: options.loop,
  scale: options.scale,
  headless,
  appWindow: !headless,
  dataHome: 'user',
  allowPageErrors: true,
});
let ending = false;
const end = async (code) => {
  if (ending) return;
  ending = true;
  for (const error of editor.pageErrors) console.error(`page error: ${error}`);
  await editor.stop({ quiet: true });
  process.exit(code);
};
editor.context.on('close', () => end(0));
process.on('SIGINT', () => end(0));
process.on('SIGTERM', () => end(0));

const page = await editor.open();
page.on('close', () => end(0));
const [width, height, title] = await page.evaluate(() => [innerWidth, innerHeight, document.title]);
console.log(`${title} is open (${width} × ${height}): ${options.tempo} BPM, looping quarter notes ` +
  `${options.loop[0]} to ${options.loop[1]}. Close its window to end.`);
if (headless) {
  setTimeout(async () => {
    const status = await page.evaluate(() => document.title);
    console.log(`ran ${options.headless} s headless; the page's title: ${status}`);
    await end(0);
  }, options.headless * 1000);
}
