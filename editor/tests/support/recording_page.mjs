// The built editor document in Chromium with a recording IPlugSendMsg in
// place of the native host: every message the page posts is kept, and the
// test plays the plug-in's side by calling the page's receivers with the texts
// the plug-in would send. The page is asked for its test access
// (window.__ostrilonModel).
//
// OSTRILON_EDITOR_DOCUMENT names the built document (default: the plain
// build's); the browser is Debian's headless shell. Either missing fails the test.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { startBrowser } from '../browser/harness/browser_folder.mjs';
import { headlessShellPath, repositoryRoot } from '../browser/harness/paths.mjs';

export function documentUrl() {
  const path = process.env.OSTRILON_EDITOR_DOCUMENT ||
    join(repositoryRoot, 'build/plain/editor/document/editor_windows.html');
  assert.ok(existsSync(path), `the built editor document is missing at ${path}; build the plug-in or name it in ` +
    'OSTRILON_EDITOR_DOCUMENT');
  return pathToFileURL(resolve(path)).href;
}

// The browser's engine without windows of its own, as a web view embeds it;
// each page gets a context of its own. Its configuration and caches are a
// folder of its own, and close() returns once every process of the browser
// has ended and that folder is gone.
export async function launchBrowser() {
  const started = await startBrowser({
    program: headlessShellPath(),
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  const { browser } = started;
  browser.close = async () => {
    const problem = await started.close();
    assert.ok(!problem, problem);
  };
  return browser;
}

export const base64 = (text) => Buffer.from(text, 'utf8').toString('base64');

// The receivers' arguments as the plug-in formats them: the size is the
// base64 length plus one.
export function samfdArguments(message, tag = -1) {
  const text = base64(typeof message === 'string' ? message : JSON.stringify(message));
  return [tag, text.length + 1, text];
}

// beforeDocument: a script that runs before the document's own; fakeClock:
// the page's timers run only when the test advances page.clock; url: another
// document than the built one.
export async function openRecordingPage(browser,
  { throwOnPost = false, beforeDocument = null, fakeClock = false, url = null } = {}) {
  const page = await browser.newPage({ viewport: { width: 800, height: 656 } });
  // No time limit on the browser's waits: a busy machine may take any time.
  page.setDefaultTimeout(0);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  if (fakeClock) await page.clock.install();
  if (beforeDocument) await page.addInitScript(beforeDocument);
  await page.addInitScript((throwing) => {
    window.__OSTRILON_TEST__ = true;
    window.__posted = [];
    window.IPlugSendMsg = (message) => {
      window.__posted.push(JSON.parse(JSON.stringify(message)));
      if (throwing) throw new Error('the native side refused the message');
    };
  }, throwOnPost);
  await page.goto(url || documentUrl());
  // From here on the page's time moves only when the test moves it.
  if (fakeClock) await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  return {
    page,
    errors,
    posted: () => page.evaluate(() => window.__posted),
    takePosted: () => page.evaluate(() => window.__posted.splice(0)),
    samfd: (message, tag = -1) => page.evaluate((args) => SAMFD(...args), samfdArguments(message, tag)),
    spvfd: (id, value) => page.evaluate(([i, v]) => SPVFD(i, v), [id, value]),
    model: (fn, arg) => page.evaluate(fn, arg),
  };
}

// A parameter table as the plug-in sends it, from per-id metadata.
export function paramTable(metaOf, ids = [...Array(354).keys()]) {
  return { id: 'params', params: ids.map((id) => ({ ...metaOf(id) })) };
}
