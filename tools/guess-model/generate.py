#!/usr/bin/env python3
"""Writes src/guess_model.cpp, the statistics varuroru-guess scores with.

    tools/guess-model/generate.py VARURORU [OUTPUT]

VARURORU is the converter, whose dumps (varuroru -d ENCID) give the code
page tables. The texts are the training side of the Debian packages named
in corpus.py (Firefox ESR's language packs, translated manual pages and
word lists); the tables of the encodings outside the registry, which the
guess names but never converts, come from Python's codecs. The same
packages, tables and command give the same file, byte for byte.
"""

import argparse
import codecs
import math
import os
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The symbols every language shares: the ASCII classes and letters, then
# the two that stand for a character outside a language's alphabet.
SPACE, DIGIT, PUNCT, FIRST_ASCII_LETTER = 0, 1, 2, 3
FOREIGN = FIRST_ASCII_LETTER + 26  # a letter outside the language's alphabet
SIGN = FOREIGN + 1                 # a sign above U+007F: the language prices nothing of it
FIRST_OWN = SIGN + 1               # the language's own letters above U+007F
COST_UNITS_PER_BIT = 8
MOST_COST = 255
TEXT_LIMIT = 1_500_000             # characters of training text per language
MOST_OWN_LETTERS = 48
SHARE_OF_OWN_LETTER = 2e-5         # of the language's characters, to be in its alphabet
# A page that lacks a letter making this share of a language's letters
# above U+007F can't write the language; one that lacks only rarer ones
# (Estonian's š and ž, of loanwords) can.
SHARE_TO_WRITE = 0.03

# The encodings outside the registry that the guess can name, as iconv
# spells them, with Python's codec for their tables. In the order they
# are preferred where two read a file alike.
FOREIGN_ENCODINGS = [
    ('windows-1251', 'cp1251'), ('koi8-r', 'koi8_r'), ('iso-8859-5', 'iso8859_5'),
    ('maccyrillic', 'mac_cyrillic'), ('cp855', 'cp855'),
    ('windows-1254', 'cp1254'), ('iso-8859-9', 'iso8859_9'),
    ('windows-1257', 'cp1257'), ('iso-8859-13', 'iso8859_13'), ('iso-8859-4', 'iso8859_4'),
    ('iso-8859-2', 'iso8859_2'), ('mac-centraleurope', 'mac_latin2'),
    ('iso-8859-15', 'iso8859_15'), ('macintosh', 'mac_roman'),
    ('cp860', 'cp860'), ('cp863', 'cp863'), ('cp865', 'cp865'),
]
UNDEFINED = 0x003F  # a table's entry for a byte the encoding leaves undefined

# Signs, scored alike in every language: their classes.
SIGN_CLASSES = ['box', 'block', 'arrow', 'math', 'currency', 'quote', 'dash', 'punctuation',
                'number', 'symbol', 'blank']
DRAWING = ('box', 'block')
# What stands beside a sign: the context classes.
CONTEXTS = ['space', 'digit', 'punctuation', 'letter', 'same sign', 'other sign']
# Drawing is cleaned from the training text (no language writes it), so
# its costs are set here, in bits: a rule or frame is drawn with runs of
# one character and with joins whose arms meet, beside blanks more than
# letters.
DRAWING_COST = 5
DRAWING_CONTEXT = {'space': 1, 'digit': 3, 'punctuation': 2, 'letter': 4, 'same sign': 0.25,
                   'other sign': 1.5}
# The training text holds few signs, most of them never: what a sign costs
# at most, in bits, by how common it is in European text, and how many
# times a sign is taken as seen besides, in each context alike.
COMMON_SIGNS = '\u20ac\u00a7\u00ab\u00bb\u201c\u201d\u201e\u2018\u2019\u201a\u2013\u2014\u2026\u00b0\u00b7\u2022\u00bf\u00a1\u00d7\u00b1'
COMMON_COST, LATIN_SIGN_COST, RARE_SIGN_COST = 4, 7, 10
CONTEXT_PRIOR = 12
ARMS_APART = 8  # two joins side by side whose arms don't meet
ARMS_OPEN = 4   # a join's arm reaching to a character that draws nothing
# The pieces of training text that set the limits of a reading's mean
# cost, for short inputs and long ones.
PIECE_LENGTHS = (60, 400)


# Characters and their symbols.

