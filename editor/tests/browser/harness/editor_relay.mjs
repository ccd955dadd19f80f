// The editor in a real browser: the plug-in runs in the relay host
// (`ostrilon-host editor`), its web views are Chromium pages, and the two talk
// through the real editor protocol.
//
//   import { startEditor } from './harness/editor_relay.mjs';
//   const editor = await startEditor();          // relay + Chromium, nothing open
//   const page = await editor.open();            // the host opens the editor; the
//                                                // document loads and starts up
//   await editor.tick(3);                        // three 50 ms editor timer periods
//   ...
//   await editor.stop();                         // throws if the page had errors
//
// startEditor(options):
//   document      HTML to show in place of the plug-in's document (the probe
//                 document of probe.mjs, for example); default: the real one
//   scale         the host window's DPI scale (1.0); the page gets that device
//                 pixel ratio and a viewport of the web view's bounds / scale
//   host          host name the plug-in sees ("Headless"); offline: no internet
//   realTime, play, tempo, loop: [start, end]   the relay's real-time transport
//   headless      false shows the browser; appWindow: one application window
//   browser       'headless-shell' (the default when headless without an
//                 application window): the browser's engine without windows
//                 of its own, as a web view embeds it; or 'chromium', the
//                 whole browser (the default when it shows a window)
//   dataHome      the plug-in's data folder (XDG_DATA_HOME); default: a fresh
//                 temporary folder, removed by stop(); 'user': the user's own
//   personality   how the page reaches the host (personalities.mjs): its
//                 shimScript(binding), and optionally relayArgs (more relay
//                 options), handle(session, event) for relay events the
//                 session does not know, and views with their own route()
//   beforeDocument  scripts run in every document before its own (after the
//                 web view's), e.g. 'window.__OSTRILON_TEST__ = true'
//   testAccess    true: the page publishes its test access (__ostrilonModel)
//   keepWindow    true: a blank page of the harness's own stays open beside
//                 the web views, so that closing one never closes the
//                 browser's last window and the next one opens beside it
//                 instead of in a new window (the benchmarks load the editor
//                 again and again; a web view's host never builds a browser
//                 window with its toolbars for each view)
//   allowPageErrors  stop() does not throw on page errors
//   signals       false: the program handles SIGINT, SIGTERM and SIGHUP itself
//                 (and calls stop()); Playwright's handlers are not installed
//
// A session (what startEditor returns):
//   open()            -> the page, once its document has loaded and settled
//   close()           the host removes the editor (its web view closes)
//   page              the playwright Page of the newest open web view
//   tick(n = 1)       n editor timer periods, once what the pages posted has
//                     reached the plug-in; then settle()
//   settle()          waits until the relay, the page's script queue and its
//                     messages are all quiet, and the pages have drawn what
//                     they were sent (their next animation frames)
//   settled()         after an action in the newest page: its next animation
//                     frame (what the action posted is then sent), then settle()
//   waitFor(fn, what) waits until fn() is true (for what the page does on its
//                     own schedule: its navigations, timers)
//   midiIn([status, data1, data2], offset = 0)   MIDI input for the next block
//   render({blocks} | {samples})                 renders, then settles
//   transport({playing, tempo, position})
//   setParam({id | name, value | plain})         host automation (next block)
//   params()          -> [{id, name, plain, normalized}] from the plug-in
//   param(id | name)  -> one of them
//   saveState()       -> base64 of the saved stream; stateDocument(b64) -> JSON
//   restoreState(b64) -> true when the plug-in took it
//   hostKey({down, key, keyCode, modifiers})     the host's key event on the view
//   hostResize(width, height)                    the host resizes the view
//   send(cmd, fields) -> the relay's done event (any command of the protocol)
//   events            every relay event so far, in order (done events excluded)
//   records(name)     the events of one kind: 'edit', 'context-menu',
//                     'resize-request', 'key-post', 'open-url', 'midi-out',
//                     'evaluate', 'bounds', 'create', 'close', 'load', ...
//   clearRecords()    forgets the events so far
//   pageMessages      every message the pages posted (parsed), in order
//   pageErrors        page errors and failed evaluations, as text
//   outsideRequests   requests the pages made for anything but their document
//   navigationsAway   navigations the pages tried: {uri, allow}
//   newWindows        new-window requests: {uri, handled}
//   stop()            quits the relay and the browser, waits until every
//                     process of the browser has ended and removes its folder
//                     (browser_folder.mjs); throws on a problem unless quiet
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBrowser } from './browser_folder.mjs';
import { chromiumPath, headlessShellPath, hostPath } from './paths.mjs';
import { RelayProcess } from './relay_process.mjs';
import { windowsWebView } from './personalities.mjs';

