#!/usr/bin/env python3
"""Checks the flip-flop order printed by `atg_dalg_probe <model> --ff-order`
against the .bench netlist of an ISCAS-89 circuit.

    atg_ff_order_oracle.py <circuit.bench> <probe output>

Distances, computed here on the netlist's graph: a flip-flop driving an
output has distance 0; one reached from the outputs through combinational
gates only, 1; then pass by pass (level 2, 3, ...) the fan-ins of the
flip-flops recorded since the previous pass (the first pass from all of
them) are expanded through not yet visited gates, chains of directly
connected flip-flops included, and every flip-flop reached gets the pass's
level. Every gate is visited once. The probe must list exactly the
flip-flops that reach an output, each once, with these distances, in
non-decreasing distance order, and trap no faults without simulation.
"""
import re
import sys


def parse(path):
    fanin, ffs, outputs = {}, set(), []
    for line in open(path):
        line = line.split("#")[0].strip()
        m = re.match(r"OUTPUT\((\w+)\)", line)
        if m:
            outputs.append(m.group(1))
            continue
        m = re.match(r"(\w+)\s*=\s*(\w+)\((.*)\)", line)
        if m:
            fanin[m.group(1)] = [x.strip() for x in m.group(3).split(",") if x.strip()]
            if m.group(2).upper() == "DFF":
                ffs.add(m.group(1))
    return fanin, ffs, outputs


def distances(fanin, ffs, outputs):
    seen, dist, order = set(), {}, []

    def record(s, k):
        seen.add(s)
        dist[s] = k
        order.append(s)

    queue = []
    for o in dict.fromkeys(outputs):
        if o in ffs:
            record(o, 0)
        else:
            queue.append(o)
    level, start = 1, 0
    while True:
        while queue:
            c = queue.pop(0)
            if c in seen:
                continue
            if c in ffs:
                record(c, level)
                continue
            seen.add(c)
            queue += [f for f in fanin.get(c, []) if f not in seen]
        if len(order) == start:
            break
        level += 1
        i = start
        while i < len(order):
            for f in fanin[order[i]]:
                if f in seen:
                    continue
                if f in ffs:
                    record(f, level)
                else:
                    queue.append(f)
            i += 1
        start = len(order)
    return dist


def main():
    fanin, ffs, outputs = parse(sys.argv[1])
    want = distances(fanin, ffs, outputs)
    got, errors, last = {}, [], -1
    trapped = None
    for line in open(sys.argv[2]):
        f = line.split()
        if f and f[0] == "trapped":
            trapped = int(f[1])
        if len(f) != 3 or f[0] != "ff":
            continue
        net, d = f[1].split(".")[-1], int(f[2])
        if net in got:
            errors.append(f"{net} listed twice")
        got[net] = d
        if d < last:
            errors.append(f"{net} at distance {d} after distance {last}")
        last = d
    if got != want:
        errors.append(f"distances {sorted(got.items())} != {sorted(want.items())}")
    if trapped != 0:
        errors.append(f"trapped {trapped}")
    print(f"flip-flops {len(got)} of {len(ffs)}, levels {max(want.values(), default=-1) + 1}")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


main()
