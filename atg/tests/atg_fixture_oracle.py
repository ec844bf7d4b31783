#!/usr/bin/env python3
"""Checks a kyp_atg run on a small Verilog fixture (exclusive-nor gates,
kyp_tsb bus drivers, combinational loops) with Icarus Verilog, independently
of the generator's code.

    atg_fixture_oracle.py <circuit.v> <model.tvc> <model.out.flt> <stdout>
                          [--prove] [--negative N] [--bus-nets a,b]

Elements are the gate instances in source order; pin 1 is the output net,
pins 2.. the inputs in order (kyp_tsb: output, enable, data).

  DETECTED (1)      one Icarus run applies the .tvc's vectors in order to
                    the good circuit and to one faulty copy per detected
                    fault (an output-pin fault sticks the net, an input-pin
                    fault only that connection); some vector must show a
                    known, different value at some output;
  UNDETECTABLE (3)  with --prove (loop-free fixtures), proven by a Yosys
                    miter of the circuit against the faulty copy;
  --negative N      the same proof must fail for the first N detected faults.

  --bus-nets a,b    a detected fault on these nets (a bus, its drivers'
                    enables) that Icarus shows only as X or Z against a
                    driven value is counted "bus_unresolved" instead of
                    failing: the simulator counts a floating or fighting bus
                    against a driven value as a difference. Faults of the
                    wired element the compiler adds for a bus are counted
                    but not simulated.

The counts "NUMBER OF FAULTS DETECTED" and "NUMBER OF UNDETECTABLE" of the
standard output must agree with the fault list. Prints "checked <detected>
<undetectable> <negatives>" and every mismatch; exits 1 when there is one.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atg_dalg_oracle import faulty_copy, parse, proven_untestable  # noqa: E402
from atg_run_oracle import read_tvc  # noqa: E402

TSB = "module kyp_tsb (o, e, a);\n  output o; input e, a;\n  bufif1 b (o, a, e);\nendmodule\n"


def sites(gates, flt):
    """(element, pin, stuck, status, site) of every fault with status 1 or 3."""
    out = []
    for line in open(flt):
        f = line.split()
        if len(f) != 4 or not all(x.isdigit() for x in f):
            continue
        e, pin, stuck, status = map(int, f)
        if status not in (1, 3):
            continue
        if e > len(gates):  # the wired element the compiler makes for a bus net
            out.append((e, pin, stuck, status, None))
            continue
        kind, o, ins = gates[e - 1]
        site = (o, None, stuck, None) if pin == 1 else (o, pin - 2, stuck, e - 1)
        out.append((e, pin, stuck, status, site))
    return out


def icarus_detects(vpath, circuit, vecs, faults, tmp):
    """Per fault, whether some vector shows a known, different output."""
    name, inputs, outputs = circuit[0], circuit[1], circuit[2]
    text = open(vpath).read()
    parts = [text, TSB]
    for k, site in enumerate(faults):
        dest = os.path.join(tmp, f"f{k}.v")
        faulty_copy(vpath, circuit, site, dest)
        body = open(dest).read()[len(text):]
        parts.append(body.replace(f"module {name}_f (", f"module {name}_f{k} ("))
    tb = ["module oracle_bench;", f"  reg {', '.join(inputs)};"]
    insts = ["g"] + [f"f{k}" for k in range(len(faults))]
    for i in insts:
        tb.append(f"  wire [{len(outputs) - 1}:0] o_{i};")
    ports = ", ".join(f".{n}({n})" for n in inputs)
    tb.append(f"  {name} g ({ports}, " + ", ".join(f".{o}(o_g[{j}])" for j, o in enumerate(outputs)) + ");")
    for k in range(len(faults)):
        tb.append(f"  {name}_f{k} f{k} ({ports}, " +
                  ", ".join(f".{o}(o_f{k}[{j}])" for j, o in enumerate(outputs)) + ");")
    tb.append("  initial begin")
    for v in vecs:
        tb.append("    " + " ".join(f"{n} = 1'b{c.lower() if c in '01xzXZ' else 'x'};" for n, c in zip(inputs, v)))
        tb.append('    #10 $display("' + " ".join("%b" for _ in insts) + '", ' + ", ".join(f"o_{i}" for i in insts) + ");")
    tb.append("    $finish;\n  end\nendmodule\n")
    src = os.path.join(tmp, "all.v")
    with open(src, "w") as f:
        f.write("\n".join(parts) + "\n" + "\n".join(tb))
    exe = os.path.join(tmp, "sim")
    r = subprocess.run(["iverilog", "-o", exe, src], capture_output=True, text=True)
    if r.returncode:
        raise SystemExit("iverilog failed:\n" + r.stdout + r.stderr)
    r = subprocess.run(["vvp", "-n", exe], capture_output=True, text=True)
    rows = [line.split() for line in r.stdout.splitlines() if line and line[0] in "01xz"]
    if len(rows) != len(vecs):
        raise SystemExit(f"vvp printed {len(rows)} rows for {len(vecs)} vectors:\n" + r.stdout[-2000:])
    found = [False] * len(faults)
    for row in rows:
        good = row[0]
        for k in range(len(faults)):
            bad = row[k + 1]
            if any(a in "01" and b in "01" and a != b for a, b in zip(good, bad)):
                found[k] = True
    return found


def main():
    vpath, tvc, flt, stdout = sys.argv[1:5]
    prove = "--prove" in sys.argv
    negative = int(sys.argv[sys.argv.index("--negative") + 1]) if "--negative" in sys.argv else 0
    circuit = list(parse(vpath))
    name, inputs, outputs, kinds, gates = circuit
    errors = []
    tvc_names, rows = read_tvc(tvc)
    if tvc_names != inputs:
        errors.append(f"the .tvc columns {tvc_names} are not the inputs {inputs}")
    vecs = [r[: len(inputs)] for r in rows]
    bus = sys.argv[sys.argv.index("--bus-nets") + 1].split(",") if "--bus-nets" in sys.argv else []
    faults = sites(gates, flt)
    detected = [f for f in faults if f[3] == 1 and f[4] is not None]
    undetectable = [f for f in faults if f[3] == 3 and f[4] is not None]
    wired = [f for f in faults if f[4] is None]
    n_detected = sum(1 for f in faults if f[3] == 1)
    n_undetectable = sum(1 for f in faults if f[3] == 3)
    checked_neg = unresolved = 0
    with tempfile.TemporaryDirectory() as tmp:
        found = icarus_detects(vpath, circuit, vecs, [f[4] for f in detected], tmp)
        # The proofs read the bus driver's definition beside the circuit.
        proof_src = os.path.join(tmp, "proof.v")
        with open(proof_src, "w") as f:
            f.write(open(vpath).read() + "\n" + TSB)
        for (e, pin, stuck, _, site), ok in zip(detected, found):
            label = f"element {e} pin {pin} stuck-at {stuck}"
            on_bus = site[0] in bus or (site[3] is not None and gates[site[3]][2][site[1]] in bus)
            if not ok and on_bus:
                unresolved += 1
            elif not ok:
                errors.append(f"{label}: marked DETECTED, Icarus sees no difference")
            elif prove and checked_neg < negative:
                checked_neg += 1
                if proven_untestable(proof_src, circuit, site):
                    errors.append(f"{label}: detected, yet the proof of untestability holds")
        for e, pin, stuck, _, site in undetectable:
            if prove and not proven_untestable(proof_src, circuit, site):
                errors.append(f"element {e} pin {pin} stuck-at {stuck}: marked UNDETECTABLE but it is testable")
    out_text = open(stdout).read()
    m = re.search(r"NUMBER OF FAULTS DETECTED\s*=\s*(\d+)", out_text)
    if not m or int(m.group(1)) != n_detected:
        errors.append(f"standard output's detected count {m.group(1) if m else None} != {n_detected}")
    m = re.search(r"NUMBER OF UNDETECTABLE\s*=\s*(\d+)", out_text)
    if (int(m.group(1)) if m else 0) != n_undetectable:
        errors.append(f"standard output's undetectable count {m.group(1) if m else 0} != {n_undetectable}")
    print(f"checked {len(detected)} {len(undetectable)} {checked_neg} bus_unresolved {unresolved} wired {len(wired)}")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
