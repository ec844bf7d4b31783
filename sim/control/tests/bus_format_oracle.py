#!/usr/bin/env python3
"""Formats bus values as the print file shows them, from Python's own number
formatting. Input lines: "<format> <state letters>" (first member first,
'-' for a member without a net); output: one formatted value per line.
Formats: hex, octal, decimal, binary."""
import sys

STATES = "01XLHWVAZNPQJGKRFTBDEUC"
RADIX = "01X01X01Z010101XXXXXXXX"


def radix(states):
    return "".join("0" if s == "-" else RADIX[STATES.index(s)] for s in states)


def grouped(letters, size, digits):
    out, n = "", len(letters)
    first = n % size or size
    groups = [letters[:first]] + [letters[i:i + size] for i in range(first, n, size)]
    for g in groups:
        zs = g.count("Z")
        if "X" in g or 0 < zs < len(g):
            out += "X"
        elif zs == len(g):
            out += "Z"
        else:
            out += format(int(g, 2), digits)
    return out


for line in sys.stdin:
    fmt, states = line.split()
    if fmt == "binary":
        print("".join(" " if s == "-" else s for s in states).replace(" ", "_"))
        continue
    letters = radix(states)
    if fmt == "hex":
        print(grouped(letters, 4, "X"))
    elif fmt == "octal":
        print(grouped(letters, 3, "o"))
    else:
        width = len(str(2 ** len(letters) - 1))
        print("X" * width if set(letters) - set("01") else str(int(letters, 2)).zfill(width))
