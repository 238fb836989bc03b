#!/usr/bin/env python3
"""The guess's benchmark: how often varuroru-guess, enca and uchardet read
the held-out texts right, and how fast the guess is.

    tools/guess-model/bench.py VARURORU VARURORU_GUESS GUESS_SPEED WORKDIR

It takes the held-out side of the split in corpus.py (manual pages held out
by file; for the languages that have only a word list, the held-out words,
ten to a line), cuts samples of 200, 1,000 and 4,000 characters from it
that hold at least one character above U+007F, and writes each in every
code page that serves its language (the tables are varuroru's own dumps).
A sample that holds a character the page lacks is left out for that page,
and counted. A guess is right when the file read in the guessed encoding
is the same text as read in its true page, so that pages that read it
alike all count as right. enca is given the language where it knows it.
"""

import codecs
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402

SIZES = [200, 1000, 4000]
SAMPLES = 100  # per language and size
ENCA_LANGUAGES = {'cs': 'czech', 'sk': 'slovak', 'pl': 'polish', 'hu': 'hungarian', 'hr': 'croatian',
                  'sl': 'slovene', 'ru': 'russian', 'lt': 'lithuanian', 'lv': 'latvian', 'et': 'estonian'}
NAMES = {'IBM437': '437', 'CP437': '437', 'IBM775': '775', 'CP775': '775', 'IBM808': '808', 'CP808': '808',
         'IBM850': '850', 'CP850': '850', 'IBM852': '852', 'CP852': '852', 'IBM857': '857', 'CP857': '857',
         'IBM858': '858', 'CP858': '858', 'IBM866': '866', 'CP866': '866', 'CP1250': '1250',
         'WINDOWS-1250': '1250', 'CP1252': '1252', 'WINDOWS-1252': '1252', 'KEYBCS2': 'kam',
         'MAZOVIA': 'maz'}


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


def samples(language, rng):
    """Per size, up to SAMPLES pieces of held-out text."""
    text = '\n'.join(t for _, t in corpus.texts(language, True, 2_000_000))
    starts = [0] + [i + 1 for i, c in enumerate(text) if c == '\n']
    result = {}
    for size in SIZES:
        pieces = []
        tries = 0
        while len(pieces) < SAMPLES and tries < 20 * SAMPLES:
            tries += 1
            start = rng.choice(starts)
            piece = text[start:start + size]
            if len(piece) == size and any(ord(c) >= 0x80 for c in piece):
                pieces.append(piece)
        result[size] = pieces
    return result


def reading(name, data, tabs):
    """The file read in the encoding a tool named, or None."""
    if name is None:
        return None
    word = name.strip()
    encid = word if word in tabs else NAMES.get(word.upper())
    if encid:
        return decode(data, tabs[encid])
    try:
        return data.decode(codecs.lookup(word).name)
    except (LookupError, UnicodeDecodeError, ValueError):
        return None


def run_named(command, files, strip_prefix=True):
    """Runs command FILE... in batches; {file: answer}."""
    answers = {}
    for i in range(0, len(files), 400):
        batch = files[i:i + 400]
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


def share(right, total):
    return f'{100.0 * right / total:5.1f}%' if total else '    —'


