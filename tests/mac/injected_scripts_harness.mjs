// Runs the web view's injected scripts in fresh script contexts that stand in
// for documents: the events, the timers and the message channel are played
// here, the scripts themselves are the plug-in's texts (files named on the
// command line). Prints what the documents sent, as JSON.
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const [messageFunctionFile, pingFile, viewportFile] = process.argv.slice(2);
const messageFunction = readFileSync(messageFunctionFile, 'utf8');
const ping = readFileSync(pingFile, 'utf8');
const viewport = readFileSync(viewportFile, 'utf8');

// One document: its window, its listeners, virtual time and what it posted.
function makeDocument({ withChannel = true } = {}) {
  const listeners = { window: {}, document: {} };
  const timers = [];
  const sent = [];
  let now = 0;
  let timersScheduled = 0;
  const sandbox = {
    Date, Math,
    setTimeout(fn, ms) { timersScheduled += 1; timers.push({ at: now + ms, fn }); },
  };
  sandbox.window = sandbox;
  sandbox.window.addEventListener = (type, fn) => { (listeners.window[type] ??= []).push(fn); };
  sandbox.document = { addEventListener: (type, fn) => { (listeners.document[type] ??= []).push(fn); } };
  if (withChannel)
    sandbox.webkit = { messageHandlers: { callback: { postMessage: (m) => sent.push({ at: now, m }) } } };
  const context = vm.createContext(sandbox);
  vm.runInContext(messageFunction, context);
  vm.runInContext(ping, context);
  return {
    sandbox, sent,
    fire(target, type) { for (const fn of listeners[target][type] ?? []) fn(); },
    // Runs due timers in time order until count messages were sent or none is left.
    run(count = Infinity) {
      while (timers.length && sent.length < count) {
        timers.sort((a, b) => a.at - b.at);
        const timer = timers.shift();
        now = timer.at;
        timer.fn();
      }
    },
    get timersScheduled() { return timersScheduled; },
  };
}

const result = {};

const both = makeDocument();
both.fire('document', 'DOMContentLoaded');
both.fire('window', 'load');
both.run();
result.bothEvents = {
  times: both.sent.map((s) => s.at),
  messages: [...new Set(both.sent.map((s) => JSON.stringify(s.m)))],
  documentId: both.sandbox.IPlugDocumentId,
};

const loadOnly = makeDocument();
loadOnly.fire('window', 'load');
loadOnly.run();
result.loadOnly = loadOnly.sent.length;

const ackedBefore = makeDocument();
ackedBefore.sandbox.IPlugJsAck = 1;
ackedBefore.fire('document', 'DOMContentLoaded');
ackedBefore.run();
result.ackedBefore = { sent: ackedBefore.sent.length, timers: ackedBefore.timersScheduled };

const ackedLater = makeDocument();
ackedLater.fire('document', 'DOMContentLoaded');
ackedLater.run(3);
ackedLater.sandbox.IPlugJsAck = 1;
ackedLater.run();
result.ackedAfterThree = ackedLater.sent.length;

const notStarted = makeDocument();
notStarted.run();
result.notStarted = notStarted.sent.length;

result.secondDocumentId = makeDocument().sandbox.IPlugDocumentId;

const broken = makeDocument({ withChannel: false });
broken.fire('document', 'DOMContentLoaded');
broken.run();
result.throwingSender = { timers: broken.timersScheduled };

// The viewport script in a document with a head.
const appended = [];
const page = { document: {
  createElement: (tag) => ({ tag }),
  getElementsByTagName: (tag) => (tag === 'head' ? [{ appendChild: (e) => appended.push(e) }] : []),
} };
const pageContext = vm.createContext(page);
vm.runInContext(viewport, pageContext);
result.viewport = { appended, globals: Object.keys(page).filter((k) => k !== 'document').sort() };

process.stdout.write(JSON.stringify(result));
