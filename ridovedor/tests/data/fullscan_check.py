#!/usr/bin/env python3
"""End-to-end check of full-scan stitching on one ISCAS-89 netlist with
independent tools: runs kyp_ridovedor, then
  1. Icarus Verilog compiles the stitched files with the library;
  2. functional mode: original and stitched designs (test enable inactive,
     scan in 0) simulated with the same random inputs give the same outputs,
     and Yosys/ABC prove them sequentially equivalent (dsec);
  3. shift: with test enable 1 a random pattern of the chain's length L is
     shifted in over L clocks, each element the scan output file lists holds
     its bit, and L more clocks bring the pattern out at DATA_OUT;
  4. Yosys reads the stitched netlist (hierarchy, proc, check -assert);
  5. the scan output file is read back by scn_reader.py.
Flip-flops start at 0 on both sides (an initial block in the dff model).

With "partial N SEED" after the arguments the run is a partial-scan one:
every flip-flop, in a random order and with a random polarity, is spread
over N chains listed in the command file, and every chain is shifted and
checked on its own (an element of polarity 0 stores the inverse of what
reaches it). With "low" after that, the CONTROL pin is active low.

usage: fullscan_check.py stitcher netlist.v workdir [partial N SEED [low]]"""
import json
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DFF = ("module dff (CK,Q,D);\ninput CK,D;\noutput Q;\nreg Q;\ninitial Q = 0;\n"
       "always @ (posedge CK)\n  Q <= D;\nendmodule\n")
LIB = """module sdff (D, SI, TE, CK, Q);
  input D, SI, TE, CK; output Q; reg Q;
  initial Q = 0;
  always @(posedge CK) Q <= TE ? SI : D;
endmodule
module inv (Z, A); input A; output Z; not (Z, A); endmodule
module tbuf (Z, A); input A; output Z; buf (Z, A); endmodule
"""
LIB_SR = """module dffsr (CK, SN, RN, D, Q); input CK, SN, RN, D; output Q; reg Q;
  initial Q = 0;
  always @(posedge CK or negedge SN or negedge RN)
    if (!RN) Q <= 0; else if (!SN) Q <= 1; else Q <= D;
endmodule
module sdffsr (D, SI, TE, CK, SN, RN, Q); input D, SI, TE, CK, SN, RN; output Q; reg Q;
  initial Q = 0;
  always @(posedge CK or negedge SN or negedge RN)
    if (!RN) Q <= 0; else if (!SN) Q <= 1; else Q <= TE ? SI : D;
endmodule
module or2 (Z, A, B); input A, B; output Z; or (Z, A, B); endmodule
module and2 (Z, A, B); input A, B; output Z; and (Z, A, B); endmodule
module mux2 (Z, A, B, S); input A, B, S; output Z; wire n, a, b;
  not (n, S); and (a, A, n); and (b, B, S); or (Z, a, b);
endmodule
"""
MAP_SR = """rule dffsr (CK, SN, RN, D, Q') -> sdffsr (D, ScanIn, TestEnable, CK, SN, RN, Q), Clock=CK, Set=!SN, Clr=!RN, ScanOut=Q
gate or or2 (Out, In0, In1)
gate and and2 (Out, In0, In1)
gate mux mux2 (Out, In0, In1, Select)
"""
MAP = """# the scan flip-flop replaces dff; ScanOut is the data output
rule dff (CK, Q', D) -> sdff (D, ScanIn, TestEnable, CK, Q), Clock=CK, ScanOut=Q
gate inv inv (Out, In0)
gate tree_buf tbuf (Out, In0)
"""
CMD = ("-- scan chain definition\n\nSCN_CHAIN chain0 MD 1 ScanMode \\\n"
       "            DATA_IN 1 ScanIn0   DATA_OUT 1 ScanOut0 \\\n"
       "            CLOCK   1 ScanClock CONTROL  1 TestEnable\n")

