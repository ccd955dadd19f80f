import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  CHUNK_LENGTH, DocumentError, checkChunkTable, checkDocumentBytes, checkInlineScript, checkInlineStyle,
  checkOnlyFontMediaTypeDiffers, checkSelfContained, cutIntoChunks, decodeLikeTheLoader,
} from '../../build/document_checks.mjs';
import { assembleDocument, build } from '../../build/build_document.mjs';

const editorDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const rejects = (fn, pattern) => assert.throws(fn, (e) => e instanceof DocumentError && pattern.test(e.message));

test('bytes: a NUL, a byte-order mark or broken UTF-8 fail, naming the cause', () => {
  checkDocumentBytes(Buffer.from('<p>fine — ünïcode</p>'), 'doc');
  rejects(() => checkDocumentBytes(Buffer.from('<p>a\0b</p>'), 'doc'), /NUL byte at byte 4/);
  rejects(() => checkDocumentBytes(Buffer.from('\ufeff<p>'), 'doc'), /byte-order mark at byte 0/);
  rejects(() => checkDocumentBytes(Buffer.from('<p>x\ufeffy</p>'), 'doc'), /byte-order mark at byte 4/);
  rejects(() => checkDocumentBytes(Buffer.from([0x3c, 0xc3, 0x28]), 'doc'), /not valid UTF-8/);
});

test('inline script and style may not hold their own end tag', () => {
  checkInlineScript('var a = "<\\/script>";', 's');
  checkInlineStyle('a::after { content: "<\\/style>"; }', 'c');
  rejects(() => checkInlineScript('x;\nvar a = "</SCRIPT>";', 'app.js'), /app.js: inline script holds "<\/script" at line 2/);
  rejects(() => checkInlineStyle('a{}\n</style >', 'editor.css'), /editor.css: inline style holds "<\/style" at line 2/);
  const sources = { bootstrapCss: '', tokens: '', editorCss: '', body: '', head: [], before: [{ label: 'bad.js', text: '"</script>"' }],
    after: [], bootstrapJs: '', licences: '{}' };
  rejects(() => assembleDocument(sources, [], 'font/ttf'), /bad.js/);
});

