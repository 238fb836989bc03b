"""The texts the guess's model learns from and the benchmark tests it on.

Both read Debian's packages as installed: the translated manual pages
under /usr/share/man/LANG and, for languages without them, the
hunspell/myspell word lists under /usr/share/hunspell. Each manual page
file (and each word of a word list) falls on one side of a fixed split,
decided by a hash of its name alone: the generator reads only the
training side, the benchmark only the held-out side, so no text is on
both.
"""

import glob
import gzip
import hashlib
import os
import re
import unicodedata

# Language: (kind, Debian package, where it installs its files).
SOURCES = {
    'cs': ('man', 'manpages-cs', '/usr/share/man/cs'),
    'sk': ('words', 'hunspell-sk', '/usr/share/hunspell/sk_SK'),
    'pl': ('man', 'manpages-pl', '/usr/share/man/pl'),
    'hu': ('man', 'manpages-hu', '/usr/share/man/hu'),
    'hr': ('words', 'hunspell-hr', '/usr/share/hunspell/hr_HR'),
    'sl': ('words', 'hunspell-sl', '/usr/share/hunspell/sl_SI'),
    'ru': ('man', 'manpages-ru', '/usr/share/man/ru'),
    'tr': ('man', 'manpages-tr', '/usr/share/man/tr'),
    'lt': ('words', 'hunspell-lt', '/usr/share/hunspell/lt_LT'),
    'lv': ('words', 'hunspell-lv', '/usr/share/hunspell/lv_LV'),
    'et': ('words', 'myspell-et', '/usr/share/hunspell/et_EE'),
    'de': ('man', 'manpages-de', '/usr/share/man/de'),
    'fr': ('man', 'manpages-fr', '/usr/share/man/fr'),
    'es': ('man', 'manpages-es', '/usr/share/man/es'),
    'pt': ('man', 'manpages-pt-br', '/usr/share/man/pt_BR'),
    'it': ('man', 'manpages-it', '/usr/share/man/it'),
    'nl': ('man', 'manpages-nl', '/usr/share/man/nl'),
    'da': ('man', 'manpages-da', '/usr/share/man/da'),
    'sv': ('man', 'manpages-sv', '/usr/share/man/sv'),
    'no': ('man', 'manpages-nb', '/usr/share/man/nb'),
    'fi': ('man', 'manpages-fi', '/usr/share/man/fi'),
    'is': ('words', 'hunspell-is', '/usr/share/hunspell/is_IS'),
    'ca': ('words', 'hunspell-ca', '/usr/share/hunspell/ca'),
}

