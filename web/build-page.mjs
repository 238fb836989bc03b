// Writes the page: one HTML file with the style, the scripts, the zip
// writer (fflate) and the WebAssembly module (deflated, in base64, in an element no browser runs;
// the guess's statistics make most of it, and pack well) inlined,
// and a Content-Security-Policy that lets the page run exactly those
// scripts (by their hashes), compile its WebAssembly, start its worker
// from a blob: URL, and ask the network for nothing. Prints the sizes.
//
//   node build-page.mjs <source dir> <varuroru.js> <varuroru.wasm> <out.html>
import { createHash } from 'node:crypto';
import { readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const [sourceDir, modulePath, wasmPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error('usage: node build-page.mjs <source dir> <varuroru.js> <varuroru.wasm> <out.html>');
  process.exit(2);
}
const read = (path) => readFileSync(path, 'utf8');

// The parts and their files, as page-sources.txt lists them; the module
// and its loader come from the build.
const parts = { MODULE: read(modulePath), BINARY: deflateSync(readFileSync(wasmPath), { level: 9 }).toString('base64') };
for (const line of read(join(sourceDir, 'page-sources.txt')).split('\n')) {
  const [name, ...names] = line.trim().split(/\s+/);
  if (!name || name.startsWith('#')) continue;
  parts[name] = names.map((file) => read(join(sourceDir, file))).join('\n');
}
// An inlined text must not end its element early, nor put the HTML parser
// into a script's escaped state.
for (const [name, text] of Object.entries(parts))
  for (const bad of ['</script', '</style', '<!--'])
    if (text.toLowerCase().includes(bad)) {
      console.error(`build-page: the ${name} text holds "${bad}", which can't be inlined`);
      process.exit(1);
    }

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(parts.MODULE)} ${hash(parts.CONVERTER)} ${hash(parts.PAGE)} 'wasm-unsafe-eval'`,
  'worker-src blob:',
  `style-src ${hash(parts.STYLE)}`,
  'img-src data:',
  "connect-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

let page = read(join(sourceDir, 'page.html'));
for (const [name, text] of Object.entries({ CSP: policy, ...parts })) {
  const marker = `{{${name}}}`;
  const at = page.indexOf(marker);
  if (at < 0 || page.indexOf(marker, at + 1) >= 0) {
    console.error(`build-page: page.html must hold ${marker} once`);
    process.exit(1);
  }
  page = page.slice(0, at) + text + page.slice(at + marker.length);
}
writeFileSync(outPath, page);
console.log(`varuroru.html: ${statSync(outPath).size} bytes, of which the WebAssembly module ` +
            `${statSync(wasmPath).size} bytes`);
