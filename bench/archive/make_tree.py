#!/usr/bin/env python3
"""Builds a tree of mixed files for the archive benchmark: text of several kinds (which
deflates), files that are compressed already (gzip and random data behind stored suffixes),
and random data without such a suffix (which deflate cannot shrink).

usage: make_tree.py FOLDER [MEGABYTES]"""
import gzip
import os
import random
import sys

MB = 1 << 20


def prose(rng, size):
    vocabulary = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 11)))
                  for _ in range(4000)]
    weights = [1.0 / (rank + 1) for rank in range(len(vocabulary))]  # Zipf-like, as in prose
    stream = rng.choices(vocabulary, weights=weights, k=size // 4)
    out, length, at = [], 0, 0
    while length < size:
        count = rng.randint(6, 18)
        line = ' '.join(stream[at:at + count]) + '.\n'
        at = (at + count) % (len(stream) - 20)
        out.append(line)
        length += len(line)
    return ''.join(out)[:size].encode()


def log_lines(rng, size):
    out, length, stamp = [], 0, 1_700_000_000
    while length < size:
        stamp += rng.randint(0, 3)
        line = f'{stamp} host{rng.randint(1, 40):02d} svc[{rng.randint(100, 9999)}]: ' \
               f'request id={rng.getrandbits(48):012x} took {rng.randint(1, 5000)} ms status {rng.choice([200, 200, 200, 404, 500])}\n'
        out.append(line)
        length += len(line)
    return ''.join(out)[:size].encode()


def main():
    root = sys.argv[1]
    total = int(sys.argv[2]) * MB if len(sys.argv) > 2 else 200 * MB
    rng = random.Random(20131214)
    corpus = prose(rng, 8 * MB) + log_lines(rng, 8 * MB)

    def text(size):
        start = rng.randrange(0, len(corpus) - size) if size < len(corpus) else 0
        return corpus[start:start + size]

    plan = [  # (share of the total, kind)
        (0.55, 'text'), (0.20, 'gz'), (0.10, 'jpg'), (0.05, 'zip'), (0.07, 'bin'), (0.03, 'big')]
    written = 0
    for share, kind in plan:
        budget = int(total * share)
        index = 0
        while budget > 0:
            folder = os.path.join(root, kind, f'd{index % 17:02d}', f'e{index % 5}')
            os.makedirs(folder, exist_ok=True)
            if kind == 'big':
                size = budget
            else:
                size = min(budget, int(rng.lognormvariate(10.5, 1.6)) + 1)  # 1 KB .. MBs
                size = min(size, 6 * MB)
            if kind == 'text':
                name, data = f'doc{index}.{rng.choice(["txt", "log", "csv", "xml", "c"])}', text(size)
            elif kind == 'gz':
                name, data = f'arch{index}.gz', gzip.compress(text(size * 3), 6)[:size]
            elif kind == 'big':
                name, data = 'big.log', text(min(size, len(corpus))) * (size // len(corpus) + 1)
                data = data[:size]
            elif kind == 'bin':
                name, data = f'blob{index}.dat', rng.randbytes(size)
            else:
                name, data = f'pic{index}.{kind}', rng.randbytes(size)
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
            budget -= len(data)
            written += len(data)
            index += 1
    os.makedirs(os.path.join(root, 'empty', 'folder'), exist_ok=True)
    with open(os.path.join(root, '.hidden-settings'), 'wb') as f:
        f.write(text(4096))
    print(f'{written / MB:.1f} MB written under {root}')


if __name__ == '__main__':
    main()
