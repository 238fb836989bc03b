"""The texts the guess's model learns from and the benchmark tests it on.

All are read from Debian's packages as installed: the translated manual
pages under /usr/share/man/LANG, the messages of Firefox ESR's language
packs (their .ftl, .properties and .dtd files: real sentences in every
language here), and the hunspell/myspell word lists. Each file (each
word of a word list) falls on one side of a fixed split, decided by a
hash of its name alone: the generator reads only the training side, the
benchmark only the held-out side, so no text is on both. A language
pack's file is named without its locale, so a message held out in one
language is held out in all.
"""

import glob
import gzip
import hashlib
import os
import re
import subprocess
import unicodedata
import zipfile

# Language: its manual pages (package, where they install), its Firefox
# language pack (package, locale) and its word list (package, stem), where
# Debian has them.
SOURCES = {
    'cs': (('manpages-cs', '/usr/share/man/cs'), ('firefox-esr-l10n-cs', 'cs'), None),
    'sk': (None, ('firefox-esr-l10n-sk', 'sk'), ('hunspell-sk', '/usr/share/hunspell/sk_SK')),
    'pl': (('manpages-pl', '/usr/share/man/pl'), ('firefox-esr-l10n-pl', 'pl'), None),
    'hu': (('manpages-hu', '/usr/share/man/hu'), ('firefox-esr-l10n-hu', 'hu'), None),
    'hr': (None, ('firefox-esr-l10n-hr', 'hr'), ('hunspell-hr', '/usr/share/hunspell/hr_HR')),
    'sl': (None, ('firefox-esr-l10n-sl', 'sl'), ('hunspell-sl', '/usr/share/hunspell/sl_SI')),
    'ru': (('manpages-ru', '/usr/share/man/ru'), ('firefox-esr-l10n-ru', 'ru'), None),
    'tr': (('manpages-tr', '/usr/share/man/tr'), ('firefox-esr-l10n-tr', 'tr'), None),
    'lt': (None, ('firefox-esr-l10n-lt', 'lt'), ('hunspell-lt', '/usr/share/hunspell/lt_LT')),
    'lv': (None, ('firefox-esr-l10n-lv', 'lv'), ('hunspell-lv', '/usr/share/hunspell/lv_LV')),
    'et': (None, ('firefox-esr-l10n-et', 'et'), ('myspell-et', '/usr/share/hunspell/et_EE')),
    'de': (('manpages-de', '/usr/share/man/de'), ('firefox-esr-l10n-de', 'de'), None),
    'fr': (('manpages-fr', '/usr/share/man/fr'), ('firefox-esr-l10n-fr', 'fr'), None),
    'es': (('manpages-es', '/usr/share/man/es'), ('firefox-esr-l10n-es-es', 'es-ES'), None),
    'pt': (('manpages-pt-br', '/usr/share/man/pt_BR'), ('firefox-esr-l10n-pt-pt', 'pt-PT'), None),
    'it': (('manpages-it', '/usr/share/man/it'), ('firefox-esr-l10n-it', 'it'), None),
    'nl': (('manpages-nl', '/usr/share/man/nl'), ('firefox-esr-l10n-nl', 'nl'), None),
    'da': (('manpages-da', '/usr/share/man/da'), ('firefox-esr-l10n-da', 'da'), None),
    'sv': (('manpages-sv', '/usr/share/man/sv'), ('firefox-esr-l10n-sv-se', 'sv-SE'), None),
    'no': (('manpages-nb', '/usr/share/man/nb'), ('firefox-esr-l10n-nb-no', 'nb-NO'), None),
    'fi': (('manpages-fi', '/usr/share/man/fi'), ('firefox-esr-l10n-fi', 'fi'), None),
    'is': (None, ('firefox-esr-l10n-is', 'is'), ('hunspell-is', '/usr/share/hunspell/is_IS')),
    'ca': (None, ('firefox-esr-l10n-ca', 'ca'), ('hunspell-ca', '/usr/share/hunspell/ca')),
}
LANGUAGE_PACKS = '/usr/lib/firefox-esr/browser/extensions'

