// The harness holds a test to what it promises: a page error fails the
// session, and the browser suite fails (never skips) without Chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { startEditor } from './harness/editor_relay.mjs';
import { probeDocument } from './harness/probe.mjs';
import { repositoryRoot } from './harness/paths.mjs';

test('an error thrown in the page, at load or in an evaluated script, fails the session', async () => {
  const throwing = probeDocument.replace("probe.ready++;", "probe.ready++; setTimeout(function () { null.boom(); }, 0);");
  const editor = await startEditor({ document: throwing });
  const page = await editor.open();
  await editor.waitFor(() => editor.pageErrors.length > 0, 'the error thrown after load');
  // The plug-in's page calls land on a page without the receivers.
  await page.evaluate(() => { delete window.SPVFD; });
  await editor.setParam({ id: 0, value: 1 });
  await editor.render();
  await editor.tick();
  assert.ok(editor.pageErrors.some((e) => e.includes('boom')), editor.pageErrors.join('\n'));
  assert.ok(editor.pageErrors.some((e) => e.includes('SPVFD is not defined')), editor.pageErrors.join('\n'));
  await assert.rejects(editor.stop(), /page error/);
});

test('the browser suite fails when Chromium is missing', () => {
  const result = spawnSync(process.execPath, [join(repositoryRoot, 'editor/tests/run_suite.mjs'), 'browser'], {
    env: { ...process.env, OSTRILON_CHROMIUM: '/nonexistent/chromium' },
    encoding: 'utf8',
  });
  assert.equal(result.status, 1);
  assert.match(result.stderr, /Chromium is missing/);
});
