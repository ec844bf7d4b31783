#!/usr/bin/env python3
"""Turns a vector output file (the reformatted out.vec) into an Icarus
Verilog testbench for the circuit it was written for.

usage: serial_scan_tb.py OUT_VEC TOP CLOCK STYLE PERIOD_NS WATCH... > tb.v

The file's header names the columns vertically ("-- " lines); each
following line holds one state letter per column and is one vector of
PERIOD_NS. Every column is applied at the start of its period, except the
clock: STYLE "sample" applies it like the others, "rz" pulses it to the
vector's value from 20 ns to 80 ns (0 otherwise), "rz_forced" pulses it to 1
from 20 ns to 80 ns in every period whatever the vector says. Near the end
of each period the testbench prints "ROW <vector> <WATCH values>" (WATCH:
hierarchical names of the flip-flop outputs, e.g. q[0]).
"""
import sys


def main():
    path, top, clock, style, period = sys.argv[1:6]
    watch = sys.argv[6:]
    period = int(period)
    header, rows = [], []
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith("-- "):
            header.append(line[3:])
        elif line.strip():
            rows.append(line.strip())
    width = len(rows[0])
    names = []
    for c in range(width):
        name = "".join(h[c] for h in header if c < len(h)).rstrip(".")
        names.append(name)
    buses, scalars = {}, []
    for n in names:
        if "[" in n:
            base, idx = n[:-1].split("[")
            buses.setdefault(base, []).append(int(idx))
        else:
            scalars.append(n)
    out = ["`timescale 1ns/1ps",
           "module kyp_dff1 (Q, D, CK, S, R);",
           "  output Q; input D, CK, S, R; reg Q;",
           "  always @(posedge CK) Q <= D;",
           "endmodule",
           "module tb;"]
    for n in scalars:
        out.append("  reg %s;" % n)
    for b, idx in buses.items():
        out.append("  reg [%d:%d] %s;" % (max(idx), min(idx), b))
    # The inputs by name; the outputs are left open (watched inside).
    ports = scalars + list(buses)
    out.append("  %s dut (%s);" % (top, ", ".join(".%s(%s)" % (p, p) for p in ports)))
    out.append("  initial begin")
    if style == "rz_forced":
        out.append("    %s = 0;" % clock)
    for r, row in enumerate(rows, 1):
        vals = {}
        for n, ch in zip(names, row):
            vals[n] = {"0": "1'b0", "1": "1'b1", "Z": "1'bz"}.get(ch, "1'bx")
        for n, v in vals.items():
            if n == clock and style != "sample":
                continue
            if row[names.index(n)] == ".":
                continue
            out.append("    %s = %s;" % (n, v))
        if style == "sample":
            out.append("    #%d;" % (period - 10))
        else:
            level = "1'b1" if style == "rz_forced" else vals[clock]
            out.append("    #20 %s = %s; #60 %s = 1'b0; #%d;" % (clock, level, clock, period - 90))
        out.append('    $display("ROW %d %s", %s);' % (r, "%b" * len(watch), ", ".join("dut." + w for w in watch)))
        out.append("    #10;")
    out.append("    $finish;")
    out.append("  end")
    out.append("endmodule")
    print("\n".join(out))


main()
