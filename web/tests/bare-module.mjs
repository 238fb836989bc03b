// The npm package's WebAssembly module bare, without the package's script:
// an instance whose calls into the script are the ones given, for what
// that script never does (a read or a write that fails, an input that
// can't be opened) and for the memory the module keeps to.
//   open() whether there is an input; read(view) the count read into the
//   Uint8Array view, or -1; write(stream, view) whether it took the bytes
//   (stream 1 standard output, 2 standard error).
export async function bareModule(compiled, { open = () => true, read, write }) {
  let memory = null;
  const instance = await WebAssembly.instantiate(compiled, { env: {
    varuroru_open_input: () => (open() ? 1 : 0),
    varuroru_read: (at, size) => read(new Uint8Array(memory.buffer, at, size)),
    varuroru_write: (stream, at, size) => (write(stream, new Uint8Array(memory.buffer, at, size)) ? 1 : 0),
    varuroru_escaped: () => {},
  } });
  const exports = instance.exports;
  memory = exports.memory;
  exports._initialize();
  return exports;
}

// Runs "varuroru [-r] encid" in the instance (watched: counting what it
// escapes and what is not UTF-8): the exit code.
export function convertIn(exports, reverse, encid, watch = false) {
  for (let i = 0, count = exports.varuroru_codepage_count(); i < count; ++i) {
    const name = exports.varuroru_encid(i);
    const bytes = new Uint8Array(exports.memory.buffer, name);
    if (new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0))) === encid)
      return exports.varuroru_convert(reverse ? 1 : 0, name, watch ? 1 : 0);
  }
  throw new RangeError(`no code page ${encid}`);
}

// An input over bytes held in memory.
export function readerOver(bytes) {
  let position = 0;
  return (view) => {
    const count = Math.min(view.length, bytes.length - position);
    view.set(bytes.subarray(position, position + count));
    position += count;
    return count;
  };
}
