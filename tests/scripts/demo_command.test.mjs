// scripts/demo.sh answers like editor.sh: its usage on --help, and every
// mistake on one line in the user's own words with exit status 2, before it
// installs or builds anything (so nothing reaches standard output and no file
// is made).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const script = join(dirname(fileURLToPath(import.meta.url)), '../../scripts/demo.sh');

test('--help prints the usage and builds nothing', () => {
  for (const help of ['--help', '-h']) {
    const result = spawnSync('bash', [script, help], { cwd: tmpdir(), encoding: 'utf8' });
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stderr, '');
    assert.match(result.stdout, /^usage: scripts\/demo\.sh \[FILE\.mid\]\n/);
    assert.match(result.stdout, /relative to the folder you run\nit from \(demo\.mid there when no file is named\)/);
    assert.match(result.stdout, /Exit status: 0 written, 1 the set-up, the build or the render failed, 2 bad input\.\n$/);
  }
});

test('a mistake is one line naming what the user typed, and nothing is installed, built or written', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'ostrilon-demo-'));
  try {
    mkdirSync(join(scratch, 'takes'));
    writeFileSync(join(scratch, 'notes.txt'), 'kept');
    const cases = [
      [['--bogus'], "unknown option '--bogus' (scripts/demo.sh --help shows the usage; a file whose name starts with - is ./--bogus)"],
      [['-x.mid'], "unknown option '-x.mid' (scripts/demo.sh --help shows the usage; a file whose name starts with - is ./-x.mid)"],
      [['a.mid', 'b.mid'], "one file name at most, got 'a.mid' and then 'b.mid'"],
      [['a.mid', '--help'], "one file name at most, got 'a.mid' and then '--help'"],
      [[''], 'the file name is empty'],
      [['missing/x.mid'], "cannot write 'missing/x.mid': there is no folder 'missing'"],
      [['/nonexistent-folder/x.mid'], "cannot write '/nonexistent-folder/x.mid': there is no folder '/nonexistent-folder'"],
      [['notes.txt/x.mid'], "cannot write 'notes.txt/x.mid': 'notes.txt' is not a folder"],
      [['takes'], "cannot write 'takes': it is a folder"],
      [['takes/'], "cannot write 'takes/': it is a folder"],
    ];
    for (const [args, message] of cases) {
      const result = spawnSync('bash', [script, ...args], { cwd: scratch, encoding: 'utf8' });
      assert.equal(result.status, 2, `${args.join(' ')}: ${result.stderr}`);
      assert.equal(result.stderr, `demo.sh: ${message}\n`, args.join(' '));
      assert.equal(result.stdout, '', args.join(' '));
    }
    assert.deepEqual(readdirSync(scratch).sort(), ['notes.txt', 'takes']);
    assert.deepEqual(readdirSync(join(scratch, 'takes')), []);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
