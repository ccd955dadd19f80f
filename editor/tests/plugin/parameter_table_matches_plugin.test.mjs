// The page's parameter layout and placeholders are the plug-in's table: for
// each of the 354 ids, the parameter the page's layout says it is (lane and
// setting, or block and lane) and the placeholder's range, step and default
// equal what the plug-in sends in its "params" message. The table comes from
// the program named by OSTRILON_PARAMETER_TABLE (tests/editor/parameter_table.cpp),
// which opens the real plug-in's editor in a recording web view.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { loadCore } from '../support/core_module.mjs';

const core = loadCore();
const program = process.env.OSTRILON_PARAMETER_TABLE;

function pluginTable() {
  assert.ok(program && existsSync(program), `the parameter table program is missing (OSTRILON_PARAMETER_TABLE=${program})`);
  const run = spawnSync(program, [], { encoding: 'utf8', maxBuffer: 16 * 1024 * 1024 });
  assert.equal(run.status, 0, run.stderr);
  const message = JSON.parse(run.stdout);
  assert.equal(message.id, 'params');
  return message.params;
}

// The plug-in's names of the settings (by the page's offset; lanes numbered
// from 0) and of the blocks (by their first id; lanes numbered from 1).
const { P } = core;
const settingNames = {
  [P.steps]: 'Steps ', [P.beats]: 'Beats ', [P.shift]: 'Shift ', [P.channel]: 'Chan. ', [P.mode]: 'Mode ',
  [P.rate]: 'Rate ', [P.number]: 'Msg. Num. ', [P.value]: 'Msg. Val. ', [P.length]: 'Msg. Len.',
  [P.lfo]: 'LFO  Speed ', [P.amount]: 'LFO  Amount ', [P.on]: 'Seq. On ',
};
const blockNames = [
  [core.SOLO_START, 'Solo '], [core.MASK_START, 'Step mask low '], [core.HIGH_MASK_START, 'Step mask high '],
  [core.CUSTOM_START, 'Custom pattern '], [core.ACCENT_START, 'Accent mask low '],
  [core.ACCENT_HIGH_START, 'Accent mask high '], [core.INITIALIZED_START, 'Custom stored '],
  [core.TRANSPOSE_START, 'Transpose '], [core.LFOMIN_START, 'LFO  Min '], [core.LFOMAX_START, 'LFO  Max '],
];

// The name of an id as the page's layout places it.
function pageName(id) {
  if (id === core.LINK_GROUP) return 'Link group';
  if (id === core.OUTPUT_LANE) return 'Output lane';
  const lane = core.ownerLane(id);
  if (id < core.SOLO_START) {
    assert.equal(core.laneId(lane, core.offsetOf(id)), id);
    return `${settingNames[core.offsetOf(id)]}${lane}`;
  }
  const [start, name] = blockNames.filter(([first]) => first <= id).at(-1);
  assert.equal(start + lane, id, `id ${id} in the block from ${start}`);
  if (id >= core.TRANSPOSE_START) assert.equal(core.laneId(lane, core.offsetOf(id)), id);
  return `${name}${lane + 1}`;
}

test('every id names the parameter the page takes it for, with the placeholder range, step and default', () => {
  const table = pluginTable();
  assert.equal(table.length, core.TOTAL);
  const wrong = [];
  table.forEach((entry, index) => {
    const page = core.placeholderMeta(index);
    const theirs = [entry.id, entry.name, entry.min, entry.max, entry.step, entry.default];
    const ours = [index, pageName(index), page.min, page.max, page.step, page.default];
    if (JSON.stringify(theirs) !== JSON.stringify(ours)) {
      wrong.push(`id ${index}: plug-in ${JSON.stringify(theirs)}, page ${JSON.stringify(ours)}`);
    }
    // What every accepted table starts from for the appended blocks and routing.
    if (index >= core.TRANSPOSE_START && core.appendedDefault(index) !== entry.default) {
      wrong.push(`id ${index}: plug-in default ${entry.default}, page's appended default ${core.appendedDefault(index)}`);
    }
  });
  assert.deepEqual(wrong, []);
});