# The code pages each language is written in, and so the languages the
# guess reads each page as.
PAGES = {
    '437': ['de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'is', 'ca'],
    '775': ['lt', 'lv', 'et'],
    '808': ['ru'],
    '850': ['de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'is', 'ca'],
    '852': ['cs', 'sk', 'pl', 'hu', 'hr', 'sl'],
    '857': ['tr'],
    '858': ['de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'is', 'ca'],
    '866': ['ru'],
    '1250': ['cs', 'sk', 'pl', 'hu', 'hr', 'sl'],
    '1252': ['de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'is', 'ca'],
    'kam': ['cs', 'sk'],
    'maz': ['pl'],
}
ENCIDS = ['437', '775', '808', '850', '852', '857', '858', '866', '1250', '1252', 'kam', 'maz']


def held_out(name):
    """One file (or word) in five is held out, by a hash of its name."""
    return hashlib.sha256(name.encode('utf-8')).digest()[0] % 5 == 0


def packages():
    return sorted({package for _, package, _ in SOURCES.values()})


# troff: the escapes that stand for a character, the rest dropped.
_NAMED = {'em': '-', 'en': '-', 'lq': '"', 'rq': '"', 'oq': "'", 'cq': "'", 'aq': "'",
          'dq': '"', 'hy': '-', 'bu': '*', 'co': '(c)', 'mi': '-', 'ti': '~', 'ha': '^',
          'rs': '\\', 'Fo': '\u00ab', 'Fc': '\u00bb', 'Bq': '\u201e', 'Lq': '\u201c',
          'Rq': '\u201d'}
_ESCAPE = re.compile(r"\\(\((..)|\[([^\]]*)\]|\*\((..)|\*\[[^\]]*\]|\*.|f\[[^\]]*\]|f\(..|f.|"
                     r"s[-+]?\d+|s\[[^\]]*\]|[hvwkn]'[^']*'|n\(..|n.|(.))")
_TEXT_MACROS = {'B', 'I', 'BR', 'RB', 'IR', 'RI', 'BI', 'IB', 'SH', 'SS', 'SM', 'SB', 'IP', 'TP',
                'Nm', 'Nd', 'Sh', 'Ss', 'Dq', 'Ql', 'Em', 'Pa', 'Ar', 'Fl', 'Cm', 'Xr'}


_MOJIBAKE = re.compile('[\u00c2\u00c3][\u0080-\u00bf]')


_ACCENTS = {"'": '\u0301', '`': '\u0300', ':': '\u0308', '^': '\u0302', '~': '\u0303',
            ',': '\u0327', 'v': '\u030c', 'o': '\u030a'}
_LETTERS = {'ss': '\u00df', '/o': '\u00f8', '/O': '\u00d8', 'ae': '\u00e6', 'AE': '\u00c6',
            'oe': '\u0153', 'OE': '\u0152', '-D': '\u00d0', 'Sd': '\u00f0', 'TP': '\u00de',
            'Tp': '\u00fe', '/l': '\u0142', '/L': '\u0141', '.i': '\u0131'}


def _character(name):
    """A troff character name: an accented letter, or one of _NAMED."""
    if name in _LETTERS:
        return _LETTERS[name]
    if len(name) == 2 and name[0] in _ACCENTS and name[1].isalpha():
        return unicodedata.normalize('NFC', name[1] + _ACCENTS[name[0]])
    return _NAMED.get(name, '')


def _unescape(match):
    if match.group(2) is not None:
        return _character(match.group(2))
    if match.group(3) is not None:
        return _character(match.group(3))
    other = match.group(5)
    if other is None:
        return ''
    return {'-': '-', 'e': '\\', ' ': ' ', '~': ' ', '0': ' ', '|': '', '^': '', '&': '',
            '.': '.', "'": "'", '`': '`', 'c': '', '%': ''}.get(other, '')


def manpage_text(path):
    """The running text of a manual page, its markup taken away."""
    try:
        raw = gzip.open(path).read().decode('utf-8')
    except (OSError, UnicodeDecodeError, EOFError):
        return ''
    lines = []
    for line in raw.split('\n'):
        if line.startswith(('.', "'")):
            words = line[1:].split(None, 1)
            if not words or words[0] not in _TEXT_MACROS or len(words) < 2:
                continue
            line = words[1].replace('"', '')
        line = _ESCAPE.sub(_unescape, line)
        lines.append(line)
    text = unicodedata.normalize('NFC', '\n'.join(lines))
    # Some translations hold UTF-8 read as Latin-1 ("Ã©" for "é"): such
    # a page is no text of its language.
    if _MOJIBAKE.search(text):
        return ''
    return text


# The pages of character sets (iso_8859-2(7), koi8-r(7), cp1252(7), ...)
# are tables of every character of a code page, no text of their language.
_CHARACTER_SETS = re.compile(r'(iso[-_]?8859|latin\d|koi8|cp\d|ascii|armscii|charsets|unicode|utf-?8)',
                             re.IGNORECASE)


def manpage_files(directory):
    return sorted(path for path in glob.glob(os.path.join(directory, 'man*', '*.gz'))
                  if not (os.path.basename(os.path.dirname(path)) == 'man7' and
                          _CHARACTER_SETS.match(os.path.basename(path))))


def file_name(path, directory):
    """The name the split hashes: the page's path within its language."""
    return os.path.relpath(path, os.path.dirname(directory))


def word_list(stem):
    """The words of a hunspell dictionary, their affix flags taken away."""
    encoding = 'utf-8'
    with open(stem + '.aff', 'rb') as aff:
        for line in aff:
            if line.startswith(b'SET '):
                encoding = line.split()[1].decode('ascii').lower()
                break
    encoding = {'iso8859-15': 'iso8859_15', 'iso8859-13': 'iso8859_13',
                'iso8859-2': 'iso8859_2', 'iso8859-1': 'latin_1'}.get(encoding, encoding)
    words = []
    with open(stem + '.dic', 'rb') as dic:
        dic.readline()  # the count
        for line in dic:
            word = line.decode(encoding, 'replace').split('/')[0].split()[0:1]
            if word and word[0].isalpha():
                words.append(unicodedata.normalize('NFC', word[0]))
    return words


def texts(language, want_held_out, limit):
    """(name, text) of the language's training or held-out side, in a fixed
    order, up to limit characters in all."""
    kind, _, where = SOURCES[language]
    total = 0
    if kind == 'man':
        for path in manpage_files(where):
            name = file_name(path, where)
            if held_out(name) != want_held_out:
                continue
            text = manpage_text(path)
            if not text:
                continue
            yield name, text
            total += len(text)
            if total >= limit:
                return
    else:
        words = [w for w in word_list(where) if held_out(w) == want_held_out]
        # The words as running text: lines of ten, in a fixed shuffled
        # order so that neighbours are not all of one stem.
        words.sort(key=lambda w: hashlib.sha256(w.encode('utf-8')).digest())
        lines = [' '.join(words[i:i + 10]) for i in range(0, len(words), 10)]
        text = '\n'.join(lines)[:limit]
        yield os.path.basename(where) + '.dic', text
