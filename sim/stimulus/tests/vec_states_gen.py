#!/usr/bin/env python3
"""Random hex and octal bus fields with the values and warning numbers the
vector format gives them, one case per line: "h7|text|values|warnings".
Values are member letters (0 1 X Z, "." for no value), most significant
member first; warnings are message numbers separated by commas."""
import random
import sys

HEX_TOO_LARGE = {1: lambda d: 21806 + (d & 1), 2: lambda d: 21809 + (d & 3), 3: lambda d: 21814 + (d - 8)}
HEX_INVALID = {1: 21808, 2: 21813, 3: 21822, 4: 21824}
OCT_TOO_LARGE = {1: lambda d: 21825 + (d & 1), 2: lambda d: 21828 + (d - 4)}
OCT_INVALID = {1: 21827, 2: 21832, 3: 21834}


def digit(ch, bits):
    v = int(ch, 16) if ch in '0123456789abcdefABCDEF' else -1
    return v if (bits == 4 or v < 8) else -1


def expect(width, bits, text):
    lead = width % bits or bits
    vals, warns = [], []
    remaining, first, pos = width, True, 0
    while remaining > 0 and pos < len(text):
        ch = text[pos]
        pos += 1
        n = lead if first else bits
        d = digit(ch, bits)
        fill = {'X': 'X', 'x': 'X', 'Z': 'Z', 'z': 'Z', 'S': '.', 's': '.'}.get(ch)
        if d < 0 and fill is None:
            warns.append((HEX_INVALID if bits == 4 else OCT_INVALID)[n])
            continue
        if fill is not None:
            vals += [fill] * n
        else:
            if n < bits and d >= (1 << n):
                warns.append((HEX_TOO_LARGE if bits == 4 else OCT_TOO_LARGE)[n](d))
                d &= (1 << n) - 1
            vals += [str((d >> b) & 1) for b in range(n - 1, -1, -1)]
        remaining -= n
        first = False
    if pos < len(text):
        warns.append(21838)
    vals += ['.'] * (width - len(vals))
    return ''.join(vals), warns


def main():
    rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    alphabet = '0123456789abcdefABCDEFXxZzSsGg?#'
    for _ in range(600):
        width = rng.randint(1, 13)
        bits = rng.choice([3, 4])
        ndigits = (width + bits - 1) // bits
        text = ''.join(rng.choice(alphabet) for _ in range(rng.randint(1, ndigits + 2)))
        vals, warns = expect(width, bits, text)
        print('%s%d|%s|%s|%s' % ('h' if bits == 4 else 'o', width, text, vals, ','.join(map(str, warns))))


main()
