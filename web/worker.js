// The page's worker: one job on the picked File, off the page's thread,
// after which the page ends it. The File is read in slices, as the
// conversion's input buffer asks for them, and standard output goes back
// as Blob parts, so neither the input nor the result is ever held by the
// script as a whole.
//
// A job is { file, reverse, encid, compiled }, compiled the WebAssembly
// module the page compiled. It posts
//   { type: 'progress', done }            after each slice read
//   { type: 'converted', exit, errors, result, escapes, notUtf8 }
//                                          errors the bytes of standard
//                                          error, result a Blob; for a
//                                          forward conversion escapes
//                                          [[codepoint, count]...], most
//                                          frequent first, and notUtf8 the
//                                          bytes that became '?'
//   { type: 'crashed', message }          the module itself failed
'use strict';

// Reads the file from its start, a slice at a time, into the module's own
// input buffer; a slice that can't be read (the file changed or went since
// it was picked) fails the read. Each slice comes as a binary string, not
// an ArrayBuffer: a string lives on the script's heap, whose collector
// frees it as fast as slices come, where ArrayBuffers of 4 MB a slice pile
// up outside it (reading 1 GB grew the page's process by 500 MB, now by
// 70 MB whatever the size), at the price of a copy a byte at a time.
function fileReader(file, progress) {
  const reader = new FileReaderSync();
  let position = 0;
  return (view) => {
    let count = 0;
    while (count < view.length && position < file.size) {
      const end = Math.min(file.size, position + view.length - count);
      let bytes;
      try {
        bytes = reader.readAsBinaryString(file.slice(position, end));
      } catch (error) {
        return -1;
      }
      if (bytes.length !== end - position) return -1;
      const target = view.subarray(count, count + bytes.length);
      for (let i = 0, n = bytes.length; i < n; ++i) target[i] = bytes.charCodeAt(i);
      count += bytes.length;
      position = end;
    }
    if (progress) progress(position);
    return count;
  };
}

async function convertJob({ file, reverse, encid, compiled }) {
  const parts = [];
  const counts = new Map();
  const { exit, errors, notUtf8 } = await varuroruConverter.convert(varuroruConverter.loader(createVaruroru, compiled), {
    reverse,
    encid,
    read: fileReader(file, (done) => self.postMessage({ type: 'progress', done })),
    write: (view) => {
      parts.push(new Blob([view]));
      return true;
    },
    escaped: reverse ? undefined : (codepoint) => counts.set(codepoint, (counts.get(codepoint) || 0) + 1),
  });
  const result = new Blob(parts, { type: 'application/octet-stream' });
  const escapes = [...counts].sort((a, b) => b[1] - a[1] || a[0] - b[0]);
  self.postMessage({ type: 'converted', exit, errors, result, escapes, notUtf8 });
}

self.onmessage = async (event) => {
  try {
    await convertJob(event.data);
  } catch (error) {
    self.postMessage({ type: 'crashed', message: String(error && error.message ? error.message : error) });
  }
};
