#!/usr/bin/env python3
"""Independent expectation of an IDDQ fault simulation with forced strobes.

usage: iddq_oracle.py <bench> <verilog> <top> <count> <seed> <out dir> [library]

Reads the ISCAS .bench netlist, writes into <out dir>:
  <top>.fmd      a primitive fault model for every gate type and input count
                 of the netlist (NOT and BUFF take no IDDQ model), a few
                 faults per model on seeded patterns of 0, 1 and +
                 (inputs in pin order, then the output), plus one entry of
                 "*" (always detected) in the first model;
  in.vec         <count> seeded random vectors (one character per input of
                 module <top> in its port-list order), each followed by a
                 STROBE_IDDQ line, so every vector is strobed;
  expected.idq   the counts lines c:<cumulative> i:<new> v:<vector> of the
                 vectors with new detections;
  expected.cov   the final "IDDQ FAULT COVERAGE = ..." line.

Detection is computed here independently: a gate's
state string is its input values then its output value; an entry matches
when every position is equal or "+"; an undetected fault of a matching
entry is detected; a model whose patterns never overlap and hold no "+"
stops at the first matching entry.

With the word "library" no <top>.fmd is written: the run is to use the
installed default library, whose faults are the transistor shorts of each
gate taken as static CMOS. The expectation then comes from those shorts,
stated here per gate in closed form (`short_rules`): a short
is seen when it joins the supply to ground through its stage."""
import os
import random
import re
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def read_bench(path):
    inputs, gates = [], []
    for line in open(path):
        line = line.split("#")[0].strip()
        if not line:
            continue
        m = re.match(r"INPUT\((\w+)\)", line)
        if m:
            inputs.append(m.group(1))
            continue
        m = re.match(r"(\w+)\s*=\s*(\w+)\(([^)]*)\)", line)
        if m:
            gates.append((m.group(1), m.group(2), [a.strip() for a in m.group(3).split(",")]))
    return inputs, gates


def port_inputs(verilog, top):
    src = re.sub(r"//[^\n]*", "", open(verilog).read())
    m = re.search(r"module\s+" + re.escape(top) + r"\s*\(([^)]*)\)\s*;(.*?)endmodule", src, re.S)
    order = [p.strip() for p in m.group(1).split(",") if p.strip()]
    ins = set()
    for decl in re.findall(r"\binput\b([^;]*);", m.group(2)):
        ins.update(n.strip() for n in decl.split(","))
    return [p for p in order if p in ins]


def evaluate(kind, vals):
    if kind == "AND":
        return int(all(vals))
    if kind == "NAND":
        return int(not all(vals))
    if kind == "OR":
        return int(any(vals))
    if kind == "NOR":
        return int(not any(vals))
    if kind == "XOR":
        return sum(vals) % 2
    if kind == "XNOR":
        return 1 - sum(vals) % 2
    if kind == "NOT":
        return 1 - vals[0]
    if kind == "BUFF":
        return vals[0]
    raise SystemExit("unknown gate " + kind)


VNAME = {"AND": "and", "NAND": "nand", "OR": "or", "NOR": "nor", "XOR": "xor", "XNOR": "xnor"}


def short_rules(kind, vals):
    """The shorts of one gate, each with whether its state detects it.

    nand: the parallel PMOS P<k> are all seen when every input is 1 (output
    pulled down); the series NMOS N<k> when input k alone is 0. nor is the
    dual. and/or add an output inverter (IO_N, IO_P): its off device is
    seen whenever its input is driven. not: N1 when the input is 0, P1 when
    it is 1. buf: two inverters (ID_, IO_)."""
    n = len(vals)
    ks = range(1, n + 1)
    if kind == "NOT":
        return {"N1": vals[0] == 0, "P1": vals[0] == 1}
    if kind == "BUFF":
        return {"ID_N": vals[0] == 0, "ID_P": vals[0] == 1, "IO_N": vals[0] == 1, "IO_P": vals[0] == 0}
    ctrl = 0 if kind in ("NAND", "AND") else 1
    par, ser = ("P", "N") if ctrl == 0 else ("N", "P")
    none_ctrl = all(v != ctrl for v in vals)
    seen = {}
    for k in ks:
        seen[par + str(k)] = none_ctrl
        seen[ser + str(k)] = vals[k - 1] == ctrl and sum(v == ctrl for v in vals) == 1
    if kind in ("AND", "OR"):
        # The first stage's output is `ctrl` when no input controls it.
        inner = ctrl if none_ctrl else 1 - ctrl
        seen["IO_N"] = inner == 0
        seen["IO_P"] = inner == 1
    return seen


def settle(gates, val):
    pending = list(gates)
    while pending:
        rest = []
        for g in pending:
            if all(a in val for a in g[2]):
                val[g[0]] = evaluate(g[1], [val[a] for a in g[2]])
            else:
                rest.append(g)
        pending = rest


