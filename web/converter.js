// The way from a script to the WebAssembly module (platform/wasm/entry.cpp),
// shared by the page, its worker, the tests and the bench. The module is
// compiled once; each conversion gets a fresh instance of it, as each run
// of the programs is a process of its own; the tables, the registry and
// the guess can be had from any. Every function below takes createModule, a factory
// that loader() makes.
//
// An input is a function read(view) that fills the Uint8Array view from
// the input, wholly unless the input ends, and returns the count, or -1
// when the read failed. An output is a function write(view) that takes a
// chunk of bytes and returns whether it could; the view is the module's
// memory and must be copied to be kept.
(function (root) {
  'use strict';

  function concat(chunks) {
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

  // An input over bytes held in memory.
  function readerOver(bytes) {
    let position = 0;
    return (view) => {
      const count = Math.min(view.length, bytes.length - position);
      view.set(bytes.subarray(position, position + count));
      position += count;
      return count;
    };
  }

  // The factory of instances for the compiled WebAssembly module: each
  // call makes one over the calls given, in which any of the module
  // object's functions can be set (library.js), and resolves to it.
  function loader(createVaruroru, compiled) {
    return (calls) =>
      createVaruroru({
        ...calls,
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
          return {};
        },
      });
  }

  function instantiate(createModule, calls) {
    return createModule({
      openInput: () => calls.read !== undefined,
      readInput: calls.read,
      writeOutput: calls.writeOutput,
      escaped: calls.escaped || (() => {}),
    });
  }

  // Runs "varuroru [-r] encid input": standard output goes to write, and
  // the result is the exit code with what went to standard error. Given
  // escaped(codepoint), a forward conversion tells it of each character it
  // writes as an escape, in the order of the text, and the result holds
  // notUtf8, the count of bytes that could not start a UTF-8 sequence and
  // became '?'.
  async function convert(createModule, { reverse, encid, read, write, escaped }) {
    const errors = [];
    const module = await instantiate(createModule, {
      read,
      escaped,
      writeOutput: (stream, view) => {
        if (stream === 1) return write(view);
        errors.push(view.slice());
        return true;
      },
    });
    const watch = escaped !== undefined ? 1 : 0;
    const exit = module.ccall('varuroru_convert', 'number', ['number', 'string', 'number'], [reverse ? 1 : 0, encid, watch]);
    const result = { exit, errors: concat(errors) };
    if (watch) result.notUtf8 = module._varuroru_not_utf8();
    return result;
  }

  // convert over bytes in memory, with standard output collected.
  async function convertBytes(createModule, reverse, encid, bytes) {
    const chunks = [];
    const result = await convert(createModule, {
      reverse,
      encid,
      read: readerOver(bytes),
      write: (view) => {
        chunks.push(view.slice());
        return true;
      },
    });
    return { exit: result.exit, out: concat(chunks), errors: result.errors };
  }

  // The code pages, in the order of the list text: [{ encid, description }].
  function registry(module) {
    const pages = [];
    const count = module._varuroru_codepage_count();
    for (let i = 0; i < count; ++i)
      pages.push({
        encid: module.UTF8ToString(module._varuroru_encid(i)),
        description: module.UTF8ToString(module._varuroru_description(i)),
      });
    return pages;
  }

  // The table the conversions use for encid: 128 code points for the
  // bytes 128..255, or null for a word the registry lacks.
  function table(module, encid) {
    const at = module.ccall('varuroru_table', 'number', ['string'], [encid]);
    if (at === 0) return null;
    return new Uint16Array(module.HEAPU8.buffer, at, 128).slice();
  }

  // How many bytes of a file's start the guess reads: the rest changes
  // nothing.
  function guessReadLimit(module) {
    return module._varuroru_guess_read_limit();
  }

  // The module's guess of which code page bytes are text in, the bytes
  // the file's first guessReadLimit() (ended: they are the whole file):
  //   { kind: 'empty' | 'ascii' | 'utf8' | 'codePage' | 'unknown' |
  //     'foreign', lowConfidence, binary, partial, word: 'utf-8', the
  //     encid to read it with, 'unknown' or a foreign encoding's name,
  //     groups: [{ encids, permille }] }
  // the groups best first, each the pages that read the bytes alike, the
  // one to name for it first and the rest in the registry's order.
  function guess(module, bytes, ended) {
    const pages = registry(module);
    const piece = module._varuroru_guess_piece_size();
    const buffer = module._varuroru_guess_buffer();
    module._varuroru_guess_start();
    for (let at = 0; at < bytes.length; at += piece) {
      const part = bytes.subarray(at, at + piece);
      module.HEAPU8.set(part, buffer);
      module._varuroru_guess_feed(part.length);
    }
    module._varuroru_guess_finish(ended ? 1 : 0);
    const groups = [];
    for (let i = 0, count = module._varuroru_guess_group_count(); i < count; ++i) {
      const set = module._varuroru_guess_group_pages(i);
      const named = module._varuroru_guess_group_named(i);
      const encids = [pages[named].encid];
      pages.forEach((page, index) => index !== named && set & (1 << index) && encids.push(page.encid));
      groups.push({ encids, permille: module._varuroru_guess_group_permille(i) });
    }
    return {
      kind: module.UTF8ToString(module._varuroru_guess_kind()),
      lowConfidence: module._varuroru_guess_low_confidence() !== 0,
      binary: module._varuroru_guess_binary() !== 0,
      partial: module._varuroru_guess_partial() !== 0,
      word: module.UTF8ToString(module._varuroru_guess_word()),
      groups,
    };
  }

  const api = { loader, convert, convertBytes, registry, table, guessReadLimit, guess, readerOver, concat };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.varuroruConverter = api;
})(typeof self !== 'undefined' ? self : this);
