// What the page's parts (convert.js, batch.js, preview.js, map.js) share:
// the page's state, held here and nowhere else, the words the page says a
// code page and a guess with, and the small helpers each of them shows
// things with. page.js fills the state and starts the parts.
'use strict';

self.varuroruPage = (function () {
  const $ = (id) => document.getElementById(id);

  const state = {
    // The registry, from the module (self.varuroru, the npm package's
    // own): [{ encid, description, codePoints }].
    pages: [],
    workerUrl: null,   // the worker's script, as a blob: URL
    spareWorkers: [],  // workers started before their jobs, compiling the module meanwhile
    file: null,        // the one picked File, or null
    guess: null,       // what the one file seems to be (seen() below), once known
    batch: null,       // several files: [{ file, path, seen, row }], or null
    run: null,         // the conversion under way, or null
    // Past this size a browser may refuse to save a download, a private
    // window above all, which holds every Blob in memory.
    downloadLimit: 2 ** 31,
  };

  // Each code page in plain words: what its text is (the guess's sentence)
  // and the label of the choice.
  const pageWords = {
    437: ['English', 'US English, DOS'],
    775: ['Baltic', 'Baltic, DOS'],
    808: ['Russian', 'Russian, DOS, with €'],
    850: ['Western European', 'Western, DOS'],
    852: ['Central European', 'Central Europe, DOS'],
    857: ['Turkish', 'Turkish, DOS'],
    858: ['Western European', 'Western, DOS, with €'],
    866: ['Russian', 'Russian, DOS'],
    1250: ['Central European', 'Central Europe, Windows'],
    1252: ['Western European', 'Western, Windows'],
    kam: ['Czech or Slovak', 'Czech, Slovak: Kamenický'],
    maz: ['Polish', 'Polish: Mazovia'],
  };
  const optionLabel = (encid) => `${encid} · ${pageWords[encid] ? pageWords[encid][1] : encid}`;
  const textOf = (encid) => (pageWords[encid] ? pageWords[encid][0] + ' text' : 'Text');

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

  // The escape a forward conversion writes for a character the code page
  // lacks: the whole code point, in four to six digits.
  function escapeText(codepoint) {
    return '\\u' + hex(codepoint, 4);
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

  // The download's name: the input's, with the result's encoding before
  // its extension (brief.txt into 852 gives brief.852.txt, back to UTF-8
  // brief.utf8.txt). An extension or a tag before it that names an
  // encoding (LETTER.852, brief.852.txt, notes.UTF-8.txt) says what the
  // file was, so the new encoding takes its place, with .txt. A .tar
  // before the extension (archive.tar.gz) stays with it.
  function resultName(name, reverse, encid) {
    const tags = new Set(['utf8', 'utf-8', 'utf16', 'utf-16', ...state.pages.map((p) => p.encid.toLowerCase())]);
    const isTag = (word) => tags.has(word.toLowerCase());
    const dot = name.lastIndexOf('.');
    let stem = dot > 0 ? name.slice(0, dot) : name;
    let extension = dot > 0 ? name.slice(dot) : '.txt';
    if (isTag(extension.slice(1))) extension = '.txt';
    if (/\.tar$/i.test(stem) && stem.length > 4) {
      extension = stem.slice(-4) + extension;
      stem = stem.slice(0, -4);
    }
    const inner = stem.lastIndexOf('.');
    if (inner > 0 && isTag(stem.slice(inner + 1))) stem = stem.slice(0, inner);
    return `${stem}.${reverse ? 'utf8' : encid}${extension}`;
  }

  // The byte order mark of UTF-16 at the bytes' start: its name, or null.
  function utf16Mark(bytes) {
    if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
    if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
    return null;
  }

  // A group's confidence in thousandths, as the module reckons it.
  const permille = (group) => Math.round(group.confidence * 1000);
  const percent = (group) => `${Math.round(permille(group) / 10)}%`;

  // What a file seems to be, from the module's guess of its start, in the
  // words the page says it with:
  //   { kind, word, encid, reverse, utf16, warn, sentence, detail }
  // kind one of 'empty', 'ascii', 'utf8', 'codePage', 'utf16', 'binary',
  // 'unknown', 'foreign'; encid the code page to read it from (codePage)
  // or null; reverse the direction it suggests, null for none; utf16 the
  // UTF-16 it is read as; warn whether converting it needs a second word
  // from the user, as it would most likely damage it.
  function seen(guess, bytes) {
    const word = guess ? guess.word : '';
    const mark = utf16Mark(bytes);
    const base = { word, encid: null, reverse: null, utf16: null, warn: false, detail: '' };
    if (bytes.length === 0) return { ...base, kind: 'empty', word: 'empty', sentence: 'The file is empty.' };
    if (mark || word === 'utf-16le' || word === 'utf-16be') {
      const utf16 = mark || word;
      return { ...base, kind: 'utf16', word: utf16, utf16, reverse: false,
        sentence: `UTF-16 text (${utf16 === 'utf-16le' ? 'little-endian' : 'big-endian'}), as Notepad saves ` +
          '"Unicode": choose the code page to convert it into.',
        detail: 'It is read as UTF-16 and converted like the same text in UTF-8.' };
    }
    if (guess.binary)
      return { ...base, kind: 'binary', warn: true,
        sentence: 'This file does not look like text: it holds NUL bytes or other control characters, as ' +
          'programs, pictures and word processors\' files do.',
        detail: 'Converting it would most likely damage it.' };
    if (word === 'unknown' || guess.kind === 'unknown')
      return { ...base, kind: 'unknown', word: 'unknown', warn: true,
        sentence: 'None of the twelve code pages reads this file as text.',
        detail: 'It may be in another encoding: if you know which, convert it to UTF-8 with iconv (for example ' +
          '"iconv -f windows-1251 -t utf-8"). Converting it here would most likely damage it.' };
    if (guess.kind === 'utf8')
      return { ...base, kind: 'utf8', reverse: false, sentence: 'UTF-8: choose the code page to convert into.' };
    if (guess.kind === 'ascii')
      return { ...base, kind: 'ascii', sentence: 'Plain ASCII: it reads the same in every code page and in UTF-8, ' +
        'so either direction gives the same text.',
        // The guess reads the first megabyte alone: past it, anything.
        detail: guess.partial ? 'That holds as far as the guess read, the first megabyte: the rest may differ.' : '' };
    if (guess.kind === 'codePage' && guess.groups.length > 0) {
      const [first, second] = guess.groups;
      const encid = first.pages[0];
      let detail = `Most likely code page ${encid} (${percent(first)})`;
      if (first.pages.length > 1)
        detail += `; ${first.pages.slice(1).join(', ')} ${first.pages.length === 2 ? 'reads' : 'read'} this file alike`;
      // A next page below 0.5% is no contender.
      detail += second && permille(second) >= 5 ? `. Next: ${second.pages[0]} (${percent(second)}).` : '.';
      if (guess.lowConfidence) detail += ' The guess is unsure: check the readings below.';
      return { ...base, kind: 'codePage', encid, reverse: true, detail, unsure: guess.lowConfidence,
        sentence: `${textOf(encid)} in code page ${encid}${guess.lowConfidence ? ', perhaps' : ''}.` };
    }
    // Any other word is the name of an encoding none of the twelve is.
    return { ...base, kind: 'foreign', warn: true,
      sentence: `This file seems to be in ${word}, which is none of the twelve code pages.`,
      detail: `Convert it to UTF-8 with iconv first ("iconv -f ${word} -t utf-8"); the result can then be ` +
        'converted here into a code page.' };
  }

  // Reads the file's start, as much as the guess reads, and tells what it
  // seems to be: { bytes, guess, seen }, or null when it can't be read.
  async function examine(file) {
    const limit = self.varuroru.guessReadLimit;
    let bytes;
    try {
      bytes = new Uint8Array(await file.slice(0, limit).arrayBuffer());
    } catch {
      return null;
    }
    // The guess knows whether the bytes are the whole file: a sequence cut
    // at the end of what it read may go on past it.
    const guess = bytes.length === 0 ? null : self.varuroru.guess(bytes, { complete: file.size <= limit });
    return { bytes, guess, seen: seen(guess, bytes) };
  }

  // The code points of the code page's bytes 0x80..0xFF.
  const codePointsOf = (encid) => state.pages.find((entry) => entry.encid === encid).codePoints;

  return { $, state, codePointsOf, invisibleLabels, hex, codepointName, escapeText, glyph,
           sizeText, element, say, fail, optionLabel, resultName, utf16Mark, seen, examine };
})();
