#!/usr/bin/env python3
"""Serial stuck-at fault injection for the detected-fault list: the first
strobe at which each fault is hard detected on a combinational circuit.

Usage: detect_oracle.py NETLIST FAULTS NAMES VECTORS DCT MODE

NETLIST  the run probe's --dump lines ("in", "out", "supply", "el")
FAULTS   the fault list (.flt) the simulator loaded
NAMES    the circuit's name file (.nnm): net names, then element names
VECTORS  the vector file: one line of input levels (0/1) per vector, in
         the order of the dump's "in" lines
DCT      the simulator's detected-fault list
MODE     acc: the simulator's lines must equal the serial ones;
         fast: they must be a subset of them (the difference is printed).

Every fault is its own machine (an output pin fault forces the whole net,
an input pin fault that one connection), simulated from the gate rules with
two levels (every input is known, so every net is). A fault is hard
detected at the first vector where an output differs from the good
machine; the outputs are strobed in port order and the first differing one
names the line. Each line is formatted from the names like the simulator's
normal form at debug level 0.
"""
import sys

GATES = {"and", "nand", "or", "nor", "xor", "xnor", "not", "buf", "inv"}
PIN_NAMES = "ABCDEFGHIJKLMNOPQRSTUVWXY"


def detection_lines(dct):
    """The detection lines of a detected-fault list: the lines that are not
    comments, up to the end-of-run fault lists and coverage summary (their
    lines begin with "-------" or "NUMBER OF")."""
    got = set()
    for l in open(dct):
        if l.startswith("-------") or l.startswith("NUMBER OF"):
            break
        if l.strip() and not l.startswith("--"):
            got.add(l.rstrip("\n"))
    return got


def main():
    netlist, flt, nnm, vec, dct, mode = sys.argv[1:7]
    inputs, outputs, supply, els = [], [], {}, {}
    for line in open(netlist):
        w = line.split()
        if not w:
            continue
        if w[0] == "in":
            inputs.append(int(w[1]))
        elif w[0] == "out":
            outputs.append(int(w[1]))
        elif w[0] == "supply":
            supply[int(w[1])] = int(w[2])
        elif w[0] == "el":
            els[int(w[1])] = (w[2].lower(), [int(x) for x in w[3:]])
    bad_types = sorted({t for t, _ in els.values() if t not in GATES})
    if bad_types:
        sys.exit("unsupported element types: %s" % bad_types)

    net_name, el_name = {}, {}
    for line in open(nnm):
        if "\t" in line:
            parts = line.rstrip("\n").split("\t")
            net_name[int(parts[0])] = parts[-1]
        elif line.strip():
            w = line.split()
            el_name[int(w[0])] = w[1]

    faults = []
    header = False
    for line in open(flt):
        if line.startswith("--") or line.startswith("//") or not line.strip():
            continue
        if not header:
            header = True
            continue
        w = line.split("\t")
        e, p, v, s = int(w[0]), int(w[1]), int(w[2]), int(w[3])
        net = els[e][1][p - 1]
        if s == 0 and supply.get(net) != v:
            faults.append((e, p, v))

    # Bit 0 is the good machine, bit i + 1 fault i.
    width = len(faults) + 1
    ALL = (1 << width) - 1
    out_force, pin_force = {}, {}
    for i, (e, p, v) in enumerate(faults):
        bit = 1 << (i + 1)
        target = out_force.setdefault(els[e][1][0], [0, 0]) if p == 1 else pin_force.setdefault((e, p), [0, 0])
        target[v] |= bit

    def force(x, m):
        return (x & ~m[0]) | m[1]

    # Levelized order of the gates.
    driver = {nets[0]: e for e, (_, nets) in els.items()}
    order, state = [], {}
    for root in sorted(els):
        if state.get(root):
            continue
        stack = [(root, 0)]
        state[root] = 1
        while stack:
            x, k = stack.pop()
            ins = els[x][1][1:]
            if k < len(ins):
                stack.append((x, k + 1))
                d = driver.get(ins[k])
                if d is not None and not state.get(d):
                    state[d] = 1
                    stack.append((d, 0))
            else:
                state[x] = 2
                order.append(x)

    value = {n: (ALL if v else 0) for n, v in supply.items()}

    def put(n, x):
        m = out_force.get(n)
        value[n] = force(x, m) if m else x

    vectors = [l.strip() for l in open(vec) if l.strip()]
    detected = {}
    for k, line in enumerate(vectors, start=1):
        for n, ch in zip(inputs, line):
            put(n, ALL if ch == "1" else 0)
        for e in order:
            t, nets = els[e]
            ins = []
            for p in range(2, len(nets) + 1):
                x = value.get(nets[p - 1], 0)
                m = pin_force.get((e, p))
                ins.append(force(x, m) if m else x)
            base = t[1:] if t in ("nand", "nor", "xnor") else t
            r = ins[0]
            for x in ins[1:]:
                r = r & x if base == "and" else r | x if base == "or" else r ^ x
            if t in ("nand", "nor", "xnor", "not", "inv"):
                r = ~r & ALL
            put(nets[0], r)
        for n in outputs:
            x = value[n]
            g = x & 1
            diff = (x ^ (ALL if g else 0)) >> 1
            while diff:
                low = diff & -diff
                i = low.bit_length() - 1
                diff ^= low
                if i in detected:
                    continue
                detected[i] = (k, n, g)

    def name(e, p, v):
        pin = "Z" if p == 1 else PIN_NAMES[p - 2]
        return "%s SA%d" % ("%s%c%-3s" % (el_name[e], ".", pin), v)

    want = set()
    for i, (k, n, g) in detected.items():
        e, p, v = faults[i]
        want.add("%27s v:%-6d g:%s f:%s d:%-8s" % (name(e, p, v), k, "A1" if g else "A0", "A0" if g else "A1", net_name[n]))
    got = detection_lines(dct)
    missing, extra = sorted(want - got), sorted(got - want)
    print("faults %d serial %d simulator %d missing %d extra %d" % (len(faults), len(want), len(got), len(missing), len(extra)))
    for l in extra[:10]:
        print("extra:   " + l)
    if mode == "acc":
        for l in missing[:10]:
            print("missing: " + l)
        return 1 if missing or extra else 0
    return 1 if extra else 0


if __name__ == "__main__":
    sys.exit(main())
