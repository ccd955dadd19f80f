#!/usr/bin/env node
// Refuses a build whose libraries depend on each other in a circle, or whose
// layers include what they must not.
//
//   node scripts/check_dependencies.mjs --graph <targets.dot> --includes <source root>
//
// --graph reads the target graph that `cmake --graphviz=<targets.dot>` writes
// and fails when any target reaches itself through its link dependencies.
// --includes reads every C++ and Objective-C++ file of the layers below and
// fails when one includes a project header its layer may not reach, or when a
// member of a class is written in another folder than the class's header. Every
// finding is printed; the exit status is 1 when there was one, 2 on bad use.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// What each layer's files may include, by folder of the source tree (the
// longest folder that holds a file is its layer), matching the library graph:
// the binary interfaces at the bottom include nothing of the product; the
// framework core knows no format, no platform and no editor bridge; the
// platform folder serves the core; the format wrappers sit on the editor bridge
// (each format beside, not on, the other); the engine needs only the MIDI
// types; the bridge sits on the framework core (and the macOS editor host); the
// plug-in on the engine, the framework and the bridge; the AAX variant on the
// plug-in. The hosting library plays a DAW through the interfaces (with the
// text and MIDI-event conversions it shares with the VST 3 wrapper); the
// command line and the relay each sit on it and never on each other. Folders
// not named here (the host program, the tests, the benchmarks) sit on top and
// may include anything.
const kWrapperFolders = ['framework/wrappers', 'framework/core', 'framework/platform', 'bridge', 'common', 'interfaces'];
export const kIncludeRules = {
  interfaces: { folders: ['interfaces'] },
  common: { folders: ['common'] },
  'framework/core': { folders: ['framework/core'] },
  'framework/platform': { folders: ['framework/platform', 'framework/core', 'interfaces'] },
  'framework/wrappers': { folders: kWrapperFolders },
  'framework/wrappers/vst3': {
    folders: ['framework/wrappers/vst3', ...kWrapperFolders.slice(1)],
    files: ['framework/wrappers/iplug_api_base.h'],
  },
  'framework/wrappers/aax': {
    folders: ['framework/wrappers/aax', ...kWrapperFolders.slice(1)],
    files: ['framework/wrappers/iplug_api_base.h'],
  },
  // The MIDI types (the midi library) are the framework's only headers the engine reaches.
  engine: {
    folders: ['engine'],
    files: ['framework/core/midi_message.h', 'framework/core/midi_queue.h', 'framework/core/realtime.h'],
  },
  // The one list of web-view hooks both web-view hosts declare.
  mac: { folders: ['mac'], files: ['framework/core/web_view_hooks.h'] },
  editor: { folders: ['editor', 'framework/core'] },
  bridge: { folders: ['bridge', 'common', 'framework/core', 'interfaces', 'mac'] },
  plugin: { folders: ['plugin', 'bridge', 'common', 'editor', 'engine', 'framework', 'interfaces'] },
  aax: { folders: ['aax', 'plugin', 'bridge', 'common', 'editor', 'engine', 'framework', 'interfaces'] },
  'host/hosting': {
    folders: ['host/hosting', 'common', 'interfaces'],
    files: [
      'framework/core/midi_message.h',
      'framework/wrappers/vst3/utf16_text.h',
      'framework/wrappers/vst3/vst3_midi_events.h',
      'framework/wrappers/aax/aax_library_entry.h',
    ],
  },
  'host/command_line': {
    folders: ['host/command_line', 'host/hosting', 'common', 'interfaces'],
    files: ['framework/wrappers/vst3/utf16_text.h'],
  },
  'host/relay': {
    folders: ['host/relay', 'host/hosting', 'common', 'interfaces', 'framework', 'bridge', 'editor', 'engine', 'mac', 'plugin'],
  },
};

// The folders whose classes the class rule reads: the product's, not the
// tests' or the benchmarks' (a test may well define a fake's members beside it).
const kClassRuleExcluded = new Set(['tests', 'bench', 'scripts', 'docs', 'cmake']);

const kSourceExtensions = new Set(['.h', '.hpp', '.inl', '.c', '.cc', '.cpp', '.mm', '.m']);
const kSkippedFolders = new Set(['node_modules', 'build', '.git']);

// The shapes cmake --graphviz gives libraries (static, shared, module,
// interface, object, unknown); programs and custom targets are left out: no
// library can link them, and a test program's own discovery step shows as an
// edge from the program to itself.
const kLibraryShapes = new Set(['octagon', 'doubleoctagon', 'tripleoctagon', 'pentagon', 'hexagon', 'septagon']);

