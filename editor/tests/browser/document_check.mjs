// Loads the built editor document in Chromium's headless shell, as a file with
// no base address, and checks that it stands on its own and fits its canvas:
// - no request to anything but the document itself, no page error;
// - in the dark and the light theme, at scale 0.6, 1.0 and 1.5, nothing inside the
//   800 × 656 canvas overflows and both columns keep to the 576 px budget,
//   once as the document stands and once with the rows and fields the
//   application builds into it;
// - screenshots of each case (and of the About dialog) for a person to look at.
//
//   node document_check.mjs --document FILE.html --out DIR [--browser PROGRAM]
import { mkdirSync, existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { fillLikeTheApplication } from './application_fixture.mjs';
import { startBrowser } from './harness/browser_folder.mjs';
import { headlessShellPath } from './harness/paths.mjs';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!args.document || !args.out) {
  console.error('usage: node document_check.mjs --document FILE.html --out DIR [--browser PROGRAM]');
  process.exit(2);
}
// The browser's engine without windows of its own, as a web view embeds it.
let browserPath;
try {
  browserPath = args.browser || headlessShellPath();
} catch (error) {
  console.error(error.message);
  process.exit(1);
}
if (!existsSync(browserPath)) {
  console.error(`the browser is missing (${browserPath}); scripts/setup.sh installs it`);
  process.exit(1);
}
const documentUrl = pathToFileURL(resolve(args.document)).href;
mkdirSync(args.out, { recursive: true });

const failures = [];
let passed = 0;
function expect(condition, what) {
  if (condition) passed++;
  else failures.push(what);
}

// The browser's profile, configuration and caches are a folder of its own,
// removed once the browser has ended (browser_folder.mjs).
const started = await startBrowser({
  program: browserPath,
  persistent: true,
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  viewport: { width: 800, height: 656 },
});
const context = started.context;
// No time limit on the browser's waits: a busy machine may take any time.
context.setDefaultTimeout(0);

// Everything the document asks for is recorded; only the document itself may
// be fetched (its own data: URLs are part of it), anything else is refused as
// well as reported.
const requests = [];
context.on('request', (request) => requests.push(request.url()));
await context.route('**/*', (route) => {
  if (route.request().url() === documentUrl) route.continue();
  else route.abort();
});

// Measures, inside the page, what must hold of the canvas.
function measureLayout() {
  const rect = (el) => el.getBoundingClientRect();
  const zoom = parseFloat(getComputedStyle(document.getElementById('viewport')).zoom) || 1;
  const canvas = rect(document.getElementById('viewport'));
  const problems = [];
  // Visually hidden elements (clipped to nothing) are for screen readers only.
  const visible = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden' &&
    !el.closest('.sr-only') && getComputedStyle(el).clip !== 'rect(0px, 0px, 0px, 0px)';
  for (const el of document.querySelectorAll('#viewport *')) {
    if (!visible(el)) continue;
    const r = rect(el);
    if (r.width === 0 && r.height === 0) continue;
    // Pseudo-frames and shadows may lie outside an element; boxes may not.
    if (r.left < canvas.left - 0.5 || r.top < canvas.top - 0.5 || r.right > canvas.right + 0.5 ||
        r.bottom > canvas.bottom + 0.5) {
      problems.push(`${describe(el)} lies outside the canvas (${fmt(r)})`);
    }
  }
  for (const el of document.querySelectorAll('#editor, #panel, #pattern-view, #pattern-grid, #editor-footer, ' +
    '.panel-header, .pattern-header, #link-controls, #step-tools, .help-area')) {
    if (!visible(el)) continue;
    const overflowX = el.scrollWidth - el.clientWidth;
    const overflowY = el.scrollHeight - el.clientHeight;
    if (overflowX > 1 || overflowY > 1) problems.push(`${describe(el)} overflows by ${overflowX} × ${overflowY}`);
  }
  // A field's parts stay inside the field (its pulse frame may not count;
  // its note is meant to open over what lies below).
  for (const field of document.querySelectorAll('#viewport .field')) {
    if (!visible(field)) continue;
    const box = rect(field);
    for (const part of field.querySelectorAll(':scope > :not(.field-feedback), :scope > :not(.field-feedback) *')) {
      if (!visible(part)) continue;
      const r = rect(part);
      if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5) {
        problems.push(`${describe(part)} sticks out of its field (${fmt(r)} in ${fmt(box)})`);
      }
    }
  }
  // Text cut off inside a control: an input's value by its scroll width, any
  // other element's text by the width of its text.
  for (const el of document.querySelectorAll('#viewport button, #viewport select, #viewport input:not([type=hidden]), ' +
    '#viewport label, #viewport h2, #viewport span, #viewport p')) {
    if (!visible(el) || el.matches('#about, #brand-logo, #resize') || getComputedStyle(el).textOverflow === 'ellipsis') continue;
    const style = getComputedStyle(el);
    const room = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    let need;
    if (el.matches('input, select')) {
      need = el.scrollWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    } else {
      if (!el.textContent.trim() || el.children.length > 0) continue;
      const range = document.createRange();
      range.selectNodeContents(el);
      need = range.getBoundingClientRect().width / zoom;
    }
    if (need - room > 1) problems.push(`${describe(el)} cuts its text (${need.toFixed(1)} > ${room.toFixed(1)})`);
  }
  // Both columns end where the footer row begins: 16 + 576.
  const budget = {};
  for (const id of ['panel', 'pattern-view']) {
    const el = document.getElementById(id);
    let bottom = rect(el).top;
    for (const child of el.children) if (visible(child)) bottom = Math.max(bottom, rect(child).bottom);
    budget[id] = { top: (rect(el).top - canvas.top) / zoom, height: rect(el).height / zoom,
      contentBottom: (bottom - canvas.top) / zoom };
  }
  return { problems, budget, canvas: { width: canvas.width / zoom, height: canvas.height / zoom } };

  function describe(el) {
    return el.id ? `#${el.id}` : `${el.tagName.toLowerCase()}.${[...el.classList].join('.')}` +
      (el.closest('[id]') ? ` in #${el.closest('[id]').id}` : '');
  }
  function fmt(r) { return `${r.left.toFixed(1)},${r.top.toFixed(1)} ${r.width.toFixed(1)}×${r.height.toFixed(1)}`; }
}