def write_expectations(out, lines, detected, total):
    """expected.idq (the counts lines) and expected.cov (coverage, total)."""
    with open(os.path.join(out, "expected.idq"), "w") as f:
        f.write("\n".join(lines) + "\n")
    cov = 0.0 if total == 0 else f32(f32(f32(detected) / f32(total)) * f32(100.0))
    with open(os.path.join(out, "expected.cov"), "w") as f:
        f.write("IDDQ FAULT COVERAGE = %3.3f %%\n" % cov)
        f.write("TOTAL NUMBER OF IDDQ FAULTS     = %d\n" % total)
    return 0


def library_run(inputs, gates, order, count, rng, out, top):
    status = {name: {} for name, _, _ in gates}
    total = 0
    for name, kind, args in gates:
        total += len(short_rules(kind, [0] * len(args)))
    detected = 0
    lines = []
    with open(os.path.join(out, "in.vec"), "w") as vf:
        for v in range(1, count + 1):
            bits = {p: rng.choice("01") for p in order}
            vf.write("".join(bits[p] for p in order) + "\nSTROBE_IDDQ\n")
            val = {i: int(bits["N" + i]) for i in inputs}
            settle(gates, val)
            new = 0
            for name, kind, args in gates:
                for fault, seen in short_rules(kind, [val[a] for a in args]).items():
                    if seen and not status[name].get(fault):
                        status[name][fault] = True
                        new += 1
            detected += new
            if new:
                lines.append("c:%-6d  i:%-4d  v:%d" % (detected, new, v))
    return write_expectations(out, lines, detected, total)


def main():
    bench, verilog, top, count, seed, out = sys.argv[1:7]
    rng = random.Random(int(seed))
    inputs, gates = read_bench(bench)
    order = port_inputs(verilog, top)
    if sys.argv[7:] == ["library"]:
        return library_run(inputs, gates, order, int(count), rng, out, top)
    # Fault models, one per (type, input count), in first appearance order.
    models = {}
    for _, kind, args in gates:
        key = (kind, len(args))
        if kind in VNAME and key not in models:
            n = len(args) + 1
            entries = []
            faults = ["f%d" % k for k in range(1, 5)]
            for _ in range(4):
                pat = "".join(rng.choice("01") if rng.random() < 0.35 else "+" for _ in range(n))
                entries.append((pat, rng.sample(faults, rng.randint(1, 2))))
            if not models:
                entries.append(("*" * n, ["fstar"]))
            models[key] = entries
    with open(os.path.join(out, top + ".fmd"), "w") as f:
        f.write("-- models for %s\n" % top)
        for (kind, n), entries in models.items():
            f.write("$IDDQ_MODEL\n%s %d 1\n$DETECT\n" % (VNAME[kind], n))
            for pat, names in entries:
                f.write("%s %s ; entry\n" % (" ".join(pat), " ".join(names)))
            f.write("$END\n")
    # The model as the reader stores it: exclusiveness, fault identifiers.
    stored = {}
    for key, entries in models.items():
        exclusive = True
        pats = []
        names = []
        for pat, flts in entries:
            if "*" in pat:
                pat = pat[-1] * len(pat)
            if "+" in pat:
                exclusive = False
            if "*" not in pat and exclusive:
                for old in pats:
                    if all(o == c or o == "+" for o, c in zip(old, pat)):
                        exclusive = False
                        break
            pats.append(pat)
            for fl in flts:
                if fl.lower() not in names:
                    names.append(fl.lower())
        stored[key] = (exclusive, [(p, [names.index(fl.lower()) for fl in flts]) for p, (_, flts) in zip(pats, entries)],
                       len(names))
    # Instances with faults and their status; "*" entries detected at once.
    status = {}
    total = detected = 0
    for name, kind, args in gates:
        key = (kind, len(args))
        if key not in stored:
            continue
        _, ents, nf = stored[key]
        st = [0] * nf
        total += nf
        for p, ids in ents:
            if p[0] == "*":
                for i in ids:
                    if not st[i]:
                        st[i] = 1
                        detected += 1
        status[name] = st
    lines = []
    with open(os.path.join(out, "in.vec"), "w") as vf:
        for v in range(1, int(count) + 1):
            bits = {p: rng.choice("01") for p in order}
            vf.write("".join(bits[p] for p in order) + "\nSTROBE_IDDQ\n")
            val = {i: int(bits["N" + i]) for i in inputs}
            settle(gates, val)
            new = 0
            for name, kind, args in gates:
                if name not in status:
                    continue
                exclusive, ents, _ = stored[(kind, len(args))]
                state = "".join(str(val[a]) for a in args) + str(val[name])
                st = status[name]
                for p, ids in ents:
                    if all(c == s or c == "+" for c, s in zip(p, state)):
                        for i in ids:
                            if not st[i]:
                                st[i] = 1
                                new += 1
                        if exclusive:
                            break
            detected += new
            if new:
                lines.append("c:%-6d  i:%-4d  v:%d" % (detected, new, v))
    return write_expectations(out, lines, detected, total)


if __name__ == "__main__":
    sys.exit(main())
