// The page's module (the npm package's WebAssembly) keeps to its memory:
// 16 MiB, all static (two 4 MB buffers, the tables, the guess's state and
// a small stack), before a conversion and after one of an input larger
// than that memory, both ways. The page and each of its workers hold an
// instance: each is this much, whatever the file.
//
//   node memory_test.mjs <varuroru-package.wasm>
import { readFileSync } from 'node:fs';

import { bareModule, convertIn, readerOver } from '../../../web/tests/bare-module.mjs';
import { check, summary } from '../../../web/tests/checks.mjs';

const [wasmPath] = process.argv.slice(2);
if (!wasmPath) {
  console.error('usage: node memory_test.mjs <varuroru-package.wasm>');
  process.exit(2);
}
const compiled = await WebAssembly.compile(readFileSync(wasmPath));
const memory = 16 * 1024 * 1024;
const sizeOf = (exports) => exports.memory.buffer.byteLength;

const fresh = await bareModule(compiled, { read: () => 0, write: () => true });
check('a fresh instance', sizeOf(fresh) === memory, () => `memory ${sizeOf(fresh)}, not ${memory}`);

// 24 MiB of Czech text, into 852 and back, each in an instance of its own.
const line = new TextEncoder().encode('Příliš žluťoučký kůň úpěl ďábelské ódy.\n');
const text = new Uint8Array(24 * 1024 * 1024);
for (let at = 0; at + line.length <= text.length; at += line.length) text.set(line, at);
let input = text;
let converted = 0;
for (const reverse of [false, true]) {
  const chunks = [];
  const instance = await bareModule(compiled, {
    read: readerOver(input),
    write: (stream, view) => {
      if (stream === 1) chunks.push(view.slice());
      converted += view.length;
      return true;
    },
  });
  const exit = convertIn(instance, reverse, '852');
  const what = reverse ? 'after the reverse conversion' : 'after the forward conversion';
  check(`${what}: exit code`, exit === 0, () => `exit code ${exit}`);
  check(what, sizeOf(instance) === memory, () => `memory ${sizeOf(instance)}, not ${memory}`);
  input = new Uint8Array(Buffer.concat(chunks));
}
check('the conversions wrote more than the memory holds', converted > 2 * memory, () => `${converted} bytes`);
process.exit(summary());
