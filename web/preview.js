// The preview panel: the module's guess of what the file is, and the first
// lines of the file read in each code page, a row each, the likeliest
// first; picking a row asks for the reverse conversion from that code
// page. A UTF-8 file gets no rows: no code page reads it, and the forward
// conversion is what it is for.
'use strict';

self.varuroruPage.preview = (function (page) {
  const { $, state, element } = page;

  // How many bytes of the file the preview reads, and how many lines of
  // them it shows.
  const previewBytes = 4096;
  const previewLines = 5;

  let onChoose = () => {};
  let onGuess = () => {};

  // The text as a row shows it: control characters as their visible
  // pictures (U+2400 on), a CR before LF dropped, at most previewLines,
  // without the line feed of the last.
  function visibleLines(text) {
    const lines = text.replace(/\n$/, '').split('\n').slice(0, previewLines);
    return lines
      .map((line) => line.replace(/\r$/, '').replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g,
        (c) => String.fromCharCode(c === '\u007f' ? 0x2421 : 0x2400 + c.charCodeAt(0))))
      .join('\n');
  }

  function showText(text) {
    $('preview').replaceChildren($('preview').querySelector('legend'), element('p', '', text));
  }

  // The rows in the order of ranking, a list of encids, with the row of
  // best marked (data-best); rows the ranking leaves out follow in the
  // registry's order.
  function arrange(rows, ranking, best) {
    const place = (row) => {
      const at = ranking.indexOf(row.dataset.encid);
      return at < 0 ? ranking.length + rows.indexOf(row) : at;
    };
    for (const row of rows) row.toggleAttribute('data-best', row.dataset.encid === best);
    return [...rows].sort((a, b) => place(a) - place(b));
  }

  // best: the row the guess finds likeliest, unsure: that guess doubtful;
  // alike: the pages that read the file as this one does, or null.
  function row(encid, description, text, { best, unsure, alike }) {
    const made = element('label', 'preview-row');
    made.dataset.encid = encid;
    const choice = element('input');
    choice.type = 'radio';
    choice.name = 'preview-choice';
    choice.value = encid;
    choice.disabled = state.run !== null;
    choice.addEventListener('change', () => onChoose(encid));
    const name = element('span', 'preview-encid', encid);
    name.title = description;
    const reading = element('span', 'preview-reading');
    if (best || alike) {
      const note = element('span', 'preview-note');
      if (best) note.append(element('strong', 'preview-best', unsure ? 'most likely, unsure' : 'most likely'));
      if (best && alike) note.append(' · ');
      if (alike) note.append(`reads alike: ${alike.join(', ')}`);
      reading.append(note);
      if (alike) made.dataset.alike = alike.join(' ');
    }
    reading.append(element('span', 'preview-text', visibleLines(text)));
    made.append(choice, name, reading);
    return made;
  }

  const percent = (permille) => `${Math.round(permille / 10)}%`;
  const listed = (encids) => encids.length === 1 ? encids[0]
    : `${encids.slice(0, -1).join(', ')} and ${encids[encids.length - 1]}`;

  // What the panel says of the guess, and which row it marks best: none
  // for a file that is no code page's text, or that every page reads
  // alike.
  function described(guess) {
    if (guess.binary)
      return { best: null, text: 'This file does not look like text in any code page: it holds NUL bytes or ' +
        'other control characters, as programs, pictures and word processors\' files do. Its first lines are ' +
        'shown below in each code page all the same.' };
    if (guess.kind === 'utf8')
      return { best: null, text: 'This file is UTF-8 already, not a code page\'s text, so it needs no reading ' +
        'in one. It can be converted into a code page: the direction above is set to UTF-8 → code page; ' +
        'choose the code page and convert.' };
    if (guess.kind === 'ascii')
      return { best: null, text: 'This file is plain ASCII: every code page reads it alike, and so does UTF-8. ' +
        'It reads the same whichever row is picked.' };
    const [first, second] = guess.groups;
    const best = first.encids[0];
    let text = `Most likely code page ${best} (${percent(first.permille)})`;
    if (first.encids.length > 1)
      text += `; ${listed(first.encids.slice(1))} ${first.encids.length === 2 ? 'reads' : 'read'} this file alike`;
    // A next page below 1% is no contender.
    text += second && second.permille >= 5 ? `. Next: ${second.encids[0]} (${percent(second.permille)}).` : '.';
    if (guess.lowConfidence) text += ' The guess is unsure: check the rows below.';
    return { best, text: text + ` Its row is picked: the file will be converted from ${best} to UTF-8.` };
  }

  function showGuess(text) {
    const note = $('preview-guess');
    note.textContent = text;
    note.hidden = text === '';
  }

  // Resolves to false when the file can't be read. A file picked while
  // its preview is made leaves it unfinished: the newer one shows.
  async function show() {
    const fieldset = $('preview');
    const shown = state.file;
    state.guess = null;
    delete fieldset.dataset.guess;
    showGuess('');
    if (!shown) {
      showText('Pick a file to see it here.');
      delete fieldset.dataset.shows;
      return true;
    }
    // The guess reads the file's start alone; the rows, less of it.
    const limit = page.converter.guessReadLimit(state.module);
    let bytes;
    try {
      bytes = new Uint8Array(await shown.slice(0, limit).arrayBuffer());
    } catch (error) {
      if (state.file !== shown) return true;
      showText('The file could not be read, so it can not be shown here.');
      fieldset.dataset.shows = shown.name;
      return false;
    }
    if (state.file !== shown) return true;
    if (bytes.length === 0) {
      showText('The file is empty.');
      fieldset.dataset.shows = shown.name;
      return true;
    }
    const guess = page.converter.guess(state.module, bytes, shown.size <= limit);
    const { best, text } = described(guess);
    const kind = guess.binary ? 'binary' : guess.kind;
    if (kind === 'utf8') {
      showText('No code page reads a UTF-8 file right, so none is offered here.');
    } else {
      const alike = new Map();
      const order = [];
      // Every page of a group of several is marked as reading the file
      // as the others do; a file that every page reads alike is said so
      // once, above.
      for (const group of guess.groups) {
        order.push(...group.encids);
        if (group.encids.length > 1 && kind === 'codePage')
          for (const encid of group.encids) alike.set(encid, group.encids);
      }
      const rows = [];
      const decoder = new TextDecoder();
      const start = bytes.subarray(0, previewBytes);
      for (const { encid, description } of state.pages) {
        const converted = await page.converter.convertBytes(state.createModule, true, encid, start);
        if (state.file !== shown) return true;
        rows.push(row(encid, description, decoder.decode(converted.out),
                      { best: encid === best, unsure: guess.lowConfidence, alike: alike.get(encid) || null }));
      }
      fieldset.replaceChildren(fieldset.querySelector('legend'), ...arrange(rows, order, best));
      if (best) fieldset.querySelector(`[data-best] input`).checked = true;
    }
    state.guess = guess;
    fieldset.dataset.guess = kind;
    showGuess(text);
    if (best) onGuess(true, best);
    else if (kind === 'utf8') onGuess(false, null);
    fieldset.dataset.shows = shown.name;
    return true;
  }

  // No row can be picked while a conversion runs: the run keeps the
  // choices it started with.
  function lock(locked) {
    for (const choice of $('preview').querySelectorAll('input')) choice.disabled = locked;
  }

  // chosen(handler): handler(encid) when a row is picked; guessed(handler):
  // handler(reverse, encid) for the conversion the guess suggests, encid
  // null to keep the code page chosen.
  return { show, lock, chosen: (handler) => (onChoose = handler), guessed: (handler) => (onGuess = handler) };
})(self.varuroruPage);