def main():
    varuroru, guesser, speed, workdir = sys.argv[1:5]
    if os.path.isdir(os.path.join(workdir, 'samples')):
        shutil.rmtree(os.path.join(workdir, 'samples'))
    os.makedirs(os.path.join(workdir, 'samples'))
    tabs = tables(varuroru, workdir)
    encoders = {e: encoder(t) for e, t in tabs.items()}
    rng = random.Random(20261225)

    files = []  # (path, language, page, size, text as read in its page)
    dropped = {}
    for language in corpus.SOURCES:
        pages = [e for e in corpus.ENCIDS if language in corpus.PAGES[e]]
        for size, pieces in samples(language, rng).items():
            for n, piece in enumerate(pieces):
                for page in pages:
                    table = encoders[page]
                    if any(c not in table for c in piece):
                        dropped[page] = dropped.get(page, 0) + 1
                        continue
                    data = b''.join(table[c] for c in piece)
                    path = os.path.join(workdir, 'samples', f'{language}-{size}-{page}-{n}.txt')
                    with open(path, 'wb') as f:
                        f.write(data)
                    files.append((path, language, page, size, data))

    paths = [f[0] for f in files]
    ours = run_named([guesser], paths)
    theirs = {'uchardet': run_named(['uchardet'], paths)}
    enca = {}
    for language in corpus.SOURCES:
        mine = [f[0] for f in files if f[1] == language]
        enca.update(run_named(['enca', '-L', ENCA_LANGUAGES.get(language, 'none'), '-e'], mine))
    theirs['enca'] = enca
    tools = [('varuroru-guess', ours), ('enca', enca), ('uchardet', theirs['uchardet'])]

    tally = {}  # (tool, size, page) -> [right, total]
    for path, language, page, size, data in files:
        truth = decode(data, tabs[page])
        for tool, answers in tools:
            entry = tally.setdefault((tool, size, page), [0, 0])
            entry[1] += 1
            if reading(answers.get(path), data, tabs) == truth:
                entry[0] += 1

    def total(tool, size=None, page=None):
        right = count = 0
        for (t, s, p), (r, n) in tally.items():
            if t == tool and (size is None or s == size) and (page is None or p == page):
                right += r
                count += n
        return right, count

    print(f'{len(files)} samples from the held-out texts of {len(corpus.SOURCES)} languages;')
    print('left out for a character the page lacks: ' +
          ', '.join(f'{p} {n}' for p, n in sorted(dropped.items())))
    print()
    print('Read right, by sample size')
    print(f'{"size":>6} {"samples":>8} ' + ' '.join(f'{t:>15}' for t, _ in tools))
    for size in SIZES:
        n = total('varuroru-guess', size)[1]
        print(f'{size:>6} {n:>8} ' + ' '.join(f'{share(*total(t, size)):>15}' for t, _ in tools))
    n = total('varuroru-guess')[1]
    print(f'{"all":>6} {n:>8} ' + ' '.join(f'{share(*total(t)):>15}' for t, _ in tools))
    for size in SIZES:
        print()
        print(f'Read right, by code page, {size}-byte samples')
        print(f'{"page":>6} {"samples":>8} ' + ' '.join(f'{t:>15}' for t, _ in tools))
        for page in corpus.ENCIDS:
            n = total('varuroru-guess', size, page)[1]
            print(f'{page:>6} {n:>8} ' + ' '.join(f'{share(*total(t, size, page)):>15}' for t, _ in tools))

    # Speed and memory: a guess of 1 MB in process, and the program's peak
    # memory for 1 MB and 100 MB.
    big = os.path.join(workdir, 'one-megabyte.852')
    piece = b''.join(data for _, language, page, size, data in files if page == '852' and size == 4000)
    with open(big, 'wb') as f:
        f.write((piece * (1_000_000 // len(piece) + 1))[:1_000_000])
    print()
    print(subprocess.run([speed, big], stdout=subprocess.PIPE, check=True).stdout.decode().strip())
    huge = os.path.join(workdir, 'hundred-megabytes.852')
    with open(huge, 'wb') as f:
        for _ in range(100):
            f.write(open(big, 'rb').read())
    for name in (big, huge):
        done = subprocess.run(['/usr/bin/time', '-f', '%M', guesser, name], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=True)
        print(f'varuroru-guess on {os.path.getsize(name)} bytes: {done.stdout.decode().strip()}, '
              f'peak memory {done.stderr.decode().strip().splitlines()[-1]} kB')
    start = time.perf_counter()
    for _ in range(20):
        subprocess.run([guesser, big], stdout=subprocess.DEVNULL, check=True)
    print(f'varuroru-guess as a process on 1 MB: {(time.perf_counter() - start) / 20 * 1000:.2f} ms a run, '
          'start-up included')
    os.remove(huge)


if __name__ == '__main__':
    main()
