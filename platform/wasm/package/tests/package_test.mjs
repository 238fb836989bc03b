// The npm package under node's test runner, against the programs:
//   - every conversion row of the end-to-end table through encode,
//     decodeToBytes and decode, byte for byte, and the refused encids as
//     RangeErrors with the program's words; the report of each row;
//   - the streams, over texts with escapes, backslashes, multi-byte and
//     malformed sequences: split at every place, in pieces of every size
//     from 1 to 17 bytes (and strings split at every UTF-16 unit), and two
//     streams fed in turn, each equal to the whole-buffer result;
//   - the guess on the guess tests' sentences (tests/unit/guess_test.cpp)
//     and the inputs that are no page's text, against varuroru-guess -a;
//   - the code pages against the program's dumps and list; the errors;
//     conversions in worker threads.
//
//   node package_test.mjs <package folder> <e2e-conversion-rows> <varuroru-untraced> <varuroru-guess>
//                         <guess_test.cpp> <scratch dir>
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { Worker } from 'node:worker_threads';

const [packageDir, rowsProgram, linuxProgram, guessProgram, guessTestSource, scratch] = process.argv.slice(2);
if (!scratch) {
  console.error('usage: node package_test.mjs <package folder> <e2e-conversion-rows> <varuroru-untraced> ' +
                '<varuroru-guess> <guess_test.cpp> <scratch dir>');
  process.exit(2);
}
const entry = pathToFileURL(resolve(packageDir, 'index.mjs')).href;
const varuroru = await import(entry);
rmSync(scratch, { recursive: true, force: true });
mkdirSync(scratch, { recursive: true });

const utf8 = new TextEncoder();
const fromHex = (text) => Uint8Array.from(text.match(/../g) || [], (pair) => parseInt(pair, 16));
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const concat = (chunks) => new Uint8Array(Buffer.concat(chunks.map((chunk) => Buffer.from(chunk))));

// The same bytes, or where they part.
function sameBytes(actual, expected, what) {
  assert.ok(actual instanceof Uint8Array, `${what}: not a Uint8Array`);
  if (Buffer.compare(Buffer.from(actual), Buffer.from(expected)) === 0) return;
  let i = 0;
  while (i < actual.length && i < expected.length && actual[i] === expected[i]) ++i;
  assert.fail(`${what}: lengths ${actual.length} and ${expected.length}, first difference at ${i}: ` +
              `got ${hex(actual.subarray(i, i + 16))}, expected ${hex(expected.subarray(i, i + 16))}`);
}

// ASCII letters before a text, which read the same both ways and hold no
// backslash: the conversion of padding and text is the padding and the
// text's.
const padding = (size) => new Uint8Array(size).fill(0x61);

// The Linux program on bytes in a file: its standard output.
function linux(args, input) {
  const path = join(scratch, 'input');
  writeFileSync(path, input);
  return new Uint8Array(execFileSync(linuxProgram, [...args, path], { maxBuffer: 1 << 28 }));
}

test('nothing converts before ready()', () => {
  for (const call of [() => varuroru.encode('a', '852'), () => varuroru.decode(new Uint8Array(1), '852'),
                      () => varuroru.guess(new Uint8Array(1)), () => varuroru.codePages(), () => varuroru.encoder('852'),
                      () => varuroru.pushEncoder('852', () => {}), () => varuroru.pushDecoder('852', () => {}),
                      () => varuroru.splitForEncoding(new Uint8Array(8)), () => varuroru.splitForDecoding(new Uint8Array(8)),
                      () => varuroru.encode(42, '852'), () => varuroru.decodeToBytes('text', '852')])
    assert.throws(call, { name: 'Error', message: 'varuroru: call await ready() first' });
});

test('ready() compiles once', async () => {
  const first = varuroru.ready();
  assert.equal(varuroru.ready(), first);
  await first;
});

