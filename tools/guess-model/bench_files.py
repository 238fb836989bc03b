"""The kinds of file guess-bench reads: each one made from a piece of
held-out text, the way such files are found on old disks.

Each maker takes the piece (running text of at least the wanted size), a
random source and the wanted size, and returns the file's text, cut to
that many characters, or None when it can't make one of that size with a
letter above U+007F (a frame alone, or a sign alone, tells no page).
"""

# The frames of DOS forms and menus: only the box characters that every
# DOS page of the twelve holds, so that a framed text can be written in
# each of them.
_FRAMES = {
    'single': {'h': '\u2500', 'v': '\u2502', 'tl': '\u250c', 'tr': '\u2510', 'bl': '\u2514',
               'br': '\u2518', 'l': '\u251c', 'r': '\u2524'},
    'double': {'h': '\u2550', 'v': '\u2551', 'tl': '\u2554', 'tr': '\u2557', 'bl': '\u255a',
               'br': '\u255d', 'l': '\u2560', 'r': '\u2563'},
}
BOX_CHARACTERS = ''.join(sorted({c for frame in _FRAMES.values() for c in frame.values()}))

# ASCII code that carries comments in the language: C, Pascal and shell,
# as a program's comments and messages are written.
_CODE = {
    'c': (['#include <stdio.h>', 'static int total = 0;', 'int main(int argc, char *argv[])', '{',
           '    for (int i = 1; i < argc; i++) {', '        total += parse(argv[i]);', '    }',
           '    if (total > LIMIT) return 2;', '    return 0;', '}', 'struct entry { int key; char name[32]; };',
           '    memset(buffer, 0, sizeof buffer);', '    fprintf(stderr, "%s\\n", message);'],
          '/* {} */', '    // {}'),
    'pascal': (['program Ledger;', 'uses Crt, Dos;', 'var', '  Count, Total: Integer;', 'begin',
                '  ClrScr;', '  for Count := 1 to 10 do', '    Total := Total + Count;',
                '  WriteLn(Total);', 'end.', 'procedure ShowMenu(Line: Byte);', '  GotoXY(1, Line);',
                '  if KeyPressed then Halt(1);'],
               '{ {} }', '  (* {} *)'),
    'shell': (['#!/bin/sh', 'set -e', 'for f in *.txt; do', '    cp "$f" backup/', 'done',
               'if [ -z "$1" ]; then', '    exit 1', 'fi', 'tar czf archive.tgz backup',
               'echo "$count files"'],
              '# {}', '    # {}'),
}

# English with a few native names in it: letters, invoices, minutes.
_ENGLISH = [
    'Dear {0}, thank you for your letter of 12 March.',
    'The meeting with {0} and {1} is moved to Friday at 10:00.',
    'Invoice 2041 for {0}, {1} Street 14, was paid on 3 May.',
    'Please send the signed copies to {0} before the end of the week.',
    '{0} from the {1} office will call you tomorrow morning.',
    'Our driver {0} will bring the parcel to {1} on Monday.',
    'Present: {0}, {1} and the chairman. The minutes were approved.',
    'The hotel in {0} is booked for two nights, breakfast included.',
    'Order 77: twelve boxes for {0}, delivered by {1}.',
    'Best regards from {0}, and greetings to everyone at {1}.',
]


def _has_letter(text):
    return any(ord(c) > 0x7f and c.isalpha() for c in text)


def _cut(text, size):
    text = text[:size]
    return text if len(text) == size and _has_letter(text) else None


def _lines(piece, width):
    """The piece's words in lines of at most width characters."""
    lines, line = [], ''
    for word in piece.split():
        word = word[:width]
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f'{line} {word}' if line else word
    if line:
        lines.append(line)
    return lines


def plain(piece, rng, size):
    return _cut(piece, size)


def dos(piece, rng, size):
    """CR LF line ends and a final Ctrl-Z, as DOS editors wrote files."""
    text = piece.replace('\n', '\r\n')[:size - 1]
    return _cut(text + '\x1a', size)


def upper(piece, rng, size):
    return _cut(piece.upper(), size)


