// The harness's macOS personality: a Chromium page plays the WKWebView of the
// macOS editor host. With it the relay runs the editor delegate's macOS
// bodies (`ostrilon-host editor --mac`) and sends what they ask of WebKit as
// "mac-..." events; this module carries them out in a page and reports back,
// as the relay's "mac-..." commands, what WebKit would report:
//
// - mac-web-view-create: a page of the frame's size whose documents get the
//   WKWebView message handler (window.webkit.messageHandlers.<name>) and the
//   web view's user scripts in their order, in the main frame only: document
//   start scripts before the document's own, document end scripts once the
//   document is parsed, before its "DOMContentLoaded" listeners. There is no
//   WebView2 channel (window.chrome.webview) in these pages.
// - mac-load-html: the document is loaded by navigation (so the scripts above
//   run in it); WebKit calls it about:blank. The relay decides the navigation
//   action and the response, then hears of the provisional start, the commit
//   (the main frame's new document) and the finish (its load event). Other
//   main-frame navigations are decided the same way; a refused one goes
//   nowhere. A new window is reported (mac-new-window) and never opened.
// - mac-evaluate: scripts run strictly in order in the page's global scope;
//   then the relay hears which ran and which threw (mac-scripts-done).
// - Page messages go to the relay in the order the page posted them
//   (mac-script-message, the body as a JSON value).
// - mac-web-view-frame sizes the page (never scaled); mac-remove-from-superview
//   closes it.
//
//   import { startEditor } from './harness/editor_relay.mjs';
//   import { macWebView, reloadMacEditor } from './harness/mac_personality.mjs';
//   const editor = await startEditor({ personality: macWebView });
//   await editor.open();                 // loaded, first "JSREADY" answered
//   await reloadMacEditor(editor);       // WebKit's reload of the document
//   macView(editor).scripts              // every script run in its pages, in
//                                        // order: { id, script, error }
//
// The session's records hold the relay's mac-... events (for example
// records('mac-evaluate'), records('mac-open-url'), records('mac-log')); its
// pageMessages hold every message the pages posted ({msg, ...}).

import { documentUrl } from './editor_relay.mjs';

// The address WebKit gives a document loaded from a string without base address.
const WEBKIT_DOCUMENT_ADDRESS = 'about:blank';
const binding = '__ostrilonMacPost';

// The WKWebView message handler of that name, in every document's main frame.
function messageHandlerShim(name) {
  return `(function () {
  if (window.top !== window) return;
  var post = window[${JSON.stringify(binding)}];
  var handler = Object.freeze({ postMessage: function (message) {
    var body = JSON.stringify(message);
    post(JSON.stringify({ name: ${JSON.stringify(name)}, body: body === undefined ? null : JSON.parse(body) }));
  } });
  var handlers = {};
  handlers[${JSON.stringify(name)}] = handler;
  window.webkit = Object.freeze({ messageHandlers: Object.freeze(handlers) });
})();`;
}

// One user script of the web view, run in the global scope.
function userScript({ source, time, mainFrameOnly }) {
  const run = `(0, eval)(${JSON.stringify(source)});`;
  const frameCheck = mainFrameOnly ? 'if (window.top !== window) return;' : '';
  if (time === 'start')
    return `(function () { ${frameCheck} ${run} })();`;
  // Document end: the document is parsed; "DOMContentLoaded" is not yet dispatched.
  return `(function () { ${frameCheck}
  document.addEventListener('readystatechange', function atEnd() {
    if (document.readyState !== 'interactive') return;
    document.removeEventListener('readystatechange', atEnd);
    ${run}
  });
})();`;
}

// One WKWebView: its page, the protocol session to it and what is in flight.
class MacView {
  constructor(session, event, page) {
    this.session = session;
    this.id = event.view;
    this.event = event;
    this.page = page;
    this.document = null;
    this.loadRequested = false;
    this.reloading = false;
    this.loaded = false;
    this.busy = new Set();
    this.evaluating = 0;
    this.evaluated = 0;
    this.failures = [];
    // Every script run in the page, in order: { id, script, error }.
    this.scripts = [];
    // Runs after the navigation started, before the document arrives.
    this.whileLoading = null;
  }

