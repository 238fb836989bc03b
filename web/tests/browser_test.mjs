// The page in Debian's headless Chromium, opened from file:// as a user
// opens it, driven through playwright-core (no browser of its own):
//   - files converted both ways, the downloads compared byte for byte with
//     the Linux program built without the trace, their names checked;
//   - what the code page lacks, as the Linux program's escapes tell it;
//   - the grid of every code page against the Linux program's dumps;
//   - the preview rows against the Linux program's reverse conversions,
//     in the order of varuroru-guess's ranking, the best one marked and
//     picked, pages that read a file alike marked so; UTF-8, ASCII and
//     binary files told as such; the choice of a row;
//   - a file large enough for the progress bar to move, a cancelled run,
//     a run locked while it goes, an empty file, a file that can't be read
//     any more, a new file picked during a run, crashed workers, dropped
//     folders and files;
//   - the names of the results, the lacks list and the bytes not UTF-8;
//   - at 1280, 375 and 320 px, light and dark: nothing wider than its box,
//     the contrast of text, controls and the focus ring;
//   - a browser without WebAssembly;
//   - the same page from a static server on loopback;
//   - no request but for the page itself, no error on its console;
//   - screenshots into the output folder, page.png,
//     page-<width>-<scheme>.png and page-utf8.png, for people to look at.
// It fails when Chromium, node or playwright-core is missing.
//
//   node browser_test.mjs <varuroru.html> <varuroru-untraced> <varuroru-guess> <output folder>
// Chromium: $VARURORU_CHROMIUM, or chromium on PATH.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { check, counts, sameBytes, summary } from './checks.mjs';
import { findChromium } from './chromium.mjs';

const [pagePath, linuxProgram, guessProgram, outDir] = process.argv.slice(2).map((path) => path && resolve(path));
if (!outDir) {
  console.error('usage: node browser_test.mjs <varuroru.html> <varuroru-untraced> <varuroru-guess> <output folder>');
  process.exit(2);
}

const chromiumPath = findChromium();
if (!chromiumPath) {
  console.error('FAIL: no Chromium: install Debian\'s chromium (tools/install-deps) or set VARURORU_CHROMIUM');
  process.exit(1);
}
let chromium;
try {
  ({ chromium } = createRequire(import.meta.url)('playwright-core'));
} catch (error) {
  console.error('FAIL: playwright-core is missing: run tools/install-deps, which runs npm ci in web/\n' + error.message);
  process.exit(1);
}

rmSync(outDir, { recursive: true, force: true });
const files = join(outDir, 'files');
mkdirSync(files, { recursive: true });

function difference(got, expected) {
  let i = 0;
  while (i < got.length && i < expected.length && got[i] === expected[i]) ++i;
  return `lengths ${got.length} and ${expected.length}, first difference at ${i}`;
}

function linux(args, path) {
  return execFileSync(linuxProgram, [...args, path], { maxBuffer: 1 << 30 });
}
function writeInput(name, bytes) {
  const path = join(files, name);
  writeFileSync(path, bytes);
  return path;
}

// ---- The files ----

const czech = 'Příliš žluťoučký kůň úpěl ďábelské ódy — za 120 €.\n' +
              'Šťastný Ďábel nese 3 € a „uvozovky“ — ✓ hotovo.\n';
const brief = writeInput('brief.txt', czech);
// Malformed UTF-8, byte order marks, characters above U+FFFF, backslashes,
// escape-shaped text, CR LF.
const mixed = writeInput('mixed.txt', Buffer.concat([
  Buffer.from('\xEF\xBB\xBFZa\xC5\x99\xC3\xADzen\xC3\xAD C:\\DOS\\u00e9 \\\r\n', 'latin1'),
  Buffer.from([0x80, 0xbf, 0xc3, 0x41, 0xf0, 0x9f, 0x98, 0x80, 0xed, 0xa0, 0x80, 0xef, 0xbb, 0xbf, 0x0a, 0xe2, 0x82]),
]));
// A letter in code page 852, as the Linux program writes it, euro escapes
// included: what the preview must recognise.
const letterText = 'Vážený pane Dvořáku,\nposílám Vám účet na 120 € za opravu střechy.\n' +
                   'S pozdravem\nJiří Šťastný\n';
const letter = writeInput('LETTER.852', linux(['852'], writeInput('letter-source.txt', letterText)));
const russian = writeInput('привет.txt', 'Съешь же ещё этих мягких французских булок, да выпей чаю. № 5 — €\n');
// The same in 866, which 808 reads alike: without a euro sign.
const russian866 = writeInput('PRIVET.866', linux(['866'], writeInput('privet-source.txt',
  'Съешь же ещё этих мягких французских булок, да выпей чаю.\nУважаемый Иван Петрович, посылаю Вам счёт.\n')));
const empty = writeInput('empty.txt', '');
// Large enough for many steps of the progress bar: the worker reports
// each slice it reads, as large as the module's input buffer (4 MB).
const largeSize = 64 * 1000 * 1000;
const largeLine = Buffer.from('Nejlepší čeština na světě: 120 € za kus, šťastný kůň \\ úpěl.\n');
const large = writeInput('large.txt', Buffer.concat(Array(Math.ceil(largeSize / largeLine.length)).fill(largeLine)));

// ---- The browser ----