// The address the document is served at. The plug-in is told what WebView2
// reports for a document handed over as a string.
export const documentUrl = 'http://editor.ostrilon.invalid/';
// The application window before the plug-in's document arrives: the
// product's name and the dark theme's background.
const applicationPage = '<title>Vaskor Ostrilon</title><style>html{background:#111111}</style>';
const EDITOR_WIDTH = 800;
const EDITOR_HEIGHT = 656;
const documentLoadUri = 'about:blank';
const binding = '__ostrilonRelayPost';

export async function startEditor(options = {}) {
  const session = new EditorSession(options);
  try {
    await session.start();
  } catch (error) {
    await session.stop({ quiet: true }).catch(() => {});
    throw error;
  }
  return session;
}

class EditorSession {
  constructor(options) {
    this.options = { scale: 1.0, headless: true, personality: windowsWebView, ...options };
    this.views = new Map(); // view id -> View
    this.events = [];
    this.pageMessages = [];
    this.pageErrors = [];
    this.outsideRequests = [];
    this.navigationsAway = [];
    this.newWindows = [];
    this.harnessErrors = [];
    this.eventChain = Promise.resolve();
    this.activity = 0;
    this.ownPages = new Set();
    this.creatingPages = 0;
    this.cleanupProblems = [];
  }

  async start() {
    const options = this.options;
    this.ownDataHome = !options.dataHome;
    const userData = options.dataHome === 'user';
    this.dataHome = userData ? null : options.dataHome || mkdtempSync(join(tmpdir(), 'ostrilon-relay-data-'));
    const args = ['editor', '--scale', String(options.scale)];
    if (options.host) args.push('--host', options.host);
    if (options.offline) args.push('--offline');
    if (options.realTime) args.push('--real-time');
    if (options.play) args.push('--play');
    if (options.tempo) args.push('--tempo', String(options.tempo));
    if (options.loop) args.push('--loop', `${options.loop[0]},${options.loop[1]}`);
    args.push(...(options.personality.relayArgs ?? []));
    const windowed = !options.headless || Boolean(options.appWindow);
    const shell = (options.browser ?? (windowed ? 'chromium' : 'headless-shell')) === 'headless-shell';
    if (shell && windowed) throw new Error('the headless shell shows no window');
    const browserProgram = shell ? headlessShellPath() : chromiumPath();
    this.relay = new RelayProcess(hostPath(), args, {
      env: userData ? process.env : { ...process.env, XDG_DATA_HOME: this.dataHome, HOME: join(this.dataHome, 'home') },
      onEvent: (event) => this.onEvent(event),
      stderr: options.relayDiagnostics === false ? null : process.stderr,
    });

    const browserArgs = ['--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-features=Translate,MediaRouter'];
    if (options.headless) browserArgs.push('--headless');
    // The test browsers run without the sandbox; the application window keeps
    // it unless it runs as root, where Chromium refuses to start with it.
    const sandbox = Boolean(options.appWindow) && process.getuid?.() !== 0;
    if (!sandbox) browserArgs.push('--no-sandbox');
    const ignoreDefaultArgs = [];
    if (options.appWindow) {
      // One application window of the editor's size with the product's name
      // and nothing of the browser around it: no tab strip, no address bar
      // (the first page is the application itself, not a tab of about:blank),
      // no bar for automation or for the unsupported --no-sandbox flag.
      // The window is drawn at the host window's DPI scale, as a web view on a
      // screen scaled to that many percent: the editor S times larger.
      browserArgs.push(`--app=data:text/html,${encodeURIComponent(applicationPage)}`, '--test-type=',
        `--window-size=${EDITOR_WIDTH},${EDITOR_HEIGHT}`, `--force-device-scale-factor=${options.scale}`);
      ignoreDefaultArgs.push('--enable-automation', 'about:blank');
    }
    // The profile, and the configuration and cache folders the browser would
    // take from the user's home, are a folder of this session's, removed by
    // stop() once every process of the browser has ended.
    this.browser = await startBrowser({
      program: browserProgram,
      persistent: true,
      signals: options.signals ?? true,
      headless: options.headless,
      args: browserArgs,
      ignoreDefaultArgs,
      chromiumSandbox: sandbox,
      viewport: options.appWindow ? null : { width: EDITOR_WIDTH, height: EDITOR_HEIGHT },
      deviceScaleFactor: options.appWindow ? undefined : options.scale,
    });
    this.context = this.browser.context;
    // The browser's waits (navigations, actions, waitForFunction) have no time
    // limit either: on a busy machine a fixed one fails a test that is right.
    this.context.setDefaultTimeout(0);
    // The browser's first window serves the first web view.
    this.spare = this.context.pages()[0] || null;
    if (options.keepWindow) {
      this.creatingPages++;
      try {
        this.keptPage = await this.context.newPage();
      } finally {
        this.creatingPages--;
      }
    }
    // Only the document itself is ever fetched; a page's own navigations are
    // reported to the plug-in and go nowhere.
    await this.context.route('**/*', (route) => this.route(route));
    this.context.on('page', (page) => this.onNewPage(page));
    await this.relay.send('ping');
  }

