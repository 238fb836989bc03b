// The map panel: the chosen code page's bytes 128..255 as a 16 × 8 grid,
// from the table the converter uses. Where the cells are too narrow for
// their code points (a phone), a cell tells its own when it is touched.
'use strict';

self.varuroruPage.map = (function (page) {
  const { $, state, hex, codepointName, glyph, element } = page;
  const undefinedEntry = 0x003f;

  function cellContent(codepoint) {
    if (codepoint === undefinedEntry) return { text: 'undefined', className: 'undefined' };
    if (page.invisibleLabels.has(codepoint)) return { text: glyph(codepoint), className: 'invisible' };
    return { text: glyph(codepoint), className: '' };
  }

  function show(encid) {
    const entries = page.converter.table(state.module, encid);
    const described = state.pages.find((p) => p.encid === encid);
    $('map-name').textContent = encid;
    $('map-caption').textContent = described.description;
    $('map-detail').textContent = '';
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

  $('map').addEventListener('click', (event) => {
    const cell = event.target.closest('td');
    if (cell) $('map-detail').textContent = cell.title;
  });

  return { show };
})(self.varuroruPage);
