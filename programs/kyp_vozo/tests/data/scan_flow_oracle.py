#!/usr/bin/env python3
"""Checks the stitched netlist of the scan flow (scripts/dft_flow.sh) with
Icarus Verilog, independently of the suite's simulator:
  1. functional mode: the original ISCAS-89 netlist (its own behavioural
     dff) and the stitched one (the shipped cells of scan_cells.v, the
     suite's flip-flop modelled from its rules) simulated with the same
     random inputs, TestEnable at 0 and random data at ScanIn0, give the
     same outputs at every clock; and Yosys/ABC prove the two sequentially
     equivalent with TestEnable and ScanIn0 at 0 (dsec);
  2. shift: with TestEnable at 1 a random pattern as long as the chain is
     shifted in over L clocks, and L more clocks bring it out at ScanOut0
     in the same order; L is the number of SCN_CHAIN_EL lines of the scan
     output file.
Flip-flops start at 0 on both sides.

usage: scan_flow_oracle.py <original.v> <flow folder> [cycles [noproof]]"""
import os
import random
import re
import subprocess
import sys

# The suite's flip-flop (Q, D, CK, SET, CLR), set and clear active low:
# rising clock takes D, SET low gives 1, CLR low gives 0.
KYP_DFF1 = """module kyp_dff1 (Q, D, CK, SET, CLR);
  output Q; input D, CK, SET, CLR; reg Q;
  initial Q = 0;
  always @(posedge CK or negedge SET or negedge CLR)
    if (!CLR) Q <= 0; else if (!SET) Q <= 1; else Q <= D;
endmodule
"""
DFF = ("module dff (CK,Q,D);\ninput CK,D;\noutput Q;\nreg Q;\ninitial Q = 0;\n"
       "always @ (posedge CK)\n  Q <= D;\nendmodule\n")


def ports(text, top):
    m = re.search(r"module\s+%s\s*\(([^)]*)\)\s*;" % re.escape(top), text)
    names = [p.strip() for p in m.group(1).split(",") if p.strip()]
    body = text[m.end():text.find("endmodule", m.end())]
    inputs = set()
    for d in re.finditer(r"\binput\b([^;]*);", body):
        inputs |= {p.strip() for p in d.group(1).split(",")}
    return [p for p in names if p in inputs], [p for p in names if p not in inputs]


