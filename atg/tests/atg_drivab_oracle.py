#!/usr/bin/env python3
"""Checks the drivability measure printed by `atg_dalg_probe <model> --tap
--drive` on an ISCAS-89 circuit, independently of the generator's code.

    atg_drivab_oracle.py <circuit.bench> <probe output>

The probe prints the gate model ("gate <g> <type> <out net> <po> <cc0>
<cc1> <fan-in gates>") and per stuck-at fault of every element pin the
target list ("drive <out net> <pin> <stuck> <gate:value:cost>..."). The
model's structure is first checked against the .bench netlist (every
gate's fan-in nets, the flip-flops' data input, the outputs). Then the
measure is computed here from the rules written out below: fault-site
costs by type, forward relaxation through the fan-out (a gate is queued
again only when one of its drivabilities strictly improves and it is not
queued; a gate driving an output becomes an observation point when taken
from the queue), targets of the observation points in gate order, each
inserted before the first target whose present cost is greater. Sums are
exact (Python integers) and capped at 99999999. Every printed list must
equal the computed one.
"""
import re
import sys

INF = 99999999
AND, NAND, OR, NOR, BUF, INV, DFF1, PI = 16, 17, 18, 19, 22, 23, 49, 122
BENCH_TYPES = {"AND": AND, "NAND": NAND, "OR": OR, "NOR": NOR, "BUF": BUF, "BUFF": BUF, "NOT": INV, "DFF": DFF1}


def cap(v):
    return min(v, INF)


def parse_bench(path):
    gates, inputs, outputs = {}, [], []
    for line in open(path):
        line = line.split("#")[0].strip()
        m = re.match(r"(INPUT|OUTPUT)\((\w+)\)", line)
        if m:
            (inputs if m.group(1) == "INPUT" else outputs).append(m.group(2))
            continue
        m = re.match(r"(\w+)\s*=\s*(\w+)\((.*)\)", line)
        if m:
            gates[m.group(1)] = (BENCH_TYPES[m.group(2).upper()], [x.strip() for x in m.group(3).split(",")])
    return gates, inputs, outputs


class Model:
    def __init__(self, rows):
        n = len(rows)
        self.type = [0] * n
        self.net = [""] * n
        self.po = [0] * n
        self.cc0 = [0] * n
        self.cc1 = [0] * n
        self.fanin = [[] for _ in range(n)]
        self.fanout = [[] for _ in range(n)]
        for g, t, net, po, c0, c1, fanin in rows:
            self.type[g], self.net[g], self.po[g], self.cc0[g], self.cc1[g] = t, net, po, c0, c1
            self.fanin[g] = fanin
        for g in range(n):
            for f in self.fanin[g]:
                if f > 0:
                    self.fanout[f].append(g)