test('the end-to-end table\'s conversion rows', () => {
  const rows = JSON.parse(execFileSync(rowsProgram, { encoding: 'utf8' }));
  assert.ok(rows.filter((row) => row.exit === 0 && row.reverse).length > 10);
  assert.ok(rows.filter((row) => row.exit === 0 && !row.reverse).length > 10);
  const refusal = 'ERROR: Unknown target encoding.\n';
  for (const row of rows) {
    const input = fromHex(row.input);
    const expected = fromHex(row.out);
    if (row.exit !== 0) {
      // The rows that fail are the refused encids: the same words, thrown.
      assert.equal(Buffer.from(expected).toString(), refusal, row.name);
      assert.throws(() => (row.reverse ? varuroru.decodeToBytes(input, row.encid) : varuroru.encode(input, row.encid)),
                    { name: 'RangeError', message: refusal.slice('ERROR: '.length, -1) }, row.name);
      continue;
    }
    assert.equal(row.err, '', row.name);
    if (row.reverse) {
      sameBytes(varuroru.decodeToBytes(input, row.encid), expected, row.name);
      assert.equal(varuroru.decode(input, row.encid), new TextDecoder().decode(expected), row.name);
      continue;
    }
    sameBytes(varuroru.encode(input, row.encid), expected, row.name);
    const { bytes, report } = varuroru.encodeWithReport(input, row.encid);
    sameBytes(bytes, expected, `${row.name}, with its report`);
    // Without backslashes of its own, every backslash of the output opens
    // an escape the report holds: in all, as many as written.
    if (!input.includes(0x5c)) {
      const text = Buffer.from(expected).toString('latin1');
      let written = 0;
      for (const lack of report.lacks) {
        assert.equal(lack.escape, `\\u${lack.codePoint.toString(16).toUpperCase().padStart(4, '0')}`, row.name);
        assert.equal(text.split(lack.escape).length - 1, lack.count, `${row.name}: ${lack.escape}`);
        written += lack.count;
      }
      assert.equal(text.split('\\').length - 1, written, `${row.name}: the escapes reported`);
    }
    assert.ok(report.notUtf8 <= expected.filter((byte) => byte === 0x3f).length, `${row.name}: notUtf8`);
  }
});

test('a string is its UTF-8', () => {
  const text = 'Příliš žluťoučký kůň — 😀 \uFEFF€ \uD800x \uDC00';
  for (const encid of ['852', '1250', 'kam', '437'])
    sameBytes(varuroru.encode(text, encid), linux([encid], utf8.encode(text)), encid);
  // A character across the end of the module's 4 MiB input buffer, at
  // each of its bytes.
  for (let before = 1; before <= 4; ++before) {
    const long = `${'a'.repeat(4 * 1024 * 1024 - before)}😀€ž\uD800 tail`;
    sameBytes(varuroru.encode(long, '852'), varuroru.encode(utf8.encode(long), '852'), `${before} bytes before the end`);
    assert.deepEqual(varuroru.encodeWithReport(long, '852').report.lacks.map((lack) => lack.escape),
                     ['\\u1F600', '\\u20AC', '\\uFFFD'], `${before} bytes before the end`);
  }
});

test('a conversion that writes far more than its first bytes suggest', () => {
  // ASCII first, then characters that grow: escapes of three-byte ones
  // forward, three-byte characters back (box drawing in 437); more than
  // two of the module's 4 MB writes, so that the output grows after one.
  const forward = concat([padding(4096), utf8.encode('—€'.repeat(800000))]);
  sameBytes(varuroru.encode(forward, '852'), linux(['852'], forward), 'forward');
  const reverse = concat([padding(4096), new Uint8Array(3000000).fill(0xc9)]);
  sameBytes(varuroru.decodeToBytes(reverse, '437'), linux(['-r', '437'], reverse), 'reverse');
  const out = varuroru.decodeToBytes(reverse, '437');
  assert.ok(out.buffer.byteLength - out.length <= out.buffer.byteLength / 16, 'a view of a buffer little larger');
});

