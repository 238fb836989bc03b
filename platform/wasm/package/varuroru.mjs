// varuroru for JavaScript: the WebAssembly module of platform/wasm (the
// same sources as the programs) behind a small synchronous API, once
// ready() has compiled it. The module's bytes are in this file (the build
// writes them over the marker below, deflated, in base64), so nothing is
// fetched.
//
// One instance per realm (a page, each worker, node's main thread). Each
// call converts in it from start to end before it returns, so calls never
// overlap; what a stream carries from one piece to the next (the end of a
// sequence or escape a piece cut short) is the stream's own.
//
// The calls the module makes into this script (page_calls.h) read the
// input of the conversion under way and collect what it writes.

const moduleBase64 = '@MODULE_BASE64@';

// How many bytes of a file's start the guess reads, as the module says
// (the build writes the module's own figure here).
export const guessReadLimit = Number('@GUESS_READ_LIMIT@');

const notReady = 'varuroru: call await ready() first';
const unknownEncid = 'Unknown target encoding.';

let compiling = null;
let wasm = null;
let pages = null;        // the registry: [{ encid, description, name }], name the encid's address
let followers = null;    // the continuation bytes each byte announces as a lead, or -1

// The conversion under way: its input, a list of Uint8Arrays and strings
// read in order (a string as its UTF-8, written straight into the
// module's buffer), and what it writes.
let pieces = [];
let piece = 0;
let pieceAt = 0;       // in the piece's bytes, or its UTF-16 units
let carried = null;    // the bytes of a character that did not fit the last read
let writeOutput = null;  // takes what it writes, a view of the module's memory
let converting = false;  // a write callback is not to call in again
let errors = [];
let escapes = null;  // Map of code point to count, when watched
const utf8 = new TextEncoder();

function memory(at, size) {
  return new Uint8Array(wasm.memory.buffer, at, size);
}

