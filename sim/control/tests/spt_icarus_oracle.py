#!/usr/bin/env python3
"""Checks a logic simulator print file against Icarus Verilog.

usage: spt_icarus_oracle.py <verilog> <top> <vectors> <print file> <work dir> [net=0|1 ...]
       spt_icarus_oracle.py gen <verilog> <top> <count> <seed> <vectors>

The print file is read from its own header: the column names are written
vertically above the columns (18-character prefix), the inputs come first in
port order, then one blank column, then the outputs. The vectors file holds
one line per vector, one character (0, 1, x) per input in that order, one
vector per 100 time units. The same vectors drive an Icarus testbench of the
top module; its outputs are sampled at the end of every period. Every
vector's line must show the applied inputs and the outputs Icarus computes
(X where Icarus gives x or z). Each net=value after the work directory is
forced to that value inside the top module from time 0 (the simulator's
"freeze"). Exit status 0 when all match."""
import os
import re
import subprocess
import sys


def read_print_file(path):
    lines = open(path).read().split("\n")
    rows, data, in_header = [], [], True
    for line in lines:
        if in_header:
            if line.startswith("-- Vec#"):
                in_header = False
            elif line.startswith("--") and len(line) > 18:
                rows.append(line[18:])
            continue
        m = re.match(r"^\s*(\d+)\s+(\d+) (.*)$", line)
        if m:
            data.append((int(m.group(1)), m.group(3)))
    width = max(len(r) for r in rows)
    names = []
    for c in range(width):
        name = "".join(r[c] if c < len(r) else " " for r in rows)
        names.append(name.replace(".", "").strip())
    return names, data


def top_inputs(verilog, top):
    """The input names of the top module, in declaration order."""
    src = re.sub(r"//[^\n]*", "", open(verilog).read())
    body = re.search(r"module\s+" + re.escape(top) + r"\b(.*?)endmodule", src, re.S).group(1)
    names = []
    for decl in re.findall(r"\binput\b([^;]*);", body):
        names += [n.strip() for n in decl.split(",") if n.strip()]
    return names


def generate(verilog, top, count, seed, path):
    """Random vectors (about one X in twenty), fixed seed; a clock input CK
    alternates 0 and 1 so that every second vector clocks the flip-flops."""
    import random
    rng = random.Random(int(seed))
    names = top_inputs(verilog, top)
    with open(path, "w") as f:
        for i in range(int(count)):
            f.write("".join(str(i % 2) if n == "CK" else rng.choice("0101010101010101010x") for n in names) + "\n")
    return 0


def main():
    if sys.argv[1] == "gen":
        return generate(*sys.argv[2:7])
    verilog, top, vectors_path, spt, work = sys.argv[1:6]
    forces = [a.split("=") for a in sys.argv[6:]]
    names, data = read_print_file(spt)
    gap = names.index("")
    inputs, outputs = names[:gap], names[gap + 1:]
    if sorted(inputs) != sorted(top_inputs(verilog, top)):
        print(f"input columns {inputs} differ from the module's inputs")
        return 1
    vectors = [v.strip() for v in open(vectors_path) if v.strip()]
    tb = os.path.join(work, "tb.v")
    with open(tb, "w") as f:
        f.write("module tb;\n")
        f.write("".join(f"  reg r_{n};\n" for n in inputs))
        f.write("".join(f"  wire w_{n};\n" for n in outputs))
        conns = [f".{n}(r_{n})" for n in inputs] + [f".{n}(w_{n})" for n in outputs]
        f.write(f"  {top} dut({', '.join(conns)});\n  initial begin\n")
        f.write("".join(f"    force dut.{n} = 1'b{v};\n" for n, v in forces))
        for v in vectors:
            for n, ch in zip(inputs, v):
                f.write(f"    r_{n} = 1'b{ch};\n")
            f.write("    #99;\n    $display(\"V %b\", {" + ", ".join(f"w_{n}" for n in outputs) + "});\n    #1;\n")
        f.write("  end\nendmodule\n")
    exe = os.path.join(work, "tb.vvp")
    subprocess.run(["iverilog", "-o", exe, tb, verilog], check=True)
    out = subprocess.run(["vvp", "-n", exe], check=True, capture_output=True, text=True).stdout
    expected = [l[2:] for l in out.splitlines() if l.startswith("V ")]
    bad = 0
    if len(data) != len(vectors) or len(expected) != len(vectors):
        print(f"lines: print file {len(data)}, vectors {len(vectors)}, icarus {len(expected)}")
        return 1
    for i, ((number, cols), v, exp) in enumerate(zip(data, vectors, expected)):
        got_in = cols[:len(inputs)].upper()
        got_out = cols[gap + 1:gap + 1 + len(outputs)]
        want_out = "".join("X" if c in "xz" else c for c in exp)
        if number != i + 1 or got_in != v.upper() or got_out != want_out:
            bad += 1
            if bad <= 5:
                print(f"vector {i + 1}: line {number} inputs {got_in} want {v.upper()}; outputs {got_out} want {want_out}")
    print(f"{len(vectors)} vectors, {len(outputs)} outputs, {bad} mismatching lines")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