def box(piece, rng, size):
    """The text in a frame of single or double lines, a rule between its
    paragraphs, as DOS forms, tables and menus drew it."""
    frame = _FRAMES[rng.choice(sorted(_FRAMES))]
    width = rng.choice([38, 50, 60, 72])
    rows = [frame['tl'] + frame['h'] * (width + 2) + frame['tr']]
    for n, line in enumerate(_lines(piece, width)):
        if n and n % 4 == 0:
            rows.append(frame['l'] + frame['h'] * (width + 2) + frame['r'])
        rows.append(f"{frame['v']} {line:<{width}} {frame['v']}")
        if sum(len(r) + 1 for r in rows) > size:
            break
    rows.append(frame['bl'] + frame['h'] * (width + 2) + frame['br'])
    return _cut('\n'.join(rows) + '\n', size)


def code(piece, rng, size):
    """Source code whose comments are the text, a line of comment to two
    or three of code."""
    statements, block, line_comment = _CODE[rng.choice(sorted(_CODE))]
    rows = []
    comments = _lines(piece, 60)
    for n, comment in enumerate(comments):
        rows.append((block if n % 3 == 0 else line_comment).replace('{}', comment))
        for _ in range(rng.randint(2, 3)):
            rows.append(rng.choice(statements))
        if sum(len(r) + 1 for r in rows) > size:
            break
    return _cut('\n'.join(rows) + '\n', size)


def names(piece, rng, size):
    """English sentences holding a few native words, capitalised as names:
    the words with a letter above U+007F, taken from the piece."""
    words = [w.strip('.,;:!?()[]"\'') for w in piece.split()]
    native = [w[:1].upper() + w[1:] for w in words if len(w) >= 3 and _has_letter(w) and w.isalpha()]
    if not native:
        return None
    rows = []
    while sum(len(r) + 1 for r in rows) <= size:
        rows.append(rng.choice(_ENGLISH).format(rng.choice(native), rng.choice(native)))
    return _cut('\n'.join(rows) + '\n', size)


# Each kind's maker, in the order the tables show them.
KINDS = {'plain': plain, 'dos': dos, 'upper': upper, 'box': box, 'code': code, 'names': names}

# Files in none of the twelve pages, as Python's codecs write them: the
# encoding's name as iconv spells it, Python's codec, a BOM written first,
# and the languages whose text it holds.
_CENTRAL = ['cs', 'sk', 'pl', 'hu', 'hr', 'sl']
_BALTIC = ['lt', 'lv', 'et']
_WESTERN = ['de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'is', 'ca']
_ANY = ['ru', 'cs', 'pl', 'de', 'fr', 'tr', 'lt']
FOREIGN = [
    ('windows-1251', 'cp1251', '', ['ru']),
    ('koi8-r', 'koi8_r', '', ['ru']),
    ('iso-8859-5', 'iso8859_5', '', ['ru']),
    ('mac-cyrillic', 'mac_cyrillic', '', ['ru']),
    ('cp855', 'cp855', '', ['ru']),
    ('iso-8859-2', 'iso8859_2', '', _CENTRAL),
    ('mac-centraleurope', 'mac_latin2', '', _CENTRAL),
    ('windows-1257', 'cp1257', '', _BALTIC),
    ('iso-8859-4', 'iso8859_4', '', _BALTIC),
    ('iso-8859-13', 'iso8859_13', '', _BALTIC),
    ('windows-1254', 'cp1254', '', ['tr']),
    ('iso-8859-9', 'iso8859_9', '', ['tr']),
    ('macintosh', 'mac_roman', '', _WESTERN),
    ('cp860', 'cp860', '', ['pt']),
    ('cp863', 'cp863', '', ['fr']),
    ('cp865', 'cp865', '', ['da', 'no']),
    ('utf-16le', 'utf_16_le', '', _ANY),
    ('utf-16be', 'utf_16_be', '', _ANY),
    ('utf-16le, BOM', 'utf_16_le', '\ufeff', _ANY),
    ('utf-16be, BOM', 'utf_16_be', '\ufeff', _ANY),
]
