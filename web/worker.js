// The page's worker: one job, off the page's thread, after which the page
// ends it. A File is read in slices, as the module's stream (self.varuroru,
// the npm package's) asks for them, and its output is gathered in pieces,
// so neither the input nor the result is ever held by the script as a
// whole.
//
// A job is { items, zip }: items [{ file, name, reverse, encid, utf16 }], utf16 the
// UTF-16 ('utf-16le', 'utf-16be') a file is read as, its text then
// converted as UTF-8, or null; zip whether the results go into one zip
// (under their names) instead of coming back each. It posts
//   { type: 'progress', done }            the bytes of all the items read
//   { type: 'started', index }            an item's conversion begins
//   { type: 'converted', index, readFailed, result, size, head, escapes, notUtf8 }
//                                          readFailed whether the file could
//                                          not be read whole (then nothing
//                                          is offered); result a Blob (none for a
//                                          zip), of size bytes; head the
//                                          result's first
//                                          bytes, an ArrayBuffer; for a
//                                          forward conversion escapes
//                                          [[codepoint, count]...], most
//                                          frequent first, and notUtf8 the
//                                          bytes that became '?'
//   { type: 'zipped', zip }               the zip, a Blob, after every item
//   { type: 'crashed', message }          the module itself failed
// The module's streams are its own; every call into it runs from start to
// end before it returns.
'use strict';

const headBytes = 4096;
// The file is read, and the result handed on, in pieces of this size:
// fewer, larger reads and Blobs cost the browser less per byte (a 64 MB
// file reads in half the time in 16 MB slices as in 4 MB ones).
const pieceSize = 16 << 20;

// What fails a file's stream when the file can't be read.
class Unreadable extends Error {}

// The file as a stream of slices, each read when the conversion asks for
// more (so that only a slice is held at a time) and handed on a
// conversion's worth at a time (the module converts what it is given at
// once, and progress(bytes) is told after each). A slice that can't be
// read whole (the file changed or went since it was picked) fails the
// stream.
const conversionSize = 1 << 20;
function fileSlices(file, progress) {
  const reader = new FileReaderSync();
  let position = 0;      // in the file, of the slice's end
  let slice = new Uint8Array(0);
  let at = 0;            // in the slice, of what is not handed on yet
  return new ReadableStream({
    pull(controller) {
      if (at === slice.length) {
        if (position === file.size) {
          controller.close();
          return;
        }
        const end = Math.min(file.size, position + pieceSize);
        try {
          slice = new Uint8Array(reader.readAsArrayBuffer(file.slice(position, end)));
        } catch {
          slice = null;
        }
        if (slice === null || slice.length !== end - position) {
          controller.error(new Unreadable('the file could not be read whole'));
          return;
        }
        position = end;
        at = 0;
      }
      const part = slice.subarray(at, at + conversionSize);
      at += part.length;
      progress(position - slice.length + at);
      controller.enqueue(part);
    },
  }, { highWaterMark: 0 });
}

// Where a result goes, gathered into pieces: hand(bytes, last) takes each
// full piece (a Uint8Array that is the sink's no more) and the last. The
// first piece is as large as the input (a small file's result is most
// likely one piece no larger), the others pieceSize.
function pieceSink(inputSize, hand) {
  let piece = new Uint8Array(Math.min(pieceSize, Math.max(1 << 16, inputSize)));
  let used = 0;
  return {
    write(view) {
      for (let at = 0; at < view.length;) {
        const taken = Math.min(view.length - at, piece.length - used);
        piece.set(view.subarray(at, at + taken), used);
        used += taken;
        at += taken;
        if (used === piece.length) {
          hand(piece, false);
          piece = new Uint8Array(pieceSize);
          used = 0;
        }
      }
    },
    end() {
      hand(piece.subarray(0, used), true);
    },
  };
}

// Converts one item through the module's streams, its output to
// write(bytes): { readFailed } and, forward, { escapes, notUtf8 }, escapes
// [[codepoint, count]...] most frequent first. A UTF-16 file is read as
// its text (TextDecoderStream drops the byte order mark and reads a lone
// surrogate as U+FFFD), which the encoder takes as UTF-8.
async function convertItem(item, progress, write) {
  const stream = item.reverse ? varuroru.decoder(item.encid) : varuroru.encoder(item.encid);
  let input = fileSlices(item.file, progress);
  if (item.utf16 && !item.reverse) input = input.pipeThrough(new TextDecoderStream(item.utf16));
  const reader = input.pipeThrough(stream).getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      write(value);
    }
  } catch (error) {
    if (error instanceof Unreadable) return { readFailed: true };
    throw error;
  }
  if (item.reverse) return { readFailed: false };
  const { lacks, notUtf8 } = await stream.report;
  const escapes = lacks.map(({ codePoint, count }) => [codePoint, count]).sort((a, b) => b[1] - a[1] || a[0] - b[0]);
  return { readFailed: false, escapes, notUtf8 };
}

// Hands a Blob to push(bytes, last) a slice at a time.
function pushBlob(blob, push) {
  const reader = new FileReaderSync();
  const slice = 1 << 20;
  if (blob.size === 0) push(new Uint8Array(0), true);
  for (let at = 0; at < blob.size; at += slice)
    push(new Uint8Array(reader.readAsArrayBuffer(blob.slice(at, at + slice))), at + slice >= blob.size);
}

async function runJob({ items, zip }) {
  await varuroru.ready();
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
  for (let index = 0; index < items.length; ++index) {
    const item = items[index];
    self.postMessage({ type: 'started', index });
    // The result, as Blob parts: made here, a piece at a time, they keep
    // the renderer's memory flat (buffers handed to the page for it to
    // make them piled up there, 1 GB of them for a 1 GB file).
    // A result of one piece goes into the zip as it is.
    const parts = [];
    let size = 0;
    let whole = null;
    const sink = pieceSink(item.file.size, (bytes, last) => {
      size += bytes.length;
      if (zip && last && parts.length === 0) whole = bytes;
      else if (bytes.length > 0) parts.push(new Blob([bytes]));
    });
    let head = new Uint8Array(0);
    const done = await convertItem(item, (read) => self.postMessage({ type: 'progress', done: before + read }),
      (view) => {
        if (head.length < headBytes) {
          const more = new Uint8Array(Math.min(headBytes, head.length + view.length));
          more.set(head);
          more.set(view.subarray(0, more.length - head.length), head.length);
          head = more;
        }
        sink.write(view);
      });
    sink.end();
    before += item.file.size;
    // A result is offered, and zipped, only whole.
    const result = zip ? null : new Blob(parts, { type: 'application/octet-stream' });
    if (zip && !done.readFailed) {
      // A small file's deflate needs little memory, and setting up the
      // default (more than the file) would cost more than compressing it.
      const entry = new fflate.ZipDeflate(item.name, { level: 6, mem: size < (1 << 16) ? 0 : 8,
                                                       mtime: item.file.lastModified || Date.now() });
      archive.add(entry);
      if (whole) entry.push(whole, true);
      else pushBlob(new Blob(parts), (bytes, last) => entry.push(bytes, last));
    }
    const buffer = head.slice().buffer;
    self.postMessage({ type: 'converted', index, ...done, result, size, head: buffer }, [buffer]);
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