// The libraries and their link edges in a graph written by cmake --graphviz
// (its legend left out): { names: Map(id -> target name), edges: Map(id -> [id]) }.
export function parseTargetGraph(text) {
  const names = new Map();
  const links = [];
  for (const line of text.split('\n')) {
    const node = line.match(/^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)/);
    if (node) {
      if (kLibraryShapes.has(node[3])) names.set(node[1], node[2]);
      continue;
    }
    const edge = line.match(/^\s*"(node\d+)"\s*->\s*"(node\d+)"/);
    if (edge) links.push([edge[1], edge[2]]);
  }
  const edges = new Map();
  for (const [from, to] of links) {
    if (!names.has(from) || !names.has(to)) continue;
    if (!edges.has(from)) edges.set(from, []);
    edges.get(from).push(to);
  }
  return { names, edges };
}

// One circle of the graph as target names, first and last the same target, or
// null when the graph has none.
export function findCycle({ names, edges }) {
  const kUnseen = 0;
  const kOnPath = 1;
  const kDone = 2;
  const state = new Map();
  for (const start of names.keys()) {
    if ((state.get(start) ?? kUnseen) !== kUnseen) continue;
    // Depth-first without recursion: each frame is a node and its next edge.
    const stack = [{ id: start, next: 0 }];
    state.set(start, kOnPath);
    while (stack.length > 0) {
      const frame = stack[stack.length - 1];
      const targets = edges.get(frame.id) ?? [];
      if (frame.next >= targets.length) {
        state.set(frame.id, kDone);
        stack.pop();
        continue;
      }
      const target = targets[frame.next++];
      const seen = state.get(target) ?? kUnseen;
      if (seen === kOnPath) {
        const from = stack.findIndex((entry) => entry.id === target);
        const circle = stack.slice(from).map((entry) => entry.id);
        circle.push(target);
        return circle.map((id) => names.get(id) ?? id);
      }
      if (seen === kUnseen) {
        state.set(target, kOnPath);
        stack.push({ id: target, next: 0 });
      }
    }
  }
  return null;
}

function* sourceFiles(folder) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const entryPath = path.join(folder, entry.name);
    if (entry.isDirectory()) {
      if (!kSkippedFolders.has(entry.name)) yield* sourceFiles(entryPath);
    } else if (entry.isFile() && kSourceExtensions.has(path.extname(entry.name))) {
      yield entryPath;
    }
  }
}

// The project file an include names, relative to the source root with forward
// slashes, or null for a header from outside the project. Project headers are
// named from the root ("plugin/x.h"); a name relative to the including file
// counts when that file exists.
function resolveInclude(root, topFolders, file, name) {
  const first = name.split('/')[0];
  if (topFolders.has(first)) return path.posix.normalize(name);
  const relative = path.relative(root, path.resolve(path.dirname(file), name));
  if (relative.startsWith('..') || path.isAbsolute(relative) || !fs.existsSync(path.join(root, relative))) return null;
  return relative.split(path.sep).join('/');
}

// The project file's path relative to the source root, with forward slashes.
function relativeName(root, file) {
  return path.relative(root, file).split(path.sep).join('/');
}

// Whether a project file lies in a folder (a path relative to the root).
function inFolder(name, folder) {
  return name.startsWith(`${folder}/`);
}

// The layer of kIncludeRules a project file belongs to: the longest folder that
// holds it, or null for a file above the layers.
function layerOf(name) {
  let layer = null;
  for (const folder of Object.keys(kIncludeRules)) {
    if (inFolder(name, folder) && (!layer || folder.length > layer.length)) layer = folder;
  }
  return layer;
}

