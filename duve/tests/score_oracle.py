#!/usr/bin/env python3
"""Test-mode-input advice of a combinational ISCAS circuit, by a
transcription of the control-score rules in single precision.

usage: score_oracle.py <verilog> <top> <nnm> <flt> <vectors> <bench> <maxtmi>

Runs unsens_oracle.simulate for the per-net vector counts (at 0, at 1,
transitions) and the observed open faults of every gate output; builds the
input shares, blocked fault effects, the demand of unsensitized faults and
blocked effects, propagates it backwards (second arrivals go into the next
pass), weights by activity and normalises by the mean net score. Then picks
test-mode inputs: the largest score above 1.0 (lowest net number on ties,
value 1 on equal scores); a pick whose testability numbers (tap_oracle.py
on the .bench netlist, nets "N"+name) show SC 0 and CC at most 2 is
"seemingly controllable". Every pick is committed: back to raw demand,
withdrawn from its fan-in, its score and its fan-out cone cleared,
weighted and normalised again.

Prints "SEEM <net> <value> <score>" and "TMI <net> <value> <score>" in
order.

`Engine` is also the score engine of scan_oracle.py: with flip-flops
(ISCAS-89) the demand stops at their outputs, and the normaliser is the
mean of the storage elements' scores (S0 + S1 of their output nets).
"""
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unsens_oracle  # noqa: E402

sys.setrecursionlimit(100000)


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


FAMILY = {"and": "and", "or": "and", "nand": "nand", "nor": "nand", "buf": "buf", "not": "inv",
          "xor": "parity", "xnor": "parity"}


class Engine:
    """The control scores of every net after the simulation of the
    vectors (attributes: nets, insts, els, driver, fanout, S0, S1, V,
    norm, storage: element -> normalised score, obs: net -> observed open
    faults as bits, inputs: primary inputs)."""

    def __init__(self, verilog, top, nnm, flt, vec_path):
        self.__dict__.update(build(verilog, top, nnm, flt, vec_path))


