#!/usr/bin/env python3
"""Checks the D-algorithm probe's results on a gate-level Verilog circuit,
independently of the generator's code.

    atg_dalg_oracle.py <circuit.v> <probe output> [--prove N] [--negative N]

The circuit is read from the Verilog source (gate primitives and, for the
bus fixtures, bufif1/bufif0 drivers on wire/wand/wor/tri0/tri1 nets). For
every fault line of the probe ("fault <out net> <pin> <in net|-> <stuck>
<result> <input values>"):

  TEST      the input cube (unassigned inputs X) is simulated three-valued
            (X meaning either value, Z an undriven bus) on the good circuit
            and on the circuit with the fault (output-pin fault: the net
            stuck; input-pin fault: that one connection stuck); some output
            must show a known, different value in the two;
  FAIL      (no give-up flag) with --prove: the first N such faults are
            proven untestable by Yosys (a miter of the circuit against the
            faulty copy, `sat -verify -prove trigger 0`);
  --negative N: the same proof must fail for N faults with a found test.
  "unsound <out net> <pin> <stuck>" (the probe's --untestable): the
            generator's own untestability proof held for a fault that got a
            test, an error.
  --bus-nets a,b: a cube for a fault on these nets (a bus, its drivers'
            enables) that shows no strict difference is counted as
            "bus_unresolved" and printed instead of failing: the D calculus
            counts a floating bus against a driven value as a difference,
            and leaves the enables of the other drivers open.

Prints the counts per result ("results TEST n FAIL n GAVE_UP_B n ...") and
every mismatch; exits 1 when there is one.
"""
import os
import re
import subprocess
import sys
import tempfile

GATES = ("and", "nand", "or", "nor", "xor", "xnor", "not", "buf", "bufif0", "bufif1", "kyp_tsb")


def parse(path):
    text = open(path).read()
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    m = re.search(r"module\s+(\w+)\s*\(([^)]*)\)\s*;(.*?)endmodule", text, flags=re.S)
    name, body = m.group(1), m.group(3)
    inputs, outputs, kinds = [], [], {}
    for stmt in body.split(";"):
        stmt = " ".join(stmt.split())
        if not stmt:
            continue
        word = stmt.split()[0]
        rest = stmt[len(word):].strip()
        if word in ("input", "output", "wire", "wand", "wor", "tri0", "tri1", "tri"):
            names = [n.strip() for n in rest.split(",") if n.strip()]
            if word == "input":
                inputs += names
            elif word == "output":
                outputs += names
            else:
                for n in names:
                    kinds[n] = word
    gates = []
    for g in re.finditer(r"\b(" + "|".join(GATES) + r")\s+(\w+)?\s*\(([^)]*)\)\s*;", body):
        pins = [p.strip() for p in g.group(3).split(",")]
        gates.append((g.group(1), pins[0], pins[1:]))
    return name, inputs, outputs, kinds, gates


def v_and(vals):
    if 0 in vals:
        return 0
    return 1 if all(v == 1 for v in vals) else "X"


def v_or(vals):
    if 1 in vals:
        return 1
    return 0 if all(v == 0 for v in vals) else "X"


def v_not(v):
    return {0: 1, 1: 0}.get(v, "X")


def v_xor(vals):
    if any(v not in (0, 1) for v in vals):
        return "X"
    return sum(vals) % 2


def bin_(v):
    return v if v in (0, 1) else "X"


def evaluate(kind, ins):
    ins = list(ins)
    if kind in ("bufif0", "bufif1", "kyp_tsb"):
        if kind == "kyp_tsb":
            en, data = ins
            kind = "bufif1"
        else:
            data, en = ins
        on = 1 if kind == "bufif1" else 0
        if en == on:
            return bin_(data) if data != "Z" else "X"
        if en == 1 - on:
            return "Z"
        return "X"  # an unknown enable: driving or not
    ins = [bin_(v) for v in ins]
    return {"and": lambda: v_and(ins), "nand": lambda: v_not(v_and(ins)), "or": lambda: v_or(ins),
            "nor": lambda: v_not(v_or(ins)), "xor": lambda: v_xor(ins), "xnor": lambda: v_not(v_xor(ins)),
            "not": lambda: v_not(ins[0]), "buf": lambda: ins[0]}[kind]()