  // ---- the relay's events -------------------------------------------------

  onEvent(event) {
    this.events.push(event);
    this.activity++;
    // Events are handled strictly in order; a handler that starts something
    // long (a navigation) does not hold the ones after it.
    this.eventChain = this.eventChain.then(() => this.handle(event)).catch((error) => {
      this.harnessErrors.push(`handling ${event.event}: ${error.stack || error}`);
    });
  }

  async handle(event) {
    const view = this.views.get(event.view);
    switch (event.event) {
      case 'create':
        await this.createView(event.view);
        break;
      case 'document-script':
        if (view) await view.cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: event.script });
        break;
      case 'bounds':
        if (view) await view.setBounds(event);
        break;
      case 'load':
        if (view) view.load(this.options.document ?? event.html);
        break;
      case 'evaluate':
        if (view) view.evaluate(event.script);
        break;
      case 'close':
        if (view) {
          this.views.delete(event.view);
          await view.close();
        }
        break;
      default:
        if (this.options.personality.handle) await this.options.personality.handle(this, event);
        break;
    }
  }

  async createView(id) {
    const page = await this.takePage();
    const view = new View(this, id, page);
    await view.prepare();
    this.views.set(id, view);
    this.relay.send('created', { view: id }).catch((error) => this.harnessErrors.push(String(error)));
  }

  // A page for a new web view (a personality's too): the spare one, or a new one.
  async takePage() {
    let page = this.spare;
    if (!page) {
      this.creatingPages++;
      try {
        page = await this.context.newPage();
      } finally {
        this.creatingPages--;
      }
    }
    this.spare = null;
    this.ownPages.add(page);
    return page;
  }

  viewOfPage(page) {
    for (const view of this.views.values()) if (view.page === page) return view;
    return null;
  }

  // ---- the browser's requests and windows ---------------------------------

  async route(route) {
    try {
      await this.routeRequest(route);
    } catch (error) {
      this.harnessErrors.push(`a request of the page: ${error}`);
      await route.abort('aborted').catch(() => {});
    }
  }

  async routeRequest(route) {
    const request = route.request();
    const url = request.url();
    let frame = null;
    try {
      frame = request.frame();
    } catch {
      frame = null;
    }
    const view = frame ? this.viewOfPage(frame.page()) : null;
    if (view && view.route) return view.route(route);
    const mainFrameNavigation = view && request.isNavigationRequest() && frame === view.page.mainFrame();
    if (mainFrameNavigation && url === documentUrl && view.pendingDocument !== null) {
      const html = view.pendingDocument;
      view.pendingDocument = null;
      const answer = await this.relay.send('navigation-starting', { view: view.id, uri: documentLoadUri });
      if (answer.allow) {
        await route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
      } else {
        view.documentRefused = true;
        await route.abort('aborted');
      }
      return;
    }
    if (mainFrameNavigation) {
      const answer = await this.relay.send('navigation-starting', { view: view.id, uri: url });
      this.navigationsAway.push({ uri: url, allow: answer.allow });
      // Cancelled as WebView2 cancels it: the page stays, no error page commits.
      await route.abort('aborted');
      await this.relay.send('navigation-completed', { view: view.id, success: false });
      return;
    }
    if (!view) {
      // A window the page opened: reported as a new-window request (CDP's
      // windowOpen) and closed; its loads go nowhere.
      await route.abort();
      return;
    }
    this.outsideRequests.push(url);
    await route.abort();
  }

  onNewPage(page) {
    if (this.creatingPages > 0) {
      this.ownPages.add(page);
      return;
    }
    // Pages come from views only; anything else is a window a page opened.
    if (!this.ownPages.has(page) && page !== this.spare) page.close().catch(() => {});
  }

  // ---- what tests call ----------------------------------------------------

  get page() {
    let newest = null;
    for (const view of this.views.values()) newest = view;
    return newest ? newest.page : null;
  }

  async send(cmd, fields = {}) {
    const done = await this.relay.send(cmd, fields);
    return done;
  }

  async open() {
    const answer = await this.send('open');
    if (!answer.ok) throw new Error(`the editor did not open: ${answer.reason || 'attached failed'}`);
    await this.waitFor(() => {
      const view = [...this.views.values()].pop();
      return view && view.loaded;
    }, 'the editor document to load');
    await this.settle();
    return this.page;
  }

  async close() {
    await this.send('close');
    await this.settle();
  }

  async tick(count = 1) {
    await this.pagesHeard();
    await this.send('tick', { count });
    await this.settle();
  }

  // What the pages posted before now has reached the plug-in: a page's
  // messages come over its protocol session ahead of the answer to an
  // evaluation asked after them, and each is passed on to the relay as it
  // comes. (The answer to a click or a key press can come before the message
  // the page posted in its handler; the plug-in's timer must not run first.)
  async pagesHeard() {
    for (const view of this.views.values()) {
      if (view.cdp && !view.page.isClosed()) await view.cdp.send('Runtime.evaluate', { expression: '0' }).catch(() => {});
    }
  }

  async settled() {
    await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    await this.settle();
  }

  async settle() {
    if (this.options.realTime) {
      // The relay's own clock keeps the page busy: only what was sent so far.
      await this.eventChain;
      return;
    }
    for (let round = 0; round < 1000; round++) {
      const before = this.activity;
      await this.eventChain;
      for (const view of this.views.values()) await view.quiet();
      while (this.relay.busy) await this.nextActivity();
      await this.eventChain;
      if (before !== this.activity || this.relay.busy) continue;
      // The page draws what it was sent in its next animation frame, and may
      // post more while it does: quiet means drawn too.
      for (const view of this.views.values()) await drawn(view);
      if (before === this.activity && !this.relay.busy) return;
    }
    throw new Error('the editor never settled');
  }

  nextActivity() {
    return new Promise((resolve) => setTimeout(resolve, 1));
  }

  // No deadline: a busy machine may take any time, and a wait that never
  // ends is the test command's to stop.
  async waitFor(condition, what) {
    while (!condition()) {
      if (this.relay.exited) throw new Error(`the relay ended while waiting for ${what}: ${this.relay.diagnostics}`);
      await new Promise((resolve) => setTimeout(resolve, 2));
    }
  }

  async midiIn(data, offset = 0) {
    await this.send('midi', { data, offset });
  }

  async render(amount = { blocks: 1 }) {
    const done = await this.send('render', amount);
    await this.settle();
    return done;
  }

  async transport(fields) {
    return this.send('transport', fields);
  }

  async setParam(fields) {
    return this.send('param', fields);
  }

  async params() {
    return (await this.send('params')).params;
  }

  async param(key) {
    const all = await this.params();
    return typeof key === 'number' ? all[key] : all.find((p) => p.name === key);
  }

  async saveState() {
    const done = await this.send('save-state');
    if (!done.ok) throw new Error('the plug-in saved no state');
    return done.state;
  }

  // The state document inside a saved stream: 32-bit length, JSON, bypass flag.
  stateDocument(state) {
    const bytes = Buffer.from(state, 'base64');
    const length = bytes.readUInt32LE(0);
    return JSON.parse(bytes.subarray(4, 4 + length).toString('utf8'));
  }

  async restoreState(state) {
    const done = await this.send('restore-state', { state });
    await this.settle();
    return done.ok;
  }

  async hostKey(fields) {
    const done = await this.send('host-key', fields);
    await this.settle();
    return done;
  }

  async hostResize(width, height) {
    const done = await this.send('host-resize', { width, height });
    await this.settle();
    return done;
  }

  records(name) {
    return this.events.filter((event) => event.event === name);
  }

  clearRecords() {
    this.events = [];
    this.pageMessages = [];
  }

  async stop({ quiet = false } = {}) {
    const problems = [...this.harnessErrors, ...(this.relay ? this.relay.stray.map((e) => `relay error: ${e}`) : [])];
    if (!this.options.allowPageErrors) problems.push(...this.pageErrors.map((e) => `page error: ${e}`));
    if (this.relay && !this.relay.exited) {
      await this.relay.send('quit').catch(() => {});
      const { code, signal } = await this.relay.end();
      if (code !== 0) problems.push(`the relay ended with ${signal || code}`);
    }
    // What was left behind (the browser's folder, the data folder): the
    // editor window reports it on its own line.
    this.cleanupProblems = [];
    if (this.browser) {
      const problem = await this.browser.close();
      if (problem) this.cleanupProblems.push(problem);
    }
    if (this.ownDataHome && this.dataHome) {
      try {
        rmSync(this.dataHome, { recursive: true, force: true, maxRetries: 20, retryDelay: 50 });
      } catch (error) {
        this.cleanupProblems.push(`the data folder ${this.dataHome} could not be removed (${error.code || error.message})`);
      }
    }
    problems.push(...this.cleanupProblems);
    if (!quiet && problems.length) throw new Error(problems.join('\n'));
  }
}

