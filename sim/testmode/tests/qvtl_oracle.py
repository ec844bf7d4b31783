#!/usr/bin/env python3
"""Independent check of a QVTL tester program written by the simulator.

usage: qvtl_oracle.py <qvtl file> <top> <vectors> <work dir> <period> <verilog>...

Reads the QVTL file with a reader written here from the language's
statements: the REM, TITLE and FUNCTEST lines, the pin groups INPUT(n),
OUTPUT(n) and BIDIRECT(n,m), TIMING/CYCLE/TIMESET ... ENDTIM, the ASSIGN
list (upper-case names, ":" after every 70th name, "," otherwise), TESTPATT
and ENABLE, then one vector per ";" (lines of at most 70 letters) and the
closing ENDTEST, ENDFUNC, END. Every port of module <top> must be assigned
in port order and belong to exactly one group. Each vector's letters must
be the applied inputs (0/1, "." for X; the clock CK as P for 1 and 0 for 0, a
return-to-zero pulse) and Icarus's outputs at the end of the cycle
(H, L, X for x, Z for z). Icarus runs through chain_oracle.icarus (CK low
at the cycle start, the vector's value from 40% to 60%). Exit 0 when all
agrees."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "programs", "kyp_vozo", "tests"))
import chain_oracle  # noqa: E402


def fail(msg):
    print("QVTL:", msg)
    sys.exit(1)


def main():
    path, top, vec_path, work, period = sys.argv[1:6]
    verilog = sys.argv[6:]
    text = open(path).read()
    lines = text.split("\n")
    if not re.match(r"^REM KYP .{24} ;$", lines[0]):
        fail(f"first line {lines[0]!r}")
    body = "\n".join(lines[1:])
    m = re.match(r"\nTITLE (\S+);\n\nFUNCTEST FC1;\n", body)
    if not m or m.group(1) != top:
        fail("TITLE/FUNCTEST")
    pos = m.end()
    groups = {}
    gre = re.compile(r"\n(INPUT|OUTPUT)\((\d+)\)\n((?:  \S+,\n)*  \S+;\n)|\nBIDIRECT\((\d+),(\d+)\)\n((?:  \S+,\n)*  \S+;\n)")
    while True:
        g = gre.match(body, pos)
        if not g:
            break
        kind = g.group(1) or "BIDIRECT"
        names = [n.strip().rstrip(",;") for n in (g.group(3) or g.group(6)).split("\n") if n.strip()]
        for n in names:
            if n in groups:
                fail(f"pin {n} in two groups")
            groups[n] = (kind, g.group(2) or g.group(4))
        pos = g.end()
    t = re.compile(r"\nTIMING TS1;\nCYCLE +(\d+);\n((?:TIMESET\(\d+\) +(?:DT|PP|NP|STB), +\d+(?:, +\d+)?;\n)*)ENDTIM;\n").match(body, pos)
    if not t:
        fail("TIMING block: " + repr(body[pos:pos + 200]))
    cycle = int(t.group(1))
    timesets = {}
    for l in t.group(2).splitlines():
        tm = re.match(r"TIMESET\((\d+)\) +(DT|PP|NP|STB), +(\d+)(?:, +(\d+))?;", l)
        timesets[tm.group(1)] = (tm.group(2), int(tm.group(3)), int(tm.group(4) or 0))
    pos = t.end()
    a = re.compile(r"\nASSIGN\n((?:  \S+[,:]\n)*  \S+;\n)").match(body, pos)
    if not a:
        fail("ASSIGN")
    assign, seps = [], []
    for l in a.group(1).splitlines():
        assign.append(l[2:-1])
        seps.append(l[-1])
    for k, s in enumerate(seps[:-1]):
        want = ":" if (k + 1) % 70 == 0 else ","
        if s != want:
            fail(f"ASSIGN separator {s!r} after name {k + 1}")
    pos = a.end()
    e = re.compile(r"\nTESTPATT TP1;\n\nENABLE   TS1;\n").match(body, pos)
    if not e:
        fail("TESTPATT/ENABLE")
    pos = e.end()
    end = "\nENDTEST;\n\nENDFUNC;\n\nEND;\n"
    if not body.endswith(end):
        fail("closing lines")
    rest = body[pos:len(body) - len(end)]
    # Optional CONST and MASK blocks, then an empty line, then the vectors.
    rest = re.sub(r"^\nCONST\n(?:  \S+=[01][,;]\n)+", "", rest)
    rest = re.sub(r"^\nMASK\n(?:  \S+[,;]\n)+", "", rest)
    if not rest.startswith("\n"):
        fail("no empty line before the vectors")
    vec_text = rest[1:]
    vectors_q = []
    for chunk in vec_text.split(";\n")[:-1] if vec_text else []:
        parts = chunk.split("\n")
        if any(len(p) > 70 for p in parts) or any(len(p) != 70 for p in parts[:-1]):
            fail(f"vector line lengths {[len(p) for p in parts]}")
        vectors_q.append("".join(parts))
    if vec_text and not vec_text.endswith(";\n"):
        fail("vector text does not end with ';'")

    inputs, outputs = chain_oracle.ports(verilog, top)
    src = re.sub(r"//[^\n]*", "", "".join(open(v).read() for v in verilog))
    mm = re.search(r"module\s+" + re.escape(top) + r"\s*\(([^)]*)\)", src)
    order = [p.strip() for p in mm.group(1).split(",") if p.strip()]
    if assign != [p.upper() for p in order]:
        fail(f"ASSIGN order {assign[:5]}... differs from the ports {order[:5]}...")
    for p in order:
        if p not in groups:
            fail(f"port {p} in no group")
        kind, ts = groups[p]
        want = "INPUT" if p in inputs else "OUTPUT"
        if kind != want:
            fail(f"port {p} in a {kind} group")
        if ts != "0" and ts not in timesets:
            fail(f"timeset {ts} of {p} not declared")
        tkind = timesets.get(ts, ("DT", 0, 0))[0]
        if p == "CK" and tkind != "PP":
            fail(f"clock timeset {timesets.get(ts)}")
        if p != "CK" and p in inputs and tkind != "DT":
            fail(f"input {p} timeset {tkind}")
        if p in outputs and tkind != "STB":
            fail(f"output {p} timeset {tkind}")
    print(f"cycle {cycle}")
    applied = [l.strip() for l in open(vec_path) if l.strip()]
    if len(applied) != len(vectors_q):
        fail(f"{len(vectors_q)} vectors written, {len(applied)} applied")
    expected = chain_oracle.icarus(verilog, top, inputs, outputs, applied, int(period), work)
    bad = 0
    for k, (v, q, o) in enumerate(zip(applied, vectors_q, expected)):
        ins = dict(zip(inputs, v))
        outs = dict(zip(outputs, o))
        want = ""
        for p in order:
            if p in ins:
                # An unknown input is written as "." (no change).
                want += "." if ins[p] in "xX" else ("P" if ins[p] == "1" else "0") if p == "CK" else ins[p]
            else:
                want += {"0": "L", "1": "H", "x": "X", "z": "Z"}[outs[p]]
        if q != want:
            bad += 1
            if bad < 5:
                print(f"vector {k + 1}: QVTL {q} Icarus {want}")
    print(f"{len(vectors_q)} vectors, {len(order)} pins, {bad} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
