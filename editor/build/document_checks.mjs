// What must hold of the editor document and of its chunk table before either
// may be compiled into a deliverable. Every check throws a DocumentError that
// names the cause; none of them changes its input.

export class DocumentError extends Error {
  constructor(message) {
    super(message);
    this.name = 'DocumentError';
  }
}

export const CHUNK_LENGTH = 4096;

const BASE64_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// Where in a text an offset lies, for messages a person can act on.
function lineOf(text, offset) {
  let line = 1;
  for (let i = 0; i < offset && i < text.length; i++) if (text.charCodeAt(i) === 10) line++;
  return line;
}

// The raw bytes: UTF-8 throughout, no NUL (the loader ends the page at the
// first one) and no byte-order mark anywhere.
export function checkDocumentBytes(bytes, label) {
  const nul = bytes.indexOf(0);
  if (nul >= 0) throw new DocumentError(`${label}: holds a NUL byte at byte ${nul}`);
  const bom = bytes.indexOf(Buffer.from([0xef, 0xbb, 0xbf]));
  if (bom >= 0) throw new DocumentError(`${label}: holds a byte-order mark at byte ${bom}`);
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new DocumentError(`${label}: is not valid UTF-8`);
  }
}

// An inline script or style must not hold the text that would end its element
// early; what followed would be parsed as markup.
export function checkInlineScript(text, label) {
  const at = text.search(/<\/script/i);
  if (at >= 0) throw new DocumentError(`${label}: inline script holds "</script" at line ${lineOf(text, at)}`);
}

export function checkInlineStyle(text, label) {
  const at = text.search(/<\/style/i);
  if (at >= 0) throw new DocumentError(`${label}: inline style holds "</style" at line ${lineOf(text, at)}`);
}

