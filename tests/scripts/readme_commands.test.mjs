// The README is what a new user follows: its command lines run as written
// from the checkout's folder, and what it says the plug-in does is what the
// host program renders. OSTRILON_HOST names the build's ostrilon-host; it
// stands in for build/release/host/ostrilon-host in a scratch folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { accessSync, constants, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const readme = readFileSync(join(root, 'README.md'), 'utf8');
const host = process.env.OSTRILON_HOST;
const releaseHost = 'build/release/host/ostrilon-host';

// The README's command lines: its indented code lines, continuations joined.
function commandLines() {
  const lines = [];
  let pending = '';
  for (const line of readme.split('\n')) {
    if (!line.startsWith('    ') && !pending) continue;
    const text = pending + line.trim();
    if (text.endsWith('\\')) {
      pending = `${text.slice(0, -1).trimEnd()} `;
      continue;
    }
    pending = '';
    if (text) lines.push(text.replace(/\s+# .*$/, ''));
  }
  return lines;
}

// The messages a render sends, as [status, data1, data2] (status 144 a
// note-on of channel 1, 176 a controller of channel 1).
function messages(...args) {
  return execFileSync(host, ['render', '--events', ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] })
    .split('\n').filter(Boolean).map((line) => line.split(' ').slice(1).map(Number));
}

// The velocities of the note-ons.
function render(...args) {
  return messages(...args).filter(([status]) => status === 144).map(([, , velocity]) => velocity);
}

test('every command line names a program that exists, and the host\'s examples run as written', () => {
  assert.ok(host, 'OSTRILON_HOST names the host program');
  const lines = commandLines();
  const programs = lines.map((line) => line.split(' ')[0]);
  assert.ok(programs.includes(releaseHost), 'the README shows the host\'s commands');
  for (const program of programs) {
    if (program === releaseHost) continue;
    assert.match(program, /^\.\/scripts\/[a-z_]+\.sh$/, `a command line that no shell finds from the checkout: ${program}`);
    accessSync(join(root, program), constants.X_OK);
  }

  const scratch = mkdtempSync(join(tmpdir(), 'ostrilon-readme-'));
  try {
    mkdirSync(join(scratch, dirname(releaseHost)), { recursive: true });
    symlinkSync(host, join(scratch, releaseHost));
    for (const line of lines.filter((l) => l.startsWith(releaseHost))) {
      const result = spawnSync('bash', ['-c', line], { cwd: scratch, encoding: 'utf8' });
      assert.equal(result.status, 0, `${line}\n${result.stderr}`);
    }
    assert.deepEqual(readdirSync(scratch).filter((name) => name.endsWith('.mid')).sort(),
      ['groove.mid', 'take-1.mid', 'take-2.mid', 'take-3.mid']);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('what the README says of velocity, accents and modes is what the plug-in plays and the host prints', () => {
  // "With Velocity 100 and Amount 50 % the notes swing between about A and B":
  // over slow and fast LFO rates.
  const [, low, high] = /With Velocity 100 and Amount 50 % the notes swing between about (\d+) and (\d+)/.exec(readme);
  const swings = [0.5, 2, 10].flatMap((speed) => render('--beats', '64', '--set', 'LFO  Amount 0=50',
    '--set', `LFO  Speed 0=${speed}`));
  assert.ok(Math.abs(Math.min(...swings) - Number(low)) <= 2, `lowest velocity ${Math.min(...swings)}`);
  assert.equal(Math.max(...swings), Number(high));

  // LFO Min above LFO Max: the bounds are used the other way round.
  assert.match(readme, /set above Max \(by the DAW or `--set`\), the two bounds are used the other way round/);
  for (const [velocity, sent] of [[30, 50], [100, 100], [127, 110]]) {
    assert.deepEqual(new Set(render('--beats', '1', '--set', 'LFO  Min 1=110', '--set', 'LFO  Max 1=50',
      '--set', `Msg. Val. 0=${velocity}`)), new Set([sent]), `velocity ${velocity}`);
  }
  assert.match(readme, /so with both at 0 a note lane is silent/);
  assert.deepEqual(render('--beats', '1', '--set', 'LFO  Max 1=0'), []);

  // Accents play only in the custom pattern; on the Euclidean pattern they are kept, unplayed.
  assert.match(readme, /Accents play only while the lane plays its custom pattern/);
  const accented = ['--beats', '1', '--set', 'Accent mask low 1=15', '--set', 'Step mask low 1=15',
    '--set', 'Custom stored 1=1'];
  assert.deepEqual(new Set(render(...accented)), new Set([100]));
  assert.deepEqual(new Set(render(...accented, '--set', 'Custom pattern 1=1')), new Set([127]));

  // Accents stay within LFO Min and Max, and do nothing in CC mode.
  const [, accentVelocity, accentMax, accentPlays] =
    /Velocity (\d+) on an accented step with LFO Max (\d+) plays (\d+), not/.exec(readme);
  assert.deepEqual(new Set(render(...accented, '--set', 'Custom pattern 1=1', '--set', `Msg. Val. 0=${accentVelocity}`,
    '--set', `LFO  Max 1=${accentMax}`)), new Set([Number(accentPlays)]));
  assert.match(readme, /In CC mode accents do nothing: an accented\nstep sends the same controller value as any other/);
  const controllerValues = (...args) => messages(...args).filter(([status]) => status === 176).map(([, , value]) => value);
  const cc = [...accented, '--set', 'Mode 0=4', '--set', 'Msg. Val. 0=80'];
  assert.deepEqual(controllerValues(...cc), [80, 80, 80, 80]);
  assert.deepEqual(controllerValues(...cc, '--set', 'Custom pattern 1=1'), [80, 80, 80, 80]);

  // Transpose beyond the note range plays its last note.
  const [, held, semitones, plays] = /held (\d+) with \+(\d+) plays (\d+)\), one below 0 as 0/.exec(readme);
  const arpeggio = (note, transpose) => new Set(messages('--beats', '1', '--set', 'Mode 0=1',
    '--set', `Transpose 1=${transpose}`, '--hold', String(note)).filter(([status]) => status === 144).map(([, n]) => n));
  assert.deepEqual(arpeggio(held, semitones), new Set([Number(plays)]));
  assert.deepEqual(arpeggio(5, -12), new Set([0]));

  // The mode names as `params` prints them stand beside the editor's.
  const params = execFileSync(host, ['params'], { encoding: 'utf8' });
  const modes = /"Mode 0".*? (0 Note, 1 Arp\. Up, 2 Arp\. Dwn, 3 Chord) \(held notes\), (4 Contr\.)/.exec(params);
  assert.ok(modes, params.split('\n').find((line) => line.includes('"Mode 0"')));
  assert.match(readme, /0 Note, 1 Arp\. Up \(the editor's Arp ↑\), 2 Arp\. Dwn \(Arp ↓\), 3 Chord, 4 Contr\.\n\(CC\)/);
});

test('Steps below Hits, set through the parameters, is raised back to Hits, custom pattern or not', () => {
  const [, statement] = /Through a DAW's parameter view or `--set`, Steps below Hits is raised back to Hits, custom pattern or not \(`([^`]+)`\)/
    .exec(readme);
  const setting = statement.replace(/ became .*/, '');
  const custom = ['--set', 'Custom stored 1=1', '--set', 'Custom pattern 1=1', '--set', 'Step mask low 1=15'];
  for (const extra of [[], custom]) {
    const result = spawnSync(host, ['render', '--beats', '1', '--set', setting, ...extra], { encoding: 'utf8' });
    assert.equal(result.status, 0, result.stderr);
    assert.ok(result.stderr.includes(statement), result.stderr);
  }
});