  send(cmd, fields = {}) {
    const sent = this.session.relay.send(cmd, { view: this.id, ...fields });
    this.track(sent.catch((error) => {
      if (!this.page.isClosed()) this.session.harnessErrors.push(`${cmd}: ${error}`);
    }));
    return sent;
  }

  async prepare() {
    const session = this.session;
    const page = this.page;
    this.cdp = await page.context().newCDPSession(page);
    page.on('pageerror', (error) => session.pageErrors.push(String(error.stack || error)));
    // The page's renderer ended: WebKit's web content process terminated.
    page.on('crash', () => {
      session.activity++;
      this.loaded = false;
      this.send('mac-content-process-terminated');
    });
    this.cdp.on('Runtime.bindingCalled', (call) => {
      if (call.name !== binding) return;
      const { name, body } = JSON.parse(call.payload);
      session.pageMessages.push(body);
      session.activity++;
      this.send('mac-script-message', { name, body });
    });
    this.cdp.on('Page.frameNavigated', ({ frame, type }) => {
      if (frame.parentId || type === 'BackForwardCacheRestore') return;
      session.activity++;
      this.send('mac-commit');
    });
    // Why the page itself navigates (a script's reload is WebKit's reload).
    this.cdp.on('Page.frameRequestedNavigation', ({ frameId, reason }) => {
      if (frameId === this.mainFrameId) this.requestedReason = reason;
    });
    this.cdp.on('Page.loadEventFired', () => {
      session.activity++;
      this.send('mac-finish');
    });
    // The UI delegate's new-window request: opened in the browser by the
    // plug-in or ignored, never a second web view.
    this.cdp.on('Page.windowOpen', (request) => {
      session.activity++;
      session.newWindows.push({ uri: request.url });
      this.send('mac-new-window', { url: request.url || null });
    });
    await this.cdp.send('Page.enable');
    this.mainFrameId = (await this.cdp.send('Page.getFrameTree')).frameTree.frame.id;
    await this.cdp.send('Runtime.enable');
    await this.cdp.send('Runtime.addBinding', { name: binding });
    await this.cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: messageHandlerShim(this.event.messageHandler) });
    for (const script of this.event.scripts)
      await this.cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: userScript(script) });
    // The session's own scripts (beforeDocument, testAccess) after the web view's.
    const extra = [...(session.options.beforeDocument || [])];
    if (session.options.testAccess) extra.unshift('window.__OSTRILON_TEST__ = true;');
    for (const source of extra) await this.cdp.send('Page.addScriptToEvaluateOnNewDocument', { source });
    await this.setFrame(this.event.frame);
  }

  async setFrame({ width, height }) {
    if (this.session.options.appWindow) return;
    await this.page.setViewportSize({ width: Math.max(1, Math.round(width)), height: Math.max(1, Math.round(height)) });
  }

  // The page's requests (the session's route hands this view's to it): its
  // navigations are WebKit's decisions; the editor document needs nothing else.
  async route(route) {
    const request = route.request();
    const url = request.url();
    if (!request.isNavigationRequest()) {
      this.session.outsideRequests.push(url);
      await route.abort('aborted');
      return;
    }
    const mainFrame = request.frame() === this.page.mainFrame();
    const reload = this.reloading || this.requestedReason === 'reload';
    const ours = mainFrame && url === documentUrl && this.document !== null && (this.loadRequested || reload);
    const type = !ours ? 'link' : reload ? 'reload' : 'other';
    const address = ours ? WEBKIT_DOCUMENT_ADDRESS : url;
    this.loadRequested = false;
    this.reloading = false;
    this.requestedReason = null;
    const { allow } = await this.send('mac-navigation-action', { url: address, mainFrame, type });
    if (!ours) this.session.navigationsAway.push({ uri: url, allow });
    if (!allow || !ours) {
      // Cancelled before it started: the page stays as it is.
      await route.abort('aborted');
      return;
    }
    await this.send('mac-provisional-start');
    if (this.whileLoading) {
      const whileLoading = this.whileLoading;
      this.whileLoading = null;
      await whileLoading();
    }
    const { decision } = await this.send('mac-navigation-response', { url: address, mimeType: 'text/html' });
    if (decision === 'cancel') {
      await route.abort('aborted');
      await this.send('mac-fail', { domain: 'WebKitErrorDomain', code: 102, provisional: true });
      return;
    }
    await route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: this.document });
  }

  load(html) {
    this.document = html;
    this.loadRequested = true;
    this.loaded = false;
    this.track(this.navigation(() => this.page.goto(documentUrl, { waitUntil: 'load' })));
  }

  // WebKit's reload: the same document again, as a new document.
  reload() {
    this.reloading = true;
    this.loaded = false;
    const reloaded = this.navigation(() => this.page.reload({ waitUntil: 'load' }));
    this.track(reloaded);
    return reloaded;
  }

  async navigation(go) {
    try {
      await go();
      this.loaded = true;
    } catch (error) {
      if (!this.page.isClosed()) this.session.harnessErrors.push(`the document did not load: ${error}`);
    }
  }

  // In order, without waiting for each: the protocol session runs them in order.
  evaluate({ id, script }) {
    this.evaluating++;
    const record = { id, script, error: null };
    this.scripts.push(record);
    const evaluation = this.cdp.send('Runtime.evaluate', { expression: script, returnByValue: false })
      .then((result) => {
        if (result.exceptionDetails) {
          record.error = result.exceptionDetails.text;
          const details = result.exceptionDetails;
          const text = (details.exception && details.exception.description) || details.text;
          this.failures.push({ id, error: text });
          this.session.pageErrors.push(`${text} (in ${script.slice(0, 120)})`);
        }
      })
      .catch((error) => {
        record.error = String(error);
        this.failures.push({ id, error: String(error) });
        if (!this.page.isClosed()) this.session.pageErrors.push(`evaluation failed: ${error}`);
      })
      .finally(() => {
        this.evaluated = Math.max(this.evaluated, id);
        if (--this.evaluating === 0 && !this.page.isClosed()) {
          const failures = this.failures.splice(0);
          this.send('mac-scripts-done', { through: this.evaluated, failures });
        }
      });
    this.track(evaluation);
  }

  track(promise) {
    this.busy.add(promise);
    promise.finally(() => this.busy.delete(promise)).catch(() => {});
  }

  async quiet() {
    while (this.busy.size) await Promise.allSettled([...this.busy]);
    if (!this.page.isClosed()) await this.cdp.send('Runtime.evaluate', { expression: '0' }).catch(() => {});
  }

  async close() {
    await this.quiet().catch(() => {});
    await this.cdp.detach().catch(() => {});
    if (!this.page.isClosed()) await this.page.close().catch(() => {});
  }
}

