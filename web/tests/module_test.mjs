// The module the page inlines, the npm package's (its ES module, and its
// bare WebAssembly module where a failure of the calls into the script is
// wanted, which the package's script never makes), under node, against the
// end-to-end table and the Linux program built without the trace:
//   - every conversion row of the table, forward and back, through the
//     module, byte for byte, with its exit code and standard error;
//   - the escapes it counts for those rows, which must be the escapes the
//     row's output holds;
//   - large generated texts of every code page, both ways, which cross the
//     module's buffers and its block converters, against the Linux program;
//   - failed reads, an input that can't be opened and failed writes;
//   - each code page's table against the Linux program's dump, and the
//     registry against its list;
//   - the guess: texts whose code page is known, UTF-8, ASCII, empty and
//     binary input, and a file past the bytes the guess reads, each
//     against varuroru-guess -a on the same bytes.
//
//   node module_test.mjs <the package's index.mjs> <its varuroru-package.wasm> <e2e-conversion-rows>
//                        <varuroru-untraced> <varuroru-guess> <scratch dir>
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { bareModule, convertIn, readerOver } from './bare-module.mjs';
import { check, sameBytes, summary } from './checks.mjs';

const [modulePath, wasmPath, rowsProgram, linuxProgram, guessProgram, scratch] = process.argv.slice(2);
if (!scratch) {
  console.error('usage: node module_test.mjs <the package\'s index.mjs> <its varuroru-package.wasm> <e2e-conversion-rows> ' +
                '<varuroru-untraced> <varuroru-guess> <scratch dir>');
  process.exit(2);
}
const varuroru = await import(pathToFileURL(resolve(modulePath)).href);
await varuroru.ready();
const compiled = await WebAssembly.compile(readFileSync(wasmPath));
rmSync(scratch, { recursive: true, force: true });
mkdirSync(scratch, { recursive: true });


const encoder = new TextEncoder();
function concat(chunks) {
  const bytes = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
const fromHex = (text) => Uint8Array.from(text.match(/../g) || [], (pair) => parseInt(pair, 16));
const toHex = (bytes) => Buffer.from(bytes).toString('hex');
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) ++i;
  return `lengths ${a.length} and ${b.length}, first difference at ${i}: ` +
         `got ${toHex(a.subarray(i, i + 16))}, expected ${toHex(b.subarray(i, i + 16))}`;
}

// The Linux program on bytes written to a file: its standard output.
function linux(args, input) {
  const path = join(scratch, 'input');
  writeFileSync(path, input);
  return new Uint8Array(execFileSync(linuxProgram, [...args, path], { maxBuffer: 1 << 30 }));
}

// A watched forward conversion: its output and its report.
function watched(encid, bytes) {
  const { bytes: out, report } = varuroru.encodeWithReport(bytes, encid);
  return { out, ...report };
}

// The escapes reported are the forward output's: each written as often as
// counted, in the order of its first, and the output holds no other. Only
// for texts without backslashes, whose every backslash in the output opens
// an escape. An escape's digits may run on into the text after it (\u20BF
// then A), so each backslash is read as the longest escape reported there
// that is still to be found.
function escapesMatch(lacks, out) {
  const text = Buffer.from(out).toString('latin1');
  const owed = new Map(lacks.map(({ escape, count }) => [escape, count]));
  const longestFirst = lacks.map(({ escape }) => escape).sort((a, b) => b.length - a.length);
  const firsts = [];
  for (let at = text.indexOf('\\'); at >= 0; at = text.indexOf('\\', at + 1)) {
    const form = longestFirst.find((escape) => owed.get(escape) > 0 && text.startsWith(escape, at));
    if (form === undefined) return false;
    if (!firsts.includes(form)) firsts.push(form);
    owed.set(form, owed.get(form) - 1);
  }
  return [...owed.values()].every((count) => count === 0) &&
         JSON.stringify(firsts) === JSON.stringify(lacks.map(({ escape }) => escape)) &&
         lacks.every(({ codePoint, escape }) => escape === '\\u' + codePoint.toString(16).toUpperCase().padStart(4, '0'));
}

// Runs "varuroru [-r] encid" in a bare instance whose calls into the
// script are those given (bare-module.mjs): the exit code.
async function bare(reverse, encid, { watch = false, ...calls }) {
  return convertIn(await bareModule(compiled, calls), reverse, encid, watch);
}

// ---- The conversion rows of the end-to-end table ----