def build(verilog, top, nnm, flt, vec_path):
    inputs = unsens_oracle.fault_injector.parse_verilog(verilog, top)[0]
    faults, insts, el_names, detected, seen, _ = unsens_oracle.simulate(verilog, top, nnm, flt, vec_path, 1)
    stats = unsens_oracle.simulate.stats
    V = sum(1 for l in open(vec_path) if l.strip())
    open_mask = unsens_oracle.open_faults(faults, insts, el_names, detected)
    number = {}
    el_number = {}
    for line in open(nnm):
        w = line.split()
        if len(w) == 5 and w[0].isdigit():
            number[w[4]] = int(w[0])
        elif len(w) == 2 and w[0].isdigit():
            el_number[w[1]] = int(w[0])
    nets = sorted(number, key=number.get)
    obs = {n: 0 for n in nets}
    for n, m in seen.items():
        obs[n] = m & open_mask
    driver = {}
    fanout = {n: [] for n in nets}
    els = sorted(insts, key=lambda e: el_number[e])
    for e in els:
        t, pins = insts[e]
        driver[pins[0]] = e
        for k, n in enumerate(pins[1:], 1):
            if n in fanout:
                fanout[n].append((e, k))
    # The set and clear pins of a flip-flop are on supply nets, which count
    # no fan-out for the average (their net count does).
    avg_fanout = f32(sum(len(fanout[n]) for n in nets) / len(nets))

    def cnt(n, i):
        if n in ("0", "1"):  # a supply net: always at its level
            return V if i == int(n) else 0
        return stats.get(n, [0, 0, 0])[i]

    def q0(n):
        return f32(f32(V - cnt(n, 0)) / f32(V))

    def q1(n):
        return f32(f32(V - cnt(n, 1)) / f32(V))

    # Input shares.
    Z0, Z1 = {}, {}
    for e in els:
        t, pins = insts[e]
        if FAMILY.get(t) not in ("and", "nand"):
            continue
        ins = pins[1:]
        s0 = sum(V - cnt(n, 0) for n in ins)
        s1 = sum(V - cnt(n, 1) for n in ins)
        for k, n in enumerate(ins, 1):
            Z1[(e, k)] = f32(f32(V - cnt(n, 1)) / f32(s1)) if s1 else f32(1.0 / f32(len(ins)))
            Z0[(e, k)] = f32(f32(V - cnt(n, 0)) / f32(s0)) if s0 else f32(1.0 / f32(len(ins)))

    D0 = {n: 0.0 for n in nets + ["0", "1"]}
    D1 = dict(D0)
    S0, S1, F0, F1 = dict(D0), dict(D0), dict(D0), dict(D0)
    B = {}
    for e in els:
        pins = insts[e][1]
        for k, n in enumerate(pins[1:], 1):
            B[(e, k)] = bin(obs.get(n, 0) & ~obs[pins[0]]).count("1")

    def add(table, n, x):
        table[n] = f32(table[n] + x)

    t = f32(5.0 * avg_fanout)
    by_el = {}
    for i, (e, p, v) in enumerate(faults):
        by_el.setdefault(el_names[e], []).append((i, p, v))
    for e in els:
        typ, pins = insts[e]
        fam = FAMILY.get(typ, "other")
        ins = pins[1:]
        for i, p, v in reversed(by_el.get(e, [])):
            bit = 1 << (i + 1)
            if not open_mask & bit or seen.get(pins[0], 0) & bit:
                continue
            if p == 1:
                for k in range(len(ins), 0, -1):
                    n = ins[k - 1]
                    if fam == "and":
                        add(D1, n, f32(t * Z1[(e, k)])) if v == 0 else add(D0, n, f32(t * Z0[(e, k)]))
                    elif fam == "nand":
                        add(D0, n, f32(t * Z0[(e, k)])) if v == 0 else add(D1, n, f32(t * Z1[(e, k)]))
                    elif fam == "buf":
                        add(D1, n, t) if v == 0 else add(D0, n, t)
                    elif fam == "inv":
                        add(D0, n, t) if v == 0 else add(D1, n, t)
                    elif fam == "parity":
                        x = f32(t / (2.0 * len(ins)))
                        add(D0, n, x)
                        add(D1, n, x)
            else:
                k = p - 1
                B[(e, k)] += int(t + 0.5)
                n = ins[k - 1]
                add(D1, n, f32(t * q1(n))) if v == 0 else add(D0, n, f32(t * q0(n)))
    for n in nets:
        for e, c in reversed(fanout[n]):
            typ, pins = insts[e]
            d = f32(sum(B[(e, k)] for k in range(1, len(pins)) if k != c))
            if typ in ("and", "nand"):
                add(D1, n, f32(d * q1(n)))
            elif typ in ("or", "nor"):
                add(D0, n, f32(d * q0(n)))
            elif typ in ("xor", "xnor"):
                add(D0, n, f32(d * 0.5))
                add(D1, n, f32(d * 0.5))

    visited = {}
    state = {"positive": True}

    def above(a, b):
        return (a > 0.0001 or b > 0.0001) if state["positive"] else (a < -0.0001 or b < -0.0001)

    def propagate(a, m, d0, d1):
        visited[a] = m
        g = driver.get(a)
        if g is None or insts[g][0] == "dff":
            return
        typ, pins = insts[g]
        fam = FAMILY[typ]
        ins = pins[1:]
        for k in range(len(ins), 0, -1):
            n = ins[k - 1]
            if fam == "and":
                t0, t1 = f32(d0 * Z0[(g, k)]), f32(d1 * Z1[(g, k)])
            elif fam == "nand":
                t0, t1 = f32(d1 * Z0[(g, k)]), f32(d0 * Z1[(g, k)])
            elif fam == "buf":
                t0, t1 = d0, d1
            elif fam == "inv":
                t0, t1 = d1, d0
            else:
                t0 = t1 = f32(f32(d0 + d1) / (2.0 * len(ins)))
            if visited.get(n) == m:
                add(S0, n, t0)
                add(S1, n, t1)
                add(F0, n, t0)
                add(F1, n, t1)
                return
            add(S0, n, t0)
            add(S1, n, t1)
            if above(t0, t1):
                propagate(n, m, t0, t1)

    def passes():
        while True:
            visited.clear()
            for n in nets:
                D0[n], D1[n], F0[n], F1[n] = F0[n], F1[n], 0.0, 0.0
            any_net = False
            for a in nets:
                if above(D0[a], D1[a]):
                    any_net = True
                    propagate(a, a, D0[a], D1[a])
            if not any_net:
                return

    for n in nets:
        S0[n], S1[n], F0[n], F1[n] = D0[n], D1[n], 0.0, 0.0
    for a in nets:
        if D0[a] > 0.0001 or D1[a] > 0.0001:
            propagate(a, a, D0[a], D1[a])
    passes()

    def weight(n):
        return V / (V / 10.0 + cnt(n, 2))

    for n in nets:
        w = f32(weight(n))
        S0[n], S1[n] = f32(S0[n] * w), f32(S1[n] * w)
    flops = [e for e in els if insts[e][0] == "dff"]
    storage = {e: f32(S0[insts[e][1][0]] + S1[insts[e][1][0]]) for e in flops}
    if flops:
        mean = sum(storage.values()) / len(flops)
    else:
        mean = sum(S0[n] + S1[n] for n in nets) / len(nets)
    norm = mean / 100.0
    return dict(locals())