def fold(c):
    """The case-free form of a character: its lower case."""
    if c == '\u0130':  # Turkish capital dotted I
        return 'i'
    lower = c.lower()
    return lower if len(lower) == 1 else c


def is_letter(c):
    return unicodedata.category(c).startswith('L')


def is_blank(c):
    """A space above U+007F or an invisible sign (soft hyphen): read as a space."""
    return unicodedata.category(c) in ('Zs', 'Cf')


def ascii_symbol(c):
    if c.isascii() and 'a' <= c.lower() <= 'z':
        return FIRST_ASCII_LETTER + ord(c.lower()) - ord('a')
    if c.isdigit():
        return DIGIT
    if c.isspace() or ord(c) < 0x20 or ord(c) == 0x7F:
        return SPACE
    return PUNCT


def sign_class(c):
    if is_blank(c):
        return 'blank'
    p = ord(c)
    if 0x2500 <= p <= 0x257F:
        return 'box'
    if 0x2580 <= p <= 0x25FF:
        return 'block'
    if 0x2190 <= p <= 0x21FF:
        return 'arrow'
    category = unicodedata.category(c)
    if category == 'Sm':
        return 'math'
    if category == 'Sc':
        return 'currency'
    if category in ('Pi', 'Pf') or c in '\u201e\u201a':
        return 'quote'
    if category == 'Pd':
        return 'dash'
    if category.startswith('P'):
        return 'punctuation'
    if category.startswith('N'):
        return 'number'
    return 'symbol'


ARMS = {'LIGHT': 1, 'SINGLE': 1, 'HEAVY': 2, 'DOUBLE': 3}


def arms(c):
    """A box drawing character's arms to the left and the right: 0 none,
    1 single, 2 heavy, 3 double."""
    name = unicodedata.name(c, '')
    if not name.startswith('BOX DRAWINGS '):
        return 0, 0
    words = name[len('BOX DRAWINGS '):].replace(' AND ', ' ').split()
    weights = {}
    if words[0] in ARMS:  # "DOUBLE DOWN AND LEFT": one weight for all
        for word in words[1:]:
            weights[word] = ARMS[words[0]]
    else:  # "DOWN SINGLE AND LEFT DOUBLE": each direction its weight
        for direction, weight in zip(words[0::2], words[1::2]):
            weights[direction] = ARMS.get(weight, 1)
    left = weights.get('LEFT', weights.get('HORIZONTAL', 0))
    right = weights.get('RIGHT', weights.get('HORIZONTAL', 0))
    return left, right


def context_of(c, sign):
    """The class of the character c beside the sign."""
    if c == sign:
        return CONTEXTS.index('same sign')
    if ord(c) < 0x80:
        s = ascii_symbol(c)
        return [CONTEXTS.index('space'), CONTEXTS.index('digit'), CONTEXTS.index('punctuation')][s] \
            if s <= PUNCT else CONTEXTS.index('letter')
    if is_letter(c):
        return CONTEXTS.index('letter')
    if is_blank(c):
        return CONTEXTS.index('space')
    return CONTEXTS.index('other sign')


def cost_of(p):
    return min(MOST_COST, round(-math.log2(p) * COST_UNITS_PER_BIT))


# The inputs: tables and texts.

def registry_tables(varuroru):
    """Each registry page's 128 code points, from the converter's dumps."""
    tables = {}
    with tempfile.TemporaryDirectory() as directory:
        for encid in corpus.ENCIDS:
            path = os.path.join(directory, 'dump.' + encid)
            subprocess.run([varuroru, '-d', encid, path], check=True, stdout=subprocess.DEVNULL)
            data = open(path, 'rb').read()
            tables[encid] = [data[2 * i] | data[2 * i + 1] << 8 for i in range(128)]
    return tables


def foreign_tables():
    """The foreign encodings' 128 code points; C1 controls and undefined
    bytes as UNDEFINED."""
    tables = {}
    for name, codec in FOREIGN_ENCODINGS:
        table = []
        for b in range(0x80, 0x100):
            try:
                c = bytes([b]).decode(codec)
            except UnicodeDecodeError:
                c = '?'
            table.append(UNDEFINED if len(c) != 1 or 0x80 <= ord(c) < 0xA0 else ord(c))
        tables[name] = table
    return tables


