#!/usr/bin/env python3
"""Compares the fault statuses of two fault lists (.flt): every fault
(element, pin, type) must be in both with the same status. Prints the
count per status and the first differences; exit status 0 when equal."""
import collections
import sys


def read(path):
    faults, header = {}, False
    for line in open(path):
        if line.startswith("--") or line.startswith("//") or not line.strip():
            continue
        w = line.rstrip("\n").split("\t")
        if not header:
            header = True
            continue
        faults.setdefault((int(w[0]), int(w[1]), int(w[2])), int(w[3]))
    return faults


def main():
    a, b = read(sys.argv[1]), read(sys.argv[2])
    print("statuses:", dict(sorted(collections.Counter(a.values()).items())))
    diff = sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))
    for k in diff[:10]:
        print("fault element %d pin %d type %d: %s vs %s" % (k + (a.get(k), b.get(k))))
    print("faults %d differences %d" % (len(a), len(diff)))
    return 1 if diff or not a else 0


if __name__ == "__main__":
    sys.exit(main())
