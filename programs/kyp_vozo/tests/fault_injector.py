#!/usr/bin/env python3
"""Stuck-at fault injection for the detected set of a fault list.

usage: fault_injector.py <verilog> <top> <nnm> <flt> <vectors>

Prints "element pin value" for every fault of the fault list (.flt) that a
good-against-faulty comparison detects, one line each, in list order.

The netlist is the ISCAS Verilog file (gate primitives and instances of
the dff module with ports CK, Q, D); the compiled circuit's element
numbers are mapped to its instances through the name file (.nnm): a gate
instance is the element of its own name (pin 1 the output, then the
inputs in order), a dff instance is the element "<instance>.ff", a DFF1
register with the pins Q, D, CK, set, clear (set and clear tied to 1,
active at 0). An output pin fault forces the net, an input pin fault only
that connection.

Every fault is its own machine; the machines run side by side as the bits
of Python integers (bit 0 the good machine), three-valued: a net is a pair
(may be 0, may be 1), X when both. Vectors are applied one per cycle in
port-list order: inputs change with CK at 0, then CK pulses (the register
takes D on a known 0 -> 1 change of its clock pin), then the outputs are
strobed. Registers start unknown; the clock's first value is no edge.
A fault is detected when at a strobe an output is 0 or 1 in the good
machine and the opposite level in the faulty one.
"""
import re
import sys

GATES = ("and", "nand", "or", "nor", "xor", "xnor", "not", "buf")


def parse_verilog(path, top):
    src = re.sub(r"//[^\n]*", "", open(path).read())
    m = re.search(r"module\s+" + re.escape(top) + r"\s*\(([^)]*)\)\s*;(.*?)endmodule", src, re.S)
    order = [p.strip() for p in m.group(1).split(",") if p.strip()]
    body = m.group(2)
    kind = {}
    for k in ("input", "output"):
        for decl in re.findall(r"\b" + k + r"\b([^;]*);", body):
            for n in decl.split(","):
                kind[n.strip()] = k
    inputs = [p for p in order if kind.get(p) == "input"]
    outputs = [p for p in order if kind.get(p) == "output"]
    insts = {}
    for t, name, conns in re.findall(r"\b(and|nand|or|nor|xor|xnor|not|buf|dff)\s+(\w+)\s*\(([^)]*)\)\s*;", body):
        nets = [c.strip() for c in conns.split(",")]
        if t == "dff":
            ck, q, d = nets
            insts[name + ".ff"] = ("dff", [q, d, ck, "1", "1"])
        else:
            insts[name] = (t, nets)
    return inputs, outputs, insts


