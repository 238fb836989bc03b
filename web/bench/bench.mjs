// The page's bench (not a test): the module against iconv-lite and the
// browser's TextDecoder, in the same headless Chromium, on the four runs
// of the programs' benchmark: UTF-8 to code page 852 (Latin-2 text) and
// 866 (Russian text), and back. Prints MB/s, the medians of the rounds.
//
// Then the whole path in the page itself, as a user goes it: a file of
// --whole MB (64) chosen, told, converted forward into 852 and back, and
// a batch of 1,000 files of 2 KB converted into one zip; the time from
// the file chosen to the download offered, beside the module's own speed
// and iconv-lite's on the same run above.
//
// With --large MB it then converts a generated file of that size in the
// page itself, and prints the time and the peak resident memory of the
// browser's processes meanwhile.
//
//   node bench.mjs <build/web> [--size MB] [--rounds N] [--whole MB] [--large MB]
// Chromium: $VARURORU_CHROMIUM, or chromium on PATH.
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync, openSync, writeSync, closeSync } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { classicScript } from '../classic-script.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const webDir = args[0] && resolve(args[0]);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at > 0 ? Number(args[at + 1]) : fallback;
};
const size = option('--size', 32) * 1e6;
const rounds = option('--rounds', 7);
const largeSize = option('--large', 0) * 1e6;
const wholeSize = option('--whole', 64) * 1e6;
if (!webDir || !(size > 0) || !(rounds > 0)) {
  console.error('usage: node bench.mjs <build/web> [--size MB] [--rounds N] [--whole MB] [--large MB]');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

function findChromium() {
  const candidates = [process.env.VARURORU_CHROMIUM,
    ...(process.env.PATH || '').split(delimiter).flatMap((dir) => [join(dir, 'chromium'), join(dir, 'chromium-browser')])];
  for (const path of candidates) {
    try {
      if (path && statSync(path).isFile()) return path;
    } catch {}
  }
  throw new Error('no Chromium: install Debian\'s chromium or set VARURORU_CHROMIUM');
}

// iconv-lite for a page without a bundler: its CommonJS files and those of
// the buffer module it needs there, by path, and a require over them.
function commonJsSources() {
  const nodeModules = join(here, '..', 'node_modules');
  const sources = {};
  const add = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory() && entry.name !== 'tables') add(path);
      else if (/\.(js|json)$/.test(entry.name)) sources[relative(nodeModules, path)] = readFileSync(path, 'utf8');
    }
  };
  for (const name of ['iconv-lite', 'safer-buffer', 'buffer', 'base64-js', 'ieee754']) add(join(nodeModules, name));
  return sources;
}
const requireSource = `
window.benchRequire = (function (sources) {
  const mains = { 'iconv-lite': 'iconv-lite/lib/index.js', 'safer-buffer': 'safer-buffer/safer.js',
                  buffer: 'buffer/index.js', 'base64-js': 'base64-js/index.js', ieee754: 'ieee754/index.js' };
  const stubs = { string_decoder: { StringDecoder: function () { throw new Error('no string_decoder here'); } } };
  const cache = {};
  function resolvePath(from, name) {
    if (mains[name]) return mains[name];
    const parts = from.split('/').slice(0, -1);
    for (const part of name.split('/')) {
      if (part === '..') parts.pop();
      else if (part !== '.') parts.push(part);
    }
    const path = parts.join('/');
    for (const candidate of [path, path + '.js', path + '/index.js']) if (candidate in sources) return candidate;
    throw new Error('cannot find ' + name + ' from ' + from);
  }
  function load(path) {
    if (!cache[path]) {
      const module = { exports: {} };
      cache[path] = module;
      if (path.endsWith('.json')) module.exports = JSON.parse(sources[path]);
      else new Function('module', 'exports', 'require', sources[path])(module, module.exports, (name) => {
        if (name in stubs) return stubs[name];
        if (name === 'stream') throw new Error('no stream here');
        return load(resolvePath(path, name));
      });
    }
    return cache[path].exports;
  }
  return (name) => load(mains[name]);
})(${JSON.stringify(commonJsSources())});
`;

const benchDir = join(webDir, 'bench');
mkdirSync(benchDir, { recursive: true });
const benchPage = join(benchDir, 'bench.html');
const script = (text) => `<script>${text.replace(/<\/script/gi, '<\\/script')}</script>\n`;
writeFileSync(benchPage, '<!DOCTYPE html><meta charset="utf-8"><title>varuroru bench</title>\n' +
  script(requireSource) + script(classicScript(readFileSync(join(webDir, 'package', 'varuroru', 'index.mjs'), 'utf8'))) +
  script(readFileSync(join(here, 'bench-page.js'), 'utf8')));

const { generateText } = new Function(`${readFileSync(join(here, 'bench-page.js'), 'utf8')}; return { generateText };`)();

