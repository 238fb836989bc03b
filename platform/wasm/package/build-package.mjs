// Writes the npm package's folder: the ES module with the WebAssembly
// module inlined, deflated, in base64 (and the guess's read limit as the
// module states it), the CommonJS entry over it, the type
// declarations for both, the README, the licence and package.json with
// the release's version. npm pack makes the tarball of it.
//
//   node build-package.mjs <package source dir> <varuroru.wasm> <version> <licence> <out dir>
import { mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const [sourceDir, wasmPath, version, licencePath, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node build-package.mjs <package source dir> <varuroru.wasm> <version> <licence> <out dir>');
  process.exit(2);
}
const read = (name) => readFileSync(join(sourceDir, name), 'utf8');
const wasm = readFileSync(wasmPath);

// The module's own figure, from an instance of it: its calls out are never
// made by this one.
const unused = () => {
  throw new Error('build-package: the module called out while asked its read limit');
};
const { instance } = await WebAssembly.instantiate(wasm, {
  env: { varuroru_open_input: unused, varuroru_read: unused, varuroru_write: unused, varuroru_escaped: unused },
});
instance.exports._initialize();
const readLimit = instance.exports.varuroru_guess_read_limit();

function fill(text, markers) {
  for (const [marker, value] of Object.entries(markers)) {
    const at = text.indexOf(marker);
    if (at < 0 || text.indexOf(marker, at + 1) >= 0) {
      console.error(`build-package: the text must hold ${marker} once`);
      process.exit(1);
    }
    text = text.slice(0, at) + value + text.slice(at + marker.length);
  }
  return text;
}

const module = fill(read('varuroru.mjs'), {
  '@MODULE_BASE64@': deflateSync(wasm, { level: 9 }).toString('base64'),
  '@GUESS_READ_LIMIT@': String(readLimit),
});
// The CommonJS entry: the ES module, imported by ready(), with each of its
// functions called through it (so the WebAssembly module is in the package
// once). Before ready(), the functions throw what the module's own do.
const functions = [...module.matchAll(/^export function (\w+)/gm)].map((match) => match[1]);
if (!functions.includes('ready') || !/^export const guessReadLimit /m.test(module)) {
  console.error('build-package: varuroru.mjs must export ready() and guessReadLimit');
  process.exit(1);
}
const notReady = module.match(/^const notReady = ('[^']*');$/m)[1];
const common = [
  "'use strict';",
  '// The CommonJS entry of varuroru: the ES module index.mjs, which ready() imports.',
  'let esm = null;',
  `const loaded = () => { if (esm === null) throw new Error(${notReady}); return esm; };`,
  "exports.ready = () => import('./index.mjs').then((module) => module.ready().then(() => { esm = module; }));",
  ...functions.filter((name) => name !== 'ready').map((name) => `exports.${name} = (...args) => loaded().${name}(...args);`),
  `exports.guessReadLimit = ${readLimit};`,
  '',
].join('\n');

rmSync(outDir, { recursive: true, force: true });
mkdirSync(outDir, { recursive: true });
const declarations = read('index.d.ts');
const files = {
  'index.mjs': module,
  'index.cjs': common,
  'index.d.ts': declarations,
  'index.d.cts': declarations,
  'README.md': read('README.md'),
  'LICENSE': readFileSync(licencePath, 'utf8'),
  'package.json': fill(read('package.json'), { '@VERSION@': version }),
};
for (const [name, text] of Object.entries(files)) writeFileSync(join(outDir, name), text);
console.log(`npm package: index.mjs ${statSync(join(outDir, 'index.mjs')).size} bytes, ` +
            `of which the WebAssembly module ${wasm.length} bytes`);
