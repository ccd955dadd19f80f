// The start-up and tear-down that the relay's test files share: one editor for
// the whole file. Before the file's first test the relay host starts (with a
// data folder of its own), the editor opens and takes two editor timer ticks,
// by which the page holds the parameter table; then opened({ editor, page })
// runs, where the file keeps what it needs and sets up what is its own. After
// the last test the file's own closing() runs, if it has one, and the editor
// stops, whether or not closing succeeded. With closeDialogs, each test ends
// with no dialog open: a test that failed with a dialog open leaves the page
// as the next one expects it, with no dialog over the controls it clicks.
import { after, afterEach, before } from 'node:test';
import assert from 'node:assert/strict';
import { startEditor } from './editor_relay.mjs';

export function editorForFile(opened, { closing, closeDialogs = false } = {}) {
  let editor;
  let page;
  before(async () => {
    editor = await startEditor();
    page = await editor.open();
    await editor.tick(2);
    assert.equal(await page.getAttribute('#editor', 'aria-busy'), 'false', 'the editor took the parameter table');
    await opened({ editor, page });
  });
  if (closeDialogs) {
    afterEach(async () => {
      await page.evaluate(() => {
        for (const dialog of document.querySelectorAll('.modal.show')) bootstrap.Modal.getInstance(dialog)?.hide();
      });
      await page.waitForSelector('.modal.show', { state: 'detached' });
    });
  }
  after(async () => {
    try {
      await closing?.();
    } finally {
      await editor?.stop();
    }
  });
}
