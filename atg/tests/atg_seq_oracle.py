#!/usr/bin/env python3
"""A three-valued serial fault simulator for gate-level Verilog with
flip-flops, independent of the generator's code, checking the vector
application of kyp_atg (its vozo probe) on ISCAS circuits.

    atg_seq_oracle.py <circuit.v> <probe stdout> <model.out.flt>
    atg_seq_oracle.py --replay <circuit.v> <model.tvc> <model.out.flt> <atg stdout> [--part K/N]

The circuit: the primitives of atg_dalg_oracle.GATES and `dff` instances
`dff NAME (CK, Q, D)` or `dff NAME (Q, D)` (a clock input CK is then
taken from the module's inputs), each one flip-flop with set and clear
active at 0 and tied to 1: it starts at X, has no reset, and takes, on a
0-to-1 change of its clock between two applied vectors, the D value
settled in the earlier one.

The probe's "el <n> <name>" lines name the elements (a flip-flop is
"<instance>.ff", pins Q, D, CK, SET, CLR); its "vec <chars> <0|1>" lines
give each vector and whether it was simulated. Checks:
  - exactly the vectors equal to the one before are skipped;
  - every fault the list marks DETECTED (status 1) gives, at some output
    after some simulated vector, a good 0/1 and the faulty opposite
    (an output-pin fault sticks the net, an input-pin fault only that pin);
  - the probe's input, output and flip-flop counters ("in", "po", "ff")
    equal the ones computed here from the simulated vectors.
Prints "checked <detected faults> <vectors>" and every mismatch; exits 1
when there is one.

With --replay, the vectors of a kyp_atg run's vector file (one line of
0/1/X per vector, in input order) are applied from all X, and every fault
the run marks DETECTED must be detected. Elements are then the gate
instances in source order, then the flip-flops ("<instance>.ff"); every
"Fault origin:" line of the run's standard output must agree. With
--part K/N only the DETECTED faults whose rank among them is K modulo N
are simulated: the N parts together check what one run checks.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atg_dalg_oracle import GATES, parse  # noqa: E402

X = "X"


def inv(v):
    return X if v == X else 1 - v


def evaluate(kind, vals):
    if kind in ("and", "nand"):
        r = 0 if 0 in vals else (1 if all(v == 1 for v in vals) else X)
        return inv(r) if kind == "nand" else r
    if kind in ("or", "nor"):
        r = 1 if 1 in vals else (0 if all(v == 0 for v in vals) else X)
        return inv(r) if kind == "nor" else r
    if kind in ("xor", "xnor"):
        if X in vals:
            return X
        r = sum(vals) & 1
        return inv(r) if kind == "xnor" else r
    if kind == "not":
        return inv(vals[0])
    if kind == "buf":
        return vals[0]
    raise ValueError(kind)


def read_flip_flops(path, inputs):
    text = re.sub(r"//[^\n]*", "", open(path).read())
    ffs = {}
    for m in re.finditer(r"\bdff\s+(\w+)\s*\(([^)]*)\)\s*;", text):
        pins = [p.strip() for p in m.group(2).split(",")]
        ck, q, d = (pins if len(pins) == 3 else ["CK", pins[0], pins[1]])
        ffs[m.group(1)] = (ck, q, d)
    return ffs


class Circuit:
    def __init__(self, vpath, elements):
        _, self.inputs, self.outputs, _, gates = parse(vpath)
        ffs = read_flip_flops(vpath, self.inputs)
        by_name = {}
        text = re.sub(r"//[^\n]*", "", open(vpath).read())
        names = [m.group(2) for m in re.finditer(r"\b(" + "|".join(GATES) + r")\s+(\w+)?\s*\(([^)]*)\)\s*;", text)]
        for name, g in zip(names, gates):
            by_name[name] = g
        # element number -> ("gate", kind, out, ins) or ("ff", ck, q, d)
        self.el = {}
        for n, name in elements.items():
            if name.endswith(".ff") and name[:-3] in ffs:
                self.el[n] = ("ff",) + ffs[name[:-3]]
            elif name in by_name:
                kind, out, ins = by_name[name]
                self.el[n] = ("gate", kind, out, ins)
            else:
                raise SystemExit(f"element {n} {name} not in the source")
        self.gates = [n for n, e in sorted(self.el.items()) if e[0] == "gate"]
        self.ffs = [n for n, e in sorted(self.el.items()) if e[0] == "ff"]
        # Combinational order from inputs and flip-flop outputs.
        known = set(self.inputs) | {self.el[f][2] for f in self.ffs} | {"1'b1", "1'b0"}
        order, left = [], list(self.gates)
        while left:
            ready = [n for n in left if all(i in known for i in self.el[n][3])]
            if not ready:
                raise SystemExit("combinational loop")
            for n in ready:
                order.append(n)
                known.add(self.el[n][2])
            left = [n for n in left if n not in ready]
        self.order = order

    def start(self):
        """The state before the first vector: flip-flops, the clock and the
        D values of the vector before, all X."""
        n = len(self.ffs)
        return ((X,) * n, (X,) * n, (X,) * n)

    def step(self, state, vec, fault=None):
        """Applies one vector (a string of 0/1/X per input) to `state`;
        returns (output values, flip-flop Q values, next state)."""
        e_f, pin_f, sv = fault if fault else (None, None, None)
        out_stuck = None
        if fault and pin_f == 1:
            out_stuck = self.el[e_f][2]
        q, ck_prev, d_prev = (list(s) for s in state)
        val = {"1'b1": 1, "1'b0": 0}
        for name, c in zip(self.inputs, vec):
            val[name] = int(c) if c in "01" else X
        if out_stuck in val:
            val[out_stuck] = sv
        for k, f in enumerate(self.ffs):
            _, ck_net, q_net, _ = self.el[f]
            ck = val.get(ck_net, X)
            if f == e_f and pin_f == 3:
                ck = sv
            if ck_prev[k] == 0 and ck == 1:
                q[k] = d_prev[k]
            ck_prev[k] = ck
            if f == e_f and pin_f == 4 and sv == 0:
                q[k] = 1
            if f == e_f and pin_f == 5 and sv == 0:
                q[k] = 0
            val[q_net] = sv if q_net == out_stuck else q[k]
        for n in self.order:
            _, kind, out, ins = self.el[n]
            vals = [val[i] for i in ins]
            if n == e_f and pin_f and pin_f >= 2:
                vals[pin_f - 2] = sv
            val[out] = sv if out == out_stuck else evaluate(kind, vals)
        for k, f in enumerate(self.ffs):
            d = val.get(self.el[f][3], X)
            d_prev[k] = sv if (f == e_f and pin_f == 2) else d
        return [val.get(o, X) for o in self.outputs], list(q), (tuple(q), tuple(ck_prev), tuple(d_prev))

    def run(self, vectors, fault=None):
        """Per simulated vector: (output values, flip-flop Q values)."""
        state = self.start()
        result = []
        for vec in vectors:
            outs, q, state = self.step(state, vec, fault)
            result.append((outs, q))
        return result


def elements_of(vpath):
    """Element numbers of a compiled netlist: the gate instances in source
    order, then the flip-flops as "<instance>.ff"."""
    text = re.sub(r"//[^\n]*", "", open(vpath).read())
    names = [m.group(2) for m in re.finditer(r"\b(" + "|".join(GATES) + r")\s+(\w+)?\s*\(([^)]*)\)\s*;", text)]
    ffs = list(read_flip_flops(vpath, parse(vpath)[1]))
    return {k + 1: n for k, n in enumerate(names + [f + ".ff" for f in ffs])}


def detects(good_outs, bad_outs):
    """A good 0/1 at some output with the faulty opposite."""
    return any(g in (0, 1) and b == 1 - g for g, b in zip(good_outs, bad_outs))


def check_origins(elements, out, errors):
    """Every "Fault origin:" line of a run names the element numbered here."""
    for m in re.finditer(r"Fault origin: (\S+)\s+SA[01]\s+\(Element number\s+(\d+)\)", open(out).read()):
        full, el = m.group(1), int(m.group(2))
        mine = elements.get(el, "?").split(".")[0]
        if full.split(".")[0] != mine:
            errors.append(f"element {el} is {mine} here, {full} in the run")


def read_faults(flt):
    """(element, pin, stuck value, status) per fault line of a fault file."""
    faults = []
    for line in open(flt).read().split("\n")[2:]:
        f = line.split()
        if len(f) >= 4 and all(x.isdigit() for x in f[:4]):
            faults.append(tuple(map(int, f[:4])))
    return faults


def read_vectors(tvc, inputs, errors):
    """The vectors of a vector file in the order of `inputs`. The file's
    "-- " header lines spell each column's input name downwards (padded
    with '.'); a vector line holds one 0/1/X per column."""
    header, vectors = [], []
    for line in open(tvc):
        if line.startswith("-- "):
            if not vectors:
                header.append(line[3:].rstrip("\n"))
            continue
        w = line.split()
        if w:
            vectors.append(w[0].upper())
    width = max((len(h) for h in header), default=0)
    columns = ["".join(h[j] if j < len(h) else "." for h in header).rstrip(".") for j in range(width)]
    if sorted(columns) != sorted(inputs):
        errors.append(f"vector file columns {columns}, circuit inputs {inputs}")
        return []
    at = [columns.index(n) for n in inputs]
    out = []
    for v in vectors:
        if len(v) != len(columns) or not set(v) <= set("01XZ"):
            errors.append(f"bad vector line {v}")
            continue
        out.append("".join(v[j] for j in at))
    return out


def replay():
    vpath, tvc, flt, out = sys.argv[2:6]
    elements = elements_of(vpath)
    c = Circuit(vpath, elements)
    errors = []
    check_origins(elements, out, errors)
    vectors = read_vectors(tvc, c.inputs, errors)
    good = c.run(vectors)
    part, parts = 0, 1
    if "--part" in sys.argv:
        part, parts = (int(x) for x in sys.argv[sys.argv.index("--part") + 1].split("/"))
    detected = 0
    rank = -1
    for el, pin, v, status in read_faults(flt):
        if status != 1:
            continue
        rank += 1
        if rank % parts != part:
            continue
        detected += 1
        if el not in elements:
            errors.append(f"element {el} unknown")
            continue
        bad = c.run(vectors, (el, pin, v))
        if not any(detects(g[0], b[0]) for g, b in zip(good, bad)):
            errors.append(f"{elements[el]} pin {pin} stuck-at {v}: marked DETECTED, the vectors do not detect it")
    print(f"replayed {detected} {len(vectors)}")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


def counts(seq):
    n0 = n1 = to0 = to1 = 0
    last = X
    for v in seq:
        if v == 0:
            n0 += 1
            to0 += last == 1
        elif v == 1:
            n1 += 1
            to1 += last == 0
        last = v
    return [n0, n1, to0, to1]


def main():
    if sys.argv[1] == "--replay":
        replay()
    vpath, probe, flt = sys.argv[1:4]
    errors = []
    elements, vec_lines, probe_in, probe_po, probe_ff, outputs = {}, [], {}, {}, {}, []
    for line in open(probe):
        w = line.split()
        if not w:
            continue
        if w[0] == "el" and len(w) == 3:
            elements[int(w[1])] = w[2]
        elif w[0] == "vec" and len(w) == 3:
            vec_lines.append((w[1], w[2] == "1"))
        elif w[0] == "in" and len(w) == 4:
            probe_in[int(w[1])] = [int(w[2]), int(w[3])]
        elif w[0] == "po" and len(w) == 6:
            probe_po[w[1]] = list(map(int, w[2:]))
        elif w[0] == "ff" and len(w) == 6:
            probe_ff[w[1]] = list(map(int, w[2:]))
        elif w[0] == "outputs":
            outputs = w[1:]
    c = Circuit(vpath, elements)
    # Skipped exactly when equal to the vector before.
    prev = None
    for k, (chars, simulated) in enumerate(vec_lines):
        if simulated != (chars != prev):
            errors.append(f"vector {k + 1} {chars}: simulated {simulated}, the one before {prev}")
        prev = chars
    applied = [chars for chars, simulated in vec_lines if simulated]
    good = c.run(applied)
    # Counters.
    for j in range(1, len(c.inputs) + 1):
        want = [sum(v[j - 1] == "0" for v in applied), sum(v[j - 1] == "1" for v in applied)]
        if probe_in.get(j) != want:
            errors.append(f"input {j}: counters {probe_in.get(j)}, expected {want}")
    for name in outputs:
        i = c.outputs.index(name)
        want = counts([o[i] for o, _ in good])
        if probe_po.get(name) != want:
            errors.append(f"output {name}: counters {probe_po.get(name)}, expected {want}")
    for k, f in enumerate(c.ffs):
        want = counts([q[k] for _, q in good])
        if probe_ff.get(elements[f]) != want:
            errors.append(f"flip-flop {elements[f]}: counters {probe_ff.get(elements[f])}, expected {want}")
    # Detected faults.
    detected = 0
    for line in open(flt):
        f = line.split()
        if len(f) != 4 or not all(x.isdigit() for x in f):
            continue
        e, pin, stuck, status = map(int, f)
        if status != 1 or e not in c.el:
            continue
        detected += 1
        bad = c.run(applied, (e, pin, stuck))
        seen = any(g in (0, 1) and b == 1 - g for (go, _), (bo, _) in zip(good, bad) for g, b in zip(go, bo))
        if not seen:
            errors.append(f"{elements[e]} pin {pin} stuck-at {stuck}: marked DETECTED, the vectors do not detect it")
    if detected == 0:
        errors.append("no DETECTED fault to check")
    print(f"checked {detected} {len(applied)}")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
