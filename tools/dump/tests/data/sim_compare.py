#!/usr/bin/env python3
"""Simulates two Verilog descriptions of one module with Icarus Verilog over
the same seeded random input sequence and compares their outputs.

Usage: sim_compare.py WORKDIR SOURCE.v PRINTED.v TOP SEED STEPS

Net delays are dropped from the printed file (Icarus has none). The ports
are taken from the printed file's "input"/"output" declarations.
Each step changes one input (so no two input edges coincide), waits long
enough for every delay to settle and prints the outputs. Exits 0 and prints
"same outputs over N steps" when both runs print the same lines.
"""
import os
import random
import re
import subprocess
import sys


def ports(text, top):
    text = text[text.index("module " + top):]
    ins = re.findall(r"^\s*input\s+(\S+)\s*;", text, flags=re.M)
    outs = re.findall(r"^\s*output\s+(\S+)\s*;", text, flags=re.M)
    return ins, outs


def bench(top, ins, outs, seed, steps):
    rnd = random.Random(seed)
    lines = ["module tb;"]
    lines += ["  reg %s;" % i for i in ins]
    lines += ["  wire %s;" % o for o in outs]
    lines.append("  %s dut (%s);" % (top, ", ".join(".%s(%s)" % (p, p) for p in ins + outs)))
    lines.append("  initial begin")
    for i in ins:
        lines.append("    %s = 1'b%d;" % (i, rnd.randint(0, 1)))
    lines.append("    #1000;")
    fmt = " ".join("%b" for _ in outs)
    for _ in range(steps):
        i = rnd.choice(ins)
        lines.append("    %s = 1'b%d; #1000 $display(\"%s\", %s);" % (i, rnd.randint(0, 1), fmt, ", ".join(outs)))
    lines.append("    $finish;")
    lines.append("  end")
    lines.append("endmodule")
    return "\n".join(lines) + "\n"


def simulate(workdir, tb, design, tag):
    exe = os.path.join(workdir, "sim_%s.vvp" % tag)
    r = subprocess.run(["iverilog", "-o", exe, tb, design], capture_output=True, text=True)
    if r.returncode != 0:
        print("iverilog failed on %s:\n%s" % (design, r.stderr))
        sys.exit(1)
    r = subprocess.run(["vvp", "-n", exe], capture_output=True, text=True)
    if r.returncode != 0:
        print("vvp failed:\n%s" % r.stderr)
        sys.exit(1)
    return [l for l in r.stdout.splitlines() if not l.startswith("VCD") and "$finish" not in l]


def without_net_delays(text):
    """Icarus Verilog has no net delays: the delays of folded wired gates
    are dropped from the net declarations (the tests' wired gates have none)."""
    return re.sub(r"^((?:wire|wand|wor|tri0|tri1|trireg \(\w+\))\s+)#\([^)]*\)", r"\1", text, flags=re.M)


def main():
    workdir, source, printed, top, seed, steps = sys.argv[1:7]
    text = open(printed).read()
    ins, outs = ports(text, top)
    printed = os.path.join(workdir, "sim_printed.v")
    with open(printed, "w") as f:
        f.write(without_net_delays(text))
    tb = os.path.join(workdir, "sim_tb.v")
    with open(tb, "w") as f:
        f.write(bench(top, ins, outs, int(seed), int(steps)))
    a = simulate(workdir, tb, source, "a")
    b = simulate(workdir, tb, printed, "b")
    if a != b or len(a) != int(steps):
        for k, (x, y) in enumerate(zip(a, b)):
            if x != y:
                print("step %d: %s / %s" % (k, x, y))
                break
        print("outputs differ (%d / %d lines)" % (len(a), len(b)))
        sys.exit(1)
    print("same outputs over %d steps" % len(a))


if __name__ == "__main__":
    main()
