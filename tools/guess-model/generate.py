#!/usr/bin/env python3
"""Writes src/guess_model.cpp, the statistics varuroru-guess scores with.

    tools/guess-model/generate.py [--limit CHARS] [OUTPUT]

It reads the training side of the Debian packages named in corpus.py
(translated manual pages, and hunspell word lists for the languages that
have no manual pages) and the code page tables of src/codepages.cpp, and
writes the model in the format src/guess_model.h defines. The same
packages and the same command give the same file, byte for byte.
"""

import argparse
import math
import os
import re
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

SPACE, PUNCT, FIRST_LETTER, FOREIGN, DRAWING, SIGN, BLANK, FIRST_OWN = 0, 1, 2, 28, 29, 30, 31, 32
NONE, LOWER, UPPER = 0, 1, 2
COST_UNITS_PER_BIT = 8
MOST_OWN_LETTERS = 40
SHARE_OF_OWN_LETTER = 2e-5  # of the language's characters, to be in its alphabet


def fold(c):
    if c == '\u0130':  # Turkish capital dotted I
        return 'i'
    lower = c.lower()
    return lower if len(lower) == 1 else c


def letter_case(c):
    category = unicodedata.category(c)
    if category in ('Lu', 'Lt'):
        return UPPER
    if category == 'Ll':
        return LOWER
    return NONE


def is_blank(c):
    """A space above U+007F, or an invisible sign (soft hyphen, zero width)."""
    return unicodedata.category(c) in ('Zs', 'Cf')


def is_letter(c):
    return unicodedata.category(c).startswith('L')


def other_symbol(c):
    """The symbol of a character above U+007F outside an alphabet."""
    if is_letter(c):
        return FOREIGN
    if is_blank(c):
        return BLANK
    if 0x2500 <= ord(c) <= 0x25FF:
        return DRAWING
    return SIGN


def ascii_symbol(c):
    if 'a' <= c.lower() <= 'z' and c.isascii():
        return FIRST_LETTER + ord(c.lower()) - ord('a')
    if c.isspace() or ord(c) < 0x20 or ord(c) == 0x7F:
        return SPACE
    return PUNCT


