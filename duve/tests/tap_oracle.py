#!/usr/bin/env python3
"""Computes, independently of the suite's code, the testability numbers and
levels of every net of an ISCAS .bench netlist, built the way
sim/tests/bench2ckt.py builds it (each DFF a DFF1 with D, the added input CK,
and SET and CLR on the supply-1 net KYP_SUPPLY1).

Numbers: every element is re-evaluated in element order until nothing
changes (controllability first, then observability), by the SCOAP-style
measure: 99999999 is infinite, a candidate replaces a number
only when smaller, sums over a gate's inputs are clamped at infinity.
Levels: primary inputs 1, supply and undriven nets 0, a gate's output the
largest input level (+1 with two or more inputs); nets on loops take the
evaluation level of their driver.

Usage: tap_oracle.py <file.bench>   prints "<net> CC0 CC1 CO SC0 SC1 SO level"
"""
import re
import sys

INF = 99999999


def parse(path):
    inputs, outputs, gates = [], [], []
    for raw in open(path):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        m = re.match(r"(INPUT|OUTPUT)\s*\(\s*([^)\s]+)\s*\)$", line)
        if m:
            (inputs if m.group(1) == "INPUT" else outputs).append(m.group(2))
            continue
        m = re.match(r"([^=\s]+)\s*=\s*(\w+)\s*\(([^)]*)\)$", line)
        args = [a.strip() for a in m.group(3).split(",") if a.strip()]
        t = m.group(2).upper()
        t = {"BUFF": "BUF", "NOT": "INV"}.get(t, t)
        gates.append((m.group(1), t, args))
    if any(t == "DFF" for _, t, _ in gates):
        inputs = inputs + ["CK"]
        gates = [(o, t, a + ["CK", "KYP_SUPPLY1", "KYP_SUPPLY1"] if t == "DFF" else a) for o, t, a in gates]
    return inputs, outputs, gates


def csum(values):
    s = 0
    for v in values:
        s = min(s + v, INF)
    return s