function pointsInside(value) {
  return /^\s*(data:|#)/i.test(value);
}

const REFERENCE_ATTRIBUTES = '(?:src|href|xlink:href|srcset|poster|action|formaction|ping|background)';

// Splits a document into its markup and the contents of its script elements,
// so that each is searched with the rules that fit it.
function splitScripts(html) {
  const markup = [];
  const scripts = [];
  const open = /<script\b[^>]*>/gi;
  let from = 0;
  for (let m = open.exec(html); m; m = open.exec(html)) {
    const end = html.slice(open.lastIndex).search(/<\/script/i);
    if (end < 0) throw new DocumentError(`script element at line ${lineOf(html, m.index)} is not closed`);
    markup.push({ text: html.slice(from, open.lastIndex), at: from });
    scripts.push({ text: html.slice(open.lastIndex, open.lastIndex + end), at: open.lastIndex });
    from = open.lastIndex + end;
    open.lastIndex = from;
  }
  markup.push({ text: html.slice(from), at: from });
  return { markup, scripts };
}

// The page has no base address and may load nothing: every src, href and
// url( points at inline data or at a fragment of the page itself.
export function checkSelfContained(html, label) {
  const fail = (what, offset, value) => {
    throw new DocumentError(
      `${label}: ${what} at line ${lineOf(html, offset)} points outside the document: ${value.slice(0, 60)}`);
  };
  const urls = /url\(\s*(['"]?)/gi;
  for (let m = urls.exec(html); m; m = urls.exec(html)) {
    const value = html.slice(urls.lastIndex, urls.lastIndex + 80);
    if (!pointsInside(value)) fail('url(', m.index, value);
  }
  for (const m of html.matchAll(/@import\b/gi)) fail('@import', m.index, html.slice(m.index, m.index + 60));
  for (const m of html.matchAll(/[#@]\s*source(?:Mapping)?URL\s*=/g)) {
    fail('source-map comment', m.index, html.slice(m.index, m.index + 60));
  }

  const { markup, scripts } = splitScripts(html);
  const markupAttribute = new RegExp(`\\s${REFERENCE_ATTRIBUTES}\\s*=\\s*(["']?)`, 'gi');
  for (const part of markup) {
    for (let m = markupAttribute.exec(part.text); m; m = markupAttribute.exec(part.text)) {
      const value = part.text.slice(markupAttribute.lastIndex, markupAttribute.lastIndex + 80);
      if (!pointsInside(value)) fail(m[0].trim(), part.at + m.index, value);
    }
  }
  // Inside scripts only markup in quoted strings counts (a variable called
  // src is not a reference).
  const scriptAttribute = new RegExp(`\\s${REFERENCE_ATTRIBUTES}\\s*=\\s*\\\\?(["'])`, 'gi');
  for (const part of scripts) {
    for (let m = scriptAttribute.exec(part.text); m; m = scriptAttribute.exec(part.text)) {
      const value = part.text.slice(scriptAttribute.lastIndex, scriptAttribute.lastIndex + 80);
      if (!pointsInside(value)) fail(m[0].trim(), part.at + m.index, value);
    }
  }
}

// The deliverables' documents are built one by one; they may differ only in
// the media type of the font data URLs, and both carry the same fonts.
export function checkOnlyFontMediaTypeDiffers(first, second, fontFaces) {
  const marker = (type) => `data:${type};base64,`;
  const a = first.html.split(marker(first.fontMediaType));
  const b = second.html.split(marker(second.fontMediaType));
  if (a.length - 1 !== fontFaces || b.length - 1 !== fontFaces) {
    throw new DocumentError(
      `the ${first.label} and ${second.label} documents should each hold ${fontFaces} font data URLs ` +
      `of their own media type; they hold ${a.length - 1} and ${b.length - 1}`);
  }
  let offset = 0;
  for (let i = 0; i < a.length; i++) {
    if (a[i] !== b[i]) {
      let at = 0;
      while (at < a[i].length && a[i][at] === b[i][at]) at++;
      throw new DocumentError(
        `the ${first.label} and ${second.label} documents differ in more than the font media type ` +
        `(near character ${offset + at})`);
    }
    offset += a[i].length;
  }
}

// Cuts the standard base64 of the document into chunks of CHUNK_LENGTH
// characters, the last one shorter and never empty.
export function cutIntoChunks(bytes) {
  const text = Buffer.from(bytes).toString('base64');
  const chunks = [];
  for (let at = 0; at < text.length; at += CHUNK_LENGTH) chunks.push(text.slice(at, at + CHUNK_LENGTH));
  return chunks;
}

// The plug-in's loader, step for step: join the chunks, decode into a buffer
// of floor(n × 3 / 4) + 1 bytes, stop at the first character outside the
// alphabet or at the byte limit, drop trailing bits.
export function decodeLikeTheLoader(chunks) {
  const joined = chunks.join('');
  const limit = Math.floor((joined.length * 3) / 4);
  const out = Buffer.alloc(limit + 1);
  let count = 0;
  let bits = 0;
  let held = 0;
  for (let i = 0; i < joined.length && count < limit; i++) {
    const value = BASE64_ALPHABET.indexOf(joined[i]);
    if (value < 0) break;
    bits = ((bits << 6) | value) & 0xffffff;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out[count++] = (bits >> held) & 0xff;
    }
  }
  return out.subarray(0, count);
}

export function checkChunkTable(chunks, bytes, label) {
  if (chunks.length === 0) throw new DocumentError(`${label}: the chunk table is empty`);
  chunks.forEach((chunk, i) => {
    const last = i === chunks.length - 1;
    if (chunk.length === 0 || chunk.length > CHUNK_LENGTH || (!last && chunk.length !== CHUNK_LENGTH)) {
      throw new DocumentError(`${label}: chunk ${i} holds ${chunk.length} characters`);
    }
  });
  const decoded = decodeLikeTheLoader(chunks);
  if (decoded.length !== bytes.length || !decoded.equals(Buffer.from(bytes))) {
    let at = 0;
    while (at < decoded.length && at < bytes.length && decoded[at] === bytes[at]) at++;
    throw new DocumentError(
      `${label}: decoding the chunk table gives ${decoded.length} bytes that differ from the ` +
      `${bytes.length}-byte document from byte ${at}`);
  }
}
