// Loads the editor application's pure part (editor/document/application/core.js)
// as it stands, the way the page runs it: as script text in a scope of its
// own, with only the platform functions it names (UTF-8 and base64) given.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const corePath = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'document', 'application', 'core.js');

export function loadCore() {
  const context = vm.createContext({ TextEncoder, TextDecoder, atob, btoa });
  vm.runInContext(`'use strict';\n${readFileSync(corePath, 'utf8')}`, context, { filename: corePath });
  // Every top-level name of the part, functions and constants alike.
  return new Proxy({}, {
    get: (target, name) => vm.runInContext(String(name), context),
  });
}
