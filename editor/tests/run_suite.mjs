// Runs every *.test.mjs file of one folder with Node's own test runner, so that
// a new test file needs no change to the build:
//   node run_suite.mjs unit       the page's pure functions (no browser)
//   node run_suite.mjs browser    the editor in Chromium through the relay host
// The browser suite fails, never skips, when Chromium, its headless shell or
// the host is missing.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const suite = process.argv[2];
const folder = join(dirname(fileURLToPath(import.meta.url)), suite || '');
if (!['unit', 'browser'].includes(suite)) {
  console.error('usage: node run_suite.mjs unit|browser');
  process.exit(2);
}
if (suite === 'browser') {
  const { chromiumPath, headlessShellPath, hostPath } = await import('./browser/harness/paths.mjs');
  try {
    console.log(`Chromium: ${chromiumPath()}`);
    console.log(`headless shell: ${headlessShellPath()}`);
    console.log(`host: ${hostPath()}`);
  } catch (error) {
    console.error(`FAIL: ${error.message}`);
    process.exit(1);
  }
}
const files = existsSync(folder)
  ? readdirSync(folder).filter((name) => name.endsWith('.test.mjs')).sort().map((name) => join(folder, name))
  : [];
if (files.length === 0) {
  console.log(`no ${suite} test files in ${folder}`);
  process.exit(0);
}
// Each browser file runs its own browser and relay: two at a time keep a
// two-core machine busy without starving either.
const concurrency = suite === 'browser' ? (process.env.OSTRILON_BROWSER_JOBS || '2') : '4';
const result = spawnSync(process.execPath, ['--test', `--test-concurrency=${concurrency}`, ...files],
  { stdio: 'inherit' });
process.exit(result.status === null ? 1 : result.status);