const rows = JSON.parse(execFileSync(rowsProgram, { encoding: 'utf8' }));
check('the table has conversion rows both ways', rows.some((r) => r.reverse) && rows.some((r) => !r.reverse));
for (const row of rows) {
  const input = fromHex(row.input);
  const expected = fromHex(row.out);
  const convert = () => (row.reverse ? varuroru.decodeToBytes : varuroru.encode)(input, row.encid);
  if (row.exit !== 0) {
    // The rows that fail are the refused encids: the same words, thrown.
    let thrown = null;
    try {
      convert();
    } catch (error) {
      thrown = error;
    }
    const refusal = Buffer.from(expected).toString();
    check(row.name, thrown instanceof RangeError && `ERROR: ${thrown.message}\n` === refusal,
          () => `threw ${thrown}, the program wrote ${JSON.stringify(refusal)}`);
    continue;
  }
  const out = convert();
  check(row.name, sameBytes(out, expected) && row.err === '', () => `standard output ${firstDifference(out, expected)}`);
  if (!row.reverse && !input.includes(0x5c)) {
    const seen = watched(row.encid, input);
    check(`${row.name}: the escapes counted`, escapesMatch(seen.lacks, expected),
          () => `counted ${JSON.stringify(seen.lacks)} for output ${toHex(expected)}`);
    check(`${row.name}: watched, the same bytes`, sameBytes(seen.out, expected));
    const marks = expected.filter((byte) => byte === 0x3f).length;
    check(`${row.name}: no more bytes counted as not UTF-8 than '?' written`, seen.notUtf8 <= marks,
          () => `${seen.notUtf8} counted, ${marks} written`);
  }
}

// The bytes that can't start a UTF-8 sequence, each of which becomes '?',
// and nothing else: not cut or blind sequences, nor values above U+10FFFF.
for (const [name, bytes, count] of [
  ['3000 bytes FF', new Uint8Array(3000).fill(0xff), 3000],
  ['stray continuation bytes and a lead C3 taking A blind', Uint8Array.of(0x80, 0xbf, 0xc3, 0x41), 2],
  ['a continuation byte after a whole sequence', Uint8Array.of(0xc3, 0xa9, 0x80), 1],
  ['leads F8 to FF among ASCII', Uint8Array.of(0x61, 0xf8, 0x62, 0xfb, 0xfc, 0xfe, 0x63), 4],
  ['values above U+10FFFF', Uint8Array.of(0xf4, 0x90, 0x80, 0x80, 0xf7, 0xbf, 0xbf, 0xbf), 0],
  ['a cut sequence', Uint8Array.of(0x61, 0xe2, 0x82), 0],
  ['text with its own ?', encoder.encode('What? Où? €?'), 0],
]) {
  const seen = watched('852', bytes);
  check(`not UTF-8: ${name}`, seen.notUtf8 === count && sameBytes(seen.out, linux(['852'], bytes)),
        () => `${seen.notUtf8} counted, expected ${count}`);
}
// A watched conversion counts its own input only, after an unwatched one
// or a watched one.
{
  watched('852', Uint8Array.of(0xff, 0xff));
  varuroru.encode(Uint8Array.of(0xff, 0xff, 0xff), '852');
  const seen = watched('852', Uint8Array.of(0xff));
  check('a watched conversion counts nothing of the ones before', seen.notUtf8 === 1 && seen.lacks.length === 0,
        () => JSON.stringify(seen));
}

// ---- Large texts against the Linux program ----

// xorshift32: the same texts on every run.
function randomSource(seed) {
  let state = seed >>> 0 || 1;
  return (bound) => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state % bound;
  };
}



