#!/usr/bin/env python3
"""Checks the test generator's gate model of an ISCAS circuit against its
.bench netlist, independently of the generator's code.

    atg_gate_oracle.py <circuit.bench> <circuit.v> <probe output> [<model.tap>]

The Verilog versions of the netlists rename signals ("1" is "N1", "I372"
is "IIII372"), but list the gates in the netlist's order: the k-th gate
instance of the .v file is the k-th gate of the .bench file, which gives
the name of every netlist signal in the compiled circuit (the structure
itself is taken from the .bench file only).

The probe output is atg_model_probe's listing (one "gate" line per gate,
"net <n> <name>" lines, "ffcount <n>"). The circuit was compiled from the
Verilog version with its flip-flops as one DFF1 each (Q, D, clock, set,
clear; without a clock input the clock, set and clear are tied to 1'b1).
With a .tap file, every gate's cc0/cc1 must be the numbers of its first
output net (combinational columns without flip-flops, else sequential).
Prints every mismatch and exits 1 when there is one.
"""
import re
import sys

TYPES = {"AND": 16, "NAND": 17, "OR": 18, "NOR": 19, "BUF": 22, "BUFF": 22, "NOT": 23,
         "XOR": 24, "XNOR": 25, "DFF": 49}
PI_TYPE, CONST_TYPE, PO_MARK = 122, 124, 123

errors = []
rename = {}


def norm(name):
    return rename.get(name, name)


def read_renames(bench_path, verilog_path):
    """Netlist signal name -> compiled net name, by gate position."""
    bench = []
    for line in open(bench_path):
        line = line.split("#", 1)[0].strip()
        m = re.match(r"([^=\s]+)\s*=\s*(\w+)\s*\(([^)]*)\)$", line)
        if m:
            bench.append((m.group(1), m.group(2).upper(), [x.strip() for x in m.group(3).split(",")]))
    text = re.sub(r"module dff .*?endmodule", "", open(verilog_path).read(), flags=re.S)
    inst = [(m.group(1).upper(), [x.strip() for x in m.group(2).split(",")])
            for m in re.finditer(r"^\s*(and|or|nand|nor|not|buf|xor|xnor|dff)\s+\w+\s*\(([^)]*)\)",
                                 text, flags=re.M)]
    if len(inst) != len(bench):
        raise SystemExit(f"{len(inst)} Verilog gates for {len(bench)} netlist gates")
    for (out, op, ins), (vop, pins) in zip(bench, inst):
        if op.replace("BUFF", "BUF") != vop:
            raise SystemExit(f"gate {out}: {op} in the netlist, {vop} in the Verilog version")
        if op == "DFF":
            pins = [pins[-2], pins[-1]]  # (CK,) Q, D
        for b, v in zip([out] + ins, pins):
            if rename.setdefault(b, v) != v:
                raise SystemExit(f"signal {b} is {rename[b]} and {v} in the Verilog version")


def err(text):
    if len(errors) < 50:
        errors.append(text)


def read_bench(path):
    inputs, outputs, gates = [], [], []
    for line in open(path):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        m = re.match(r"(INPUT|OUTPUT)\s*\(\s*([^)\s]+)\s*\)$", line)
        if m:
            (inputs if m.group(1) == "INPUT" else outputs).append(norm(m.group(2)))
            continue
        m = re.match(r"([^=\s]+)\s*=\s*(\w+)\s*\(([^)]*)\)$", line)
        if not m:
            raise SystemExit("bad bench line: " + line)
        gates.append((norm(m.group(1)), m.group(2).upper(), [norm(s.strip()) for s in m.group(3).split(",")]))
    return inputs, outputs, gates


def read_probe(path):
    gates, names, ffcount, head = {}, {}, None, None
    for line in open(path):
        w = line.split()
        if not w:
            continue
        if w[0] == "model":
            head = dict(zip(w[1::2], map(int, w[2::2])))
        elif w[0] == "gate":
            text = line.split(" fanin", 1)
            hw = text[0].split()
            g = int(hw[1])
            rest = text[1]
            fanin, rest = rest.split(" / fanout", 1)
            fanout, rest = rest.split(" / in", 1)
            ins, rest = rest.split(" / out", 1)
            outs, cc = rest.split(" cc ", 1)
            gates[g] = dict(type=int(hw[3]), po=int(hw[5]), ff=int(hw[7]),
                            fanin=[int(x) for x in fanin.split()], fanout=[int(x) for x in fanout.split()],
                            ins=[int(x) for x in ins.split()], outs=[int(x) for x in outs.split()],
                            cc=[int(x) for x in cc.split()])
        elif w[0] == "net":
            names[int(w[1])] = w[2]
        elif w[0] == "ffcount":
            ffcount = int(w[1])
    return head, gates, names, ffcount


