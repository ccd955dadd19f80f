// Builds the editor document and the chunk tables the plug-in compiles in.
//
//   node build_document.mjs --modules DIR --out DIR [--woff2-decompress PROGRAM]
//
// Writes, into the output folder, one document per font media type
// (editor_windows.html, editor_mac.html) and one C++ chunk table for each
// (editor_document_chunks_windows.cpp, editor_document_chunks_mac.cpp). The
// output depends only on the inputs: two builds give the same bytes. Any
// failed check stops the build with a message that names its cause.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  DocumentError, checkChunkTable, checkDocumentBytes, checkInlineScript, checkInlineStyle,
  checkOnlyFontMediaTypeDiffers, checkSelfContained, cutIntoChunks,
} from './document_checks.mjs';

const editorDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const documentDir = join(editorDir, 'document');
const imageDir = join(editorDir, 'images');

// One document per font media type; the Windows deliverables (and the Linux
// build that stands in for them) use the first, the macOS deliverable the
// second.
export const DELIVERABLES = [
  { name: 'windows', label: 'Windows', fontMediaType: 'application/octet-stream', table: 'kEditorDocumentWindows' },
  { name: 'mac', label: 'macOS', fontMediaType: 'font/ttf', table: 'kEditorDocumentMac' },
];

// The page's own scripts in the order they must run: the bridge layer and the
// control library come before Bootstrap's bundle, the parameter control and
// the application after it. Each names a file of editor/document/.
const SCRIPTS_BEFORE_BOOTSTRAP = ['jsiplug.js', 'icontrols.js'];
const SCRIPTS_AFTER_BOOTSTRAP = ['ostrilon_parameter_control.js'];
// The scripts of the head, after the font faces' rules and before the body.
// window_size.js reads the web view's size while there is nothing to lay out:
// read later, with the editor's markup in the page, it would lay the whole
// page out inside the scripts, once more than the first frame does (the
// application fits its canvas to that size, and the "resize" event keeps it
// current; that listener runs before any of the page's own).
// font_loading.js starts loading both font faces at once: a face is otherwise
// fetched only when the first layout meets text set in it, and its arrival a
// moment later lays the whole editor out again.
const SCRIPTS_IN_HEAD = ['window_size.js', 'font_loading.js'];

// The application is one function run once when its script is parsed; its
// source is kept in these files of editor/document/application/, joined in
// this order inside that function. core.js holds what needs no page (it also
// runs under Node's test runner); startup.js comes last, when every function
// and value of the others exists.
export const APPLICATION_PARTS = ['core.js', 'model.js', 'grid.js', 'panel.js', 'dialogs.js', 'startup.js'];

const FONTS = [
  { family: 'Exo 2', weights: '100 900', woff2: '@fontsource-variable/exo-2/files/exo-2-latin-wght-normal.woff2' },
  {
    family: 'JetBrains Mono', weights: '100 800',
    woff2: '@fontsource-variable/jetbrains-mono/files/jetbrains-mono-latin-wght-normal.woff2',
  },
];

const LICENCES = [
  ['Exo 2', '@fontsource-variable/exo-2/LICENSE'],
  ['JetBrains Mono', '@fontsource-variable/jetbrains-mono/LICENSE'],
  ['Lucide', 'lucide/LICENSE'],
  ['Bootstrap', 'bootstrap/LICENSE'],
];

function parseArguments(argv) {
  const options = { woff2Decompress: 'woff2_decompress' };
  for (let i = 0; i < argv.length; i += 2) {
    const value = argv[i + 1];
    if (value === undefined) throw new DocumentError(`missing value for ${argv[i]}`);
    if (argv[i] === '--modules') options.modules = value;
    else if (argv[i] === '--out') options.out = value;
    else if (argv[i] === '--woff2-decompress') options.woff2Decompress = value;
    else throw new DocumentError(`unknown argument ${argv[i]}`);
  }
  if (!options.modules || !options.out) throw new DocumentError('usage: --modules DIR --out DIR [--woff2-decompress PROGRAM]');
  return options;
}

function readInput(path) {
  if (!existsSync(path)) throw new DocumentError(`missing input ${path} (run scripts/setup.sh to install the editor's packages)`);
  return readFileSync(path);
}

const readText = (path) => readInput(path).toString('utf8');

