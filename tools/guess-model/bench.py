#!/usr/bin/env python3
"""The guess's benchmark: how often varuroru-guess and its peers (enca,
uchardet, chardet, charset-normalizer) read text files right, and how
fast the guess is.

    tools/guess-model/bench.py [--fast] [--samples N] VARURORU VARURORU_GUESS GUESS_SPEED WORKDIR

A run takes about five minutes, nearly all of it chardet's and
charset-normalizer's; --fast leaves those two out (their columns show
"—") and takes seconds, for trying a change of the model.

Its texts are the held-out side of the split in corpus.py (manual pages
held out by file; for the languages that have only a word list, the
held-out words, ten to a line): text the generator never reads. It
reads nothing else: text of other kinds is for judging the guess from
outside, and a tool here that read it would tune the guess on it.

From each language's text it cuts pieces of 60, 200, 1,000 and 4,000
characters holding a letter above U+007F, makes of each the kinds of
file bench_files.py knows (plain, DOS, upper case, box-framed, code,
English with native names), and writes each in every code page that
serves its language (the tables are varuroru's own dumps); a piece
holding a character the page lacks is left out for that page, and
counted. It also writes plain pieces in encodings that are none of the
twelve (bench_files.FOREIGN), from Python's codecs.

A guess of a file in one of the twelve is right when the file read in
the guessed encoding is the same text as read in its true page, so that
pages that read it alike all count as right. A guess of a file in none of
them is right when it is "unknown" or names an encoding that reads it
right. enca is given the language where it knows it.
"""

import argparse
import codecs
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_files  # noqa: E402
import corpus  # noqa: E402

SIZES = [60, 200, 1000, 4000]
SAMPLES = 4  # pieces per language, kind and size; each written in every page of its language
ENCA_LANGUAGES = {'cs': 'czech', 'sk': 'slovak', 'pl': 'polish', 'hu': 'hungarian', 'hr': 'croatian',
                  'sl': 'slovene', 'ru': 'russian', 'lt': 'lithuanian', 'lv': 'latvian', 'et': 'estonian'}
# The peers' names for the twelve, and for encodings Python spells otherwise.
NAMES = {'IBM437': '437', 'CP437': '437', 'IBM775': '775', 'CP775': '775', 'IBM808': '808', 'CP808': '808',
         'IBM850': '850', 'CP850': '850', 'IBM852': '852', 'CP852': '852', 'IBM857': '857', 'CP857': '857',
         'IBM858': '858', 'CP858': '858', 'IBM866': '866', 'CP866': '866', 'CP1250': '1250',
         'WINDOWS-1250': '1250', 'CP1252': '1252', 'WINDOWS-1252': '1252', 'KEYBCS2': 'kam',
         'MAZOVIA': 'maz'}
ALIASES = {'MAC-CENTRALEUROPE': 'mac_latin2', 'MACCENTRALEUROPE': 'mac_latin2', 'MACCE': 'mac_latin2',
           'MAC-CYRILLIC': 'mac_cyrillic', 'MACCYRILLIC': 'mac_cyrillic', 'X-MAC-CYRILLIC': 'mac_cyrillic',
           'MACINTOSH': 'mac_roman', 'MAC': 'mac_roman', 'UCS-2': 'utf_16'}
# The words that say "none of the encodings I know".
UNKNOWN = {'unknown', '???', 'none', 'binary', 'missing'}
PEERS = ['enca', 'uchardet', 'chardet', 'charset-normalizer']
TOOLS = ['varuroru-guess'] + PEERS


# The texts ---------------------------------------------------------------

def text_of(language):
    return '\n'.join(t for _, t in corpus.texts(language, True, 2_000_000))


def pieces(text, rng, size, count):
    """Up to count pieces of about twice size characters, each from the
    start of a line, holding a letter above U+007F; the makers of the
    kinds cut them to size."""
    starts = [0] + [i + 1 for i, c in enumerate(text) if c == '\n']
    result, tries = [], 0
    while len(result) < count and tries < 50 * count:
        tries += 1
        start = rng.choice(starts)
        piece = text[start:start + 2 * size + 200]
        if len(piece) >= size and any(ord(c) > 0x7f for c in piece[:size]):
            result.append(piece)
    return result


# The files ---------------------------------------------------------------

def tables(varuroru, workdir):
    """Each page's 128 code points, from varuroru -d."""
    result = {}
    for encid in corpus.ENCIDS:
        path = os.path.join(workdir, 'dump.' + encid)
        if os.path.exists(path):
            os.remove(path)
        subprocess.run([varuroru, '-d', encid, path], check=True, stdout=subprocess.DEVNULL)
        data = open(path, 'rb').read()
        result[encid] = [data[2 * i] | data[2 * i + 1] << 8 for i in range(128)]
    return result


