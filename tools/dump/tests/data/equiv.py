#!/usr/bin/env python3
"""Equivalence oracle for the circuit printers' tests.

Usage:
  equiv.py verilog WORKDIR SOURCE.v TOP PRINTED.v[,MORE.v...]
  equiv.py verilog-nocase WORKDIR SOURCE.v TOP PRINTED.v
  equiv.py analyse WORKDIR STD PRINTED.vhd
  equiv.py vhdl    WORKDIR SOURCE.v TOP PRINTED.vhd[,SUB.vhd...] [DECLS.vhc,...]

Several printed files (a design and its sub-designs) are given joined by
commas; for VHDL the sub-designs' component declarations (.vhc) join the
package of primitive components.

SOURCE.v is an ISCAS netlist (its own dff module, if any, is replaced here by
the test's flip-flop model); PRINTED is the printer's output for the circuit
compiled from it. Both sides are read by Yosys, flattened and mapped to
BLIF, and ABC proves them equivalent: "cec" for circuits without
flip-flops, "dsec" for circuits with them. Flip-flops are modelled as
`always @($global_clock) Q <= D;` on both sides (the flip-flops of the
compiled circuit have their SET and CLR on supply1 nets, which the script
checks in the printed Verilog first).

For VHDL the script writes a package of component declarations and
entities for the primitives the printed file uses (inputs up to the widest
instance, defaulting to the non-controlling value), has GHDL analyse the
package and the printed file, synthesises the printed entity to Verilog
(DFF1 is declared without an entity and stays a black box, replaced by the
flip-flop model) and proves it against the source as above.

"analyse" only has GHDL analyse the printed VHDL, with the package of
primitive components, under the language version STD ("93c", "08"); it
prints "Analysed" and exits 0 when GHDL accepts it.

"verilog-nocase" is "verilog" with names matched regardless of case, for a
netlist that went through VHDL, whose identifiers have no case.

Prints "Networks are equivalent" (ABC's words) and exits 0 when the proof
holds; prints ABC's or the tool's output and exits 1 otherwise.
"""
import os
import re
import subprocess
import sys

DFF_CK_Q_D = """module dff (CK, Q, D);
  input CK, D;
  output reg Q;
  always @($global_clock) Q <= D;
endmodule
"""
DFF_Q_D = """module dff (Q, D);
  input D;
  output reg Q;
  always @($global_clock) Q <= D;
endmodule
"""
KYP_DFF1 = """module KYP_DFF1 (Q, D, CK, SET, CLR);
  parameter D1 = 0;
  parameter D2 = 0;
  input D, CK, SET, CLR;
  output reg Q;
  always @($global_clock) Q <= D;
endmodule
"""
VHDL_DFF1 = """module DFF1 (Q, D, CK, SET, CLR);
  parameter g1 = 0, g2 = 0, g3 = 0, g4 = 0, g5 = 0, g6 = 0, g7 = 0;
  parameter g8 = 0, g9 = 0, g10 = 0, g11 = 0, g12 = 0, g13 = 0, g14 = 0;
  input D, CK, SET, CLR;
  output reg Q;
  always @($global_clock) Q <= D;
endmodule
"""

# VHDL primitives: output pin, operator, inversion, non-controlling input.
VHDL_GATES = {
    "AND_GATE": ("and", False, "'1'"),
    "NAND_GATE": ("and", True, "'1'"),
    "OR_GATE": ("or", False, "'0'"),
    "NOR_GATE": ("or", True, "'0'"),
    "XOR_GATE": ("xor", False, "'0'"),
    "XNOR_GATE": ("xor", True, "'0'"),
    "BUF": (None, False, "'0'"),
    "INV": (None, True, "'0'"),
    "BUF_GATE": (None, False, "'0'"),
    "INV_GATE": (None, True, "'0'"),
}


