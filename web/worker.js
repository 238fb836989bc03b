// The page's worker: one job, off the page's thread, after which the page
// ends it. The page starts it before it has a job for it, so that the
// module is compiled by the time one comes. A File is read into two
// buffers in turn, each pushed into the module's conversion while the
// other is read into, and the output gathered into a buffer, handed on
// each time it is full: the script never holds the input or the result as
// a whole, and makes no buffer per piece (fresh memory costs a browser
// more than the conversion does).
//
// A job is { items, zip }: items [{ file, name, reverse, encid, utf16 }], utf16 the
// UTF-16 ('utf-16le', 'utf-16be') a file is read as, its text then
// converted as UTF-8, or null; zip whether the results go into one zip
// (under their names) instead of coming back each. It posts
//   { type: 'progress', done }            the bytes of all the items read
//   { type: 'started', index }            an item's conversion begins
//   { type: 'converted', index, readFailed, tooLarge, result, size, head, escapes, notUtf8 }
//                                          readFailed whether the file could
//                                          not be read whole, tooLarge
//                                          whether the browser could not
//                                          hold the result (either way
//                                          nothing is offered); result a Blob (none for a
//                                          zip), of size bytes; head the
//                                          result's first
//                                          bytes, an ArrayBuffer; for a
//                                          forward conversion escapes
//                                          [[codepoint, count]...], most
//                                          frequent first, and notUtf8 the
//                                          bytes that became '?'
//   { type: 'held', index, tooLarge, result }
//                                          after a single result, once the
//                                          browser holds all of it: result
//                                          the same result made again (it
//                                          had dropped a piece), or null;
//                                          tooLarge whether it could not
//                                          hold it after all
//   { type: 'zipped', zip }               the zip, a Blob, after every item
//   { type: 'crashed', message }          the module itself failed
'use strict';

const headBytes = 4096;
// The result is handed on in Blobs of this size: each Blob costs the
// browser the same whatever its size, and more than its bytes below a few
// MB; and each is held in the worker's memory until the browser has taken
// it (8 and 16 MB measure no faster, and take more of it).
const pieceSize = 4 << 20;
// The pieces not yet known to be held that a conversion goes on beside:
// waiting for each at once would make the worker wait for the browser.
// (Two measure no faster than one, and take more memory.)
const piecesOpen = 1;

// Compiling begins as the worker starts; a failure is told by the job.
const ready = varuroru.ready();
ready.catch(() => {});

// What fails a file's reading when the file can't be read whole.
class Unreadable extends Error {}
const unreadable = () => new Unreadable('the file could not be read whole');

// The file is read in turn into two buffers of this size, kept from item
// to item, the one converting while the other is read into: a browser
// takes longer to give fresh memory than to convert it. A MiB stays in
// the processor's caches while it converts (2 and 4 MiB measure slower).
const readSize = 1 << 20;
const readBuffers = [new ArrayBuffer(readSize), new ArrayBuffer(readSize)];

// The stream being read, held while it is. Chromium collects a stream that
// nothing but its own pending read refers to, and the read then never
// answers.
let streamRead = null;

// Fills readBuffers[which] from reader, and gives the bytes read into it:
// shorter than the buffer only at the file's end, empty after it. A read
// takes the buffer and gives it back in its answer, so the buffer is put
// back once it has.
async function fill(reader, which) {
  let view = new Uint8Array(readBuffers[which].byteLength === 0 ? new ArrayBuffer(readSize) : readBuffers[which]);
  let filled = 0;
  while (filled < view.length) {
    let result;
    try {
      result = await reader.read(view.subarray(filled));
    } catch {
      throw unreadable();
    }
    if (!result.value) break;
    view = new Uint8Array(result.value.buffer);
    if (result.done) break;
    filled += result.value.length;
  }
  readBuffers[which] = view.buffer;
  return view.subarray(0, filled);
}

// Pushes the file's bytes into the conversion, a buffer at a time (the
// next filled while one converts); progress(bytes) is told after each,
// and settle() awaited.
// Throws Unreadable when the file can't be read whole (it changed or went
// since it was picked).
async function pushBytes(file, conversion, progress, settle) {
  streamRead = file.stream();
  const reader = streamRead.getReader({ mode: 'byob' });
  try {
    let which = 0;
    let reading = fill(reader, which);
    let read = 0;
    for (;;) {
      const bytes = await reading;
      if (bytes.length === 0) break;
      which ^= 1;
      reading = fill(reader, which);
      read += bytes.length;
      progress(read);
      conversion.push(bytes);
      await settle();
    }
    if (read !== file.size) throw unreadable();
  } finally {
    streamRead = null;
  }
}

