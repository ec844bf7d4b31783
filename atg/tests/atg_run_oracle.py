#!/usr/bin/env python3
"""Checks a kyp_atg run on a gate-level Verilog circuit independently of the
generator's code.

    atg_run_oracle.py <circuit.v> <model.tvc> <model.out.flt> <stdout> [--negative N] [--abc] [--part K/N] [--complete]
    atg_run_oracle.py --consis <circuit.v> <probe --consis output>

Elements are the circuit's gate instances in source order (element 1 the
first); pin 1 is the output net, pins 2.. the inputs in order. Every
"Fault origin: <instance>.<pin> ... (Element number N)" line of the run's
standard output must name the instance this numbering gives.

  DETECTED (1)      the vectors of the .tvc, simulated three-valued in
                    parallel on the good circuit and with the fault (an
                    output-pin fault sticks the net, an input-pin fault only
                    that connection), must show a known, different value at
                    some output;
  UNDETECTABLE (3)  proven by a Yosys miter of the circuit against the
                    faulty copy;
  --negative N      the same proof must fail for the first N detected faults.
  --abc             the proofs are ABC's combinational equivalence check
                    (`cec`) of the circuit against the faulty copy, both
                    written as BLIF here, instead of the Yosys miter: SAT
                    sweeping settles a deep arithmetic circuit (c6288) that
                    one SAT call on the whole miter does not.
  --part K/N        only the DETECTED and UNDETECTABLE faults whose rank in
                    the list is K modulo N are checked (the counts cover
                    every fault): the N parts together check what one run
                    checks.
  --complete        every fault of any other status (not detected, given
                    up, not worth a search, hyperactive ...) is simulated
                    too: the vectors must not detect it, since the run
                    would then have to mark it DETECTED. Checked whatever
                    the part.

The counts "NUMBER OF FAULTS DETECTED" and "NUMBER OF UNDETECTABLE" of the
standard output must agree with the fault list. Prints "checked <detected>
<undetectable> <negatives>" and every mismatch; exits 1 when there is one.

With --consis it checks the line justification by consistency drive (the
probe's "consis <net> <value> <result> <inputs> unmarked <n>" lines): each
input cube, simulated three-valued, gives the net its value; each FAIL is
proven by Yosys (`sat -prove <net> <other value>`); n is 0.
"""
import itertools
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atg_dalg_oracle import GATES, parse, proven_untestable  # noqa: E402


def instance_names(path):
    text = re.sub(r"//[^\n]*", "", open(path).read())
    return [m.group(2) for m in re.finditer(r"\b(" + "|".join(GATES) + r")\s+(\w+)?\s*\(([^)]*)\)\s*;", text)]


def read_tvc(path):
    header, rows = [], []
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith("-- "):
            header.append(line[3:])
        elif line.startswith("   ") and line.strip():
            rows.append(line.strip())
    width = len(header[0]) if header else 0
    names = ["".join(h[i] for h in header if i < len(h) and h[i] != ".") for i in range(width)]
    return names, rows


def topo(gates, inputs):
    driver = {g[1]: k for k, g in enumerate(gates)}
    done, seq = set(inputs), []
    state = {}
    for start in range(len(gates)):
        stack = [(start, 0)]
        while stack:
            k, i = stack.pop()
            if state.get(k) == 2:
                continue
            state[k] = 1
            ins = gates[k][2]
            while i < len(ins) and (ins[i] in done or ins[i] not in driver or state.get(driver[ins[i]]) == 2):
                i += 1
            if i < len(ins):
                stack.append((k, i + 1))
                stack.append((driver[ins[i]], 0))
                continue
            state[k] = 2
            done.add(gates[k][1])
            seq.append(k)
    return seq


def simulate(gates, seq, inputs, outputs, vecs, full, fault=None):
    """Dual-rail bit-parallel simulation: per net (known-1 mask, known-0 mask)."""
    val = {}
    for i, n in enumerate(inputs):
        one = zero = 0
        for b, v in enumerate(vecs):
            if v[i] == "1":
                one |= 1 << b
            elif v[i] == "0":
                zero |= 1 << b
        val[n] = (one, zero)
    const = lambda s: (full, 0) if s == 1 else (0, full)
    if fault and fault[1] is None and fault[0] in val:
        val[fault[0]] = const(fault[2])
    for k in seq:
        kind, out, ins = gates[k]
        iv = []
        for j, n in enumerate(ins):
            if fault and k == fault[3] and j == fault[1]:
                iv.append(const(fault[2]))
            elif re.match(r"1'b[01]$", n):
                iv.append(const(int(n[-1])))
            else:
                iv.append(val.get(n, (0, 0)))
        if kind in ("and", "nand"):
            one, zero = full, 0
            for a1, a0 in iv:
                one &= a1
                zero |= a0
        elif kind in ("or", "nor"):
            one, zero = 0, full
            for a1, a0 in iv:
                one |= a1
                zero &= a0
        elif kind in ("xor", "xnor"):
            one, zero = iv[0]
            for a1, a0 in iv[1:]:
                one, zero = (one & a0) | (zero & a1), (one & a1) | (zero & a0)
        else:  # buf, not
            one, zero = iv[0]
        if kind in ("nand", "nor", "xnor", "not"):
            one, zero = zero, one
        val[out] = const(fault[2]) if fault and fault[1] is None and out == fault[0] else (one, zero)
    return [val.get(o, (0, 0)) for o in outputs] if outputs is not None else val


