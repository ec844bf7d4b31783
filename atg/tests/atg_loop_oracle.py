#!/usr/bin/env python3
"""Independent model of the test generator's random bits and target order.

  atg_loop_oracle.py bits N
      the first N bits of the generator's own bit source (seeds 1 and 1;
      three bits from the first word, then four per word, lowest first)
  atg_loop_oracle.py order FLT down|up|random|compact
      the fault order of the fault list FLT (format 202: element, pin,
      stuck-at, status per line) as "element pin stuck" lines; only faults
      with status 0 enter the random table (seed 1299743, ascending keys)
"""
import sys


def combined_word(state):
    s1, s2 = state
    k = s1 // 53668
    s1 = 40014 * (s1 - 53668 * k) - 12211 * k
    if s1 <= 0:
        s1 += 2147483563
    k = s2 // 52774
    s2 = 40692 * (s2 - 52774 * k) - 3791 * k
    if s2 <= 0:
        s2 += 2147483399
    state[0], state[1] = s1, s2
    return (((s1 * 2) & 0xFFFF0000) | ((s2 >> 14) & 0xFFFF)) & 0x7FFFFFFF


def bits(n):
    state = [1, 1]
    out = []
    first = True
    while len(out) < n:
        word = combined_word(state)
        take = 3 if first else 4
        first = False
        for i in range(take):
            out.append((word >> i) & 1)
    return out[:n]


class LibRand:
    """The base library's generator (two LCGs, bits 15..29 and 14..29)."""

    def __init__(self, seed):
        seed = seed or 3
        self.s1 = self.s2 = seed

    def next(self):
        s1 = 40014 * (self.s1 % 53668) - 12211 * (self.s1 // 53668)
        if s1 <= 0:
            s1 += 2147483563
        s2 = 40692 * (self.s2 % 52774) - 3791 * (self.s2 // 52774)
        if s2 <= 0:
            s2 += 2147483399
        self.s1, self.s2 = s1, s2
        return (((s1 >> 15) & 0x7FFF) << 16) | ((s2 >> 14) & 0xFFFF)


def read_flt(path):
    faults = []  # (element, index, pin, stuck, status)
    with open(path) as f:
        header = f.readline().split()
        assert header[0] == "202", header
        index = {}
        for line in f:
            parts = line.split()
            if len(parts) < 4:
                continue
            el, pin, sa, st = (int(p) for p in parts[:4])
            i = index.get(el, 0)
            index[el] = i + 1
            faults.append((el, i, pin, sa, st))
    return faults


def used_entries(n):
    if n < 10000:
        return 3 * n // 4
    if n < 40000:
        return n // 4 + 5000
    if n < 100000:
        return n // 8 + 10000
    if n < 400000:
        return n // 16 + 15000
    if n < 1000000:
        return n // 32 + 30000
    return n // 64 + 45000


def order(path, mode):
    faults = read_flt(path)
    if mode == "up":
        return sorted(faults, key=lambda f: (f[0], f[1]))
    if mode == "down":
        return sorted(faults, key=lambda f: (-f[0], f[1]))
    rand = LibRand(1299743)
    keyed = []
    for f in sorted(faults, key=lambda f: (f[0], f[1])):
        if f[4] == 0:
            keyed.append((rand.next(), f))
    keyed.sort(key=lambda k: k[0])
    table = [f for _, f in keyed]
    if mode == "compact":
        table = table[:used_entries(len(table))]
    return table


def main():
    if sys.argv[1] == "bits":
        print("".join(str(b) for b in bits(int(sys.argv[2]))))
    elif sys.argv[1] == "order":
        for f in order(sys.argv[2], sys.argv[3]):
            print(f[0], f[2], f[3])
    else:
        sys.exit(2)


if __name__ == "__main__":
    main()