def tables_hash(tables):
    """FNV-1a, 64 bits, over the registry's tables in its order, two bytes
    an entry, low first: the guess's test computes it again."""
    value = 0xcbf29ce484222325
    for encid in corpus.ENCIDS:
        for point in tables[encid]:
            for byte in (point & 0xFF, point >> 8):
                value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


def training_texts():
    texts = {}
    for language in corpus.SOURCES:
        texts[language] = '\n'.join(text for _, text in corpus.texts(language, False, TEXT_LIMIT))
        print(f'{language}: {len(texts[language])} characters', file=sys.stderr)
    return texts


# The model.

def alphabets(texts):
    """Each language's own letters, lower case: the letters above U+007F it
    uses often, and the share of its letters above U+007F each makes."""
    own = {}
    shares = {}
    for language, text in texts.items():
        counts = {}
        for c in text:
            if ord(c) >= 0x80 and is_letter(c) and not fold(c).isascii():
                f = fold(c)
                counts[f] = counts.get(f, 0) + 1
        least = max(5, SHARE_OF_OWN_LETTER * len(text))
        common = sorted((c for c in counts if counts[c] >= least), key=lambda c: (-counts[c], c))
        own[language] = sorted(common[:MOST_OWN_LETTERS])
        total = sum(counts[c] for c in own[language]) or 1
        shares[language] = {c: counts[c] / total for c in own[language]}
    return own, shares


class Symbols:
    """The global symbols: the shared ones, then every letter above U+007F
    of a table, lower case, then every sign."""

    def __init__(self, points):
        chars = [chr(p) for p in points]
        self.letters = sorted({fold(c) for c in chars if is_letter(c) and not fold(c).isascii()})
        self.signs = sorted({c for c in chars if not is_letter(c)})
        self.first_letter = FIRST_ASCII_LETTER + 26
        self.first_sign = self.first_letter + len(self.letters)
        self.count = self.first_sign + len(self.signs)
        self.letter_index = {c: self.first_letter + i for i, c in enumerate(self.letters)}
        self.sign_index = {c: self.first_sign + i for i, c in enumerate(self.signs)}

    def of(self, c):
        if ord(c) < 0x80:
            return ascii_symbol(c)
        if is_letter(c):
            if fold(c).isascii():
                return ascii_symbol(fold(c))
            return self.letter_index.get(fold(c), None)
        return self.sign_index.get(c, None)


def local_symbols(symbols, own):
    """A language's symbol of each global one: its own letters after the
    shared symbols, other letters foreign, signs as SIGN."""
    local = list(range(FIRST_ASCII_LETTER + 26))
    for c in symbols.letters:
        local.append(FIRST_OWN + own.index(c) if c in own else FOREIGN)
    local += [SIGN] * len(symbols.signs)
    return local


def language_costs(text, local_of_char, size, foreign_letters):
    """Witten-Bell: each symbol's successors, backed off to how often each
    symbol comes at all. Costs of a symbol after another. A letter outside
    the alphabet is one of foreign_letters, each as likely."""
    pairs = [[0] * size for _ in range(size)]
    previous = SPACE
    for c in text:
        s = local_of_char(c)
        pairs[previous][s] += 1
        previous = s
    totals = [sum(row) for row in pairs]
    every = sum(totals)
    unigram = [(sum(pairs[a][b] for a in range(size)) + 0.5) / (every + 0.5 * size) for b in range(size)]
    # Every reading reads a byte above 0x7F as a character above U+007F:
    # a letter there costs what it costs given that the language writes
    # such a letter at all, so that a language that writes few is not the
    # dearer for it; and a sign nothing (the signs' own model prices it,
    # alike in every language).
    high = [FOREIGN] + list(range(FIRST_OWN, size))
    mass = sum(unigram[b] for b in high)
    costs = []
    for a in range(size):
        seen = sum(1 for n in pairs[a] if n) or 1
        p = [(pairs[a][b] + seen * unigram[b]) / (totals[a] + seen) for b in range(size)]
        row = []
        for b in range(size):
            if a == SIGN or b == SIGN:
                row.append(0)
            elif b in high:
                row.append(max(0, cost_of(p[b] / mass / (foreign_letters if b == FOREIGN else 1))))
            else:
                row.append(cost_of(p[b]))
        costs.append(row)
    return costs


