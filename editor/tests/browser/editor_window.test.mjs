// The window scripts/editor.sh opens, as a person sees it: on a virtual X
// display, a screenshot of the whole screen shows the editor alone, at its
// size, with nothing of the browser around it (no tab strip, no address bar,
// no warning bar). When the browser goes, the relay goes with it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { carriesFolder, commandLine, processTable } from './harness/browser_folder.mjs';
import { hostPath, repositoryRoot, screenshotFolder } from './harness/paths.mjs';
import { readXvfbScreen, windowBounds, writePng } from './harness/screen_capture.mjs';

// A virtual display of its own; its screen is the file Xvfb_screen0 in fbdir.
async function startXvfb(fbdir) {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-fbdir', fbdir, '-br', '-nolisten',
    'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let log = '';
  xvfb.stderr.on('data', (chunk) => { log += chunk; });
  const display = await new Promise((resolve, reject) => {
    xvfb.on('error', (error) => reject(new Error(`Xvfb did not start (scripts/setup.sh installs xvfb): ${error}`)));
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${log}`)));
    xvfb.stdio[3].on('data', (chunk) => resolve(`:${String(chunk).trim()}`));
  });
  return { xvfb, display };
}

// The processes whose parent is pid.
function childrenOf(pid) {
  return processTable().filter((row) => row.ppid === pid)
    .map((row) => ({ pid: row.pid, command: commandLine(row.pid) })).filter((child) => child.command.length > 0);
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// The processes that carry folder in their environment: the launcher, its
// relay, the browser and every process the browser started do.
function processesCarrying(folder) {
  return processTable().filter((row) => row.state !== 'Z' && carriesFolder(row.pid, folder))
    .map((row) => commandLine(row.pid).slice(0, 2).join(' ')).filter(Boolean);
}

// A scratch folder with a display's screen folder, and an empty home,
// temporary and data folder for the programs a test starts.
function scratchFolders() {
  const scratch = mkdtempSync(join(tmpdir(), 'ostrilon-editor-window-'));
  const folders = { scratch, fbdir: join(scratch, 'screen'), home: join(scratch, 'home'), temporary: join(scratch, 'tmp') };
  for (const folder of [folders.fbdir, folders.home, folders.temporary]) mkdirSync(folder);
  folders.env = { ...process.env, OSTRILON_HOST: hostPath(), XDG_DATA_HOME: join(scratch, 'data'), HOME: folders.home,
    TMPDIR: folders.temporary, XDG_CONFIG_HOME: '', XDG_CACHE_HOME: '', WAYLAND_DISPLAY: '' };
  return folders;
}

// What the programs left behind: anything in the home folder or the
// temporary folder, or a process of theirs still running.
function leftBehind({ scratch, home, temporary }) {
  return { home: readdirSync(home, { recursive: true }), temporary: readdirSync(temporary, { recursive: true }),
    running: processesCarrying(scratch) };
}
const nothing = { home: [], temporary: [], running: [] };

// Runs the window script on a display of its own, with a home, temporary and
// data folder of its own; check(output, screen) looks at the open window;
// afterwards the browser is ended as closing its window ends it (or, with
// interrupt, the launcher and its relay are interrupted as from a terminal).
// Either way the launcher ends with status 0, says nothing more, and leaves
// nothing behind.
async function withWindow(args, check, { interrupt = false } = {}) {
  const folders = scratchFolders();
  const { xvfb, display } = await startXvfb(folders.fbdir);
  let window = null;
  try {
    // A process group of its own, as a terminal gives the command it runs.
    window = spawn(process.execPath, [join(repositoryRoot, 'editor/tests/browser/harness/editor_window.mjs'), ...args], {
      env: { ...folders.env, DISPLAY: display },
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    let output = '';
    window.stdout.on('data', (chunk) => { output += chunk; });
    window.stderr.on('data', (chunk) => { output += chunk; });
    const exited = new Promise((resolve) => window.on('close', (code) => resolve(code)));
    const opened = await Promise.race([
      new Promise((resolve) => {
        const poll = setInterval(() => {
          if (output.includes(' is open (')) {
            clearInterval(poll);
            resolve(true);
          }
        }, 50);
      }),
      exited.then(() => false),
    ]);
    assert.ok(opened, output);
    await check(output, readXvfbScreen(join(folders.fbdir, 'Xvfb_screen0')));

    // The browser ending (as it does when its only window is closed) ends the
    // launcher and the relay.
    const children = childrenOf(window.pid);
    const browser = children.find((child) => child.command.some((arg) => arg.startsWith('--user-data-dir=')));
    const relay = children.find((child) => child.command.includes('editor') && child.command[0].endsWith('ostrilon-host'));
    assert.ok(browser && relay, JSON.stringify(children.map((child) => child.command[0])));
    if (interrupt) {
      // Ctrl-C: the terminal signals the whole group at once, the launcher and
      // the relay alike (signalling them one by one could find the relay
      // already ended by the launcher).
      process.kill(-window.pid, 'SIGINT');
    } else {
      process.kill(browser.pid, 'SIGTERM');
    }
    assert.equal(await exited, 0, output);
    window = null;
    assert.ok(!alive(relay.pid), 'the relay ended with the window');
    assert.match(output, /^Vaskor Ostrilon is open \([^\n]*\n$/, 'one line, no stack trace, no word of anything left');
    // The browser's profile, crash reports and caches were its own and are
    // gone, and so are its processes: nothing is left in the user's home or
    // the temporary folder (the plug-in's own data folder is elsewhere here).
    assert.deepEqual(leftBehind(folders), nothing);
  } finally {
    if (window) {
      try {
        process.kill(-window.pid, 'SIGKILL');
      } catch {
        // The group has ended already.
      }
    }
    xvfb.kill();
    rmSync(folders.scratch, { recursive: true, force: true });
  }
}

test('the editor window is the editor alone, at its size, titled with the product\'s name', async () => {
  await withWindow([], (output, screen) => {
    assert.match(output, /^Vaskor Ostrilon is open \(800 × 656, drawn at scale 1\): 120 BPM, looping quarter notes 0 to 16\. /);
    // Whatever the browser adds around a page (a tab strip, an address bar, an
    // information bar) would make the window taller than the editor, and its
    // top would not be the editor's background. Without a window manager the
    // window has no frame either.
    mkdirSync(screenshotFolder(), { recursive: true });
    writePng(join(screenshotFolder(), 'editor-window.png'), screen);
    const bounds = windowBounds(screen, [0, 0, 0]);
    assert.ok(bounds, 'a window is on the screen');
    assert.deepEqual([bounds.width, bounds.height], [800, 656], JSON.stringify(bounds));
    const topLeft = ((bounds.top + 1) * screen.width + bounds.left + 1) * 3;
    assert.deepEqual([...screen.rgb.subarray(topLeft, topLeft + 3)], [0x11, 0x11, 0x11],
      'the dark theme\'s page background at the window\'s corner');
  });
});

test('--scale draws the whole editor that many times larger', async () => {
  await withWindow(['--scale', '1.5', '--tempo', '90', '--loop', '4,8'], (output, screen) => {
    assert.match(output, /^Vaskor Ostrilon is open \(800 × 656, drawn at scale 1\.5\): 90 BPM, looping quarter notes 4 to 8\. /);
    mkdirSync(screenshotFolder(), { recursive: true });
    writePng(join(screenshotFolder(), 'editor-window-scale-1.5.png'), screen);
    const bounds = windowBounds(screen, [0, 0, 0]);
    assert.ok(bounds, 'a window is on the screen');
    assert.deepEqual([bounds.width, bounds.height], [1200, 984], JSON.stringify(bounds));
  });
});

test('an interrupt from the terminal ends the editor window as closing it does', async () => {
  await withWindow([], () => {}, { interrupt: true });
});

// open_close_runs.mjs opens and closes the editor (20 times) in one program and
// reports after each session what it left behind; the session's stop() must
// have waited for every process of the browser and removed its folder.
async function openAndClose(kind, times = 20) {
  const folders = scratchFolders();
  const xvfb = kind === 'window' ? await startXvfb(folders.fbdir) : null;
  try {
    const runs = spawn(process.execPath, [join(repositoryRoot, 'editor/tests/browser/open_close_runs.mjs'),
      '--scratch', folders.scratch, '--runs', String(times), kind], {
      env: { ...folders.env, DISPLAY: xvfb ? xvfb.display : '' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    let errors = '';
    runs.stdout.on('data', (chunk) => { output += chunk; });
    runs.stderr.on('data', (chunk) => { errors += chunk; });
    const [code] = await once(runs, 'close');
    assert.equal(code, 0, errors);
    assert.equal(errors, '');
    assert.deepEqual(output.trim().split('\n').map((line) => JSON.parse(line)), Array(times).fill(nothing));
    assert.deepEqual(leftBehind(folders), nothing);
  } finally {
    xvfb?.xvfb.kill();
    rmSync(folders.scratch, { recursive: true, force: true });
  }
}

test('the editor window opens and closes 20 times in a row and leaves nothing behind', async () => {
  await openAndClose('window');
});

test('the editor in the headless shell opens and closes 20 times in a row and leaves nothing behind', async () => {
  await openAndClose('headless-shell');
});

test('the browser of the recording-page tests, launched with a profile of Playwright\'s, leaves nothing behind', async () => {
  await openAndClose('recording-page', 3);
});