def decode(data, table):
    return ''.join(chr(b) if b < 0x80 else chr(table[b - 0x80]) for b in data)


def encoder(table):
    reverse = {chr(i): bytes([i]) for i in range(128)}
    for i, point in enumerate(table):
        if point >= 0x80:
            reverse[chr(point)] = bytes([0x80 + i])
    return reverse


class File:
    def __init__(self, path, language, kind, size, page, text, data):
        self.path, self.language, self.kind, self.size = path, language, kind, size
        self.page, self.text, self.data = page, text, data  # page: an encid, or a FOREIGN name


def make_files(tabs, workdir, samples):
    """The files, and per page the pieces left out for a character it lacks."""
    folder = os.path.join(workdir, 'samples')
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    encoders = {e: encoder(t) for e, t in tabs.items()}
    rng = random.Random(20261230)
    files, dropped = [], {}

    def write(name, data):
        path = os.path.join(folder, name)
        with open(path, 'wb') as f:
            f.write(data)
        return path

    texts = {}
    for language in corpus.SOURCES:
        texts[language] = text_of(language)
        pages = [e for e in corpus.ENCIDS if language in corpus.PAGES[e]]
        # A page written in few languages gets more pieces of each, so that
        # each page's figure rests on tens of files, not a handful.
        fewest = min(len(corpus.PAGES[p]) for p in pages)
        count = samples * min(4, -(-12 // fewest))
        for size in SIZES:
            for kind, make in bench_files.KINDS.items():
                made = [make(p, rng, size) for p in pieces(texts[language], rng, size, count)]
                for n, text in enumerate(t for t in made if t):
                    for page in pages:
                        table = encoders[page]
                        if any(c not in table for c in text):
                            # Box drawing is in the DOS pages alone: no file of it for the others.
                            if not (kind == 'box' and bench_files.BOX_CHARACTERS[0] not in table):
                                dropped[page] = dropped.get(page, 0) + 1
                            continue
                        data = b''.join(table[c] for c in text)
                        path = write(f'{language}-{kind}-{size}-{page}-{n}.txt', data)
                        files.append(File(path, language, kind, size, page, text, data))
    for name, codec, bom, languages in bench_files.FOREIGN:
        for size in SIZES:
            for language in languages:
                count = max(1, 3 * samples // len(languages))
                for n, piece in enumerate(pieces(texts[language], rng, size, count)):
                    text = piece[:size]
                    try:
                        data = (bom + text).encode(codec)
                    except UnicodeEncodeError:
                        dropped[name] = dropped.get(name, 0) + 1
                        continue
                    tag = name.replace(', ', '-').replace(' ', '')
                    path = write(f'{language}-foreign-{size}-{tag}-{n}.txt', data)
                    files.append(File(path, language, 'foreign', size, name, text, data))
    return files, dropped


# The answers -------------------------------------------------------------

def run_named(command, paths):
    """Runs command FILE... in batches; {file: answer}."""
    answers = {}
    for i in range(0, len(paths), 400):
        batch = paths[i:i + 400]
        done = subprocess.run(command + batch, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = done.stdout.decode('utf-8', 'replace').splitlines()
        if len(batch) == 1 and lines and not lines[0].startswith(batch[0] + ': '):
            lines[0] = batch[0] + ': ' + lines[0]
        for line in lines:
            if ': ' not in line:
                continue
            name, answer = line.split(': ', 1)
            if name in batch:
                answers[name] = answer.split(';')[0].split('/')[0].strip()
    return answers


def run_table(guesser, paths):
    """varuroru-guess -t in batches: {file: (word, confidence or None,
    warnings)}, warnings a list, empty for none."""
    lines = {}
    for i in range(0, len(paths), 400):
        done = subprocess.run([guesser, '-t'] + paths[i:i + 400], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        for line in done.stdout.decode('utf-8', 'replace').splitlines():
            name, word, _, confidence, warnings = line.split('\t')
            lines[name] = (word, None if confidence == '-' else float(confidence),
                           [] if warnings == '-' else warnings.split(','))
    return lines


def run_python_peers(paths):
    """chardet's and charset-normalizer's answers, from Debian's python3
    where it has them, else from the one running the bench."""
    helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'bench_peers.py')
    python = '/usr/bin/python3' if os.path.exists('/usr/bin/python3') else sys.executable
    done = subprocess.run([python, helper], input='\n'.join(paths).encode(), stdout=subprocess.PIPE,
                          check=True)
    first, second = {}, {}
    for line in done.stdout.decode().splitlines():
        path, a, b = line.split('\t')
        first[path], second[path] = a, b
    return first, second


def answers_of(files, guesser, fast):
    """Each tool's answers, varuroru-guess's lines of -t, and the seconds
    each took on all the files (chardet's and charset-normalizer's
    together, four processes)."""
    paths = [f.path for f in files]
    result, seconds, lines = {}, {}, {}
    for tool in ['varuroru-guess', 'enca', 'uchardet'] + ([] if fast else ['chardet']):
        started = time.perf_counter()
        if tool == 'varuroru-guess':
            lines = run_table(guesser, paths)
            result[tool] = {path: line[0] for path, line in lines.items()}
        elif tool == 'uchardet':
            result[tool] = run_named(['uchardet'], paths) if shutil.which('uchardet') else {}
        elif tool == 'enca':
            enca = {}
            if shutil.which('enca'):
                for language in corpus.SOURCES:
                    mine = [f.path for f in files if f.language == language]
                    enca.update(run_named(['enca', '-L', ENCA_LANGUAGES.get(language, 'none'), '-i'], mine))
            result[tool] = enca
        else:
            result['chardet'], result['charset-normalizer'] = run_python_peers(paths)
            tool = 'chardet and charset-normalizer'
        seconds[tool] = time.perf_counter() - started
    for tool in TOOLS:
        result.setdefault(tool, {})
    return result, lines, seconds


def reading(name, data, tabs):
    """The file read in the encoding a tool named, a BOM taken away, or None."""
    if name is None:
        return None
    word = name.strip()
    encid = word if word in tabs else NAMES.get(word.upper())
    if encid:
        return decode(data, tabs[encid])
    try:
        text = data.decode(codecs.lookup(ALIASES.get(word.upper(), word)).name)
    except (LookupError, UnicodeDecodeError, ValueError):
        return None
    return text[1:] if text.startswith('\ufeff') else text


def judge(files, answers, tabs):
    """{(tool, kind, size, page): [right, total]}; for varuroru-guess per
    file what it answered: 'unknown', 'foreign' (a name of none of the
    twelve) or 'page' (a page of the twelve), for the open world's tables;
    and the files it read wrong."""
    tally, words, misses = {}, {}, []
    for f in files:
        for tool in TOOLS:
            if not answers[tool]:
                continue  # not run
            answer = answers[tool].get(f.path)
            right = reading(answer, f.data, tabs) == f.text
            if f.kind == 'foreign' and answer is not None and answer.lower() in UNKNOWN:
                right = True
            entry = tally.setdefault((tool, f.kind, f.size, f.page), [0, 0])
            entry[0] += right
            entry[1] += 1
            if tool == 'varuroru-guess':
                if not right:
                    misses.append(f)
                if answer is None:
                    words[f.path] = 'none'
                elif answer.lower() == 'unknown':
                    words[f.path] = 'unknown'
                elif answer in tabs or answer == 'utf-8':
                    words[f.path] = 'page'
                else:
                    words[f.path] = 'foreign'
    return tally, words, misses


# The tables --------------------------------------------------------------

def share(right, total):
    return f'{100.0 * right / total:5.1f}%' if total else '    —'


def table(title, label, rows, tools=TOOLS):
    """rows: (row name, {tool: (right, total)})."""
    print()
    print(title)
    print(f'{label:>16} {"files":>7} ' + ' '.join(f'{t:>18}' for t in tools))
    for name, counts in rows:
        n = max(c[1] for c in counts.values())
        print(f'{name:>16} {n:>7} ' + ' '.join(f'{share(*counts[t]):>18}' for t in tools))


def report_misses(files, misses, lines):
    """How sure varuroru-guess was where it was wrong: a miss shown at 99%
    or more without a warning is one a user trusts."""
    print()
    print('varuroru-guess\'s misses, by the confidence shown')
    print(f'{"files":>16} {"count":>7} {"missed":>8} {"at >=99%":>9} {"of those, no warning":>21} '
          f'{"at 100.0%":>10}')
    for label, foreign in (('in the twelve', False), ('in none of them', True)):
        count = sum(1 for f in files if (f.kind == 'foreign') == foreign)
        mine = [lines.get(f.path, ('', None, [])) for f in misses if (f.kind == 'foreign') == foreign]
        sure = [m for m in mine if m[1] is not None and m[1] >= 99.0]
        print(f'{label:>16} {count:>7} {len(mine):>8} {len(sure):>9} {sum(1 for m in sure if not m[2]):>21} '
              f'{sum(1 for m in sure if m[1] >= 100.0):>10}')


def report(files, dropped, tally, words):
    def total(tool, kinds=None, size=None, page=None):
        right = count = 0
        for (t, k, s, p), (r, n) in tally.items():
            if (t == tool and (kinds is None or k in kinds) and (size is None or s == size)
                    and (page is None or p == page)):
                right += r
                count += n
        return right, count

    twelve = [k for k in bench_files.KINDS]
    print(f'{len(files)} files from the held-out side of the texts the model learns from, {len(corpus.SOURCES)} languages;')
    print('left out for a character the page or encoding lacks: ' +
          ', '.join(f'{p} {n}' for p, n in sorted(dropped.items())))

    table('Files in the twelve pages, read right, by size (all kinds)', 'size',
          [(f'{s:,}', {t: total(t, twelve, s) for t in TOOLS}) for s in SIZES] +
          [('all', {t: total(t, twelve) for t in TOOLS})])
    for size in SIZES:
        table(f'Read right, by kind of file, {size:,}-byte files', 'kind',
              [(k, {t: total(t, [k], size) for t in TOOLS}) for k in twelve + ['foreign']])
    for size in SIZES:
        table(f'Files in the twelve pages, read right, by page, {size:,}-byte files (all kinds)', 'page',
              [(p, {t: total(t, twelve, size, p) for t in TOOLS}) for p in corpus.ENCIDS])
    table('varuroru-guess, files in the twelve pages, read right, by page and size (all kinds)', 'page',
          [(p, {f'{s:,}': total('varuroru-guess', twelve, s, p) for s in SIZES}) for p in corpus.ENCIDS],
          [f'{s:,}' for s in SIZES])
    table('Files in none of the twelve, "unknown" or read right, by encoding (all sizes)', 'encoding',
          [(name, {t: total(t, ['foreign'], None, name) for t in TOOLS})
           for name, _, _, _ in bench_files.FOREIGN] +
          [('all', {t: total(t, ['foreign']) for t in TOOLS})])

    print()
    print('varuroru-guess\'s answers by what they name')
    print(f'{"files":>16} {"count":>7} {"unknown":>9} {"other name":>11} {"one of 12":>10} {"no answer":>10}')
    for label, kinds in (('in the twelve', twelve), ('in none of them', ['foreign'])):
        mine = [w for f, w in ((f, words[f.path]) for f in files) if f.kind in kinds]
        counts = {w: mine.count(w) for w in ('unknown', 'foreign', 'page', 'none')}
        print(f'{label:>16} {len(mine):>7} ' + ' '.join(
            f'{share(counts[w], len(mine)):>{width}}' for w, width in
            (('unknown', 9), ('foreign', 11), ('page', 10), ('none', 10))))


# Speed and memory --------------------------------------------------------

def speed(files, guesser, speed_program, workdir):
    """A guess of 1 MB in process, and the program's peak memory for 1 MB
    and 100 MB: Czech in 852, one language as a real file holds."""
    big = os.path.join(workdir, 'one-megabyte.852')
    piece = b''.join(f.data for f in files
                     if f.language == 'cs' and f.page == '852' and f.kind == 'plain' and f.size == 4000)
    with open(big, 'wb') as out:
        out.write((piece * (1_000_000 // len(piece) + 1))[:1_000_000])
    print()
    print(subprocess.run([speed_program, big], stdout=subprocess.PIPE, check=True).stdout.decode().strip())
    huge = os.path.join(workdir, 'hundred-megabytes.852')
    with open(huge, 'wb') as out:
        for _ in range(100):
            out.write(open(big, 'rb').read())
    for name in (big, huge):
        done = subprocess.run(['/usr/bin/time', '-f', '%M', guesser, name], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=True)
        print(f'varuroru-guess on {os.path.getsize(name)} bytes: {done.stdout.decode().strip()}, '
              f'peak memory {done.stderr.decode().strip().splitlines()[-1]} kB')
    start = time.perf_counter()
    for _ in range(20):
        subprocess.run([guesser, big], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    print(f'varuroru-guess as a process on 1 MB: {(time.perf_counter() - start) / 20 * 1000:.2f} ms a run, '
          'start-up included')
    os.remove(huge)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--fast', action='store_true', help='leave chardet and charset-normalizer out')
    parser.add_argument('--samples', type=int, default=SAMPLES,
                        help=f'pieces per language, kind and size (default {SAMPLES})')
    parser.add_argument('varuroru')
    parser.add_argument('guesser')
    parser.add_argument('speed')
    parser.add_argument('workdir')
    arguments = parser.parse_args()
    os.makedirs(arguments.workdir, exist_ok=True)
    tabs = tables(arguments.varuroru, arguments.workdir)
    files, dropped = make_files(tabs, arguments.workdir, arguments.samples)
    answers, lines, seconds = answers_of(files, arguments.guesser, arguments.fast)
    tally, words, misses = judge(files, answers, tabs)
    report(files, dropped, tally, words)
    report_misses(files, misses, lines)
    print()
    print('Seconds on all the files: ' + ', '.join(f'{t} {s:.1f}' for t, s in seconds.items()))
    speed(files, arguments.guesser, arguments.speed, arguments.workdir)


if __name__ == '__main__':
    main()