test('the report: escapes in order of their first, counted; bytes that were not UTF-8', () => {
  const input = concat([utf8.encode('a—b😀c—'), Uint8Array.of(0x80, 0xff, 0xc3, 0xa9, 0xbf)]);
  const { bytes, report } = varuroru.encodeWithReport(input, '852');
  sameBytes(bytes, linux(['852'], input), 'bytes');
  assert.deepEqual(report, {
    lacks: [{ codePoint: 0x2014, escape: '\\u2014', count: 2 }, { codePoint: 0x1f600, escape: '\\u1F600', count: 1 }],
    notUtf8: 3,
  });
  assert.deepEqual(varuroru.encodeWithReport('plain', '852').report, { lacks: [], notUtf8: 0 });
});

// ---- Streams ----

// A stream gathers this much input before it converts what it has; the
// end converts the rest. Each test below checks that a cut was made where
// it means one to be, so a change of the figure can't leave them testing
// only the end.
const gathered = 1 << 20;

// Texts that put every kind of sequence and escape next to a cut: two-,
// three- and four-byte sequences, malformed and cut ones (a lead taking
// the bytes after it blind), a byte order mark, characters the pages lack,
// backslashes and escape-shaped text, and a cut sequence at the very end.
const forwardTexts = [
  concat([utf8.encode('Žluťoučký kůň — “úpěl” 😀 \uFEFF€ C:\\DOS\\ \\u00e9 \\u12'), Uint8Array.of(0xf0, 0x41, 0x42),
          utf8.encode('ř'), Uint8Array.of(0xe2, 0x82), utf8.encode('x'), Uint8Array.of(0x80, 0xbf, 0xf8, 0xc3)]),
  concat([Uint8Array.of(0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xe0, 0xe0, 0xc3, 0xc3, 0xa9), utf8.encode('Съешь же ещё'),
          Uint8Array.of(0xe0)]),
];
// Code page bytes with escapes whole, refused, cut by the end, and a
// backslash before one.
const reverseTexts = [
  concat([utf8.encode('\\u00E9 \\u0041\\\\u20AC \\u00G9 \\x \\U20AC \\u12\\u00e9 '), Uint8Array.from({ length: 40 }, (_, i) => 0x80 + i * 3),
          utf8.encode(' \\uD83D\\uDE00 \\\\\\\\u0416 \\u00')]),
  utf8.encode('\\\\\\\\\\\\\\\\\\u004'),
];

// What the stream writes for the pieces, and in how many chunks.
async function streamed(stream, pieces) {
  const out = [];
  const reading = (async () => {
    for await (const chunk of stream.readable) out.push(chunk);
  })();
  const writing = (async () => {
    const writer = stream.writable.getWriter();
    for (const piece of pieces) await writer.write(piece);
    await writer.close();
  })();
  await Promise.all([reading, writing]);
  for (const chunk of out) assert.ok(chunk instanceof Uint8Array && chunk.length > 0, 'each output chunk holds bytes');
  return { bytes: concat(out), chunks: out.length };
}

const piecesOf = (bytes, size) => Array.from({ length: Math.ceil(bytes.length / size) }, (_, i) => bytes.subarray(i * size, (i + 1) * size));
const both = [
  ['encoder', forwardTexts, (encid) => varuroru.encoder(encid), (bytes, encid) => varuroru.encode(bytes, encid), []],
  ['decoder', reverseTexts, (encid) => varuroru.decoder(encid), (bytes, encid) => varuroru.decodeToBytes(bytes, encid), ['-r']],
];

