// The map: a code page's bytes 128..255 as a 16 × 8 grid, from the table
// the converter uses, with a code page choice of its own: looking at a
// map never changes what a conversion does. Each cell is a button, one
// stop of the Tab key for the whole grid (the arrow keys move within it);
// the chosen cell is marked and told in a line of its own below the grid,
// whose place never moves.
'use strict';

self.varuroruPage.map = (function (page) {
  const { $, state, hex, codepointName, glyph, element } = page;
  const undefinedEntry = 0x003f;
  let chosen = 0;  // the cell of the Tab stop, 0..127

  function describe(byte, codepoint) {
    if (codepoint === undefinedEntry) return `byte ${hex(byte, 2)}: undefined in this code page, reads as ?`;
    const look = page.invisibleLabels.get(codepoint) || String.fromCodePoint(codepoint);
    return `byte ${hex(byte, 2)}: ${look}, ${codepointName(codepoint)}`;
  }

  function cell(byte, codepoint) {
    const td = element('td');
    const button = element('button', 'cell');
    button.type = 'button';
    button.tabIndex = byte - 128 === chosen ? 0 : -1;
    td.dataset.byte = String(byte);
    td.dataset.codepoint = codepointName(codepoint);
    let shown = glyph(codepoint);
    if (codepoint === undefinedEntry) {
      td.className = 'undefined';
      shown = 'none';
    } else if (page.invisibleLabels.has(codepoint)) {
      td.className = 'invisible';
    }
    button.setAttribute('aria-label', describe(byte, codepoint));
    button.append(element('span', 'byte', hex(byte, 2)), element('span', 'char', shown),
                  element('span', 'codepoint', codepointName(codepoint)));
    td.append(button);
    return td;
  }

  function show(encid) {
    const entries = page.converter.table(state.module, encid);
    const described = state.pages.find((p) => p.encid === encid);
    $('map-caption').textContent = `Code page ${encid}: ${described.description}`;
    const head = $('map').tHead.rows[0];
    if (head.cells.length === 1)
      for (let column = 0; column < 16; ++column) {
        const th = element('th', '', '_' + hex(column, 1));
        th.scope = 'col';
        head.append(th);
      }
    const rows = [];
    for (let row = 0; row < 8; ++row) {
      const tr = element('tr');
      const th = element('th', '', hex(8 + row, 1) + '_');
      th.scope = 'row';
      tr.append(th);
      for (let column = 0; column < 16; ++column) {
        const byte = 128 + row * 16 + column;
        tr.append(cell(byte, entries[byte - 128]));
      }
      rows.push(tr);
    }
    $('map').tBodies[0].replaceChildren(...rows);
    select(chosen, false);
  }

  // Marks a cell chosen and tells it; focus moves to it when asked.
  function select(index, focus) {
    chosen = index;
    const cells = $('map').tBodies[0].querySelectorAll('td');
    cells.forEach((td, i) => {
      td.classList.toggle('selected', i === index);
      td.firstChild.tabIndex = i === index ? 0 : -1;
    });
    const button = cells[index].firstChild;
    $('map-detail').textContent = button.getAttribute('aria-label');
    if (focus) button.focus();
  }

  const steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -16, ArrowDown: 16, Home: -128, End: 128 };
  $('map').addEventListener('click', (event) => {
    const td = event.target.closest('tbody td');
    if (td) select(Number(td.dataset.byte) - 128, true);
  });
  $('map').addEventListener('keydown', (event) => {
    if (!(event.key in steps) || !event.target.closest('tbody td')) return;
    event.preventDefault();
    select(Math.min(127, Math.max(0, chosen + steps[event.key])), true);
  });

  function fill() {
    for (const { encid } of state.pages) {
      const option = element('option', '', page.optionLabel(encid));
      option.value = encid;
      $('map-encid').append(option);
    }
    $('map-encid').value = '852';
    $('map-encid').addEventListener('change', () => show($('map-encid').value));
    show('852');
  }

  return { fill, show };
})(self.varuroruPage);
