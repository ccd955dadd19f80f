// The harness's macOS personality: Chromium plays the WKWebView of the macOS
// editor host. The relay runs the editor delegate's macOS bodies and sends
// what it asks of WebKit as "mac-..." events; this module answers them in a
// browser page and reports back, as commands, what WebKit would report:
//
// - mac-web-view-create: a page of the frame's size whose documents get the
//   WKWebView message handler (window.webkit.messageHandlers.<name>) and the
//   web view's user scripts, in their order, in the main frame only: document
//   start scripts before the document's own, document end scripts when the
//   document is parsed, before its "DOMContentLoaded" listeners (as WebKit).
//   No WebView2 shim: the page has no window.chrome.webview.
// - mac-load-html: the document is loaded by navigation (its scripts run as
//   in a fresh document); WebKit calls it about:blank. The relay is asked for
//   the navigation action and the response, then told of the provisional
//   start, the commit and the finish. A main-frame navigation the relay
//   refuses goes nowhere; a new window is reported and closed.
// - mac-evaluate: scripts run strictly in order in the page's global scope;
//   the relay is told which ran and which threw (mac-scripts-done).
// - page messages go to the relay in order (mac-script-message), their body
//   as a JSON value; commits, finishes and messages keep the order in which
//   the page produced them.
// - mac-web-view-frame sizes the page; mac-remove-from-superview closes it.
//
// new MacPersonality({ browser, send, onPageError })
//   send(name, fields) sends a command and resolves after its "done".
//   handle(event) takes every event; false when it is not one of these.
//   settle() resolves when everything caused so far has been carried out.
//   page() the page of the current web view (null when none);
//   reload() reloads it as WebKit's reload does; messages() what its
//   documents posted, in order (each { name, body }).

const DOCUMENT_ADDRESS = 'http://mac-editor.invalid/';
// The address WebKit gives a document loaded from a string without base address.
const WEBKIT_DOCUMENT_ADDRESS = 'about:blank';

// Runs in every document of the page: the WKWebView message handler of that name.
function messageHandlerShim(name) {
  return `(function () {
  if (window.top !== window) return;
  var post = window.__ostrilonMacPost;
  var handler = { postMessage: function (m) { var text = JSON.stringify(m); post(${JSON.stringify(name)}, text === undefined ? 'null' : text); } };
  var handlers = {}; handlers[${JSON.stringify(name)}] = handler;
  window.webkit = { messageHandlers: handlers };
})();`;
}

// A user script of the web view, in the main frame only, in the global scope.
function userScript({ source, time, mainFrameOnly }) {
  const run = `(0, eval)(${JSON.stringify(source)})`;
  const frameCheck = mainFrameOnly ? 'if (window.top !== window) return;' : '';
  if (time === 'start')
    return `(function () { ${frameCheck} ${run}; })();`;
  // Document end: the document is parsed and its "DOMContentLoaded" has not
  // been dispatched yet.
  return `(function () { ${frameCheck}
  document.addEventListener('readystatechange', function end() {
    if (document.readyState !== 'interactive') return;
    document.removeEventListener('readystatechange', end);
    ${run};
  });
})();`;
}

class MacWebViewPage {
  constructor(personality, event) {
    this.personality = personality;
    this.view = event.view;
    this.event = event;
    this.html = null;
    this.loadRequested = false;
    this.reloading = false;
    this.evaluations = [];
    this.messages = [];
    this.closed = false;
  }

  send(name, fields = {}) {
    return this.personality.send(name, { view: this.view, ...fields });
  }

  async open() {
    const { browser } = this.personality;
    const { width, height } = this.event.frame;
    this.context = await browser.newContext({ viewport: { width: Math.round(width), height: Math.round(height) } });
    this.page = await this.context.newPage();
    const page = this.page;
    await page.exposeBinding('__ostrilonMacPost', ({ frame }, name, text) => {
      if (frame !== page.mainFrame() || this.closed) return;
      const body = JSON.parse(text);
      this.messages.push({ name, body });
      this.personality.enqueue(() => this.send('mac-script-message', { name, body }));
    });
    await page.addInitScript(messageHandlerShim(this.event.messageHandler));
    for (const script of this.event.scripts) await page.addInitScript(userScript(script));
    await this.context.route('**/*', (route) => this.route(route));
    page.on('framenavigated', (frame) => {
      if (frame === page.mainFrame() && frame.url() !== 'about:blank')
        this.personality.enqueue(() => this.send('mac-commit'));
    });
    page.on('load', () => this.personality.enqueue(() => this.send('mac-finish')));
    page.on('pageerror', (error) => this.personality.onPageError(error));
  }