def simulate(verilog, top, nnm, flt, vec_path, observe=None):
    """Runs every fault of the list against the vectors.

    Returns (faults, insts, el_names, detected): the faults as (element,
    pin, value) in list order, the netlist's instances, the element names
    of the name file and the detected machines as bits (fault i is bit
    i + 1). `observe(faults, insts, el_names)`, when given, is called once
    before the first vector and returns a function that is called after
    each vector's strobe with the vector's 1-based number, the net reader
    (net name -> (may be 0, may be 1) masks over all machines) and the nets
    that hold a value so far.
    """
    inputs, outputs, insts = parse_verilog(verilog, top)
    el_names = {}
    for line in open(nnm):
        w = line.split()
        if len(w) == 2 and w[0].isdigit():
            el_names[int(w[0])] = w[1]
    faults = []
    lines = [l.split() for l in open(flt) if l.strip() and not l.startswith("--")]
    for w in lines[1:]:
        faults.append((int(w[0]), int(w[1]), int(w[2])))
    step = observe(faults, insts, el_names) if observe is not None else None
    n = len(faults) + 1
    ALL = (1 << n) - 1
    X = (ALL, ALL)

    # Forces per (instance, pin): masks of machines stuck at 0 and at 1.
    force = {}
    for i, (e, p, v) in enumerate(faults):
        key = (el_names[e], p)
        if key[0] not in insts:
            sys.exit(f"element {e} ({key[0]}) is not in the netlist")
        f0, f1 = force.get(key, (0, 0))
        bit = 1 << (i + 1)
        force[key] = (f0 | bit, f1) if v == 0 else (f0, f1 | bit)

    def forced(val, key):
        f = force.get(key)
        if not f:
            return val
        c0, c1 = val
        return ((c0 & ~f[1]) | f[0], (c1 & ~f[0]) | f[1])

    value = {"1": (0, ALL), "0": (ALL, 0)}

    def get(net):
        return value.get(net, X)

    # Combinational gates in topological order.
    gates = [name for name, (t, _) in insts.items() if t != "dff"]
    driver = {insts[g][1][0]: g for g in gates}
    order, state = [], {}

    def visit(g):
        if state.get(g) == 2:
            return
        if state.get(g) == 1:
            sys.exit("combinational loop")
        state[g] = 1
        for net in insts[g][1][1:]:
            if net in driver:
                visit(driver[net])
        state[g] = 2
        order.append(g)

    for g in gates:
        visit(g)

    def evaluate():
        for g in order:
            t, nets = insts[g]
            ins = [forced(get(net), (g, k + 2)) for k, net in enumerate(nets[1:])]
            if t in ("and", "nand"):
                c0, c1 = 0, ALL
                for a0, a1 in ins:
                    c0, c1 = c0 | a0, c1 & a1
            elif t in ("or", "nor"):
                c0, c1 = ALL, 0
                for a0, a1 in ins:
                    c0, c1 = c0 & a0, c1 | a1
            elif t in ("xor", "xnor"):
                c0, c1 = ins[0]
                for a0, a1 in ins[1:]:
                    c0, c1 = (c0 & a0) | (c1 & a1), (c0 & a1) | (c1 & a0)
            else:
                c0, c1 = ins[0]
            if t in ("nand", "nor", "xnor", "not"):
                c0, c1 = c1, c0
            value[nets[0]] = forced((c0, c1), (g, 1))

    flops = [name for name, (t, _) in insts.items() if t == "dff"]
    q = {f: X for f in flops}
    prev_ck = {f: None for f in flops}

    def flop_outputs():
        for f in flops:
            value[insts[f][1][0]] = forced(q[f], (f, 1))

    def clock_flops():
        for f in flops:
            _, (qn, d, ck, s, r) = insts[f]
            c = forced(get(ck), (f, 3))
            d0, d1 = forced(get(d), (f, 2))
            p = prev_ck[f]
            edge = 0
            if p is not None:
                edge = (p[0] & ~p[1]) & (c[1] & ~c[0])
            q0, q1 = q[f]
            q0 = (q0 & ~edge) | (d0 & edge)
            q1 = (q1 & ~edge) | (d1 & edge)
            s0, _ = forced(get(s), (f, 4))
            r0, _ = forced(get(r), (f, 5))
            q0, q1 = q0 & ~s0, q1 | s0
            q0, q1 = q0 | r0, q1 & ~r0
            q[f] = (q0 & ALL, q1 & ALL)
            prev_ck[f] = c

    def set_inputs(vector, clock):
        for name, ch in zip(inputs, vector):
            level = clock if name == "CK" else ch
            value[name] = (0, ALL) if level == "1" else (ALL, 0) if level == "0" else X

    detected = 0
    number = 0
    for vector in (l.strip() for l in open(vec_path) if l.strip()):
        number += 1
        set_inputs(vector, "0")
        flop_outputs()
        evaluate()
        clock_flops()
        if "CK" in inputs:
            set_inputs(vector, vector[inputs.index("CK")])
            evaluate()
            clock_flops()
            flop_outputs()
            evaluate()
            set_inputs(vector, "0")
            evaluate()
            clock_flops()
        for o in outputs:
            c0, c1 = get(o)
            g0, g1 = c0 & 1, c1 & 1
            if g0 and not g1:
                detected |= c1 & ~c0
            elif g1 and not g0:
                detected |= c0 & ~c1
        if step is not None:
            step(number, get, list(value))
    return faults, insts, el_names, detected


def main():
    faults, _, _, detected = simulate(*sys.argv[1:6])
    for i, fault in enumerate(faults):
        if (detected >> (i + 1)) & 1:
            print(*fault)
    return 0


if __name__ == "__main__":
    sys.exit(main())
