// The npm package's bench (not a test), under node: the package beside
// iconv-lite on the texts of the page's bench (bench-page.js makes them),
// UTF-8 to code page 852 (Latin-2 text) and 866 (Russian text) and back;
// and the package's streams, fed pieces of 64 KiB, beside its whole-buffer
// calls. Every contender's result is checked against the others' first.
// Prints MB/s of the UTF-8 side's size, the medians of the rounds.
//
//   node package-bench.mjs <package folder> [--size MB] [--rounds N]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import vm from 'node:vm';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at > 0 ? Number(args[at + 1]) : fallback;
};
const packageDir = args[0] && resolve(args[0]);
const size = option('--size', 32) * 1e6;
const rounds = option('--rounds', 7);
if (!packageDir || !(size > 0) || !(rounds > 0)) {
  console.error('usage: node package-bench.mjs <package folder> [--size MB] [--rounds N]');
  process.exit(2);
}
const varuroru = await import(pathToFileURL(join(packageDir, 'index.mjs')).href);
const iconv = createRequire(join(here, '..', 'package.json'))('iconv-lite');
const { generateText, timedRounds } = vm.runInNewContext(
  `${readFileSync(join(here, 'bench-page.js'), 'utf8')}\n({ generateText, timedRounds });`, { TextEncoder, performance });
await varuroru.ready();

// The stream fed pieces of 64 KiB, as a file's stream gives them; what it
// writes is counted, or kept and joined for the checks.
const pieceSize = 64 * 1024;
async function streamed(stream, bytes, keep = false) {
  const out = [];
  let length = 0;
  const reading = (async () => {
    for await (const chunk of stream.readable) {
      if (keep) out.push(chunk);
      length += chunk.length;
    }
  })();
  const writer = stream.writable.getWriter();
  for (let at = 0; at < bytes.length; at += pieceSize) await writer.write(bytes.subarray(at, at + pieceSize));
  await writer.close();
  await reading;
  return keep ? Buffer.concat(out) : length;
}
const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

const runs = [];
for (const [encid, kind] of [['852', 'latin2'], ['866', 'russian']]) {
  const text = generateText(kind, size);
  const textBytes = new TextEncoder().encode(text);
  const pageBytes = varuroru.encode(textBytes, encid);
  // The texts hold only characters both have: every contender agrees.
  if (!same(iconv.encode(text, `cp${encid}`), pageBytes)) throw new Error(`iconv-lite's cp${encid} differs`);
  if (!same(varuroru.encode(text, encid), pageBytes)) throw new Error('a string is not its UTF-8');
  if (!same(await streamed(varuroru.encoder(encid), textBytes, true), pageBytes)) throw new Error('the encoder differs');
  if (varuroru.decode(pageBytes, encid) !== text || iconv.decode(pageBytes, `cp${encid}`) !== text)
    throw new Error(`no round trip through ${encid}`);
  if (!same(await streamed(varuroru.decoder(encid), pageBytes, true), textBytes)) throw new Error('the decoder differs');
  runs.push({
    name: `forward ${encid}`,
    size: textBytes.length,
    contenders: {
      'varuroru encode(bytes)': () => varuroru.encode(textBytes, encid),
      'varuroru encode(string)': () => varuroru.encode(text, encid),
      'varuroru encoder stream': () => streamed(varuroru.encoder(encid), textBytes),
      'iconv-lite encode(string)': () => iconv.encode(text, `cp${encid}`),
    },
  });
  runs.push({
    name: `reverse ${encid}`,
    size: textBytes.length,
    contenders: {
      'varuroru decodeToBytes': () => varuroru.decodeToBytes(pageBytes, encid),
      'varuroru decode (string)': () => varuroru.decode(pageBytes, encid),
      'varuroru decoder stream': () => streamed(varuroru.decoder(encid), pageBytes),
      'iconv-lite decode (string)': () => iconv.decode(pageBytes, `cp${encid}`),
    },
  });
}

const results = await timedRounds(runs, rounds);
console.log(`The npm package under node ${process.version}: ${size / 1e6} MB of UTF-8 text, ` +
            `MB/s (median of ${rounds} rounds)`);
for (const { name, megabytesPerSecond: rates } of results) {
  console.log(`  ${name}`);
  for (const [contender, rate] of Object.entries(rates)) console.log(`    ${contender.padEnd(28)} ${rate.toFixed(0).padStart(6)}`);
  const [whole, fromString, stream, iconvRate] = Object.values(rates);
  console.log(`    ${'against iconv-lite'.padEnd(28)} ${(fromString / iconvRate).toFixed(2).padStart(6)}x ` +
              `(string to string), ${(whole / iconvRate).toFixed(2)}x (bytes)`);
  console.log(`    ${'stream against whole buffer'.padEnd(28)} ${(100 * stream / whole).toFixed(0).padStart(6)}%`);
}