def sign_model(texts, symbols):
    """What a sign costs, the same in every language, learnt from all the
    languages' text together: how often each sign comes, and what it
    stands after and before. A sign seen seldom or never is taken to stand
    beside each context alike."""
    counts = {c: 0 for c in symbols.signs}
    before = {c: [0] * len(CONTEXTS) for c in symbols.signs}
    after = {c: [0] * len(CONTEXTS) for c in symbols.signs}
    every = 0  # characters above U+007F: a sign's cost is its share of them
    for text in texts.values():
        every += sum(1 for c in text if ord(c) >= 0x80)
        for i, c in enumerate(text):
            if c in counts:
                counts[c] += 1
                before[c][context_of(text[i - 1] if i else '\n', c)] += 1
                after[c][context_of(text[i + 1] if i + 1 < len(text) else '\n', c)] += 1
    unigram = {}
    contexts = {}
    for c in symbols.signs:
        if sign_class(c) in DRAWING:
            unigram[c] = DRAWING_COST * COST_UNITS_PER_BIT
            row = [round(DRAWING_CONTEXT[x] * COST_UNITS_PER_BIT) for x in CONTEXTS]
            contexts[c] = (row, row)
            continue
        most = COMMON_COST if c in COMMON_SIGNS else \
            LATIN_SIGN_COST if ord(c) <= 0xFF or 0x2000 <= ord(c) <= 0x20FF else RARE_SIGN_COST
        unigram[c] = min(most * COST_UNITS_PER_BIT, cost_of((counts[c] + 0.5) / every))
        rows = []
        for seen in (before[c], after[c]):
            total = sum(seen) + CONTEXT_PRIOR
            rows.append([cost_of((n + CONTEXT_PRIOR / len(CONTEXTS)) / total) for n in seen])
        contexts[c] = tuple(rows)
    return unigram, contexts


def writable(table, own, shares):
    """Whether a table holds every letter that makes a share of the
    language's letters above U+007F."""
    held = {fold(chr(p)) for p in table if p != UNDEFINED}
    return all(c in held for c in own if shares[c] >= SHARE_TO_WRITE)


class Scorer:
    """Scores text as the guess does, for the limits the model sets."""

    def __init__(self, symbols, unigram, contexts, models):
        self.symbols = symbols
        self.unigram = unigram
        self.contexts = contexts
        self.models = models

    def is_box(self, c):
        return c in self.unigram and sign_class(c) == 'box'

    def sign_part(self, a, b):
        cost = 0
        if b in self.unigram:
            cost += (0 if a == b else self.unigram[b]) + self.contexts[b][0][context_of(a, b)]
        if a in self.unigram:
            cost += self.contexts[a][1][context_of(b, a)]
            if b in self.unigram and a != b and sign_class(a) == sign_class(b) and arms(a)[1] != arms(b)[0]:
                cost += ARMS_APART * COST_UNITS_PER_BIT
        if arms(a)[1] and not self.is_box(b):
            cost += ARMS_OPEN * COST_UNITS_PER_BIT
        if arms(b)[0] and not self.is_box(a):
            cost += ARMS_OPEN * COST_UNITS_PER_BIT
        return cost

    def piece_means(self, language, text, length):
        """The mean cost of a pair with a character above U+007F, in each
        piece of the text of the given length."""
        local, size, costs = self.models[language]
        means = []
        for start in range(0, len(text) - length, length):
            piece = text[start:start + length]
            cost = events = 0
            previous = '\n'
            for c in piece:
                if ord(c) >= 0x80 or ord(previous) >= 0x80:
                    a, b = self.symbols.of(previous), self.symbols.of(c)
                    if a is not None and b is not None:
                        cost += costs[local[a] * size + local[b]] + self.sign_part(previous, c)
                        events += 1
                previous = c
            if events >= 4:
                means.append(cost / events)
        means.sort()
        return means


