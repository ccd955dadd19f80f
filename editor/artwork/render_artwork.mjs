// Renders the editor's four images (the wordmark and the maker's logo, each for
// the dark and the light theme) from the SVG drawings beside this file, at
// three times their shown size, with the document's own fonts. The PNG files
// are kept in the repository; run this after changing a drawing:
//   node editor/artwork/render_artwork.mjs
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startBrowser } from '../tests/browser/harness/browser_folder.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const modules = join(here, '..', 'node_modules');
const out = join(here, '..', 'images');
const scale = 3;
const inks = { dark: '#FFFFFF', light: '#14110E' };

const font = (family, file, weights) =>
  `@font-face{font-family:'${family}';font-weight:${weights};src:url(data:font/woff2;base64,` +
  readFileSync(join(modules, file)).toString('base64') + `) format('woff2');}`;
const fonts =
  font('Exo 2', '@fontsource-variable/exo-2/files/exo-2-latin-wght-normal.woff2', '100 900') +
  font('JetBrains Mono', '@fontsource-variable/jetbrains-mono/files/jetbrains-mono-latin-wght-normal.woff2', '100 800');

// The browser's profile, caches and configuration go into a folder of its own
// (browser_folder.mjs), removed once it has ended.
const started = await startBrowser({
  program: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const { browser } = started;
try {
  const page = await browser.newPage({ deviceScaleFactor: scale });
  mkdirSync(out, { recursive: true });
  for (const name of ['wordmark', 'logo']) {
    const svg = readFileSync(join(here, `${name}.svg`), 'utf8');
    for (const [theme, ink] of Object.entries(inks)) {
      await page.setContent(`<!doctype html><style>${fonts}html,body{margin:0;background:transparent}` +
        `svg{display:block;color:${ink}}</style>${svg}`);
      await page.evaluate(() => document.fonts.ready);
      const png = await page.locator('svg').screenshot({ omitBackground: true });
      writeFileSync(join(out, `${name}-${theme}.png`), png);
      console.log(`${name}-${theme}.png: ${png.length} bytes`);
    }
  }
} finally {
  const problem = await started.close();
  if (problem) console.error(problem);
}
