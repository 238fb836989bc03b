// The page in Debian's headless Chromium, opened from file:// as a user
// opens it, driven through playwright-core (no browser of its own):
//   - files converted both ways, the downloads compared byte for byte with
//     the Linux program built without the trace, their names checked;
//   - what the code page lacks, as the Linux program's escapes tell it;
//   - the grid of every code page against the Linux program's dumps;
//   - the readings against the Linux program's reverse conversions, a row
//     for each group of varuroru-guess's ranking in its order, the best
//     three shown, the best one marked and picked; the guess said in words
//     and its percentages varuroru-guess's; UTF-8, UTF-16, ASCII, binary,
//     unknown and foreign files told as such, the last three converted only
//     on a second word; the choice of a row;
//   - large files split for two workers across a sequence or an escape;
//     a result's pieces the browser drops, made again, or too many;
//   - a file large enough for the progress bar to move, a cancelled run,
//     a run locked while it goes, an empty file, a file that can't be read
//     any more and then picked again, a new file picked during a run,
//     crashed workers;
//   - several files, a picked folder, a dropped one: a row each, their
//     guesses, one zip whose names and bytes are the single downloads'; a
//     file that fails left out of it, a changed row, Cancel;
//   - the names of the results, the lacks list and the bytes not UTF-8;
//   - at 1280, 375 and 320 px, light and dark: nothing wider than its box,
//     the contrast of text, controls and the focus ring, axe-core in every
//     state with no violation, a screenshot of every state;
//   - a browser without WebAssembly; a batch in a browser that collects
//     all its memory at every turn;
//   - the same page from a static server on loopback;
//   - no request but for the page itself, no error on its console;
//   - screenshots into the output folder, page.png, page-utf8.png and
//     shots/<state>-<width>-<scheme>.png, for people to look at.
// It fails when Chromium, node, playwright-core, axe-core or fflate is
// missing.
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
let chromium, axeSource, unzipSync;
try {
  const require = createRequire(import.meta.url);
  ({ chromium } = require('playwright-core'));
  axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  ({ unzipSync } = require('fflate'));
} catch (error) {
  console.error('FAIL: playwright-core, axe-core or fflate is missing: run tools/install-deps, which runs npm ci in web/\n' +
                error.message);
  process.exit(1);
}

rmSync(outDir, { recursive: true, force: true });
const files = join(outDir, 'files');
mkdirSync(files, { recursive: true });
mkdirSync(join(outDir, 'shots'));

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
// each piece it reads (1 MiB).
const largeSize = 64 * 1000 * 1000;
const largeLine = Buffer.from('Nejlepší čeština na světě: 120 € za kus, šťastný kůň \\ úpěl.\n');
const large = writeInput('large.txt', Buffer.concat(Array(Math.ceil(largeSize / largeLine.length)).fill(largeLine)));