const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  // Without these Chromium keeps trying to reach its own services.
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
const problems = [];
try {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(120000);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(message.text().slice(0, 300));
  });
  page.on('pageerror', (error) => problems.push(String(error).slice(0, 300)));
  // A page whose process is gone ends the test at once, not action by
  // action at each one's timeout.
  page.on('crash', () => {
    console.log('FAIL the page crashed');
    process.exit(1);
  });

  // Ready, or a sentence on why not.
  async function open(url) {
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.ready || document.getElementById('error').textContent);
    const error = await page.textContent('#error');
    if (error) throw new Error(`the page did not start: ${error}`);
  }
  await open(pathToFileURL(pagePath).href);

  const size = statSync(pagePath).size;
  check('the page is one file under 160 KB', size < 160 * 1024, () => `${size} bytes`);
  const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
  check('the page forbids network requests', /default-src 'none'/.test(policy) && /connect-src 'none'/.test(policy),
        () => policy);
  for (const id of ['file', 'direction', 'encid'])
    check(`#${id} has a label`, (await page.locator(`label[for="${id}"]`).count()) === 1);

  async function pick(path) {
    await page.setInputFiles('#file', path);
    const name = path.split('/').pop();
    await page.waitForFunction((shown) => document.getElementById('preview').dataset.shows === shown, name);
  }
  async function settings(direction, encid) {
    await page.selectOption('#direction', direction);
    await page.selectOption('#encid', encid);
  }
  // Converts with the button and waits for the run to end.
  async function convert() {
    await page.click('#convert');
    await page.waitForSelector('#cancel:disabled');
  }
  async function download() {
    if ((await page.getAttribute('#download', 'href')) === null)
      throw new Error(`nothing is offered for download; the page says ${JSON.stringify(await page.textContent('#message'))}, ` +
                      JSON.stringify(await page.textContent('#error')));
    const [done] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    return { name: done.suggestedFilename(), bytes: readFileSync(await done.path()) };
  }
  async function convertAndCompare(name, path, direction, encid, expectedName) {
    await pick(path);
    await settings(direction, encid);
    await convert();
    const error = await page.textContent('#error');
    check(`${name}: no error`, error === '', () => error);
    const got = await download();
    const expected = linux(direction === 'reverse' ? ['-r', encid] : [encid], path);
    check(`${name}: the bytes are the Linux program's`, sameBytes(got.bytes, expected),
          () => difference(got.bytes, expected));
    check(`${name}: the download's name`, got.name === expectedName, () => got.name);
  }

  // ---- Conversions both ways ----

  await convertAndCompare('forward into 852', brief, 'forward', '852', 'brief.852.txt');
  // What the code page lacks, most frequent first: the escapes of the
  // Linux program's output (the text holds no backslash of its own).
  {
    const escapes = new Map();
    for (const [, digits] of linux(['852'], brief).toString('latin1').matchAll(/\\u([0-9A-F]{4})/g))
      escapes.set(`U+${digits}`, (escapes.get(`U+${digits}`) || 0) + 1);
    const expected = [...escapes].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0])).map(([c]) => c);
    const shown = await page.$$eval('#lacks-list li', (items) => items.map((item) => item.dataset.codepoint));
    check('what 852 lacks, most frequent first', JSON.stringify(shown) === JSON.stringify(expected),
          () => `${JSON.stringify(shown)}, expected ${JSON.stringify(expected)}`);
    const total = [...escapes.values()].reduce((sum, count) => sum + count, 0);
    const summary = await page.textContent('#lacks-summary');
    check('what 852 lacks: the summary', escapes.size > 1 && total > escapes.size &&
          summary.includes(`lacks ${escapes.size} characters of the file: ${total} became escapes`), () => summary);
  }
  await convertAndCompare('forward into 852, malformed and escape-shaped input', mixed, 'forward', '852', 'mixed.852.txt');
  await convertAndCompare('forward into 866', russian, 'forward', '866', 'привет.866.txt');
  await convertAndCompare('forward into 1252', russian, 'forward', '1252', 'привет.1252.txt');
  await convertAndCompare('reverse from 852', letter, 'reverse', '852', 'LETTER.utf8.txt');
  await convertAndCompare('reverse from 866', brief, 'reverse', '866', 'brief.utf8.txt');
  await convertAndCompare('forward into kam', mixed, 'forward', 'kam', 'mixed.kam.txt');

  // From the keyboard: the direction and the code page chosen with keys,
  // the conversion started and the result taken with Enter.
  {
    await pick(brief);
    await settings('forward', '437');
    await page.focus('#direction');
    await page.keyboard.press('ArrowDown');
    await page.focus('#encid');
    await page.keyboard.press('ArrowDown');
    const chosen = [await page.inputValue('#direction'), await page.inputValue('#encid')];
    check('keys choose the direction and the code page', chosen[0] === 'reverse' && chosen[1] === '775',
          () => JSON.stringify(chosen));
    await page.focus('#convert');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#cancel:disabled');
    await page.focus('#download');
    const [done] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    const bytes = readFileSync(await done.path());
    check('a conversion from the keyboard', sameBytes(bytes, linux(['-r', '775'], brief)));
  }

  // ---- The preview ----

  // The rows as the page shows them, and varuroru-guess's ranking: the
  // groups, each its pages as it prints them.
  const previewRows = () => page.$$eval('#preview [data-encid]', (found) => found.map((row) => ({
    encid: row.dataset.encid,
    text: row.querySelector('.preview-text').textContent,
    note: row.querySelector('.preview-note')?.textContent || '',
    best: row.hasAttribute('data-best'),
    alike: row.dataset.alike || '',
    checked: row.querySelector('input').checked,
  })));
  const ranking = (path) => execFileSync(guessProgram, ['-a', path], { encoding: 'utf8' }).split('\n').slice(1, -1)
    .map((line) => line.trim().split(/ +/).slice(1));
  const guessNote = () => page.textContent('#preview-guess');

  await settings('forward', '437');
  await pick(letter);
  {
    const rows = await previewRows();
    const groups = ranking(letter);
    check('a preview row for each code page, in the order of varuroru-guess\'s ranking',
          rows.length === 12 && JSON.stringify(rows.map((row) => row.encid)) === JSON.stringify(groups.flat()),
          () => `${JSON.stringify(rows.map((row) => row.encid))}, ranked ${JSON.stringify(groups)}`);
    check('the 852 letter: 852 first, alone marked most likely, and picked',
          rows[0].encid === '852' && rows[0].best && rows[0].checked && /^most likely/.test(rows[0].note) &&
          rows.filter((row) => row.best || row.checked).length === 1, () => JSON.stringify(rows.slice(0, 3)));
    check('the 852 letter: the conversion from 852 set', (await page.inputValue('#direction')) === 'reverse' &&
          (await page.inputValue('#encid')) === '852' && (await page.textContent('#map-name')) === '852');
    const note = await guessNote();
    check('the 852 letter: the guess said', /^Most likely code page 852 \(\d+%\)/.test(note), () => note);
    // Pages the letter's bytes read alike are marked so, and only they.
    const faults = rows.filter((row) => {
      const group = groups.find((pages) => pages.includes(row.encid));
      return row.alike !== (group.length > 1 ? group.join(' ') : '') ||
             (group.length > 1) !== row.note.includes(`reads alike: ${group.join(', ')}`);
    });
    check('the 852 letter: the pages that read it alike marked', faults.length === 0 && groups.some((pages) => pages.length > 1),
          () => JSON.stringify(faults));
    for (const { encid, text } of rows) {
      const expected = linux(['-r', encid], letter).toString('utf8').replace(/\n$/, '');
      check(`the preview row of ${encid}`, text === expected, () => `${JSON.stringify(text)}, expected ${JSON.stringify(expected)}`);
    }
    const row852 = rows.find(({ encid }) => encid === '852');
    check('the 852 row reads right', row852 && row852.text === letterText.replace(/\n$/, ''));
  }
  // A Russian letter in 866, which 808 reads alike: the two a group at
  // the top, neither said to read it better.
  await pick(russian866);
  {
    const rows = await previewRows();
    const top = rows.slice(0, 2);
    check('866 and 808 read a letter alike, and are said to', rows[0].best && rows[0].encid === '866' && rows[1].encid === '808' &&
          top.every((row) => row.alike === '866 808' && row.note.includes('reads alike: 866, 808')) && !rows[1].best,
          () => JSON.stringify(top));
    const note = await guessNote();
    check('866 and 808: the guess says they read it alike', /^Most likely code page 866 \(\d+%\); 808 reads this file alike/.test(note),
          () => note);
  }
  // A UTF-8 file: said to be one, the forward conversion offered, no
  // rows of it read in code pages.
  await settings('reverse', '866');
  await pick(brief);
  {
    const shown = await page.evaluate(() => ({
      rows: document.querySelectorAll('#preview [data-encid], #preview input').length,
      guess: document.getElementById('preview').dataset.guess,
      note: document.getElementById('preview-guess').textContent,
    }));
    check('a UTF-8 file: said to be one, and no rows of it in code pages',
          shown.guess === 'utf8' && shown.rows === 0 && /^This file is UTF-8 already/.test(shown.note), () => JSON.stringify(shown));
    check('a UTF-8 file: the forward conversion set', (await page.inputValue('#direction')) === 'forward' &&
          (await page.inputValue('#encid')) === '866');
    await page.screenshot({ path: join(outDir, 'page-utf8.png') });
    await convert();
    check('a UTF-8 file: converted forward', sameBytes((await download()).bytes, linux(['866'], brief)));
  }
  // A file that is no text, and one that every code page reads alike:
  // said so, and no row marked best.
  for (const [name, bytes, kind, said] of [
    ['picture.bin', Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7919) % 256)), 'binary', /^This file does not look like text in any code page/],
    ['plain.txt', 'Dear Sir,\nthe bill is enclosed.\n', 'ascii', /^This file is plain ASCII: every code page reads it alike/],
  ]) {
    await pick(writeInput(name, bytes));
    const rows = await previewRows();
    const note = await guessNote();
    check(`${name}: told as ${kind}, no row marked best`, (await page.getAttribute('#preview', 'data-guess')) === kind &&
          said.test(note) && rows.length === 12 && rows.every((row) => !row.best && !row.checked && row.note === ''),
          () => `${note} ${JSON.stringify(rows.slice(0, 2))}`);
  }
  // A guess of little confidence: still ranked, its best row picked, and
  // said to be unsure.
  {
    await pick(writeInput('unsure.txt', Buffer.from('x\x80y\n', 'latin1')));
    const rows = await previewRows();
    const note = await guessNote();
    check('an unsure guess is said to be', rows[0].best && rows[0].checked && rows[0].note.startsWith('most likely, unsure') &&
          / The guess is unsure: check the rows below\./.test(note), () => `${note} ${JSON.stringify(rows[0])}`);
  }
  await pick(letter);
  await settings('forward', '437');
  await page.check('#preview [data-encid="866"] input');
  await page.check('#preview [data-encid="852"] input');
  check('the chosen row sets the conversion', (await page.inputValue('#direction')) === 'reverse' &&
        (await page.inputValue('#encid')) === '852' && (await page.textContent('#map-name')) === '852');
  await convert();
  check('after a conversion the focus is on the download', await page.evaluate(() => document.activeElement.id === 'download'));
  check('the chosen row converts the file', sameBytes((await download()).bytes, linux(['-r', '852'], letter)));
  await page.screenshot({ path: join(outDir, 'page.png'), fullPage: true });
  {
    // A run locks the preview's rows, which a UTF-8 file has none of.
    const locked = await page.evaluate(() => {
      document.getElementById('convert').click();
      return [...document.querySelectorAll('#preview input')].map((input) => input.disabled);
    });
    check('a run locks the preview rows', locked.length === 12 && locked.every(Boolean), () => JSON.stringify(locked));
    await page.waitForSelector('#cancel:disabled');
    check('the preview rows are free again after the run',
          await page.evaluate(() => [...document.querySelectorAll('#preview input')].every((e) => !e.disabled)));
  }

  // ---- The grid of every code page ----

  const encids = await page.$$eval('#encid option', (options) => options.map((option) => option.value));
  check('twelve code pages to choose from', encids.length === 12, () => JSON.stringify(encids));
  for (const encid of encids) {
    await page.selectOption('#encid', encid);
    const dumpPath = join(files, `${encid}.bin`);
    rmSync(dumpPath, { force: true });
    execFileSync(linuxProgram, ['-d', encid, dumpPath]);
    const dump = readFileSync(dumpPath);
    const cells = await page.$$eval('#map td', (found) =>
      found.map((cell) => ({
        byte: cell.dataset.byte,
        codepoint: cell.dataset.codepoint,
        char: cell.querySelector('.char').textContent,
        shows: cell.querySelector('.byte').textContent + ' ' + cell.querySelector('.codepoint').textContent,
        kind: cell.className,
      })));
    const faults = [];
    if (cells.length !== 128) faults.push(`${cells.length} cells`);
    cells.forEach((cell, i) => {
      const codepoint = dump.readUInt16LE(2 * i);
      const name = 'U+' + codepoint.toString(16).toUpperCase().padStart(4, '0');
      const label = { 0x3f: ['undefined', 'undefined'], 0xa0: ['invisible', 'NBSP'], 0xad: ['invisible', 'SHY'] }[codepoint];
      const [kind, char] = label || ['', String.fromCodePoint(codepoint)];
      const shows = `${(128 + i).toString(16).toUpperCase()} ${name}`;
      if (cell.byte !== String(128 + i) || cell.codepoint !== name || cell.char !== char || cell.kind !== kind ||
          cell.shows !== shows)
        faults.push(`${JSON.stringify(cell)}, expected byte ${128 + i} ${name} ${JSON.stringify(char)} ${kind}`);
    });
    check(`the grid of ${encid}`, faults.length === 0, () => faults.slice(0, 4).join('\n  '));
  }
  {
    const heads = await page.$$eval('#map tr', (rows) => rows.map((row) => row.cells[0].textContent + '|' +
      [...row.cells].slice(1).filter((cell) => cell.tagName === 'TH').map((cell) => cell.textContent).join(',')));
    const expected = ['|' + [...'0123456789ABCDEF'].map((digit) => '_' + digit).join(','),
                      ...[...'89ABCDEF'].map((digit) => `${digit}_|`)];
    check('the map\'s column and row headers', JSON.stringify(heads) === JSON.stringify(expected), () => JSON.stringify(heads));
  }

  // ---- A large file, a cancelled run ----

  await pick(large);
  check('a large UTF-8 file, guessed on its first MiB, is told as UTF-8',
        (await page.getAttribute('#preview', 'data-guess')) === 'utf8');
  await settings('forward', '852');
  await page.evaluate(() => {
    // Every value the progress bar takes, and whether it was shown.
    window.progressSeen = [];
    const bar = document.getElementById('progress');
    new MutationObserver(() => window.progressSeen.push([bar.value, bar.max,
      !document.getElementById('progress-row').hidden])).observe(bar, { attributes: true });
  });
  // Cancelled at once: the workers are ended before they report anything.
  await page.evaluate(() => {
    document.getElementById('convert').click();
    document.getElementById('cancel').click();
  });
  check('after Cancel the focus is on Convert', await page.evaluate(() => document.activeElement.id === 'convert'));
  check('a cancelled run offers nothing', (await page.isHidden('#result')) &&
        (await page.getAttribute('#download', 'href')) === null &&
        /Cancelled/.test(await page.textContent('#message')) && !(await page.isDisabled('#convert')));
  await page.evaluate(() => {
    window.progressSeen = [];
    // Whether Cancel was still offered when the download was.
    window.cancelWithResult = [];
    new MutationObserver(() => {
      if (!document.getElementById('result').hidden)
        window.cancelWithResult.push(!document.getElementById('cancel').disabled);
    }).observe(document.getElementById('result'), { attributes: true });
    if (window.varuroruPage) varuroruPage.state.downloadLimit = 1e6;
  });
  {
    // The choices a run depends on can't change under it.
    const locked = await page.evaluate(() => {
      document.getElementById('convert').click();
      return ['direction', 'encid'].map((id) => document.getElementById(id).disabled)
        .concat([...document.querySelectorAll('#preview input')].map((input) => input.disabled));
    });
    check('a run locks the direction and the code page', locked.length === 2 && locked.every(Boolean),
          () => JSON.stringify(locked));
    await page.waitForSelector('#cancel:disabled');
    check('the direction and the code page are free again after the run',
          await page.evaluate(() => [...document.querySelectorAll('#direction, #encid')].every((e) => !e.disabled)));
  }
  {
    const seen = await page.evaluate(() => window.cancelWithResult);
    check('Cancel is gone once the result is offered', seen.length > 0 && seen.every((offered) => !offered),
          () => JSON.stringify(seen));
    const warning = await page.evaluate(() => document.getElementById('result-warning')?.textContent);
    check('a result past what the browser may download is said to be', /more than this browser lets a page download/.test(warning),
          () => JSON.stringify(warning));
    await page.evaluate(() => window.varuroruPage && (varuroruPage.state.downloadLimit = 2 ** 31));
  }
  {
    const seen = await page.evaluate(() => window.progressSeen);
    const steps = seen.filter(([value, max, shown]) => shown && value > 0 && value < max);
    check('the progress bar moves through a large file', steps.length >= 10 &&
          steps.every(([value], i) => i === 0 || value > steps[i - 1][0]), () => JSON.stringify(seen.slice(0, 40)));
    check('the progress bar is gone when the run is over', await page.isHidden('#progress-row'));
    const got = await download();
    const expected = linux(['852'], large);
    check('a large file: the bytes are the Linux program\'s', sameBytes(got.bytes, expected),
          () => difference(got.bytes, expected));
    // One euro sign a line, and a backslash of the text's own.
    const lines = Math.ceil(largeSize / largeLine.length);
    const summary = await page.textContent('#lacks-summary');
    check('a large file: the escapes counted', summary.includes(`lacks one character of the file: ${lines} became escapes`),
          () => summary);
  }

  // ---- An empty file, a file that can't be read any more ----

  for (const direction of ['forward', 'reverse']) {
    await pick(empty);
    await settings(direction, '852');
    await convert();
    const got = await download();
    check(`an empty file gives an empty result (${direction})`, got.bytes.length === 0 && (await page.textContent('#error')) === '' &&
          /empty/.test(await page.textContent('#message')), () => `${got.bytes.length} bytes`);
  }
  {
    const vanishing = writeInput('vanishing.txt', czech);
    await pick(vanishing);
    await settings('forward', '852');
    rmSync(vanishing);
    await convert();
    const error = await page.textContent('#error');
    check('a file that can not be read: a message', /could not be read/.test(error), () => error);
    const message = await page.textContent('#message');
    check('a file that can not be read: one status at a time', message === '', () => message);
    check('a file that can not be read: nothing to download', (await page.isHidden('#result')) &&
          (await page.getAttribute('#download', 'href')) === null);
  }

  // The sections below work on small files. One that fails ends with a
  // failed check, and the page is opened afresh for the next: one fault
  // does not hide the checks after it.
  page.setDefaultTimeout(30000);
  async function section(body) {
    try {
      await body();
    } catch (error) {
      check('a section runs through', false, () => String(error.message || error).split('\n')[0]);
      await open(pathToFileURL(pagePath).href);
    }
  }

  // ---- The names of the results ----

  // What the file is now, without the old encoding as an extension.
  await section(async () => {
  for (const [name, direction, encid, expected] of [
    ['brief.txt', 'forward', '852', 'brief.852.txt'],
    ['.hidden', 'forward', '852', '.hidden.852.txt'],
    ['LETTER.KAM', 'reverse', 'kam', 'LETTER.utf8.txt'],
    ['LETTER.852', 'reverse', '866', 'LETTER.utf8.txt'],
    ['LETTER.852', 'forward', '852', 'LETTER.852.txt'],
    ['brief.852.txt', 'reverse', '852', 'brief.utf8.txt'],
    ['notes', 'forward', '437', 'notes.437.txt'],
  ]) {
    mkdirSync(join(files, 'names', direction + encid), { recursive: true });
    await pick(writeInput(join('names', direction + encid, name), 'text\n'));
    await settings(direction, encid);
    await convert();
    const got = await page.getAttribute('#download', 'download');
    check(`${name} ${direction} ${encid}: the download is named ${expected}`, got === expected, () => got);
  }
  });

  // ---- What the code page lacks, and bytes that are not UTF-8 ----

  // Converts bytes forward and reports what the lacks panel shows.
  async function lacks(name, bytes, encid) {
    await pick(writeInput(name, bytes));
    await settings('forward', encid);
    await convert();
    return page.evaluate(() => ({
      summary: document.getElementById('lacks-summary').textContent,
      items: [...document.querySelectorAll('#lacks-list li')].map((item) => [item.dataset.codepoint || '', item.textContent]),
      bytes: document.getElementById('lacks-bytes')?.textContent,
      error: document.getElementById('error').textContent,
    }));
  }
  await section(async () => {
    // The reader's values 0x110000 and up: escapes with no character.
    const before = problems.length;
    const shown = await lacks('beyond.txt', Buffer.from([0xf4, 0x90, 0x80, 0x80, 0x41, 0xf7, 0xbf, 0xbf, 0xbf, 0xf4, 0x90, 0x80, 0x80]), '852');
    check('values above U+10FFFF are listed as their escapes', problems.length === before && shown.error === '' &&
          JSON.stringify(shown.items) === JSON.stringify([['U+110000', '\\u110000 × 2'], ['U+1FFFFF', '\\u1FFFFF × 1']]),
          () => JSON.stringify(shown) + problems.slice(before).join(' '));
  });
  await section(async () => {
    const shown = await lacks('ff.txt', Buffer.alloc(3000, 0xff), '852');
    check('3000 bytes FF: said to be no UTF-8, and to have become ?',
          /^3000 bytes of the file were not UTF-8 and became \?/.test(shown.bytes) && !/holds every character/.test(shown.summary),
          () => JSON.stringify(shown));
    const one = await lacks('one-bad.txt', Buffer.from('caf\x82 au lait\n', 'latin1'), '852');
    check('one byte that is not UTF-8', /^1 byte of the file was not UTF-8/.test(one.bytes), () => JSON.stringify(one));
    const clean = await lacks('clean.txt', 'Příliš žluťoučký kůň\n', '852');
    check('a file that is all UTF-8 and all in the code page', clean.bytes === '' && clean.items.length === 0 &&
          clean.summary === 'Code page 852 holds every character of the file: nothing became an escape.', () => JSON.stringify(clean));
  });
  await section(async () => {
    const cjk = (count) => Array.from({ length: count }, (_, i) => String.fromCodePoint(0x4e00 + i)).join('');
    const fifty = await lacks('cjk50.txt', cjk(50), '852');
    check('50 characters lacked: 50 items, no more', fifty.items.length === 50 && !fifty.items.some(([, text]) => /more/.test(text)),
          () => `${fifty.items.length} items, the last ${JSON.stringify(fifty.items.at(-1))}`);
    const more = await lacks('cjk52.txt', cjk(52), '852');
    check('52 characters lacked: 50 items and the rest counted', more.items.length === 51 &&
          more.items[50][1] === 'and 2 more', () => JSON.stringify(more.items.slice(48)));
    await lacks('euro.txt', '€\n', '852');
    const again = await lacks('euro-again.txt', '€\n', '852');
    check('the list of a second run holds its own items alone', JSON.stringify(again.items) === JSON.stringify([['U+20AC', '€ U+20AC × 1']]),
          () => JSON.stringify(again.items));
    const shy = await lacks('shy.txt', 'a\u00adb\n', '437');
    check('a soft hyphen is listed by its label', JSON.stringify(shy.items) === JSON.stringify([['U+00AD', 'SHY U+00AD × 1']]),
          () => JSON.stringify(shy.items));
  });
  await section(async () => {
    // Not empty, though its result is.
    await pick(writeInput('bom.txt', Buffer.from([0xef, 0xbb, 0xbf])));
    await settings('forward', '852');
    await convert();
    const message = await page.textContent('#message');
    check('a file of a byte order mark alone is converted, not empty', message === 'Converted bom.txt from UTF-8 to code page 852.',
          () => message);
  });

  // ---- The preview's rows ----

  async function previewRow(name, bytes, encid) {
    await pick(writeInput(name, bytes));
    return page.$eval(`#preview [data-encid="${encid}"] .preview-text`, (found) => found.textContent).catch(() => null);
  }
  check('the preview shows five lines', (await previewRow('seven.txt', '1\n2\n3\n4\n5\n6\n7\n', '437')) === '1\n2\n3\n4\n5');
  await section(async () => {
    const crlf = await previewRow('crlf.txt', Buffer.from('caf\x82\r\nx\r\n', 'latin1'), '437');
    check('the preview drops the CR of CR LF', crlf === 'café\nx', () => JSON.stringify(crlf));
    const del = await previewRow('del.txt', Buffer.from('a\x7fb\x01\n'), '852');
    check('the preview shows DEL and other controls as pictures', del === 'a\u2421b\u2401', () => JSON.stringify(del));
  });
  await section(async () => {
    await pick(empty);
    const rows = await page.$$eval('#preview [data-encid]', (found) => found.length);
    const text = await page.textContent('#preview');
    check('an empty file: no preview rows, and a sentence', rows === 0 && /The file is empty\./.test(text), () => `${rows} rows, ${text}`);
    await pick(writeInput('one.txt', 'x'));
    const info = await page.textContent('#file-info');
    check('a one-byte file is "1 byte"', info === 'one.txt, 1 byte', () => info);
  });

  // ---- A new file while a run goes on, crashed runs, dropped things ----

  await section(async () => {
    await pick(large);
    await settings('forward', '852');
    await page.click('#convert');
    await pick(brief);
    const state = await page.evaluate(() => ({ cancel: document.getElementById('cancel').disabled,
      convert: !document.getElementById('convert').disabled, result: document.getElementById('result').hidden }));
    check('a file picked during a run ends the run', state.cancel && state.convert && state.result, () => JSON.stringify(state));
    await convert();
    check('then the new file is converted', sameBytes((await download()).bytes, linux(['852'], brief)));
  });
  // Both ways a worker can fail end the run alike: the module throws (the
  // worker says so), or the worker itself dies.
  await section(async () => {
  for (const [how, script] of [
    ['the module throws', 'onmessage = () => postMessage({ type: "crashed", message: "planted failure" });'],
    ['the worker dies', 'onmessage = () => { throw new Error("planted failure"); };'],
  ]) {
    await pick(brief);
    await settings('forward', '852');
    await page.evaluate((source) => {
      window.RealWorker = window.RealWorker || window.Worker;
      window.Worker = function () {
        return new window.RealWorker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      };
    }, script);
    await page.click('#convert');
    // A run that never ends fails the check below, not the section.
    await page.waitForSelector('#cancel:disabled', { timeout: 10000 }).catch(() => {});
    const shown = await page.evaluate(() => ({
      error: document.getElementById('error').textContent,
      message: document.getElementById('message').textContent,
      free: !document.getElementById('convert').disabled,
      result: document.getElementById('result').hidden,
      focus: document.activeElement.id,
    }));
    await page.evaluate(() => (window.Worker = window.RealWorker));
    check(`a crashed run (${how}) ends with a message`, /^The converter stopped unexpectedly \(.*planted failure.*\)\. Nothing was converted\.$/.test(shown.error) &&
          shown.message === '' && shown.free && shown.result && shown.focus === 'convert', () => JSON.stringify(shown));
  }
  });
  await section(async () => {
    await pick(brief);
    // As Chromium hands a drop to the page: the files, and an entry each.
    const dropped = (entries) => page.evaluate((given) => {
      const files = given.map(({ name }) => new File(['some text\n'], name));
      const event = new Event('drop', { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'dataTransfer', { value: {
        files,
        items: given.map(({ name, folder }, i) => ({ kind: 'file', webkitGetAsEntry: () => ({ name, isDirectory: folder, isFile: !folder }),
                                                    getAsFile: () => files[i] })),
      } });
      document.getElementById('drop').dispatchEvent(event);
    }, entries);
    await dropped([{ name: 'letters', folder: true }]);
    const folder = await page.textContent('#error');
    check('a dropped folder: said to be one', folder === 'letters is a folder, and a folder can\'t be converted: drop a file from it.' &&
          (await page.textContent('#file-info')).startsWith('brief.txt'), () => folder);
    await dropped([{ name: 'first.txt', folder: false }, { name: 'second.txt', folder: false }, { name: 'third.txt', folder: false }]);
    await page.waitForFunction(() => document.getElementById('preview').dataset.shows === 'first.txt');
    const two = await page.textContent('#message');
    check('three dropped files: the first taken, and said so',
          two === 'Only one file is converted at a time: first.txt was taken, and the other 2 were left.', () => two);
  });

  // ---- Widths and schemes: a desk, a phone, the narrowest phone; light and dark ----

  // The contrast of text (4.5:1) and of controls and the focus ring (3:1)
  // against what they stand on, from the computed styles.
  const contrasts = (view) => view.evaluate(() => {
    const rgb = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return { r, g, b, a };
    };
    const luminance = ({ r, g, b }) => {
      const linear = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const ratio = (a, b) => {
      const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (high + 0.05) / (low + 0.05);
    };
    const ground = (element) => {
      for (; element; element = element.parentElement) {
        const color = rgb(getComputedStyle(element).backgroundColor);
        if (color.a > 0) return color;
      }
      return { r: 255, g: 255, b: 255, a: 1 };
    };
    const found = [];
    const text = ['header h1', 'header p', 'h2', '.field label', '#file-info', 'section > p', '#message', '#error',
                  '#download', '#lacks-summary', '#lacks-list li', '.preview-encid', '.preview-text', '.preview-note',
                  '.preview-best', '.preview-row[data-best] .preview-encid', '#preview-guess', '#map th',
                  '#map .char', '#map .byte', '#map .codepoint', '#map td.invisible .char', '.legend', '#convert'];
    for (const selector of text)
      for (const element of [...document.querySelectorAll(selector)].slice(0, 3))
        found.push([`text of ${selector}`, ratio(rgb(getComputedStyle(element).color), ground(element)), 4.5]);
    for (const selector of ['#direction', '#encid', '#cancel'])
      found.push([`border of ${selector}`, ratio(rgb(getComputedStyle(document.querySelector(selector)).borderTopColor),
                                                 ground(document.querySelector(selector).parentElement)), 3]);
    const button = document.getElementById('convert');
    found.push(['the Convert button', ratio(rgb(getComputedStyle(button).backgroundColor), ground(button.parentElement)), 3]);
    const focused = document.activeElement;
    const ring = getComputedStyle(focused);
    found.push([`the focus ring of #${focused.id}`, ring.outlineStyle === 'none' ? 0 : ratio(rgb(ring.outlineColor), ground(focused.parentElement)), 3]);
    found.push(['the page is dark', luminance(ground(document.body)) < 0.1 ? 1 : 0, document.documentElement.dataset.expectDark ? 1 : 0]);
    return found;
  });
  // Whether anything sticks out: the page's width, and the panels' texts
  // and map cells each within their boxes.
  const overflows = (view) => view.evaluate(() => {
    const found = [];
    if (document.documentElement.scrollWidth > window.innerWidth)
      found.push(`the page is ${document.documentElement.scrollWidth} px wide in ${window.innerWidth}`);
    for (const section of document.querySelectorAll('section')) {
      const box = section.getBoundingClientRect();
      for (const element of section.querySelectorAll('*')) {
        const inner = element.getBoundingClientRect();
        if (inner.width > 0 && (inner.right > box.right + 0.5 || inner.left < box.left - 0.5))
          found.push(`${element.tagName}#${element.id}.${element.className} sticks out of #${section.id}`);
      }
    }
    for (const span of document.querySelectorAll('#map td span'))
      if (span.offsetParent !== null && getComputedStyle(span).visibility === 'visible' && span.scrollWidth > span.clientWidth + 1)
        found.push(`the map's ${span.className} ${JSON.stringify(span.textContent)} is wider than its cell`);
    return found.slice(0, 6);
  });
  const longName = writeInput('Prehled_vsech_uctu_a_faktur_za_opravu_strechy_a_fasady_domu_v_Brne_za_rok_' +
                              '1994_podle_puvodnich_dokladu_z_kancelare_pana_Dvoraka_prepsany_z_disket_' +
                              'DOS_do_noveho_pocitace_bez_jedine_mezery_v_nazvu_souboru_kopie_2.txt', czech);
  check('the long name has 214 characters', longName.split('/').pop().length === 214);
  await section(async () => {
  for (const [width, scheme] of [[1280, 'light'], [1280, 'dark'], [375, 'light'], [375, 'dark'], [320, 'light']]) {
    const phone = width < 600;
    const context = await browser.newContext({ viewport: { width, height: 900 }, colorScheme: scheme, acceptDownloads: true,
                                               ...(phone ? { isMobile: true, hasTouch: true } : {}) });
    const view = await context.newPage();
    view.setDefaultTimeout(120000);
    view.on('pageerror', (error) => problems.push(String(error).slice(0, 300)));
    const label = `${width} px, ${scheme}`;
    await view.goto(pathToFileURL(pagePath).href);
    await view.waitForFunction(() => document.body.dataset.ready);
    if (scheme === 'dark') await view.evaluate(() => (document.documentElement.dataset.expectDark = 'yes'));
    const choose = async (path) => {
      await view.setInputFiles('#file', path);
      await view.waitForFunction((shown) => document.getElementById('preview').dataset.shows === shown, path.split('/').pop());
    };
    // The long name, converted into a code page that lacks some of it.
    await choose(longName);
    await view.selectOption('#direction', 'forward');
    await view.selectOption('#encid', '852');
    await view.click('#convert');
    await view.waitForSelector('#result:not([hidden])');
    const long = await overflows(view);
    check(`${label}: a long name sticks out nowhere`, long.length === 0, () => long.join('\n  '));
    check(`${label}: the whole name in a title`, (await view.getAttribute('#download', 'title')) === 'Prehled' + longName.split('/Prehled')[1].replace('.txt', '.852.txt'));
    // The letter, read right in the preview and converted.
    await choose(letter);
    await view.check('#preview [data-encid="852"] input');
    await view.click('#convert');
    await view.waitForSelector('#result:not([hidden])');
    const letterShown = await overflows(view);
    check(`${label}: nothing sticks out`, letterShown.length === 0, () => letterShown.join('\n  '));
    await view.focus('#direction');
    await view.keyboard.press('Tab');
    for (const [name, value, needed] of await contrasts(view))
      check(`${label}: ${name} at ${value.toFixed(2)}:1`, value >= needed, () => `needs ${needed}:1`);
    check(`${label}: "or drop" only where a file can be dropped`, (await view.isVisible('.drop .hint')) === !phone);
    if (phone) {
      await view.tap('#map td[data-byte="138"]');
      const detail = await view.evaluate(() => document.getElementById('map-detail')?.textContent);
      check(`${label}: a touched cell tells its code point`, /^byte 8A: U\+[0-9A-F]{4}$/.test(detail), () => detail);
    }
    await view.evaluate(() => document.activeElement.blur());
    // The whole page in the viewport: a full-page capture would drop the
    // phone's touch emulation, and show what a phone does not.
    await view.setViewportSize({ width, height: await view.evaluate(() => document.documentElement.scrollHeight) });
    await view.screenshot({ path: join(outDir, `page-${width}-${scheme}.png`) });
    await context.close();
  }
  });

  // ---- A browser without WebAssembly ----

  await section(async () => {
    const jitless = await chromium.launch({ executablePath: chromiumPath, headless: true,
      args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--js-flags=--jitless'] });
    try {
      const view = await jitless.newPage();
      await view.goto(pathToFileURL(pagePath).href);
      await view.waitForFunction(() => document.getElementById('error').textContent);
      const shown = await view.evaluate(() => ({
        webAssembly: typeof WebAssembly,
        error: document.getElementById('error').textContent,
        disabled: ['file', 'direction', 'encid', 'convert'].filter((id) => !document.getElementById(id).disabled),
        panels: ['preview-panel', 'map-panel'].filter((id) => !document.getElementById(id).hidden),
      }));
      check('without WebAssembly: said plainly, and nothing offered that can\'t work', shown.webAssembly === 'undefined' &&
            /has WebAssembly turned off, or lacks it/.test(shown.error) && shown.disabled.length === 0 && shown.panels.length === 0,
            () => JSON.stringify(shown));
    } finally {
      await jitless.close();
    }
  });

  // ---- From a static server: the same file over loopback HTTP ----

  const server = createServer((request, response) => {
    if (request.url !== '/varuroru.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(readFileSync(pagePath));
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  const served = `http://127.0.0.1:${server.address().port}/varuroru.html`;
  try {
    await open(served);
    await convertAndCompare('from a static server: forward into 852', brief, 'forward', '852', 'brief.852.txt');
  } finally {
    server.close();
  }

  // ---- Nothing went out, nothing went wrong ----

  const outside = requests.filter((url) => !url.startsWith('file:') && !url.startsWith('blob:') && url !== served);
  check('no request but for the page and its worker', outside.length === 0 && requests.length > 0,
        () => JSON.stringify(outside.slice(0, 5)));
  check('nothing on the console', problems.length === 0, () => problems.slice(0, 5).join('\n  '));
} catch (error) {
  console.log(`FAIL the test itself: ${error.stack || error}`);
  if (problems.length > 0) console.log(`  the console said:\n  ${problems.slice(0, 5).join('\n  ')}`);
  ++counts.failed;
} finally {
  await browser.close();
}
console.log(`screenshot: ${join(outDir, 'page.png')}`);
process.exit(summary());