def build(args):
    tables = registry_tables(args.varuroru)
    foreign = foreign_tables()
    texts = training_texts()
    own, shares = alphabets(texts)
    points = sorted({p for table in list(tables.values()) + list(foreign.values()) for p in table
                     if p >= 0x80})
    symbols = Symbols(points)
    for language in texts:
        missing = [c for c in own[language] if c not in symbols.letter_index]
        own[language] = [c for c in own[language] if c in symbols.letter_index]
        if missing:
            print(f'{language}: in no table: {" ".join(missing)}', file=sys.stderr)
    models = {}
    for language, text in texts.items():
        local = local_symbols(symbols, own[language])
        size = FIRST_OWN + len(own[language])

        def local_of_char(c, local=local):
            s = symbols.of(c)
            if s is None:
                return SIGN if not is_letter(c) else FOREIGN
            return local[s]
        costs = language_costs(text, local_of_char, size, len(symbols.letters) - len(own[language]))
        models[language] = (local, size, [x for row in costs for x in row])
    unigram, contexts = sign_model(texts, symbols)
    page_languages = {}
    for name, table in list(tables.items()) + list(foreign.items()):
        page_languages[name] = [l for l in corpus.SOURCES if writable(table, own[l], shares[l])]
    for encid in corpus.ENCIDS:
        if page_languages[encid] != corpus.PAGES[encid]:
            sys.exit(f'{encid} writes {" ".join(page_languages[encid])}, not what corpus.PAGES says')
    scorer = Scorer(symbols, unigram, contexts, models)
    # Per length of input, short and long: the limits on the mean cost per
    # pair of a reading, from pieces of the training text of that length.
    doubtful, unknown = [], []
    for length in PIECE_LENGTHS:
        # A short piece's mean varies more: its limits are the rarer. A long
        # input's mean varies less than a long piece's: one that no more
        # than 1 in 100 of them reach is no text.
        share_doubtful, share_unknown = (0.999, 1) if length == PIECE_LENGTHS[0] else (0.99, 0.99)
        at_doubtful, at_unknown = [], []
        for language, text in texts.items():
            means = scorer.piece_means(language, text, length)
            if means:
                at_doubtful.append(means[min(len(means) - 1, int(len(means) * share_doubtful))])
                at_unknown.append(means[min(len(means) - 1, int(len(means) * share_unknown))])
        doubtful.append(math.ceil(max(at_doubtful)))
        unknown.append(math.ceil(max(at_unknown)))
    return {
        'tables': tables, 'foreign': foreign, 'own': own, 'symbols': symbols, 'models': models,
        'unigram': unigram, 'contexts': contexts, 'page_languages': page_languages,
        'doubtful': doubtful, 'unknown': unknown,
    }


# The file.

def c_char(c):
    return f'U+{ord(c):04X} {c}' if unicodedata.category(c)[0] in 'LPSN' else f'U+{ord(c):04X}'


def write_header(w, command):
    w('// Generated by ' + command + ' from the training side of')
    w('// these Debian packages (see tools/guess-model/corpus.py), as installed:')
    for name, version in corpus.versions():
        w(f'//   {name} {version or "(not installed)"}')
    w('// the code page tables of varuroru -d, and the tables of the encodings')
    w("// outside the registry from Python's codecs. Do not edit: run the")
    w('// command again. The format is defined in src/guess_model.h.')
    w('#include "guess_model.h"')
    w('')
    w('namespace guessmodel {')
    w('')


def write_symbols(w, model):
    symbols = model['symbols']
    w(f'static_assert({COST_UNITS_PER_BIT} == costUnitsPerBit);')
    w(f'static_assert({FIRST_ASCII_LETTER} == firstAsciiLetter && {FOREIGN} == foreignLetter && '
      f'{SIGN} == signSymbol && {FIRST_OWN} == firstOwnLetter);')
    w(f'static_assert({symbols.first_letter} == firstLetter);')
    w(f'const int firstSign = {symbols.first_sign};')
    w(f'const int symbolCount = {symbols.count};')
    w(f'static_assert({symbols.count} <= mostSymbols);')
    w('')
    w('// Every code point above U+007F of a table, ascending, and its symbol.')
    points = sorted({p for t in list(model['tables'].values()) + list(model['foreign'].values()) for p in t
                     if p >= 0x80})
    w(f'const Letter letters[{len(points)}] = {{')
    for p in points:
        c = chr(p)
        w(f'    {{0x{p:04X}, {symbols.of(c)}}},  // {c_char(c)}')
    w('};')
    w(f'const int letterCount = {len(points)};')
    w('')
    w('// The signs, from symbol firstSign on: class, cost, for box drawing the')
    w('// arms to the left and the right, and the cost of the sign after each')
    w('// context and of each context after the sign; contexts: ' + ', '.join(CONTEXTS) + '.')
    w(f'const Sign signs[{len(symbols.signs)}] = {{')
    for c in symbols.signs:
        left, right = arms(c)
        after, before = model['contexts'][c]
        w(f'    {{{SIGN_CLASSES.index(sign_class(c))}, {model["unigram"][c]}, {left}, {right}, '
          f'{{{", ".join(map(str, after))}}}, {{{", ".join(map(str, before))}}}}},  // {c_char(c)}')
    w('};')
    w('')
    w(f'const std::uint8_t armsApart = {ARMS_APART * COST_UNITS_PER_BIT};')
    w(f'const std::uint8_t armsOpen = {ARMS_OPEN * COST_UNITS_PER_BIT};')
    w('')


