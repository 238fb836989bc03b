// The conversion: the files taken in (picked, a folder picked, dropped),
// one file told and converted by itself, several as a list (batch.js);
// the run in a worker, and what comes back: the download with the
// result's first lines, and after a conversion into a code page what
// became escapes and which bytes were not UTF-8.
'use strict';

self.varuroruPage.convert = (function (page) {
  const { $, state, codepointName, escapeText, glyph, sizeText, element, say, fail } = page;
  const { preview, batch } = page;

  let resultUrl = null;
  // The run whose result is offered, while the browser may still drop a
  // piece of it (its workers then make it again).
  let shownRun = null;
  // Whether the one file's conversion waits for a second click, as the
  // file seems to be no text it can convert.
  let confirming = false;
  const changed = { running: () => {} };
  // The workers kept started, as many as a run takes at most.
  const spareCount = 2;

  function clearResult() {
    shownRun = null;
    if (resultUrl) URL.revokeObjectURL(resultUrl);
    resultUrl = null;
    const link = $('download');
    link.removeAttribute('href');
    link.removeAttribute('download');
    link.removeAttribute('title');
    $('result').hidden = true;
    $('result-warning').textContent = '';
    $('result-left-out').textContent = '';
    $('result-preview').textContent = '';
    $('lacks').hidden = true;
    $('lacks-list').replaceChildren();
    $('lacks-bytes').textContent = '';
    $('convert').classList.remove('done');
    say('');
  }

  const hasFiles = () => state.file !== null || (state.batch !== null && batch.items().length > 0);

  // The choices stay as the run started with them until it ends.
  function setRunning(running) {
    const hadFocus = document.activeElement;
    for (const id of ['direction', 'encid', 'file', 'folder']) $(id).disabled = running;
    $('convert').disabled = running || !hasFiles();
    $('cancel').disabled = !running;
    $('progress-row').hidden = !running;
    batch.lock(running);
    changed.running(running);
    // A button that disables itself would drop the focus to the page.
    if (running && hadFocus === $('convert')) $('cancel').focus();
    if (!running && hadFocus === $('cancel')) $('convert').focus();
  }

  // Ends the run; its workers too, unless they are left to tell when the
  // browser holds the result (they end then).
  function endRun(ending = true) {
    if (ending) for (const worker of state.run.workers) worker.terminate();
    state.run = null;
    // After the page has shown how the run ended.
    setTimeout(() => {
      while (state.spareWorkers.length < spareCount) state.spareWorkers.push(new Worker(state.workerUrl));
    }, 0);
    setRunning(false);
  }

  function cancel() {
    if (!state.run) return;
    const several = state.run.zip;
    endRun();
    clearResult();
    if (several) batch.cancelled();
    say(several ? 'Cancelled: no zip was made.' : 'Cancelled: nothing was converted.');
    $('convert').focus();
  }

  // The one way a run ends when its worker fails, whether the module
  // threw (the worker says so) or the worker itself died.
  function crashed(current, reason) {
    if (state.run !== current) return;
    endRun();
    clearResult();
    if (current.zip) batch.cancelled();
    fail(`The converter stopped unexpectedly (${reason}). Nothing was converted.`);
    $('convert').focus();
  }

  // ---- The files ----

  // The set marks: which of the two choices the guess made.
  function markSet(direction, encid) {
    $('direction-set').hidden = !direction;
    $('encid-set').hidden = !encid;
    $('direction').classList.toggle('set', direction);
    $('encid').classList.toggle('set', encid);
  }

  function showSeen(seen) {
    $('guess-sentence').textContent = seen.sentence;
    $('guess-detail').textContent = seen.detail;
    $('chosen').dataset.kind = seen.kind;
    $('chosen').dataset.guess = seen.word;
    $('chosen').classList.toggle('warn', seen.warn);
  }

  // One file: told, its readings shown, the conversion its guess
  // suggests set.
  async function takeOne(file) {
    state.file = file;
    state.guess = null;
    confirming = false;
    $('convert').textContent = 'Convert';
    const chosen = $('chosen');
    delete chosen.dataset.shows;
    delete chosen.dataset.guess;
    delete chosen.dataset.kind;
    chosen.classList.remove('warn');
    chosen.hidden = false;
    $('file-info').textContent = `${file.name}, ${sizeText(file.size)}`;
    $('file-info').title = file.name;
    $('guess-sentence').textContent = 'Reading the file…';
    $('guess-detail').textContent = '';
    $('controls').hidden = false;
    markSet(false, false);
    $('convert').disabled = false;
    const looked = await page.examine(file);
    if (state.file !== file) return;
    if (!looked) {
      $('guess-sentence').textContent = '';
      fail('The file could not be read. Pick it again, or pick another one.');
      chosen.dataset.shows = file.name;
      return;
    }
    const { seen } = looked;
    state.guess = seen;
    showSeen(seen);
    if (!state.run) {
      if (seen.reverse !== null) $('direction').value = seen.reverse ? 'reverse' : 'forward';
      if (seen.encid) $('encid').value = seen.encid;
      markSet(seen.reverse !== null, seen.encid !== null);
    }
    await preview.show(file, looked.bytes, seen, looked.guess);
    if (state.file !== file) return;
    chosen.dataset.shows = file.name;
  }

  // What was picked or dropped: [{ file, path }], path the name with its
  // folders; folder whether it came as a folder, which is a list even of
  // one file.
  async function take(taken, folder) {
    if (state.run) endRun();
    clearResult();
    $('file').value = '';
    $('folder').value = '';
    if (taken.length === 0) {
      if (folder) fail('The folder holds no files.');
      return;
    }
    if (taken.length === 1 && !folder) {
      state.batch = null;
      batch.clear();
      await takeOne(taken[0].file);
      return;
    }
    state.file = null;
    state.guess = null;
    $('chosen').hidden = true;
    $('controls').hidden = true;
    preview.clear();
    $('convert').textContent = `Convert ${taken.length === 1 ? 'the file' : taken.length === 2 ? 'both files' : `all ${taken.length} files`}`;
    $('convert').disabled = false;
    await batch.show(taken, $('encid').value);
  }

  // A picked file is read when it is converted: picking the same one
  // again (changed since) must tell the page, so the inputs are emptied
  // once their files are taken.
  $('file').addEventListener('change', () => take([...$('file').files].map((file) => ({ file, path: file.name })), false));
  $('folder').addEventListener('change', () =>
    take([...$('folder').files].map((file) => ({ file, path: file.webkitRelativePath || file.name })), true));

  // The files under a dropped folder's entry, each with its path.
  async function walk(entry, into) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject)).catch(() => null);
      if (file) into.push({ file, path: entry.fullPath.replace(/^\//, '') || file.name });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const entries = await new Promise((resolve, reject) => reader.readEntries(resolve, reject)).catch(() => []);
      if (entries.length === 0) return;
      for (const inner of entries) await walk(inner, into);
    }
  }

  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', async (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if ($('file').disabled) return;
    const items = [...(event.dataTransfer.items || [])].filter((item) => item.kind === 'file');
    const files = [...event.dataTransfer.files];
    // The entries must be asked for before the handler's first wait.
    const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    const taken = [];
    let folder = false;
    for (let i = 0; i < files.length; ++i) {
      if (entries[i] && entries[i].isDirectory) {
        folder = true;
        await walk(entries[i], taken);
      } else {
        taken.push({ file: files[i], path: files[i].name });
      }
    }
    take(taken, folder);
  });

  $('direction').addEventListener('change', () => {
    clearResult();
    markSet(false, !$('encid-set').hidden);
  });
  $('encid').addEventListener('change', () => {
    clearResult();
    markSet(!$('direction-set').hidden, false);
  });

  // Sets the conversion a reading's row asks for.
  function choose(encid) {
    $('direction').value = 'reverse';
    $('encid').value = encid;
    clearResult();
    markSet(false, false);
    say(`The file will be converted from code page ${encid} to UTF-8.`);
  }

  // ---- What came back ----

  function showLacks(encid, escapes, notUtf8) {
    const summary = $('lacks-summary');
    const list = $('lacks-list');
    const total = escapes.reduce((sum, [, count]) => sum + count, 0);
    const kinds = escapes.length;
    if (kinds === 0) {
      summary.textContent = notUtf8 === 0
        ? `Code page ${encid} holds every character of the file: nothing became an escape.`
        : 'No character of the file became an escape.';
    } else {
      summary.textContent = total === 1
        ? `Code page ${encid} lacks one character of the file, which became an escape (\\uXXXX):`
        : `Code page ${encid} lacks ${kinds === 1 ? 'one character' : `${kinds} characters`} of the file: ` +
          `${total} became escapes (\\uXXXX), the most frequent first:`;
      const shown = 50;
      for (const [codepoint, count] of escapes.slice(0, shown)) {
        const item = element('li');
        item.dataset.codepoint = codepointName(codepoint);
        item.title = codepointName(codepoint);
        const look = glyph(codepoint);
        // A value no character has is shown as the escape it became alone.
        if (look !== null) item.append(element('span', 'char', look), ' ');
        item.append(element('code', 'escape', escapeText(codepoint)), ` × ${count}`);
        list.append(item);
      }
      if (kinds > shown) list.append(element('li', 'more', `and ${kinds - shown} more`));
    }
    if (notUtf8 > 0)
      $('lacks-bytes').textContent = `${notUtf8 === 1 ? '1 byte' : `${notUtf8} bytes`} of the file ` +
        `${notUtf8 === 1 ? 'was' : 'were'} not UTF-8 and became ?. If the file is in a code page already, ` +
        'convert it from that code page to UTF-8 instead.';
    $('lacks').hidden = false;
  }

  // The result's first lines as the result reads: a code page's bytes in
  // that code page (its escapes as they are written), UTF-8 as UTF-8.
  function headText(head, reverse, encid) {
    if (reverse) return new TextDecoder().decode(head, { stream: true });
    const table = page.codePointsOf(encid);
    let text = '';
    for (const byte of head) text += String.fromCharCode(byte < 128 ? byte : table[byte - 128]);
    return text;
  }

  function offer(blob, name) {
    resultUrl = URL.createObjectURL(blob);
    const link = $('download');
    link.href = resultUrl;
    link.download = name;
    link.title = name;
    link.textContent = `Download ${name} (${sizeText(blob.size)})`;
    if (blob.size > state.downloadLimit)
      $('result-warning').textContent = `At ${sizeText(blob.size)} the result may be more than this ` +
        'browser lets a page download, in a private window above all: if the download fails, convert the file ' +
        'with the program instead.';
    $('result').hidden = false;
    $('convert').classList.add('done');
  }

  function converted(current, result) {
    endRun(result.readFailed || result.tooLarge);
    if (result.readFailed) {
      // Nothing half-converted is offered.
      fail('The file could not be read: it may have been changed, moved or deleted since it was picked. ' +
           'Nothing was converted. Pick the file again and convert it once more.');
      $('convert').focus();
      return;
    }
    if (result.tooLarge) {
      tooLarge();
      return;
    }
    const [item] = current.items;
    offer(result.result, item.name);
    shownRun = current;
    const lines = preview.visibleLines(headText(new Uint8Array(result.head), item.reverse, item.encid), 8);
    $('result-preview-box').hidden = lines === '';
    $('result-preview').textContent = lines;
    say(item.file.size === 0
      ? 'The file is empty, and so is the result.'
      : `Converted ${item.file.name} ${item.reverse ? `from code page ${item.encid} to UTF-8`
        : `${item.utf16 ? `from ${item.utf16 === 'utf-16le' ? 'UTF-16 (little-endian)' : 'UTF-16 (big-endian)'}, read as UTF-16,`
          : 'from UTF-8'} to code page ${item.encid}`}.`);
    if (!item.reverse) showLacks(item.encid, result.escapes, result.notUtf8);
    $('download').focus();
  }

  // The browser holds every part of a single result, as the parts' workers
  // tell, each [{ tooLarge, result }] (result the part made again, or
  // null): a result made again is offered in place of the first, one the
  // browser could not hold is withdrawn.
  function held(current, parts, heldParts) {
    for (const worker of current.workers) worker.terminate();
    if (shownRun !== current) return;
    if (heldParts.some((part) => part.tooLarge)) {
      clearResult();
      tooLarge();
    } else if (heldParts.some((part) => part.result)) {
      const remade = joined(parts.map((part, index) => ({ ...part, result: heldParts[index].result || part.result })));
      URL.revokeObjectURL(resultUrl);
      offer(remade.result, current.items[0].name);
    }
  }

  function tooLarge() {
    fail('The result is more than this browser can hold, so nothing is offered. Convert the file with the program ' +
         'instead, or split it into smaller files.');
    $('convert').focus();
  }

  function zipped(current, zip) {
    endRun();
    $('result-preview-box').hidden = true;
    const { done, failed, leftOut } = batch.finished();
    if (done === 0) {
      fail('None of the files could be converted, so there is no zip.');
    } else {
      offer(zip, batch.zipName());
      say(`Converted ${done === 1 ? 'one file' : `${done} files`} into one zip.`);
    }
    const notes = [];
    if (failed.length > 0)
      notes.push(`${failed.length === 1 ? 'One file' : `${failed.length} files`} could not be read (changed, moved or ` +
                 `deleted since they were picked) and ${failed.length === 1 ? 'is' : 'are'} not in the zip: ` +
                 `${failed.join(', ')}.`);
    if (leftOut.length > 0)
      notes.push(`Left out, as set in the list: ${leftOut.join(', ')}.`);
    $('result-left-out').textContent = notes.join(' ');
    if (done > 0) $('download').focus();
  }

  // ---- The run ----

  // A worker for the run: one started beforehand (a worker's start and
  // its compiling of the module would otherwise be part of the wait after
  // Convert). The next are started once the run has ended, not to take
  // from it.
  function takeWorker() {
    return state.spareWorkers.shift() || new Worker(state.workerUrl);
  }

  // A file this large is converted in two parts at once, each by a worker
  // of its own (one worker leaves the processor's other cores idle), split
  // where the parts converted apart give the bytes of the whole. A smaller
  // one would not gain the second worker's start.
  const splitSize = 16 << 20;
  // The bytes before the middle where the split is looked for.
  const splitWindow = 64;

  // Where the item's file is split for two workers, or null.
  async function splitOf(item) {
    const { file, reverse, utf16 } = item;
    if (file.size < splitSize || (utf16 && !reverse)) return null;
    const middle = Math.floor(file.size / 2);
    let bytes;
    try {
      bytes = new Uint8Array(await file.slice(middle - splitWindow, middle).arrayBuffer());
    } catch {
      return null;  // The worker finds the file unreadable, and says so.
    }
    const place = (reverse ? self.varuroru.splitForDecoding : self.varuroru.splitForEncoding)(bytes);
    return place < 0 ? null : middle - splitWindow + place;
  }

  // The parts' reports as one: a single result, its bytes in order, its
  // escapes counted over both (most frequent first).
  function joined(parts) {
    if (parts.length === 1) return parts[0];
    const readFailed = parts.some((part) => part.readFailed);
    const tooLarge = parts.some((part) => part.tooLarge);
    if (readFailed || tooLarge) return { readFailed, tooLarge };
    const [first] = parts;
    const result = { ...first, result: new Blob(parts.map((part) => part.result), { type: first.result.type }),
                     size: parts.reduce((sum, part) => sum + part.size, 0) };
    if (first.escapes) {
      const counts = new Map();
      for (const part of parts)
        for (const [codePoint, count] of part.escapes) counts.set(codePoint, (counts.get(codePoint) || 0) + count);
      result.escapes = [...counts].sort((a, b) => b[1] - a[1] || a[0] - b[0]);
      result.notUtf8 = parts.reduce((sum, part) => sum + part.notUtf8, 0);
    }
    return result;
  }

  function start() {
    if (!hasFiles() || state.run) return;
    let items;
    if (state.batch) {
      items = batch.items();
    } else {
      if (state.guess && state.guess.warn && !confirming) {
        confirming = true;
        $('convert').textContent = 'Convert anyway';
        fail('Converting this file would most likely damage it. To convert it all the same, press Convert anyway.');
        return;
      }
      const reverse = $('direction').value === 'reverse';
      const encid = $('encid').value;
      items = [{ file: state.file, reverse, encid, name: page.resultName(state.file.name, reverse, encid),
                 utf16: state.guess ? state.guess.utf16 : null }];
    }
    clearResult();
    const zip = state.batch !== null;
    const current = { workers: [], items, zip };
    state.run = current;
    const total = items.reduce((sum, item) => sum + item.file.size, 0);
    const jobOf = (someItems) => ({ items: someItems.map(({ file, name, reverse, encid, utf16 }) => ({ file, name, reverse, encid, utf16 })),
                                    zip });
    // The job goes first, the page's own changes while the worker starts.
    if (zip || items[0].file.size < splitSize) run(current, [jobOf(items)], total);
    else splitOf(items[0]).then((split) => {
      if (state.run !== current) return;
      const { file } = items[0];
      run(current, split === null ? [jobOf(items)]
        : [jobOf([{ ...items[0], file: file.slice(0, split) }]), jobOf([{ ...items[0], file: file.slice(split) }])], total);
    });
    const progress = $('progress');
    progress.max = Math.max(total, 1);
    progress.value = 0;
    $('progress-text').textContent = '';
    setRunning(true);
    say(zip ? `Converting ${items.length === 1 ? 'one file' : `${items.length} files`}…` : `Converting ${items[0].file.name}…`);
  }

  // Runs the jobs, each in a worker: a batch's, or one file's in one or two
  // parts.
  function run(current, jobs, total) {
    const { zip } = current;
    const done = jobs.map(() => 0);
    const parts = jobs.map(() => null);
    const heldParts = jobs.map(() => null);
    for (const [index, job] of jobs.entries()) {
      const worker = takeWorker();
      current.workers.push(worker);
      worker.postMessage(job);
      worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === 'held') {
          heldParts[index] = message;
          if (heldParts.every((part) => part !== null)) held(current, parts, heldParts);
          return;
        }
        if (state.run !== current) return;
        if (message.type === 'progress') {
          done[index] = message.done;
          const read = done.reduce((sum, part) => sum + part, 0);
          $('progress').value = read;
          $('progress-text').textContent = `${sizeText(read)} of ${sizeText(total)}`;
        } else if (message.type === 'started') {
          if (zip) batch.started(message.index);
        } else if (message.type === 'converted') {
          if (zip) {
            batch.converted(message.index, !message.readFailed && !message.tooLarge);
          } else {
            parts[index] = message;
            if (parts.every((part) => part !== null)) converted(current, joined(parts));
          }
        } else if (message.type === 'zipped') {
          zipped(current, message.zip);
        } else {
          crashed(current, message.message);
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        crashed(current, event.message || 'its worker failed');
      };
      worker.onmessageerror = () => crashed(current, 'its answer could not be read');
    }
  }

  $('convert').addEventListener('click', start);
  $('cancel').addEventListener('click', cancel);

  function fill() {
    for (const { encid } of state.pages) {
      const option = element('option', '', page.optionLabel(encid));
      option.value = encid;
      $('encid').append(option);
    }
    $('encid').value = '852';
  }

  // changed.running(running) locks what the run depends on.
  function listen(handlers) {
    Object.assign(changed, handlers);
  }

  return { fill, listen, choose, clearResult };
})(self.varuroruPage);
