#!/usr/bin/env python3
"""Partial-scan advice (options 2, 3 and X) of an ISCAS-89 circuit, computed
independently in Python in single precision.

usage: scan_oracle.py <verilog> <top> <nnm> <flt> <vectors> <percent> <flags>

<flags> is a comma-separated list "element=flags" (hexadecimal flag words
of the storage elements as the scan-rule findings, the scan file and
noscan give them; elements not listed have 0).

The control scores come from score_oracle.Engine; each storage element's
score is S0 + S1 of its output net, divided by a hundredth of their mean.
Option 2 picks among the flip-flops, options 3 and X among all storage
elements: the largest score above 1.0, the first in element order on ties,
until percent of the flip-flops are chosen (the smallest whole number not
below the target). Elements the scan file scans (0x0400) are skipped,
noscan ones (0x0200) refused; violators (0x0100) are refused by options 3
and X and chosen by option 2. Every choice credits the open faults still
observed at the element's output net to it (they leave every other net's
remaining set). Option X first moves every element's score to the
storage elements that feed its D and clock inputs through gates (depth
rules of the source lists), weights by activity again and normalises.

Prints per option "PICK <option> <element> <score> <remaining> <observed>"
and "REFUSE <option> <element> <score> <remaining> <words>" in order
(<words> the rule words joined by "+").
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import score_oracle  # noqa: E402
from score_oracle import f32  # noqa: E402

WORDS = [(0x0001, "EL"), (0x0010, "ECKTGT"), (0x0020, "ESETTGT"), (0x0040, "ECLRTGT"), (0x0002, "ESRCCK"),
         (0x0004, "ESRCSET"), (0x0008, "ESRCCLR"), (0x0200, "USER_CONSTRAINT"), (0x0080, "WSRCTSE")]


def normalise(scores):
    mean = sum(scores.values()) / len(scores)
    a = mean / 100.0
    if a >= 0.0001:
        return {e: f32(s / a) for e, s in scores.items()}
    return dict(scores)


def sources(g):
    """Storage elements feeding each one's D and clock nets through gates."""
    out = {}
    inputs = set(g.inputs)
    for s in g.flops:
        found = []
        marked = set()

        def collect(net, depth):
            if net in marked:
                return
            marked.add(net)
            if net in inputs or depth > 10 or net not in g.driver:
                return
            d = g.driver[net]
            typ, pins = g.insts[d]
            if typ == "dff":
                found.append(d)
                return
            for n in pins[1:]:
                if len(pins) > 20:
                    depth = 8 if depth < 3 else depth + 5
                if len(pins) > 2:
                    depth += 1
                collect(n, depth)

        pins = g.insts[s][1]
        collect(pins[1], 0)
        collect(pins[2], 0)
        out[s] = found
    return out


def main():
    verilog, top, nnm, flt, vec_path = sys.argv[1:6]
    percent = int(sys.argv[6])
    flags = {}
    for item in sys.argv[7].split(","):
        if item:
            e, f = item.split("=")
            flags[e] = int(f, 16)
    sys.setrecursionlimit(100000)
    g = score_oracle.Engine(verilog, top, nnm, flt, vec_path)
    q = {e: g.insts[e][1][0] for e in g.flops}
    base = normalise(g.storage)
    target = len(g.flops) * (percent / 100.0)

    # Heuristic C on copies of the nets' weighted scores.
    src = sources(g)
    S0 = dict(g.S0)
    S1 = dict(g.S1)
    for e in g.flops:
        S0[q[e]] = 0.0
    for e in g.flops:
        a = base[e]
        if src[e]:
            share = f32(a / len(src[e]))
            for s in src[e]:
                S0[q[s]] = f32(S0[q[s]] + share)
        else:
            S0[q[e]] = f32(S0[q[e]] + a)
    for n in g.nets:
        w = f32(g.V / (g.V / 10.0 + g.cnt(n, 2)))
        S0[n], S1[n] = f32(S0[n] * w), f32(S1[n] * w)
    heuristic_c = normalise({e: S0[q[e]] for e in g.flops})

    for option, scores in (("2", base), ("3", base), ("X", heuristic_c)):
        scores = dict(scores)
        work = dict(g.obs)
        chosen = 0

        def remaining(e):
            return bin(work.get(q[e], 0)).count("1")

        while target > 0 and chosen < target:
            best, top_score = None, f32(1.0)
            for e in g.flops:
                if scores[e] > top_score:
                    best, top_score = e, scores[e]
            if best is None:
                break
            f = flags.get(best, 0)
            score = int(scores[best] + 0.5)
            nine = [w for bit, w in WORDS if f & bit]
            user = ["USER_CONSTRAINT"] + (["WSRCTSE"] if f & 0x0080 else [])
            # The tests in their order: (test, outcome).
            if option == "2":
                rules = [(0x0400, "skip"), (0x0200, user), (0x0100, "pick"), (0x0080, "pick")]
            else:
                rules = [(0x0400, "skip"), (0x0100, nine), (0x0200, user), (0x0080, "pick")]
            outcome = "pick" if f == 0 else None
            if outcome is None:
                if f & 0x0400:
                    outcome = "skip"
                else:
                    outcome = next((o for bit, o in rules[1:] if f & bit), "end")
            if outcome == "end":
                break
            if outcome != "pick":
                if outcome != "skip":
                    print("REFUSE", option, best, score, remaining(best), "+".join(outcome))
                scores[best] = 0.0
                continue
            chosen += 1
            print("PICK", option, best, score, remaining(best), bin(g.obs.get(q[best], 0)).count("1"))
            mask = work.get(q[best], 0)
            work = {n: (m & ~mask if n != q[best] else 0) for n, m in work.items()}
            scores[best] = 0.0
    return 0


if __name__ == "__main__":
    sys.exit(main())