def simulate(work, files, bench):
    tb = os.path.join(work, "tb.v")
    open(tb, "w").write(bench)
    exe = os.path.join(work, "tb.vvp")
    r = subprocess.run(["iverilog", "-o", exe, tb] + files, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("FAILED: iverilog\n" + r.stdout + r.stderr)
    r = subprocess.run(["vvp", "-n", exe], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("FAILED: vvp\n" + r.stdout + r.stderr)
    return [l.split()[1] for l in r.stdout.splitlines() if l.startswith("OUT ")]


def bench(top, inputs, outputs, rows):
    """A testbench applying each row (input name -> bit) before a rising
    clock on CK and printing the outputs after it."""
    data = [i for i in inputs if i != "CK"]
    lines = ["`timescale 1ns/1ns", "module tb;"]
    lines += ["  reg %s;" % ", ".join(inputs)]
    lines += ["  wire %s;" % ", ".join(outputs)]
    lines += ["  %s dut (%s);" % (top, ", ".join(".%s(%s)" % (p, p) for p in inputs + outputs))]
    lines += ["  initial begin", "    CK = 0;"]
    for row in rows:
        lines += ["    %s" % " ".join("%s = %d;" % (i, row[i]) for i in data)]
        lines += ["    #5 CK = 1; #1 $display(\"OUT %s\", %s); #4 CK = 0;" % ("%b" * len(outputs), ", ".join(outputs))]
    lines += ["    $finish;", "  end", "endmodule", ""]
    return "\n".join(lines)


def main():
    original, flow = sys.argv[1], sys.argv[2]
    cycles = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    no_proof = "noproof" in sys.argv[4:]
    top = os.path.basename(original)[:-2]
    work = os.path.join(flow, "oracle")
    os.makedirs(work, exist_ok=True)
    text = re.sub(r"module dff\b.*?endmodule\n", "", open(original).read(), flags=re.S)
    orig = os.path.join(work, "orig.v")
    open(orig, "w").write(DFF + text)
    prim = os.path.join(work, "kyp_dff1.v")
    open(prim, "w").write(KYP_DFF1)
    stitched = [os.path.join(flow, "stitched", top + ".v"), os.path.join(flow, "stitched", "kyp_repairs.ver"),
                os.path.join(flow, "scan_cells.v"), prim]
    s_text = open(stitched[0]).read()
    ins, outs = ports(DFF + text, top)
    s_ins, s_outs = ports(s_text, top + "_stitched")
    for p in ("TestEnable", "ScanIn0", "ScanOut0"):
        if p not in s_ins + s_outs:
            sys.exit("FAILED: the stitched top has no port %s" % p)
    if sorted(set(s_ins) - {"TestEnable", "ScanIn0"}) != sorted(ins) or \
            sorted(set(s_outs) - {"ScanOut0"}) != sorted(outs):
        sys.exit("FAILED: the stitched top's ports are not the original's plus the scan ports")

    prng = random.Random(1423)
    rows = []
    for _ in range(cycles):
        row = {i: prng.randint(0, 1) for i in ins}
        rows.append(row)
    a = simulate(work, [orig], bench(top, ins, outs, rows))
    s_rows = [dict(r, TestEnable=0, ScanIn0=prng.randint(0, 1)) for r in rows]
    s_outs_func = [o for o in s_outs if o != "ScanOut0"]
    b = simulate(work, stitched, bench(top + "_stitched", s_ins, s_outs_func, s_rows))
    # The testbench lists the outputs in port order on each side.
    order = [s_outs_func.index(o) for o in outs]
    b = ["".join(line[k] for k in order) for line in b]
    if len(a) != cycles or a != b:
        first = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
        sys.exit("FAILED: functional mode differs from the original at clock %d" % (first + 1))

    # Functional mode proven: Yosys/ABC sequential equivalence (dsec) of the
    # original and the stitched netlist with TestEnable and ScanIn0 held at 0.
    if not no_proof:
        wrap = ["module wrap (%s);" % ", ".join(ins + outs), "  input %s;" % ", ".join(ins),
                "  output %s;" % ", ".join(outs),
                "  %s_stitched dut (%s);" % (top, ", ".join([".%s(%s)" % (p, p) for p in ins + outs] +
                                                            [".TestEnable(1'b0)", ".ScanIn0(1'b0)", ".ScanOut0()"])),
                "endmodule", ""]
        open(os.path.join(work, "wrap.v"), "w").write("\n".join(wrap))
        steps = "proc; flatten; async2sync; dffunmap; techmap; opt_clean"
        for files, t, blif in (([orig], top, "a.blif"), ([os.path.join(work, "wrap.v")] + stitched, "wrap", "b.blif")):
            r = subprocess.run(["yosys", "-q", "-p", "read_verilog %s; hierarchy -top %s; %s; write_blif %s" % (
                " ".join(files), t, steps, os.path.join(work, blif))], capture_output=True, text=True)
            if r.returncode != 0:
                sys.exit("FAILED: yosys\n" + r.stdout[-2000:] + r.stderr[-2000:])
        r = subprocess.run(["yosys-abc", "-c", "dsec %s %s" % (os.path.join(work, "a.blif"), os.path.join(work, "b.blif"))],
                           capture_output=True, text=True)
        if "Networks are equivalent" not in r.stdout:
            sys.exit("FAILED: not equivalent in functional mode\n" + r.stdout[-2000:])

    sout = open(os.path.join(flow, "stitched", top + "_stitched.sout")).read()
    length = len(re.findall(r"^SCN_CHAIN_EL chain0 ", sout, re.M))
    if length == 0:
        sys.exit("FAILED: no chain elements in the scan output file")
    pattern = [prng.randint(0, 1) for _ in range(length)]
    shift = [dict({i: prng.randint(0, 1) for i in ins}, TestEnable=1, ScanIn0=bit) for bit in pattern]
    shift += [dict({i: prng.randint(0, 1) for i in ins}, TestEnable=1, ScanIn0=0) for _ in range(length)]
    # ScanOut0 printed before each clock is the last cell's state.
    out = simulate(work, stitched, bench(top + "_stitched", s_ins, ["ScanOut0"], shift))
    # After clock k (from 1) the last cell holds the bit shifted in at clock
    # k - length + 1; the pattern comes out after clocks length .. 2*length-1.
    seen = [int(v) for v in out[length - 1:2 * length - 1]]
    if seen != pattern:
        sys.exit("FAILED: the pattern shifted through the %d-cell chain does not come out at ScanOut0" % length)
    print("ok functional %d clocks%s, chain of %d cells shifts" % (cycles, "" if no_proof else " and proven", length))


if __name__ == "__main__":
    main()
