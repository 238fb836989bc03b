// The readings of one file: its first lines read in each code page, a
// row for each group of pages that read the file alike, the likeliest
// first; the best three groups shown, the rest behind "Show all twelve".
// Picking a row asks for the conversion from its code page. A UTF-8 or
// UTF-16 file, an empty one, one that is no text, gets no rows: no code
// page reads it.
'use strict';

self.varuroruPage.preview = (function (page) {
  const { $, state, element } = page;

  // How many bytes of the file the rows read, how many lines of them they
  // show, and how many groups are shown before "Show all twelve".
  const previewBytes = 4096;
  const previewLines = 5;
  const shownGroups = 3;

  let onChoose = () => {};

  // The text as a row shows it: control characters as their visible
  // pictures (U+2400 on), a CR before LF dropped, at most previewLines,
  // without the line feed of the last.
  function visibleLines(text, lines = previewLines) {
    return text.replace(/\n$/, '').split('\n').slice(0, lines)
      .map((line) => line.replace(/\r$/, '').replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g,
        (c) => String.fromCharCode(c === '\u007f' ? 0x2421 : 0x2400 + c.charCodeAt(0))))
      .join('\n');
  }

  // encids: the group's pages, the one it is named by first; best: the
  // group the guess finds likeliest.
  function row(encids, text, { best, unsure, all }) {
    const [encid] = encids;
    const made = element('label', 'preview-row');
    made.dataset.encid = encid;
    made.dataset.encids = encids.join(' ');
    const choice = element('input');
    choice.type = 'radio';
    choice.name = 'preview-choice';
    choice.value = encid;
    choice.disabled = state.run !== null;
    choice.addEventListener('change', () => onChoose(encid));
    const name = element('span', 'preview-encid', all ? 'all' : encids.join(' · '));
    const reading = element('span', 'preview-reading');
    if (best || (encids.length > 1 && !all)) {
      const note = element('span', 'preview-note');
      if (best) note.append(element('strong', 'preview-best', unsure ? 'most likely, unsure' : 'most likely'));
      if (best && encids.length > 1) note.append(' · ');
      if (encids.length > 1) note.append(`reads alike: ${encids.join(', ')}`);
      reading.append(note);
    }
    reading.append(element('span', 'preview-text', visibleLines(text)));
    made.append(choice, name, reading);
    return made;
  }

  function clear() {
    $('preview').replaceChildren($('preview').querySelector('legend'));
    $('preview-panel').hidden = true;
    $('preview-all').hidden = true;
    delete $('preview').dataset.shows;
  }

  // The rows of the file whose start is bytes, as seen (shared.js) tells
  // it. Resolves when they are shown, or when another file was picked
  // meanwhile.
  async function show(file, bytes, seen, guess) {
    clear();
    // What is no text reads as noise in every page.
    if (['empty', 'utf8', 'utf16', 'binary'].includes(seen.kind)) return;
    // A group per row; pages the ranking leaves out, a row each.
    const groups = guess.groups.map((group) => group.encids);
    for (const { encid } of state.pages)
      if (!groups.some((encids) => encids.includes(encid))) groups.push([encid]);
    const decoder = new TextDecoder();
    const start = bytes.subarray(0, previewBytes);
    const rows = [];
    for (const encids of groups) {
      const converted = await page.converter.convertBytes(state.createModule, true, encids[0], start);
      if (state.file !== file) return;
      rows.push(row(encids, decoder.decode(converted.out),
                    { best: encids[0] === seen.encid, unsure: guess.lowConfidence, all: encids.length === state.pages.length }));
    }
    rows.forEach((made, i) => made.toggleAttribute('data-more', i >= shownGroups));
    if (seen.encid) rows[0].toggleAttribute('data-best', true);
    $('preview').replaceChildren($('preview').querySelector('legend'), ...rows);
    if (seen.encid) rows[0].querySelector('input').checked = true;
    const more = rows.length > shownGroups;
    $('preview-all').hidden = !more;
    $('preview-all').setAttribute('aria-expanded', 'false');
    $('preview-all').textContent = 'Show all twelve';
    $('preview').classList.remove('all');
    $('preview-panel').hidden = false;
    $('preview').dataset.shows = file.name;
  }

  $('preview-all').addEventListener('click', () => {
    const all = $('preview').classList.toggle('all');
    $('preview-all').setAttribute('aria-expanded', String(all));
    $('preview-all').textContent = all ? 'Show the likeliest three' : 'Show all twelve';
  });

  // No row can be picked while a conversion runs: the run keeps the
  // choices it started with.
  function lock(locked) {
    for (const choice of $('preview').querySelectorAll('input')) choice.disabled = locked;
  }

  // chosen(handler): handler(encid) when a row is picked.
  return { show, clear, lock, visibleLines, chosen: (handler) => (onChoose = handler) };
})(self.varuroruPage);
