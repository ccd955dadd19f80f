// The dependency check of the test command, run as the test command runs it:
// on the graph CMake writes for a small project whose libraries link in a
// circle or not, and on a small source tree whose layers include what they
// must not.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const checker = path.resolve(here, '../../scripts/check_dependencies.mjs');
const fixtures = path.join(here, 'fixtures');
const cmake = process.env.OSTRILON_CMAKE || 'cmake';

// Every graph and build tree of this file lives in one scratch folder that
// goes when the file's tests end, passed or failed.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'check-dependencies-'));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

function check(...args) {
  const run = spawnSync(process.execPath, [checker, ...args], { encoding: 'utf8' });
  return { status: run.status, output: run.stdout + run.stderr };
}

// The graph CMake writes for the fixture project with the given links.
function graphOf(links) {
  const build = fs.mkdtempSync(path.join(scratch, 'link-graph-'));
  try {
    const dot = path.join(build, 'graph', 'targets.dot');
    const configure = spawnSync(
      cmake,
      ['-S', path.join(fixtures, 'link_graph'), '-B', build, `-DLINKS=${links.join(';')}`, `--graphviz=${dot}`],
      { encoding: 'utf8' },
    );
    assert.equal(configure.status, 0, configure.stdout + configure.stderr);
    const copy = path.join(fs.mkdtempSync(path.join(scratch, 'link-graph-dot-')), 'targets.dot');
    fs.copyFileSync(dot, copy);
    return copy;
  } finally {
    fs.rmSync(build, { recursive: true, force: true });
  }
}

test('libraries that link in a circle are refused, and the circle is named', () => {
  const cases = [
    { links: ['a:b', 'b:a'], circle: ['a', 'b'] },
    { links: ['a:b', 'b:c', 'c:a'], circle: ['a', 'b', 'c'] },
    // A circle below a library that is not part of it.
    { links: ['a:b', 'b:c', 'c:b'], circle: ['b', 'c'] },
  ];
  for (const { links, circle } of cases) {
    const result = check('--graph', graphOf(links));
    assert.equal(result.status, 1, `${links}: ${result.output}`);
    const named = result.output.match(/in a circle: (.*)/)?.[1]?.split(' -> ');
    assert.ok(named, result.output);
    assert.equal(named[0], named[named.length - 1], result.output);
    assert.deepEqual(new Set(named), new Set(circle), result.output);
  }
});

test('libraries that link one way pass, whatever the programs do', () => {
  // The program depends on itself (as every test program does through its
  // discovery step); only circles between libraries count.
  for (const links of [[], ['a:b', 'b:c'], ['a:b', 'a:c', 'b:c']]) {
    const result = check('--graph', graphOf(links));
    assert.equal(result.status, 0, `${links}: ${result.output}`);
    assert.match(result.output, /3 libraries, no circle/);
  }
});

test('a file that is not a target graph is an error, not a pass', () => {
  const empty = path.join(scratch, 'not-a-graph.dot');
  fs.writeFileSync(empty, 'digraph "x" {\n}\n');
  assert.equal(check('--graph', empty).status, 2);
  assert.equal(check().status, 2);
});

// The findings of the fixture tree whose lines hold marker, without the rule
// each states, sorted.
function layerFindings(marker) {
  const result = check('--includes', path.join(fixtures, 'layers'));
  assert.equal(result.status, 1, result.output);
  return result.output
    .split('\n')
    .filter((line) => line.includes(marker))
    .map((line) => line.replace(/ \(.*\)$/, ''))
    .sort();
}

test('each include a layer may not make is reported with its file and line', () => {
  assert.deepEqual(layerFindings(': includes '), [
    // The framework core knows no bridge, platform, wrapper or format interface.
    'bridge/page.cpp:2: includes plugin/store.h',
    'engine/lane.h:3: includes framework/core/editor.h',
    'framework/core/timer.cpp:2: includes framework/platform/windows/timer.h',
    'framework/core/timer.cpp:3: includes framework/wrappers/vst3/view.h',
    'framework/core/timer.cpp:4: includes interfaces/vst3/base.h',
    'framework/core/wrapper.h:2: includes bridge/delegate.h',
    // The command line and the relay never reach each other.
    'host/command_line/render.h:3: includes host/relay/relay.h',
    // The hosting library reaches neither the command line, nor the relay, nor the framework.
    'host/hosting/host.h:3: includes framework/core/editor.h',
    'host/hosting/host.h:4: includes host/command_line/render.h',
    'host/hosting/host.h:5: includes host/relay/relay.h',
    'host/relay/relay.h:4: includes host/command_line/render.h',
    // The binary interfaces include nothing of the product.
    'interfaces/webview2/com.h:3: includes framework/core/editor.h',
    'plugin/render.cpp:4: includes aax/noise.h',
    'plugin/render.cpp:5: includes host/hosting/host.h',
  ]);
});

test('a member written in another folder than its class is reported; one written beside it is not', () => {
  // Editor (framework/core/editor.h) is written in framework/core and in
  // bridge; Delegate (bridge/delegate.h) only in bridge.
  assert.deepEqual(layerFindings(': writes '), [
    'bridge/page.cpp:5: writes Editor::Open, declared in framework/core/editor.h',
  ]);
});