// Pushes a UTF-16 file's text into the conversion, as strings
// (TextDecoderStream drops the byte order mark and reads a lone surrogate
// as U+FFFD); progress(bytes) tells how far the file is read, and
// settle() is awaited after each piece.
async function pushText(file, label, conversion, progress, settle) {
  let read = 0;
  const counted = new TransformStream({
    transform(chunk, controller) {
      read += chunk.length;
      controller.enqueue(chunk);
    },
  });
  const reader = file.stream().pipeThrough(counted).pipeThrough(new TextDecoderStream(label)).getReader();
  for (;;) {
    let result;
    try {
      result = await reader.read();
    } catch {
      throw unreadable();
    }
    if (result.done) break;
    conversion.push(result.value);
    progress(read);
    await settle();
  }
  if (read !== file.size) throw unreadable();
}

// How long a Blob the browser dropped is waited for and made again before
// the result is given up as more than the browser can hold, and the wait
// between tries (ms).
const holdTimeout = 20000;
const holdRetry = 100;

// What fails a result the browser can't hold.
class TooLarge extends Error {}

// A Blob of bytes that the browser holds. A browser given Blobs faster
// than it stores them drops some (a result of some hundred MB made at
// full speed is then broken, and its download fails), and a read of a
// dropped one fails: it is made again after a wait, which also paces the
// conversion to the browser.
async function held(blob, bytes) {
  for (let waited = 0; ; waited += holdRetry) {
    try {
      await blob.slice(0, 1).arrayBuffer();
      return blob;
    } catch {}
    if (waited >= holdTimeout) throw new TooLarge('the browser could not hold the result');
    await new Promise((resolve) => setTimeout(resolve, holdRetry));
    blob = new Blob([bytes]);
  }
}

// Where the results go: buffers as large as the largest result yet, up to
// pieceSize, each full one kept as a Blob (which copies it); one is kept
// with its Blob until the browser is known to hold that (settle()), the
// next written meanwhile. begin(inputSize) starts a result; write(view)
// takes its bytes; blobs() gives the Blobs of its full pieces, settled,
// and last() the rest, a view of a buffer.
function resultSink() {
  const free = [];
  let piece = new Uint8Array(0);
  let used = 0;
  let blobs = [];
  let unsettled = [];
  return {
    begin(inputSize) {
      const wanted = Math.min(pieceSize, Math.max(1 << 16, inputSize));
      if (piece.length < wanted) {
        piece = new Uint8Array(wanted);
        free.length = 0;
      }
      used = 0;
      blobs = [];
    },
    write(view) {
      for (let at = 0; at < view.length;) {
        const taken = Math.min(view.length - at, piece.length - used);
        piece.set(view.subarray(at, at + taken), used);
        used += taken;
        at += taken;
        if (used === piece.length) {
          const blob = new Blob([piece]);
          blobs.push(blob);
          const holding = held(blob, piece);
          holding.catch(() => {});  // told when settled
          unsettled.push({ index: blobs.length - 1, bytes: piece, holding });
          piece = free.pop() || new Uint8Array(piece.length);
          used = 0;
        }
      }
    },
    async settle(open = 0) {
      while (unsettled.length > open) {
        const { index, bytes, holding } = unsettled.shift();
        blobs[index] = await holding;
        free.push(bytes);
      }
    },
    blobs: () => blobs,
    last() {
      return piece.subarray(0, used);
    },
  };
}