// iconv-lite in node, with node's own Buffer, on the same texts: its calls
// alone, as in the page's column "iconv-lite". MB/s by run.
function iconvInNode() {
  const iconv = require('iconv-lite');
  const speeds = {};
  for (const [encid, kind] of [['852', 'latin2'], ['866', 'russian']]) {
    const text = generateText(kind, size);
    const bytes = iconv.encode(text, 'cp' + encid);
    const time = (call) => {
      call();
      const seconds = [];
      for (let round = 0; round < rounds; ++round) {
        const start = performance.now();
        call();
        seconds.push((performance.now() - start) / 1000);
      }
      return seconds.sort((a, b) => a - b)[Math.floor(rounds / 2)];
    };
    speeds[`forward ${encid}`] = Buffer.byteLength(text) / 1e6 / time(() => iconv.encode(text, 'cp' + encid));
    speeds[`reverse ${encid}`] = bytes.length / 1e6 / time(() => iconv.decode(bytes, 'cp' + encid));
  }
  return speeds;
}

// A page whose process is gone (out of memory, say) would leave the bench
// waiting for ever.
function crashed() {
  console.error('bench: the page crashed');
  process.exit(1);
}

const launch = () => chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
let moduleSpeeds = null;
const browser = await launch();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(0);
  page.on('crash', crashed);
  await page.goto(pathToFileURL(benchPage).href);
  const results = await page.evaluate((settings) => runBench(settings), { size, rounds });
  const inNode = iconvInNode();
  const version = `Chromium ${browser.version()}`;
  console.log(`${version}, texts of ${size / 1e6} MB, medians of ${rounds} rounds, MB/s of input:\n`);
  const figure = (value) => (value === undefined ? '—' : value.toFixed(0));
  console.log('| run | varuroru (wasm) | iconv-lite | ratio | iconv-lite with the UTF-8 step | TextDecoder | ' +
              `iconv-lite in node ${process.versions.node} |`);
  console.log('|---|---:|---:|---:|---:|---:|---:|');
  for (const run of results) {
    const speed = run.megabytesPerSecond;
    console.log(`| ${run.name} | ${figure(speed.varuroru)} | ${figure(speed.iconv)} | ` +
                `${(speed.varuroru / speed.iconv).toFixed(1)}× | ${figure(speed.iconvBytes)} | ${figure(speed.textDecoder)} | ` +
                `${figure(inNode[run.name])} |`);
  }
  moduleSpeeds = results;
} finally {
  await browser.close();
}
// Each in a browser of its own, whose memory holds nothing of the runs
// above (file: pages share a process, and the bench page's texts and
// results are hundreds of MB).
if (wholeSize > 0) {
  const fresh = await launch();
  try {
    await wholePath(fresh, moduleSpeeds);
  } finally {
    await fresh.close();
  }
}
if (largeSize > 0) {
  const fresh = await launch();
  try {
    await largeFile(fresh);
  } finally {
    await fresh.close();
  }
}

// The resident memory of this process's descendants (the browser's
// processes), in kB, by the kind of process: "browser" for the main one,
// which holds the Blobs, "renderer" for the page's with its workers, and
// so on.
function browserMemory() {
  const parents = new Map();
  const resident = new Map();
  const kinds = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      parents.set(pid, status.match(/^PPid:\s+(\d+)/m)[1]);
      resident.set(pid, Number((status.match(/^VmRSS:\s+(\d+)/m) || [0, 0])[1]));
      const type = readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
      kinds.set(pid, type ? type[1] : 'browser');
    } catch {}
  }
  const ours = (pid) => {
    for (let at = parents.get(pid); at && at !== '0'; at = parents.get(at)) if (at === String(process.pid)) return true;
    return false;
  };
  const memory = {};
  for (const [pid, kb] of resident)
    if (ours(pid)) memory[kinds.get(pid)] = (memory[kinds.get(pid)] || 0) + kb;
  return memory;
}

async function largeFile(browser) {
  const path = join(benchDir, 'large.txt');
  const line = Buffer.from('Nejlepší čeština na světě: 120 € za kus, šťastný kůň úpěl ďábelské ódy.\n');
  const block = Buffer.concat(Array(Math.ceil(1e6 / line.length)).fill(line));
  const file = openSync(path, 'w');
  for (let written = 0; written < largeSize; written += block.length) writeSync(file, block);
  closeSync(file);
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.setDefaultTimeout(0);
  page.on('crash', crashed);
  await page.goto(pathToFileURL(join(webDir, 'varuroru.html')).href);
  await page.waitForSelector('body[data-ready="true"]');
  await page.setInputFiles('#file', path);
  await page.waitForFunction(() => document.getElementById('chosen').dataset.shows === 'large.txt');
  await page.selectOption('#direction', 'forward');
  await page.selectOption('#encid', '852');
  const before = browserMemory();
  const peak = { ...before };
  const poll = setInterval(() => {
    for (const [kind, kb] of Object.entries(browserMemory())) peak[kind] = Math.max(peak[kind] || 0, kb);
  }, 100);
  const start = Date.now();
  await page.click('#convert');
  await page.waitForSelector('#cancel:disabled');
  const seconds = (Date.now() - start) / 1000;
  clearInterval(poll);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const resultSize = statSync(await download.path()).size;
  const inputSize = statSync(path).size;
  const megabytes = (kb) => `${((kb || 0) / 1024).toFixed(0)} MB`;
  console.log(`\nThe page, a file of ${(inputSize / 1e6).toFixed(0)} MB into 852: ${seconds.toFixed(1)} s ` +
              `(${(inputSize / 1e6 / seconds).toFixed(0)} MB/s, the count of escapes beside it), ` +
              `result ${(resultSize / 1e6).toFixed(0)} MB. Resident memory of the browser's processes, ` +
              'before the conversion and at most during it:');
  for (const kind of Object.keys(peak).sort())
    console.log(`  ${kind}: ${megabytes(before[kind])}, ${megabytes(peak[kind])}`);
  await download.delete();
  await context.close();
  rmSync(path);
}