for (const [name, texts, stream, whole, option] of both) {
  test(`the ${name} cut at every place is the whole conversion`, async () => {
    for (const [index, text] of texts.entries()) {
      const expected = whole(text, '852');
      sameBytes(expected, linux([...option, '852'], text), `text ${index} whole`);
      const before = padding(gathered - 7);
      sameBytes(whole(concat([before, text]), '852'), concat([before, expected]), `text ${index} after the padding`);
      for (let at = 0; at <= text.length; ++at) {
        // The first piece fills the gathered size: the stream converts up
        // to the cut there, and the rest at the end.
        const first = concat([padding(Math.max(gathered - at, 0)), text.subarray(0, at)]);
        const out = await streamed(stream('852'), [first, text.subarray(at)]);
        sameBytes(out.bytes, concat([padding(first.length - at), expected]), `text ${index} cut at ${at}`);
        assert.ok(out.chunks >= (at < text.length - 5 ? 2 : 1), `text ${index} cut at ${at}: ${out.chunks} chunks`);
      }
    }
  });

  // A whole-buffer call converts bytes a gathered size at a time too, cut
  // as a stream cuts them.
  test(`the whole-buffer call beside the ${name}, its runs cut at every place`, () => {
    for (const [index, text] of texts.entries()) {
      const expected = whole(text, '852');
      for (let at = 0; at <= text.length; ++at) {
        const before = padding(gathered - at);
        sameBytes(whole(concat([before, text]), '852'), concat([before, expected]), `text ${index} cut at ${at}`);
      }
    }
  });

  test(`the ${name} in pieces of 1 to 17 bytes is the whole conversion`, async () => {
    for (const [index, text] of texts.entries()) {
      const expected = whole(text, '866');
      sameBytes(expected, linux([...option, '866'], text), `text ${index} whole`);
      for (let size = 1; size <= 17; ++size) {
        // The text alone, converted at the end; and after padding that
        // leaves each multiple of the size before the gathered size is
        // reached, so that the cut falls there.
        sameBytes((await streamed(stream('866'), piecesOf(text, size))).bytes, expected, `text ${index} in ${size}-byte pieces`);
        for (let cut = size; cut < text.length + size; cut += size) {
          const before = padding(gathered - cut);
          const out = await streamed(stream('866'), [before, ...piecesOf(text, size)]);
          sameBytes(out.bytes, concat([before, expected]), `text ${index} in ${size}-byte pieces, gathered ${cut} bytes in`);
        }
      }
    }
  });
}

// The encoder's report is encodeWithReport's for the whole input, wherever
// the stream is cut: the escapes and the bytes that were not UTF-8 of the
// pieces converted before a cut, and of what the end converts.
test('the encoder\'s report, cut at every place and in pieces of 1 to 17 bytes, is encodeWithReport\'s', async () => {
  // The padding (plain letters) adds nothing to a report; the first piece
  // fills the gathered size, so the stream converts up to the cut there.
  for (const [index, text] of forwardTexts.entries()) {
    const expected = varuroru.encodeWithReport(text, '852').report;
    assert.ok(expected.lacks.length >= 2 && (index > 0 || expected.notUtf8 >= 2),
              `text ${index} has escapes${index > 0 ? '' : ' and bytes not UTF-8'}: ${JSON.stringify(expected)}`);
    for (let at = 0; at <= text.length; ++at) {
      const stream = varuroru.encoder('852');
      const out = await streamed(stream, [concat([padding(gathered - at), text.subarray(0, at)]), text.subarray(at)]);
      assert.deepEqual(await stream.report, expected, `text ${index} cut at ${at}`);
      assert.ok(out.chunks >= (at < text.length - 5 ? 2 : 1), `text ${index} cut at ${at}: ${out.chunks} chunks`);
    }
    for (let size = 1; size <= 17; ++size) {
      const stream = varuroru.encoder('852');
      await streamed(stream, [padding(gathered - size), ...piecesOf(text, size)]);
      assert.deepEqual(await stream.report, expected, `text ${index} in ${size}-byte pieces`);
    }
  }
  const strings = varuroru.encoder('866');
  await streamed(strings, ['a — b ', '— “c” \uD83D', '\uDE00']);
  assert.deepEqual(await strings.report, varuroru.encodeWithReport('a — b — “c” 😀', '866').report, 'strings');
  const nothing = varuroru.encoder('852');
  await streamed(nothing, []);
  assert.deepEqual(await nothing.report, { lacks: [], notUtf8: 0 }, 'nothing');
});