// Converts one item, its output to write(view), settle() awaited after
// each piece: { readFailed, tooLarge } and, forward, { escapes, notUtf8 },
// escapes [[codepoint, count]...] most frequent first.
async function convertItem(item, progress, write, settle) {
  const conversion = item.reverse ? varuroru.pushDecoder(item.encid, write) : varuroru.pushEncoder(item.encid, write);
  try {
    if (item.utf16 && !item.reverse) await pushText(item.file, item.utf16, conversion, progress, settle);
    else await pushBytes(item.file, conversion, progress, settle);
  } catch (error) {
    if (error instanceof Unreadable) return { readFailed: true, tooLarge: false };
    if (error instanceof TooLarge) return { readFailed: false, tooLarge: true };
    throw error;
  }
  const report = conversion.end();
  if (item.reverse) return { readFailed: false, tooLarge: false };
  const escapes = report.lacks.map(({ codePoint, count }) => [codePoint, count]).sort((a, b) => b[1] - a[1] || a[0] - b[0]);
  return { readFailed: false, tooLarge: false, escapes, notUtf8: report.notUtf8 };
}

// Hands a Blob to push(bytes) a slice at a time.
function pushBlob(blob, push) {
  const reader = new FileReaderSync();
  const slice = 1 << 20;
  for (let at = 0; at < blob.size; at += slice) push(new Uint8Array(reader.readAsArrayBuffer(blob.slice(at, at + slice))));
}

async function runJob({ items, zip }) {
  await ready;
  let before = 0;
  let zipParts = null;
  let archive = null;
  if (zip) {
    zipParts = [];
    archive = new fflate.Zip((error, chunk) => {
      if (error) throw error;
      zipParts.push(new Blob([chunk]));
    });
  }
  const sink = resultSink();
  for (let index = 0; index < items.length; ++index) {
    const item = items[index];
    self.postMessage({ type: 'started', index });
    sink.begin(item.file.size);
    const head = new Uint8Array(headBytes);
    let headSize = 0;
    let size = 0;
    let done = await convertItem(item, (read) => self.postMessage({ type: 'progress', done: before + read }),
      (view) => {
        if (headSize < headBytes) {
          const taken = Math.min(headBytes - headSize, view.length);
          head.set(view.subarray(0, taken), headSize);
          headSize += taken;
        }
        size += view.length;
        sink.write(view);
      }, () => sink.settle(piecesOpen));
    before += item.file.size;
    // A result is offered, and zipped, only whole. A Blob, and the zip's
    // deflate, copy what they are given at once. A zip's entry is read
    // back from its pieces, so they must be held first; a single result
    // is offered at once, the browser still storing its last pieces, and
    // made again once held if it dropped any (then told as 'held').
    const type = 'application/octet-stream';
    let result = null;
    let given = null;
    if (zip && !done.readFailed && !done.tooLarge) {
      try {
        await sink.settle();
      } catch (error) {
        if (!(error instanceof TooLarge)) throw error;
        done = { readFailed: false, tooLarge: true };
      }
    }
    const blobs = sink.blobs();
    const last = sink.last();
    if (done.readFailed || done.tooLarge) {
      // Nothing of it goes anywhere.
    } else if (!zip) {
      given = [...blobs, new Blob([last])];
      result = new Blob(given, { type });
    } else {
      // A small file's deflate needs little memory, and setting up the
      // default (more than the file) would cost more than compressing it.
      const entry = new fflate.ZipDeflate(item.name, { level: 6, mem: size < (1 << 16) ? 0 : 8,
                                                       mtime: item.file.lastModified || Date.now() });
      archive.add(entry);
      if (blobs.length > 0) pushBlob(new Blob(blobs), (bytes) => entry.push(bytes, false));
      entry.push(last, true);
    }
    const buffer = head.slice(0, headSize).buffer;
    self.postMessage({ type: 'converted', index, ...done, result, size, head: buffer }, [buffer]);
    if (given) {
      try {
        await sink.settle();
        const pieces = [...sink.blobs(), await held(given[given.length - 1], last)];
        const remade = pieces.some((piece, at) => piece !== given[at]);
        self.postMessage({ type: 'held', index, tooLarge: false, result: remade ? new Blob(pieces, { type }) : null });
      } catch (error) {
        if (!(error instanceof TooLarge)) throw error;
        self.postMessage({ type: 'held', index, tooLarge: true, result: null });
      }
    }
  }
  if (zip) {
    archive.end();
    self.postMessage({ type: 'zipped', zip: new Blob(zipParts, { type: 'application/zip' }) });
  }
}

self.onmessage = async (event) => {
  try {
    await runJob(event.data);
  } catch (error) {
    self.postMessage({ type: 'crashed', message: String(error && error.message ? error.message : error) });
  }
};
