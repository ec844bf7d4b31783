#!/usr/bin/env python3
"""Proves two compiled circuits equivalent with ABC, for the end-to-end
tests of vhcc (the circuit written by vhcc and flatr against the one vlcc
writes from the same netlist).

Usage: ckt_equiv.py DUMP ABC DIR_A MODEL_A DIR_B MODEL_B

Each circuit is decoded by the independent reader DUMP (ckt_dump.py) and
written as BLIF: primary inputs and outputs are the nets of the input and
output port records of the .ckt (matched by name without regard to case, so
both circuits must have the same port nets; "name[3]" and "name(3)" are the same name), the flip-flops (type 49, pins Q D CK S R) are cut: Q is an
input "q_<net>" and D an output "d_<net>", matched by the Q net's name.
Supply nets (VCC, KYP_SUPPLY1; GND, KYP_SUPPLY0) are constants. Prints
ABC's verdict and exits 0 only for "Networks are equivalent".
"""
import os
import struct
import subprocess
import sys
import tempfile

GATES = {16: "and", 17: "nand", 18: "or", 19: "nor", 22: "buf", 95: "buf", 36: "buf", 23: "inv",
         96: "inv", 24: "xor", 25: "xnor"}
ONE = {"vcc", "kyp_supply1"}
ZERO = {"gnd", "kyp_supply0"}


def cover(kind, n):
    if kind == "buf":
        return ["1 1"]
    if kind == "inv":
        return ["0 1"]
    if kind in ("and", "nand"):
        return ["1" * n + (" 1" if kind == "and" else " 0")]
    if kind in ("or", "nor"):
        rows = ["-" * i + "1" + "-" * (n - i - 1) + " 1" for i in range(n)]
        return rows if kind == "or" else ["0" * n + " 1"]
    rows = []
    for v in range(1 << n):
        bits = format(v, "0%db" % n)
        odd = bits.count("1") % 2 == 1
        if odd == (kind == "xor"):
            rows.append(bits + " 1")
    return rows


def blif(dump, directory, model, path):
    out = subprocess.run([sys.executable, dump, model], cwd=directory, capture_output=True,
                         text=True, check=True).stdout.splitlines()
    norm = lambda n: n.lower().replace("[", "(").replace("]", ")")
    elements, nets = [], {}
    for line in out:
        f = line.split()
        if f[0] == "net":
            nets[norm(f[1])] = (int(f[2]), int(f[3]))
        else:
            elements.append((int(f[1]), [norm(p) for p in f[2].split(",")]))
    # Port records: int32 pin, int32 net; outputs first, then inputs.
    data = open(os.path.join(directory, model + ".ckt"), "rb").read()
    _, outs, ins, total = struct.unpack_from(">hhhh", data, 0)
    names = [norm(l.split()[4]) for l in open(os.path.join(directory, model + ".nnm")).read().splitlines()
             [:struct.unpack_from(">i", data, 16)[0]]]
    port_nets = [names[struct.unpack_from(">ii", data, 28 + 8 * i)[1] - 1] for i in range(total)]
    sig = lambda n: "n_" + n.replace("(", "_").replace(")", "_")
    outputs = sorted(port_nets[:outs])
    inputs = sorted(port_nets[outs:outs + ins])
    lines = []
    ffs = []
    for code, pins in elements:
        if code == 49:
            ffs.append(pins)
            continue
        if code not in GATES:
            raise SystemExit("element type %d not handled" % code)
        lines.append(".names %s %s" % (" ".join(sig(p) for p in pins[1:]), sig(pins[0])))
        lines += cover(GATES[code], len(pins) - 1)
    pis = [sig(n) for n in inputs] + ["q_" + sig(p[0]) for p in ffs]
    pos = ["o_" + sig(n) for n in outputs] + ["d_" + sig(p[0]) for p in sorted(ffs)]
    for n in outputs:
        lines += [".names %s o_%s" % (sig(n), sig(n)), "1 1"]
    for p in ffs:
        lines += [".names q_%s %s" % (sig(p[0]), sig(p[0])), "1 1"]
        lines += [".names %s d_%s" % (sig(p[1]), sig(p[0])), "1 1"]
    for n in nets:
        if n in ONE:
            lines += [".names %s" % sig(n), "1"]
        elif n in ZERO:
            lines += [".names %s" % sig(n)]
    with open(path, "w") as f:
        f.write(".model m\n.inputs %s\n.outputs %s\n%s\n.end\n" %
                (" ".join(sorted(pis)), " ".join(pos), "\n".join(lines)))
    return sorted(pis), sorted(pos)


def main():
    dump, abc, dir_a, model_a, dir_b, model_b = sys.argv[1:7]
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, "a.blif"), os.path.join(tmp, "b.blif")
        ia, oa = blif(dump, dir_a, model_a, a)
        ib, ob = blif(dump, dir_b, model_b, b)
        if ia != ib or oa != ob:
            print("interfaces differ:\n%s %s\n%s %s" % (ia, oa, ib, ob))
            sys.exit(1)
        r = subprocess.run([abc, "-c", "cec %s %s" % (a, b)], capture_output=True, text=True)
        print(r.stdout.strip().splitlines()[-1] if r.stdout.strip() else r.stderr)
        sys.exit(0 if "Networks are equivalent" in r.stdout else 1)


if __name__ == "__main__":
    main()
