// The npm package in Debian's headless Chromium, as a page loads it: an
// ES module imported by the script of a file:// page under a strict
// Content-Security-Policy (scripts from the page's own files and
// 'wasm-unsafe-eval', nothing inline, no eval, no connection anywhere). In it:
// encode, decode, the report, the guess and both streams, against the
// Linux program's bytes; no request but for the page's own files, nothing
// on the console. The same page without 'wasm-unsafe-eval' must see
// ready() refused: the policy is in force, and the README's word on it
// holds. It fails when Chromium or playwright-core is missing.
//
//   node browser_test.mjs <package folder> <varuroru-untraced> <web folder> <scratch dir>
// Chromium: $VARURORU_CHROMIUM, or chromium on PATH; playwright-core from
// the web folder's node_modules (tools/install-deps).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { findChromium } from '../../../../web/tests/chromium.mjs';

const [packageDir, linuxProgram, webDir, scratch] = process.argv.slice(2).map((path) => path && resolve(path));
if (!scratch) {
  console.error('usage: node browser_test.mjs <package folder> <varuroru-untraced> <web folder> <scratch dir>');
  process.exit(2);
}

rmSync(scratch, { recursive: true, force: true });
mkdirSync(scratch, { recursive: true });
copyFileSync(join(packageDir, 'index.mjs'), join(scratch, 'index.mjs'));

const text = 'Příliš žluťoučký kůň — “úpěl” ďábelské ódy \\u00e9 😀\n';
function linux(args, input) {
  const path = join(scratch, 'input');
  writeFileSync(path, input);
  return execFileSync(linuxProgram, [...args, path]).toString('hex');
}

// The page's script, main.mjs beside it: every answer into
// window.answers, or the error.
const script = `
import * as varuroru from './index.mjs';
const hex = (bytes) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
async function streamed(stream, pieces) {
  const out = [];
  const reading = (async () => { for await (const chunk of stream.readable) out.push(...chunk); })();
  const writer = stream.writable.getWriter();
  for (const piece of pieces) await writer.write(piece);
  await writer.close();
  await reading;
  return hex(out);
}
try {
  await varuroru.ready();
  const text = ${JSON.stringify(text)};
  const bytes = varuroru.encode(text, '852');
  const { report } = varuroru.encodeWithReport(text, '852');
  const pieces = Array.from(new TextEncoder().encode(text), (byte) => Uint8Array.of(byte));
  window.answers = {
    encoded: hex(bytes),
    decoded: varuroru.decode(bytes, '852'),
    report,
    guess: varuroru.guess(bytes).word,
    encoderBytes: await streamed(varuroru.encoder('852'), pieces),
    encoderStrings: await streamed(varuroru.encoder('852'), Array.from(text)),
    decoderBytes: await streamed(varuroru.decoder('852'), Array.from(bytes, (byte) => Uint8Array.of(byte))),
    pages: varuroru.codePages().length,
  };
} catch (error) {
  window.answers = { error: String(error) };
}
`;
writeFileSync(join(scratch, 'main.mjs'), script);
function writePage(name, scriptSources) {
  const policy = `default-src 'none'; script-src ${scriptSources}; base-uri 'none'; form-action 'none'`;
  writeFileSync(join(scratch, name), `<!doctype html>\n<html lang="en"><head><meta charset="utf-8">\n` +
    `<meta http-equiv="Content-Security-Policy" content="${policy}">\n<title>varuroru</title>\n` +
    '<script type="module" src="main.mjs"></script></head><body></body></html>\n');
  return pathToFileURL(join(scratch, name)).href;
}
const strictPage = writePage('strict.html', "'self' 'wasm-unsafe-eval'");
const noWasmPage = writePage('no-wasm.html', "'self'");

let browser;
before(async () => {
  const chromiumPath = findChromium();
  assert.ok(chromiumPath, 'no Chromium: install Debian\'s chromium (tools/install-deps) or set VARURORU_CHROMIUM');
  const { chromium } = createRequire(join(webDir, 'package.json'))('playwright-core');
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // A page at file:// may import modules beside it only with the first.
    args: ['--allow-file-access-from-files', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});
after(async () => {
  if (browser) await browser.close();
});

async function answersOf(url) {
  const page = await browser.newPage();
  const requests = [];
  const problems = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => window.answers !== undefined, null, { timeout: 60000 });
  const answers = await page.evaluate(() => window.answers);
  await page.close();
  return { answers, requests, problems };
}

test('an ES module from file:// under a strict policy', async () => {
  const { answers, requests, problems } = await answersOf(strictPage);
  assert.equal(answers.error, undefined);
  const encoded = linux(['852'], text);
  assert.equal(answers.encoded, encoded);
  assert.equal(answers.decoded, Buffer.from(linux(['-r', '852'], Buffer.from(encoded, 'hex')), 'hex').toString());
  assert.deepEqual(answers.report, { lacks: [{ codePoint: 0x2014, escape: '\\u2014', count: 1 },
                                             { codePoint: 0x201c, escape: '\\u201C', count: 1 },
                                             { codePoint: 0x201d, escape: '\\u201D', count: 1 },
                                             { codePoint: 0x1f600, escape: '\\u1F600', count: 1 }],
                                     notUtf8: 0 });
  assert.equal(answers.guess, '852');
  assert.equal(answers.encoderBytes, encoded);
  assert.equal(answers.encoderStrings, encoded);
  assert.equal(answers.decoderBytes, linux(['-r', '852'], Buffer.from(encoded, 'hex')));
  assert.equal(answers.pages, 12);
  assert.deepEqual(requests, [strictPage, ...['main.mjs', 'index.mjs'].map((name) => new URL(name, strictPage).href)]);
  assert.deepEqual(problems, []);
});

test('without \'wasm-unsafe-eval\' the policy refuses the compile', async () => {
  const { answers } = await answersOf(noWasmPage);
  assert.match(answers.error || '', /CompileError|wasm|WebAssembly/i);
});
