#!/usr/bin/env python3
"""Checks the fault verdicts of a full-scan (-sf) kyp_atg run on an ISCAS-89
circuit against Yosys proofs on the circuit's combinational view.

Usage: atg_fullscan_oracle.py <circuit.v> <model.out.flt> <stdout> [--sample N] [--seed S] [--part K/N] [--settled]
                               [--undetectable-sample N] [--abc]

The combinational view is built from the netlist: each flip-flop's output
becomes a pseudo input (buffered onto its net) and its data net a pseudo
output (through a buffer); a flip-flop without a clock (tied to 1, so it
never captures) has no pseudo output and its D faults are listed apart. A
fault of the run is mapped onto the view:
gate pins directly (pin 1 the output net, then the inputs in order), a
flip-flop's Q onto the output of its pseudo-input buffer and its D onto the
input of its pseudo-output buffer. Faults on CK, SET and CLR have no site
in the view and are listed apart: an UNDETECTABLE one must be a set or
clear pin stuck at 1, the value the flip-flop model ties it to. Elements are the gate instances in
source order, then the flip-flops in source order; every "Fault origin:"
line of the run must agree.

  UNDETECTABLE (3)  the miter of the view against the faulty copy is
                    proven equivalent (`sat -prove trigger 0`); with
                    --undetectable-sample N only a seeded sample of N (the
                    large circuits, whose every proof would take hours);
                    with --abc every proof is ABC's equivalence check of
                    the view against the faulty copy instead (`cec`);
  DETECTED (1)      for a seeded sample of N, the same proof fails;
  other statuses    a sample of N is tried and the testable ones counted.

With --settled every fault with a site in the view must be DETECTED,
UNDETECTABLE or given up at a search limit (ATG_GAVE_UP): none is left
UNDETECTED, PROBABLE or ATG_WONT.

With --part K/N the same faults are chosen as without it, and only the
proofs whose rank is K modulo N are run (one Yosys run each): the N parts
together check what one run checks.

Prints "checked ..." and every mismatch; exits 1 on a mismatch.
"""
import itertools
import random
import re
import subprocess
import sys
import tempfile
import os

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atg_run_oracle import abc_proven_untestable  # noqa: E402

GATES = ("and", "nand", "or", "nor", "xor", "xnor", "not", "buf")
NAMES = {0: "UNDETECTED", 1: "DETECTED", 2: "PROBABLE", 3: "UNDETECTABLE", 9: "ATG_WONT"}


def parse(path):
    text = re.sub(r"//[^\n]*", "", open(path).read())
    b = text.find("module dff")
    if b >= 0:
        text = text[:b] + text[text.find("endmodule", b) + 9:]
    m = re.search(r"module\s+(\w+)\s*\(([^)]*)\)\s*;(.*?)endmodule", text, flags=re.S)
    body = m.group(3)
    inputs, outputs, wires = [], [], []
    for kind, lst in (("input", inputs), ("output", outputs), ("wire", wires)):
        for d in re.finditer(r"\b" + kind + r"\s+([^;]*);", body):
            lst.extend(n.strip() for n in d.group(1).split(",") if n.strip())
    gates, dffs = [], []
    for g in re.finditer(r"\b(\w+)\s+(\w+)\s*\(([^)]*)\)\s*;", body):
        kind, inst, pins = g.group(1), g.group(2), [p.strip() for p in g.group(3).split(",")]
        if kind in GATES:
            gates.append([kind, inst, pins[0], pins[1:]])
        elif kind == "dff":
            # A flip-flop without a clock pin (its clock tied to 1) never
            # captures: its data net is no pseudo output (d None).
            q, d = (pins[1], pins[2]) if len(pins) == 3 else (pins[0], None)
            dffs.append((inst, q, d))
    return m.group(1), inputs, outputs, wires, gates, dffs


def view(circuit):
    name, inputs, outputs, wires, gates, dffs = circuit
    vin, vout, vgates = list(inputs), list(outputs), [list(g) for g in gates]
    sites = {}
    for inst, q, d in dffs:
        vin.append(inst + "__ppi")
        sites[(inst, 1)] = len(vgates)
        vgates.append(["buf", inst + "__q", q, [inst + "__ppi"]])
        if d is None:
            continue
        vout.append(inst + "__ppo")
        sites[(inst, 2)] = len(vgates)
        vgates.append(["buf", inst + "__d", inst + "__ppo", [d]])
    return vin, vout, wires, vgates, sites


def write(module, vin, vout, wires, gates, fault=None):
    """fault: (gate index, pin, stuck) - pin 1 sticks the output net."""
    lines = [f"module {module} ({', '.join(vin + vout)});", f"input {', '.join(vin)};", f"output {', '.join(vout)};"]
    outs = set(vout)
    for w in wires:
        if w not in outs:
            lines.append(f"wire {w};")
    stuck_net = None
    if fault is not None and fault[1] == 1:
        stuck_net = gates[fault[0]][2]
        lines.append(f"wire {stuck_net}__cut;")
    for k, (kind, inst, out, ins) in enumerate(gates):
        ins = list(ins)
        if stuck_net is not None:
            ins = [f"1'b{fault[2]}" if n == stuck_net else n for n in ins]
        if fault is not None and k == fault[0] and fault[1] >= 2:
            ins[fault[1] - 2] = f"1'b{fault[2]}"
        o = f"{out}__cut" if out == stuck_net else out
        lines.append(f"{kind} g{k} ({o}, {', '.join(ins)});")
    if stuck_net is not None and stuck_net in outs:
        lines.append(f"assign {stuck_net} = 1'b{fault[2]};")
    lines.append("endmodule")
    return "\n".join(lines) + "\n"