def blif(circuit, site, dest, model):
    """Writes the circuit of simple gates as BLIF, with the stuck-at fault
    site (out net, input index or None, stuck value, gate index) injected when
    given: an output fault sticks the net, an input fault only that
    connection."""
    name, inputs, outputs, kinds, gates = circuit[:5]
    nets = {}

    def net(n):
        if re.match(r"1'b[01]$", n):
            return "const" + n[-1]
        return nets.setdefault(n, "n" + str(len(nets)))

    lines = [f".model {model}", ".inputs " + " ".join(net(i) for i in inputs),
             ".outputs " + " ".join("o" + str(k) for k in range(len(outputs))),
             ".names const0", ".names const1", "1"]
    stuck_out = site[0] if site is not None and site[1] is None else None
    for k, (kind, out, ins) in enumerate(gates):
        src = []
        for j, n in enumerate(ins):
            if site is not None and site[1] is not None and site[3] == k and site[1] == j:
                src.append("const" + str(site[2]))
            else:
                src.append(net(n))
        o = net(out) + ("_g" if out == stuck_out else "")
        n_in = len(src)
        rows = []
        if kind in ("and", "nand"):
            rows = ["1" * n_in + " 1"]
        elif kind in ("or", "nor"):
            rows = ["-" * j + "1" + "-" * (n_in - j - 1) + " 1" for j in range(n_in)]
        elif kind in ("xor", "xnor"):
            rows = ["".join(b) + " 1" for b in itertools.product("01", repeat=n_in) if b.count("1") % 2 == 1]
        else:  # buf, not
            rows = ["1 1"]
        if kind in ("nand", "nor", "xnor", "not"):
            # The complement: the rows of the zero set.
            on = set(r[:-2] for r in rows)
            cubes = ["".join(b) for b in itertools.product("01", repeat=n_in)]
            rows = [c + " 1" for c in cubes if not any(all(x == "-" or x == y for x, y in zip(r, c)) for r in on)]
        lines.append(".names " + " ".join(src) + " " + o)
        lines += rows
    if stuck_out is not None:
        lines += [f".names {net(stuck_out)}"] + (["1"] if site[2] == 1 else [])
    for k, o in enumerate(outputs):
        lines += [f".names {net(o)} o{k}", "1 1"]
    lines.append(".end")
    open(dest, "w").write("\n".join(lines) + "\n")


def abc_proven_untestable(circuit, site):
    """ABC's equivalence check of the circuit against the faulty copy."""
    with tempfile.TemporaryDirectory() as tmp:
        good, bad = os.path.join(tmp, "g.blif"), os.path.join(tmp, "f.blif")
        blif(circuit, None, good, "g")
        blif(circuit, site, bad, "f")
        r = subprocess.run(["berkeley-abc", "-c", f"cec {good} {bad}"], capture_output=True, text=True)
        if "Networks are equivalent" in r.stdout:
            return True
        if "Networks are NOT EQUIVALENT" in r.stdout:
            return False
        raise SystemExit("abc gave no verdict:\n" + r.stdout[-2000:] + r.stderr[-2000:])


def never_takes(vpath, name, net, v):
    """Yosys proof that the net never takes the value v."""
    script = f"read_verilog {vpath}; proc; hierarchy -top {name}; sat -prove {net} {1 - v} {name}"
    r = subprocess.run(["yosys", "-p", script], capture_output=True, text=True)
    if "SAT proof finished - no model found: SUCCESS" in r.stdout:
        return True
    if "SAT proof finished - model found: FAIL" in r.stdout:
        return False
    raise SystemExit("yosys gave no verdict:\n" + r.stdout[-2000:] + r.stderr[-2000:])