// UTF-8 text for a code page: runs of ASCII words, runs of the page's own
// letters (which the block converters take), characters it lacks, and now
// and then a byte order mark, a character above U+FFFF, a malformed or cut
// sequence, CR LF; with backslashes and escape-shaped text where asked.
function forwardText(table, size, seed, backslashes) {
  const random = randomSource(seed);
  const letters = [...table].filter((c) => c >= 0x80);
  const lacking = [0x20ac, 0x4e2d, 0x0416, 0x00e9, 0x0151, 0x2603, 0xfffd, 0x0080].filter((c) => !table.includes(c));
  const pieces = [];
  let length = 0;
  const add = (bytes) => {
    pieces.push(bytes);
    length += bytes.length;
  };
  while (length < size) {
    const kind = random(100);
    if (kind < 40) {
      let word = '';
      for (let n = 1 + random(60); n > 0; --n) word += String.fromCharCode(random(5) === 0 ? 32 : 97 + random(26));
      add(encoder.encode(word));
    } else if (kind < 75) {
      let run = '';
      for (let n = 1 + random(90); n > 0; --n)
        run += random(4) === 0 ? ' ' : String.fromCodePoint(letters[random(letters.length)]);
      add(encoder.encode(run));
    } else if (kind < 85) {
      add(encoder.encode(String.fromCodePoint(lacking[random(lacking.length)])));
    } else if (kind < 88) {
      add(Uint8Array.of(0xef, 0xbb, 0xbf));
    } else if (kind < 90) {
      add(encoder.encode(String.fromCodePoint(0x10000 + random(0x100000))));
    } else if (kind < 93) {
      const malformed = [[0x80], [0xbf, 0x41], [0xc3], [0xe2, 0x82], [0xf8], [0xc0, 0x80], [0xed, 0xa0, 0x80]];
      add(Uint8Array.from(malformed[random(malformed.length)]));
    } else if (kind < 97) {
      add(encoder.encode('\r\n'));
    } else if (backslashes) {
      const shapes = ['\\', '\\u00e9', '\\U20AC', '\\u12', 'C:\\DOS\\'];
      add(encoder.encode(shapes[random(shapes.length)]));
    }
  }
  return concat(pieces);
}

// Code page bytes: runs of ASCII, runs of high bytes, and escapes whole,
// cut short or refused.
function reverseBytes(size, seed) {
  const random = randomSource(seed);
  const pieces = [];
  let length = 0;
  while (length < size) {
    const kind = random(100);
    let piece;
    if (kind < 45) {
      piece = Uint8Array.from({ length: 1 + random(80) }, () => (random(6) === 0 ? 32 : 97 + random(26)));
    } else if (kind < 90) {
      piece = Uint8Array.from({ length: 1 + random(80) }, () => 128 + random(128));
    } else if (kind < 95) {
      piece = encoder.encode('\\u' + random(0x10000).toString(16).padStart(4, '0'));
    } else {
      const shapes = ['\\', '\\u', '\\u00G9', '\\x', '\\\\u00E9', '\\u12\\u00e9'];
      piece = encoder.encode(shapes[random(shapes.length)]);
    }
    pieces.push(piece);
    length += piece.length;
  }
  return concat(pieces);
}

const pages = varuroru.codePages();
// Texts that cross two refills of the module's input buffer, whose size
// its first read tells (and so the runs the package's script cuts, which
// are smaller).
let readSize = 0;
await bare(false, '437', { read: (view) => ((readSize = readSize || view.length), 0), write: () => true });
check('the module reads in large slices', readSize >= 64 * 1024, () => `${readSize} bytes`);
const largeSize = Math.floor(2.5 * readSize);
for (const [index, page] of pages.entries()) {
  const table = page.codePoints;
  for (const backslashes of [false, true]) {
    const text = forwardText(table, largeSize, 1000 + index * 2 + (backslashes ? 1 : 0), backslashes);
    const out = varuroru.encode(text, page.encid);
    const expected = linux([page.encid], text);
    const name = `forward into ${page.encid}, ${text.length} bytes${backslashes ? ' with backslashes' : ''}`;
    check(name, sameBytes(out, expected), () => firstDifference(out, expected));
    if (!backslashes) {
      const { lacks } = watched(page.encid, text);
      check(`${name}: the escapes counted`, escapesMatch(lacks, expected), () => `counted ${lacks.length}`);
    }
  }
  const bytes = reverseBytes(largeSize, 2000 + index);
  const out = varuroru.decodeToBytes(bytes, page.encid);
  const expected = linux(['-r', page.encid], bytes);
  check(`reverse from ${page.encid}, ${bytes.length} bytes`, sameBytes(out, expected), () => firstDifference(out, expected));
}

// ---- Failures of the streams ----