def main():
    args = sys.argv[1:]
    read_renames(args[0], args[1])
    inputs, outputs, bench_gates = read_bench(args[0])
    head, gates, names, ffcount = read_probe(args[2])
    n_el, n_pi = head["elements"], head["inputs"]
    if gates[0]["type"] != CONST_TYPE:
        err("gate 0 is not the constant record")
    # Numbering: elements, then one pseudo gate per input, then supply gates.
    for g, r in gates.items():
        if g > n_el and r["type"] != PI_TYPE:
            err(f"gate {g} above the elements is not a pseudo gate")
        if g > n_el and (len(r["outs"]) != 1 or r["fanin"]):
            err(f"pseudo gate {g} has inputs or not exactly one output")
    driver = {}
    for g in range(1, len(gates)):
        if gates[g]["outs"]:
            name = names[gates[g]["outs"][0]]
            if g <= n_el or name not in driver:
                driver[name] = g
    for s in inputs:
        g = driver.get(s)
        if g is None or not (n_el < g <= n_el + n_pi):
            err(f"input {s} has no input pseudo gate")
    supply = {g for g in range(n_el + n_pi + 1, len(gates))}

    # Elements against the netlist.
    flops = sorted(driver[out] for out, op, _ in bench_gates if op == "DFF")
    if len(bench_gates) != n_el:
        err(f"{n_el} elements for {len(bench_gates)} netlist gates")
    for out, op, ins in bench_gates:
        g = driver.get(out)
        if g is None or g > n_el:
            err(f"no element drives {out}")
            continue
        r = gates[g]
        if r["type"] != TYPES[op]:
            err(f"{out}: type {r['type']} for {op}")
        got = [names[gates[f]["outs"][0]] if f else "-" for f in r["fanin"]]
        if op != "DFF":
            if got != ins:
                err(f"{out}: fan-in {got} for {ins}")
        else:
            if got[0] != ins[0] or len(got) != 4:
                err(f"{out}: flip-flop fan-in {got}")
            for f in r["fanin"][1:]:
                if f not in supply and names[gates[f]["outs"][0]] != "CK":
                    err(f"{out}: flip-flop control from gate {f}")
        if [names[n] for n in r["ins"]] != got:
            err(f"{out}: input nets do not match the fan-in gates")
        want_po = PO_MARK if out in outputs else 0
        if r["po"] != want_po:
            err(f"{out}: po mark {r['po']} for {want_po}")
    for g in range(n_el + 1, len(gates)):
        if gates[g]["po"]:
            err(f"pseudo gate {g} carries a po mark")

    # Fan-out lists: every reader, ascending, a reader of two inputs twice.
    readers = {g: [] for g in gates}
    for g in range(1, n_el + 1):
        for f in gates[g]["fanin"]:
            if f:
                readers[f].append(g)
    for g, r in gates.items():
        if g and r["fanout"] != sorted(readers[g]):
            err(f"gate {g}: fan-out {r['fanout'][:10]} for {sorted(readers[g])[:10]}")
    # Bench readers per signal (netlist side).
    uses = {}
    for out, op, ins in bench_gates:
        for s in ins:
            uses[s] = uses.get(s, 0) + 1
    for s, n in uses.items():
        g = driver.get(s)
        if g is not None and len(gates[g]["fanout"]) != n:
            err(f"{s}: {len(gates[g]['fanout'])} readers for {n}")

    # State elements numbered in element order.
    if ffcount != len(flops):
        err(f"ffcount {ffcount} for {len(flops)} flip-flops")
    for k, g in enumerate(flops):
        if gates[g]["ff"] != k:
            err(f"flip-flop gate {g}: ff_index {gates[g]['ff']} for {k}")
    for g, r in gates.items():
        if g not in flops and r["ff"] != 0:
            err(f"gate {g} is no flip-flop but has ff_index {r['ff']}")

    # Testability numbers.
    if len(args) > 3:
        tap = {}
        for line in open(args[3]):
            w = line.split()
            if w and w[0] != "$":
                tap[int(w[0])] = [int(x) for x in w[1:7]]
        cols = (0, 1) if ffcount == 0 else (3, 4)
        for g in range(1, len(gates)):
            net = gates[g]["outs"][0] if gates[g]["outs"] else None
            if net is None:
                continue
            want = [tap[net][cols[0]], tap[net][cols[1]]] if net in tap else [0, 0]
            if gates[g]["cc"] != want:
                err(f"gate {g}: cc {gates[g]['cc']} for {want}")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


main()
