#!/usr/bin/env python3
"""Checks the print file of c17 after "bus B1 hex N3 N6 N7",
"vector PRINT N1 N11 $ B1", "vector PRINT + N19", "vector PRINT - N1".

usage: vector_cmd_oracle.py <vectors> <print file>

The columns must be N11, a space column, B1 and N19 (names read from the
vertical header); per vector, N11 = nand(N3, N6), N19 = nand(N11, N7) and
B1 the hex digit of N3 N6 N7 (X when any member is x)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spt_icarus_oracle import read_print_file  # noqa: E402


def nand(a, b):
    if a == "0" or b == "0":
        return "1"
    if a == "1" and b == "1":
        return "0"
    return "X"


def main():
    vectors = [v.strip() for v in open(sys.argv[1]) if v.strip()]
    names, data = read_print_file(sys.argv[2])
    if names != ["N11", "", "B1", "N19"]:
        print(f"columns {names}")
        return 1
    bad = 0
    for (number, cols), v in zip(data, vectors):
        n1, n2, n3, n6, n7 = v.upper()
        n11 = nand(n3, n6)
        n19 = nand(n11, n7)
        bus = "X" if "X" in (n3, n6, n7) else "%X" % int(n3 + n6 + n7, 2)
        want = n11 + " " + bus + n19
        if cols[:4] != want:
            bad += 1
            print(f"vector {number}: {cols[:4]!r} want {want!r}")
    print(f"{len(data)} lines, {bad} bad")
    return 1 if bad or len(data) != len(vectors) else 0


if __name__ == "__main__":
    sys.exit(main())
