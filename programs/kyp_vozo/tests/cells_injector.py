#!/usr/bin/env python3
"""Stuck-at fault injection for a netlist of Yosys gate cells.

usage: cells_injector.py <netlist.v> <nnm> <flt> <vectors>

Prints "element pin value vector" for every fault of the fault list (.flt)
that a good-against-faulty comparison hard detects, with the first vector
that detects it, one line each, in list order.

The netlist is a flat Yosys netlist of one module: the internal gate cells
($_AND_, $_NAND_, $_OR_, $_NOR_, $_XOR_, $_XNOR_, $_NOT_, $_BUF_, ports A, B,
Y) and the rising-edge flip-flop $_DFF_P_ (ports C, D, Q), with `assign`
statements of bits and constants. The cells are those of the design's
kyp_yosys_cells.v: a gate cell instance <i> is the element "<i>.g" (pin 1
the output Y, then A, B), a flip-flop instance <i> is the element "<i>.u",
a DFF1 register with the pins Q, D, CK, SET, CLR (SET and CLR tied to 1,
active at 0). The compiled circuit's element numbers are mapped to the
instances through the name file (.nnm). An output pin fault forces the net,
an input pin fault only that connection.

Every fault is its own machine; the machines run side by side as the bits
of Python integers (bit 0 the good machine), three-valued: a net is a pair
(may be 0, may be 1), X when both. The combinational logic is compiled
into one Python function. Each vector is one clock cycle: the inputs take
the vector's values with the clock at 0, then the clock rises (a register
takes D on a known 0 -> 1 change of its clock pin; registers start
unknown), then every output is strobed. The first input column is the
clock. A fault is hard detected when at a strobe an output is 0 or 1 in
the good machine and the opposite level in the faulty one.
"""
import re
import sys

GATES = {"AND": "and", "NAND": "nand", "OR": "or", "NOR": "nor", "XOR": "xor", "XNOR": "xnor", "NOT": "not",
         "BUF": "buf"}


def bits_of(decl_range, name):
    if not decl_range:
        return [name]
    hi, lo = (int(x) for x in decl_range.strip("[]").split(":"))
    step = -1 if hi >= lo else 1
    return [f"{name}[{i}]" for i in range(hi, lo + step, step)]


def norm(ref):
    """A bit reference as a net name: escapes and blanks removed."""
    ref = ref.strip()
    if ref.startswith("\\"):
        m = re.match(r"\\(\S+)\s*(\[\d+\])?$", ref)
        return m.group(1) + (m.group(2) or "")
    return re.sub(r"\s+", "", ref)


def parse(path):
    src = re.sub(r"/\*.*?\*/", "", open(path).read(), flags=re.S)
    src = re.sub(r"//[^\n]*", "", src)
    m = re.search(r"module\s+\S+\s*\((.*?)\)\s*;(.*?)endmodule", src, re.S)
    order = [p.strip() for p in m.group(1).split(",") if p.strip()]
    body = m.group(2)
    ports = {}
    for kind, rng, names in re.findall(r"\b(input|output)\s*(\[\d+:\d+\])?\s*([^;]*);", body):
        for n in names.split(","):
            ports[n.strip()] = (kind, rng)
    inputs = [b for p in order if ports[p][0] == "input" for b in bits_of(ports[p][1], p)]
    outputs = [b for p in order if ports[p][0] == "output" for b in bits_of(ports[p][1], p)]
    cells = []
    for kind, name, conns in re.findall(r"\\\$_(\w+)_\s+(\S+)\s*\((.*?)\);", body, re.S):
        pins = {p: norm(n) for p, n in re.findall(r"\.(\w+)\s*\(([^()]*)\)", conns)}
        cells.append((kind, name, pins))
    aliases = []
    for lhs, rhs in re.findall(r"assign\s+(.*?)\s*=\s*(.*?)\s*;", body, re.S):
        aliases.append((expand(lhs, ports), expand(rhs, ports)))
    return inputs, outputs, cells, aliases