// Every include of the layers in kIncludeRules that its layer may not reach, as
// "file:line: includes header (layer/ may include ...)".
export function findIncludeViolations(root) {
  const topFolders = new Set(
    fs.readdirSync(root, { withFileTypes: true }).filter((entry) => entry.isDirectory()).map((entry) => entry.name),
  );
  const findings = [];
  const seen = new Set();
  for (const top of Object.keys(kIncludeRules)) {
    const folder = path.join(root, top);
    if (!fs.existsSync(folder)) continue;
    for (const file of sourceFiles(folder)) {
      const where = relativeName(root, file);
      if (seen.has(where)) continue;
      seen.add(where);
      const layer = layerOf(where);
      const rule = kIncludeRules[layer];
      const allowedFiles = new Set(rule.files ?? []);
      const lines = fs.readFileSync(file, 'utf8').split('\n');
      lines.forEach((line, index) => {
        const include = line.match(/^\s*#\s*(?:include|import)\s*[<"]([^>"]+)[>"]/);
        if (!include) return;
        const header = resolveInclude(root, topFolders, file, include[1]);
        if (!header) return;
        if (rule.folders.some((allowed) => inFolder(header, allowed)) || allowedFiles.has(header)) return;
        const may = [...rule.folders.map((name) => `${name}/`), ...(rule.files ?? [])].join(', ');
        findings.push(`${where}:${index + 1}: includes ${header} (${layer}/ may include only ${may})`);
      });
    }
  }
  return findings;
}

// The classes a header declares with a body: "class Name ... {" or
// "struct Name ... {", at any indentation, leaving out forward declarations
// and members of another class written out of line ("struct A::B {").
function declaredClasses(text) {
  const names = [];
  const declaration = /^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:[A-Z_]+\s+)?(\w+)(?!\s*::)\s*(?:final\s*)?(?::[^;{]*)?\{/gm;
  for (const match of text.matchAll(declaration)) names.push(match[1]);
  return names;
}

// Every member of a project class written in a folder other than its header's,
// as "file:line: writes Class::member, declared in header (...)": a class is
// declared where its bodies are, so a reader finds both in one folder. Member
// bodies are the out-of-line definitions at the start of a line of a C++ or
// Objective-C++ file ("void Class::Member(" or "Class::Class(").
export function findClassesWrittenElsewhere(root) {
  const files = [];
  for (const entry of fs.readdirSync(root, { withFileTypes: true })) {
    if (entry.isDirectory() && !kSkippedFolders.has(entry.name) && !kClassRuleExcluded.has(entry.name)) {
      files.push(...sourceFiles(path.join(root, entry.name)));
    }
  }
  const headers = new Map();
  for (const file of files) {
    if (path.extname(file) !== '.h') continue;
    for (const name of declaredClasses(fs.readFileSync(file, 'utf8'))) {
      if (!headers.has(name)) headers.set(name, []);
      headers.get(name).push(relativeName(root, file));
    }
  }
  const findings = [];
  const definition = /(\w+)::(~?\w+)\s*\(/;
  for (const file of files) {
    if (path.extname(file) === '.h') continue;
    const where = relativeName(root, file);
    const folder = path.posix.dirname(where);
    fs.readFileSync(file, 'utf8')
      .split('\n')
      .forEach((line, index) => {
        if (/^\s/.test(line) || line.startsWith('//') || line.startsWith('#')) return;
        const body = line.match(definition);
        if (!body) return;
        const declaredIn = headers.get(body[1]);
        if (!declaredIn || declaredIn.some((header) => path.posix.dirname(header) === folder)) return;
        findings.push(
          `${where}:${index + 1}: writes ${body[1]}::${body[2]}, declared in ${declaredIn.join(', ')} ` +
            `(a class is written in the folder of its header)`,
        );
      });
  }
  return findings;
}

function main(argv) {
  const usage = 'usage: check_dependencies.mjs [--graph <targets.dot>] [--includes <source root>]';
  let graphFile = null;
  let sourceRoot = null;
  for (let i = 0; i < argv.length; i += 2) {
    if (argv[i] === '--graph' && argv[i + 1]) graphFile = argv[i + 1];
    else if (argv[i] === '--includes' && argv[i + 1]) sourceRoot = argv[i + 1];
    else {
      console.error(usage);
      return 2;
    }
  }
  if (!graphFile && !sourceRoot) {
    console.error(usage);
    return 2;
  }
  let failed = false;
  if (graphFile) {
    const graph = parseTargetGraph(fs.readFileSync(graphFile, 'utf8'));
    if (graph.names.size === 0) {
      console.error(`${graphFile}: no libraries (not a graph written by cmake --graphviz)`);
      return 2;
    }
    const circle = findCycle(graph);
    if (circle) {
      console.error(`The libraries depend on each other in a circle: ${circle.join(' -> ')}`);
      failed = true;
    } else {
      console.log(`${graph.names.size} libraries, no circle`);
    }
  }
  if (sourceRoot) {
    const findings = findIncludeViolations(sourceRoot);
    for (const finding of findings) console.error(finding);
    if (findings.length > 0) failed = true;
    else console.log('every layer includes only what it may');
    const elsewhere = findClassesWrittenElsewhere(sourceRoot);
    for (const finding of elsewhere) console.error(finding);
    if (elsewhere.length > 0) failed = true;
    else console.log('every class is written in the folder of its header');
  }
  return failed ? 1 : 0;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv.slice(2));
}