test('the encoder takes strings split at every UTF-16 unit, a surrogate pair too', async () => {
  const text = 'a😀b — Žluťoučký 𝄞\\u00e9';
  const expected = varuroru.encode(text, '852');
  const before = 'a'.repeat(gathered - 3);
  for (let at = 0; at <= text.length; ++at) {
    sameBytes((await streamed(varuroru.encoder('852'), [text.slice(0, at), text.slice(at)])).bytes, expected, `split at ${at}`);
    const out = await streamed(varuroru.encoder('852'), [before + text.slice(0, at), text.slice(at)]);
    sameBytes(out.bytes, concat([utf8.encode(before), expected]), `after the gathered size, split at ${at}`);
  }
  // A pair split between a string and bytes still meets; a high
  // surrogate alone at the end is what TextEncoder makes of it.
  sameBytes((await streamed(varuroru.encoder('852'), ['x\uD83D', utf8.encode('y')])).bytes, varuroru.encode('x\uD83Dy', '852'),
            'string then bytes');
  sameBytes((await streamed(varuroru.encoder('852'), ['x\uD83D'])).bytes, varuroru.encode('x\uD83D', '852'), 'a surrogate at the end');
});

test('two streams fed in turn each convert exactly', async () => {
  const forward = varuroru.encoder('852');
  const reverse = varuroru.decoder('866');
  const forwardOut = [];
  const reverseOut = [];
  const drain = async (stream, out) => {
    for await (const chunk of stream.readable) out.push(chunk);
  };
  const reading = Promise.all([drain(forward, forwardOut), drain(reverse, reverseOut)]);
  const forwardWriter = forward.writable.getWriter();
  const reverseWriter = reverse.writable.getWriter();
  // Each over several gathered sizes, their cuts at other places.
  const forwardText = concat(Array.from({ length: 3 * gathered / forwardTexts[0].length }, () => forwardTexts[0]));
  const reverseText = concat(Array.from({ length: 3 * gathered / reverseTexts[0].length }, () => reverseTexts[0]));
  const forwardPieces = piecesOf(forwardText, 100003);
  const reversePieces = piecesOf(reverseText, 65536);
  for (let i = 0; i < Math.max(forwardPieces.length, reversePieces.length); ++i) {
    if (i < forwardPieces.length) await forwardWriter.write(forwardPieces[i]);
    if (i < reversePieces.length) await reverseWriter.write(reversePieces[i]);
    // A whole-buffer call between pieces leaves both alone.
    varuroru.encode('\\u00e9😀\xE2', '437');
  }
  await forwardWriter.close();
  await reverseWriter.close();
  await reading;
  assert.ok(forwardOut.length >= 3 && reverseOut.length >= 3, `${forwardOut.length} and ${reverseOut.length} chunks`);
  sameBytes(concat(forwardOut), linux(['852'], forwardText), 'the encoder');
  sameBytes(concat(reverseOut), linux(['-r', '866'], reverseText), 'the decoder');
});

test('a stream of nothing writes nothing; a large stream is the program\'s bytes', async () => {
  sameBytes((await streamed(varuroru.encoder('852'), [])).bytes, new Uint8Array(0), 'nothing');
  sameBytes((await streamed(varuroru.decoder('852'), [new Uint8Array(0)])).bytes, new Uint8Array(0), 'an empty piece');
  // Larger than the module's 4 MB buffers, in pieces of 64 KiB.
  const line = concat([utf8.encode('Příliš žluťoučký kůň — úpěl ďábelské ódy \\u00e9. '), Uint8Array.of(0xe2, 0x82, 0x20)]);
  const text = concat(Array.from({ length: Math.ceil(9e6 / line.length) }, () => line));
  sameBytes((await streamed(varuroru.encoder('852'), piecesOf(text, 65536))).bytes, linux(['852'], text), 'forward');
  const bytes = linux(['852'], text);
  sameBytes((await streamed(varuroru.decoder('852'), piecesOf(bytes, 65536))).bytes, linux(['-r', '852'], bytes), 'reverse');
});

// A pushed conversion, each piece given from one scratch buffer that is
// overwritten once push returns (right output only if the conversion
// keeps nothing of it), each view written copied at once. { bytes, report }.
function pushedOut(make, pieces) {
  const out = [];
  const conversion = make((view) => {
    assert.ok(view instanceof Uint8Array && view.length > 0, 'each write holds bytes');
    out.push(view.slice());
  });
  const scratchSize = Math.max(1, ...pieces.map((piece) => piece.length));
  const scratchBuffer = new Uint8Array(scratchSize);
  for (const piece of pieces) {
    if (typeof piece === 'string') {
      conversion.push(piece);
      continue;
    }
    const given = scratchBuffer.subarray(0, piece.length);
    given.set(piece);
    conversion.push(given);
    given.fill(0x5c);  // backslashes: an escape begun, were any of it kept
  }
  const report = conversion.end();
  return { bytes: concat(out), report };
}