def table_codepoints():
    """Every code point above U+007F in any of the code page tables."""
    source = open(os.path.join(ROOT, 'src', 'codepages.cpp'), encoding='utf-8').read()
    points = {int(h, 16) for h in re.findall(r'0x([0-9A-F]{4})', source)}
    return sorted(p for p in points if p >= 0x80)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[1])
    parser.add_argument('--limit', type=int, default=3_000_000,
                        help='characters of training text read per language')
    parser.add_argument('output', nargs='?', default=os.path.join(ROOT, 'src', 'guess_model.cpp'))
    args = parser.parse_args()

    languages = list(corpus.SOURCES)
    texts = {}
    for language in languages:
        parts = [text for _, text in corpus.texts(language, False, args.limit)]
        texts[language] = '\n'.join(parts)
        print(f'{language}: {len(texts[language])} characters', file=sys.stderr)

    # Each language's own letters: the characters above U+007F it uses often.
    own = {}
    for language in languages:
        counts = {}
        for c in texts[language]:
            if ord(c) >= 0x80 and not is_blank(c):
                f = fold(c)
                counts[f] = counts.get(f, 0) + 1
        least = max(5, SHARE_OF_OWN_LETTER * len(texts[language]))
        common = sorted((c for c in counts if counts[c] >= least), key=lambda c: (-counts[c], c))
        own[language] = sorted(common[:MOST_OWN_LETTERS])

    alphabet = sorted({c for language in languages for c in own[language]})
    global_symbol = {c: FIRST_OWN + i for i, c in enumerate(alphabet)}
    assert FIRST_OWN + len(alphabet) <= 256

    def symbol_of(c):
        """A code point's global symbol."""
        if ord(c) < 0x80:
            return ascii_symbol(c)
        f = fold(c)
        if f in global_symbol:
            return global_symbol[f]
        return other_symbol(c)

    # Per language: its symbols, from the global ones, and its costs.
    models = {}
    limits = []
    pooled = {'letter_punct': [], 'cells': {}, 'cases': []}
    by_kind = sorted(languages, key=lambda l: corpus.SOURCES[l][0] != 'man')
    for language in by_kind:
        local = {}
        for g in range(FIRST_OWN):
            local[g] = g
        for i, c in enumerate(own[language]):
            local[global_symbol[c]] = FIRST_OWN + i
        for c in alphabet:
            g = global_symbol[c]
            if g not in local:
                local[g] = other_symbol(c)
        size = FIRST_OWN + len(own[language])
        pairs = [[0] * size for _ in range(size)]
        cases = [[0] * 3 for _ in range(3)]
        sequence = [(local[symbol_of(c)], letter_case(c)) for c in texts[language]]
        previous = (SPACE, NONE)
        for item in sequence:
            pairs[previous[0]][item[0]] += 1
            cases[previous[1]][item[1]] += 1
            previous = item
        # Witten-Bell: each symbol's successors, backed off to how often
        # each symbol comes at all.
        totals = [sum(row) for row in pairs]
        every = sum(totals)
        unigram = [(sum(pairs[a][b] for a in range(size)) + 0.5) / (every + 0.5 * size)
                   for b in range(size)]
        costs = []
        for a in range(size):
            seen = sum(1 for n in pairs[a] if n) or 1
            row = []
            for b in range(size):
                p = (pairs[a][b] + seen * unigram[b]) / (totals[a] + seen)
                row.append(min(255, round(-math.log2(p) * COST_UNITS_PER_BIT)))
            costs.append(row)
        case_costs = []
        for a in range(3):
            row_total = sum(cases[a]) + 1.5
            case_costs.append([min(255, round(-math.log2((cases[a][b] + 0.5) / row_total)
                                              * COST_UNITS_PER_BIT)) for b in range(3)])

        # A word list holds no punctuation and no sentences: for its
        # language, the pairs with punctuation and the changes of case cost
        # what they cost on the average in the languages of running text,
        # which come first. Punctuation is followed as a blank is.
        letters = [a for a in range(size) if FIRST_LETTER <= a < FOREIGN + 1 or a >= FIRST_OWN]
        spaces = [(SPACE, PUNCT), (PUNCT, SPACE), (PUNCT, PUNCT), (SPACE, SPACE)]
        if corpus.SOURCES[language][0] == 'man':
            ends = sum(pairs[a][PUNCT] for a in letters) / max(1, sum(totals[a] for a in letters))
            pooled['letter_punct'].append(ends)
            for cell in spaces:
                pooled['cells'].setdefault(cell, []).append(costs[cell[0]][cell[1]])
            pooled['cases'].append(case_costs)
        else:
            mean = sum(pooled['letter_punct']) / len(pooled['letter_punct'])
            for a in letters:
                costs[a][PUNCT] = min(255, round(-math.log2(mean) * COST_UNITS_PER_BIT))
                costs[PUNCT][a] = costs[SPACE][a]
            for cell in spaces:
                values = pooled['cells'][cell]
                costs[cell[0]][cell[1]] = round(sum(values) / len(values))
            case_costs = [[round(sum(c[a][b] for c in pooled['cases']) / len(pooled['cases']))
                           for b in range(3)] for a in range(3)]

        # What a pair with a character above U+007F costs in the language's
        # own text on the average, in 1/16 units: the guess measures a
        # reading against it, so that a language learnt from a word list,
        # whose costs are flatter, is not outscored by one learnt from
        # running text.
        total = count = 0
        previous = (SPACE, NONE)
        previous_high = False
        for c, item in zip(texts[language], sequence):
            high = ord(c) >= 0x80
            if high or previous_high:
                total += costs[previous[0]][item[0]] + case_costs[previous[1]][item[1]]
                count += 1
            previous, previous_high = item, high
        high_mean = round(16 * total / max(1, count))

        # The mean cost per scored pair of 200-character pieces of the
        # training text, as the guess would score them in their own page:
        # the pieces that score worst set where a reading is doubtful.
        means = []
        for start in range(0, len(sequence) - 200, 200):
            cost = events = 0
            previous = (SPACE, NONE)
            previous_high = False
            piece = texts[language][start:start + 200]
            for c, item in zip(piece, sequence[start:start + 200]):
                if ord(c) >= 0x80 or previous_high:
                    cost += costs[previous[0]][item[0]] + case_costs[previous[1]][item[1]]
                    events += 1
                previous_high = ord(c) >= 0x80
                previous = item
            if events >= 4:
                means.append(cost / events)
        means.sort()
        if means:
            limits.append(means[min(len(means) - 1, int(len(means) * 0.999))])
        models[language] = (language, [local[g] for g in range(FIRST_OWN + len(alphabet))], size, costs,
                            case_costs, own[language], high_mean)
    mean_limit = math.ceil(max(limits))
    models = [models[language] for language in languages]

    points = table_codepoints()
    write(args, languages, alphabet, models, points, symbol_of, mean_limit)


