// The page's script: it takes the file, hands the work to the module and
// shows what comes back. Every byte it offers for download, every row of
// the preview and every cell of the map comes from the module, which is
// built from the programs' own sources.
'use strict';

(async function () {
  const $ = (id) => document.getElementById(id);
  const converter = window.varuroruConverter;

  // The worker's script: the module, the converter and the worker's own
  // code, as the page holds them.
  const workerUrl = URL.createObjectURL(
    new Blob(
      ['module-source', 'converter-source', 'worker-source'].map((id) => $(id).textContent + '\n'),
      { type: 'text/javascript' }
    )
  );

  // The module, compiled once, for the page and for every worker.
  const binary = Uint8Array.from(atob($('module-binary').textContent), (c) => c.charCodeAt(0));
  const compiled = await WebAssembly.compile(binary);
  const createModule = converter.loader(createVaruroru, compiled);
  const shared = await createModule({});
  const pages = converter.registry(shared);

  // How many bytes of the file the preview reads, and how many lines of
  // them it shows.
  const previewBytes = 4096;
  const previewLines = 5;

  // Characters that a map cell or the list of escapes can't show as
  // themselves.
  const invisibleLabels = new Map([
    [0x00a0, 'NBSP'],
    [0x00ad, 'SHY'],
  ]);
  const undefinedEntry = 0x003f;

  let file = null;
  let run = null;  // the conversion under way
  let resultUrl = null;

  function hex(value, digits) {
    return value.toString(16).toUpperCase().padStart(digits, '0');
  }

  function codepointName(codepoint) {
    return 'U+' + hex(codepoint, 4);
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

  function say(text) {
    $('message').textContent = text;
  }

  function fail(text) {
    $('error').textContent = text;
  }

  // The download's name: the input's, with the result's encoding before
  // its extension (brief.txt into 852 gives brief.852.txt, back to UTF-8
  // brief.utf8.txt). A file named after its code page (LETTER.852) keeps
  // .txt for its UTF-8 result.
  function resultName(name, reverse, encid) {
    const dot = name.lastIndexOf('.');
    const stem = dot > 0 ? name.slice(0, dot) : name;
    let extension = dot > 0 ? name.slice(dot) : '.txt';
    if (reverse && extension.toLowerCase() === '.' + encid) extension = '.txt';
    return `${stem}.${reverse ? 'utf8' : encid}${extension}`;
  }

  function clearResult() {
    if (resultUrl) URL.revokeObjectURL(resultUrl);
    resultUrl = null;
    const link = $('download');
    link.removeAttribute('href');
    link.removeAttribute('download');
    $('result').hidden = true;
    $('lacks').hidden = true;
    $('lacks-list').replaceChildren();
    say('');
    fail('');
  }

  // ---- The code page select and the map ----

  for (const page of pages) {
    const option = element('option', '', `${page.encid} · ${page.description}`);
    option.value = page.encid;
    $('encid').append(option);
  }
  $('encid').value = '852';

  function cellContent(codepoint) {
    if (codepoint === undefinedEntry) return { text: 'undefined', className: 'undefined' };
    if (invisibleLabels.has(codepoint)) return { text: invisibleLabels.get(codepoint), className: 'invisible' };
    return { text: String.fromCodePoint(codepoint), className: '' };
  }

  function showMap(encid) {
    const entries = converter.table(shared, encid);
    const page = pages.find((p) => p.encid === encid);
    $('map-name').textContent = encid;
    $('map-caption').textContent = page.description;
    const head = $('map').tHead.rows[0];
    if (head.cells.length === 1)
      for (let column = 0; column < 16; ++column) head.append(element('th', '', '_' + hex(column, 1)));
    const rows = [];
    for (let row = 0; row < 8; ++row) {
      const tr = element('tr');
      const th = element('th', '', hex(8 + row, 1) + '_');
      th.scope = 'row';
      tr.append(th);
      for (let column = 0; column < 16; ++column) {
        const byte = 128 + row * 16 + column;
        const codepoint = entries[byte - 128];
        const shown = cellContent(codepoint);
        const td = element('td', shown.className);
        td.dataset.byte = String(byte);
        td.dataset.codepoint = codepointName(codepoint);
        td.title = shown.className === 'undefined'
          ? `byte ${hex(byte, 2)}: undefined in this code page, reads as ?`
          : `byte ${hex(byte, 2)}: ${codepointName(codepoint)}`;
        td.append(element('span', 'byte', hex(byte, 2)), element('span', 'char', shown.text),
                  element('span', 'codepoint', codepointName(codepoint)));
        tr.append(td);
      }
      rows.push(tr);
    }
    $('map').tBodies[0].replaceChildren(...rows);
  }

  // ---- The preview ----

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

  // Resolves to false when the file can't be read. A file picked while
  // its preview is made leaves it unfinished: the newer one shows.
  async function showPreview() {
    const fieldset = $('preview');
    const keep = fieldset.querySelector('legend');
    const shown = file;
    let bytes;
    try {
      bytes = new Uint8Array(await shown.slice(0, previewBytes).arrayBuffer());
    } catch (error) {
      if (file !== shown) return true;
      fieldset.replaceChildren(keep, element('p', '', 'The file could not be read, so it can not be shown here.'));
      fieldset.dataset.shows = shown.name;
      return false;
    }
    const rows = [];
    const decoder = new TextDecoder();
    for (const page of pages) {
      const converted = await converter.convertBytes(createModule, true, page.encid, bytes);
      if (file !== shown) return true;
      const row = element('label', 'preview-row');
      row.dataset.encid = page.encid;
      const choice = element('input');
      choice.type = 'radio';
      choice.name = 'preview-choice';
      choice.value = page.encid;
      choice.addEventListener('change', () => choosePreview(page.encid));
      const name = element('span', 'preview-encid', page.encid);
      name.title = page.description;
      const sample = element('span', 'preview-text', visibleLines(decoder.decode(converted.out)));
      row.append(choice, name, sample);
      rows.push(row);
    }
    if (bytes.length === 0) rows.length = 0;
    fieldset.replaceChildren(keep, ...(rows.length ? rows : [element('p', '', 'The file is empty.')]));
    fieldset.dataset.shows = shown.name;
    return true;
  }

  function choosePreview(encid) {
    $('direction').value = 'reverse';
    $('encid').value = encid;
    clearResult();
    showMap(encid);
    say(`The file will be converted from code page ${encid} to UTF-8.`);
  }

  // ---- The file ----

  async function takeFile(picked) {
    if (run) cancel();
    clearResult();
    file = picked;
    $('file-info').textContent = file ? `${file.name}, ${sizeText(file.size)}` : '';
    if (!file) {
      $('preview').replaceChildren($('preview').querySelector('legend'), element('p', '', 'Pick a file to see it here.'));
      delete $('preview').dataset.shows;
    } else if (!(await showPreview())) {
      fail('The file could not be read. Pick it again, or pick another one.');
    }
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
    if (event.dataTransfer.files.length > 0) takeFile(event.dataTransfer.files[0]);
  });

  $('direction').addEventListener('change', clearResult);
  $('encid').addEventListener('change', () => {
    clearResult();
    showMap($('encid').value);
  });

  // ---- The conversion ----

  function endRun() {
    for (const worker of run.workers) worker.terminate();
    run = null;
    $('convert').disabled = false;
    $('cancel').disabled = true;
    $('progress-row').hidden = true;
  }

  function cancel() {
    if (!run) return;
    endRun();
    clearResult();
    say('Cancelled: nothing was converted.');
  }

  function startJob(job, onMessage) {
    const current = run;
    const worker = new Worker(workerUrl);
    worker.onmessage = (event) => {
      if (run === current) onMessage(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (run !== current) return;
      endRun();
      fail(`The converter stopped unexpectedly (${event.message}). Nothing was converted.`);
    };
    worker.postMessage({ ...job, compiled });
    current.workers.push(worker);
  }

  function showLacks(counted) {
    const list = $('lacks-list');
    if (!counted.ok) {
      $('lacks-summary').textContent = 'The escapes could not be counted: the file could not be read again.';
    } else if (counted.escapes.length === 0) {
      $('lacks-summary').textContent = `Code page ${run.encid} holds every character of the file: nothing became an escape.`;
    } else {
      const total = counted.escapes.reduce((sum, [, count]) => sum + count, 0);
      const kinds = counted.escapes.length;
      $('lacks-summary').textContent = total === 1
        ? `Code page ${run.encid} lacks one character of the file, which became an escape (\\uXXXX):`
        : `Code page ${run.encid} lacks ${kinds === 1 ? 'one character' : `${kinds} characters`} of the file: ` +
          `${total} became escapes (\\uXXXX), the most frequent first:`;
      const shown = 50;
      for (const [codepoint, count] of counted.escapes.slice(0, shown)) {
        const item = element('li');
        item.dataset.codepoint = codepointName(codepoint);
        const look = invisibleLabels.get(codepoint) || String.fromCodePoint(codepoint);
        item.append(element('span', 'char', look), ` ${codepointName(codepoint)} × ${count}`);
        list.append(item);
      }
      if (kinds > shown) list.append(element('li', 'more', `and ${kinds - shown} more`));
    }
    $('lacks').hidden = false;
  }

  function finishIfDone() {
    if (run.converted === null || (!run.reverse && run.counted === null)) return;
    endRun();
  }

  function converted(result) {
    const current = run;
    current.converted = result;
    const errors = new TextDecoder().decode(result.errors);
    if (result.exit !== 0) {
      // Nothing half-converted is offered.
      for (const worker of current.workers) worker.terminate();
      endRun();
      if (errors.startsWith('ERROR: Failed to read input file.'))
        fail('The file could not be read: it may have been changed, moved or deleted since it was picked. ' +
             'Nothing was converted. Pick the file again and convert it once more.');
      else fail(`The conversion failed (exit code ${result.exit}): ${errors.trim() || 'no reason given'}.`);
      return;
    }
    resultUrl = URL.createObjectURL(result.result);
    const name = resultName(current.file.name, current.reverse, current.encid);
    const link = $('download');
    link.href = resultUrl;
    link.download = name;
    link.textContent = `Download ${name}`;
    $('result-size').textContent = `(${sizeText(result.result.size)})`;
    $('result').hidden = false;
    say(current.file.size === 0
      ? 'The file is empty, and so is the result.'
      : `Converted ${current.file.name} ${current.reverse ? `from code page ${current.encid} to UTF-8` : `from UTF-8 to code page ${current.encid}`}.`);
    if (!current.reverse && current.counted) showLacks(current.counted);
    finishIfDone();
  }

  function startConversion() {
    clearResult();
    if (!file) {
      fail('Pick a file to convert first.');
      return;
    }
    const reverse = $('direction').value === 'reverse';
    const encid = $('encid').value;
    run = { workers: [], file, reverse, encid, converted: null, counted: null };
    $('convert').disabled = true;
    $('cancel').disabled = false;
    const progress = $('progress');
    progress.max = Math.max(file.size, 1);
    progress.value = 0;
    $('progress-text').textContent = '';
    $('progress-row').hidden = false;
    say(`Converting ${file.name}…`);
    const total = file.size;
    startJob({ job: 'convert', file, reverse, encid }, (message) => {
      if (message.type === 'progress') {
        progress.value = message.done;
        $('progress-text').textContent = `${sizeText(message.done)} of ${sizeText(total)}`;
      } else if (message.type === 'converted') {
        converted(message);
      } else if (message.type === 'crashed') {
        endRun();
        fail(`The converter stopped unexpectedly (${message.message}). Nothing was converted.`);
      }
    });
    // The count reads the file once more, beside the conversion.
    if (!reverse)
      startJob({ job: 'count', file, encid }, (message) => {
        if (message.type !== 'counted') return;
        run.counted = message;
        if (run.converted) {
          if (run.converted.exit === 0) showLacks(message);
          finishIfDone();
        }
      });
  }

  $('convert').addEventListener('click', startConversion);
  $('cancel').addEventListener('click', cancel);

  showMap($('encid').value);
  document.body.dataset.ready = 'true';
})().catch((error) => {
  // The module needs WebAssembly with its SIMD instructions.
  document.getElementById('error').textContent =
    'This browser can not run the converter, which needs WebAssembly with SIMD (Chrome or Edge 91, ' +
    `Firefox 89, Safari 16.4 or later): ${error.message || error}.`;
  document.getElementById('convert').disabled = true;
});
