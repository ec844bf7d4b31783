#!/usr/bin/env python3
"""Independent oracle of the IDDQ fault-model generator.

Usage: vavavu_oracle.py <cell.v> <primitive.fmd> <generated.out.fmd> <stdout>

Reads a small gate-level Verilog cell (nand, nor, and, or, not, buf, bufif0,
bufif1; inputs, outputs and inout ports), the primitive IDDQ fault models of
the fixture, and the model the generator wrote. Enumerates every port
combination in the generator's order (inputs counting in binary, then the
outputs in base 3 over 0, 1, Z, the last port fastest), evaluates the cell
with 0/1/X/Z rules, drops the combinations whose outputs contradict the
inputs, matches each gate's pin classes against its model and predicts the
set of (combination, gate.fault) pairs and the total. Exits 1 with the
differences when the generated lines, their order or the total disagree.
"""
import re
import sys

GATES = {"nand", "nor", "and", "or", "not", "buf", "bufif0", "bufif1"}


def parse_cell(text):
    text = re.sub(r"//[^\n]*", "", text)
    ports = {"input": [], "output": [], "inout": []}
    gates = []
    for stmt in text.split(";"):
        words = stmt.split()
        if not words:
            continue
        if words[0] in ports:
            ports[words[0]] += [w.strip(",") for w in " ".join(words[1:]).split(",") if w.strip(",")]
        elif words[0] in GATES:
            m = re.match(r"\s*(\w+)\s+(\w+)\s*\(([^)]*)\)", stmt)
            pins = [p.strip() for p in m.group(3).split(",")]
            gates.append((m.group(1), m.group(2), pins[0], pins[1:]))
    return ports, gates


def logic(v):
    return "X" if v == "Z" else v


def gate_value(kind, ins):
    ins = [logic(v) for v in ins] if not kind.startswith("bufif") else ins
    if kind in ("and", "nand"):
        r = "0" if "0" in ins else ("1" if all(v == "1" for v in ins) else "X")
    elif kind in ("or", "nor"):
        r = "1" if "1" in ins else ("0" if all(v == "0" for v in ins) else "X")
    elif kind in ("buf", "not"):
        r = ins[0]
    else:
        data, en = logic(ins[0]), logic(ins[1])
        on = "1" if kind == "bufif1" else "0"
        if en == "X":
            return "X"
        return data if en == on else "Z"
    if kind in ("nand", "nor", "not"):
        r = {"0": "1", "1": "0"}.get(r, "X")
    return r


def resolve(a, b):
    """Two drivers of one net; C stands for a conflict of known levels."""
    if a == "Z":
        return b
    if b == "Z":
        return a
    if a == b:
        return a
    if "X" in (a, b):
        return "X"
    return "C"


def evaluate(ports, gates, values):
    """Net values of the cell for port values (inouts: the outside value)."""
    nets = dict(values)
    inouts = set(ports["inout"])
    pending = list(gates)
    driven = {}
    while pending:
        rest = []
        for g in pending:
            kind, _, out, ins = g
            if any(i not in nets for i in ins):
                rest.append(g)
                continue
            v = gate_value(kind, [nets[i] for i in ins])
            if out in inouts:
                driven[out] = resolve(driven.get(out, "Z"), v)
                nets[out] = resolve(values[out], driven[out])
            else:
                nets[out] = v
        if len(rest) == len(pending):
            raise SystemExit("oracle: the cell is not combinational: " + str(rest))
        pending = rest
    return nets


def read_models(path):
    """{(type, inputs): [(pattern, [faults])]} of the primitive fixture."""
    models, cur = {}, None
    lines = [l.split(";")[0].strip() for l in open(path)]
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.upper() == "$IDDQ_MODEL":
            name, ins, outs = lines[i + 1].split()[:3]
            cur = models.setdefault((name.lower(), int(ins)), [])
            length = int(ins) + int(outs)
            i += 3  # header, $DETECT
            while i < len(lines) and not lines[i].startswith("$"):
                if lines[i]:
                    flat = lines[i].replace(" ", "")
                    pattern = flat[:length].upper()
                    words = lines[i].split()
                    taken, k = 0, 0
                    while taken < length:
                        taken += len(words[k])
                        k += 1
                    cur.append((pattern, words[k:]))
                i += 1
        i += 1
    return models


def cls(v):
    return v if v in ("0", "1", "Z") else "X"


def main():
    cell_v, fixture, generated, stdout = sys.argv[1:5]
    ports, gates = parse_cell(open(cell_v).read())
    models = read_models(fixture)

    text = open(generated).read().replace("\\\n", "")
    lines = [l for l in text.split("\n") if l.strip()]
    assert lines[0] == "$IDDQ_MODEL", lines[0]
    header = lines[1].split()
    n_in, n_out = int(header[1]), int(header[2])
    names = header[3:]
    assert len(names) == n_in + n_out, header
    assert lines[2] == "$DETECT" and lines[-1] == "$IDDQ_END", (lines[2], lines[-1])
    got = []
    for line in lines[3:-1]:
        words = line.split()
        entries = set()
        for w in words[1:]:
            assert w.startswith("\\"), w
            entries.add(w[1:])
        got.append((words[0], entries))

    expected = []
    total = set()
    for k in range(2 ** n_in * 3 ** n_out):
        combo, rest = [], k
        for _ in range(n_out):
            combo.append("01Z"[rest % 3])
            rest //= 3
        for _ in range(n_in):
            combo.append("01"[rest % 2])
            rest //= 2
        combo = "".join(reversed(combo))
        values = dict(zip(names, combo))
        nets = evaluate(ports, gates, values)
        if any(nets[n] != values[n] for n in names[n_in:]):
            continue  # the cell cannot show this combination
        found = set()
        for kind, gname, out, ins in gates:
            state = "".join(cls(nets[i]) for i in ins) + cls(nets[out])
            for pattern, faults in models.get((kind, len(ins)), []):
                if all(p == "+" or p == s for p, s in zip(pattern, state)):
                    found |= {gname + "." + f for f in faults}
        if found:
            expected.append((combo, found))
            total |= found

    errors = []
    if got != expected:
        g, e = dict(got), dict(expected)
        for c in sorted(set(g) | set(e)):
            if g.get(c) != e.get(c):
                errors.append("%s: generated %s, expected %s" % (c, sorted(g.get(c, [])), sorted(e.get(c, []))))
        if not errors:
            errors.append("detect lines out of combination order")
    m = re.search(r"Total number of detectable IDDQ faults in \S+ = (\d+) \n", open(stdout).read())
    if not m or int(m.group(1)) != len(total):
        errors.append("total %s, expected %d" % (m.group(1) if m else "missing", len(total)))
    if errors:
        print("\n".join(errors))
        sys.exit(1)
    print("oracle: %d lines, %d faults" % (len(expected), len(total)))


if __name__ == "__main__":
    main()
