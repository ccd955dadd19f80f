// Chromium (or its headless shell) with a folder of its own. The browser
// keeps its profile where it is told, but takes the folders of its
// configuration, caches and crash reports (and GTK those of its settings
// cache and recent files) from the environment, that is from the user's
// home, whatever profile it has: the profile and all of those go into one
// folder, ostrilon-chromium-XXXXXX in the temporary folder, which close()
// removes once the browser has ended. What the browser itself puts in the
// temporary folder it removes when it shuts down (close() lets it), except
// the socket folder a killed one leaves, which close() removes as well.
//
//   const started = await startBrowser({ program, persistent: true, ...options });
//   started.context     the persistent context (persistent: true), or
//   started.browser     the browser (persistent: false: a new context per page)
//   const problem = await started.close();   // null, or why the folder stayed
//
// options are Playwright's launch options (args, headless, viewport, ...);
// signals: false leaves SIGINT, SIGTERM and SIGHUP to the program (Playwright's
// own handlers end it with status 130 before the folder is removed).
//
// close() never throws. It asks the browser to quit, then waits until every
// process the browser started has ended, and only then removes the folder:
// the browser's pipe closes while its processes are still shutting down and
// writing into the profile, and a removal that runs meanwhile meets folders
// that fill again (ENOTEMPTY). The browser's processes are its process group
// (Playwright starts the browser as a group leader; zygotes, renderers and
// services stay in the group) and the processes that left the group but carry
// this folder in their environment (the crash handler starts a session of its
// own). A removal that still meets a busy folder is retried.
import { chromium } from 'playwright-core';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';

// How long the browser has to end on its own once asked to quit, before its
// processes are killed. Chromium ends in well under a second; the limit only
// keeps a hung process from holding the program forever.
const QUIT_GRACE_MS = 15000;

export async function startBrowser({ program, persistent = false, signals = true, env = process.env, ...options }) {
  const folder = mkdtempSync(join(tmpdir(), 'ostrilon-chromium-'));
  const places = { config: 'XDG_CONFIG_HOME', cache: 'XDG_CACHE_HOME', data: 'XDG_DATA_HOME', state: 'XDG_STATE_HOME' };
  const browserEnv = { ...env };
  for (const [name, variable] of Object.entries(places)) {
    mkdirSync(join(folder, name));
    browserEnv[variable] = join(folder, name);
  }
  // Playwright's own folder for downloads and traces, which it would make
  // in the temporary folder and remove only after the browser has ended.
  mkdirSync(join(folder, 'artifacts'));
  const launchOptions = { ...options, executablePath: program, env: browserEnv, artifactsDir: join(folder, 'artifacts') };
  if (!signals) Object.assign(launchOptions, { handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false });
  const started = new StartedBrowser(folder);
  try {
    if (persistent) {
      mkdirSync(join(folder, 'profile'));
      started.context = await chromium.launchPersistentContext(join(folder, 'profile'), launchOptions);
    } else {
      started.browser = await chromium.launch(launchOptions);
    }
  } catch (error) {
    await started.close();
    throw error;
  }
  // Playwright's own close, kept before a caller puts close() in its place.
  const launched = started.context ?? started.browser;
  started.quit = launched.close.bind(launched);
  started.findProcesses();
  return started;
}

class StartedBrowser {
  constructor(folder) {
    this.folder = folder;
    this.context = null;
    this.browser = null;
    this.groups = new Set();
    this.ownProfile = null;
    this.closing = null;
    this.quit = async () => {};
  }

  // The browser this program launched: a child of this process with the
  // folder in its environment, leader of its own process group.
  findProcesses() {
    for (const row of processTable()) {
      if (row.ppid !== process.pid || !carriesFolder(row.pid, this.folder)) continue;
      this.groups.add(row.group);
      // Playwright's own profile for a browser launched without one; it
      // removes it when the browser's first process has ended, which may be
      // before the others have.
      const profile = commandLine(row.pid).find((arg) => arg.startsWith('--user-data-dir='))?.slice(16);
      if (profile && profile.startsWith(join(tmpdir(), 'playwright_chromiumdev_profile-'))) this.ownProfile = profile;
    }
  }

  // The browser's processes that have not ended (a zombie has).
  processes() {
    return processTable().filter((row) => row.state !== 'Z' && row.state !== 'X' &&
      (this.groups.has(row.group) || carriesFolder(row.pid, this.folder)));
  }

  close() {
    this.closing ??= this.end();
    return this.closing;
  }

  async end() {
    await this.quit().catch(() => {});
    const asked = Date.now();
    for (let pause = 5; ; pause = Math.min(pause * 2, 50)) {
      const left = this.processes();
      if (left.length === 0) break;
      if (Date.now() - asked > QUIT_GRACE_MS) {
        for (const group of this.groups) signal(-group);
        for (const row of left) signal(row.pid);
      }
      await new Promise((resolve) => setTimeout(resolve, pause));
    }
    // The full browser keeps the socket that makes it the only browser of its
    // profile in a folder of its own in the temporary folder, linked from the
    // profile; it removes it when it shuts down, but not when it was killed.
    const profiles = [this.ownProfile, this.context ? join(this.folder, 'profile') : null].filter(Boolean);
    const sockets = profiles.map(singletonFolder).filter(Boolean);
    const problems = [...sockets, this.ownProfile, this.folder].filter(Boolean).map(removeFolder).filter(Boolean);
    return problems.length ? problems.join('; ') : null;
  }
}

function signal(pid) {
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // ended meanwhile
  }
}

// Nothing writes into the folder any more; the retries are for a file
// system that reports a folder busy for a moment after its last user ended.
function removeFolder(path) {
  try {
    rmSync(path, { recursive: true, force: true, maxRetries: 20, retryDelay: 50 });
    return null;
  } catch (error) {
    return `the browser's folder ${path} could not be removed (${error.code || error.message})`;
  }
}

// The folder the profile's SingletonSocket link points into, if it is one
// the browser made in the temporary folder.
function singletonFolder(profile) {
  try {
    const folder = dirname(readlinkSync(join(profile, 'SingletonSocket')));
    return dirname(folder) === tmpdir() && /^org\.chromium\.Chromium\.\w+$/.test(basename(folder)) ? folder : null;
  } catch {
    return null; // no link: removed at shutdown, or never made
  }
}

// Every process: its id, state, parent and process group.
export function processTable() {
  const rows = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      rows.push({ pid: Number(entry), state: fields[0], ppid: Number(fields[1]), group: Number(fields[2]) });
    } catch {
      // ended meanwhile
    }
  }
  return rows;
}

// Whether the process's environment names a path inside folder.
export function carriesFolder(pid, folder) {
  try {
    return readFileSync(`/proc/${pid}/environ`, 'utf8').includes(`=${folder}/`);
  } catch {
    return false; // ended, or another user's
  }
}

// The process's command line, empty once it has ended.
export function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
  } catch {
    return [];
  }
}