// The page as a user goes it: each file chosen, told, converted and its
// download offered, timed from the choice to the offer (median of three);
// then 1,000 files of 2 KB at once into a zip.
async function wholePath(browser, results) {
  const iconv = require('iconv-lite');
  const text = generateText('latin2', wholeSize);
  const forwardPath = join(benchDir, 'whole.txt');
  const reversePath = join(benchDir, 'WHOLE.852');
  writeFileSync(forwardPath, text);
  writeFileSync(reversePath, iconv.encode(text, 'cp852'));
  const page = await browser.newPage();
  page.setDefaultTimeout(0);
  page.on('crash', crashed);
  await page.goto(pathToFileURL(join(webDir, 'varuroru.html')).href);
  await page.waitForSelector('body[data-ready="true"]');
  // The page's own time, from the choice (the input's change) to the file
  // told, and from the click on Convert (the last, for a file that asks for
  // a second) to the download offered: what a user waits for, without the
  // driving's own.
  await page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const at = (name) => () => (window.benchTimes[name] ??= performance.now());
    $('file').addEventListener('change', at('chosen'), { capture: true });
    $('convert').addEventListener('click', () => (window.benchTimes.convert = performance.now()), { capture: true });
    const watch = (id, attribute, name) => new MutationObserver(() => $(id).hasAttribute(attribute) && at(name)())
      .observe($(id), { attributes: true, attributeFilter: [attribute] });
    watch('chosen', 'data-shows', 'told');
    watch('batch-box', 'data-ready', 'told');
    watch('download', 'href', 'offered');
  });
  const timed = async (paths, direction) => {
    const seconds = [];
    for (let round = 0; round < 3; ++round) {
      await page.evaluate(() => {
        document.getElementById('download').removeAttribute('href');
        window.benchTimes = {};
      });
      await page.setInputFiles('#file', paths);
      if (paths.length === 1) {
        await page.waitForFunction(() => document.getElementById('chosen').dataset.shows);
        await page.selectOption('#direction', direction);
        await page.selectOption('#encid', '852');
      } else {
        await page.waitForSelector('#batch-box[data-ready]');
      }
      await page.click('#convert');
      // A file the guess finds no page's text (the generated text, its
      // words random letters, may be one) asks for a second click.
      if (await page.evaluate(() => document.getElementById('convert').textContent === 'Convert anyway'))
        await page.click('#convert');
      await page.waitForSelector('#download[href]');
      const { chosen, told, convert, offered } = await page.evaluate(() => window.benchTimes);
      seconds.push((told - chosen + offered - convert) / 1000);
    }
    return seconds.sort((a, b) => a - b)[1];
  };
  console.log(`\nThe whole path in the page, a Czech text of ${wholeSize / 1e6} MB, from the file chosen to its download ` +
              'offered (median of 3), MB/s of input, beside the module\'s own and iconv-lite\'s speed above:\n');
  console.log('| run | the page, whole path | varuroru (wasm) alone | share of it | iconv-lite |');
  console.log('|---|---:|---:|---:|---:|');
  for (const [name, path, direction] of [['forward 852', forwardPath, 'forward'], ['reverse 852', reversePath, 'reverse']]) {
    const seconds = await timed([path], direction);
    const speed = statSync(path).size / 1e6 / seconds;
    const alone = results.find((run) => run.name === name).megabytesPerSecond;
    console.log(`| ${name} | ${speed.toFixed(0)} | ${alone.varuroru.toFixed(0)} | ${(100 * speed / alone.varuroru).toFixed(0)}% | ` +
                `${alone.iconv.toFixed(0)} |`);
  }
  const many = join(benchDir, 'many');
  rmSync(many, { recursive: true, force: true });
  mkdirSync(many);
  const small = Buffer.from(text.slice(0, 2000));
  const paths = Array.from({ length: 1000 }, (_, i) => {
    const path = join(many, `file${String(i).padStart(4, '0')}.txt`);
    writeFileSync(path, small);
    return path;
  });
  const seconds = await timed(paths);
  console.log(`\n1,000 files of ${small.length} bytes at once, chosen, told, converted into 852 and zipped: ${seconds.toFixed(1)} s`);
  await page.close();
  rmSync(many, { recursive: true, force: true });
  rmSync(forwardPath);
  rmSync(reversePath);
}
