// The start-up and tear-down that the relay's test files share: one editor for
// the whole file. Before the file's first test the relay host starts (with a
// data folder of its own), the editor opens and takes two editor timer ticks,
// by which the page holds the parameter table; then opened({ editor, page })
// runs, where the file keeps what it needs and sets up what is its own. After
// the last test the file's own closing() runs, if it has one, and the editor
// stops, whether or not closing succeeded.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startEditor } from './editor_relay.mjs';

export function editorForFile(opened, { closing } = {}) {
  let editor;
  before(async () => {
    editor = await startEditor();
    const page = await editor.open();
    await editor.tick(2);
    assert.equal(await page.getAttribute('#editor', 'aria-busy'), 'false', 'the editor took the parameter table');
    await opened({ editor, page });
  });
  after(async () => {
    try {
      await closing?.();
    } finally {
      await editor?.stop();
    }
  });
}
