#!/usr/bin/env python3
"""Replays a full-scan vector file (.tvc) of kyp_atg in Icarus Verilog and
checks every expected scan-out value the file holds.

The netlist is simulated as the vector file describes the test: each plain
line drives the inputs of its columns (the clock first, the others a step
later, so that a clock edge captures the data of the previous vector), and
each SCAN_IN line first reads the state of every scan cell (the unload)
and then loads the cell values (a parallel load, as the scan chains would
leave them). From the second SCAN_IN line on, each cell whose expected
value is 0 or 1 must hold that value at the unload; X expects nothing.

The storage primitive kyp_dff1 (Q, D, CK, SET, CLR; set and clear active
low) is modelled here in behavioural Verilog; the netlist files must hold
every other module.

usage: atg_scan_replay_oracle.py --top T --scn M.scn --tvc M.tvc
                                 [--clock CK] verilog...
Prints "scan-out ok: N values at K unloads" and exits 0, or lists the
mismatches and exits 1."""
import argparse
import os
import subprocess
import sys
import tempfile

DFF_MODEL = """module kyp_dff1 (Q, D, CK, S, R);
  output Q; input D, CK, S, R; reg Q;
  always @(posedge CK) if (S === 1'b1 && R === 1'b1) Q <= D;
  always @(S or R) if (R === 1'b0) Q = 1'b0; else if (S === 1'b0) Q = 1'b1;
endmodule
"""


def columns(lines):
    """Input names of the vector file: its header spells each name down
    one column, padded with points."""
    head = []
    for line in lines:
        if not line.startswith("-- "):
            break
        head.append(line[3:])
    width = max(len(h) for h in head)
    names = []
    for c in range(width):
        name = "".join(h[c] if c < len(h) else "." for h in head)
        names.append(name.rstrip("."))
    return names, len(head)


def value(ch):
    return {"0": "1'b0", "1": "1'b1", "X": "1'bx", "Z": "1'bz"}[ch.upper()]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--top", required=True)
    ap.add_argument("--scn", required=True)
    ap.add_argument("--tvc", required=True)
    ap.add_argument("--clock", default="CK")
    ap.add_argument("verilog", nargs="+")
    a = ap.parse_args()

    cells = [l.split()[1] for l in open(a.scn) if l.startswith("SCN ")]
    lines = open(a.tvc).read().split("\n")
    names, skip = columns(lines)
    body = [l for l in lines[skip:] if l.strip() and not l.startswith("--")]

    tb = ["`timescale 1ns/1ns", "module tb;"]
    tb += ["  reg %s;" % n for n in names]
    tb.append("  %s dut (%s);" % (a.top, ", ".join(".%s(%s)" % (n, n) for n in names)))
    tb.append("  initial begin")
    expected = []  # per unload: the expected string
    vector = 0
    for l in body:
        vector += 1
        words = l.split()
        if words[0] == "SCAN_IN":
            load, want = words[1], words[2]
            assert len(load) == len(cells) and len(want) == len(cells), l
            tb.append("    #1 $display(\"U %s\", %s);" % ("%b" * len(cells),
                                                      ", ".join("dut.%s.Q" % c for c in cells)))
            if vector > 1:
                expected.append((vector, want))
            else:
                expected.append((vector, "X" * len(cells)))
            tb += ["    dut.%s.Q = %s;" % (c, value(v)) for c, v in zip(cells, load)]
            tb.append("    #9;")
        else:
            bits = words[0]
            assert len(bits) == len(names), l
            pairs = list(zip(names, bits))
            tb += ["    %s = %s;" % (n, value(v)) for n, v in pairs if n == a.clock]
            tb.append("    #1;")
            tb += ["    %s = %s;" % (n, value(v)) for n, v in pairs if n != a.clock]
            tb.append("    #9;")
    tb += ["    $finish;", "  end", "endmodule"]

    with tempfile.TemporaryDirectory() as work:
        tbv = os.path.join(work, "tb.v")
        open(tbv, "w").write("\n".join(tb) + "\n" + DFF_MODEL)
        out = os.path.join(work, "tb.vvp")
        r = subprocess.run(["iverilog", "-o", out, tbv] + a.verilog, capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit("iverilog failed:\n" + r.stdout + r.stderr)
        r = subprocess.run(["vvp", "-n", out], capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit("vvp failed:\n" + r.stdout + r.stderr)
    got = [l[2:] for l in r.stdout.split("\n") if l.startswith("U ")]
    assert len(got) == len(expected), (len(got), len(expected))
    checked, bad = 0, []
    for (vec, want), have in zip(expected, got):
        for c, w, h in zip(cells, want, have):
            if w.upper() in "01":
                checked += 1
                if h != w:
                    bad.append("vector %d cell %s: expected %s, Icarus %s" % (vec, c, w, h))
    if bad:
        print("\n".join(bad[:40]))
        print("%d of %d scan-out values differ" % (len(bad), checked))
        sys.exit(1)
    if checked == 0:
        sys.exit("no scan-out value to check")
    print("scan-out ok: %d values at %d unloads" % (checked, len(expected) - 1))


if __name__ == "__main__":
    main()