def redundant(vin, vout, wires, gates, fault):
    if "--abc" in sys.argv:
        # ABC's equivalence check of the view against its faulty copy.
        circuit = ("view", vin, vout, {}, [(g[0], g[2], g[3]) for g in gates])
        k, pin, v = fault
        site = (gates[k][2], None, v, None) if pin == 1 else (gates[k][2], pin - 2, v, k)
        return abc_proven_untestable(circuit, site)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "m.v")
        with open(path, "w") as f:
            f.write(write("good", vin, vout, wires, gates) + write("bad", vin, vout, wires, gates, fault))
        script = (f"read_verilog {path}; proc; miter -equiv -flatten -make_outputs good bad m; "
                  f"hierarchy -top m; sat -verify -prove trigger 0 m")
        r = subprocess.run(["yosys", "-p", script], capture_output=True, text=True)
        if "SAT proof finished - no model found: SUCCESS" in r.stdout:
            return True
        if "proof did fail" in r.stdout + r.stderr:
            return False
        raise SystemExit("yosys gave no verdict:\n" + r.stdout[-2000:] + r.stderr[-2000:])


def main():
    vpath, flt, out = sys.argv[1:4]
    sample = int(sys.argv[sys.argv.index("--sample") + 1]) if "--sample" in sys.argv else 10
    seed = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 1
    circuit = parse(vpath)
    vin, vout, wires, vgates, sites = view(circuit)
    gates, dffs = circuit[4], circuit[5]
    element = {k + 1: ("gate", k) for k in range(len(gates))}
    for k, (inst, q, d) in enumerate(dffs):
        element[len(gates) + 1 + k] = ("dff", inst)
    errors = []
    for m in re.finditer(r"Fault origin: (\S+)\s+SA[01]\s+\(Element number\s+(\d+)\)", open(out).read()):
        full, el = m.group(1), int(m.group(2))
        inst = full.split(".")[0]
        want = element.get(el)
        got = want[1] if want and want[0] == "dff" else (gates[want[1]][1] if want else None)
        if got != inst:
            errors.append(f"element {el} is {got} here, {inst} in the run")
    faults = []
    lines = open(flt).read().split("\n")
    for line in lines[2:]:
        f = line.split()
        if len(f) >= 4:
            faults.append((int(f[0]), int(f[1]), int(f[2]), int(f[3])))
    apart, by_status = [], {}
    for el, pin, v, status in faults:
        kind = element.get(el)
        if kind is None:
            errors.append(f"element {el} unknown")
            continue
        if kind[0] == "dff":
            if (kind[1], pin) not in sites:
                apart.append((kind[1], pin, v, status))
                continue
            site = (sites[(kind[1], pin)], 1 if pin == 1 else 2, v)
        else:
            site = (kind[1], pin, v)
        by_status.setdefault(status, []).append((el, pin, v, site))
    if "--settled" in sys.argv:
        for status in (0, 2, 9):
            for el, pin, v, site in by_status.get(status, []):
                errors.append(f"{NAMES[status]} fault element {el} pin {pin} SA{v} is not settled")
    part, parts = 0, 1
    if "--part" in sys.argv:
        part, parts = (int(x) for x in sys.argv[sys.argv.index("--part") + 1].split("/"))
    proofs = itertools.count()

    def mine():
        """Whether the next proof in order is this part's."""
        return next(proofs) % parts == part

    # Set (pin 4) and clear (pin 5) are active low and tied to 1 in the
    # flip-flop model the circuits are compiled with: stuck at 1 they change
    # nothing; nor does the clock of a flip-flop without one (tied to 1)
    # stuck at 1, nor its data pin, which it never captures. No other fault
    # without a site may be UNDETECTABLE.
    unclocked = {inst for inst, q, d in dffs if d is None}
    tied = 0
    for inst, pin, v, status in apart:
        if status != 3:
            continue
        if (pin in (4, 5) and v == 1) or (inst in unclocked and (pin == 2 or (pin == 3 and v == 1))):
            tied += 1
        else:
            errors.append(f"UNDETECTABLE fault {inst} pin {pin} SA{v} has no site in the view")
    proven = 0
    undetectable = by_status.get(3, [])
    if "--undetectable-sample" in sys.argv:
        n = int(sys.argv[sys.argv.index("--undetectable-sample") + 1])
        undetectable = random.Random(seed + 1).sample(undetectable, min(n, len(undetectable)))
    for el, pin, v, site in undetectable:
        if not mine():
            continue
        if not redundant(vin, vout, wires, vgates, site):
            errors.append(f"UNDETECTABLE fault element {el} pin {pin} SA{v} is testable")
        else:
            proven += 1
    rng = random.Random(seed)
    detected = by_status.get(1, [])
    negatives = 0
    for el, pin, v, site in rng.sample(detected, min(sample, len(detected))):
        if not mine():
            continue
        if redundant(vin, vout, wires, vgates, site):
            errors.append(f"DETECTED fault element {el} pin {pin} SA{v} is redundant")
        else:
            negatives += 1
    left = []
    for status in sorted(by_status):
        if status in (1, 3):
            continue
        pool = by_status[status]
        tried = rng.sample(pool, min(sample, len(pool)))
        tried = [s for s in tried if mine()]
        testable = sum(0 if redundant(vin, vout, wires, vgates, s[3]) else 1 for s in tried)
        left.append(f"{NAMES.get(status, status)} {len(pool)} (testable {testable} of {len(tried)} tried)")
    print(f"checked undetectable {proven} detected-sample {negatives} left {'; '.join(left) or 'none'}"
          f" apart {len(apart)} (CK/SET/CLR, {tied} UNDETECTABLE set/clear pins tied to 1)")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