// A read that fails after the first: what was converted before is
// written, the message goes to standard error, exit code 2; the Linux
// program's output for the bytes read before the failure is the same.
for (const reverse of [false, true]) {
  const bytes = reverse ? reverseBytes(largeSize, 3) : forwardText(varuroru.codePages().find((page) => page.encid === '852').codePoints, largeSize, 4, false);
  const whole = readerOver(bytes);
  let reads = 0;
  let firstRead = 0;
  const chunks = [];
  const errors = [];
  const exit = await bare(reverse, '852', {
    read: (view) => {
      if (reads++ > 0) return -1;
      return (firstRead = whole(view));
    },
    write: (stream, view) => (stream === 1 ? chunks : errors).push(view.slice()) > 0,
  });
  const expected = linux(reverse ? ['-r', '852'] : ['852'], bytes.subarray(0, firstRead));
  const out = concat(chunks);
  const said = Buffer.from(concat(errors)).toString();
  check(`a failed read (${reverse ? 'reverse' : 'forward'})`,
        exit === 2 && said === 'ERROR: Failed to read input file.\n' &&
        firstRead > 0 && firstRead < bytes.length && sameBytes(out, expected),
        () => `exit ${exit}, errors ${JSON.stringify(said)}, ${firstDifference(out, expected)}`);
}
{
  const exit = await bare(false, '852', { read: () => -1, write: () => true, watch: true });
  check('a failed read fails a watched conversion', exit === 2);
}

// An input that can't be opened, and output that can't be written.
{
  const out = [];
  const exit = await bare(false, '852', {
    open: () => false,
    read: () => 0,
    write: (stream, view) => out.push([stream, Buffer.from(view).toString()]) > 0,
  });
  check('an input that can not be opened', exit === 2 && JSON.stringify(out) === JSON.stringify([[1, 'ERROR: Failed to open input file.\n']]),
        () => `exit ${exit}, wrote ${JSON.stringify(out)}`);
}
for (const reverse of [false, true]) {
  const errors = [];
  const exit = await bare(reverse, '437', {
    read: readerOver(encoder.encode('some text\n')),
    write: (stream, view) => stream === 2 && errors.push(Buffer.from(view).toString()) > 0,
  });
  check(`output that can not be written (${reverse ? 'reverse' : 'forward'})`,
        exit === 4 && errors.join('') === 'ERROR: Failed to write output.\n', () => `exit ${exit}, errors ${errors}`);
}

// ---- Tables and registry ----

for (const page of pages) {
  const path = join(scratch, `dump-${page.encid}.bin`);
  rmSync(path, { force: true });
  execFileSync(linuxProgram, ['-d', page.encid, path]);
  const dump = new Uint8Array(readFileSync(path));
  const mine = new Uint8Array(Uint16Array.from(page.codePoints).buffer);
  check(`the table of ${page.encid} is the dump`, sameBytes(mine, dump), () => firstDifference(mine, dump));
}
{
  const list = execFileSync(linuxProgram, ['-l'], { encoding: 'latin1' }).split('\n').slice(2, -2);
  const expected = list.map((line) => line.trim().replace(/ {4}/, '\t'));
  const mine = pages.map((page) => `${page.encid}\t${page.description}`);
  check('the registry is the list', JSON.stringify(mine) === JSON.stringify(expected),
        () => `got ${JSON.stringify(mine)}, expected ${JSON.stringify(expected)}`);
}

// ---- The guess ----

// The guess as varuroru-guess -a prints it: the word, then a line per
// group, for all but UTF-8; an answer that is no page (unknown, another
// encoding) on a line of its own above them.
function printed(guess) {
  const asciiSoFar = guess.kind === 'ascii' && guess.partial;
  let text = `${guess.word}${guess.lowConfidence ? ' (low confidence)' : ''}` +
             `${asciiSoFar ? ' (ASCII as far as read)' : ''}\n`;
  if (guess.kind === 'utf8') return text;
  if (!pages.some((page) => page.encid === guess.word)) text += `     -  ${guess.word}\n`;
  for (const group of guess.groups) text += `${(group.confidence * 100).toFixed(1)}%`.padStart(6) + `  ${group.pages.join(' ')}\n`;
  return text;
}
function guessedByTheProgram(bytes) {
  const path = join(scratch, 'guessed');
  writeFileSync(path, bytes);
  return execFileSync(guessProgram, ['-a', path], { encoding: 'latin1', stdio: ['ignore', 'pipe', 'ignore'] });
}
const inPage = (encid, text) => linux([encid], encoder.encode(text));
const czech = 'Vážený pane Dvořáku,\nposílám Vám účet za opravu střechy a okapů, jak jsme se domluvili.\n' +
              'Děkuji Vám za rychlou práci a těším se na další spolupráci.\nS pozdravem Jiří Šťastný\n';
const russian = 'Уважаемый Иван Петрович,\nпосылаю Вам счёт за ремонт крыши, как мы договорились.\n' +
                'Спасибо за быструю работу, с уважением, Пётр Сергеевич.\n';