// Two animation frames of a view's page: the page's own renders, asked for
// before this, run in the first, and the size reports that follow its layout
// come before the second. A page whose clock the test holds (its animation
// frames are the fake clock's) or that is hidden draws nothing meanwhile, and
// is not waited for.
const twoFrames = `new Promise((resolve) => {
  const native = /\\[native code\\]/.test(Function.prototype.toString.call(requestAnimationFrame));
  if (!native || document.visibilityState !== 'visible') { resolve(); return; }
  document.addEventListener('visibilitychange', () => resolve(), { once: true });
  requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
})`;

async function drawn(view) {
  if (!view.cdp || view.page.isClosed()) return;
  // A navigation that replaces the document ends the wait with an error.
  await view.cdp.send('Runtime.evaluate', { expression: twoFrames, awaitPromise: true }).catch(() => {});
}

// One web view: a page, the protocol session to it, and its script queue.
class View {
  constructor(session, id, page) {
    this.session = session;
    this.id = id;
    this.page = page;
    this.pendingDocument = null;
    this.loaded = false;
    this.documentRefused = false;
    this.busy = new Set();
  }

  async prepare() {
    const session = this.session;
    this.cdp = await this.page.context().newCDPSession(this.page);
    this.page.on('pageerror', (error) => session.pageErrors.push(String(error.stack || error)));
    this.cdp.on('Runtime.bindingCalled', (call) => {
      if (call.name !== binding) return;
      let message;
      try {
        message = JSON.parse(call.payload);
      } catch {
        message = call.payload;
      }
      session.pageMessages.push(message);
      session.activity++;
      session.relay.send('message', { view: this.id, json: call.payload })
        .catch((error) => session.harnessErrors.push(String(error)));
    });
    // WebView2's NewWindowRequested: the page asks for a window (a link with
    // a target, window.open); the plug-in decides, and the window is closed.
    this.cdp.on('Page.windowOpen', (request) => {
      session.activity++;
      session.relay.send('new-window', { view: this.id, uri: request.url })
        .then((answer) => session.newWindows.push({ uri: request.url, handled: answer.handled }))
        .catch((error) => session.harnessErrors.push(String(error)));
    });
    await this.cdp.send('Page.enable');
    await this.cdp.send('Runtime.enable');
    await this.cdp.send('Runtime.addBinding', { name: binding });
    await this.cdp.send('Page.addScriptToEvaluateOnNewDocument',
      { source: session.options.personality.shimScript(binding) });
    const extra = [...(session.options.beforeDocument || [])];
    if (session.options.testAccess) extra.unshift('window.__OSTRILON_TEST__ = true;');
    this.extraScripts = extra;
  }