def measure(m, gate, pin, stuck):
    n = len(m.type)
    f0, f1 = m.cc0[:], m.cc1[:]
    dd, db = [INF] * n, [INF] * n
    f0[0] = f1[0] = 0  # the constant record keeps the numbers it has (zero)
    sa0 = stuck == 0
    ins = m.fanin[gate]
    t = m.type[gate]

    def c0(e, i):
        return f0[m.fanin[e][i]] if i < len(m.fanin[e]) else 0

    def c1(e, i):
        return f1[m.fanin[e][i]] if i < len(m.fanin[e]) else 0

    def C0(e, i):
        return m.cc0[m.fanin[e][i]] if i < len(m.fanin[e]) else 0

    def C1(e, i):
        return m.cc1[m.fanin[e][i]] if i < len(m.fanin[e]) else 0

    if pin == 1:
        f0[gate], f1[gate] = (0, INF) if sa0 else (INF, 0)
        dd[gate], db[gate] = (0, INF) if sa0 else (INF, 0)
    else:
        k = pin - 2
        side = [i for i in range(len(ins)) if i != k]
        a = min([C0(gate, i) for i in side], default=INF)
        b = min([C1(gate, i) for i in side], default=INF)
        S0 = sum(C0(gate, i) for i in side)
        S1 = sum(C1(gate, i) for i in side)
        four = None
        if t == AND:
            four = (0, INF, 0, INF) if sa0 else (a, S1, INF, 0)
        elif t == NAND:
            four = (INF, 0, INF, 0) if sa0 else (S1, a, 0, INF)
        elif t == OR:
            four = (S0, b, 0, INF) if sa0 else (INF, 0, INF, 0)
        elif t == NOR:
            four = (b, S0, INF, 0) if sa0 else (0, INF, 0, INF)
        elif t == BUF:
            four = (0, INF, 0, INF) if sa0 else (INF, 0, INF, 0)
        elif t == INV:
            four = (INF, 0, INF, 0) if sa0 else (0, INF, 0, INF)
        elif t == DFF1:
            e = gate
            if k == 0:
                if not sa0:
                    x0 = c1(e, 2) + c0(e, 3) + 1
                    x1 = min(c0(e, 1) + c1(e, 3) + c1(e, 1), c0(e, 2) + c1(e, 3)) + 1
                else:
                    x0 = min(c0(e, 1) + c1(e, 2) + c1(e, 1), c1(e, 2) + c0(e, 3)) + 1
                    x1 = c0(e, 2) + c1(e, 3) + 1
                four = (x0, x1, 1 if sa0 else INF, INF if sa0 else 1)
            elif k == 1:
                four = (C0(e, 3), C0(e, 2), 1, 1)
            elif k == 2:
                if not sa0:
                    x0 = min(c0(e, 1) + c1(e, 1) + c0(e, 0), c0(e, 3)) + 1
                    x1 = c1(e, 3) + c1(e, 0) + c0(e, 1) + c1(e, 1) + 1
                else:
                    x0, x1 = INF, 0
                four = (x0, x1, INF if sa0 else 1, 1 if sa0 else INF)
            elif k == 3:
                if not sa0:
                    x0 = c1(e, 2) + c0(e, 0) + c0(e, 1) + c1(e, 1) + 1
                    x1 = min(c0(e, 1) + c1(e, 0) + c1(e, 1), c0(e, 2)) + 1
                else:
                    x0, x1 = 0, INF
                four = (x0, x1, 1 if sa0 else INF, INF if sa0 else 1)
        else:
            raise SystemExit(f"type {t} at the fault site")
        if four is not None:
            f0[gate], f1[gate], dd[gate], db[gate] = map(cap, four)

    # Forward relaxation.
    mark = [0] * n
    queue = [gate]
    head = 0
    while head < len(queue):
        g = queue[head]
        head += 1
        mark[g] = 1 if m.po[g] else 0
        d, f = dd[g], db[g]
        for e in m.fanout[g]:
            te = m.type[e]
            fi = m.fanin[e]
            if te in (AND, NAND, OR, NOR):
                ones = te in (AND, NAND)
                side = sum((f1 if ones else f0)[x] for x in fi if x != g)
                if ones:
                    lo, hi = min(f0[x] for x in fi), sum(f1[x] for x in fi)
                else:
                    lo, hi = min(f1[x] for x in fi), sum(f0[x] for x in fi)
                if te == AND:
                    f0[e], f1[e] = cap(lo), cap(hi)
                elif te == NAND:
                    f0[e], f1[e] = cap(hi), cap(lo)
                elif te == OR:
                    f0[e], f1[e] = cap(hi), cap(lo)
                else:
                    f0[e], f1[e] = cap(lo), cap(hi)
                dn, fn = (d + side, f + side) if te in (AND, OR) else (f + side, d + side)
            elif te == BUF:
                f0[e], f1[e] = f0[g], f1[g]
                dn, fn = d, f
            elif te == INV:
                f0[e], f1[e] = f1[g], f0[g]
                dn, fn = f, d
            elif te == DFF1:
                f0[e] = cap(min(c1(e, 2) + c0(e, 0) + c0(e, 1) + c1(e, 1), c1(e, 2) + c0(e, 3)) + 1)
                f1[e] = cap(min(c1(e, 3) + c1(e, 0) + c0(e, 1) + c1(e, 1), c1(e, 3) + c0(e, 2)) + 1)
                p = fi.index(g)
                if p == 0:
                    dn, fn = d + C0(e, 1) + C1(e, 1) + 5, f + C0(e, 1) + C1(e, 1) + 5
                elif p == 1:
                    dn, fn = d + 20, f + 20
                elif p == 2:
                    dn, fn = f + m.cc0[e] + 5, d + m.cc0[e] + 5
                elif p == 3:
                    dn, fn = d + m.cc1[e] + 5, f + m.cc1[e] + 5
                else:
                    dn, fn = d, f
            else:
                raise SystemExit(f"type {te} in the fan-out")
            dn, fn = cap(dn), cap(fn)
            better = False
            if dn < dd[e]:
                dd[e], better = dn, True
            if fn < db[e]:
                db[e], better = fn, True
            if better and mark[e] == 0:
                queue.append(e)
                mark[e] = 1

    targets = []  # [gate, value]

    def cost(t):
        return dd[t[0]] if t[1] == 23 else db[t[0]]

    def insert(k, c, v):
        for i, t in enumerate(targets):
            if t == [k, v]:
                del targets[i]
                break
        i = 0
        while i < len(targets) and cost(targets[i]) <= c:
            i += 1
        targets.insert(i, [k, v])

    for k in range(1, n):
        if mark[k] != 1:
            continue
        if dd[k] < INF:
            insert(k, dd[k], 23)
        if db[k] < INF:
            insert(k, db[k], 24)
    return [f"{k}:{v}:{cost([k, v])}" for k, v in targets]