  // Every request of the page's context: the document loads, navigations away
  // and new windows are WebKit's decisions; the editor document needs nothing else.
  async route(route) {
    const request = route.request();
    const frame = request.frame();
    if (frame.page() !== this.page) {
      // A new window: WebKit asks the UI delegate, which never makes one.
      await route.abort('aborted');
      await frame.page().close().catch(() => {});
      await this.personality.enqueueAndWait(() => this.send('mac-new-window', { url: request.url() }));
      return;
    }
    if (!request.isNavigationRequest()) {
      await route.abort('aborted');
      return;
    }
    const mainFrame = frame === this.page.mainFrame();
    const ours = mainFrame && request.url() === DOCUMENT_ADDRESS && (this.loadRequested || this.reloading);
    const url = ours ? WEBKIT_DOCUMENT_ADDRESS : request.url();
    const type = this.reloading ? 'reload' : ours ? 'other' : 'link';
    this.loadRequested = false;
    this.reloading = false;
    let response = null;
    await this.personality.enqueueAndWait(async () => {
      await this.send('mac-navigation-action', { url, mainFrame, type });
      if (!this.personality.decision(this.view, 'mac-navigation-decision').allow) return;
      await this.send('mac-provisional-start');
      await this.send('mac-navigation-response', { url, mimeType: 'text/html' });
      response = this.personality.decision(this.view, 'mac-response-decision').decision;
      if (response === 'cancel')
        await this.send('mac-fail', { domain: 'WebKitErrorDomain', code: 102, provisional: true });
    });
    if (!ours || (response !== 'allow' && response !== 'download')) {
      // Refused: the page stays as it is (an aborted navigation commits nothing).
      await route.abort('aborted');
      return;
    }
    await route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: this.html });
  }

  load(html) {
    this.html = html;
    this.loadRequested = true;
    this.personality.track(this.page.goto(DOCUMENT_ADDRESS, { waitUntil: 'commit' }).catch(() => {}));
  }

  reload() {
    this.reloading = true;
    return this.page.reload({ waitUntil: 'commit' }).catch(() => {});
  }

  evaluate(event) {
    this.evaluations.push(event);
    this.personality.enqueue(() => this.runEvaluations());
  }

  async runEvaluations() {
    const batch = this.evaluations.splice(0);
    if (!batch.length || this.closed) return;
    const failures = await this.page.evaluate((scripts) => {
      const failed = [];
      for (const [id, script] of scripts) {
        try {
          (0, eval)(script);
        } catch (e) {
          failed.push({ id, error: String(e) });
        }
      }
      return failed;
    }, batch.map((e) => [e.id, e.script])).catch((error) => batch.map((e) => ({ id: e.id, error: String(error) })));
    await this.send('mac-scripts-done', { through: batch[batch.length - 1].id, failures });
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.context.close().catch(() => {});
  }
}

export class MacPersonality {
  constructor({ browser, send, onPageError = (error) => { throw error; } }) {
    this.browser = browser;
    this.sendCommand = send;
    this.onPageError = onPageError;
    this.pages = new Map();
    this.current = null;
    this.decisions = new Map();
    this.chain = Promise.resolve();
    this.pending = new Set();
  }

  send(name, fields) {
    return this.sendCommand(name, fields);
  }

  // Work in the order it was asked for, one piece at a time.
  enqueue(work) {
    const done = this.chain.then(work);
    this.chain = done.catch(() => {});
    this.track(done);
    return done;
  }

  enqueueAndWait(work) {
    return this.enqueue(work);
  }

  track(promise) {
    this.pending.add(promise);
    promise.finally(() => this.pending.delete(promise)).catch(() => {});
  }

  decision(view, kind) {
    return this.decisions.get(`${kind} ${view}`) ?? {};
  }

  handle(event) {
    const name = event.event;
    if (typeof name !== 'string' || !name.startsWith('mac-')) return false;
    const page = this.pages.get(event.view);
    switch (name) {
      case 'mac-web-view-create': {
        const created = new MacWebViewPage(this, event);
        this.pages.set(event.view, created);
        this.current = created;
        created.ready = this.enqueue(() => created.open());
        break;
      }
      case 'mac-load-html':
        this.enqueue(() => page?.load(event.html));
        break;
      case 'mac-evaluate':
        page?.evaluate(event);
        break;
      case 'mac-web-view-frame':
        this.enqueue(() => page?.page?.setViewportSize({
          width: Math.round(event.frame.width), height: Math.round(event.frame.height) }));
        break;
      case 'mac-remove-from-superview':
        if (page) {
          page.closed = true;
          this.enqueue(() => page.close());
          if (this.current === page) this.current = null;
        }
        break;
      case 'mac-navigation-decision':
      case 'mac-response-decision':
        this.decisions.set(`${name} ${event.view}`, event);
        break;
      default:
        break;
    }
    return true;
  }

  // Resolves when everything caused so far has been carried out (also what
  // that caused in turn).
  async settle() {
    while (this.pending.size) await Promise.allSettled([...this.pending]);
  }

  page() {
    return this.current?.page ?? null;
  }

  messages() {
    return this.current?.messages ?? [];
  }

  async reload() {
    const page = this.current;
    if (!page) throw new Error('no web view');
    await page.reload();
    await this.settle();
  }
}
