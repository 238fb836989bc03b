// What the page's panels (convert.js, preview.js, map.js) share: the
// page's state, held here and nowhere else, and the small helpers each of
// them shows things with. page.js fills the state and starts the panels.
'use strict';

self.varuroruPage = (function () {
  const $ = (id) => document.getElementById(id);

  const state = {
    // The module, compiled once for the page and for every worker, and
    // the factory of its instances (converter.js).
    compiled: null,
    createModule: null,
    module: null,      // an instance for the tables and the registry
    pages: [],         // the registry: [{ encid, description }]
    workerUrl: null,   // the worker's script, as a blob: URL
    file: null,        // the picked File, or null
    guess: null,       // the module's guess of what the file is (converter.js), once made
    run: null,         // the conversion under way, or null
    // Past this size a browser may refuse to save a download, a private
    // window above all, which holds every Blob in memory.
    downloadLimit: 2 ** 31,
  };

  // Characters that a map cell or the list of escapes can't show as
  // themselves.
  const invisibleLabels = new Map([
    [0x00a0, 'NBSP'],
    [0x00ad, 'SHY'],
  ]);

  function hex(value, digits) {
    return value.toString(16).toUpperCase().padStart(digits, '0');
  }

  function codepointName(codepoint) {
    return 'U+' + hex(codepoint, 4);
  }

  // The look of a code point: its label, its character, or null for a
  // value no text can hold (a surrogate, or above U+10FFFF), which the
  // reader still returns for malformed input.
  function glyph(codepoint) {
    if (invisibleLabels.has(codepoint)) return invisibleLabels.get(codepoint);
    if (codepoint > 0x10ffff || (codepoint >= 0xd800 && codepoint <= 0xdfff)) return null;
    return String.fromCodePoint(codepoint);
  }

  function sizeText(bytes) {
    if (bytes < 1000) return bytes === 1 ? '1 byte' : `${bytes} bytes`;
    if (bytes < 1e6) return `${(bytes / 1e3).toFixed(1)} kB`;
    if (bytes < 1e9) return `${(bytes / 1e6).toFixed(1)} MB`;
    return `${(bytes / 1e9).toFixed(2)} GB`;
  }

  function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  // One status at a time: a message, or an error.
  function say(text) {
    $('error').textContent = '';
    $('message').textContent = text;
  }

  function fail(text) {
    $('message').textContent = '';
    $('error').textContent = text;
  }

  return { $, state, converter: self.varuroruConverter, invisibleLabels, hex, codepointName, glyph, sizeText, element, say, fail };
})();