def resolve(kind, drives):
    """The value of a net from its drivers' values (several for a bus)."""
    if len(drives) == 1 and kind is None:
        return drives[0]
    real = [d for d in drives if d != "Z"]
    if not real:
        return {"tri0": 0, "tri1": 1}.get(kind, "Z")
    if kind == "wand":
        return v_and(real)
    if kind == "wor":
        return v_or(real)
    if "X" in real:
        # X may be Z too: the net may show the other drivers' value or the
        # floating value; unknown unless every possibility agrees.
        return "X"
    return real[0] if all(r == real[0] for r in real) else "X"


def order(circuit):
    """Gate indices in an order where every gate follows the drivers of its
    inputs (the circuits are acyclic); cached on the circuit."""
    if len(circuit) > 5:
        return circuit[5]
    gates = circuit[4]
    drivers = {}
    for gi, (kind, out, ins) in enumerate(gates):
        drivers.setdefault(out, []).append(gi)
    done, seq = set(), []
    for start in range(len(gates)):
        stack = [(start, False)]
        while stack:
            gi, expanded = stack.pop()
            if gi in done:
                continue
            if expanded:
                done.add(gi)
                seq.append(gi)
                continue
            stack.append((gi, True))
            for n in gates[gi][2]:
                for d in drivers.get(n, []):
                    if d not in done:
                        stack.append((d, False))
    circuit.append(seq)
    circuit.append(drivers)
    return seq


def simulate(circuit, vector, fault=None):
    """Three-valued simulation in driver order.
    fault: (out net, input index or None, stuck value, gate index)."""
    _, inputs, outputs, kinds, gates = circuit[:5]
    seq = order(circuit)
    drivers = circuit[6]
    val = {n: vector[n] for n in inputs}
    fnet = fault[0] if fault else None
    if fault and fault[1] is None and fnet in val:
        val[fnet] = fault[2]
    gv = {}
    for gi in seq:
        kind, out, ins = gates[gi]
        iv = []
        for k, n in enumerate(ins):
            v = int(n[-1]) if re.match(r"1'b[01]$", n) else val.get(n, "X")
            if fault and gi == fault[3] and k == fault[1]:
                v = fault[2]
            iv.append(v)
        gv[gi] = evaluate(kind, iv)
        ds = drivers[out]
        if all(d in gv for d in ds):
            if fault and fault[1] is None and out == fnet:
                val[out] = fault[2]
            else:
                multi = len(ds) > 1 or kinds.get(out) in ("tri0", "tri1")
                val[out] = resolve(kinds.get(out) if multi else None, [gv[d] for d in ds])
    return [val.get(o, "X") for o in outputs]


def fault_site(circuit, out, pin, in_net, stuck):
    gates = circuit[4]
    if pin == 1:
        return (out, None, stuck, None)
    for gi, (kind, o, ins) in enumerate(gates):
        if o == out:
            idx = pin - 2
            if kind == "kyp_tsb":
                idx = pin - 2
            if kind in ("bufif0", "bufif1"):
                idx = 1 - idx  # the model's enable comes first
            if ins[idx] != in_net:
                raise SystemExit(f"pin {pin} of the driver of {out} is {ins[idx]}, the probe says {in_net}")
            return (out, idx, stuck, gi)
    raise SystemExit(f"no gate drives {out}")