def check_consis(vpath, probe):
    """The probe's --consis lines: every cube gives the net its value three-
    valued; every FAIL is proven by Yosys; every assigned line is marked."""
    name, inputs, outputs, kinds, gates = parse(vpath)
    seq = topo(gates, inputs)
    errors, counts = [], {}
    names = None
    for line in open(probe):
        f = line.split()
        if f and f[0] == "inputs":
            names = f[1:]
        if not f or f[0] != "consis":
            continue
        net, v, result = f[1], int(f[2]), f[3]
        counts[result] = counts.get(result, 0) + 1
        if f[-2] != "unmarked" or f[-1] != "0":
            errors.append(f"{net}={v}: {f[-1]} assigned lines without the mark")
        if result == "TEST":
            cube = "".join(c if c in "01" else "X" for c in f[4:4 + len(names)])
            order = [cube[names.index(n)] for n in inputs]
            val = simulate(gates, seq, inputs, None, [order], 1)
            one, zero = val.get(net, (0, 0))
            if (one if v == 1 else zero) != 1:
                errors.append(f"{net}={v}: the cube {cube} does not give the value")
        elif result == "FAIL" and not never_takes(vpath, name, net, v):
            errors.append(f"{net}={v}: reported impossible but the net takes the value")
    print("results " + " ".join(f"{k} {n}" for k, n in sorted(counts.items())))
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


def main():
    if sys.argv[1] == "--consis":
        check_consis(sys.argv[2], sys.argv[3])
    vpath, tvc, flt, stdout = sys.argv[1:5]
    negative = int(sys.argv[sys.argv.index("--negative") + 1]) if "--negative" in sys.argv else 0
    name, inputs, outputs, kinds, gates = parse(vpath)
    names = instance_names(vpath)
    errors = []
    out_text = open(stdout).read()
    for m in re.finditer(r"Fault origin: (\w+)\.\w+\s+SA[01]\s+\(Element number\s+(\d+)\)", out_text):
        e = int(m.group(2))
        if e < 1 or e > len(names) or names[e - 1] != m.group(1):
            errors.append(f"element {e} is {m.group(1)} in the run, not in the source order")
    tvc_names, rows = read_tvc(tvc)
    if tvc_names != inputs:
        errors.append(f"the .tvc columns {tvc_names} are not the inputs {inputs}")
    vecs = [r[: len(inputs)] for r in rows]
    full = (1 << len(vecs)) - 1
    seq = topo(gates, inputs)
    good = simulate(gates, seq, inputs, outputs, vecs, full)
    use_abc = "--abc" in sys.argv
    part, parts = 0, 1
    if "--part" in sys.argv:
        part, parts = map(int, sys.argv[sys.argv.index("--part") + 1].split("/"))
    rank = 0
    circuit = [name, inputs, outputs, kinds, gates]

    def untestable(site):
        return abc_proven_untestable(circuit, site) if use_abc else proven_untestable(vpath, circuit, site)

    def mine():
        # This part's turn among the checked faults, in the list's order.
        nonlocal rank
        rank += 1
        return (rank - 1) % parts == part

    complete = "--complete" in sys.argv
    detected = undetectable = checked_neg = others = 0

    def detects(site):
        bad = simulate(gates, seq, inputs, outputs, vecs, full, site)
        return any((g1 & b0) | (g0 & b1) for (g1, g0), (b1, b0) in zip(good, bad))

    for line in open(flt):
        f = line.split()
        if len(f) != 4 or not all(x.isdigit() for x in f):
            continue
        e, pin, stuck, status = map(int, f)
        if e > len(gates) or (status not in (1, 3) and not complete):
            continue
        kind, out, ins = gates[e - 1]
        site = (out, None, stuck, None) if pin == 1 else (out, pin - 2, stuck, e - 1)
        label = f"{names[e - 1]} pin {pin} stuck-at {stuck}"
        if status not in (1, 3):
            others += 1
            if detects(site):
                errors.append(f"{label}: marked with status {status}, the vectors detect it")
            continue
        if not mine():
            if status == 1:
                detected += 1
                checked_neg += 1 if checked_neg < negative else 0
            else:
                undetectable += 1
            continue
        if status == 1:
            detected += 1
            if not detects(site):
                errors.append(f"{label}: marked DETECTED, the vectors do not detect it")
            elif checked_neg < negative:
                checked_neg += 1
                if untestable(site):
                    errors.append(f"{label}: detected, yet the proof of untestability holds")
        else:
            undetectable += 1
            if not untestable(site):
                errors.append(f"{label}: marked UNDETECTABLE but it is testable")
    m = re.search(r"NUMBER OF FAULTS DETECTED\s*=\s*(\d+)", out_text)
    if not m or int(m.group(1)) != detected:
        errors.append(f"standard output's detected count {m.group(1) if m else None} != {detected}")
    m = re.search(r"NUMBER OF UNDETECTABLE\s*=\s*(\d+)", out_text)
    if (int(m.group(1)) if m else 0) != undetectable:
        errors.append(f"standard output's undetectable count {m.group(1) if m else 0} != {undetectable}")
    print(f"checked {detected} {undetectable} {checked_neg}" + (f" others {others}" if complete else ""))
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