const pushers = [
  ['pushEncoder', forwardTexts, (encid) => (write) => varuroru.pushEncoder(encid, write), []],
  ['pushDecoder', reverseTexts, (encid) => (write) => varuroru.pushDecoder(encid, write), ['-r']],
];
for (const [name, texts, make, option] of pushers) {
  test(`${name}, cut at every place and in pieces of 1 to 17 bytes, is the program's conversion`, () => {
    for (const [index, text] of texts.entries()) {
      const expected = linux([...option, '852'], text);
      for (let at = 0; at <= text.length; ++at) {
        const out = pushedOut(make('852'), [text.subarray(0, at), text.subarray(at)]);
        sameBytes(out.bytes, expected, `text ${index} cut at ${at}`);
        if (option.length === 0) assert.deepEqual(out.report, varuroru.encodeWithReport(text, '852').report, `text ${index} cut at ${at}`);
        else assert.equal(out.report, undefined);
      }
      for (let size = 1; size <= 17; ++size)
        sameBytes(pushedOut(make('852'), piecesOf(text, size)).bytes, expected, `text ${index} in ${size}-byte pieces`);
    }
  });
}

// A split found in the bytes before any place of the text: the text's two
// sides converted apart are the whole conversion. The window is short
// enough that some places show none.
const splitters = [
  ['splitForEncoding', forwardTexts, varuroru.splitForEncoding, (bytes) => varuroru.encode(bytes, '852')],
  ['splitForDecoding', reverseTexts, varuroru.splitForDecoding, (bytes) => varuroru.decodeToBytes(bytes, '852')],
];
for (const [name, texts, split, whole] of splitters) {
  test(`${name}, before every place of the texts, splits them where their sides convert apart as a whole`, () => {
    let found = 0;
    for (const [index, text] of texts.entries()) {
      const expected = whole(text);
      for (let end = 0; end <= text.length; ++end) {
        const window = text.subarray(Math.max(0, end - 6), end);
        const place = split(window);
        assert.ok(place >= -1 && place <= window.length, `text ${index}, bytes before ${end}: ${place}`);
        if (place < 0) continue;
        ++found;
        const at = end - window.length + place;
        sameBytes(concat([whole(text.subarray(0, at)), whole(text.subarray(at))]), expected, `text ${index} split at ${at}`);
      }
    }
    assert.ok(found > texts.length, `splits found: ${found}`);
  });
}

test('no split where every place may be crossed', () => {
  assert.equal(varuroru.splitForEncoding(new Uint8Array([0xf0, 0xf0, 0xf0, 0xf0, 0xf0])), -1);
  assert.equal(varuroru.splitForEncoding(new Uint8Array([0x41, 0x42])), -1);
  assert.equal(varuroru.splitForEncoding(utf8.encode('abc')), 3);
  assert.equal(varuroru.splitForDecoding(utf8.encode('\\u00')), -1);
  assert.equal(varuroru.splitForDecoding(utf8.encode('ab\\u00')), 2);
  assert.throws(() => varuroru.splitForEncoding('abc'), TypeError);
});

