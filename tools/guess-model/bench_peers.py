"""guess-bench's runner of the Python peers: chardet and
charset-normalizer, as Debian's python3-chardet and
python3-charset-normalizer install them (for Debian's python3, which may
not be the one that runs the bench).

    python3 bench_peers.py < PATHS

Reads one path a line and prints, for each, a line of three fields
separated by tabs: the path, chardet's answer and charset-normalizer's
("none" where one gives no answer, "missing" where it is not installed).
"""

import multiprocessing
import sys

try:
    import chardet
except ImportError:
    chardet = None
try:
    import charset_normalizer
except ImportError:
    charset_normalizer = None


def answers(path):
    data = open(path, 'rb').read()
    first = second = 'missing'
    if chardet is not None:
        first = chardet.detect(data).get('encoding') or 'none'
    if charset_normalizer is not None:
        best = charset_normalizer.from_bytes(data).best()
        second = best.encoding if best is not None else 'none'
    return f'{path}\t{first}\t{second}'


def main():
    paths = [line.rstrip('\n') for line in sys.stdin if line.strip()]
    with multiprocessing.Pool(4) as pool:
        for line in pool.imap(answers, paths, chunksize=32):
            print(line)


if __name__ == '__main__':
    main()