test('every src, href and url( must point at data: or #', () => {
  const inside = [
    '<img src="data:image/png;base64,AAAA" alt="">',
    '<a href="#about">About</a>',
    '<style>a{background:url("data:image/svg+xml,%3csvg%3e")} b{background:url( #x )}</style>',
    '<script>const href = link; el.src = data;</script>',
    '<script>const t = \'<a href="#top">\';</script>',
  ];
  for (const html of inside) checkSelfContained(html, 'doc');
  const outside = [
    ['<img src="logo.png">', /src="/],
    ["<link rel=stylesheet href='https://example.invalid/a.css'>", /href='/],
    ['<img src=logo.png>', /src=/],
    ['<style>@font-face{src:url(font.woff2)}</style>', /url\(/],
    ["<style>a{background:url('//cdn.invalid/x.png')}</style>", /url\(/],
    ['<style>@import "x.css";</style>', /@import/],
    ['<style>a{}\n/*# sourceMappingURL=bootstrap.min.css.map */</style>', /source-map/],
    ['<script>x()\n//# sourceMappingURL=x.js.map\n</script>', /source-map/],
    ['<script>const t = \'<img src="http://example.invalid/p.gif">\';</script>', /src="/],
    ['<svg><use xlink:href="sprite.svg#i"></use></svg>', /xlink:href/],
  ];
  for (const [html, what] of outside) rejects(() => checkSelfContained(html, 'doc'), what);
  rejects(() => checkSelfContained('<p>\n\n<img src="x.png"></p>', 'doc'), /at line 3/);
});

test('the two documents may differ only in the font media type', () => {
  const page = (type) => `<style>@font-face{src:url(data:${type};base64,AAEC)} @font-face{src:url(data:${type};base64,AwQF)}</style><p>x</p>`;
  const windows = { label: 'Windows', fontMediaType: 'application/octet-stream', html: page('application/octet-stream') };
  const mac = { label: 'macOS', fontMediaType: 'font/ttf', html: page('font/ttf') };
  checkOnlyFontMediaTypeDiffers(windows, mac, 2);
  rejects(() => checkOnlyFontMediaTypeDiffers(windows, { ...mac, html: mac.html.replace('<p>x', '<p>y') }, 2),
    /differ in more than the font media type/);
  rejects(() => checkOnlyFontMediaTypeDiffers(windows, { ...mac, html: mac.html.replace('AwQF', 'AwQG') }, 2),
    /differ in more than the font media type/);
  rejects(() => checkOnlyFontMediaTypeDiffers(windows, { ...mac, html: page('application/octet-stream') }, 2),
    /hold 2 and 0/);
});

test('chunks: 4096 characters each, the last shorter, decoding gives the document', () => {
  const bytes = Buffer.alloc(CHUNK_LENGTH * 3 / 4 * 2 + 100);
  for (let i = 0; i < bytes.length; i++) bytes[i] = 1 + (i * 7919) % 255;
  const chunks = cutIntoChunks(bytes);
  assert.deepEqual(chunks.map((c) => c.length), [4096, 4096, 136]);
  checkChunkTable(chunks, bytes, 'doc');
  assert.ok(decodeLikeTheLoader(chunks).equals(bytes));

  // Padding inside the text ends the document early.
  const early = [Buffer.from('ab').toString('base64') + Buffer.from('cd').toString('base64')];
  assert.equal(decodeLikeTheLoader(early).toString(), 'ab');
  rejects(() => checkChunkTable(early, Buffer.from('abcd'), 'doc'), /gives 2 bytes that differ/);
  rejects(() => checkChunkTable([chunks[0].slice(1), chunks[1], chunks[2]], bytes, 'doc'), /chunk 0 holds 4095/);
  rejects(() => checkChunkTable([chunks[0], chunks[1], ''], bytes, 'doc'), /chunk 2 holds 0/);
});

test('two builds give the same bytes, and the tables decode to the documents', () => {
  const outs = [mkdtempSync(join(tmpdir(), 'editor-doc-')), mkdtempSync(join(tmpdir(), 'editor-doc-'))];
  try {
    const log = console.log;
    console.log = () => {};
    try {
      for (const out of outs) build({ modules: join(editorDir, 'node_modules'), out, woff2Decompress: 'woff2_decompress' });
    } finally {
      console.log = log;
    }
    const files = readdirSync(outs[0]).filter((f) => /\.(html|cpp)$/.test(f)).sort();
    assert.deepEqual(files, ['editor_document_chunks_mac.cpp', 'editor_document_chunks_windows.cpp',
      'editor_mac.html', 'editor_windows.html']);
    for (const file of files) assert.ok(readFileSync(join(outs[0], file)).equals(readFileSync(join(outs[1], file))), file);
    const html = readFileSync(join(outs[0], 'editor_windows.html'), 'utf8');
    assert.match(html, /^<!doctype html>\n<html lang="en" data-theme="dark" data-bs-theme="dark">/);
    assert.match(html, /format\("truetype"\)/);
    const order = ['Bootstrap  v5.3.3', '--vk-black', "font-family: 'Exo 2'", '#viewport {', '<div id="viewport">',
      '<script>\n/*!\n  * Bootstrap v5.3.3', 'id="third-party-licences"'];
    const at = order.map((marker) => html.indexOf(marker));
    assert.ok(at.every((p, i) => p > 0 && (i === 0 || p > at[i - 1])), `pieces out of order: ${at}`);
    const licences = JSON.parse(html.match(/id="third-party-licences">\n([\s\S]*?)\n<\/script>/)[1]);
    assert.deepEqual(Object.keys(licences), ['Exo 2', 'JetBrains Mono', 'Lucide', 'Bootstrap']);
    assert.match(licences['Exo 2'], /SIL Open Font License/);
  } finally {
    for (const out of outs) rmSync(out, { recursive: true, force: true });
  }
});

test('the markup holds every element the scripts and the style sheet look up, once', () => {
  const body = readFileSync(join(editorDir, 'document', 'body.html'), 'utf8');
  const ids = [
    'viewport', 'transport', 'editor', 'panel', 'lane-title', 'lane-status', 'rhythm-common', 'rhythm-common-fields',
    'rhythm-generator', 'rhythm-tabs', 'tab-euclidean', 'tab-custom', 'rhythm-euclidean', 'rhythm-euclidean-fields',
    'rhythm-custom', 'step-tools', 'step-index', 'step-toggle', 'step-accent', 'output-fields', 'routing-fields',
    'dynamics-fields', 'mode-help', 'modulation-fields', 'pattern-view', 'enabled-count', 'lane-tools', 'copy-lane',
    'paste-lane-tooltip', 'paste-lane', 'link-controls', 'link-selectors', 'link-group', 'output-lane',
    'lane-edit-status', 'step-edit-help', 'rhythm-mode', 'pattern-grid', 'tabs', 'lanes', 'lane-switches',
    'lane-solos', 'lane-summary', 'editor-footer', 'about', 'preset-actions', 'preset-current', 'open-state',
    'save-state', 'input-error', 'control-help', 'brand-logo', 'resize', 'preset-load-dialog', 'preset-list',
    'preset-list-help', 'preset-load-status', 'cancel-preset-load', 'load-preset-confirm', 'preset-save-dialog',
    'preset-name', 'preset-save-help', 'preset-save-status', 'cancel-preset-save', 'save-preset-confirm',
    'about-dialog', 'version', 'copyright', 'theme-select', 'tooltip-preference', 'tooltips-toggle', 'tooltips-help',
    'close-about',
  ];
  for (const id of ids) {
    assert.equal(body.split(`id="${id}"`).length - 1, 1, `#${id}`);
  }
  for (const marker of ['class="panel-header"', 'class="pattern-header"', 'class="help-area"', 'class="product-logo"',
    'class="nav nav-tabs"', 'class="card"']) {
    assert.ok(body.includes(marker), marker);
  }
  assert.equal(body.split('class="modal"').length - 1, 3);
  assert.equal(body.split('class="btn-close"').length - 1, 3, 'each dialog has a close button in its header');
  assert.match(body, /<main id="editor" aria-label="Vaskor Ostrilon" aria-busy="true" inert>/);
  assert.match(body, /id="control-help" class="sr-only" role="status">Loading lane parameters…</);
});