def main():
    bench, inputs, outputs = parse_bench(sys.argv[1])
    names = set(bench) | set(inputs)

    def netname(net):
        # The Verilog netlists spell the netlist's I<n> nets II<n>.
        net = net.split(".")[-1]
        return net[1:] if net not in names and net.startswith("II") and net[1:] in names else net

    rows, drives = [], []
    for line in open(sys.argv[2]):
        f = line.split()
        if f and f[0] == "gate":
            rows.append((int(f[1]), int(f[2]), netname(f[3]), int(f[4]), int(f[5]), int(f[6]),
                         [int(x) for x in f[7:]]))
        elif f and f[0] == "drive":
            drives.append(f)
    m = Model(rows)
    errors = []
    seen = set()
    for g, t, net, po, *_ in rows:
        if t == PI or g == 0:
            continue
        seen.add(net)
        if net not in bench:
            errors.append(f"gate {g} drives {net}, which the netlist has no gate for")
            continue
        bt, bins = bench[net]
        got = [m.net[x] for x in m.fanin[g]]
        if bt != t or (got[:1] != bins if t == DFF1 else got != bins):
            errors.append(f"gate {g} ({net}): type {t} inputs {got}, the netlist has {bt} {bins}")
        if po != (1 if net in outputs else 0):
            errors.append(f"gate {g} ({net}): output mark {po}")
    if seen != set(bench):
        errors.append(f"gates missing from the model: {sorted(set(bench) - seen)[:10]}")
    by_net = {m.net[g]: g for g in range(1, len(m.type)) if m.type[g] != PI}
    targets = 0
    for f in drives:
        g, pin, stuck = by_net[netname(f[1])], int(f[2]), int(f[3])
        want = measure(m, g, pin, stuck)
        targets += len(want)
        if f[4:] != want:
            errors.append(f"{f[1]} pin {pin} stuck-at {stuck}: {f[4:]} != {want}")
    print(f"faults {len(drives)} targets {targets}")
    for e in errors[:20]:
        print(e)
    sys.exit(1 if errors else 0)


main()
