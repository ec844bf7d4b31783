#!/usr/bin/env python3
"""Queries for the advisor's inspection commands on an ISCAS .bench netlist
(built the way sim/tests/bench2ckt.py builds it: each gate an element named
after its output net, each DFF a DFF1 on the added clock input CK with SET
and CLR on KYP_SUPPLY1, fanout entries in element order and pin order), and
their answers computed here by walks of its own:

- sources of a net or element: the primary inputs and flip-flops reached
  backward, stopping at flip-flops;
- targets: the primary outputs and flip-flops reached forward, stopping at
  flip-flops and at primary-output nets;
- path A B: depth-first search in fanout order, never through a flip-flop
  (a target element may be one), forward A->B and reverse B->A: the nets of
  the path list, or none;
- tap sources of a net driven by a flip-flop lists nothing;
- tap range: per measure the highest finite value, the highest-numbered net
  among equal values (numbers from tap_oracle.py).

Usage: inspect_oracle.py <file.bench> <seed> <count> [--range]
Prints "Q <id> <command>" and "A <id> <answer>" lines.
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tap_oracle import parse  # noqa: E402  (the same netlist reading)

INF = 99999999


def main():
    bench, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    inputs, outputs, gates = parse(bench)
    rng = random.Random(seed)
    kind = {o: t for o, t, _ in gates}
    args = {o: a for o, _, a in gates}
    order = [o for o, _, _ in gates]
    fanout = {}  # net -> elements reading it, element order then pin order
    for o, _, a in gates:
        for n in a:
            fanout.setdefault(n, []).append(o)
    pis, pos = set(inputs), set(outputs)
    state = lambda e: kind.get(e) == "DFF"  # noqa: E731

    def sources(start_net, start_el):
        found, seen = set(), set()
        stack = []
        if start_el:
            for n in reversed(args[start_el]):
                if n in kind:
                    stack.append(("walk", n))
                if n in pis:
                    stack.append(("pi0", n))
        elif start_net in kind:
            stack.append(("walk", start_net))
        while stack:
            what, x = stack.pop()
            if what == "pi0":
                found.add("PI:" + x)
                continue
            if what == "pi":
                if x not in seen:
                    seen.add(x)
                    found.add("PI:" + x)
                continue
            if x in seen:
                continue
            seen.add(x)
            if state(x):
                found.add("SE:" + x)
                continue
            for n in reversed(args[x]):
                if n in kind:
                    stack.append(("walk", n))
                if n in pis:
                    stack.append(("pi", n))
        return found

    def targets(net):
        found, seen = set(), set()
        stack = list(reversed(fanout.get(net, [])))
        while stack:
            e = stack.pop()
            if e in seen:
                continue
            seen.add(e)
            if state(e):
                found.add("SE:" + e)
            elif e in pos:
                found.add("PO:" + e)
            else:
                stack.extend(reversed(fanout.get(e, [])))
        return found

    def search(v, t, x):
        path, seen = [], set()

        def go(v):
            if v == t:
                return True
            seen.add(v)
            path.append(v)
            for f in fanout.get(v, []):
                if f == x:
                    return True
                if f == t and not state(f):
                    return True
                if f not in seen and not state(f) and go(f):
                    return True
            path.pop()
            return False

        return path if go(v) else None

    sys.setrecursionlimit(100000)
    nets = sorted(set(inputs) | set(outputs) | set(order) | {n for a in args.values() for n in a})
    combinational = [o for o in order if not state(o)]
    qid = 0

    def emit(command, answer):
        nonlocal qid
        qid += 1
        print("Q %d %s" % (qid, command))
        print("A %d %s" % (qid, answer))

    for _ in range(count):
        n = rng.choice(nets)
        e = rng.choice(order)
        for group in ("trace", "tap"):
            # tap sources of a net driven by a flip-flop only says so.
            listed = set() if group == "tap" and state(n) else sources(n, None)
            emit("%s sources (net) %s" % (group, n), " ".join(sorted(listed)))
            emit("%s sources (element) %s" % (group, e), " ".join(sorted(sources(e, e))))
            emit("%s targets (net) %s" % (group, n), " ".join(sorted(targets(n))))
            emit("%s targets (element) %s" % (group, e), " ".join(sorted(targets(e))))
        # A pair: half the time a net from the first one's forward reach.
        a = rng.choice(inputs + combinational)
        reach, stack = [], [a]
        seen = {a}
        while stack:
            v = stack.pop()
            for f in fanout.get(v, []):
                if f not in seen and not state(f):
                    seen.add(f)
                    reach.append(f)
                    stack.append(f)
        b = rng.choice(reach) if reach and rng.random() < 0.5 else rng.choice(combinational)
        b_el = rng.random() < 0.5
        p1 = ("(net) " + a, a, None)
        p2 = (("(element) " if b_el else "(net) ") + b, b, b if b_el else None)
        if a == b:
            answer = "direct"
        else:
            fwd = search(a, p2[1], p2[2])
            rev = search(b, a, None)
            # The list of a net source leaves out the start net (shown above it).
            fw = "F:" + (" ".join(fwd[1:]) if fwd is not None else "none")
            rv = "R:" + (" ".join(rev[0 if b_el else 1:]) if rev is not None else "none")
            answer = fw + " | " + rv
        for group in ("trace", "tap"):
            emit("%s path %s %s" % (group, p1[0], p2[0]), answer)

    if "--range" not in sys.argv:
        return
    # tap range: net numbers in the order the circuit file numbers them.
    number = {}
    for n in inputs + outputs + [x for o, _, a in gates for x in [o] + a]:
        number.setdefault(n, len(number) + 1)
    table = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tap_oracle.py"),
                            bench], capture_output=True, text=True, check=True).stdout
    values = {}
    for line in table.splitlines():
        f = line.split()
        values[f[0]] = [int(x) for x in f[1:7]]
    best = []
    for m in range(6):
        top, name = 0, None
        for n in sorted(number, key=number.get):
            v = values[n][m]
            if v >= top and v != INF:
                top, name = v, n
        best.append("%d %s" % (top, name))
    emit("tap range", " | ".join(best))


if __name__ == "__main__":
    main()
