// Opens and closes the editor RUNS times in a row, each time in a session of
// its own, and after each one prints what was left behind as a JSON line:
// {"home": [...], "temporary": [...], "running": [...]}, the files in HOME and
// in the temporary folder, and the processes other than this one that carry
// the folder named by --scratch in their environment (the relay, the browser
// and every process the browser started do). editor_window.test.mjs runs it
// with an empty home and temporary folder.
//
//   node open_close_runs.mjs --scratch FOLDER --runs N window|headless-shell|recording-page
//
// window: the application window scripts/editor.sh shows (a display is
// needed), closed as a person closes it: the browser ends, and the session
// stops once the browser's pipe has closed. headless-shell: the browser
// suite's sessions, whose editor the host closes before the session stops.
// recording-page: the built document in the browser the recording-page tests
// launch (with Playwright's own profile), closed as they close it.
import { readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { startEditor } from './harness/editor_relay.mjs';
import { launchBrowser, openRecordingPage } from '../support/recording_page.mjs';

const [, , , scratch, , runsText, kind] = process.argv;
const runs = Number(runsText);
const window = kind === 'window';

// This process's children and the processes that carry the scratch folder
// in their environment.
function processes() {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (state === 'Z') continue; // ended
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      const carries = readFileSync(`/proc/${entry}/environ`, 'utf8').includes(`=${scratch}/`);
      found.push({ pid: Number(entry), parent: Number(parent), command, carries });
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

for (let run = 1; run <= runs; run++) {
  if (kind === 'recording-page') {
    const browser = await launchBrowser();
    await openRecordingPage(browser);
    await browser.close();
  } else {
    await openAndClose();
  }
  console.log(JSON.stringify({
    home: readdirSync(process.env.HOME, { recursive: true }),
    temporary: readdirSync(tmpdir(), { recursive: true }),
    running: processes().filter((p) => p.carries).map((p) => p.command.slice(0, 2).join(' ')),
  }));
}

async function openAndClose() {
  const editor = window
    ? await startEditor({ headless: false, appWindow: true, dataHome: 'user' })
    : await startEditor({ browser: 'headless-shell' });
  await editor.open();
  if (window) {
    const closed = new Promise((resolve) => editor.context.once('close', resolve));
    for (const browser of processes().filter((p) => p.parent === process.pid &&
      p.command.some((arg) => arg.startsWith('--user-data-dir=')))) {
      process.kill(browser.pid, 'SIGTERM');
    }
    await closed;
  } else {
    await editor.close();
  }
  await editor.stop();
}
