// scripts/editor.sh answers like the render command: its usage on --help, and
// every mistake on one line with exit status 2, before it installs or builds
// anything (so nothing reaches standard output).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const script = join(dirname(fileURLToPath(import.meta.url)), '../../scripts/editor.sh');
const run = (...args) => spawnSync('bash', [script, ...args], { cwd: tmpdir(), encoding: 'utf8' });

test('--help prints the usage with every option and its range', () => {
  for (const help of ['--help', '-h']) {
    const result = run('--tempo', '90', help);
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stderr, '');
    assert.match(result.stdout, /^usage: scripts\/editor\.sh \[--tempo BPM\] \[--loop START,END\] \[--scale S\]\n/);
    assert.match(result.stdout, /--tempo BPM +tempo, 3\.57628 to 1000 \(120\)/);
    assert.match(result.stdout, /--scale S +the window's display scale, 0\.5 to 4 \(1\): the editor is drawn\n +S times larger/);
  }
});

test('a mistake is one line that names it, and nothing is built', () => {
  const cases = [
    [['--bogus'], "unknown option '--bogus' (scripts/editor.sh --help lists them)"],
    [['--bogus', '3'], "unknown option '--bogus' (scripts/editor.sh --help lists them)"],
    [['--tempo'], '--tempo: missing value'],
    [['--tempo', '0'], '--tempo: must be from 3.57628 to 1000 BPM, got 0'],
    [['--tempo', '1001'], '--tempo: must be from 3.57628 to 1000 BPM, got 1001'],
    [['--tempo', 'fast'], "--tempo: 'fast' is not a number"],
    [['--tempo', '120', '--tempo', '90'], '--tempo: given more than once'],
    [['--tempo=0'], '--tempo: must be from 3.57628 to 1000 BPM, got 0'],
    [['--tempo='], '--tempo: missing value'],
    [['--tempo=120', '--tempo', '90'], '--tempo: given more than once'],
    [['--scale=0.4'], '--scale: must be from 0.5 to 4, got 0.4'],
    [['--loop=4,2'], '--loop: END must come after START, got 4,2'],
    [['--tempo=90', '--bogus'], "unknown option '--bogus' (scripts/editor.sh --help lists them)"],
    [['--scale', 'big'], "--scale: 'big' is not a number"],
    [['--scale', '0.4'], '--scale: must be from 0.5 to 4, got 0.4'],
    [['--scale', '1e400'], '--scale: must be from 0.5 to 4, got 1e400'],
    [['--scale', '-1'], '--scale: must be from 0.5 to 4, got -1'],
    [['--loop', '4'], "--loop: expects START,END in quarter notes, got '4'"],
    [['--loop', '4,2'], '--loop: END must come after START, got 4,2'],
    [['--loop', '0,x'], "--loop: 'x' is not a number"],
    [['--loop', '0,2e6'], '--loop: must be from -1000000 to 1000000 quarter notes, got 2e6'],
  ];
  for (const [args, message] of cases) {
    const result = run(...args);
    assert.equal(result.status, 2, `${args.join(' ')}: ${result.stderr}`);
    assert.equal(result.stderr, `editor.sh: ${message}\n`, args.join(' '));
    assert.equal(result.stdout, '', args.join(' '));
  }
});