def c_char(c):
    return f'U+{ord(c):04X} {c}' if unicodedata.category(c)[0] in 'LPS' else f'U+{ord(c):04X}'


def write(args, languages, alphabet, models, points, symbol_of, mean_limit):
    out = []
    w = out.append
    command = 'tools/guess-model/generate.py' + (f' --limit {args.limit}' if args.limit != 3_000_000 else '')
    w('// Generated by ' + command + ' from the training side of')
    w('// these Debian packages (see tools/guess-model/corpus.py):')
    names = corpus.packages()
    for i in range(0, len(names), 6):
        w('//   ' + ' '.join(names[i:i + 6]))
    w('// and the code page tables of src/codepages.cpp. Do not edit: run the')
    w('// command again. The format is defined in src/guess_model.h.')
    w('#include "guess_model.h"')
    w('')
    w('namespace guessmodel {')
    w('')
    w(f'static_assert({FIRST_OWN} == firstOwnSymbol);')
    w(f'static_assert({COST_UNITS_PER_BIT} == costUnitsPerBit);')
    w(f'const int globalSymbolCount = {FIRST_OWN + len(alphabet)};')
    w(f'static_assert({FIRST_OWN + len(alphabet)} <= mostGlobalSymbols);')
    w('')
    w('// The letters (and signs) above U+007F that some language uses often,')
    w('// lower case, from global symbol 32 on:')
    for i in range(0, len(alphabet), 8):
        w('//   ' + ' '.join(alphabet[i:i + 8]))
    w('')
    w('// Bytes 0x00..0x7F: symbol and case.')
    w('const Symbol asciiSymbols[128] = {')
    row = []
    for b in range(128):
        c = chr(b)
        row.append(f'{{{ascii_symbol(c)}, {letter_case(c)}}}')
        if len(row) == 8:
            w('    ' + ', '.join(row) + f',  // 0x{b - 7:02X}')
            row = []
    w('};')
    w('')
    w('// Every code point above U+007F in a code page table, ascending.')
    w(f'const Letter letters[{len(points)}] = {{')
    for p in points:
        c = chr(p)
        w(f'    {{0x{p:04X}, {{{symbol_of(c)}, {letter_case(c)}}}}},  // {c_char(c)}')
    w('};')
    w(f'const int letterCount = {len(points)};')
    w('')
    for language, local, size, costs, case_costs, own, high_mean in models:
        w(f'// {language}: its own letters from symbol 32 on: {" ".join(own)}')
        w(f'const std::uint8_t {language}Symbols[{len(local)}] = {{')
        for i in range(0, len(local), 16):
            w('    ' + ', '.join(str(x) for x in local[i:i + 16]) + ',')
        w('};')
        w(f'const std::uint8_t {language}Costs[{size} * {size}] = {{')
        for a in range(size):
            w('    ' + ','.join(str(x) for x in costs[a]) + f',  // after {a}')
        w('};')
        w('')
    w(f'const Language languages[{len(models)}] = {{')
    for language, local, size, costs, case_costs, own, high_mean in models:
        flat = ', '.join(str(x) for row in case_costs for x in row)
        w(f'    {{"{language}", {size}, {{{flat}}}, {high_mean}, {language}Symbols, {language}Costs}},')
    w('};')
    w(f'const int languageCount = {len(models)};')
    w(f'static_assert({len(models)} <= mostLanguages);')
    w('')
    w('// The languages each code page is read as, in the order of the registry.')
    w('const PageLanguages pageLanguages[codePageCount] = {')
    for encid in corpus.ENCIDS:
        indexes = ', '.join(str(languages.index(l)) for l in corpus.PAGES[encid])
        w(f'    {{"{encid}", {len(corpus.PAGES[encid])}, {{{indexes}}}}},')
    w('};')
    w('')
    w('// A reading whose mean cost per scored pair is above this is doubtful:')
    w('// 1 in 1000 of the 200-character pieces of the training text scored')
    w('// worse in its own language.')
    w(f'const int doubtfulMeanCost = {mean_limit};')
    w('')
    w('}  // namespace guessmodel')
    with open(args.output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
