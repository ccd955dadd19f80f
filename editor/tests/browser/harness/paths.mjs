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

// Debian's chromium. Missing is an error, never a reason to skip.
export function chromiumPath() {
  const candidates = process.env.OSTRILON_CHROMIUM
    ? [process.env.OSTRILON_CHROMIUM]
    : [...(process.env.PATH || '').split(':').filter(Boolean).map((dir) => join(dir, 'chromium')), '/usr/bin/chromium'];
  const found = candidates.find(executable);
  if (!found) {
    throw new Error(`Chromium is missing (looked for ${candidates.join(', ')}); install it with scripts/setup.sh ` +
      'or name it in OSTRILON_CHROMIUM');
  }
  return found;
}

// Debian's chromium-headless-shell: the browser's engine without the
// browser's own windows and toolbars, as a web view embeds it (the editor
// benchmarks run in it). Missing is an error, never a reason to skip.
export function headlessShellPath() {
  const candidates = process.env.OSTRILON_HEADLESS_SHELL
    ? [process.env.OSTRILON_HEADLESS_SHELL]
    : [...(process.env.PATH || '').split(':').filter(Boolean).map((dir) => join(dir, 'chromium-headless-shell')),
      '/usr/bin/chromium-headless-shell'];
  const found = candidates.find(executable);
  if (!found) {
    throw new Error(`chromium-headless-shell is missing (looked for ${candidates.join(', ')}); install it with ` +
      'scripts/setup.sh or name it in OSTRILON_HEADLESS_SHELL');
  }
  return found;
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