  async setBounds({ left, top, right, bottom }) {
    const scale = this.session.options.scale;
    const width = Math.max(1, Math.round((right - left) / scale));
    const height = Math.max(1, Math.round((bottom - top) / scale));
    if (!this.session.options.appWindow) {
      await this.page.setViewportSize({ width, height });
      return;
    }
    // A window of its own: its outer size is the page's plus the frame's.
    const { windowId } = await this.cdp.send('Browser.getWindowForTarget');
    const [frameWidth, frameHeight] = await this.page.evaluate(() => [outerWidth - innerWidth, outerHeight - innerHeight])
      .catch(() => [0, 0]);
    await this.cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } }).catch(() => {});
    await this.cdp.send('Browser.setWindowBounds',
      { windowId, bounds: { width: width + frameWidth, height: height + frameHeight } });
  }

  // The document is loaded by a navigation, so that the document-creation
  // scripts run before its own.
  load(html) {
    this.pendingDocument = html;
    this.loaded = false;
    const navigation = (async () => {
      let success = true;
      try {
        for (const source of this.extraScripts.splice(0)) {
          await this.cdp.send('Page.addScriptToEvaluateOnNewDocument', { source });
        }
        await this.page.goto(documentUrl, { waitUntil: 'load' });
      } catch (error) {
        success = false;
        if (!this.documentRefused) this.session.harnessErrors.push(`the document did not load: ${error}`);
      }
      if (this.page.isClosed()) return;
      await this.session.relay.send('navigation-completed', { view: this.id, success });
      this.loaded = success;
    })();
    this.track(navigation);
  }

  // Scripts run in the page's global scope, strictly in the order sent, each
  // on its own: one that throws is reported and the ones after it still run.
  // The scripts of one burst of relay events (the page calls the plug-in makes
  // in one go: a snapshot, its start-up messages and a value per parameter)
  // cross the protocol session as one evaluation that runs them one by one, as
  // a web view runs a burst of page calls before it draws again; a call over
  // the protocol session costs the test program about a millisecond, which
  // would otherwise hold the page back. Bursts are not awaited one by one: the
  // session delivers and runs them in order.
  evaluate(script) {
    if (this.pendingScripts) {
      this.pendingScripts.push(script);
      return;
    }
    const scripts = [script];
    this.pendingScripts = scripts;
    const burst = new Promise((resolve) => setImmediate(resolve)).then(() => {
      this.pendingScripts = null;
      return this.evaluateBurst(scripts);
    });
    this.track(burst);
  }

  async evaluateBurst(scripts) {
    const report = (text, script) => this.session.pageErrors.push(`${text} (in ${script.slice(0, 120)})`);
    // One script is evaluated as it is; several by one evaluation that runs
    // each with indirect eval (the global scope, as an evaluation of its own
    // has) and returns the failures.
    const burst = scripts.length > 1;
    const expression = burst ? `(function (scripts) {
  var failures = [];
  for (var i = 0; i < scripts.length; i++) {
    try { (0, eval)(scripts[i]); } catch (e) { failures.push([i, String((e && e.stack) || e)]); }
  }
  return failures;
})(${JSON.stringify(scripts)})` : scripts[0];
    const result = await this.cdp.send('Runtime.evaluate', { expression, returnByValue: burst })
      .catch((error) => ({ failed: error }));
    if (result.failed) {
      if (!this.page.isClosed()) this.session.pageErrors.push(`evaluation failed: ${result.failed}`);
      return;
    }
    if (result.exceptionDetails) {
      const details = result.exceptionDetails;
      report((details.exception && details.exception.description) || details.text, scripts[0]);
      return;
    }
    if (burst) for (const [index, text] of result.result.value || []) report(text, scripts[index]);
  }

  track(promise) {
    this.busy.add(promise);
    promise.finally(() => this.busy.delete(promise));
  }

  // Everything sent so far has run, and every message the page posted on the
  // way has been received (a round trip on the same session comes after it).
  async quiet() {
    while (this.busy.size) await Promise.all([...this.busy]);
    if (!this.page.isClosed()) await this.cdp.send('Runtime.evaluate', { expression: '0' }).catch(() => {});
  }

  async close() {
    await this.quiet().catch(() => {});
    await this.cdp.detach().catch(() => {});
    if (!this.page.isClosed()) await this.page.close().catch(() => {});
  }
}
