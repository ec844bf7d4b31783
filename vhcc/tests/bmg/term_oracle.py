#!/usr/bin/env python3
"""Independent oracle of the while-loop termination analysis.

Reads lines "X0 OP B C D ACCEPTED" (OP one of = /= < <= > >=): the loop
    v := X0; while v OP B loop v := C*v + D; end loop;
and whether the generator accepted it for unrolling. An exact simulation
(Python integers, a cycle check, at most 10,000 steps) decides whether the
loop ends. Every accepted loop must end; for = and /= acceptance must equal
the simulation's answer. For the ordering operators the number of loops that
end but were refused is printed (not a failure).

    term_oracle.py TABLE
Exit status 1 on any failure.
"""
import sys

OPS = {"=": lambda x, y: x == y, "/=": lambda x, y: x != y, "<": lambda x, y: x < y,
       "<=": lambda x, y: x <= y, ">": lambda x, y: x > y, ">=": lambda x, y: x >= y}


def ends(x0, op, b, c, d, steps=10000):
    v = x0
    seen = set()
    for _ in range(steps):
        if not OPS[op](v, b):
            return True
        if v in seen:
            return False
        seen.add(v)
        v = c * v + d
        if abs(v) > 10 ** 40:
            # Past any 32-bit bound: |c| >= 2 moves further away for good,
            # except an alternating sequence, which the next step decides.
            return not OPS[op](v, b) or (c < 0 and not OPS[op](c * v + d, b))
    return False


def main():
    failures = 0
    count = 0
    refused_ending = 0
    for line in open(sys.argv[1]):
        parts = line.split()
        if not parts:
            continue
        x0, op, b, c, d, accepted = int(parts[0]), parts[1], int(parts[2]), int(parts[3]), int(parts[4]), parts[5] == "1"
        count += 1
        really = ends(x0, op, b, c, d)
        if accepted and not really:
            print("accepted but never ends:", line.strip())
            failures += 1
        elif op in ("=", "/=") and accepted != really:
            print("refused but ends:", line.strip())
            failures += 1
        elif not accepted and really:
            refused_ending += 1
    print(count, "loops,", refused_ending, "ending loops refused (ordering operators),", failures, "failures")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