def write_languages(w, model):
    names = list(corpus.SOURCES)
    for language in names:
        local, size, costs = model['models'][language]
        w(f'// {language}: its own letters from symbol {FIRST_OWN} on: {" ".join(model["own"][language])}')
        w(f'const std::uint8_t {language}Symbols[{len(local)}] = {{')
        for i in range(0, len(local), 24):
            w('    ' + ', '.join(str(x) for x in local[i:i + 24]) + ',')
        w('};')
        w(f'const std::uint8_t {language}Costs[{size} * {size}] = {{')
        for a in range(size):
            w('    ' + ','.join(str(x) for x in costs[a * size:(a + 1) * size]) + f',  // after {a}')
        w('};')
        w('')
    w(f'const Language languages[{len(names)}] = {{')
    for language in names:
        w(f'    {{{model["models"][language][1]}, {language}Symbols, {language}Costs}},  // {language}')
    w('};')
    w(f'const int languageCount = {len(names)};')
    w('')


def write_pages(w, model):
    names = list(corpus.SOURCES)

    def languages_of(name):
        indexes = [str(names.index(l)) for l in model['page_languages'][name]]
        return f'{len(indexes)}, {{{", ".join(indexes)}}}'
    w('// The languages each page of the registry is read as: every language')
    w('// whose letters it holds.')
    w('const PageLanguages pageLanguages[] = {')
    for encid in corpus.ENCIDS:
        w(f'    {{"{encid}", {languages_of(encid)}}},  // {" ".join(model["page_languages"][encid])}')
    w('};')
    w('static_assert(sizeof pageLanguages / sizeof pageLanguages[0] == codePageCount,')
    w('              "pageLanguages must list every page of the registry: make the model again");')
    w(f'const int pageLanguageCount = {len(corpus.ENCIDS)};')
    w('')
    w('// The encodings outside the registry, as iconv spells them: their tables')
    w('// (U+003F for a byte they leave undefined or a control) and languages.')
    w(f'const ForeignPage foreignPages[foreignPageCount] = {{')
    for name, _ in FOREIGN_ENCODINGS:
        w(f'    {{"{name}", {languages_of(name)},')
        table = model['foreign'][name]
        w('     {' + ', '.join(f'0x{p:04X}' for p in table[:64]) + ',')
        w('      ' + ', '.join(f'0x{p:04X}' for p in table[64:]) + '}},')
    w('};')
    w(f'static_assert({len(FOREIGN_ENCODINGS)} == foreignPageCount);')
    w('')


def write(args, model):
    out = []
    w = out.append
    command = 'tools/guess-model/generate.py VARURORU'
    write_header(w, command)
    write_symbols(w, model)
    write_languages(w, model)
    write_pages(w, model)
    w('// A reading whose mean cost per scored pair is above doubtfulMeanCost')
    w('// is doubtful, and above notTextMeanCost no language reads it as text.')
    w(f'// For short inputs: 1 in 1000 of the {PIECE_LENGTHS[0]}-character pieces of the')
    w('// training text scored worse in its own language, and none; for long')
    w(f'// ones, 1 in 100 of the {PIECE_LENGTHS[1]}-character pieces for both.')
    w(f'const int doubtfulMeanCost[2] = {{{model["doubtful"][0]}, {model["doubtful"][1]}}};')
    w(f'const int notTextMeanCost[2] = {{{model["unknown"][0]}, {model["unknown"][1]}}};')
    w('')
    w('// FNV-1a of the registry\'s tables the model was made from.')
    w(f'const std::uint64_t tablesHash = 0x{tables_hash(model["tables"]):016X}u;')
    w('')
    w('}  // namespace guessmodel')
    with open(args.output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[1])
    parser.add_argument('varuroru', help='the converter, for its tables')
    parser.add_argument('output', nargs='?', default=os.path.join(ROOT, 'src', 'guess_model.cpp'))
    args = parser.parse_args()
    write(args, build(args))


if __name__ == '__main__':
    main()