def faulty_copy(path, circuit, site, dest):
    """Writes the circuit with the fault injected (module renamed)."""
    name, inputs, outputs, kinds, gates = circuit[:5]
    out, idx, stuck, gi = site
    text = open(path).read()
    body = [f"module {name}_f ({', '.join(inputs + outputs)});"]
    body.append(f"input {', '.join(inputs)};")
    body.append(f"output {', '.join(outputs)};")
    for n, k in kinds.items():
        body.append(f"{k} {n};")
    fnet = out if idx is None else None
    for k, (kind, o, ins) in enumerate(gates):
        ins = list(ins)
        if fnet is not None:
            ins = [f"1'b{stuck}" if n == fnet else n for n in ins]
        if k == gi:
            ins[idx] = f"1'b{stuck}"
        oo = f"{o}__cut" if o == fnet else o
        body.append(f"{kind} g{k} ({oo}, {', '.join(ins)});")
    if fnet is not None and fnet in outputs:
        body.append(f"assign {fnet} = 1'b{stuck};")
    body.append("endmodule")
    decl = f"wire {fnet}__cut;\n" if any(o == fnet for kind, o, ins in gates) else ""
    with open(dest, "w") as f:
        f.write(text + "\n" + body[0] + "\n" + decl + "\n".join(body[1:]) + "\n")


def proven_untestable(path, circuit, site):
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "f.v")
        faulty_copy(path, circuit, site, copy)
        name = circuit[0]
        script = (f"read_verilog {copy}; proc; miter -equiv -flatten -make_outputs {name} {name}_f m; "
                  f"hierarchy -top m; sat -verify -prove trigger 0 m")
        r = subprocess.run(["yosys", "-p", script], capture_output=True, text=True)
        if "SAT proof finished - no model found: SUCCESS" in r.stdout:
            return True
        if "proof did fail" in r.stdout + r.stderr:
            return False
        raise SystemExit("yosys gave no verdict:\n" + r.stdout[-2000:] + r.stderr[-2000:])


def main():
    path, probe = sys.argv[1], sys.argv[2]
    prove = negative = 0
    if "--prove" in sys.argv:
        prove = int(sys.argv[sys.argv.index("--prove") + 1])
    lenient = set()
    if "--bus-nets" in sys.argv:
        lenient = set(sys.argv[sys.argv.index("--bus-nets") + 1].split(","))
    if "--negative" in sys.argv:
        negative = int(sys.argv[sys.argv.index("--negative") + 1])
    circuit = list(parse(path))
    errors, counts = [], {}
    names = None
    for line in open(probe):
        f = line.split()
        if f and f[0] == "inputs":
            names = f[1:]
            continue
        if f and f[0] == "unsound":
            errors.append(f"{' '.join(f[1:])}: the untestability proof holds for a fault with a test")
            continue
        if not f or f[0] != "fault":
            continue
        out, pin, in_net, stuck, result = f[1], int(f[2]), f[3], int(f[4]), f[5]
        counts[result] = counts.get(result, 0) + 1
        drivers = [g for g in circuit[4] if g[1] == out]
        if (not drivers and out not in circuit[1]) or (len(drivers) > 1 and pin > 1):
            # A driver's own connection to a wired net (the compiler's
            # internal net) or a pin of the wired element: no netlist site.
            counts["unmapped"] = counts.get("unmapped", 0) + 1
            continue
        site = fault_site(circuit, out, pin, in_net, stuck)
        if result == "TEST":
            vec = {n: ("X" if v == "X" else int(v)) for n, v in zip(names, f[6:])}
            good = simulate(circuit, vec)
            bad = simulate(circuit, vec, site)
            if not any(g in (0, 1) and b in (0, 1) and g != b for g, b in zip(good, bad)):
                if out in lenient or in_net in lenient:
                    counts["bus_unresolved"] = counts.get("bus_unresolved", 0) + 1
                    print(f"bus_unresolved {' '.join(f[1:5])}: good {good} faulty {bad}")
                    continue
                errors.append(f"{' '.join(f[1:5])}: the cube {' '.join(f[6:])} does not detect the fault "
                              f"(good {good} faulty {bad})")
            elif negative > 0:
                negative -= 1
                if proven_untestable(path, circuit, site):
                    errors.append(f"{' '.join(f[1:5])}: detected, yet the proof of untestability holds")
        elif result == "FAIL" and prove > 0:
            prove -= 1
            if not proven_untestable(path, circuit, site):
                errors.append(f"{' '.join(f[1:5])}: reported without test but it is testable")
    print("results " + " ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
