// scripts/demo.sh FILE writes FILE where the user is, as any command does with
// a file name: relative to the folder it was run from, not the checkout's.
// It is the real command: it builds the Release host when that is not up to
// date (minutes the first time).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');

test('the demo file is named relative to the caller\'s folder', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'ostrilon-demo-'));
  const name = `demo-command-test-${process.pid}.mid`;
  try {
    mkdirSync(join(scratch, 'takes'));
    const result = spawnSync('bash', [join(root, 'scripts/demo.sh'), `takes/${name}`], { cwd: scratch, encoding: 'utf8' });
    assert.equal(result.status, 0, result.stderr);
    assert.match(result.stdout, new RegExp(`\\nwrote takes/${name}\\n$`));
    assert.equal(readFileSync(join(scratch, 'takes', name)).subarray(0, 4).toString('latin1'), 'MThd');
    assert.ok(!existsSync(join(root, 'takes', name)), 'nothing written into the checkout');
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