def run(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.stdout.write("command failed: %s\n%s%s" % (" ".join(cmd), r.stdout[-4000:], r.stderr[-4000:]))
        sys.exit(1)
    return r.stdout


def source_model(src_text):
    """The source with its dff module replaced by the test's model."""
    text = re.sub(r"module\s+dff\b.*?endmodule", "", src_text, flags=re.S)
    m = re.search(r"\n\s*dff\s+\S+\s*\(([^)]*)\)", text)
    if not m:
        return text, False
    model = DFF_Q_D if m.group(1).count(",") == 1 else DFF_CK_Q_D
    return text + "\n" + model, True


def blif(workdir, files, top, out):
    script = "read_verilog -sv -formal %s; hierarchy -top %s; proc; flatten; techmap; opt_clean; write_blif %s" % (
        " ".join(files), top, out)
    run(["yosys", "-q", "-p", script], workdir)


def prove(workdir, a, b, sequential):
    cmd = "dsec" if sequential else "cec"
    out = run(["yosys-abc", "-c", "%s %s %s" % (cmd, a, b)], workdir)
    if "Networks are equivalent" in out:
        print("Networks are equivalent")
        return 0
    sys.stdout.write(out)
    return 1


def check_supplies(printed):
    """SET and CLR of every KYP_DFF1 instance sit on supply1 nets."""
    supply1 = set(re.findall(r"^supply1\s+(\S+(?: )?);", printed, flags=re.M))
    supply1 = {s.strip() for s in supply1} | {"1'b1"}
    body = printed.replace("\n", " ")
    for m in re.finditer(r"KYP_DFF1\b[^;]*?\(([^()]*)\);", body):
        pins = [p.strip() for p in m.group(1).split(",")]
        for p in pins[3:5]:
            if p not in supply1:
                print("flip-flop pin on %s, which is not a supply1 net" % p)
                sys.exit(1)


def write_package(workdir, vhd_text, declarations=""):
    used = {}
    declared = set(re.findall(r"component\s+(\w+)", declarations))
    for m in re.finditer(r":\s*(\w+)\s+(?:generic map\s*\([^)]*\)\s*)?port map\s*\(([^;]*)\);", vhd_text):
        name = m.group(1)
        if name in declared:
            continue
        pins = m.group(2).count(",") + 1
        used[name] = max(used.get(name, 0), pins)
    comps, ents = [], []
    for name, pins in sorted(used.items()):
        generics = "generic (%s : integer := 0)" % ", ".join("g%d" % i for i in range(1, 15))
        if name == "DFF1":
            ports = "Q : out std_logic; D, CK, SET, CLR : in std_logic"
            comps.append("component DFF1\n  %s;\n  port (%s);\nend component;\n" % (generics, ports))
            continue
        # The delay element passes its input on, as a buffer does.
        gate = "BUF" if name == "DEL_GATE" else name
        if gate not in VHDL_GATES:
            print("no model for %s" % name)
            sys.exit(1)
        op, inv, nc = VHDL_GATES[gate]
        ins = ["A%d" % i for i in range(1, pins)]
        ports = "Z : out std_logic; " + "; ".join("%s : in std_logic := %s" % (a, nc) for a in ins)
        decl = "  %s;\n  port (%s);\n" % (generics, ports)
        comps.append("component %s\n%send component;\n" % (name, decl))
        expr = (" %s " % op).join(ins) if op else ins[0]
        if inv:
            expr = "not (%s)" % expr
        ents.append("library ieee; use ieee.std_logic_1164.all;\nentity %s is\n%send %s;\n"
                    "architecture rtl of %s is begin Z <= %s; end rtl;\n" % (name, decl, name, name, expr))
    pkg = "library ieee; use ieee.std_logic_1164.all;\npackage kyp_prims is\n%s%s\nend kyp_prims;\n" % (
        "".join(comps), declarations)
    with open(os.path.join(workdir, "kyp_prims.vhd"), "w") as f:
        f.write(pkg + "\n" + "\n".join(ents))


def analyse(workdir, std, printed):
    text = open(printed).read()
    write_package(workdir, text)
    with open(os.path.join(workdir, "oracle_unit.vhd"), "w") as f:
        f.write("library ieee; use ieee.std_logic_1164.all; use work.kyp_prims.all;\n" + text)
    run(["ghdl", "-a", "--std=" + std, "--workdir=.", "kyp_prims.vhd", "oracle_unit.vhd"], workdir)
    print("Analysed")
    return 0


def main():
    if sys.argv[1] == "analyse":
        sys.exit(analyse(*sys.argv[2:5]))
    mode, workdir, source, top, printed = sys.argv[1:6]
    src_text, sequential = source_model(open(source).read())
    with open(os.path.join(workdir, "oracle_src.v"), "w") as f:
        f.write(src_text)
    blif(workdir, ["oracle_src.v"], top, "oracle_a.blif")
    printed_files = printed.split(",")
    printed_text = "".join(open(p).read() for p in printed_files)
    if mode in ("verilog", "verilog-nocase"):
        check_supplies(printed_text)
        with open(os.path.join(workdir, "oracle_models.v"), "w") as f:
            f.write(KYP_DFF1)
        blif(workdir, printed_files + ["oracle_models.v"], top, "oracle_b.blif")
    else:
        decls = ""
        if len(sys.argv) > 6 and sys.argv[6]:
            decls = "".join(open(p).read() for p in sys.argv[6].split(","))
        write_package(workdir, printed_text, decls)
        units = []
        for k, p in enumerate(reversed(printed_files)):
            unit = "oracle_unit%d.vhd" % k
            with open(os.path.join(workdir, unit), "w") as f:
                f.write("library ieee; use ieee.std_logic_1164.all; use work.kyp_prims.all;\n" + open(p).read())
            units.append(unit)
        run(["ghdl", "-a", "--std=08", "kyp_prims.vhd"] + units, workdir)
        synth = run(["ghdl", "--synth", "--std=08", "--out=verilog", top], workdir)
        # GHDL declares the black box itself: the test's model replaces it.
        synth = re.sub(r"module DFF1\b.*?endmodule", "", synth, flags=re.S)
        with open(os.path.join(workdir, "oracle_synth.v"), "w") as f:
            f.write(synth + "\n" + VHDL_DFF1)
        blif(workdir, ["oracle_synth.v"], top, "oracle_b.blif")
    if mode == "verilog-nocase":
        for name in ("oracle_a.blif", "oracle_b.blif"):
            path = os.path.join(workdir, name)
            with open(path) as f:
                text = f.read().lower()
            with open(path, "w") as f:
                f.write(text)
    sys.exit(prove(workdir, "oracle_a.blif", "oracle_b.blif", sequential))


if __name__ == "__main__":
    main()
