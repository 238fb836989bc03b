// The npm package as a user gets it: the tarball installed into an empty
// folder with npm install --offline, a script of each kind (ES module and
// CommonJS) using it, writing the Linux program's bytes; its declarations
// checked by tsc --noEmit on a typed use (usage.ts) as either kind; and the
// tarball's own shape: its files, its package.json, no dependencies, and
// under 200 KB.
//
//   node install_test.mjs <varuroru-<version>.tgz> <varuroru-untraced> <tsc> <scratch dir>
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const [tarball, linuxProgram, tsc, scratch] = process.argv.slice(2).map((path) => path && resolve(path));
if (!scratch) {
  console.error('usage: node install_test.mjs <varuroru-<version>.tgz> <varuroru-untraced> <tsc> <scratch dir>');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
rmSync(scratch, { recursive: true, force: true });
const app = join(scratch, 'app');
mkdirSync(app, { recursive: true });
const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';
const run = (command, args, options = {}) => execFileSync(command, args, { cwd: app, encoding: 'utf8', ...options });

const text = 'Vážený pane Dvořáku — “účet” za opravu střechy.\n';
const expected = (() => {
  const path = join(scratch, 'text');
  writeFileSync(path, text);
  return execFileSync(linuxProgram, ['852', path]).toString('hex');
})();

test('npm install --offline of the tarball into an empty folder', () => {
  writeFileSync(join(app, 'package.json'), JSON.stringify({ private: true }));
  run(npm, ['install', tarball, '--offline', '--no-audit', '--no-fund', '--loglevel=error']);
  const installed = JSON.parse(readFileSync(join(app, 'node_modules/varuroru/package.json'), 'utf8'));
  assert.equal(installed.name, 'varuroru');
});

const use = `
  await varuroru.ready();
  const bytes = varuroru.encode(${JSON.stringify(text)}, '852');
  if (varuroru.decode(bytes, '852') !== ${JSON.stringify(text)}) throw new Error('no round trip');
  console.log(Buffer.from(bytes).toString('hex'), varuroru.guess(bytes).word);`;

test('an ES module script uses it', () => {
  writeFileSync(join(app, 'use.mjs'), `import * as varuroru from 'varuroru';\n${use}\n`);
  assert.equal(run(process.execPath, ['use.mjs']), `${expected} 852\n`);
});

test('a CommonJS script uses it', () => {
  writeFileSync(join(app, 'use.cjs'), `const varuroru = require('varuroru');\n(async () => {${use}\n})();\n`);
  assert.equal(run(process.execPath, ['use.cjs']), `${expected} 852\n`);
});

test('tsc --noEmit on a typed use, as an ES module and as CommonJS', () => {
  const options = { strict: true, module: 'node16', moduleResolution: 'node16', target: 'es2022',
                    lib: ['es2022', 'dom'], noEmit: true, types: [] };
  for (const [kind, name] of [['module', 'usage.mts'], ['commonjs', 'usage.cts']]) {
    copyFileSync(join(here, 'usage.ts'), join(app, name));
    writeFileSync(join(app, `tsconfig.${kind}.json`), JSON.stringify({ compilerOptions: options, files: [name] }));
    try {
      run(process.execPath, [tsc, '-p', `tsconfig.${kind}.json`]);
    } catch (error) {
      assert.fail(`tsc on ${name}:\n${error.stdout}${error.stderr}`);
    }
  }
});

test('the tarball: its files, its package.json, no dependencies, under 200 KB', () => {
  const size = statSync(tarball).size;
  console.log(`# ${tarball.split('/').pop()}: ${size} bytes`);
  assert.ok(size < 200 * 1024, `${size} bytes`);
  const listed = JSON.parse(run(npm, ['pack', '--dry-run', '--json', tarball, '--loglevel=error']))[0];
  assert.deepEqual(listed.files.map((file) => file.path).sort(),
                   ['LICENSE', 'README.md', 'index.cjs', 'index.d.cts', 'index.d.ts', 'index.mjs', 'package.json']);
  const manifest = JSON.parse(readFileSync(join(app, 'node_modules/varuroru/package.json'), 'utf8'));
  assert.equal(manifest.license, 'MIT');
  assert.equal(manifest.engines.node, '>=18');
  assert.equal(manifest.types, './index.d.ts');
  assert.equal(manifest.exports['.'].import.default, './index.mjs');
  assert.equal(manifest.exports['.'].require.default, './index.cjs');
  for (const key of ['dependencies', 'peerDependencies', 'optionalDependencies'])
    assert.equal(manifest[key], undefined, key);
  assert.match(manifest.version, /^\d+\.\d+\.\d+$/);
});