export const macWebView = {
  name: 'mac',
  relayArgs: ['--mac'],

  // The relay's mac-... events, in order; false for any other event.
  async handle(session, event) {
    if (typeof event.event !== 'string' || !event.event.startsWith('mac-')) return false;
    const view = session.views.get(event.view);
    switch (event.event) {
      case 'mac-web-view-create': {
        const page = await session.takePage();
        const created = new MacView(session, event, page);
        session.views.set(event.view, created);
        await created.prepare();
        break;
      }
      case 'mac-load-html':
        if (view) view.load(event.html);
        break;
      case 'mac-evaluate':
        if (view) view.evaluate(event);
        break;
      case 'mac-web-view-frame':
        if (view) await view.setFrame(event.frame);
        break;
      case 'mac-remove-from-superview':
        if (view) {
          session.views.delete(event.view);
          await view.close();
        }
        break;
      default:
        break;
    }
    return true;
  },
};

// The macOS web view shown last.
export function macView(session) {
  const view = [...session.views.values()].pop();
  if (!(view instanceof MacView)) throw new Error('no macOS web view is open');
  return view;
}

// Reloads the editor page as WebKit's reload does and waits until everything
// it caused has settled. whileLoading (optional) runs once the navigation has
// started and before the new document arrives, as on a slow load; it may send
// relay commands (session.send) but must not wait for the session to settle.
export async function reloadMacEditor(session, { whileLoading = null } = {}) {
  const view = macView(session);
  view.whileLoading = whileLoading;
  await view.reload();
  await session.settle();
}