const themes = ['dark', 'light'];
const scales = [0.6, 1, 1.5];
// One load of the document serves every case: the theme and the scale change
// the way the application changes them, and the application's content is
// added after the document has been checked as it stands.
try {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.goto(documentUrl, { waitUntil: 'load' });
  await page.evaluate(() => document.fonts.ready);
  const fonts = await page.evaluate(() => ['Exo 2', 'JetBrains Mono'].map((f) => document.fonts.check(`600 14px '${f}'`)));
  expect(fonts.every(Boolean), `the inline fonts are not in use (${fonts})`);
  for (const filling of ['document', 'application']) {
    if (filling === 'application') await page.evaluate(fillLikeTheApplication);
    for (const theme of themes) {
      for (const scale of scales) {
        const name = `${filling}-${theme}-${scale.toFixed(1)}`;
        await page.setViewportSize({ width: Math.round(800 * scale), height: Math.round(656 * scale) });
        await page.evaluate(({ theme, scale }) => {
          document.documentElement.dataset.theme = theme;
          document.documentElement.dataset.bsTheme = theme;
          document.body.style.setProperty('--ui-scale', String(scale));
        }, { theme, scale });
        const layout = await page.evaluate(measureLayout);
        expect(Math.abs(layout.canvas.width - 800) < 0.5 && Math.abs(layout.canvas.height - 656) < 0.5,
          `${name}: the canvas is ${layout.canvas.width} × ${layout.canvas.height}`);
        for (const problem of layout.problems) expect(false, `${name}: ${problem}`);
        for (const [id, b] of Object.entries(layout.budget)) {
          expect(Math.abs(b.top - 16) < 0.5 && b.height <= 576.5 && b.contentBottom <= 16 + 576 + 0.5,
            `${name}: #${id} breaks the 576 px budget (top ${b.top}, height ${b.height}, content to ${b.contentBottom})`);
        }
        await page.screenshot({ path: join(args.out, `${name}.png`) });
      }
    }
  }
  // The About dialog in both themes at the larger scale.
  for (const theme of themes) {
    await page.evaluate((theme) => {
      document.documentElement.dataset.theme = theme;
      document.documentElement.dataset.bsTheme = theme;
      bootstrap.Modal.getOrCreateInstance(document.getElementById('about-dialog')).show();
    }, theme);
    await page.waitForFunction(() => document.querySelector('#about-dialog.show') &&
      !document.querySelector('.modal-backdrop.fade:not(.show)') &&
      getComputedStyle(document.getElementById('about-dialog')).opacity === '1');
    const dialog = await page.evaluate(() => {
      const box = document.querySelector('#about-dialog .modal-content').getBoundingClientRect();
      return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: innerWidth, height: innerHeight };
    });
    expect(dialog.left >= 0 && dialog.top >= 0 && dialog.right <= dialog.width && dialog.bottom <= dialog.height,
      `about-${theme}: the About dialog does not fit the window (${JSON.stringify(dialog)})`);
    await page.screenshot({ path: join(args.out, `application-${theme}-1.5-about.png`) });
    await page.evaluate(() => {
      const dialog = document.getElementById('about-dialog');
      return new Promise((done) => {
        dialog.addEventListener('hidden.bs.modal', done, { once: true });
        bootstrap.Modal.getInstance(dialog).hide();
      });
    });
  }
  expect(errors.length === 0, `page errors: ${errors.join(' | ')}`);
  await page.close();
} finally {
  const problem = await started.close();
  expect(!problem, problem);
}

const outside = requests.filter((url) => url !== documentUrl && !url.startsWith('data:'));
expect(requests.includes(documentUrl), 'the document itself was never requested');
expect(outside.length === 0, `requests outside the document: ${[...new Set(outside)].join(', ')}`);

for (const failure of failures) console.log(`FAIL ${failure}`);
console.log(`Screenshots in ${args.out}`);
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
