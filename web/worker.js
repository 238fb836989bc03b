// The page's worker: one job, off the page's thread, after which the page
// ends it. A File is read in slices, as the conversion's input buffer
// asks for them, and standard output goes back in pieces, so neither the
// input nor the result is ever held by the script as a whole.
//
// A job is { items, zip, compiled }: compiled the WebAssembly module the
// page compiled; items [{ file, name, reverse, encid, utf16 }], utf16 the
// UTF-16 ('utf-16le', 'utf-16be') a file is read as, its text then
// converted as UTF-8, or null; zip whether the results go into one zip
// (under their names) instead of coming back each. It posts
//   { type: 'progress', done }            the bytes of all the items read
//   { type: 'started', index }            an item's conversion begins
//   { type: 'converted', index, exit, errors, result, size, head, escapes, notUtf8 }
//                                          errors the bytes of standard
//                                          error; result a Blob (none for a
//                                          zip), of size bytes; head the
//                                          result's first
//                                          bytes, an ArrayBuffer; for a
//                                          forward conversion escapes
//                                          [[codepoint, count]...], most
//                                          frequent first, and notUtf8 the
//                                          bytes that became '?'
//   { type: 'zipped', zip }               the zip, a Blob, after every item
//   { type: 'crashed', message }          the module itself failed
'use strict';

const headBytes = 4096;
// The file is read, and the result handed on, in pieces of this size:
// fewer, larger reads and Blobs cost the browser less per byte (a 64 MB
// file reads in half the time in 16 MB slices as in 4 MB ones).
const pieceSize = 16 << 20;

// Reads the file from its start, a slice at a time, into the module's own
// input buffer; a slice that can't be read (the file changed or went since
// it was picked) fails the read.
function fileReader(file, progress) {
  const reader = new FileReaderSync();
  let position = 0;
  let held = new Uint8Array(0);  // read from the file, not yet taken
  return (view) => {
    let count = 0;
    while (count < view.length) {
      if (held.length === 0) {
        if (position === file.size) break;
        const end = Math.min(file.size, position + pieceSize);
        try {
          held = new Uint8Array(reader.readAsArrayBuffer(file.slice(position, end)));
        } catch (error) {
          return -1;
        }
        if (held.length !== end - position) return -1;
        position = end;
      }
      const taken = Math.min(held.length, view.length - count);
      view.set(held.subarray(0, taken), count);
      held = held.subarray(taken);
      count += taken;
    }
    progress(position - held.length);
    return count;
  };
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
      return true;
    },
    end() {
      hand(piece.subarray(0, used), true);
    },
  };
}

// The same over a UTF-16 file: its text, as UTF-8. The byte order mark
// goes (TextDecoder drops it); a lone surrogate reads as U+FFFD.
function utf16Reader(file, label, progress) {
  const reader = new FileReaderSync();
  const decoder = new TextDecoder(label);
  const encoder = new TextEncoder();
  const slice = 1 << 20;
  let position = 0;
  let pending = new Uint8Array(0);
  let ended = false;
  return (view) => {
    let count = 0;
    for (;;) {
      const taken = Math.min(pending.length, view.length - count);
      view.set(pending.subarray(0, taken), count);
      pending = pending.subarray(taken);
      count += taken;
      if (count === view.length || ended) return count;
      const end = Math.min(file.size, position + slice);
      let bytes;
      try {
        bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(position, end)));
      } catch (error) {
        return -1;
      }
      if (bytes.length !== end - position) return -1;
      position = end;
      ended = position === file.size;
      pending = encoder.encode(decoder.decode(bytes, { stream: !ended }));
      progress(position);
    }
  };
}

// Converts one item; its output goes to write(view).
async function convertItem(item, compiled, progress, write) {
  const counts = new Map();
  const read = item.utf16 && !item.reverse ? utf16Reader(item.file, item.utf16, progress) : fileReader(item.file, progress);
  const { exit, errors, notUtf8 } = await varuroruConverter.convert(varuroruConverter.loader(createVaruroru, compiled), {
    reverse: item.reverse,
    encid: item.encid,
    read,
    write,
    escaped: item.reverse ? undefined : (codepoint) => counts.set(codepoint, (counts.get(codepoint) || 0) + 1),
  });
  const escapes = [...counts].sort((a, b) => b[1] - a[1] || a[0] - b[0]);
  return { exit, errors, notUtf8, escapes };
}

// Hands a Blob to push(bytes, last) a slice at a time.
function pushBlob(blob, push) {
  const reader = new FileReaderSync();
  const slice = 1 << 20;
  if (blob.size === 0) push(new Uint8Array(0), true);
  for (let at = 0; at < blob.size; at += slice)
    push(new Uint8Array(reader.readAsArrayBuffer(blob.slice(at, at + slice))), at + slice >= blob.size);
}

async function runJob({ items, zip, compiled }) {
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
    const done = await convertItem(item, compiled, (read) => self.postMessage({ type: 'progress', done: before + read }),
      (view) => {
        if (head.length < headBytes) {
          const more = new Uint8Array(Math.min(headBytes, head.length + view.length));
          more.set(head);
          more.set(view.subarray(0, more.length - head.length), head.length);
          head = more;
        }
        return sink.write(view);
      });
    sink.end();
    before += item.file.size;
    // A result is offered, and zipped, only whole.
    const result = zip ? null : new Blob(parts, { type: 'application/octet-stream' });
    if (zip && done.exit === 0) {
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