test('pushEncoder takes strings and bytes; a conversion ends once; a write may not call in', () => {
  const text = 'a😀b — Žluťoučký 𝄞\\u00e9';
  for (let at = 0; at <= text.length; ++at)
    sameBytes(pushedOut((write) => varuroru.pushEncoder('852', write), [text.slice(0, at), text.slice(at)]).bytes,
              varuroru.encode(text, '852'), `split at ${at}`);
  sameBytes(pushedOut((write) => varuroru.pushEncoder('852', write), ['x\uD83D', utf8.encode('y')]).bytes,
            varuroru.encode('x\uD83Dy', '852'), 'a surrogate pair split between a string and bytes');
  const nothing = varuroru.pushDecoder('852', () => assert.fail('nothing to write'));
  nothing.push(new Uint8Array(0));
  assert.equal(nothing.end(), undefined);
  assert.throws(() => nothing.push(utf8.encode('a')), /has ended/);
  assert.throws(() => nothing.end(), /has ended/);
  const calling = varuroru.pushEncoder('852', () => varuroru.encode('a', '852'));
  assert.throws(() => calling.push(utf8.encode('abc')), /may not call varuroru/);
  // The package works on after it.
  sameBytes(varuroru.encode('é', '852'), Uint8Array.of(0x82), 'a call after the refused one');
  assert.throws(() => varuroru.pushEncoder('852'), TypeError);
  assert.throws(() => varuroru.pushDecoder('cp852', () => {}), RangeError);
  assert.throws(() => varuroru.pushDecoder('852', () => {}).push('text'), TypeError);
});

// ---- The guess ----

// As varuroru-guess -a prints it: the word, then a line per group, for all
// but UTF-8; an answer that is no page (unknown, another encoding) on a
// line of its own above them.
function printed(guess) {
  const asciiSoFar = guess.kind === 'ascii' && guess.partial;
  let text = `${guess.word}${guess.lowConfidence ? ' (low confidence)' : ''}` +
             `${asciiSoFar ? ' (ASCII as far as read)' : ''}\n`;
  if (guess.kind === 'utf8') return text;
  if (guess.kind === 'unknown' || guess.kind === 'foreign') text += `     -  ${guess.word}\n`;
  for (const group of guess.groups)
    text += `${(group.confidence * 100).toFixed(1)}%`.padStart(6) + `  ${group.pages.join(' ')}\n`;
  return text;
}

function guessedByTheProgram(bytes) {
  const path = join(scratch, 'guessed');
  writeFileSync(path, bytes);
  return execFileSync(guessProgram, ['-a', path], { encoding: 'latin1', stdio: ['ignore', 'pipe', 'ignore'] });
}

test('the guess of the guess tests\' sentences is varuroru-guess\'s', () => {
  const source = readFileSync(guessTestSource, 'utf8');
  const sentences = [...source.matchAll(/^\s*\{"(\w+)", "(\w+)", "[\w ]+", "((?:[^"\\]|\\.)*)"\},$/gm)];
  assert.ok(sentences.length >= 30, `${sentences.length} sentences found in ${guessTestSource}`);
  for (const [, language, encid, text] of sentences) {
    const bytes = linux([encid], utf8.encode(text));
    const guess = varuroru.guess(bytes);
    assert.equal(printed(guess), guessedByTheProgram(bytes), `${language} in ${encid}: ${JSON.stringify(guess)}`);
    assert.equal(guess.kind, 'codePage');
    assert.equal(guess.word, guess.groups[0].pages[0]);
  }
});

test('the guess of what is no page\'s text, and of a file\'s start', () => {
  const limit = varuroru.guessReadLimit;
  assert.equal(limit, 1024 * 1024);
  // A UTF-8 text whose first MiB ends inside a character.
  const line = utf8.encode('Příliš žluťoučký kůň úpěl ďábelské ódy.\n');
  const long = new Uint8Array(limit + 4096).fill(0x61);
  for (let at = 0; at + line.length < limit - 1; at += line.length) long.set(line, at);
  long.set(utf8.encode('ž\n'), limit - 1);
  const cases = [
    ['empty', new Uint8Array(0), { kind: 'empty', binary: false, partial: false }],
    ['ASCII', utf8.encode('Dear Sir,\nplease find the bill enclosed.\n'), { kind: 'ascii', partial: false }],
    ['UTF-8', utf8.encode('Vážený pane Dvořáku, posílám Vám účet.\n'), { kind: 'utf8', word: 'utf-8' }],
    ['binary', Uint8Array.from({ length: 3000 }, (_, i) => (i * 7919) % 256), { binary: true, lowConfidence: true }],
    ['one byte above 127', Uint8Array.of(0x78, 0x80, 0x79, 0x0a), { lowConfidence: true, binary: false }],
    ['UTF-8 past the limit, a character cut by it', long, { kind: 'utf8', partial: true }],
  ];
  for (const [name, bytes, expected] of cases) {
    const guess = varuroru.guess(bytes);
    for (const [key, value] of Object.entries(expected)) assert.equal(guess[key], value, `${name}: ${key}`);
    assert.equal(printed(guess), guessedByTheProgram(bytes), name);
  }
  // The file's start alone, said to be only its start, is the whole
  // file's guess; said to be the whole, its cut character makes it no
  // UTF-8.
  const start = long.subarray(0, limit);
  assert.deepEqual(varuroru.guess(start, { complete: false }), varuroru.guess(long));
  assert.notEqual(varuroru.guess(start).kind, 'utf8');
  assert.equal(printed(varuroru.guess(start)), guessedByTheProgram(start));
});