const limit = varuroru.guessReadLimit;
const firstCzech = varuroru.guess(inPage('852', czech));
check('the guess reads the first MiB', limit === 1024 * 1024, () => `${limit}`);
// A UTF-8 text whose first MiB ends inside a character: UTF-8 all the
// same, since the file goes on; those bytes alone are cut short.
const longUtf8 = (() => {
  const line = encoder.encode('Příliš žluťoučký kůň úpěl ďábelské ódy.\n');
  const bytes = new Uint8Array(limit + 4096).fill(0x61);
  for (let at = 0; at + line.length < limit - 1; at += line.length) bytes.set(line, at);
  bytes.set(encoder.encode('ž\n'), limit - 1);
  return bytes;
})();
check('the long text cuts a character at the limit', (longUtf8[limit] & 0xc0) === 0x80);
for (const { name, bytes, expect } of [
  { name: 'a Czech letter in 852', bytes: inPage('852', czech),
    expect: (g) => g.kind === 'codePage' && g.word === '852' && !g.lowConfidence },
  { name: 'a Russian letter in 866', bytes: inPage('866', russian),
    expect: (g) => g.kind === 'codePage' && g.word === '866' && !g.lowConfidence &&
                   JSON.stringify([...g.groups[0].pages].sort()) === '["808","866"]' && g.groups[0].confidence > 0.9 },
  // 808's euro sign is 866's currency sign: the two read it apart.
  { name: 'a Russian letter with a euro sign in 808', bytes: inPage('808', russian + 'Итого 120 €.\n'),
    expect: (g) => g.kind === 'codePage' && g.groups.every((group) => !(group.pages.includes('866') && group.pages.includes('808'))) },
  { name: 'UTF-8', bytes: encoder.encode(czech), expect: (g) => g.kind === 'utf8' && g.word === 'utf-8' && !g.binary },
  { name: 'ASCII', bytes: encoder.encode('Dear Sir,\nplease find the bill enclosed.\n'),
    expect: (g) => g.kind === 'ascii' && g.word === '437' && !g.lowConfidence && g.groups.length === 1 && g.groups[0].pages.length === 12 },
  { name: 'empty', bytes: new Uint8Array(0), expect: (g) => g.kind === 'empty' && g.word === '437' && !g.binary },
  { name: 'binary', bytes: Uint8Array.from({ length: 3000 }, (_, i) => (i * 7919) % 256),
    expect: (g) => g.binary && g.lowConfidence && g.groups.length > 0 },
  { name: 'one byte above 127 between two letters', bytes: Uint8Array.of(0x78, 0x80, 0x79, 0x0a),
    expect: (g) => g.kind === 'codePage' && g.lowConfidence && !g.binary },
  { name: 'a NUL in 852 text', bytes: Uint8Array.of(...inPage('852', czech), 0),
    expect: (g) => g.binary && g.lowConfidence && g.word === '852' },
  // The guess is handed the input in pieces: all of them count.
  { name: 'a Czech letter in 852 after 200 kB of ASCII',
    bytes: concat([encoder.encode('Dear Sir, the bill is enclosed.\n'.repeat(6400)), inPage('852', czech)]),
    expect: (g) => g.kind === 'codePage' && g.word === '852' },
  { name: 'UTF-8 past the limit, a character cut by it', bytes: longUtf8, expect: (g) => g.kind === 'utf8' },
  { name: 'the limit\'s bytes alone, ending in a cut character', bytes: longUtf8.subarray(0, limit),
    expect: (g) => g.kind === 'codePage' },
]) {
  // As the page hands it over: the first MiB, and whether that was all.
  const guess = varuroru.guess(bytes.subarray(0, limit), { complete: bytes.length <= limit });
  check(`the guess of ${name}`, expect(guess), () => JSON.stringify(guess));
  const expected = guessedByTheProgram(bytes);
  check(`the guess of ${name} is varuroru-guess's`, printed(guess) === expected,
        () => `${JSON.stringify(printed(guess))}, expected ${JSON.stringify(expected)}`);
  check(`the guess of ${name} names its best group's first page`,
        ['utf8', 'unknown', 'foreign'].includes(guess.kind) || guess.word === guess.groups[0].pages[0],
        () => JSON.stringify(guess));
}
// A guess after all the others is the guess of the same bytes before
// them: nothing carries over from one to the next.
{
  const bytes = inPage('852', czech);
  check('a guess carries nothing over', JSON.stringify(firstCzech) === JSON.stringify(varuroru.guess(bytes)));
}

rmSync(scratch, { recursive: true, force: true });
process.exit(summary());