def expand(expr, ports):
    """The bits of an assign side, most significant first; constants as
    '0', '1' or 'x'."""
    expr = expr.strip()
    parts = [p.strip() for p in expr.strip("{}").split(",")] if expr.startswith("{") else [expr]
    out = []
    for p in parts:
        c = re.match(r"(\d+)'([hdb])(\w+)$", p)
        if c:
            width, base, digits = int(c.group(1)), c.group(2), c.group(3)
            if "x" in digits:
                out += ["x"] * width
            else:
                v = int(digits, {"h": 16, "d": 10, "b": 2}[base])
                out += [str((v >> i) & 1) for i in range(width - 1, -1, -1)]
            continue
        r = re.match(r"(\\?\S+?)\s*\[(\d+):(\d+)\]$", p)
        if r:
            out += bits_of(f"[{r.group(2)}:{r.group(3)}]", norm(r.group(1)))
            continue
        name = norm(p)
        if name in ports and ports[name][1]:
            out += bits_of(ports[name][1], name)
        else:
            out.append(name)
    return out


def simulate(netlist, nnm, flt, vec_path):
    inputs, outputs, cells, aliases = parse(netlist)
    el_names = {}
    for line in open(nnm):
        w = line.split()
        if len(w) == 2 and w[0].isdigit():
            el_names[int(w[0])] = w[1]
    lines = [l.split() for l in open(flt) if l.strip() and not l.startswith("--")]
    faults = [(int(w[0]), int(w[1]), int(w[2])) for w in lines[1:]]
    n = len(faults) + 1
    ALL = (1 << n) - 1

    # Forces per (element name, pin): masks of machines stuck at 0 and at 1.
    force = {}
    for i, (e, p, v) in enumerate(faults):
        key = (el_names[e], p)
        f0, f1 = force.get(key, (0, 0))
        bit = 1 << (i + 1)
        force[key] = (f0 | bit, f1) if v == 0 else (f0, f1 | bit)

    # Nets as indexes; constants are nets that are never written.
    index = {}

    def ref(name):
        if name not in index:
            index[name] = len(index)
        return index[name]

    const = {"0": (ALL, 0), "1": (0, ALL), "x": (ALL, ALL)}
    for k in const:
        ref(k)
    gates, flops = [], []
    dummies = 0
    for lhs, rhs in aliases:
        for a, b in zip(lhs, rhs):
            if b != "x":
                gates.append(("buf", f"kyp_dummy_I{dummies}", ref(a), [ref(b)]))
                dummies += 1
    for kind, name, pins in cells:
        if kind == "DFF_P":
            flops.append((name + ".u", ref(pins["Q"]), ref(pins["D"]), ref(pins["C"])))
        else:
            ins = [ref(pins[p]) for p in ("A", "B") if p in pins]
            gates.append((GATES[kind], name + ".g", ref(pins["Y"]), ins))

    # Topological order of the gates.
    driver = {g[2]: g for g in gates}
    order, mark = [], {}
    for g in gates:
        stack = [(g, False)]
        while stack:
            x, done = stack.pop()
            if done:
                mark[x[1]] = 2
                order.append(x)
                continue
            if mark.get(x[1]):
                continue
            mark[x[1]] = 1
            stack.append((x, True))
            for i in x[3]:
                d = driver.get(i)
                if d is not None and not mark.get(d[1]):
                    stack.append((d, False))

    def forced_code(a0, a1, key):
        f = force.get(key)
        if not f:
            return a0, a1
        return f"(({a0}) & {~f[1] & ALL} | {f[0]})", f"(({a1}) & {~f[0] & ALL} | {f[1]})"

    code = ["def evaluate(v0, v1):"]
    for kind, name, out, ins in order:
        args = [forced_code(f"v0[{i}]", f"v1[{i}]", (name, k + 2)) for k, i in enumerate(ins)]
        if kind in ("and", "nand"):
            c0, c1 = f"{args[0][0]} | {args[1][0]}", f"{args[0][1]} & {args[1][1]}"
        elif kind in ("or", "nor"):
            c0, c1 = f"{args[0][0]} & {args[1][0]}", f"{args[0][1]} | {args[1][1]}"
        elif kind in ("xor", "xnor"):
            (a0, a1), (b0, b1) = args
            c0, c1 = f"({a0}) & ({b0}) | ({a1}) & ({b1})", f"({a0}) & ({b1}) | ({a1}) & ({b0})"
        else:
            c0, c1 = args[0]
        if kind in ("nand", "nor", "xnor", "not"):
            c0, c1 = c1, c0
        c0, c1 = forced_code(c0, c1, (name, 1))
        code.append(f"  v0[{out}] = {c0}")
        code.append(f"  v1[{out}] = {c1}")
    code.append("  return None")
    scope = {}
    exec("\n".join(code), scope)
    evaluate = scope["evaluate"]

    strobed = [ref(o) for o in outputs]
    for name in inputs:
        ref(name)
    size = len(index)
    v0, v1 = [ALL] * size, [ALL] * size
    for k, (a, b) in const.items():
        v0[index[k]], v1[index[k]] = a, b
    q = {f[0]: (ALL, ALL) for f in flops}

    def flop_outputs():
        for name, qn, _, _ in flops:
            c0, c1 = q[name]
            f = force.get((name, 1))
            if f:
                c0, c1 = (c0 & ~f[1]) | f[0], (c1 & ~f[0]) | f[1]
            s = force.get((name, 4), (0, 0))[0]  # SET held at 0: Q is 1
            r = force.get((name, 5), (0, 0))[0]  # CLR held at 0: Q is 0
            c0, c1 = c0 & ~s, c1 | s
            c0, c1 = c0 | r, c1 & ~r
            v0[qn], v1[qn] = c0 & ALL, c1 & ALL

    def clock_edge():
        """The registers at the clock's 0 -> 1 change (every machine whose
        clock pin is not stuck sees it)."""
        taken = {}
        for name, _, d, _ in flops:
            d0, d1 = v0[d], v1[d]
            f = force.get((name, 2))
            if f:
                d0, d1 = (d0 & ~f[1]) | f[0], (d1 & ~f[0]) | f[1]
            stuck = sum(force.get((name, 3), (0, 0)))  # a stuck clock pin has no edge
            q0, q1 = q[name]
            taken[name] = ((q0 & stuck) | (d0 & ~stuck), (q1 & stuck) | (d1 & ~stuck))
        q.update(taken)

    clock = index[inputs[0]]
    detected = {}
    number = 0
    for vector in (l.split()[0] for l in open(vec_path) if l.strip() and not l.startswith("--")):
        number += 1
        for name, ch in zip(inputs, vector):
            i = index[name]
            v0[i], v1[i] = const["1" if ch == "1" else "0" if ch == "0" else "x"]
        v0[clock], v1[clock] = const["0"]
        flop_outputs()
        evaluate(v0, v1)
        clock_edge()
        v0[clock], v1[clock] = const["1"]
        flop_outputs()
        evaluate(v0, v1)
        seen = 0
        for i in strobed:
            c0, c1 = v0[i], v1[i]
            if c0 & 1 and not c1 & 1:
                seen |= c1 & ~c0
            elif c1 & 1 and not c0 & 1:
                seen |= c0 & ~c1
        for k in range(len(faults)):
            if (seen >> (k + 1)) & 1 and k not in detected:
                detected[k] = number
    return faults, detected


def main():
    faults, detected = simulate(*sys.argv[1:5])
    for k, fault in enumerate(faults):
        if k in detected:
            print(*fault, detected[k])
    return 0


if __name__ == "__main__":
    sys.exit(main())
