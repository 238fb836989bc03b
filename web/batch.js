// Several files at once: a row for each, with its name (and folders), its
// size, what it seems to be, the conversion its guess suggests (which the
// user may change per row, or leave the file out), and its state. One
// Convert for all of them, and one zip of the results, each under the
// name its single download has, in its folders.
'use strict';

self.varuroruPage.batch = (function (page) {
  const { $, state, element, sizeText } = page;

  // A row's state (data-state): 'ready', 'converting', 'done', 'failed',
  // or 'skipped' when it is left out.
  const stateWords = { ready: 'ready', converting: 'converting…', done: 'converted', failed: 'could not be read',
                       skipped: 'left out' };
  // The guess's word as a row says it.
  const seenWords = { empty: 'empty', ascii: 'ASCII', utf8: 'UTF-8', utf16: 'UTF-16', binary: 'not text',
                      unknown: 'unknown: none of the twelve' };
  let running = [];  // the entries of the run, in the order of its items

  function setState(entry, value) {
    entry.row.dataset.state = value;
    entry.stateCell.textContent = stateWords[value];
  }

  function select(label, options, value) {
    const made = element('select');
    made.setAttribute('aria-label', label);
    for (const [optionValue, text] of options) {
      const option = element('option', '', text);
      option.value = optionValue;
      made.append(option);
    }
    made.value = value;
    return made;
  }

  function row(entry) {
    const tr = element('tr');
    tr.dataset.name = entry.path;
    tr.dataset.state = 'ready';
    const name = element('th', 'batch-name', entry.path);
    name.scope = 'row';
    entry.seenCell = element('td', 'batch-seen', '…');
    entry.direction = select(`Conversion of ${entry.path}`, [['reverse', 'code page → UTF-8'], ['forward', 'UTF-8 → code page'],
                                                              ['skip', 'leave out']], 'forward');
    entry.encid = select(`Code page of ${entry.path}`, state.pages.map(({ encid }) => [encid, page.optionLabel(encid)]),
                         entry.defaultEncid);
    entry.direction.addEventListener('change', () => {
      entry.encid.disabled = entry.direction.value === 'skip';
      setState(entry, entry.direction.value === 'skip' ? 'skipped' : 'ready');
    });
    const conversion = element('td');
    const choices = element('div', 'batch-conversion');
    choices.append(entry.direction, entry.encid);
    conversion.append(choices);
    entry.stateCell = element('td', 'batch-state');
    tr.append(name, element('td', 'batch-size', sizeText(entry.file.size)), entry.seenCell, conversion, entry.stateCell);
    entry.row = tr;
    setState(entry, 'ready');
    return tr;
  }

  // Sets a row as its guess suggests: a code page's text from that page,
  // UTF-8, UTF-16 and ASCII into the code page chosen above, anything
  // else left out.
  function suggest(entry, seen) {
    entry.seen = seen;
    entry.row.dataset.guess = seen.word;
    entry.seenCell.textContent = seen.kind === 'codePage' ? `code page ${seen.encid}${seen.unsure ? ', unsure' : ''}`
      : seenWords[seen.kind] || seen.word;
    const skip = seen.warn || seen.kind === 'empty';
    entry.direction.value = skip ? 'skip' : seen.reverse ? 'reverse' : 'forward';
    if (seen.encid) entry.encid.value = seen.encid;
    entry.encid.disabled = skip;
    setState(entry, skip ? 'skipped' : 'ready');
  }

  // Shows the files, [{ file, path }], and guesses each, the page's code
  // page the one UTF-8 files go into.
  async function show(taken, encid) {
    const list = taken.map(({ file, path }) => ({ file, path, defaultEncid: encid }));
    state.batch = list;
    $('batch').replaceChildren(...list.map(row));
    $('batch-box').hidden = false;
    delete $('batch-box').dataset.ready;
    $('convert').disabled = true;
    // The files' starts are read a few dozen at a time, and the rows told
    // together: a change of the list a file at a time would have the
    // browser lay out the whole list again for each.
    const together = 128;
    for (let at = 0; at < list.length; at += together) {
      const part = list.slice(at, at + together);
      const found = await Promise.all(part.map((entry) => page.examine(entry.file)));
      if (state.batch !== list) return;
      part.forEach((entry, i) => tell(entry, found[i]));
    }
    $('batch-box').dataset.ready = 'true';
    $('convert').disabled = false;
  }

  // A row as what its file's start (examine() of shared.js) tells.
  function tell(entry, looked) {
    if (looked) {
      suggest(entry, looked.seen);
    } else {
      entry.row.dataset.guess = 'unreadable';
      entry.seenCell.textContent = 'could not be read';
      entry.direction.value = 'skip';
      entry.encid.disabled = true;
      setState(entry, 'failed');
    }
  }

  function clear() {
    state.batch = null;
    $('batch').replaceChildren();
    $('batch-box').hidden = true;
    delete $('batch-box').dataset.ready;
  }

  // The items of a run: each file not left out, under its result's name
  // in its folders; names that two results would share get a number.
  function items() {
    const names = new Set();
    running = state.batch.filter((entry) => entry.direction.value !== 'skip' && entry.row.dataset.state !== 'failed');
    return running.map((entry) => {
      const reverse = entry.direction.value === 'reverse';
      const encid = entry.encid.value;
      const slash = entry.path.lastIndexOf('/');
      const folder = entry.path.slice(0, slash + 1);
      let name = folder + page.resultName(entry.path.slice(slash + 1), reverse, encid);
      for (let n = 2; names.has(name.toLowerCase()); ++n) name = name.replace(/(\.[^./]*)?$/, (tail) => ` (${n})${tail}`);
      names.add(name.toLowerCase());
      entry.result = name;
      return { file: entry.file, name, reverse, encid, utf16: entry.seen ? entry.seen.utf16 : null };
    });
  }

  // The zip's name: the one folder every file came from, or a plain one.
  function zipName() {
    const tops = new Set(state.batch.map((entry) => (entry.path.includes('/') ? entry.path.split('/')[0] : '')));
    const [top] = tops;
    return tops.size === 1 && top ? `${top}.zip` : 'converted.zip';
  }

  function lock(locked) {
    if (!state.batch) return;
    for (const entry of state.batch) {
      entry.direction.disabled = locked;
      entry.encid.disabled = locked || entry.direction.value === 'skip';
    }
  }

  const started = (index) => setState(running[index], 'converting');
  const converted = (index, ok) => setState(running[index], ok ? 'done' : 'failed');
  function cancelled() {
    for (const entry of running) if (entry.row.dataset.state !== 'failed') setState(entry, 'ready');
  }

  // What the run made: the count converted, the paths that failed and
  // those left out.
  function finished() {
    const of = (value) => state.batch.filter((entry) => entry.row.dataset.state === value).map((entry) => entry.path);
    return { done: of('done').length, failed: of('failed'), leftOut: of('skipped') };
  }

  return { show, clear, items, zipName, lock, started, converted, cancelled, finished };
})(self.varuroruPage);
