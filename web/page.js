// The page's start: it compiles the module, fills the shared state
// (shared.js) and joins the parts, convert.js, batch.js, preview.js and
// map.js. Every byte the page offers for download, every reading of a
// file and every cell of the map comes from the module, which is built
// from the programs' own sources.
'use strict';

(function (page) {
  const { $, state } = page;

  // Without the module nothing on the page can work: say why, plainly,
  // and leave nothing that looks as if it could.
  function unavailable(text) {
    page.fail(text);
    for (const id of ['file', 'folder', 'direction', 'encid', 'convert', 'cancel']) $(id).disabled = true;
    $('drop').classList.add('off');
    $('map-panel').hidden = true;
  }

  async function start() {
    // The worker's script: the module, the zip writer and the worker's
    // own code, as the page holds them.
    state.workerUrl = URL.createObjectURL(
      new Blob(['module-source', 'zip-source', 'worker-source'].map((id) => $(id).textContent + '\n'),
               { type: 'text/javascript' }));
    state.spareWorkers = [new Worker(state.workerUrl), new Worker(state.workerUrl)];
    await self.varuroru.ready();
    state.pages = self.varuroru.codePages();

    const { convert, preview, map } = page;
    convert.fill();
    convert.listen({ running: preview.lock });
    preview.chosen(convert.choose);
    map.fill();
    document.body.dataset.ready = 'true';
  }

  if (typeof WebAssembly !== 'object') {
    unavailable('This browser has WebAssembly turned off, or lacks it, and the converter needs it: ' +
                'turn it on (or use another browser) and open the page again.');
    return;
  }
  start().catch((error) => {
    // The module needs WebAssembly with its SIMD instructions, and comes
    // deflated.
    unavailable('This browser can not run the converter, which needs WebAssembly with its SIMD instructions ' +
                `(Chrome or Edge 91, Firefox 113, Safari 16.4 or later): ${error.message || error}.`);
  });
})(self.varuroruPage);