def main():
    verilog, top, nnm, flt, vec_path, bench = sys.argv[1:7]
    maxtmi = int(sys.argv[7])
    g = Engine(verilog, top, nnm, flt, vec_path)
    nets, insts, fanout, S0, S1, F0, F1, V, cnt, norm = (g.nets, g.insts, g.fanout, g.S0, g.S1, g.F0, g.F1, g.V,
                                                        g.cnt, g.norm)
    state, visited, propagate, passes = g.state, g.visited, g.propagate, g.passes
    if norm >= 0.0001:
        for n in nets:
            S0[n], S1[n] = f32(S0[n] / norm), f32(S1[n] / norm)

    tap = {}
    out = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tap_oracle.py"),
                          bench], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        w = line.split()
        tap["N" + w[0]] = tap[w[0]] = [int(x) for x in w[1:7]]  # ISCAS-85 nets "N<n>"; the added clock CK

    def commit(k, v):
        for n in nets:
            back = (V / 10.0 + cnt(n, 2)) / V
            for tab in (S0, S1):
                s = tab[n] * norm if norm >= 0.0001 else tab[n]
                tab[n] = f32(s * back)
        state["positive"] = False
        visited.clear()
        for n in nets:
            F0[n] = F1[n] = 0.0
        x = (S0 if v == 0 else S1)[k]
        propagate(k, k, -x, 0.0) if v == 0 else propagate(k, k, 0.0, -x)
        passes()
        state["positive"] = True
        (S0 if v == 0 else S1)[k] = 0.0
        cleared = {k}
        stack = [insts[e][1][0] for e, _ in fanout[k] if insts[e][0] != "dff"]
        while stack:
            n = stack.pop()
            if n in cleared:
                continue
            cleared.add(n)
            S0[n] = S1[n] = 0.0
            stack.extend(insts[e][1][0] for e, _ in fanout[n] if insts[e][0] != "dff")
        for n in nets:
            w = V / (V / 10.0 + cnt(n, 2))
            for tab in (S0, S1):
                s = tab[n] * w
                if norm >= 0.0001:
                    s /= norm
                tab[n] = f32(s)

    picks = 0
    while picks < maxtmi:
        b, k, val = f32(1.0), None, 0
        for n in nets:
            if S0[n] > b or S1[n] > b:
                if S0[n] > S1[n]:
                    b, val = S0[n], 0
                else:
                    b, val = S1[n], 1
                k = n
        if k is None:
            break
        cc0, cc1, _, sc0, sc1, _ = tap[k]
        score = int((S0 if val == 0 else S1)[k] + 0.5)
        easy = (sc0 == 0 and cc0 <= 2) if val == 0 else (sc1 == 0 and cc1 <= 2)
        print("SEEM" if easy else "TMI", k, val, score)
        if not easy:
            picks += 1
        commit(k, val)
    return 0


if __name__ == "__main__":
    sys.exit(main())
