#!/usr/bin/env python3
"""Observation-point advice of a vector set, from serial fault simulation.

usage: advice_oracle.py <verilog> <top> <nnm> <flt> <vectors> <init> <maxtpo> <pertpo> [noobs,...]

Runs unsens_oracle.simulate; a net observes the open faults (not detected
by the vectors) whose effect was visible at it at a vector from `init` on
(all vectors when `init` is 0). With `init` above 0 a net whose good value
was X at such a vector is unfit. The greedy pick: the net with the most
faults not yet credited to a chosen net (at least `pertpo`; noobs and unfit
nets excluded), the lowest net number (from the .nnm) on ties, at most
`maxtpo` picks; the chosen net's remaining faults are credited to it.

Prints "UNSENS <count>", one "TPO <name> <additional> <total> <cumulative>"
line per pick, one "OBS <element> <pin> <value>" line per fault credited
to a pick and one "DET <element> <pin> <value>" line per detected fault.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unsens_oracle  # noqa: E402


def main():
    verilog, top, nnm, flt, vec_path = sys.argv[1:6]
    init, maxtpo, pertpo = (int(a) for a in sys.argv[6:9])
    noobs = set(sys.argv[9].split(",")) if len(sys.argv) > 9 and sys.argv[9] else set()
    faults, insts, el_names, detected, seen, x_nets = unsens_oracle.simulate(
        verilog, top, nnm, flt, vec_path, max(init, 1))
    open_mask = unsens_oracle.open_faults(faults, insts, el_names, detected)
    net_number = {}
    for line in open(nnm):
        w = line.split()
        if len(w) == 5 and w[0].isdigit():
            net_number[w[4]] = int(w[0])
    unsens = 0
    for i, (e, p, v) in enumerate(faults):
        bit = 1 << (i + 1)
        if open_mask & bit and not seen.get(insts[el_names[e]][1][0], 0) & bit:
            unsens += 1
    print("UNSENS", unsens)
    observed = {net: mask & open_mask for net, mask in seen.items()}
    work = dict(observed)
    cumulative = 0
    credited = 0
    for _ in range(maxtpo):
        best = None
        for net, mask in work.items():
            if net in noobs or (init > 0 and net in x_nets):
                continue
            c = bin(mask).count("1")
            if c < pertpo:
                continue
            key = (-c, net_number[net])
            if best is None or key < best[0]:
                best = (key, net)
        if best is None:
            break
        net = best[1]
        mask = work[net]
        add = bin(mask).count("1")
        cumulative += add
        print("TPO", net, add, bin(observed[net]).count("1"), cumulative)
        credited |= mask
        work = {n: (m & ~mask if n != net else 0) for n, m in work.items()}
    for i, fault in enumerate(faults):
        if credited >> (i + 1) & 1:
            print("OBS", *fault)
        if detected >> (i + 1) & 1:
            print("DET", *fault)
    return 0


if __name__ == "__main__":
    sys.exit(main())
