// The preview panel: the first lines of the file read in each code page,
// a row each, in an order a ranking can give (the registry's by default);
// picking a row asks for the reverse conversion from that code page.
'use strict';

self.varuroruPage.preview = (function (page) {
  const { $, state, element } = page;

  // How many bytes of the file the preview reads, and how many lines of
  // them it shows.
  const previewBytes = 4096;
  const previewLines = 5;

  let onChoose = () => {};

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

  function row(encid, description, text) {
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
    made.append(choice, name, element('span', 'preview-text', visibleLines(text)));
    return made;
  }

  // Resolves to false when the file can't be read. A file picked while
  // its preview is made leaves it unfinished: the newer one shows.
  async function show() {
    const fieldset = $('preview');
    const shown = state.file;
    if (!shown) {
      showText('Pick a file to see it here.');
      delete fieldset.dataset.shows;
      return true;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await shown.slice(0, previewBytes).arrayBuffer());
    } catch (error) {
      if (state.file !== shown) return true;
      showText('The file could not be read, so it can not be shown here.');
      fieldset.dataset.shows = shown.name;
      return false;
    }
    if (bytes.length === 0) {
      showText('The file is empty.');
      fieldset.dataset.shows = shown.name;
      return true;
    }
    const rows = [];
    const decoder = new TextDecoder();
    for (const { encid, description } of state.pages) {
      const converted = await page.converter.convertBytes(state.createModule, true, encid, bytes);
      if (state.file !== shown) return true;
      rows.push(row(encid, description, decoder.decode(converted.out)));
    }
    fieldset.replaceChildren(fieldset.querySelector('legend'), ...arrange(rows, [], null));
    fieldset.dataset.shows = shown.name;
    return true;
  }

  // No row can be picked while a conversion runs: the run keeps the
  // choices it started with.
  function lock(locked) {
    for (const choice of $('preview').querySelectorAll('input')) choice.disabled = locked;
  }

  return { show, lock, chosen: (handler) => (onChoose = handler) };
})(self.varuroruPage);
