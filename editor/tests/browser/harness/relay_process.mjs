// The relay host as a child process: commands go out as JSON lines with a
// sequence number, events come back as JSON lines. Each command's promise
// resolves with its "done" event (after every event the command caused has
// been handed to onEvent) or rejects with its "error" event.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export class RelayProcess {
  constructor(program, args, { env, onEvent, onExit, stderr } = {}) {
    this.onEvent = onEvent || (() => {});
    this.nextSeq = 1;
    this.pending = new Map();
    this.stray = []; // errors that answer no command of ours
    this.diagnostics = '';
    this.exited = false;
    this.child = spawn(program, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.exit = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => {
        this.exited = true;
        this.exitCode = code;
        this.exitSignal = signal;
        const reason = new Error(`the relay ended (${signal || `exit ${code}`}) ${this.diagnostics.slice(-2000)}`);
        for (const { reject } of this.pending.values()) reject(reason);
        this.pending.clear();
        if (onExit) onExit(code, signal);
        resolve({ code, signal });
      });
    });
    this.child.on('error', (error) => {
      this.diagnostics += String(error);
    });
    this.child.stdin.on('error', () => {}); // a closed relay is reported through exit
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (text) => {
      this.diagnostics += text;
      if (stderr) stderr.write(text);
    });
    const lines = createInterface({ input: this.child.stdout, crlfDelay: Infinity });
    lines.on('line', (line) => this.receive(line));
  }

  receive(line) {
    let event;
    try {
      event = JSON.parse(line);
    } catch {
      this.stray.push(`not JSON from the relay: ${line.slice(0, 200)}`);
      return;
    }
    if (event.event === 'done' || event.event === 'error') {
      const waiting = this.pending.get(event.seq);
      if (waiting) {
        this.pending.delete(event.seq);
        if (event.event === 'done') waiting.resolve(event);
        else waiting.reject(Object.assign(new Error(`relay: ${event.message}`), { relayError: event }));
        return;
      }
      if (event.event === 'error') this.stray.push(event.message);
    }
    this.onEvent(event);
  }

  get busy() {
    return this.pending.size > 0;
  }

  // Sends {seq, cmd, ...fields}; resolves with the done event.
  send(cmd, fields = {}) {
    return this.sendLine(JSON.stringify({ ...fields, seq: this.nextSeq, cmd }), this.nextSeq++);
  }

  // A raw line, for the protocol's own tests; seq names the answer to wait for
  // (null: none is awaited).
  sendLine(line, seq = null) {
    if (this.exited) return Promise.reject(new Error('the relay has ended'));
    const answered = seq === null ? Promise.resolve(null) : new Promise((resolve, reject) => {
      this.pending.set(seq, { resolve, reject });
    });
    this.child.stdin.write(line + '\n');
    return answered;
  }

  // Ends the input; the relay ends cleanly. Kills it if it has not ended in time.
  async end(timeoutMs = 10000) {
    if (!this.exited) this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), timeoutMs);
    const result = await this.exit;
    clearTimeout(timer);
    return result;
  }
}