function cString(at) {
  const bytes = new Uint8Array(wasm.memory.buffer, at);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

const calls = {
  varuroru_open_input: () => 1,
  // Fills the whole buffer unless the input ends: a short read is its end.
  varuroru_read(at, size) {
    const view = memory(at, size);
    let filled = 0;
    if (carried !== null) {
      const count = Math.min(size, carried.length);
      view.set(carried.subarray(0, count));
      carried = count < carried.length ? carried.subarray(count) : null;
      filled = count;
    }
    while (filled < size && piece < pieces.length) {
      const from = pieces[piece];
      if (typeof from === 'string') {
        filled += readString(from, view.subarray(filled));
      } else {
        const count = Math.min(size - filled, from.length - pieceAt);
        view.set(from.subarray(pieceAt, pieceAt + count), filled);
        filled += count;
        pieceAt += count;
      }
      if (pieceAt === from.length) {
        ++piece;
        pieceAt = 0;
      }
    }
    return filled;
  },
  varuroru_write(stream, at, size) {
    if (stream !== 1) {
      errors.push(memory(at, size).slice());
      return 1;
    }
    writeOutput(memory(at, size));
    return 1;
  },
  varuroru_escaped(codePoint) {
    escapes.set(codePoint, (escapes.get(codePoint) || 0) + 1);
  },
};

// Fills view with the UTF-8 of text from pieceAt on, as TextEncoder
// writes it (a lone surrogate as U+FFFD), the bytes of a character that
// does not fit whole carried to the next read; returns the count.
function readString(text, view) {
  const { read, written: count } = utf8.encodeInto(pieceAt === 0 ? text : text.substring(pieceAt), view);
  pieceAt += read;
  if (count === view.length || pieceAt === text.length) return count;
  const units = text.codePointAt(pieceAt) > 0xffff ? 2 : 1;
  const bytes = utf8.encode(text.substring(pieceAt, pieceAt + units));
  pieceAt += units;
  const fits = view.length - count;
  view.set(bytes.subarray(0, fits), count);
  carried = bytes.subarray(fits);
  return view.length;
}

function fromBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function inflated(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

export function ready() {
  if (compiling === null) {
    compiling = inflated(fromBase64(moduleBase64)).then((bytes) => WebAssembly.instantiate(bytes, { env: calls })).then(
      ({ instance }) => {
        const exports = instance.exports;
        exports._initialize();
        wasm = exports;
        const registry = [];
        for (let i = 0, count = exports.varuroru_codepage_count(); i < count; ++i) {
          const name = exports.varuroru_encid(i);
          registry.push({ encid: cString(name), description: cString(exports.varuroru_description(i)), name });
        }
        followers = Int8Array.from({ length: 256 }, (_, byte) => exports.varuroru_sequence_followers(byte));
        pages = registry;
      },
      (error) => {
        compiling = null;  // a later call may try again
        throw error;
      });
  }
  return compiling;
}

function loaded() {
  if (wasm === null || pages === null) throw new Error(notReady);
  if (converting) throw new Error('varuroru: a write callback may not call varuroru');
  return wasm;
}

function pageOf(encid) {
  loaded();
  if (typeof encid !== 'string') throw new TypeError('varuroru: the encid must be a string');
  const page = pages.find((entry) => entry.encid === encid);
  if (page === undefined) throw new RangeError(unknownEncid);
  return page;
}

function bytesOf(input, what) {
  if (input instanceof Uint8Array) return input;
  throw new TypeError(`varuroru: ${what} must be a Uint8Array`);
}

function textOrBytes(input) {
  return typeof input === 'string' ? input : bytesOf(input, 'the input');
}

function concat(chunks) {
  if (chunks.length === 1) return chunks[0];
  let size = 0;
  for (const chunk of chunks) size += chunk.length;
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// About how many bytes the conversion of the pieces writes, from the first
// 4 KiB of the first: a byte per character forward, a byte per ASCII byte
// and two for any other backward; a little more, so that the output is
// seldom grown while it is written.
function outputSize(reverse, input) {
  let size = 0;
  for (const piece of input) size += piece.length;
  const first = input.find((piece) => piece.length > 0);
  if (first === undefined) return 0;
  if (typeof first === 'string') return Math.ceil(size * 1.02) + 64;
  const sample = first.subarray(0, 4096);
  let weight = 0;
  for (const byte of sample) weight += reverse ? (byte < 0x80 ? 1 : 2) : (byte & 0xc0) === 0x80 ? 0 : 1;
  return Math.ceil((size * weight * 1.02) / sample.length) + 64;
}

// A conversion of bytes is run a MiB at a time (each run's end cut where
// the whole conversion would go on just the same, as a stream's): the
// module's buffers are larger, but a MiB stays in the processor's caches,
// and measures nearly twice as fast.
const runSize = 1 << 20;

// The runs of the input, each a list of pieces: bytes cut as a stream
// cuts them. A string is one run: its UTF-8 is written into the module's
// buffer a part at a time, as the conversion takes it (which measures
// faster than runs of it).
function* runsOf(reverse, input) {
  if (input.length === 1 && typeof input[0] === 'string') {
    yield input;
    return;
  }
  let held = new Uint8Array(0);
  let gathering = [];
  let size = 0;
  for (const piece of input)
    for (let at = 0; at < piece.length;) {
      const part = piece.subarray(at, at + runSize - size);
      at += part.length;
      gathering.push(part);
      size += part.length;
      if (size < runSize) continue;
      const pending = pendingOf([held, ...gathering]);
      const { before, after } = pending.split((reverse ? reverseCut : forwardCut)(pending));
      yield before;
      held = after;
      gathering = [];
      size = 0;
    }
  yield [held, ...gathering];
}

// What a conversion writes, gathered into a buffer of about size bytes,
// grown when it must be: take() gives it as a Uint8Array of its own, or a
// view of a buffer up to a sixteenth larger.
function gathering(size) {
  let output = new Uint8Array(size);
  let length = 0;
  return {
    write(view) {
      if (length + view.length > output.length) {
        const grown = new Uint8Array(Math.max(2 * output.length, length + view.length));
        grown.set(output.subarray(0, length));
        output = grown;
      }
      output.set(view, length);
      length += view.length;
    },
    take() {
      const whole = output;
      output = new Uint8Array(0);
      return length === whole.length || whole.length - length <= whole.length / 16 ? whole.subarray(0, length)
                                                                                : whole.slice(0, length);
    },
  };
}

// Runs "varuroru [-r] encid" over the input pieces, its standard output
// to write(view), each view a part of the module's memory that is good
// until write returns; and, watched, returns the bytes that were not
// UTF-8.
function convert(reverse, page, input, watch, write) {
  const exports = loaded();
  errors = [];
  escapes = watch;
  writeOutput = write;
  converting = true;
  let notUtf8 = 0;
  let exit = 0;
  try {
    for (const run of runsOf(reverse, input)) {
      pieces = run;
      piece = pieceAt = 0;
      carried = null;
      exit = exports.varuroru_convert(reverse ? 1 : 0, page.name, watch !== null ? 1 : 0);
      if (watch !== null) notUtf8 += exports.varuroru_not_utf8();
      if (exit !== 0) break;
    }
  } finally {
    converting = false;
    writeOutput = null;
    pieces = [];
    carried = null;
  }
  // Unreachable with a page of the registry and an input in memory: no
  // read fails and every write is taken.
  if (exit !== 0) throw new Error(`varuroru: ${new TextDecoder().decode(concat(errors)).trim()}`);
  return notUtf8;
}

// A whole input converted at once: { out, notUtf8 }.
function convertWhole(reverse, page, input, watch) {
  const output = gathering(outputSize(reverse, input));
  const notUtf8 = convert(reverse, page, input, watch, output.write);
  return { out: output.take(), notUtf8 };
}

// The escape as the conversion writes it: \u and four to six
// hexadecimal digits, in capitals.
function escapeOf(codePoint) {
  return `\\u${codePoint.toString(16).toUpperCase().padStart(4, '0')}`;
}

export function encode(input, encid) {
  const page = pageOf(encid);
  return convertWhole(false, page, [textOrBytes(input)], null).out;
}

// The report of a forward conversion, from the escapes it counted (in
// the order of each character's first escape).
function reportOf(counted, notUtf8) {
  const lacks = [...counted].map(([codePoint, count]) => ({ codePoint, escape: escapeOf(codePoint), count }));
  return { lacks, notUtf8 };
}

export function encodeWithReport(input, encid) {
  const page = pageOf(encid);
  const counted = new Map();
  const { out, notUtf8 } = convertWhole(false, page, [textOrBytes(input)], counted);
  return { bytes: out, report: reportOf(counted, notUtf8) };
}

export function decodeToBytes(bytes, encid) {
  const page = pageOf(encid);
  return convertWhole(true, page, [bytesOf(bytes, 'the input')], null).out;
}

export function decode(bytes, encid) {
  return new TextDecoder().decode(decodeToBytes(bytes, encid));
}

export function guess(bytes, options = {}) {
  const exports = loaded();
  bytesOf(bytes, 'the input');
  if (options === null || typeof options !== 'object') throw new TypeError('varuroru: the options must be an object');
  const complete = options.complete === undefined ? true : options.complete;
  if (typeof complete !== 'boolean') throw new TypeError('varuroru: options.complete must be a boolean');
  const read = bytes.subarray(0, guessReadLimit);
  const size = exports.varuroru_guess_piece_size();
  const buffer = exports.varuroru_guess_buffer();
  exports.varuroru_guess_start();
  for (let at = 0; at < read.length; at += size) {
    const part = read.subarray(at, at + size);
    memory(buffer, part.length).set(part);
    exports.varuroru_guess_feed(part.length);
  }
  exports.varuroru_guess_finish(complete && bytes.length <= guessReadLimit ? 1 : 0);
  const groups = [];
  for (let i = 0, count = exports.varuroru_guess_group_count(); i < count; ++i) {
    const set = exports.varuroru_guess_group_pages(i);
    const named = exports.varuroru_guess_group_named(i);
    const encids = [pages[named].encid];
    pages.forEach((page, index) => index !== named && set & (1 << index) && encids.push(page.encid));
    groups.push({ pages: encids, confidence: exports.varuroru_guess_group_permille(i) / 1000 });
  }
  return {
    word: cString(exports.varuroru_guess_word()),
    kind: cString(exports.varuroru_guess_kind()),
    groups,
    lowConfidence: exports.varuroru_guess_low_confidence() !== 0,
    binary: exports.varuroru_guess_binary() !== 0,
    partial: exports.varuroru_guess_partial() !== 0,
  };
}

export function codePages() {
  const exports = loaded();
  return pages.map(({ encid, description, name }) => {
    const at = exports.varuroru_table(name);
    const codePoints = Array.from(new Uint16Array(exports.memory.buffer, at, 128));
    return { encid, description, codePoints };
  });
}

// ---- Streams ----

// A stream's pending input: what it held back of the last conversion, then
// the pieces since, read as one.
function pendingOf(pieces) {
  const starts = [];
  let size = 0;
  for (const piece of pieces) {
    starts.push(size);
    size += piece.length;
  }
  // The piece that holds index i: the last that starts at or before it.
  function pieceOf(i) {
    let low = 0;
    let high = pieces.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (starts[middle] <= i) low = middle;
      else high = middle - 1;
    }
    return low;
  }
  return {
    size,
    at(i) {
      const index = pieceOf(i);
      return pieces[index][i - starts[index]];
    },
    // The pieces before index cut, and a copy of what follows it.
    split(cut) {
      if (cut === size) return { before: pieces, after: new Uint8Array(0) };
      const index = pieceOf(cut);
      const within = cut - starts[index];
      const before = [...pieces.slice(0, index), pieces[index].subarray(0, within)];
      const after = concat([pieces[index].subarray(within), ...pieces.slice(index + 1)]).slice();
      return { before, after };
    },
  };
}

// Forward: where the last UTF-8 sequence that the pending input cuts short
// begins, or its size. Any byte after a lead is taken as a continuation,
// so a sequence's start is found by reading forwards from a place no
// sequence can cross: the pending input's start, or a place with no lead
// in the three bytes before it that reaches it (found within a few bytes
// of the end in any text).
function forwardCut(pending) {
  let start = pending.size;
  while (start > 0 && crossed(pending, start)) --start;
  let at = start;
  while (at < pending.size) {
    const next = at + 1 + Math.max(followers[pending.at(at)], 0);
    if (next > pending.size) return at;
    at = next;
  }
  return pending.size;
}

// Whether a lead among the three bytes before place (those of them that
// pending holds) reaches it.
function crossed(pending, place) {
  const reaches = (from) => from >= 0 && followers[pending.at(from)] >= place - from;
  return reaches(place - 1) || reaches(place - 2) || reaches(place - 3);
}

// Reverse: where an escape begins that the pending input's end may still
// complete, or its size.
function reverseCut(pending) {
  const window = memory(wasm.varuroru_held_window(), wasm.varuroru_held_window_size());
  const size = Math.min(window.length, pending.size);
  for (let i = 0; i < size; ++i) window[i] = pending.at(pending.size - size + i);
  return pending.size - wasm.varuroru_escape_held(size);
}

function isHighSurrogate(unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}

// One conversion of an input that comes in pieces. push(input, write)
// converts the whole part of what is held and the input's pieces, and
// holds a copy of the rest (a sequence or an escape cut short), so that
// no piece is kept once it returns; end(input, write) converts what is
// held and the pieces as the input's end. Watched, notUtf8() counts the
// bytes that were not UTF-8.
function piecewise(reverse, page, watch) {
  const cut = reverse ? reverseCut : forwardCut;
  let held = new Uint8Array(0);
  let notUtf8 = 0;
  return {
    push(input, write) {
      const pending = pendingOf([held, ...input]);
      const { before, after } = pending.split(cut(pending));
      held = after;
      notUtf8 += convert(reverse, page, before, watch, write);
    },
    end(input, write) {
      const rest = [held, ...input];
      held = new Uint8Array(0);
      notUtf8 += convert(reverse, page, rest, watch, write);
    },
    notUtf8: () => notUtf8,
  };
}

// The bytes of an encoder's pieces, strings or UTF-8 bytes: piece(chunk)
// those of a chunk, piece(null, true) what is left at the end (a string
// piece's last high surrogate waits for its low one), as a list.
function encoderPieces() {
  let surrogate = '';
  return function piece(chunk, ending = false) {
    if (ending) {
      const rest = surrogate;
      surrogate = '';
      return rest === '' ? [] : [utf8.encode(rest)];
    }
    if (typeof chunk === 'string') {
      let text = surrogate + chunk;
      surrogate = '';
      if (text.length > 0 && isHighSurrogate(text.charCodeAt(text.length - 1))) {
        surrogate = text.slice(-1);
        text = text.slice(0, -1);
      }
      return [utf8.encode(text)];
    }
    bytesOf(chunk, 'a piece');
    if (surrogate === '') return [chunk];
    const before = utf8.encode(surrogate);
    surrogate = '';
    return [concat([before, chunk])];
  };
}

function decoderPieces() {
  return (chunk, ending = false) => (ending ? [] : [bytesOf(chunk, 'a piece')]);
}

// How much input a stream gathers before it converts: each conversion,
// and each piece of output, costs the same few microseconds whatever its
// size, which this makes small beside the bytes'.
const gathered = 1 << 20;

// A TransformStream of one conversion: the pieces are gathered (as they
// are: a piece must not change once written, as for every stream) up to
// gathered bytes, which are then converted, but for what they leave cut
// short; the end converts the rest as the end of the input. Given watch
// (a Map), a forward stream counts its escapes there and calls
// ended(notUtf8) once the end is converted.
function conversionStream(reverse, page, piecesOf, watch = null, ended = null) {
  const conversion = piecewise(reverse, page, watch);
  let pieces = [];
  let size = 0;
  function run(step, input, controller) {
    const output = gathering(outputSize(reverse, input));
    conversion[step](input, output.write);
    const out = output.take();
    if (out.length > 0) controller.enqueue(out);
  }
  return new TransformStream({
    transform(chunk, controller) {
      for (const bytes of piecesOf(chunk)) {
        if (bytes.length === 0) continue;
        pieces.push(bytes);
        size += bytes.length;
      }
      if (size < gathered) return;
      const input = pieces;
      pieces = [];
      size = 0;
      run('push', input, controller);
    },
    flush(controller) {
      run('end', [...pieces, ...piecesOf(null, true)], controller);
      if (ended !== null) ended(conversion.notUtf8());
    },
  });
}

export function encoder(encid) {
  const page = pageOf(encid);
  // The report, as encodeWithReport's, once the whole input is converted.
  const counted = new Map();
  let settle;
  const report = new Promise((resolve) => (settle = resolve));
  const stream = conversionStream(false, page, encoderPieces(), counted,
                                  (notUtf8) => settle(reportOf(counted, notUtf8)));
  Object.defineProperty(stream, 'report', { value: report, enumerable: true });
  return stream;
}

export function decoder(encid) {
  return conversionStream(true, pageOf(encid), decoderPieces());
}

// ---- Pushed conversions ----

// A conversion without a stream, for a caller that keeps its own buffers:
// each push converts at once, writing to write(view), and keeps nothing
// of its piece. The views are the module's memory, good until write
// returns; a write that calls varuroru throws.
function pushed(reverse, encid, write, piecesOf) {
  const page = pageOf(encid);
  if (typeof write !== 'function') throw new TypeError('varuroru: write must be a function');
  const counted = reverse ? null : new Map();
  const conversion = piecewise(reverse, page, counted);
  let open = true;
  const stillOpen = () => {
    if (!open) throw new Error('varuroru: the conversion has ended');
  };
  return {
    push(chunk) {
      stillOpen();
      const input = piecesOf(chunk).filter((bytes) => bytes.length > 0);
      if (input.length > 0) conversion.push(input, write);
    },
    end() {
      stillOpen();
      open = false;
      conversion.end(piecesOf(null, true), write);
      return counted === null ? undefined : reportOf(counted, conversion.notUtf8());
    },
  };
}

// Where an input may be split, for its two sides to be converted apart
// (in two workers, say) and put together: given bytes of the input that
// end at some place, the index in them of a place at which its two sides,
// converted apart, give the bytes of the whole, or -1 when these bytes
// show none. Forward, a place that no sequence crosses, known from the
// three bytes before it; backward, one that no escape can cross.
export function splitForEncoding(bytes) {
  loaded();
  const pending = pendingOf([bytesOf(bytes, 'the bytes')]);
  // Below 3, a byte before these bytes may reach the place.
  for (let place = pending.size; place >= 3; --place) if (!crossed(pending, place)) return place;
  return -1;
}

export function splitForDecoding(bytes) {
  loaded();
  const pending = pendingOf([bytesOf(bytes, 'the bytes')]);
  const place = reverseCut(pending);
  // What an escape cut short leaves before it must itself be whole.
  return place === 0 && pending.size > 0 ? -1 : place;
}

export function pushEncoder(encid, write) {
  return pushed(false, encid, write, encoderPieces());
}

export function pushDecoder(encid, write) {
  return pushed(true, encid, write, decoderPieces());
}