// Source-map comments refer to files beside the original; the page has none.
function stripSourceMaps(text) {
  return text.replace(/\n?\/\*# sourceMappingURL=[^*]*\*\/\s*$/, '\n').replace(/\n?\/\/# sourceMappingURL=\S*\s*$/, '\n');
}

// The fonts' Latin faces as TrueType, converted from the packages' WOFF2 files.
function convertFonts(modules, out, woff2Decompress) {
  const folder = join(out, 'fonts');
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  return FONTS.map((font) => {
    const source = join(modules, font.woff2);
    readInput(source);
    const woff2 = join(folder, font.woff2.split('/').pop());
    copyFileSync(source, woff2);
    const run = spawnSync(woff2Decompress, [woff2], { encoding: 'utf8' });
    if (run.error) throw new DocumentError(`cannot run ${woff2Decompress}: ${run.error.message}`);
    const ttf = woff2.replace(/\.woff2$/, '.ttf');
    if (run.status !== 0 || !existsSync(ttf)) {
      throw new DocumentError(`${woff2Decompress} failed on ${font.woff2}: ${(run.stderr || '').trim()}`);
    }
    const data = readFileSync(ttf);
    // A TrueType file starts with the version 1.0 tag.
    if (data.length < 12 || data.readUInt32BE(0) !== 0x00010000) {
      throw new DocumentError(`${font.woff2} did not convert to a TrueType font`);
    }
    return { ...font, data };
  });
}

function readImages() {
  const images = {};
  for (const name of ['wordmark-dark', 'wordmark-light', 'logo-dark', 'logo-light']) {
    const data = readInput(join(imageDir, `${name}.png`));
    if (!data.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) {
      throw new DocumentError(`images/${name}.png is not a PNG file`);
    }
    images[name] = `data:image/png;base64,${data.toString('base64')}`;
  }
  return images;
}

function placeImages(text, images, label) {
  const placed = text.replace(/%%IMAGE:([a-z-]+)%%/g, (whole, name) => {
    if (!(name in images)) throw new DocumentError(`${label}: no image called ${name}`);
    return images[name];
  });
  if (placed.includes('%%')) throw new DocumentError(`${label}: holds an unknown placeholder`);
  return placed;
}

function applicationScript() {
  const parts = APPLICATION_PARTS.map((file) =>
    `// --- ${file}\n${readText(join(documentDir, 'application', file)).trimEnd()}\n`);
  return { label: 'application', text: `(function () {\n'use strict';\n${parts.join('')}})();\n` };
}

function readSources(modules) {
  const images = readImages();
  const licences = {};
  for (const [name, file] of LICENCES) licences[name] = readText(join(modules, file));
  const script = (file) => ({ label: file, text: readText(join(documentDir, file)) });
  return {
    bootstrapCss: stripSourceMaps(readText(join(modules, 'bootstrap/dist/css/bootstrap.min.css'))),
    bootstrapJs: stripSourceMaps(readText(join(modules, 'bootstrap/dist/js/bootstrap.bundle.min.js'))),
    tokens: readText(join(documentDir, 'tokens.css')),
    editorCss: placeImages(readText(join(documentDir, 'editor.css')), images, 'editor.css'),
    body: placeImages(readText(join(documentDir, 'body.html')), images, 'body.html'),
    head: SCRIPTS_IN_HEAD.map(script),
    before: SCRIPTS_BEFORE_BOOTSTRAP.map(script),
    after: [...SCRIPTS_AFTER_BOOTSTRAP.map(script), applicationScript()],
    // Escaped so that the data block can hold no markup.
    licences: JSON.stringify(licences, null, 1)
      .replace(/</g, '\\u003c').replace(/>/g, '\\u003e').replace(/&/g, '\\u0026'),
  };
}

function fontFaces(fonts, mediaType) {
  return fonts.map((font) =>
    `@font-face {\n  font-family: '${font.family}';\n  font-style: normal;\n  font-weight: ${font.weights};\n` +
    `  font-display: block;\n  src: url(data:${mediaType};base64,${font.data.toString('base64')}) format("truetype");\n}\n`,
  ).join('');
}

// The document in its fixed order: head, Bootstrap's style sheet, the design
// tokens, the font faces, the editor's style sheet, the markup, the scripts
// (Bootstrap's bundle between the bridge layer and the application) and the
// licence data block.
export function assembleDocument(sources, fonts, fontMediaType) {
  const style = (text, label) => {
    checkInlineStyle(text, label);
    return `<style>\n${text.trimEnd()}\n</style>\n`;
  };
  const script = (text, label) => {
    checkInlineScript(text, label);
    return `<script>\n${text.trimEnd()}\n</script>\n`;
  };
  checkInlineScript(sources.licences, 'licence data block');
  return '<!doctype html>\n' +
    '<html lang="en" data-theme="dark" data-bs-theme="dark">\n' +
    '<head>\n' +
    '<meta charset="utf-8">\n' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
    '<title>Vaskor Ostrilon</title>\n' +
    // Nothing is drawn before the whole document is parsed and its scripts
    // have built the editor: a frame drawn in between would only lay out,
    // with the fonts, a page that the scripts are about to rebuild.
    '<link rel="expect" href="#third-party-licences" blocking="render">\n' +
    style(sources.bootstrapCss, 'bootstrap.min.css') +
    style(sources.tokens, 'tokens.css') +
    style(fontFaces(fonts, fontMediaType), 'font faces') +
    sources.head.map((s) => script(s.text, s.label)).join('') +
    style(sources.editorCss, 'editor.css') +
    '</head>\n' +
    '<body>\n' +
    sources.body.trimEnd() + '\n' +
    sources.before.map((s) => script(s.text, s.label)).join('') +
    script(sources.bootstrapJs, 'bootstrap.bundle.min.js') +
    sources.after.map((s) => script(s.text, s.label)).join('') +
    `<script type="application/json" id="third-party-licences">\n${sources.licences}\n</script>\n` +
    '</body>\n' +
    '</html>\n';
}

export function chunkTableSource(chunks, tableName, byteCount) {
  const lines = [
    '// Generated by editor/build/build_document.mjs from the editor document; do not edit.',
    `// ${byteCount} bytes of document, ${chunks.length} chunks of base64.`,
    '#include "editor/editor_document_chunks.h"',
    '',
    'namespace ostrilon {',
    'namespace {',
    '',
  ];
  chunks.forEach((chunk, i) => lines.push(`const char kChunk${i}[] = "${chunk}";`));
  lines.push('', `const char* const kChunks[${chunks.length}] = {`);
  for (let i = 0; i < chunks.length; i += 8) {
    lines.push('  ' + chunks.slice(i, i + 8).map((_, j) => `kChunk${i + j},`).join(' '));
  }
  lines.push('};', '', '} // namespace', '',
    `extern const EditorDocumentChunks ${tableName}{${chunks.length}, kChunks};`, '', '} // namespace ostrilon', '');
  return lines.join('\n');
}

export function build(options) {
  mkdirSync(options.out, { recursive: true });
  const fonts = convertFonts(options.modules, options.out, options.woff2Decompress);
  const built = DELIVERABLES.map((deliverable) => {
    // Each document is read and assembled afresh, so that the comparison
    // below compares two builds and not one text with itself.
    const html = assembleDocument(readSources(options.modules), fonts, deliverable.fontMediaType);
    const bytes = Buffer.from(html, 'utf8');
    const label = `${deliverable.label} document`;
    checkDocumentBytes(bytes, label);
    checkSelfContained(html, label);
    const chunks = cutIntoChunks(bytes);
    checkChunkTable(chunks, bytes, label);
    return { ...deliverable, html, bytes, chunks };
  });
  checkOnlyFontMediaTypeDiffers(built[0], built[1], FONTS.length);
  for (const document of built) {
    writeFileSync(join(options.out, `editor_${document.name}.html`), document.bytes);
    writeFileSync(join(options.out, `editor_document_chunks_${document.name}.cpp`),
      chunkTableSource(document.chunks, document.table, document.bytes.length));
    const characters = document.chunks.reduce((sum, chunk) => sum + chunk.length, 0);
    console.log(`Editor document (${document.label}): ${document.bytes.length} bytes, ` +
      `${document.chunks.length} chunks (${characters} base64 characters)`);
  }
  return built;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  try {
    build(parseArguments(process.argv.slice(2)));
  } catch (error) {
    if (!(error instanceof DocumentError)) throw error;
    console.error(`Editor document: ${error.message}`);
    process.exit(1);
  }
}
