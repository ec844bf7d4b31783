#!/usr/bin/env python3
"""The displayhigh orderings of the sequential testability numbers and the
identify-infinite sets of an ISCAS .bench netlist (built the way
sim/tests/bench2ckt.py builds it; numbers from tap_oracle.py; nets numbered
as the circuit file numbers them), computed as follows: the nets 1..N in order,
n passes (n at most N), pass k swapping the nets at positions j, j+1 for j
from 1 to N-k when the left value is greater (unsigned) and finite, or the
right value is infinite; the last n positions, highest last, are listed.

Potencies (the same passes with a signed greater test; the 1-potency never
lets a supply-0 net rise, the 0-potency never a supply-1 net): a sum over a
net's fanout connections of destinations, computed for nets that are not
the output of a one-input element. An element whose output is the start
net (potency) or a dead net (no primary output reachable) gives 0, and for
the 0-/1-potency one already met from this start net; AND/NAND/OR/NOR test
their inputs (another net: 1; the same net earlier: 0; all on the net: pass
on) except where the value forces the output (AND 0, OR 1: pass on); BUF
and INV pass on (INV swapping 0 and 1); XOR/XNOR give 0 when an earlier
input is on the net, else 1; flip-flops 1.

Usage: displayhigh_oracle.py <file.bench> high <n>...
           for each n and each of SO, SC0, SC1, potency, 0-potency,
           1-potency: "== <measure> <n>", then "<net> <value>" for positions
           N down to N-n+1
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


def potencies(inputs, outputs, gates, nets, measure):
    kind = {o: t for o, t, _ in gates}
    args = {o: a for o, _, a in gates}
    fanout = {}  # net -> (element, input index), element order then pin order
    for o, _, a in gates:
        for i, x in enumerate(a):
            fanout.setdefault(x, []).append((o, i))
    live, todo = set(outputs), list(outputs)
    while todo:
        x = todo.pop()
        for i in args.get(x, []):
            if i not in live:
                live.add(i)
                todo.append(i)
    single = {o for o, t, a in gates if len(a) == 1}

    def input_test(e, net, i):
        for k, x in enumerate(args[e]):
            if x != net:
                return 1
            if k < i:
                return 0
        return None  # every input on the net: pass on

    def dest(value, start, net, e, i, seen):
        o = e  # elements are named after their output net
        if value is None and o == start:
            return 0
        if o not in live:
            return 0
        if value is not None and o in seen:
            return 0
        t = kind[e]
        if t in ("XOR", "XNOR"):
            return 0 if net in args[e][:i] else 1
        if t == "DFF":
            return 1
        if t in ("BUF", "INV"):
            nxt = value if value is None or t == "BUF" else 1 - value
        else:
            forcing = {"AND": 0, "NAND": 0, "OR": 1, "NOR": 1}[t]
            inverting = t in ("NAND", "NOR")
            if value is None or value != forcing:
                r = input_test(e, net, i)
                if r is not None:
                    return r
            nxt = value if value is None or not inverting else 1 - value
        if value is not None:
            seen.add(o)
        return sum(dest(nxt, start, o, f, j, seen) for f, j in fanout.get(o, []))

    sys.setrecursionlimit(100000)
    want = {"POT": None, "POT0": 0, "POT1": 1}[measure]
    result = {}
    for n in nets:
        total = 0
        if n not in single:
            seen = {n}
            total = sum(dest(want, n, n, f, j, seen) for f, j in fanout.get(n, []))
        result[n] = [total]
    return result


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
    pots = {m: potencies(inputs, outputs, gates, nets, m) for m in ("POT", "POT0", "POT1")}
    supply = "KYP_SUPPLY1"  # the only supply net of these circuits: supply 1
    size = len(nets)
    for n in (int(x) for x in sys.argv[3:]):
        n = min(n, size)
        for measure in ("SO", "SC0", "SC1", "POT", "POT0", "POT1"):
            if measure.startswith("POT"):
                value = {k: v[0] for k, v in pots[measure].items()}
                if measure == "POT0":
                    swap = lambda a, b: (value[a] > value[b] and a != supply) or b == supply  # noqa: E731
                else:  # POT, and POT1 (no supply-0 net)
                    swap = lambda a, b: value[a] > value[b]  # noqa: E731
            else:
                value = {k: v[column[measure]] for k, v in values.items()}
                swap = lambda a, b: (value[a] > value[b] and value[a] != INF) or value[b] == INF  # noqa: E731
            order = [None] + nets  # positions 1..N
            for k in range(1, n + 1):
                for j in range(1, size - k + 1):
                    if swap(order[j], order[j + 1]):
                        order[j], order[j + 1] = order[j + 1], order[j]
            print("==", measure, n)
            for p in range(size, size - n, -1):
                print(order[p], value[order[p]])

if __name__ == "__main__":
    main()
