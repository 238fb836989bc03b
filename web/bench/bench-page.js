// The bench page's own script: generates the texts, checks that every
// contender gives the same result, then times the four runs, each
// contender in turn in every round, and gives the medians. bench.mjs puts
// it into bench.html with the module, the converter and iconv-lite.
'use strict';

// mulberry32: the same texts on every run.
function randomSource(seed) {
  let state = seed >>> 0;
  return (bound) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let z = state;
    z = Math.imul(z ^ (z >>> 15), z | 1);
    z ^= z + Math.imul(z ^ (z >>> 7), z | 61);
    return ((z ^ (z >>> 14)) >>> 0) % bound;
  };
}

const latin2Letters = [...'čřžąłśěšůýáíéóňťďęćńźżľőČŘŽŠŁŚ'];
const cyrillicLetters = [...'абвгдеёжзийклмнопрстуфхцчшщъыьэюя'];
const cyrillicCapitals = [...'АБВГДЕЖЗИКЛМНОПРСТ'];

// As the programs' benchmark makes them: words of 1..10 letters in lines
// of at most 72 bytes, with commas and full stops. Latin-2 text: ASCII
// letters, about 2 % of them replaced by one of latin2Letters. Russian
// text: Cyrillic letters only. Never a backslash.
function generateText(kind, size) {
  const random = randomSource(kind === 'latin2' ? 852 : 866);
  const encoder = new TextEncoder();
  const lines = [];
  let written = 0;
  let line = '';
  let lineBytes = 0;
  let sentenceStart = true;
  while (written < size) {
    let word = '';
    const letters = 1 + random(10);
    for (let i = 0; i < letters; ++i) {
      if (kind === 'latin2') {
        if (random(100) < 2) word += latin2Letters[random(latin2Letters.length)];
        else word += String.fromCharCode((sentenceStart && i === 0 ? 65 : 97) + random(26));
      } else if (sentenceStart && i === 0) {
        word += cyrillicCapitals[random(cyrillicCapitals.length)];
      } else {
        word += cyrillicLetters[random(cyrillicLetters.length)];
      }
    }
    const mark = random(16);
    sentenceStart = mark === 0;
    if (mark === 0) word += '.';
    if (mark === 1) word += ',';
    const wordBytes = encoder.encode(word).length;
    if (line !== '' && lineBytes + 1 + wordBytes > 72) {
      lines.push(line + '\n');
      written += lineBytes + 1;
      line = '';
      lineBytes = 0;
    } else if (line !== '') {
      line += ' ';
      lineBytes += 1;
    }
    line += word;
    lineBytes += wordBytes;
  }
  return lines.join('');
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function same(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

async function runBench({ size, rounds, binary }) {
  const converter = window.varuroruConverter;
  const bytes = Uint8Array.from(atob(binary), (c) => c.charCodeAt(0));
  const createModule = converter.loader(createVaruroru, await WebAssembly.compile(bytes));
  const iconv = window.benchRequire('iconv-lite');
  const utf8 = new TextEncoder();

  // Our module from bytes in memory into one buffer made beforehand, so
  // that the time is the conversion's and its copies' alone.
  async function ours(reverse, encid, input, out) {
    let at = 0;
    const result = await converter.convert(createModule, {
      reverse,
      encid,
      read: converter.readerOver(input),
      write: (view) => {
        out.set(view, at);
        at += view.length;
        return true;
      },
    });
    if (result.exit !== 0) throw new Error(`the module's conversion ended with ${result.exit}`);
    return out.subarray(0, at);
  }
  function textDecoderFor(label) {
    try {
      return new TextDecoder(label);
    } catch {
      return null;
    }
  }

  const texts = { latin2: generateText('latin2', size), russian: generateText('russian', size) };
  const runs = [];
  for (const [encid, kind] of [['852', 'latin2'], ['866', 'russian']]) {
    const text = texts[kind];
    const textBytes = utf8.encode(text);
    const out = new Uint8Array(textBytes.length * 3 + 16);
    const pageBytes = (await ours(false, encid, textBytes, out)).slice();
    // The texts hold only characters both have: every contender agrees.
    if (!same(pageBytes, iconv.encode(text, 'cp' + encid))) throw new Error(`iconv-lite's cp${encid} differs`);
    if (!same(await ours(true, encid, pageBytes, out), textBytes)) throw new Error(`no round trip through ${encid}`);
    if (iconv.decode(pageBytes, 'cp' + encid) !== text) throw new Error(`iconv-lite's decoding of cp${encid} differs`);
    const decoder = textDecoderFor('ibm' + encid);
    if (decoder && decoder.decode(pageBytes) !== text) throw new Error(`TextDecoder's ibm${encid} differs`);
    const utf8Decoder = new TextDecoder();
    runs.push({
      name: `forward ${encid}`,
      size: textBytes.length,
      contenders: {
        varuroru: () => ours(false, encid, textBytes, out),
        iconv: () => iconv.encode(text, 'cp' + encid),
        iconvBytes: () => iconv.encode(utf8Decoder.decode(textBytes), 'cp' + encid),
      },
    });
    runs.push({
      name: `reverse ${encid}`,
      size: pageBytes.length,
      contenders: {
        varuroru: () => ours(true, encid, pageBytes, out),
        iconv: () => iconv.decode(pageBytes, 'cp' + encid),
        iconvBytes: () => utf8.encode(iconv.decode(pageBytes, 'cp' + encid)),
        ...(decoder ? { textDecoder: () => decoder.decode(pageBytes) } : {}),
      },
    });
  }

  return timedRounds(runs, rounds);
}

// Times runs, [{ name, size, contenders: { name: function } }], each
// contender in turn in every round: [{ name, size, megabytesPerSecond }],
// the medians of the rounds. The package's bench under node uses it too.
async function timedRounds(runs, rounds) {
  // A round that is not timed first: the browser compiles the hot code of
  // each contender's script and module anew, with its optimising compiler,
  // once it has run a while.
  const times = runs.map((run) => Object.fromEntries(Object.keys(run.contenders).map((name) => [name, []])));
  for (const run of runs) for (const contender of Object.values(run.contenders)) await contender();
  for (let round = 0; round < rounds; ++round)
    for (const [i, run] of runs.entries())
      for (const [name, contender] of Object.entries(run.contenders)) {
        const start = performance.now();
        await contender();
        times[i][name].push((performance.now() - start) / 1000);
      }
  return runs.map((run, i) => ({
    name: run.name,
    size: run.size,
    megabytesPerSecond: Object.fromEntries(
      Object.entries(times[i]).map(([name, seconds]) => [name, run.size / 1e6 / median(seconds)])),
  }));
}
