// The grid's pattern is what the engine plays: the page's Euclidean preview
// and its custom-mask limit, held against the engine itself for every Steps
// 2..32 × Hits 1..Steps × Shift 0..Steps − 1 and for custom masks at every
// length. The engine's answers come from the program named by
// OSTRILON_ENGINE_PATTERNS (tests/editor/engine_patterns.cpp), which lets a
// real lane emit each step.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { loadCore } from '../support/core_module.mjs';

const core = loadCore();
const program = process.env.OSTRILON_ENGINE_PATTERNS;

function askEngine(queries) {
  assert.ok(program && existsSync(program), `the engine pattern program is missing (OSTRILON_ENGINE_PATTERNS=${program})`);
  const run = spawnSync(program, [], { input: queries.map((q) => q.join(' ')).join('\n') + '\n', encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024 });
  assert.equal(run.status, 0, run.stderr);
  const answers = run.stdout.trim().split('\n').map(Number);
  assert.equal(answers.length, queries.length);
  return answers;
}

const hex = (mask) => `0x${(mask >>> 0).toString(16).padStart(8, '0')}`;

test('Euclidean preview equals the engine for every Steps, Hits and Shift', () => {
  const queries = [];
  for (let steps = 2; steps <= 32; steps++) {
    for (let hits = 1; hits <= steps; hits++) {
      for (let shift = 0; shift < steps; shift++) queries.push(['euclid', steps, hits, shift]);
    }
  }
  const answers = askEngine(queries);
  const wrong = [];
  queries.forEach(([, steps, hits, shift], i) => {
    const page = core.laneDisplayMask({ steps, hits, shift, custom: false, stored: 0, frame: null });
    if (page !== answers[i]) wrong.push(`(${steps}, ${hits}, ${shift}): page ${hex(page)}, engine ${hex(answers[i])}`);
  });
  assert.equal(queries.length, 11439);
  assert.deepEqual(wrong, []);
});

test('custom masks: the page shows exactly the steps the engine plays', () => {
  // Edge masks and a fixed pseudo-random set, each at every length.
  const masks = [0, 0xFFFFFFFF, 0x80000000, 0x00000001, 0xFFFF0000, 0x0000FFFF, 0x00018000, 0xAAAAAAAA, 0x55555555];
  let seed = 12345;
  for (let i = 0; i < 40; i++) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    masks.push(seed ^ (seed << 7) >>> 0);
  }
  const queries = [];
  for (const mask of masks) {
    for (let steps = 2; steps <= 32; steps++) queries.push(['custom', steps, (mask >>> 0) & 0xFFFF, (mask >>> 16) & 0xFFFF]);
  }
  const answers = askEngine(queries);
  const wrong = [];
  queries.forEach(([, steps, low, high], i) => {
    const page = core.laneDisplayMask({ steps, hits: 1, shift: 0, custom: true, stored: core.joinMask(low, high), frame: null });
    if (page !== answers[i]) wrong.push(`${steps} steps of ${hex(core.joinMask(low, high))}: page ${hex(page)}, engine ${hex(answers[i])}`);
  });
  assert.deepEqual(wrong, []);
});