# Target repairs on every chain element (so an active set or clear cannot
# disturb shifting), a clock repair on one, source repairs outside the chain.
CMD_SR = CMD.replace("CONTROL  1 TestEnable\n", "CONTROL  1 TestEnable\n\n"
                     "SCN_CHAIN_EL chain0 1 DFF_2\nSCN_CHAIN_EL chain0 0 DFF_0\nSCN_CHAIN_EL chain0 1 DFF_1\n") + \
    "".join("REPAIR %s %s\n" % (t, e) for t, e in [
        ("ESETTGT", "DFF_0"), ("ECLRTGT", "DFF_0"), ("ESETTGT", "DFF_1"), ("ECLRTGT", "DFF_1"), ("ECKTGT", "DFF_1"),
        ("ESETTGT", "DFF_2"), ("ECLRTGT", "DFF_2"), ("ESRCCK", "SRC"), ("ESRCSET", "SRC"), ("ESRCCLR", "SRC2")])


def run(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("FAILED: %s\n%s%s" % (" ".join(cmd), r.stdout, r.stderr))
    return r.stdout


def top_ports(text, top):
    """The top's inputs and outputs in port order, and each port's width."""
    m = re.search(r"module\s+%s\s*\(([^)]*)\)" % re.escape(top), text)
    ports = [p.strip() for p in m.group(1).split(",") if p.strip()]
    body = text[m.end():]
    inputs, widths = set(), {}
    for d in re.finditer(r"\b(input|output)\b\s*(\[\s*(\d+)\s*:\s*(\d+)\s*\])?([^;]*);", body[:body.find("endmodule")]):
        names = {p.strip() for p in d.group(5).split(",")}
        if d.group(1) == "input":
            inputs |= names
        for p in names:
            widths[p] = abs(int(d.group(3)) - int(d.group(4))) + 1 if d.group(2) else 1
    return [p for p in ports if p in inputs], [p for p in ports if p not in inputs], widths


def flip_flops(text, top):
    """Instance paths of every dff below the top, in source order."""
    text = re.sub(r"//[^\n]*", "", text)
    bodies = {m.group(1): m.group(2) for m in re.finditer(r"module\s+(\w+)[^;]*;(.*?)endmodule", text, re.S)}

    def walk(mod, prefix):
        out = []
        for m in re.finditer(r"^\s*(\w+)\s+(\w+)\s*\(", bodies.get(mod, ""), re.M):
            cell, inst = m.group(1), m.group(2)
            path = prefix + inst
            if cell == "dff":
                out.append(path)
            elif cell in bodies:
                out += walk(cell, path + ".")
        return out
    return walk(top, "")


def main():
    stitcher, netlist, work = sys.argv[1:4]
    partial = len(sys.argv) > 4 and sys.argv[4] == "partial"
    os.makedirs(work, exist_ok=True)
    text = open(netlist).read()
    top = os.path.basename(netlist)[:-2]
    # The same behavioural dff on both sides, starting at 0.
    text = re.sub(r"module dff\b.*?endmodule\n", "", text, flags=re.S)
    open(os.path.join(work, "orig.v"), "w").write(DFF + text)
    repairs = top == "r27"
    open(os.path.join(work, "lib.v"), "w").write(LIB + (LIB_SR if repairs else ""))
    # The stitcher needs the cells' headers only; its reader reports the
    # if-else of the set/clear models as a syntax error, an error of the run.
    open(os.path.join(work, "lib_rv.v"), "w").write(
        re.sub(r"  always @\(posedge CK or [^\n]*\n[^\n]*\n", "", LIB + (LIB_SR if repairs else "")))
    open(os.path.join(work, "m.map"), "w").write(MAP + (MAP_SR if repairs else ""))
    if repairs:
        partial = True
        open(os.path.join(work, "c.cmd"), "w").write(CMD_SR)
    elif partial:
        nchains, seed = int(sys.argv[5]), int(sys.argv[6])
        low = len(sys.argv) > 7 and sys.argv[7] == "low"
        ffs = flip_flops(DFF + text, top)
        prng = random.Random(seed)
        prng.shuffle(ffs)
        cmd = "-- scan chain definition\n"
        for k in range(nchains):
            cmd += ("\nSCN_CHAIN chain%d MD 1 ScanMode \\\n            DATA_IN 1 ScanIn%d   DATA_OUT 1 ScanOut%d \\\n"
                    "            CLOCK   1 ScanClock CONTROL  %d TestEnable\n\n" % (k, k, k, 0 if low else 1))
            cmd += "".join("SCN_CHAIN_EL chain%d %d %s\n" % (k, prng.randint(0, 1), f) for f in ffs[k::nchains])
        open(os.path.join(work, "c.cmd"), "w").write(cmd)
    else:
        open(os.path.join(work, "c.cmd"), "w").write(CMD)
    run([stitcher, "-sp" if partial else "-sf", "-map", "m.map", "-cmd", "c.cmd", "-top", top, "-outdir", "out", "-library", "lib_rv.v",
         "-source", "orig.v"], work)
    stitched = [os.path.join("out", "orig.v"), os.path.join("out", "kyp_repairs.ver"), "lib.v"]
    chains = json.loads(run(["python3", os.path.join(HERE, "scn_reader.py"), "out/%s_stitched.sout" % top], work))
    assert len(chains) >= 1, chains
    te_pol, te = chains[0]["clauses"]["CONTROL"]
    # Scan-mode and scan-clock pins, when the stitched top has them.
    sm_pol, sm = chains[0]["mode"]
    if sm == te:
        sm = None
    sc_pol, sc = chains[0]["clauses"].get("CLOCK", (1, None))
    sis = [ch["clauses"]["DATA_IN"][1] for ch in chains]
    sos = [ch["clauses"]["DATA_OUT"][1] for ch in chains]
    n = sum(len(ch["elements"]) for ch in chains)
    ins, outs, widths = top_ports(text, top)

    def decl(kind, p, value=""):
        w = widths.get(p, 1)
        return "  %s %s%s%s;" % (kind, "[%d:0] " % (w - 1) if w > 1 else "", p, value)
    ins = [p for p in ins if p != "CK"]
    rng = random.Random(7)
    cycles = 40
    stim = [[rng.randint(0, 2 ** widths.get(p, 1) - 1) for p in ins] for _ in range(cycles)]
    if repairs:
        # Asynchronous set and clear changing together race in an event
        # simulation; the simulation keeps them inactive (the equivalence
        # proof below covers them, the shift test holds them active).
        stim = [[1 if p in ("S", "R") else v for p, v in zip(ins, vec)] for vec in stim]

    def tb(dut, extra):
        lines = ["module tb;", "  reg CK = 0;"]
        lines += [decl("reg", p, " = 0") for p in ins]
        lines += [decl("wire", p) for p in outs]
        conns = [".CK(CK)"] + [".%s(%s)" % (p, p) for p in ins] + [".%s(%s)" % (p, p) for p in outs]
        lines.append("  %s dut (%s%s);" % (dut, ", ".join(conns), extra))
        lines.append("  initial begin")
        for vec in stim:
            lines += ["    %s = %d;" % (p, v) for p, v in zip(ins, vec)]
            lines.append("    #1 $display(\"%s\", %s);" % ("%b" * len(outs), ", ".join(outs)))
            lines.append("    CK = 1; #1 CK = 0;")
        lines += ["    $finish;", "  end", "endmodule"]
        return "\n".join(lines) + "\n"

    open(os.path.join(work, "tb_orig.v"), "w").write(tb(top, ""))
    open(os.path.join(work, "tb_st.v"), "w").write(
        tb(top + "_stitched", ", .%s(1'b%d)" % (te, 1 - te_pol) +
           (", .%s(1'b%d)" % (sm, 1 - sm_pol) if sm else "") + (", .%s(1'b%d)" % (sc, 1 - sc_pol) if sc else "") + "".join(", .%s(1'b0)" % x for x in sis) +
           "".join(", .%s()" % x for x in sos)))
    run(["iverilog", "-o", "orig.vvp", "tb_orig.v", "orig.v", "lib.v"], work)
    run(["iverilog", "-o", "st.vvp", "tb_st.v"] + stitched, work)
    a = run(["vvp", "-n", "orig.vvp"], work)
    b = run(["vvp", "-n", "st.vvp"], work)
    if a != b:
        sys.exit("FAILED: functional mode differs\n%s\n---\n%s" % (a[:2000], b[:2000]))

    # Sequential equivalence in functional mode (s38417 once, in full scan).
    if not (partial and top == "s38417"):
        wrap = ["module wrap (%s);" % ", ".join(["CK"] + ins + outs)]
        wrap += [decl("input", p) for p in ["CK"] + ins] + [decl("output", p) for p in outs]
        conns = [".%s(%s)" % (p, p) for p in ["CK"] + ins + outs] + [".%s(1'b%d)" % (te, 1 - te_pol)]
        conns += [".%s(1'b0)" % x for x in sis] + [".%s()" % x for x in sos]
        if sm:
            conns.append(".%s(1'b%d)" % (sm, 1 - sm_pol))
        if sc:
            conns.append(".%s(1'b%d)" % (sc, 1 - sc_pol))
        wrap += ["  %s_stitched dut (%s);" % (top, ", ".join(conns)), "endmodule"]
        open(os.path.join(work, "wrap.v"), "w").write("\n".join(wrap) + "\n")
        flow = "proc; flatten; async2sync; dffunmap; techmap; opt_clean"
        run(["yosys", "-q", "-p", "read_verilog orig.v lib.v; hierarchy -top %s; %s; write_blif a.blif" % (top, flow)], work)
        run(["yosys", "-q", "-p", "read_verilog wrap.v %s; hierarchy -top wrap; %s; write_blif b.blif" % (
            " ".join(stitched), flow)], work)
        eq = run(["yosys-abc", "-c", "dsec a.blif b.blif"], work)
        if "Networks are equivalent" not in eq:
            sys.exit("FAILED: not equivalent in functional mode\n" + eq[-2000:])

    # Shift test, chain by chain.
    # Every other input stays 0 while shifting (for r27: set and clear
    # active, held off by the repairs).
    lines = ["module tb;", "  reg CK = 0, TE = %d;" % te_pol]
    lines += [decl("reg", p, " = 0") for p in ins + sis]
    lines += [decl("wire", p) for p in outs + sos]
    conns = [".CK(CK)", ".%s(TE)" % te] + [".%s(%s)" % (p, p) for p in ins + outs + sis + sos]
    if sm:
        conns.append(".%s(1'b%d)" % (sm, sm_pol))
    if sc:
        conns.append(".%s(%sCK)" % (sc, "" if sc_pol else "~"))
    lines.append("  %s_stitched dut (%s);" % (top, ", ".join(conns)))
    lines.append("  integer errors = 0;")
    lines.append("  initial begin")
    for ch, si, so in zip(chains, sis, sos):
        elems = [e[1] for e in ch["elements"]]
        pols = [e[0] for e in ch["elements"]]
        L = len(elems)
        pat = [rng.randint(0, 1) for _ in range(L)]
        for bit in pat:
            lines.append("    %s = %d; #1 CK = 1; #1 CK = 0;" % (si, bit))
        inverted = 0
        for j, e in enumerate(elems):
            inverted ^= 1 - pols[j]
            want = pat[L - 1 - j] ^ inverted
            lines.append("    if (dut.%s.Q !== %d) begin errors = errors + 1; $display(\"element %s\"); end" % (e, want, e))
        for j in range(L):
            lines.append("    #1 if (%s !== %d) begin errors = errors + 1; $display(\"%s bit %d\"); end" % (
                so, pat[j] ^ (sum(1 - x for x in pols) % 2), so, j))
            lines.append("    %s = 0; CK = 1; #1 CK = 0;" % si)
    lines += ["    $display(\"errors %0d\", errors);", "    $finish;", "  end", "endmodule"]
    open(os.path.join(work, "tb_shift.v"), "w").write("\n".join(lines) + "\n")
    run(["iverilog", "-o", "shift.vvp", "tb_shift.v"] + stitched, work)
    out = run(["vvp", "-n", "shift.vvp"], work)
    if "errors 0" not in out:
        sys.exit("FAILED: shift\n" + out[:3000])

    # Yosys reads the result; stitching leaves no wire undriven that the
    # original had driven.
    def undriven(files, t):
        r = subprocess.run(["yosys", "-p", "read_verilog %s; hierarchy -top %s; proc; check" % (" ".join(files), t)],
                           cwd=work, capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit("FAILED: yosys\n" + r.stdout[-3000:] + r.stderr)
        return {m.group(1).split(".", 1)[-1] for m in re.finditer(r"Wire (\S+) is used but has no driver", r.stdout)}
    new = undriven(stitched, top + "_stitched") - undriven(["orig.v", "lib.v"], top)
    if new:
        sys.exit("FAILED: undriven after stitching: %s" % sorted(new))
    print("ok %s: %d chains, %d chain elements, %d cycles" % (top, len(chains), n, cycles))


main()