# The languages each code page can write (it holds their letters), and so
# the languages the guess reads each page as; the generator checks them
# against the tables.
PAGES = {
    '437': ['de', 'fr', 'es', 'it', 'nl', 'sv', 'fi', 'ca'],
    '775': ['pl', 'sl', 'lt', 'lv', 'et', 'de', 'da', 'sv', 'no', 'fi'],
    '808': ['ru'],
    '850': ['et', 'de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'is', 'ca'],
    '852': ['cs', 'sk', 'pl', 'hu', 'hr', 'sl', 'de', 'fi'],
    '857': ['tr', 'et', 'de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'ca'],
    '858': ['et', 'de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'is', 'ca'],
    '866': ['ru'],
    '1250': ['cs', 'sk', 'pl', 'hu', 'hr', 'sl', 'de', 'fi'],
    '1252': ['et', 'de', 'fr', 'es', 'pt', 'it', 'nl', 'da', 'sv', 'no', 'fi', 'is', 'ca'],
    'kam': ['cs', 'sk', 'sl', 'de', 'fi'],
    'maz': ['pl', 'de', 'fr', 'nl', 'fi'],
}
ENCIDS = ['437', '775', '808', '850', '852', '857', '858', '866', '1250', '1252', 'kam', 'maz']


def held_out(name):
    """One file (or word) in five is held out, by a hash of its name."""
    return hashlib.sha256(name.encode('utf-8')).digest()[0] % 5 == 0


def packages():
    return sorted({source[0] for sources in SOURCES.values() for source in sources if source})


def versions():
    """Each package's installed version, as dpkg has it."""
    names = packages()
    out = subprocess.run(['dpkg-query', '-W', '-f', '${Package} ${Version}\\n'] + names,
                         check=True, capture_output=True, text=True).stdout
    found = dict(line.split(' ', 1) for line in out.splitlines() if ' ' in line)
    return [(name, found.get(name, '')) for name in names]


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


def package_files(package):
    """The files a package installed, as dpkg lists them."""
    out = subprocess.run(['dpkg-query', '-L', package], check=True, capture_output=True, text=True).stdout
    return set(out.splitlines())


def manpage_files(package, directory):
    """The package's own pages in the directory: other packages put their
    translated pages there too, whose text and versions the model would
    otherwise learn unrecorded, and differently on every machine."""
    own = package_files(package)
    return sorted(path for path in glob.glob(os.path.join(directory, 'man*', '*.gz'))
                  if path in own and
                  not (os.path.basename(os.path.dirname(path)) == 'man7' and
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


# Firefox's messages: a value's placeables, markup and format codes, none
# of them text of its language, taken away.
_FTL_ENTRY = re.compile(r'^(?:-?[A-Za-z][\w-]*|\s+\.[\w-]+)\s*=\s?(.*)$')
_PROPERTIES_ENTRY = re.compile(r'^\s*[\w.@-]+\s*[=:]\s*(.*)$')
_DTD_ENTRY = re.compile(r'<!ENTITY\s+\S+\s+"([^"]*)"\s*>')
_MARKUP = re.compile(r'\{[^{}]*\}|<[^<>]*>|&[#\w]+;|%(?:\d\$)?[\w@]|\$\w+|#\d')
_UNICODE_ESCAPE = re.compile(r'\\u([0-9A-Fa-f]{4})')
# A message left in English: the language pack's file was not translated.
_ENGLISH = re.compile(r'\b(the|you|your|this|that|with|are|will|have|been|which|when|please)\b', re.IGNORECASE)


def message_values(name, raw):
    """The text of each message of a language pack's file."""
    if name.endswith('.dtd'):
        values = _DTD_ENTRY.findall(raw)
    else:
        values = []
        entry = _FTL_ENTRY if name.endswith('.ftl') else _PROPERTIES_ENTRY
        for line in raw.split('\n'):
            if line.lstrip().startswith(('#', '!', '[')):
                continue
            match = entry.match(line)
            if match:
                values.append(match.group(1))
            elif name.endswith('.ftl') and line.startswith('    ') and values:
                values[-1] += ' ' + line.strip()
    result = []
    for value in values:
        value = _UNICODE_ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), value)
        value = _MARKUP.sub(' ', value.replace('\\n', ' ')).strip()
        value = re.sub(r'\s+', ' ', value)
        if sum(c.isalpha() for c in value) >= 3 and not _ENGLISH.search(value):
            result.append(unicodedata.normalize('NFC', value))
    return result


def language_pack(locale):
    """(name, text) of each message file of a Firefox language pack, the
    name without the locale."""
    path = os.path.join(LANGUAGE_PACKS, f'langpack-{locale}@firefox-esr.mozilla.org.xpi')
    with zipfile.ZipFile(path) as pack:
        for name in sorted(pack.namelist()):
            if not name.endswith(('.ftl', '.properties', '.dtd')):
                continue
            values = message_values(name, pack.read(name).decode('utf-8', 'replace'))
            if values:
                yield name.replace(locale, 'LL'), '\n'.join(values)


# Characters that draw: box drawing, blocks and shades, and the ASCII
# that stands for them.
_DRAWING = re.compile('[\u2500-\u259f]')
_RUN = re.compile(r'([^\w\s])\1{2,}|[-+|=_*#~^<>/\\`\']{4,}')


def cleaned(text):
    """The text without what draws: the lines of trees, tables and ASCII
    art, and runs of one sign, which no language writes."""
    lines = []
    for line in text.split('\n'):
        if _DRAWING.search(line):
            continue
        line = _RUN.sub(' ', line)
        marks = sum(1 for c in line if not (c.isalnum() or c.isspace()))
        if marks * 3 > len(line) + 6:
            continue
        lines.append(line)
    return '\n'.join(lines)


def texts(language, want_held_out, limit):
    """(name, text) of the language's training or held-out side, in a fixed
    order, up to limit characters in all: its language pack's messages,
    then its manual pages, then its word list, each source at most a
    third of the limit if the others have text, and the word list, which
    holds no sentences, no more than the language pack."""
    manuals, pack, word_source = SOURCES[language]
    share = limit // 3
    total = 0
    taken = 0
    for name, text in language_pack(pack[1]):
        if held_out(name) != want_held_out:
            continue
        text = cleaned(text)
        yield name, text
        taken += len(text)
        if taken >= share:
            break
    total += taken
    pack_size = taken
    if manuals:
        taken = 0
        for path in manpage_files(manuals[0], manuals[1]):
            name = file_name(path, manuals[1])
            if held_out(name) != want_held_out:
                continue
            text = cleaned(manpage_text(path))
            if not text:
                continue
            yield name, text
            taken += len(text)
            if taken + total >= limit or (word_source and taken >= share):
                break
        total += taken
    if word_source and total < limit:
        words = [w for w in word_list(word_source[1]) if held_out(w) == want_held_out]
        # The words as running text: lines of ten, in a fixed shuffled
        # order so that neighbours are not all of one stem.
        words.sort(key=lambda w: hashlib.sha256(w.encode('utf-8')).digest())
        lines = [' '.join(words[i:i + 10]) for i in range(0, len(words), 10)]
        text = '\n'.join(lines)[:min(share, pack_size, limit - total)]
        yield os.path.basename(word_source[1]) + '.dic', text