// What the page must be on opening, before any file: the map of 852
// there (its 128 cells), Convert off, the picker taking several files,
// the live regions in the page already (a region that appears with its
// text is often not read out), the code pages' labels plain words.
async function startScreen(view, label) {
  const shown = await view.evaluate(() => ({
    cells: document.querySelectorAll('#map tbody td').length,
    mapEncid: document.getElementById('map-encid').value,
    convertOff: document.getElementById('convert').disabled,
    multiple: document.getElementById('file').multiple,
    regions: [...document.querySelectorAll('[role="status"], [role="alert"], [aria-live]')]
      .filter((region) => region.closest('[hidden]') || getComputedStyle(region).display === 'none').map((region) => region.id),
    regionCount: document.querySelectorAll('[role="status"], [role="alert"], [aria-live]').length,
    labels: [...document.querySelectorAll('#encid option, #map-encid option')].map((option) => option.textContent),
  }));
  check(`${label}: the map of 852 is shown`, shown.cells === 128 && shown.mapEncid === '852', () => JSON.stringify(shown));
  check(`${label}: Convert is off while there is no file`, shown.convertOff);
  check(`${label}: the picker takes several files`, shown.multiple);
  check(`${label}: the live regions are in the page from the start`, shown.regions.length === 0 && shown.regionCount >= 3,
        () => JSON.stringify(shown.regions));
  check(`${label}: the code pages' labels have no raw quotes`,
        shown.labels.length === 24 && shown.labels.every((text) => /^\S+ · [^'"]+$/.test(text)), () => JSON.stringify(shown.labels));
}

// axe-core's rules on the page as it is, in the state label names.
async function accessible(view, label) {
  if (!(await view.evaluate(() => typeof axe === 'object'))) await view.evaluate(axeSource);
  const found = await view.evaluate(() => axe.run(document, { resultTypes: ['violations'] }).then((results) =>
    results.violations.map((rule) => `${rule.id} (${rule.impact}): ${rule.nodes.length} × ${rule.nodes[0].target.join(' ')}`)));
  check(`${label}: axe-core finds nothing`, found.length === 0, () => found.join('\n  '));
}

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
  check('the page is one file under 224 KB', size < 224 * 1024, () => `${size} bytes`);
  const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
  check('the page forbids network requests', /default-src 'none'/.test(policy) && /connect-src 'none'/.test(policy),
        () => policy);
  for (const id of ['file', 'folder', 'direction', 'encid', 'map-encid'])
    check(`#${id} has a label`, (await page.locator(`label[for="${id}"]`).count()) === 1);
  await startScreen(page, 'on opening');

  async function pick(path) {
    await page.setInputFiles('#file', path);
    const name = path.split('/').pop();
    await page.waitForFunction((shown) => document.getElementById('chosen').dataset.shows === shown, name);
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

  // ---- The readings, and the guess in words ----

  // The rows as the page shows them, and varuroru-guess's ranking: the
  // groups, each its pages as it prints them, and its percentage.
  const previewRows = () => page.$$eval('#preview [data-encid]', (found) => found.map((row) => ({
    encid: row.dataset.encid,
    encids: row.dataset.encids,
    text: row.querySelector('.preview-text').textContent,
    note: row.querySelector('.preview-note')?.textContent || '',
    best: row.hasAttribute('data-best'),
    checked: row.querySelector('input').checked,
    visible: row.offsetParent !== null,
  })));
  const rankingLines = (path) => execFileSync(guessProgram, ['-a', path], { encoding: 'utf8' }).split('\n').slice(1, -1)
    .map((line) => line.trim().split(/ +/));
  const ranking = (path) => rankingLines(path).map((words) => words.slice(1));
  const guessWord = (path) => execFileSync(guessProgram, [path], { encoding: 'utf8' }).trim();
  const said = () => page.evaluate(() => ({
    sentence: document.getElementById('guess-sentence').textContent,
    detail: document.getElementById('guess-detail').textContent,
    kind: document.getElementById('chosen').dataset.kind,
    guess: document.getElementById('chosen').dataset.guess,
    directionSet: !document.getElementById('direction-set').hidden,
    encidSet: !document.getElementById('encid-set').hidden,
  }));

  await settings('forward', '437');
  await pick(letter);
  {
    const rows = await previewRows();
    const groups = ranking(letter);
    check('a reading for each group of varuroru-guess\'s ranking, in its order',
          JSON.stringify(rows.map((row) => row.encids)) === JSON.stringify(groups.map((pages) => pages.join(' '))),
          () => `${JSON.stringify(rows.map((row) => row.encids))}, ranked ${JSON.stringify(groups)}`);
    check('the best three groups shown, the rest behind "Show all twelve"', groups.length > 3 &&
          rows.every((row, i) => row.visible === i < 3) && (await page.isVisible('#preview-all')),
          () => JSON.stringify(rows.map((row) => row.visible)));
    await page.click('#preview-all');
    check('"Show all twelve" shows every row', (await previewRows()).every((row) => row.visible));
    check('the 852 letter: 852 first, alone marked most likely, and picked',
          rows[0].encid === '852' && rows[0].best && rows[0].checked && /^most likely/.test(rows[0].note) &&
          rows.filter((row) => row.best || row.checked).length === 1, () => JSON.stringify(rows.slice(0, 3)));
    const words = await said();
    check('the 852 letter: the conversion from 852 set, and marked as set by the guess',
          (await page.inputValue('#direction')) === 'reverse' && (await page.inputValue('#encid')) === '852' &&
          words.directionSet && words.encidSet, () => JSON.stringify(words));
    check('the 852 letter: the guess in one plain sentence', words.sentence === 'Central European text in code page 852.' &&
          words.kind === 'codePage' && words.guess === guessWord(letter), () => JSON.stringify(words));
    // The percentages are varuroru-guess's, rounded; a next group below
    // 0.5% is not named.
    const lines = rankingLines(letter);
    const share = (line) => Math.round(parseFloat(line[0]));
    const next = lines[1] && parseFloat(lines[1][0]) >= 0.5 ? `. Next: ${lines[1][1]} (${share(lines[1])}%).` : '.';
    const detail = `Most likely code page 852 (${share(lines[0])}%)` +
                   (lines[0].length > 2 ? `; ${lines[0].slice(2).join(', ')} read${lines[0].length === 3 ? 's' : ''} this file alike` : '') + next;
    check('the 852 letter: the guess\'s figures are varuroru-guess\'s', words.detail === detail,
          () => `${JSON.stringify(words.detail)}, expected ${JSON.stringify(detail)}`);
    for (const { encids, text } of rows)
      for (const encid of encids.split(' ')) {
        const expected = linux(['-r', encid], letter).toString('utf8').replace(/\n$/, '');
        check(`the reading of ${encid}`, text === expected, () => `${JSON.stringify(text)}, expected ${JSON.stringify(expected)}`);
      }
    const row852 = rows.find(({ encid }) => encid === '852');
    check('the 852 row reads right', row852 && row852.text === letterText.replace(/\n$/, ''));
    check('the map keeps its own code page', (await page.inputValue('#map-encid')) === '852');
  }
  // A Russian letter in 866, which 808 reads alike: the two one row at
  // the top, said to read it alike; the map does not follow.
  await page.click('#map-box summary');
  await page.selectOption('#map-encid', '437');
  await pick(russian866);
  {
    const rows = await previewRows();
    check('866 and 808 read a letter alike: one row, said so', rows[0].best && rows[0].encids === '866 808' &&
          rows[0].note.includes('reads alike: 866, 808') && !rows.slice(1).some((row) => /866|808/.test(row.encids)),
          () => JSON.stringify(rows.slice(0, 2)));
    const words = await said();
    check('866 and 808: the guess says they read it alike', words.sentence === 'Russian text in code page 866.' &&
          /^Most likely code page 866 \(\d+%\); 808 reads this file alike/.test(words.detail), () => JSON.stringify(words));
    check('the map does not follow the guess', (await page.inputValue('#map-encid')) === '437' &&
          (await page.textContent('#map-caption')).startsWith('Code page 437'));
    await page.selectOption('#map-encid', '866');
    check('the map\'s choice does not change the conversion', (await page.inputValue('#encid')) === '866' &&
          (await page.inputValue('#direction')) === 'reverse');
    await page.selectOption('#map-encid', '1252');
    check('the map\'s choice does not change the conversion, whatever it is', (await page.inputValue('#encid')) === '866');
  }
  // A UTF-8 file: said to be one, the forward conversion offered, no
  // rows of it read in code pages.
  await settings('reverse', '866');
  await pick(brief);
  {
    const shown = await page.evaluate(() => document.querySelectorAll('#preview [data-encid], #preview input').length);
    const words = await said();
    check('a UTF-8 file: said to be one, and no rows of it in code pages',
          words.kind === 'utf8' && shown === 0 && words.sentence === 'UTF-8: choose the code page to convert into.' &&
          (await page.isHidden('#preview-panel')), () => JSON.stringify(words));
    check('a UTF-8 file: the forward conversion set, the code page left', (await page.inputValue('#direction')) === 'forward' &&
          (await page.inputValue('#encid')) === '866' && words.directionSet && !words.encidSet, () => JSON.stringify(words));
    await page.screenshot({ path: join(outDir, 'page-utf8.png') });
    await convert();
    check('a UTF-8 file: converted forward', sameBytes((await download()).bytes, linux(['866'], brief)));
  }
  // A file that is no text, and one that every code page reads alike:
  // said so, and no row marked best. Converting what is no text takes a
  // second click.
  for (const [name, bytes, kind, sentence, warn] of [
    ['picture.png', Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'latin1'),
                                   Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7919) % 256))]), 'binary',
     /^This file does not look like text/, true],
    ['plain.txt', 'Dear Sir,\nthe bill is enclosed.\n', 'ascii', /^Plain ASCII: it reads the same in every code page/, false],
  ]) {
    const path = writeInput(name, bytes);
    await pick(path);
    const rows = await previewRows();
    const words = await said();
    check(`${name}: told as ${kind}, no row marked best`, words.kind === kind && sentence.test(words.sentence) &&
          rows.length === (kind === 'binary' ? 0 : 1) && rows.every((row) => !row.best && !row.checked),
          () => `${JSON.stringify(words)} ${JSON.stringify(rows.slice(0, 2))}`);
    await settings('forward', '866');
    await page.click('#convert');
    if (warn) {
      const first = await page.evaluate(() => ({ error: document.getElementById('error').textContent,
        label: document.getElementById('convert').textContent, run: !document.getElementById('cancel').disabled,
        result: document.getElementById('download').hasAttribute('href') }));
      check(`${name}: the first Convert warns and converts nothing`, !first.run && !first.result &&
            /most likely damage it\. To convert it all the same, press Convert anyway\.$/.test(first.error) &&
            first.label === 'Convert anyway', () => JSON.stringify(first));
      await page.click('#convert');
    }
    await page.waitForSelector('#download[href]');
    check(`${name}: converted ${warn ? 'on the second click' : 'at once'}`, sameBytes((await download()).bytes, linux(['866'], path)));
  }
  // A guess of little confidence: still ranked, its best row picked, and
  // said to be unsure.
  {
    const unsure = writeInput('unsure.txt', Buffer.from('x\x80y\n', 'latin1'));
    await pick(unsure);
    const rows = await previewRows();
    const words = await said();
    const lines = rankingLines(unsure);
    check('an unsure guess is said to be', rows[0].best && rows[0].checked && rows[0].note.startsWith('most likely, unsure') &&
          / The guess is unsure: check the readings below\.$/.test(words.detail) && / code page \S+, perhaps\.$/.test(words.sentence),
          () => `${JSON.stringify(words)} ${JSON.stringify(rows[0])}`);
    check('an unsure guess names the next group, with varuroru-guess\'s figure', parseFloat(lines[1][0]) >= 0.5 &&
          words.detail.includes(`. Next: ${lines[1][1]} (${Math.round(parseFloat(lines[1][0]))}%).`),
          () => `${JSON.stringify(words.detail)} ${JSON.stringify(lines.slice(0, 2))}`);
  }
  // The guess's other words, as a newer guess may answer: said plainly,
  // with what to do, and converted only on a second click.
  for (const [word, expected] of [
    ['unknown', /^None of the twelve code pages reads this file as text\./],
    ['windows-1251', /^This file seems to be in windows-1251, which is none of the twelve code pages\./],
    ['koi8-r', /^This file seems to be in koi8-r/],
  ]) {
    await page.evaluate((answer) => {
      window.realGuess = window.realGuess || varuroru.guess;
      varuroru.guess = () => ({ kind: answer === 'unknown' ? 'unknown' : 'foreign', word: answer, groups: [],
                                         lowConfidence: false, binary: false });
    }, word);
    await pick(writeInput(`${word}.txt`, Buffer.from('\xcf\xf0\xe8\xe2\xe5\xf2\n', 'latin1')));
    await page.evaluate(() => (varuroru.guess = window.realGuess));
    const words = await said();
    check(`the guess's word ${word}: said plainly, with iconv to use`, words.guess === word && expected.test(words.sentence) &&
          /iconv/.test(words.detail) && !words.directionSet && !words.encidSet, () => JSON.stringify(words));
    await page.click('#convert');
    check(`the guess's word ${word}: the first Convert converts nothing`, (await page.textContent('#convert')) === 'Convert anyway' &&
          !(await page.getAttribute('#download', 'href')));
  }
  // UTF-16 with a byte order mark, both byte orders: told as UTF-16, and
  // converted forward as its text in UTF-8 is.
  for (const [name, order] of [['notepad-le.txt', 'utf16le'], ['notepad-be.txt', 'utf16be']]) {
    const text = 'Příliš žluťoučký kůň — 120 €\r\nŠťastný 😀\r\n';
    let bytes = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
    if (order === 'utf16be') bytes = Buffer.from(bytes).swap16();
    const path = writeInput(name, bytes);
    await pick(path);
    const words = await said();
    check(`${name}: told as UTF-16`, words.kind === 'utf16' && /^UTF-16 text \((little|big)-endian\)/.test(words.sentence) &&
          (await page.inputValue('#direction')) === 'forward', () => JSON.stringify(words));
    await settings('forward', '852');
    await convert();
    const got = await download();
    const expected = linux(['852'], writeInput(`${name}.utf8`, text));
    check(`${name}: converted as its UTF-8 text`, sameBytes(got.bytes, expected), () => difference(got.bytes, expected));
    const message = await page.textContent('#message');
    check(`${name}: the status says it was read as UTF-16`, /read as UTF-16, to code page 852\.$/.test(message), () => message);
  }
  await pick(letter);
  await settings('forward', '437');
  await page.click('#preview-all');
  await page.check('#preview [data-encid="866"] input');
  await page.check('#preview [data-encid="852"] input');
  check('the chosen row sets the conversion', (await page.inputValue('#direction')) === 'reverse' &&
        (await page.inputValue('#encid')) === '852');
  await convert();
  check('after a conversion the focus is on the download', await page.evaluate(() => document.activeElement.id === 'download'));
  {
    const shown = await page.evaluate(() => ({ link: document.getElementById('download').textContent,
      head: document.getElementById('result-preview').textContent, lacks: document.getElementById('lacks').hidden,
      convertPrimary: !document.getElementById('convert').classList.contains('done') }));
    const expectedHead = letterText.replace(/\n$/, '');
    check('after a run: the download says the result\'s name and size, and shows its first lines',
          /^Download LETTER\.utf8\.txt \(\d+ bytes\)$/.test(shown.link) && shown.head === expectedHead && !shown.convertPrimary,
          () => JSON.stringify(shown));
    check('after a reverse run the lacks panel stays hidden', shown.lacks);
  }
  check('the chosen row converts the file', sameBytes((await download()).bytes, linux(['-r', '852'], letter)));
  await page.screenshot({ path: join(outDir, 'page.png'), fullPage: true });
  {
    // A run locks the readings' rows.
    const locked = await page.evaluate(() => {
      document.getElementById('convert').click();
      return [...document.querySelectorAll('#preview input')].map((input) => input.disabled);
    });
    check('a run locks the readings', locked.length > 3 && locked.every(Boolean), () => JSON.stringify(locked));
    await page.waitForSelector('#cancel:disabled');
    check('the readings are free again after the run',
          await page.evaluate(() => [...document.querySelectorAll('#preview input')].every((e) => !e.disabled)));
  }

  // ---- The map of every code page ----

  const encids = await page.$$eval('#map-encid option', (options) => options.map((option) => option.value));
  check('twelve code pages to choose from', encids.length === 12 &&
        JSON.stringify(encids) === JSON.stringify(await page.$$eval('#encid option', (options) => options.map((o) => o.value))),
        () => JSON.stringify(encids));
  for (const encid of encids) {
    await page.selectOption('#map-encid', encid);
    const dumpPath = join(files, `${encid}.bin`);
    rmSync(dumpPath, { force: true });
    execFileSync(linuxProgram, ['-d', encid, dumpPath]);
    const dump = readFileSync(dumpPath);
    const cells = await page.$$eval('#map tbody td', (found) =>
      found.map((cell) => ({
        byte: cell.dataset.byte,
        codepoint: cell.dataset.codepoint,
        char: cell.querySelector('.char').textContent,
        shows: cell.querySelector('.byte').textContent + ' ' + cell.querySelector('.codepoint').textContent,
        kind: [...cell.classList].filter((name) => name !== 'selected').join(' '),
        name: cell.querySelector('button').getAttribute('aria-label'),
      })));
    const faults = [];
    if (cells.length !== 128) faults.push(`${cells.length} cells`);
    cells.forEach((cell, i) => {
      const codepoint = dump.readUInt16LE(2 * i);
      const name = 'U+' + codepoint.toString(16).toUpperCase().padStart(4, '0');
      const label = { 0x3f: ['undefined', 'none'], 0xa0: ['invisible', 'NBSP'], 0xad: ['invisible', 'SHY'] }[codepoint];
      const [kind, char] = label || ['', String.fromCodePoint(codepoint)];
      const byte = (128 + i).toString(16).toUpperCase();
      const spoken = codepoint === 0x3f ? `byte ${byte}: undefined in this code page, reads as ?` : `byte ${byte}: ${char}, ${name}`;
      if (cell.byte !== String(128 + i) || cell.codepoint !== name || cell.char !== char || cell.kind !== kind ||
          cell.shows !== `${byte} ${name}` || cell.name !== spoken)
        faults.push(`${JSON.stringify(cell)}, expected byte ${128 + i} ${name} ${JSON.stringify(char)} ${kind}`);
    });
    check(`the map of ${encid}`, faults.length === 0, () => faults.slice(0, 4).join('\n  '));
  }
  {
    const heads = await page.$$eval('#map tr', (rows) => rows.map((row) => row.cells[0].textContent + '|' +
      [...row.cells].slice(1).filter((cell) => cell.tagName === 'TH').map((cell) => cell.textContent).join(',')));
    const expected = ['|' + [...'0123456789ABCDEF'].map((digit) => '_' + digit).join(','),
                      ...[...'89ABCDEF'].map((digit) => `${digit}_|`)];
    check('the map\'s column and row headers', JSON.stringify(heads) === JSON.stringify(expected), () => JSON.stringify(heads));
    // The keyboard: one stop for the grid, the arrows move the choice;
    // the detail's place does not move.
    await page.selectOption('#map-encid', '852');
    await page.click('#map tbody td[data-byte="138"]');
    const before = await page.evaluate(() => document.getElementById('map').getBoundingClientRect().top);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    const moved = await page.evaluate(() => ({
      focused: document.activeElement.closest('td')?.dataset.byte,
      selected: [...document.querySelectorAll('#map td.selected')].map((cell) => cell.dataset.byte),
      stops: [...document.querySelectorAll('#map button')].filter((button) => button.tabIndex === 0).length,
      detail: document.getElementById('map-detail').textContent,
      top: document.getElementById('map').getBoundingClientRect().top,
    }));
    check('the map from the keyboard: the arrows move the chosen cell, one Tab stop',
          moved.focused === '155' && JSON.stringify(moved.selected) === '["155"]' && moved.stops === 1 &&
          moved.detail === 'byte 9B: Ť, U+0164' && moved.top === before, () => JSON.stringify(moved));
  }

  // ---- A large file, a cancelled run ----

  await pick(large);
  check('a large UTF-8 file, guessed on its first MiB, is told as UTF-8',
        (await page.getAttribute('#chosen', 'data-kind')) === 'utf8');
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

  // ---- Large files whose middle a sequence or an escape crosses ----

  // A large file converts in two parts, split near its middle: these put a
  // sequence (whose lead takes the bytes after it whatever they are) and
  // an escape across it.
  {
    const halfSize = 9 * 1000 * 1000;
    const filler = (line, size) => Buffer.concat(Array(Math.ceil(size / line.length)).fill(line)).subarray(0, size);
    const text = Buffer.from('Nejlepší čeština: 120 € za kus.\n');
    const codePage = linux(['852'], writeInput('split-source.txt', text.toString().replace('€', 'EUR')));
    for (const [name, direction, before, across, after] of [
      ['SPLIT-UTF8.txt', 'forward', text, Buffer.from([0x41, 0xf0, 0x0a, 0x42, 0xc3]), text],
      ['SPLIT.852', 'reverse', codePage, Buffer.from('ab\\u20AC\\u00'), codePage],
    ]) {
      const path = writeInput(name, Buffer.concat([filler(before, halfSize - 3), across, filler(after, halfSize)]));
      await pick(path);
      await settings(direction, '852');
      await page.click('#convert');
      if ((await page.textContent('#convert')) === 'Convert anyway') await page.click('#convert');
      await page.waitForSelector('#cancel:disabled');
      const got = await download();
      const expected = linux(direction === 'reverse' ? ['-r', '852'] : ['852'], path);
      check(`a large file with ${direction === 'reverse' ? 'an escape' : 'a sequence'} across its middle: the Linux program's bytes`,
            sameBytes(got.bytes, expected), () => difference(got.bytes, expected));
    }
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
    // Back, and picked again as the message asks: the page takes it anew.
    writeFileSync(vanishing, czech + czech);
    await pick(vanishing);
    await convert();
    const again = await page.textContent('#error');
    check('the same file picked again after a change is read anew', again === '' &&
          sameBytes((await download()).bytes, linux(['852'], vanishing)), () => again);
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
    ['brief.utf8.txt', 'forward', '852', 'brief.852.txt'],
    ['notes.UTF-8.txt', 'forward', '852', 'notes.852.txt'],
    ['notes.utf-8', 'forward', '866', 'notes.866.txt'],
    ['archive.tar.gz', 'forward', '852', 'archive.852.tar.gz'],
    ['ARCHIVE.852.TAR.GZ', 'reverse', '852', 'ARCHIVE.utf8.TAR.GZ'],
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
    // A lone surrogate's value, the last of them: the escape alone.
    const lone = await lacks('surrogate.txt', Buffer.from([0x78, 0xed, 0xbf, 0xbf, 0x79]), '852');
    check('a lone surrogate is listed as its escape', JSON.stringify(lone.items) === JSON.stringify([['U+DFFF', '\\uDFFF × 1']]),
          () => JSON.stringify(lone.items));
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
    check('the list of a second run holds its own items alone, each as the escape written',
          JSON.stringify(again.items) === JSON.stringify([['U+20AC', '€ \\u20AC × 1']]),
          () => JSON.stringify(again.items));
    const shy = await lacks('shy.txt', 'a\u00adb\n', '437');
    check('a soft hyphen is listed by its label', JSON.stringify(shy.items) === JSON.stringify([['U+00AD', 'SHY \\u00AD × 1']]),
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
    return page.$eval(`#preview [data-encids~="${encid}"] .preview-text`, (found) => found.textContent).catch(() => null);
  }
  check('the preview shows five lines', (await previewRow('seven.txt', '1\n2\n3\n4\n5\n6\n7\n', '437')) === '1\n2\n3\n4\n5');
  await section(async () => {
    const crlf = await previewRow('crlf.txt', Buffer.from('caf\x82\r\nx\r\n', 'latin1'), '437');
    check('the preview drops the CR of CR LF', crlf === 'café\nx', () => JSON.stringify(crlf));
    // No text, so no readings: the result's first lines show them.
    await pick(writeInput('del.txt', Buffer.from('a\x7fb\x01\n')));
    await settings('reverse', '852');
    await page.click('#convert');
    await page.click('#convert');
    await page.waitForSelector('#download[href]');
    const del = await page.textContent('#result-preview');
    check('the result\'s first lines show DEL and other controls as pictures', del === 'a\u2421b\u2401', () => JSON.stringify(del));
  });
  await section(async () => {
    await pick(empty);
    const rows = await page.$$eval('#preview [data-encid]', (found) => found.length);
    const text = await page.textContent('#guess-sentence');
    check('an empty file: no readings, and a sentence', rows === 0 && text === 'The file is empty.', () => `${rows} rows, ${text}`);
    for (const [size, expected] of [[1, '1 byte'], [999, '999 bytes'], [500000, '500.0 kB'], [1500000, '1.5 MB']]) {
      await pick(writeInput(`size${size}.txt`, Buffer.alloc(size, 0x61)));
      const info = await page.textContent('#file-info');
      check(`a file of ${size} bytes is "${expected}"`, info === `size${size}.txt, ${expected}`, () => info);
    }
  });

  // ---- A new file while a run goes on, crashed runs ----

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
    // The page keeps a worker started before each run: the one it holds
    // now goes, so that the next is the planted one; and again once the
    // real one is back.
    const dropSpare = () => page.evaluate(() => {
      const { state } = window.varuroruPage;
      for (const worker of state.spareWorkers) worker.terminate();
      state.spareWorkers = [];
    });
    await page.evaluate((source) => {
      window.RealWorker = window.RealWorker || window.Worker;
      window.Worker = function () {
        return new window.RealWorker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      };
    }, script);
    await dropSpare();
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
    await dropSpare();
    check(`a crashed run (${how}) ends with a message`, /^The converter stopped unexpectedly \(.*planted failure.*\)\. Nothing was converted\.$/.test(shown.error) &&
          shown.message === '' && shown.free && shown.result && shown.focus === 'convert', () => JSON.stringify(shown));
  }
  });
  // ---- Pieces of a result the browser drops ----

  // The workers as they are, but that their full pieces' Blobs fail to
  // read, as when a browser given Blobs faster than it stores them drops
  // some: each piece's first (it is made again; the last pieces, not yet
  // read when the result is offered, are made again after, and the result
  // is offered anew), or every one (the browser can't hold the result).
  // Waits pass at once.
  await section(async () => {
    for (const [label, drops] of [['each piece dropped once', 'once'], ['every piece dropped', 'always']]) {
      await pick(large);
      await settings('forward', '852');
      await page.evaluate((drops) => {
        const prelude = `
          const KeptBlob = Blob;
          const always = ${drops === 'always'};
          // How many Blobs each buffer has been made into: a piece's first
          // and its remakes alternate, a new piece in a buffer once more.
          const made = new WeakMap();
          self.Blob = class extends KeptBlob {
            constructor(parts, options) {
              const piece = parts.length === 1 && parts[0] instanceof Uint8Array && parts[0].byteLength >= (1 << 20);
              const count = piece ? (made.get(parts[0]) || 0) + 1 : 0;
              if (piece) made.set(parts[0], count);
              super(piece && always ? [] : parts, options);
              this.dropped = piece && (always || count % 2 === 1);
            }
            slice(...range) {
              if (this.dropped) return { arrayBuffer: () => Promise.reject(new DOMException('dropped', 'NotReadableError')) };
              return super.slice(...range);
            }
          };
          self.setTimeout = (call) => Promise.resolve().then(call);
        `;
        const source = prelude + ['module-source', 'zip-source', 'worker-source']
          .map((id) => document.getElementById(id).textContent + '\n').join('');
        window.RealWorker = window.RealWorker || window.Worker;
        window.Worker = function () {
          return new window.RealWorker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
        };
        const { state } = window.varuroruPage;
        for (const worker of state.spareWorkers) worker.terminate();
        state.spareWorkers = [];
        window.offers = [];
        new MutationObserver(() => window.offers.push(document.getElementById('download').getAttribute('href')))
          .observe(document.getElementById('download'), { attributes: true, attributeFilter: ['href'] });
      }, drops);
      await convert();
      if (drops === 'once') {
        const offeredAnew = await page.waitForFunction(() => window.offers.filter(Boolean).length >= 2, null, { timeout: 20000 })
          .then(() => true, () => false);
        const got = await download();
        const expected = linux(['852'], large);
        check(`${label}: the result is made again, offered anew, the Linux program's bytes`,
              offeredAnew && sameBytes(got.bytes, expected), () => `offered anew: ${offeredAnew}; ${difference(got.bytes, expected)}`);
      } else {
        await page.waitForFunction(() => document.getElementById('error').textContent, null, { timeout: 20000 }).catch(() => {});
        const shown = await page.evaluate(() => ({ error: document.getElementById('error').textContent,
          href: document.getElementById('download').getAttribute('href'), result: document.getElementById('result').hidden }));
        check(`${label}: nothing is offered, and the result is said to be more than the browser can hold`,
              /^The result is more than this browser can hold/.test(shown.error) && shown.href === null && shown.result,
              () => JSON.stringify(shown));
      }
      await page.evaluate(() => {
        window.Worker = window.RealWorker;
        const { state } = window.varuroruPage;
        for (const worker of state.spareWorkers) worker.terminate();
        state.spareWorkers = [];
      });
    }
  });

  // ---- Several files at once ----

  const batchRows = () => page.$$eval('#batch tr', (rows) => rows.map((row) => ({
    name: row.dataset.name, guess: row.dataset.guess, state: row.dataset.state })));
  async function pickMany(paths, input = '#file') {
    await page.setInputFiles(input, paths);
    await page.waitForSelector('#batch-box[data-ready]');
  }
  // Converts every row, and unzips what is offered.
  async function convertAll() {
    await page.click('#convert');
    await page.waitForSelector('#cancel:disabled');
    const got = await download();
    return { name: got.name, entries: unzipSync(new Uint8Array(got.bytes)) };
  }
  // Whether the zip holds exactly the results expected, { name: bytes }.
  function checkZip(label, zip, expected) {
    const names = Object.keys(zip.entries).sort();
    check(`${label}: the zip's names are the single downloads'`, JSON.stringify(names) === JSON.stringify(Object.keys(expected).sort()),
          () => `${JSON.stringify(names)}, expected ${JSON.stringify(Object.keys(expected).sort())}`);
    for (const [name, bytes] of Object.entries(expected))
      if (zip.entries[name])
        check(`${label}: ${name} in the zip holds the Linux program's bytes`, sameBytes(zip.entries[name], bytes),
              () => difference(zip.entries[name], bytes));
  }
  const picture = join(files, 'picture.png');
  const plain = join(files, 'plain.txt');
  await section(async () => {
    await pick(brief);
    await settings('forward', '852');
    const paths = [brief, letter, russian866, picture, plain];
    await pickMany(paths);
    const rows = await batchRows();
    const expectedRows = paths.map((path) => ({ name: path.split('/').pop(), guess: guessWord(path),
                                                state: path === picture ? 'skipped' : 'ready' }));
    check('several files: a row each, with its guess, the file that is no text left out',
          JSON.stringify(rows) === JSON.stringify(expectedRows), () => `${JSON.stringify(rows)}, expected ${JSON.stringify(expectedRows)}`);
    check('several files: one Convert for all', (await page.textContent('#convert')) === 'Convert all 5 files' &&
          (await page.isHidden('#controls')));
    await accessible(page, 'several files');
    const zip = await convertAll();
    check('several files: the download is a zip', zip.name === 'converted.zip', () => zip.name);
    checkZip('several files', zip, {
      'brief.852.txt': linux(['852'], brief), 'LETTER.utf8.txt': linux(['-r', '852'], letter),
      'PRIVET.utf8.txt': linux(['-r', '866'], russian866), 'plain.852.txt': linux(['852'], plain),
    });
    const states = (await batchRows()).map((row) => row.state);
    check('several files: each row converted', JSON.stringify(states) === '["done","done","done","skipped","done"]',
          () => JSON.stringify(states));
    const note = await page.textContent('#result-left-out');
    check('several files: the file left out is named', note === 'Left out, as set in the list: picture.png.', () => note);
    await accessible(page, 'several files, converted');
    // A row's conversion changed by hand.
    await pickMany([brief, letter]);
    await page.selectOption('#batch tr[data-name="brief.txt"] select[aria-label^="Code page"]', '866');
    await page.selectOption('#batch tr[data-name="LETTER.852"] select[aria-label^="Conversion"]', 'forward');
    checkZip('rows changed by hand', await convertAll(), {
      'brief.866.txt': linux(['866'], brief), 'LETTER.852.txt': linux(['852'], letter) });
  });
  await section(async () => {
    // A file gone before the run: marked in its row, left out of the zip
    // with a note; the others go on.
    const going = writeInput('going.txt', czech);
    await pickMany([brief, going, letter]);
    rmSync(going);
    const zip = await convertAll();
    checkZip('a file gone before the run', zip, { 'brief.852.txt': linux(['852'], brief), 'LETTER.utf8.txt': linux(['-r', '852'], letter) });
    const rows = await batchRows();
    check('a file gone before the run: its row failed', JSON.stringify(rows.map((row) => row.state)) === '["done","failed","done"]',
          () => JSON.stringify(rows));
    const note = await page.textContent('#result-left-out');
    check('a file gone before the run: said so', /^One file could not be read .* and is not in the zip: going\.txt\.$/.test(note), () => note);
  });
  await section(async () => {
    // A picked folder: its files with their folders, in a zip named so.
    const folder = join(files, 'letters');
    mkdirSync(join(folder, 'old'), { recursive: true });
    writeFileSync(join(folder, 'brief.txt'), czech);
    writeFileSync(join(folder, 'old', 'LETTER.852'), readFileSync(letter));
    await pickMany(folder, '#folder');
    const names = (await batchRows()).map((row) => row.name).sort();
    check('a picked folder: a row for each file, named with its folders',
          JSON.stringify(names) === JSON.stringify(['letters/brief.txt', 'letters/old/LETTER.852']), () => JSON.stringify(names));
    const zip = await convertAll();
    check('a picked folder: the zip is named after it', zip.name === 'letters.zip', () => zip.name);
    checkZip('a picked folder', zip, { 'letters/brief.852.txt': linux(['852'], brief),
                                       'letters/old/LETTER.utf8.txt': linux(['-r', '852'], letter) });
  });
  await section(async () => {
    // Cancel while a file converts: nothing offered, the rows ready again.
    await pickMany([large, brief]);
    await page.click('#convert');
    await page.waitForSelector('#batch tr[data-state="converting"]');
    await page.click('#cancel');
    const shown = await page.evaluate(() => ({ message: document.getElementById('message').textContent,
      href: document.getElementById('download').getAttribute('href'), free: !document.getElementById('convert').disabled }));
    const states = (await batchRows()).map((row) => row.state);
    check('a cancelled batch offers nothing, its rows ready again', shown.message === 'Cancelled: no zip was made.' &&
          shown.href === null && shown.free && JSON.stringify(states) === '["ready","ready"]', () => JSON.stringify({ shown, states }));
    const zip = await convertAll();
    checkZip('a batch after Cancel', zip, { 'large.852.txt': linux(['852'], large), 'brief.852.txt': linux(['852'], brief) });
  });
  await section(async () => {
    // As Chromium hands a drop to the page: the files, and an entry each;
    // a folder's entry lists its own.
    const dropped = (entries) => page.evaluate((given) => {
      const fileEntry = (path) => {
        const name = path.split('/').pop();
        const file = new File(['some text ' + path + '\n'], name);
        return { file, entry: { name, fullPath: '/' + path, isFile: true, isDirectory: false, file: (take) => take(file) } };
      };
      const folderEntry = (path, inner) => ({ name: path.split('/').pop(), fullPath: '/' + path, isFile: false, isDirectory: true,
        createReader: () => {
          let given = false;
          return { readEntries: (take) => { take(given ? [] : inner); given = true; } };
        } });
      const build = (item) => item.folder
        ? { file: new File([], item.name), entry: folderEntry(item.name, item.inner.map((inner) => build({ ...inner, name: `${item.name}/${inner.name}` }).entry)) }
        : fileEntry(item.name);
      const built = given.map(build);
      const event = new Event('drop', { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'dataTransfer', { value: {
        files: built.map(({ file }) => file),
        items: built.map(({ file, entry }) => ({ kind: 'file', webkitGetAsEntry: () => entry, getAsFile: () => file })),
      } });
      document.getElementById('drop').dispatchEvent(event);
    }, entries);
    await dropped([{ name: 'letters', folder: true, inner: [{ name: 'one.txt' }, { name: 'inner', folder: true, inner: [{ name: 'two.txt' }] }] }]);
    await page.waitForSelector('#batch-box[data-ready]');
    const folder = (await batchRows()).map((row) => row.name);
    check('a dropped folder: a row for each file in it', JSON.stringify(folder) === '["letters/one.txt","letters/inner/two.txt"]',
          () => JSON.stringify(folder));
    const zip = await convertAll();
    check('a dropped folder: its zip keeps the folders', zip.name === 'letters.zip' &&
          JSON.stringify(Object.keys(zip.entries)) === '["letters/one.852.txt","letters/inner/two.852.txt"]' &&
          Buffer.from(zip.entries['letters/inner/two.852.txt']).toString() === 'some text letters/inner/two.txt\n',
          () => `${zip.name} ${JSON.stringify(Object.keys(zip.entries))}`);
    await dropped([{ name: 'first.txt' }, { name: 'second.txt' }, { name: 'third.txt' }]);
    await page.waitForFunction(() => document.querySelectorAll('#batch tr').length === 3 &&
                                     document.getElementById('batch-box').dataset.ready);
    const three = (await batchRows()).map((row) => row.name);
    check('three dropped files: a row each', JSON.stringify(three) === '["first.txt","second.txt","third.txt"]', () => JSON.stringify(three));
    await dropped([{ name: 'only.txt' }]);
    await page.waitForFunction(() => document.getElementById('chosen').dataset.shows === 'only.txt');
    check('one dropped file: told by itself', (await page.isHidden('#batch-box')) && (await page.isVisible('#controls')));
  });
  await section(async () => {
    // Exactly as much as the guess reads, ending in a lead byte alone: the
    // whole file, so no sequence goes on past it.
    const limit = await page.evaluate(() => varuroru.guessReadLimit);
    const body = Buffer.from(czech.repeat(Math.ceil(limit / czech.length)));
    const path = writeInput('ends-in-c5.txt', Buffer.concat([body.subarray(0, limit - 1), Buffer.from([0xc5])]));
    await pick(path);
    const words = await said();
    check('a file of exactly the guess\'s read ending in a lone lead byte: varuroru-guess\'s answer',
          statSync(path).size === limit && words.guess === guessWord(path) && words.kind !== 'utf8', () => JSON.stringify(words));
    // ASCII as far as the guess reads, and letters past it: said to hold
    // only that far.
    const later = writeInput('ascii-then-czech.txt', Buffer.concat([Buffer.alloc(limit, 0x61), Buffer.from(czech)]));
    await pick(later);
    const past = await said();
    check('a file ASCII as far as the guess reads: said to be so only that far', past.kind === 'ascii' &&
          past.detail === 'That holds as far as the guess read, the first megabyte: the rest may differ.', () => JSON.stringify(past));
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
    const text = ['header h1', 'header p', 'h2', '.field label', '.set-by', '#file-info', '#guess-sentence', '#guess-detail',
                  '#preview-panel > p', '#message', '#error', '#download', '#result-preview', '#lacks-summary', '#lacks-list li',
                  '.preview-encid', '.preview-text', '.preview-note', '.preview-best', '.preview-row[data-best] .preview-encid',
                  '.pick', '.pick-folder', '.drop .hint', '#map-box summary', '#map-box > p', '#map th', '#map .char',
                  '#map .byte', '#map .codepoint', '#map td.invisible .char', '#map td.undefined .char', '#map-detail',
                  '.legend', '#convert'];
    for (const selector of text)
      for (const element of [...document.querySelectorAll(selector)].slice(0, 3))
        found.push([`text of ${selector}`, ratio(rgb(getComputedStyle(element).color), ground(element)), 4.5]);
    for (const selector of ['#direction', '#encid', '#cancel'])
      found.push([`border of ${selector}`, ratio(rgb(getComputedStyle(document.querySelector(selector)).borderTopColor),
                                                 ground(document.querySelector(selector).parentElement)), 3]);
    // The primary action: Convert, or once there is a result, the download.
    const button = document.querySelector('#convert:not(.done)') || document.getElementById('download');
    found.push([`the primary action, #${button.id}`, ratio(rgb(getComputedStyle(button).backgroundColor), ground(button.parentElement)), 3]);
    for (const selector of ['#convert', '.pick'])
      found.push([`the border of ${selector}`, ratio(rgb(getComputedStyle(document.querySelector(selector)).borderTopColor),
                                                   ground(document.querySelector(selector).parentElement)), 3]);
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
  for (const [width, scheme] of [[1280, 'light'], [1280, 'dark'], [375, 'light'], [375, 'dark'], [320, 'light'], [320, 'dark']]) {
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
      await view.waitForFunction((shown) => document.getElementById('chosen').dataset.shows === shown, path.split('/').pop());
    };
    // Each state: axe-core's rules, and a screenshot of the whole page.
    const shoot = async (state) => {
      await view.evaluate(() => document.activeElement && document.activeElement.blur && document.activeElement.blur());
      await accessible(view, `${label}, ${state}`);
      // The whole page in the viewport: a full-page capture would drop
      // the phone's touch emulation, and show what a phone does not.
      await view.setViewportSize({ width, height: await view.evaluate(() => document.documentElement.scrollHeight) });
      await view.screenshot({ path: join(outDir, 'shots', `${state}-${width}-${scheme}.png`) });
      await view.setViewportSize({ width, height: 900 });
    };
    await startScreen(view, label);
    const top = await view.evaluate(() => document.querySelector('header h1').getBoundingClientRect().top);
    check(`${label}: the heading keeps off the top edge`, top >= 8, () => `${top} px`);
    // Every code page's label whole in its choice.
    const cut = await view.evaluate(() => {
      const select = document.getElementById('encid');
      document.getElementById('controls').hidden = false;
      const probe = document.createElement('span');
      probe.style.font = getComputedStyle(select).font;
      probe.style.whiteSpace = 'pre';
      document.body.append(probe);
      const room = select.getBoundingClientRect().width - 40;
      const long = [...select.options].map((option) => {
        probe.textContent = option.textContent;
        return [option.textContent, probe.getBoundingClientRect().width];
      }).filter(([, needs]) => needs > room);
      probe.remove();
      document.getElementById('controls').hidden = true;
      return long.map(([text, needs]) => `${text}: ${needs.toFixed(0)} px in ${room.toFixed(0)}`);
    });
    check(`${label}: no code page's label is cut`, cut.length === 0, () => cut.join('\n  '));
    await shoot('start');
    // The long name, converted into a code page that lacks some of it.
    await choose(longName);
    await view.selectOption('#direction', 'forward');
    await view.selectOption('#encid', '852');
    await view.click('#convert');
    await view.waitForSelector('#result:not([hidden])');
    const long = await overflows(view);
    check(`${label}: a long name sticks out nowhere`, long.length === 0, () => long.join('\n  '));
    check(`${label}: the whole name in a title`, (await view.getAttribute('#download', 'title')) === 'Prehled' + longName.split('/Prehled')[1].replace('.txt', '.852.txt'));
    // The letter, read right in the readings and converted.
    await choose(letter);
    const reach = await view.evaluate(() => document.getElementById('convert').getBoundingClientRect().bottom);
    check(`${label}: Convert is on the first screen once a file is chosen`, reach <= 900, () => `${reach} px`);
    await shoot('chosen');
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
    await shoot('converted');
    // The map, a code page with undefined bytes and a no-break space.
    await view.click('#map-box summary');
    await view.selectOption('#map-encid', '1252');
    if (phone) await view.tap('#map td[data-byte="138"]');
    else await view.click('#map td[data-byte="138"]');
    const detail = await view.evaluate(() => document.getElementById('map-detail').textContent);
    check(`${label}: a touched cell tells its code point`, detail === 'byte 8A: Š, U+0160', () => detail);
    const mapShown = await overflows(view);
    check(`${label}: the map's labels fit their cells`, mapShown.length === 0, () => mapShown.join('\n  '));
    for (const [name, value, needed] of (await contrasts(view)).filter(([name]) => /map/.test(name)))
      check(`${label}, the map: ${name} at ${value.toFixed(2)}:1`, value >= needed, () => `needs ${needed}:1`);
    await shoot('map');
    await view.locator('#map-panel').screenshot({ path: join(outDir, 'shots', `map-alone-${width}-${scheme}.png`) });
    await view.click('#map-box summary');
    // What is no text: the warning of the first click.
    await choose(join(files, 'picture.png'));
    await view.click('#convert');
    await shoot('warning');
    await choose(brief);
    await shoot('utf8');
    await view.setInputFiles('#file', [brief, letter, russian866, join(files, 'picture.png'), longName]);
    await view.waitForSelector('#batch-box[data-ready]');
    const batchShown = await overflows(view);
    check(`${label}: the list of files sticks out nowhere`, batchShown.length === 0, () => batchShown.join('\n  '));
    await shoot('batch');
    await view.click('#convert');
    await view.waitForSelector('#download[href]');
    await shoot('batch-done');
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
        disabled: ['file', 'folder', 'direction', 'encid', 'convert'].filter((id) => !document.getElementById(id).disabled),
        panels: ['map-panel'].filter((id) => !document.getElementById(id).hidden),
      }));
      check('without WebAssembly: said plainly, and nothing offered that can\'t work', shown.webAssembly === 'undefined' &&
            /has WebAssembly turned off, or lacks it/.test(shown.error) && shown.disabled.length === 0 && shown.panels.length === 0,
            () => JSON.stringify(shown));
    } finally {
      await jitless.close();
    }
  });

  // ---- A browser that collects all its memory at every turn ----

  // A file's read waits on the browser while the worker converts the piece
  // before it: what the read needs must live through any collection then.
  await section(async () => {
    const collecting = await chromium.launch({ executablePath: chromiumPath, headless: true,
      args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--js-flags=--gc-global'] });
    try {
      const view = await (await collecting.newContext({ acceptDownloads: true })).newPage();
      await view.goto(pathToFileURL(pagePath).href);
      await view.waitForSelector('body[data-ready]');
      mkdirSync(join(files, 'many'));
      const paths = Array.from({ length: 50 }, (unused, index) => writeInput(`many/n${index}.txt`, `${czech.repeat(20)}${index}\n`));
      await view.setInputFiles('#file', paths);
      await view.waitForSelector('#batch-box[data-ready]');
      await view.click('#convert');
      await view.waitForSelector('#cancel:disabled', { timeout: 30000 });
      const [done] = await Promise.all([view.waitForEvent('download'), view.click('#download')]);
      const entries = unzipSync(new Uint8Array(readFileSync(await done.path())));
      const wrong = paths.filter((path, index) => !sameBytes(entries[`n${index}.852.txt`] || [], linux(['852'], path)));
      check('memory collected at every turn: each of 50 small files in the zip with the Linux program\'s bytes',
            Object.keys(entries).length === paths.length && wrong.length === 0,
            () => `${Object.keys(entries).length} entries, ${wrong.length} wrong`);
    } finally {
      await collecting.close();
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
