#!/usr/bin/env python3
"""Independent check of a WGL file written by the simulator.

usage: wgl_oracle.py <wgl file> <top> <vectors> <work dir> <period> <verilog>...

Reads the file with a reader written here from the WGL statements it
uses: the "# " banner line, "waveform <top>", the signal block (every port
of <top> with its direction), the timeplate blocks, the pattern list (the
ports in port order, quoted, " ," between them) and one
vector(+,<timeplate>):=[ tokens]; statement per vector, then "end" twice.
Every vector's tokens must be the applied inputs (0, 1, X) and Icarus's
outputs at the end of the cycle (0, 1, X for x, Z for z); Icarus runs
through chain_oracle.icarus (CK low at the cycle start, the vector's value
from 40% to 60%). Exit 0 when all agrees."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "programs", "kyp_vozo", "tests"))
import chain_oracle  # noqa: E402


def fail(msg):
    print("WGL:", msg)
    sys.exit(1)


def main():
    path, top, vec_path, work, period = sys.argv[1:6]
    verilog = sys.argv[6:]
    text = open(path).read()
    if not text.startswith("# "):
        fail("banner")
    body = text[text.index("\n") + 1:]
    m = re.match(r"\nwaveform (\S+)\n\nsignal\n((?:  \"[^\"]+\" : (?:input|output|bidir);\n)*)end\n", body)
    if not m or m.group(1) != top:
        fail("waveform/signal block: " + repr(body[:200]))
    signals = dict(re.findall(r"  \"([^\"]+)\" : (\w+);", m.group(2)))
    pos = m.end()
    tps = set()
    while True:
        t = re.compile(r"\ntimeplate  (\S+)  period +\S+\n(?:  \"[^\"]+\" := +(?:input|output|bidir) \[[^\]]*\];(?:  # \S+)?\n)*end\n").match(body, pos)
        if not t:
            break
        tps.add(t.group(1))
        pos = t.end()
    p = re.compile(r"\npattern ALL_PATTERN \(\n((?:  \"[^\"]+\" ,\n)*  \"[^\"]+\") \)\n\n").match(body, pos)
    if not p:
        fail("pattern list: " + repr(body[pos:pos + 200]))
    columns = re.findall(r"\"([^\"]+)\"", p.group(1))
    pos = p.end()
    end = "\nend\n\nend\n"
    if not body.endswith(end):
        fail("closing lines")
    stmts = body[pos:len(body) - len(end)].splitlines()
    vectors = []
    for s in stmts:
        v = re.fullmatch(r"vector\(\+,(\S+)\):=\[((?: \S)*)\];", s)
        if not v or v.group(1) not in tps:
            fail(f"statement {s!r}")
        vectors.append(v.group(2).split())
    src = re.sub(r"//[^\n]*", "", "".join(open(f).read() for f in verilog))
    mm = re.search(r"module\s+" + re.escape(top) + r"\s*\(([^)]*)\)", src)
    order = [x.strip() for x in mm.group(1).split(",") if x.strip()]
    inputs, outputs = chain_oracle.ports(verilog, top)
    if columns != order:
        fail(f"pattern columns {columns[:5]}... differ from the ports {order[:5]}...")
    for x in order:
        if signals.get(x) != ("input" if x in inputs else "output"):
            fail(f"signal {x} declared {signals.get(x)}")
    applied = [l.strip() for l in open(vec_path) if l.strip()]
    if len(applied) != len(vectors):
        fail(f"{len(vectors)} vector statements, {len(applied)} vectors applied")
    expected = chain_oracle.icarus(verilog, top, inputs, outputs, applied, int(period), work)
    bad = 0
    for k, (v, w, o) in enumerate(zip(applied, vectors, expected)):
        ins = dict(zip(inputs, v))
        outs = dict(zip(outputs, o))
        want = [ins[x].upper() if x in ins else {"0": "0", "1": "1", "x": "X", "z": "Z"}[outs[x]] for x in order]
        if w != want:
            bad += 1
            if bad < 5:
                print(f"vector {k + 1}: WGL {''.join(w)} Icarus {''.join(want)}")
    print(f"{len(vectors)} vectors, {len(order)} pins, {bad} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
