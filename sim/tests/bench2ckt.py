#!/usr/bin/env python3
"""Writes a compiled circuit (.ckt, big-endian, format version 4) and its
net and element name file (.nnm) for an ISCAS .bench netlist, independently
of the suite's own writers, and prints the netlist's connections in the
canonical form that the load probe prints for a loaded model.

Usage: bench2ckt.py <file.bench> <output dir> <model> [--mtm] [--no-dump]

Each gate becomes one element named after its output signal; a flip-flop
becomes a DFF1 whose clock is the added input port "CK" and whose SET and
CLR are tied to the supply-1 net "KYP_SUPPLY1". Output ports come first in
the port records, numbered 1.., then the input ports.
"""
import re
import struct
import sys

TYPES = {"AND": 16, "NAND": 17, "OR": 18, "NOR": 19, "BUF": 22, "BUFF": 22,
         "NOT": 23, "XOR": 24, "XNOR": 25, "DFF": 49}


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
        if not m:
            raise SystemExit("cannot parse: " + line)
        args = [a.strip() for a in m.group(3).split(",") if a.strip()]
        gates.append((m.group(1), m.group(2).upper(), args))
    return inputs, outputs, gates


def main():
    bench, outdir, model = sys.argv[1:4]
    mtm = "--mtm" in sys.argv
    inputs, outputs, gates = parse(bench)
    has_dff = any(t == "DFF" for _, t, _ in gates)
    if has_dff:
        inputs = inputs + ["CK"]
    nets = {}

    def net(name):
        if name not in nets:
            nets[name] = len(nets) + 1
        return nets[name]

    for n in inputs + outputs:
        net(n)
    elements = []  # (name, type, [(dir, net)])
    for out, t, args in gates:
        pins = [(1, net(out))] + [(2, net(a)) for a in args]
        if t == "DFF":
            pins += [(2, net("CK")), (2, net("KYP_SUPPLY1")), (2, net("KYP_SUPPLY1"))]
        elements.append((out, TYPES[t], pins))
    drivers = {n: 0 for n in nets.values()}
    fanouts = {n: [] for n in nets.values()}
    for e, (name, _, pins) in enumerate(elements, 1):
        for p, (d, n) in enumerate(pins, 1):
            if d == 1:
                drivers[n] += 1
            else:
                fanouts[n].append((name, p))

    # Parameter words: rise, fall, strength0, strength1 (strong), or the
    # min:typ:max form with six delays.
    def params():
        if mtm:
            return [100, 200, 300, 400, 500, 600, 6, 6]
        return [0, 0, 6, 6]

    body = b""
    for name, t, pins in elements:
        words = [w for d, n in pins for w in (d, n)] + params()
        size = 12 + 4 * len(words)
        body += struct.pack(">iii", size, t, len(pins)) + struct.pack(">%di" % len(words), *words)
    ports = b""
    number = 0
    for n in outputs + inputs:
        number += 1
        ports += struct.pack(">ii", number, nets[n])
    header = struct.pack(">hhhhiiiii", 0x100, len(outputs), len(inputs), len(outputs) + len(inputs),
                         len(elements), len(body), len(nets), 0, 4)
    with open("%s/%s.ckt" % (outdir, model), "wb") as f:
        f.write(header + ports + body)
    with open("%s/%s.nnm" % (outdir, model), "w") as f:
        for name, n in nets.items():
            ntype = 9 if name == "KYP_SUPPLY1" else 0
            f.write("%5d\t%5d %5d %5d\t%s\n" % (n, drivers[n], len(fanouts[n]), ntype, name))
        for e, (name, _, _) in enumerate(elements, 1):
            f.write("%5d  %s\n" % (e, name))
    if "--no-dump" in sys.argv:
        return
    # The canonical dump: counts, ports, elements, then every net.
    names = {v: k for k, v in nets.items()}
    print("counts elements %d nets %d inputs %d outputs %d" % (len(elements), len(nets), len(inputs), len(outputs)))
    for n in inputs:
        print("input %s" % n)
    for n in outputs:
        print("output %s" % n)
    for name, t, pins in elements:
        print("element %s type %d pins %d" % (name, t, len(pins)))
    for n in sorted(nets.values()):
        drv = [name for name, _, pins in elements if pins[0][1] == n]
        fo = "".join(" %s:%d" % x for x in sorted(fanouts[n]))
        print("net %s driver %s fanouts %d%s" % (names[n], drv[0] if drv else "-", len(fanouts[n]), fo))


if __name__ == "__main__":
    main()
