// The built editor document in Chromium with a recording IPlugSendMsg in
// place of the native host: every message the page posts is kept, and the
// test plays the plug-in's side by calling the page's receivers with the texts
// the plug-in would send. The page is asked for its test access
// (window.__ostrilonModel).
//
// OSTRILON_EDITOR_DOCUMENT names the built document; OSTRILON_CHROMIUM the
// browser (default /usr/bin/chromium). Either missing fails the test.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export function documentUrl() {
  const path = process.env.OSTRILON_EDITOR_DOCUMENT;
  assert.ok(path && existsSync(path), `the built editor document is missing (OSTRILON_EDITOR_DOCUMENT=${path})`);
  return pathToFileURL(resolve(path)).href;
}

export async function launchBrowser() {
  const executablePath = process.env.OSTRILON_CHROMIUM || '/usr/bin/chromium';
  assert.ok(existsSync(executablePath), `Chromium is missing (${executablePath}); scripts/setup.sh installs it`);
  return chromium.launch({
    executablePath,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
}

export const base64 = (text) => Buffer.from(text, 'utf8').toString('base64');

// The receivers' arguments as the plug-in formats them: the size is the
// base64 length plus one.
export function samfdArguments(message, tag = -1) {
  const text = base64(typeof message === 'string' ? message : JSON.stringify(message));
  return [tag, text.length + 1, text];
}

export async function openRecordingPage(browser, { throwOnPost = false } = {}) {
  const page = await browser.newPage({ viewport: { width: 800, height: 656 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript((throwing) => {
    window.__OSTRILON_TEST__ = true;
    window.__posted = [];
    window.IPlugSendMsg = (message) => {
      window.__posted.push(JSON.parse(JSON.stringify(message)));
      if (throwing) throw new Error('the native side refused the message');
    };
  }, throwOnPost);
  await page.goto(documentUrl());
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