// ---- Tables, registry, errors ----

test('the code pages are the program\'s list and dumps', () => {
  const pages = varuroru.codePages();
  const list = execFileSync(linuxProgram, ['-l'], { encoding: 'latin1' }).split('\n').slice(2, -2);
  assert.deepEqual(pages.map((page) => `${page.encid.padStart(5)}    ${page.description}`), list);
  for (const page of pages) {
    const path = join(scratch, `dump-${page.encid}`);
    rmSync(path, { force: true });
    execFileSync(linuxProgram, ['-d', page.encid, path]);
    const dump = readFileSync(path);
    assert.deepEqual(page.codePoints, Array.from({ length: 128 }, (_, i) => dump.readUInt16LE(2 * i)), page.encid);
  }
  // Each call's arrays are its own.
  pages[0].codePoints[0] = 0;
  assert.notEqual(varuroru.codePages()[0].codePoints[0], 0);
});

test('wrong arguments are TypeErrors, unknown encids RangeErrors', () => {
  const bytes = new Uint8Array(1);
  for (const call of [() => varuroru.encode(42, '852'), () => varuroru.encode(bytes.buffer, '852'),
                      () => varuroru.encode('a', 852), () => varuroru.decode('a', '852'),
                      () => varuroru.decodeToBytes([65], '852'), () => varuroru.guess('text'),
                      () => varuroru.guess(bytes, { complete: 'yes' }), () => varuroru.guess(bytes, 5),
                      () => varuroru.encoder(852), () => varuroru.decoder(null)])
    assert.throws(call, TypeError);
  for (const call of [() => varuroru.encode('a', 'cp852'), () => varuroru.decode(bytes, 'KAM'),
                      () => varuroru.encoder('1251'), () => varuroru.decoder('')])
    assert.throws(call, { name: 'RangeError', message: 'Unknown target encoding.' });
});

test('a stream refuses a piece of the wrong type', async () => {
  await assert.rejects(streamed(varuroru.decoder('852'), ['text']), TypeError);
  await assert.rejects(streamed(varuroru.encoder('852'), [5]), TypeError);
  await assert.rejects(streamed(varuroru.encoder('852'), [[0x41]]), TypeError);
});

test('workers convert each in their own instance', async () => {
  const script = `
    const { parentPort, workerData } = require('node:worker_threads');
    import(workerData.entry).then(async (varuroru) => {
      await varuroru.ready();
      const out = [];
      for (let i = 0; i < 200; ++i) out.push(Buffer.from(varuroru.encode(workerData.text + i, workerData.encid)).toString('hex'));
      parentPort.postMessage(out);
    });`;
  const run = (encid) => new Promise((done, failed) => {
    const worker = new Worker(script, { eval: true, workerData: { entry, encid, text: 'Žluťoučký kůň — ' } });
    worker.on('message', done);
    worker.on('error', failed);
  });
  const [first, second] = await Promise.all([run('852'), run('1250')]);
  for (let i = 0; i < 200; ++i) {
    assert.equal(first[i], hex(varuroru.encode(`Žluťoučký kůň — ${i}`, '852')));
    assert.equal(second[i], hex(varuroru.encode(`Žluťoučký kůň — ${i}`, '1250')));
  }
});