def main():
    inputs, outputs, gates = parse(sys.argv[1])
    nets = set(inputs) | set(outputs)
    for o, _, a in gates:
        nets.add(o)
        nets.update(a)
    c0 = {n: INF for n in nets}
    c1 = dict(c0)
    s0 = dict(c0)
    s1 = dict(c0)
    co = dict(c0)
    so = dict(c0)
    for n in inputs:
        c0[n] = c1[n] = 1
        s0[n] = s1[n] = 0
    if "KYP_SUPPLY1" in nets:
        c1["KYP_SUPPLY1"] = 1
        s1["KYP_SUPPLY1"] = 0
    for n in outputs:
        co[n] = so[n] = 0
    for o, t, _ in gates:
        if t == "DFF":
            c0[o] = c1[o] = 1
            co[o] = 0

    def lower(table, net, value):
        if value < table[net]:
            table[net] = value
            return True
        return False

    changed = True
    while changed:
        changed = False
        for o, t, a in gates:
            if t in ("AND", "NAND", "OR", "NOR"):
                # the output value one input decides, and the one all inputs decide
                one, alln = (c0, c1) if t in ("AND", "NAND") else (c1, c0)
                sone, salln = (s0, s1) if t in ("AND", "NAND") else (s1, s0)
                by_one = min(one[x] for x in a) + 1
                by_all = csum(alln[x] for x in a)
                sby_one = min(sone[x] for x in a)
                sby_all = csum(salln[x] for x in a)
                if t in ("AND", "NOR"):
                    res = (by_one, by_all + 1 if by_all < INF else INF, sby_one, sby_all)
                else:
                    res = (by_all + 1 if by_all < INF else INF, by_one, sby_all, sby_one)
            elif t == "BUF":
                x = a[0]
                res = (c0[x], c1[x], s0[x], s1[x])
            elif t == "INV":
                x = a[0]
                res = (c1[x], c0[x], s1[x], s0[x])
            elif t in ("XOR", "XNOR"):
                x, y = a[0], a[1]
                e0 = min(c0[x] + c0[y], c1[x] + c1[y])
                e1 = min(c0[x] + c1[y], c1[x] + c0[y])
                f0 = min(s0[x] + s0[y], s1[x] + s1[y])
                f1 = min(s0[x] + s1[y], s1[x] + s0[y])
                res = (e0 + 1, e1 + 1, f0, f1) if t == "XOR" else (e1 + 1, e0 + 1, f1, f0)
            elif t == "DFF":
                d, ck, st, cl = a
                res = (1, 1, min(s0[d] + s0[ck] + s1[ck] + s1[st], s1[st] + s0[cl]) + 1,
                       min(s1[d] + s0[ck] + s1[ck] + s1[cl], s0[st] + s1[cl]) + 1)
            else:
                raise SystemExit("unknown gate " + t)
            for table, v in zip((c0, c1, s0, s1), res):
                changed |= lower(table, o, v)

    changed = True
    while changed:
        changed = False
        for o, t, a in gates:
            cands = []  # (net, c, s)
            if t in ("AND", "NAND", "OR", "NOR") or (t in ("XOR", "XNOR") and len(a) != 2):
                cc, sc = (c1, s1) if t in ("AND", "NAND") else (c0, s0)
                for x in a:
                    others = [y for y in a if y != x]
                    cands.append((x, co[o] + 1 + csum(cc[y] for y in others), so[o] + csum(sc[y] for y in others)))
            elif t in ("XOR", "XNOR"):
                x, y = a
                if x != y:
                    cands.append((x, co[o] + min(c0[y], c1[y]) + 1, so[o] + min(s0[y], s1[y])))
                    cands.append((y, co[o] + min(c0[x], c1[x]) + 1, so[o] + min(s0[x], s1[x])))
            elif t in ("BUF", "INV"):
                cands.append((a[0], co[o], so[o]))
            elif t == "DFF":
                d, ck, st, cl = a
                tt = so[o] + 1
                cands.append((d, c0[ck] + c1[ck] + c1[st] + c1[cl], tt + s0[ck] + s1[ck] + s1[st] + s1[cl]))
                cands.append((ck, c0[o] + c1[d] + c1[st] + c1[cl], tt + s0[o] + s1[d] + s1[st] + s1[cl]))
                cands.append((ck, c1[o] + c0[d] + c1[st] + c1[cl], tt + s1[o] + s0[d] + s1[st] + s1[cl]))
                cands.append((st, c0[o] + c1[cl], tt + s0[o] + s1[cl]))
                cands.append((cl, c1[o] + c1[st], tt + s1[o] + s1[st]))
            for x, c, s in cands:
                changed |= lower(co, x, c)
                changed |= lower(so, x, s)

    # Levels.
    driver = {o: e for e, (o, _, _) in enumerate(gates)}
    level = {n: None for n in nets}
    for n in inputs:
        level[n] = 1
    for n in nets:
        if n not in driver and level[n] is None:
            level[n] = 0
    changed = True
    while changed:
        changed = False
        for o, _, a in gates:
            if level[o] is None and a and all(level[x] is not None for x in a):
                level[o] = max(level[x] for x in a) + (1 if len(a) >= 2 else 0)
                changed = True
    ev = []
    for o, t, a in gates:
        drivers = [driver[x] for x in a if x in driver]
        ev.append(0 if t == "DFF" or not a or not drivers else -1)
    running = 1
    for _ in range(len(gates)):
        changed = False
        for e, (o, t, a) in enumerate(gates):
            if ev[e] != -1:
                continue
            drivers = [driver[x] for x in a if x in driver]
            if all(ev[d] >= 0 for d in drivers):
                b = max(ev[d] for d in drivers)
                ev[e] = b + 1
                running = max(running, b)
                changed = True
        if not changed:
            break
    for e, (o, t, a) in enumerate(gates):
        if ev[e] != -1:
            continue
        drivers = [driver[x] for x in a if x in driver]
        known = [ev[d] for d in drivers if ev[d] >= 0]
        unknown = any(ev[d] < 0 for d in drivers)
        if known:
            ev[e] = max(known) + (2 if unknown else 1)
        else:
            ev[e] = running + 1
    for n in nets:
        if level[n] is None:
            level[n] = ev[driver[n]]
    for n in sorted(nets):
        print(n, c0[n], c1[n], co[n], s0[n], s1[n], so[n], level[n])


if __name__ == "__main__":
    main()
