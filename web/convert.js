// The convert panel: the file, the direction and the code page, the run
// in a worker, and what comes back: the download, and after a conversion
// into a code page what became escapes and which bytes were not UTF-8.
'use strict';

self.varuroruPage.convert = (function (page) {
  const { $, state, codepointName, glyph, sizeText, element, say, fail } = page;

  let resultUrl = null;
  const changed = { file: () => {}, encid: () => {}, running: () => {} };

  // The download's name: the input's, with the result's encoding before
  // its extension (brief.txt into 852 gives brief.852.txt, back to UTF-8
  // brief.utf8.txt). An extension or a tag before it that names an
  // encoding (LETTER.852, brief.852.txt) says what the file was, so the
  // new encoding takes its place, with .txt.
  function resultName(name, reverse, encid) {
    const tags = new Set(['utf8', ...state.pages.map((p) => p.encid)]);
    const isTag = (word) => tags.has(word.toLowerCase());
    const dot = name.lastIndexOf('.');
    let stem = dot > 0 ? name.slice(0, dot) : name;
    let extension = dot > 0 ? name.slice(dot) : '.txt';
    if (isTag(extension.slice(1))) extension = '.txt';
    const inner = stem.lastIndexOf('.');
    if (inner > 0 && isTag(stem.slice(inner + 1))) stem = stem.slice(0, inner);
    return `${stem}.${reverse ? 'utf8' : encid}${extension}`;
  }

  function clearResult() {
    if (resultUrl) URL.revokeObjectURL(resultUrl);
    resultUrl = null;
    const link = $('download');
    link.removeAttribute('href');
    link.removeAttribute('download');
    link.removeAttribute('title');
    $('result').hidden = true;
    $('result-warning').textContent = '';
    $('lacks').hidden = true;
    $('lacks-list').replaceChildren();
    $('lacks-bytes').textContent = '';
    say('');
  }

  // The choices stay as the run started with them until it ends.
  function setRunning(running) {
    const hadFocus = document.activeElement;
    $('direction').disabled = running;
    $('encid').disabled = running;
    $('convert').disabled = running;
    $('cancel').disabled = !running;
    $('progress-row').hidden = !running;
    changed.running(running);
    // A button that disables itself would drop the focus to the page.
    if (running && hadFocus === $('convert')) $('cancel').focus();
    if (!running && hadFocus === $('cancel')) $('convert').focus();
  }

  function endRun() {
    state.run.worker.terminate();
    state.run = null;
    setRunning(false);
  }

  function cancel() {
    if (!state.run) return;
    endRun();
    clearResult();
    say('Cancelled: nothing was converted.');
    $('convert').focus();
  }

  // The one way a run ends when its worker fails, whether the module
  // threw (the worker says so) or the worker itself died.
  function crashed(current, reason) {
    if (state.run !== current) return;
    endRun();
    clearResult();
    fail(`The converter stopped unexpectedly (${reason}). Nothing was converted.`);
    $('convert').focus();
  }

  // ---- The file ----

  async function takeFile(picked, note) {
    if (state.run) endRun();
    clearResult();
    state.file = picked;
    const info = $('file-info');
    info.textContent = picked ? `${picked.name}, ${sizeText(picked.size)}` : '';
    info.title = picked ? picked.name : '';
    if (note) say(note);
    const readable = await changed.file();
    if (!readable && state.file === picked) fail('The file could not be read. Pick it again, or pick another one.');
  }

  $('file').addEventListener('change', () => takeFile($('file').files[0] || null));
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if ($('file').disabled) return;
    const items = [...(event.dataTransfer.items || [])].filter((item) => item.kind === 'file');
    const files = [...event.dataTransfer.files];
    const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    const folder = entries.find((entry) => entry && entry.isDirectory);
    if (folder && entries.length === 1) {
      fail(`${folder.name} is a folder, and a folder can't be converted: drop a file from it.`);
      return;
    }
    const taken = files.find((file, i) => !(entries[i] && entries[i].isDirectory));
    if (!taken) return;
    const left = files.length - 1;
    takeFile(taken, left === 0 ? '' : `Only one file is converted at a time: ${taken.name} was taken, and ` +
                                      `${left === 1 ? 'the other one was' : `the other ${left} were`} left.`);
  });

  $('direction').addEventListener('change', clearResult);
  $('encid').addEventListener('change', () => {
    clearResult();
    changed.encid($('encid').value);
  });

  // Sets the conversion a preview row asks for.
  function choose(encid) {
    $('direction').value = 'reverse';
    $('encid').value = encid;
    clearResult();
    changed.encid(encid);
    say(`The file will be converted from code page ${encid} to UTF-8.`);
  }

  // Sets the conversion the guess suggests, unless a run has begun with
  // the choices as they were; encid null keeps the code page chosen.
  function suggest(reverse, encid) {
    if (state.run) return;
    $('direction').value = reverse ? 'reverse' : 'forward';
    if (encid !== null) {
      $('encid').value = encid;
      changed.encid(encid);
    }
  }

  // ---- What came back ----

  function showLacks(current, escapes, notUtf8) {
    const summary = $('lacks-summary');
    const list = $('lacks-list');
    const total = escapes.reduce((sum, [, count]) => sum + count, 0);
    const kinds = escapes.length;
    if (kinds === 0) {
      summary.textContent = notUtf8 === 0
        ? `Code page ${current.encid} holds every character of the file: nothing became an escape.`
        : 'No character of the file became an escape.';
    } else {
      summary.textContent = total === 1
        ? `Code page ${current.encid} lacks one character of the file, which became an escape (\\uXXXX):`
        : `Code page ${current.encid} lacks ${kinds === 1 ? 'one character' : `${kinds} characters`} of the file: ` +
          `${total} became escapes (\\uXXXX), the most frequent first:`;
      const shown = 50;
      for (const [codepoint, count] of escapes.slice(0, shown)) {
        const item = element('li');
        item.dataset.codepoint = codepointName(codepoint);
        const look = glyph(codepoint);
        // A value no character has is shown as the escape it became.
        if (look === null) item.append(`\\u${codepoint.toString(16).toUpperCase()} × ${count}`);
        else item.append(element('span', 'char', look), ` ${codepointName(codepoint)} × ${count}`);
        list.append(item);
      }
      if (kinds > shown) list.append(element('li', 'more', `and ${kinds - shown} more`));
    }
    if (notUtf8 > 0)
      $('lacks-bytes').textContent = `${notUtf8 === 1 ? '1 byte' : `${notUtf8} bytes`} of the file ` +
        `${notUtf8 === 1 ? 'was' : 'were'} not UTF-8 and became ?. If the file is in a code page already, ` +
        'find which one in the preview below.';
    $('lacks').hidden = false;
  }

  function converted(current, result) {
    endRun();
    const errors = new TextDecoder().decode(result.errors);
    if (result.exit !== 0) {
      // Nothing half-converted is offered.
      if (errors.startsWith('ERROR: Failed to read input file.'))
        fail('The file could not be read: it may have been changed, moved or deleted since it was picked. ' +
             'Nothing was converted. Pick the file again and convert it once more.');
      else fail(`The conversion failed (exit code ${result.exit}): ${errors.trim() || 'no reason given'}.`);
      $('convert').focus();
      return;
    }
    resultUrl = URL.createObjectURL(result.result);
    const name = resultName(current.file.name, current.reverse, current.encid);
    const link = $('download');
    link.href = resultUrl;
    link.download = name;
    link.title = name;
    link.textContent = `Download ${name}`;
    $('result-size').textContent = `(${sizeText(result.result.size)})`;
    if (result.result.size > state.downloadLimit)
      $('result-warning').textContent = `At ${sizeText(result.result.size)} the result may be more than this ` +
        'browser lets a page download, in a private window above all: if the download fails, convert the file ' +
        'with the program instead.';
    $('result').hidden = false;
    say(current.file.size === 0
      ? 'The file is empty, and so is the result.'
      : `Converted ${current.file.name} ${current.reverse ? `from code page ${current.encid} to UTF-8` : `from UTF-8 to code page ${current.encid}`}.`);
    if (!current.reverse) showLacks(current, result.escapes, result.notUtf8);
    link.focus();
  }

  // ---- The run ----

  function start() {
    clearResult();
    const file = state.file;
    if (!file) {
      fail('Pick a file to convert first.');
      return;
    }
    const reverse = $('direction').value === 'reverse';
    const encid = $('encid').value;
    const worker = new Worker(state.workerUrl);
    const current = { worker, file, reverse, encid };
    state.run = current;
    const progress = $('progress');
    progress.max = Math.max(file.size, 1);
    progress.value = 0;
    $('progress-text').textContent = '';
    setRunning(true);
    say(`Converting ${file.name}…`);
    worker.onmessage = (event) => {
      if (state.run !== current) return;
      const message = event.data;
      if (message.type === 'progress') {
        progress.value = message.done;
        $('progress-text').textContent = `${sizeText(message.done)} of ${sizeText(file.size)}`;
      } else if (message.type === 'converted') {
        converted(current, message);
      } else {
        crashed(current, message.message);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      crashed(current, event.message || 'its worker failed');
    };
    worker.onmessageerror = () => crashed(current, 'its answer could not be read');
    worker.postMessage({ file, reverse, encid, compiled: state.compiled });
  }

  $('convert').addEventListener('click', start);
  $('cancel').addEventListener('click', cancel);

  function fill() {
    for (const { encid, description } of state.pages) {
      const option = element('option', '', `${encid} · ${description}`);
      option.value = encid;
      $('encid').append(option);
    }
    $('encid').value = '852';
  }

  // changed.file() shows the picked file elsewhere and resolves to whether
  // it could be read; changed.encid(encid) follows the code page;
  // changed.running(running) locks what the run depends on.
  function listen(handlers) {
    Object.assign(changed, handlers);
  }

  return { fill, listen, choose, suggest, encid: () => $('encid').value };
})(self.varuroruPage);
