// Where the programs the browser suite drives are found at run time.
import { accessSync, constants } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repositoryRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..');

function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// A Debian program: the one named in `variable`, else the first `name` on
// PATH, else /usr/bin's. Missing is an error, never a reason to skip.
function debianProgram(name, variable, label) {
  const candidates = process.env[variable]
    ? [process.env[variable]]
    : [...(process.env.PATH || '').split(':').filter(Boolean).map((dir) => join(dir, name)), `/usr/bin/${name}`];
  const found = candidates.find(executable);
  if (!found) {
    throw new Error(`${label} is missing (looked for ${candidates.join(', ')}); install it with scripts/setup.sh ` +
      `or name it in ${variable}`);
  }
  return found;
}

// Debian's chromium.
export function chromiumPath() {
  return debianProgram('chromium', 'OSTRILON_CHROMIUM', 'Chromium');
}

// Debian's chromium-headless-shell: the browser's engine without the
// browser's own windows and toolbars, as a web view embeds it (the editor
// benchmarks run in it).
export function headlessShellPath() {
  return debianProgram('chromium-headless-shell', 'OSTRILON_HEADLESS_SHELL', 'chromium-headless-shell');
}

// The browser a benchmark runs the page in, from its command line: the
// headless shell, or the full browser with --browser chromium.
export function benchmarkBrowser(argv) {
  const at = argv.indexOf('--browser');
  const browser = at > 0 ? argv[at + 1] : 'headless-shell';
  if (browser !== 'headless-shell' && browser !== 'chromium') throw new Error('--browser: headless-shell or chromium');
  return browser;
}

// The headless host with its editor relay: OSTRILON_HOST, else the plain build's.
export function hostPath() {
  const path = process.env.OSTRILON_HOST || join(repositoryRoot, 'build/plain/host/ostrilon-host');
  if (!executable(path)) {
    throw new Error(`the headless host is missing at ${path}; build the target ostrilon-host or name it in OSTRILON_HOST`);
  }
  return path;
}

// Where screenshots go: OSTRILON_SCREENSHOTS, else beside the plain build's host.
export function screenshotFolder() {
  return process.env.OSTRILON_SCREENSHOTS || join(repositoryRoot, 'build/plain/editor-screenshots');
}
