// The page's module keeps to its memory: 16 MiB, all static (two 4 MB
// buffers, the tables, the guess's state and a small stack), before a
// conversion and after one of an input larger than that memory, both
// ways. The page makes an instance for every conversion and every guess,
// and a worker may hold one while the page holds another: each is this
// much, whatever the file.
//
//   node memory_test.mjs <varuroru.js>
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

import { check, summary } from '../../../web/tests/checks.mjs';

const [modulePath] = process.argv.slice(2);
if (!modulePath) {
  console.error('usage: node memory_test.mjs <varuroru.js>');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const converter = require('../../../web/converter.js');
const loaded = converter.loader(
  require(resolve(modulePath)),
  await WebAssembly.compile(readFileSync(modulePath.replace(/\.js$/, '.wasm'))));
const memory = 16 * 1024 * 1024;

// The factory, keeping each instance it makes.
const instances = [];
const createModule = async (calls) => {
  const instance = await loaded(calls);
  instances.push(instance);
  return instance;
};
const sizeOf = (instance) => instance.HEAPU8.buffer.byteLength;

const fresh = await createModule({});
check('a fresh instance', sizeOf(fresh) === memory, () => `memory ${sizeOf(fresh)}, not ${memory}`);

// 24 MiB of Czech text, into 852 and back.
const line = new TextEncoder().encode('Příliš žluťoučký kůň úpěl ďábelské ódy.\n');
const text = new Uint8Array(24 * 1024 * 1024);
for (let at = 0; at + line.length <= text.length; at += line.length) text.set(line, at);
const inCodePage = (await converter.convertBytes(createModule, false, '852', text)).out;
let converted = 0;
for (const [reverse, input] of [[false, text], [true, inCodePage]]) {
  const result = await converter.convert(createModule, {
    reverse,
    encid: '852',
    read: converter.readerOver(input),
    write: (view) => {
      converted += view.length;
      return true;
    },
  });
  const instance = instances[instances.length - 1];
  const what = reverse ? 'after the reverse conversion' : 'after the forward conversion';
  check(`${what}: exit code`, result.exit === 0, () => `exit code ${result.exit}`);
  check(what, sizeOf(instance) === memory, () => `memory ${sizeOf(instance)}, not ${memory}`);
}
check('the conversions wrote more than the memory holds', converted > 2 * memory, () => `${converted} bytes`);
process.exit(summary());
