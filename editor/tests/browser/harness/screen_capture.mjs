// The whole screen of a virtual X display, as a person would see it: Xvfb
// keeps its screen in a file (its -fbdir option) in the X window dump format,
// which this module reads and writes out as PNG.
//
//   const screen = readXvfbScreen(`${fbdir}/Xvfb_screen0`);  // {width, height, rgb}
//   writePng(path, screen);
//   windowBounds(screen, background)   // the box of every pixel unlike the background
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

// An X window dump of a TrueColor screen of 24 or 32 bits per pixel.
export function readXvfbScreen(path) {
  const file = readFileSync(path);
  const word = (index) => file.readUInt32BE(index * 4);
  const headerSize = word(0);
  const version = word(1);
  const width = word(4);
  const height = word(5);
  const byteOrder = word(7);
  const bitsPerPixel = word(11);
  const bytesPerLine = word(12);
  const [redMask, greenMask, blueMask] = [word(14), word(15), word(16)];
  const colours = word(19);
  if (version !== 7 || (bitsPerPixel !== 32 && bitsPerPixel !== 24)) {
    throw new Error(`${path}: not a 24 or 32 bit X window dump (version ${version}, ${bitsPerPixel} bits)`);
  }
  const start = headerSize + colours * 12;
  const bytes = bitsPerPixel / 8;
  const shift = (mask) => 31 - Math.clz32(mask & -mask);
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = start + y * bytesPerLine + x * bytes;
      let pixel = 0;
      for (let b = 0; b < bytes; b++) {
        const byte = file[at + (byteOrder === 0 ? b : bytes - 1 - b)];
        pixel |= byte << (8 * b);
      }
      pixel >>>= 0;
      const out = (y * width + x) * 3;
      rgb[out] = (pixel & redMask) >>> shift(redMask);
      rgb[out + 1] = (pixel & greenMask) >>> shift(greenMask);
      rgb[out + 2] = (pixel & blueMask) >>> shift(blueMask);
    }
  }
  return { width, height, rgb };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// An 8-bit RGB PNG of the screen.
export function writePng(path, { width, height, rgb }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  const rows = Buffer.alloc(height * (width * 3 + 1));
  for (let y = 0; y < height; y++) {
    rows[y * (width * 3 + 1)] = 0; // no filter
    rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  writeFileSync(path, Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]));
}

// The smallest box holding every pixel that differs from the background
// colour [r, g, b]: on an empty Xvfb screen, the windows. Null when none does.
export function windowBounds({ width, height, rgb }, background) {
  let left = width;
  let top = height;
  let right = -1;
  let bottom = -1;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = (y * width + x) * 3;
      if (rgb[at] === background[0] && rgb[at + 1] === background[1] && rgb[at + 2] === background[2]) continue;
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
  return right < 0 ? null : { left, top, width: right - left + 1, height: bottom - top + 1 };
}
