#!/usr/bin/env python3
"""The displayhigh orderings of the sequential testability numbers and the
identify-infinite sets of an ISCAS .bench netlist (built the way
sim/tests/bench2ckt.py builds it; numbers from tap_oracle.py; nets numbered
as the circuit file numbers them), from the rules: the nets 1..N in order,
n passes (n at most N), pass k swapping the nets at positions j, j+1 for j
from 1 to N-k when the left value is greater (unsigned) and finite, or the
right value is infinite; the last n positions, highest last, are listed.

Usage: displayhigh_oracle.py <file.bench> high <SO|SC0|SC1> <n>
           prints "<net> <value>" for positions N down to N-n+1
       displayhigh_oracle.py <file.bench> infinite
           prints "count <N>", then "SC0|SC1|SO <net>..." with the infinite
           nets in number order
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tap_oracle import parse  # noqa: E402

INF = 99999999


def main():
    bench = sys.argv[1]
    inputs, outputs, gates = parse(bench)
    number = {}
    for n in inputs + outputs + [x for o, _, a in gates for x in [o] + a]:
        number.setdefault(n, len(number) + 1)
    table = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tap_oracle.py"),
                            bench], capture_output=True, text=True, check=True).stdout
    column = {"SC0": 3, "SC1": 4, "SO": 5}
    values = {}
    for line in table.splitlines():
        f = line.split()
        values[f[0]] = [int(x) for x in f[1:7]]
    nets = sorted(number, key=number.get)
    if sys.argv[2] == "infinite":
        print("count", len(nets))
        for m in ("SC0", "SC1", "SO"):
            print(m, " ".join(n for n in nets if values[n][column[m]] == INF))
        return
    m, n = column[sys.argv[3]], int(sys.argv[4])
    size = len(nets)
    n = min(n, size)
    order = [None] + nets  # positions 1..N
    for k in range(1, n + 1):
        for j in range(1, size - k + 1):
            left, right = values[order[j]][m], values[order[j + 1]][m]
            if (left > right and left != INF) or right == INF:
                order[j], order[j + 1] = order[j + 1], order[j]
    for p in range(size, size - n, -1):
        print(order[p], values[order[p]][m])


if __name__ == "__main__":
    main()
