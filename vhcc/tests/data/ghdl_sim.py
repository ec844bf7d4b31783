#!/usr/bin/env python3
"""Simulates a structural VHDL design over the suite's primitives with GHDL.

Usage: ghdl_sim.py WORKDIR DESIGN.vhd VECTORS OUT

DESIGN.vhd is written for vhcc: entities whose ports are std_logic or
std_logic_vector, instantiating the suite's primitives (AND_GATE ... INV,
BUF, BUFIF0/1, DFF1) without component declarations, and the top entity "top".
The script gives every entity the context GHDL needs (ieee.std_logic_1164
and a package declaring the primitives), writes VHDL models of the
primitives from their truth tables (generics accepted and ignored, missing
inputs at the non-controlling value) and a test bench that applies the
vectors of VECTORS (a line of input names, elements written "b(3)", then
one line of 0/1 per vector) 100 ns apart and writes the outputs of "top"
(in their port order, elements left to right) just before the next vector.
OUT gets one line per vector: the output values as characters, with GHDL's
'U', 'W' and '-' as X, 'L' as 0 and 'H' as 1.
"""
import os
import re
import subprocess
import sys

GENERICS = "generic (%s : integer := 0)" % ", ".join("g%d" % i for i in range(1, 15))
INPUTS = 8

# The gate primitives' truth tables, shared with the printers' oracle:
# name -> (operator, inverted, non-controlling value).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "dump",
                                "tests", "data"))
from equiv import VHDL_GATES as GATES  # noqa: E402


def primitives():
    comps, ents = [], []
    for name, (op, inv, nc) in GATES.items():
        ins = ["A%d" % i for i in range(1, INPUTS + 1)]
        ports = "Z : out std_logic; " + "; ".join("%s : in std_logic := %s" % (a, nc) for a in ins)
        expr = (" %s " % op).join(ins) if op else "to_x01(A1)"
        if inv:
            expr = "not (%s)" % expr
        comps.append("component %s\n  %s;\n  port (%s);\nend component;\n" % (name, GENERICS, ports))
        ents.append("entity %s is\n  %s;\n  port (%s);\nend %s;\n"
                    "architecture m of %s is begin Z <= %s; end m;\n" % (name, GENERICS, ports, name, name, expr))
    for name, on in (("BUFIF0", "'0'"), ("BUFIF1", "'1'")):
        ports = "Z : out std_logic; A, EN : in std_logic"
        comps.append("component %s\n  %s;\n  port (%s);\nend component;\n" % (name, GENERICS, ports))
        ents.append("entity %s is\n  %s;\n  port (%s);\nend %s;\n"
                    "architecture m of %s is begin\n"
                    "  Z <= to_x01(A) when EN = %s else 'Z' when to_x01(EN) /= 'X' else 'X';\nend m;\n"
                    % (name, GENERICS, ports, name, name, on))
    # The D flip-flop: rising clock edge; SET and CLR active low, CLR first.
    ports = "Q : out std_logic; D, CK, SET, CLR : in std_logic"
    comps.append("component DFF1\n  %s;\n  port (%s);\nend component;\n" % (GENERICS, ports))
    ents.append("entity DFF1 is\n  %s;\n  port (%s);\nend DFF1;\n"
                "architecture m of DFF1 is begin\n"
                "  process (CK, SET, CLR) begin\n"
                "    if CLR = '0' then Q <= '0';\n    elsif SET = '0' then Q <= '1';\n"
                "    elsif rising_edge(CK) then Q <= to_x01(D);\n    end if;\n"
                "  end process;\nend m;\n" % (GENERICS, ports))
    ctx = "library ieee; use ieee.std_logic_1164.all;\n"
    return (ctx + "package kyp_prims is\n" + "".join(comps) + "end kyp_prims;\n" +
            "".join(ctx + e for e in ents))


def top_ports(design):
    """(name, mode, element names) of the top entity's ports, in order."""
    m = re.search(r"entity\s+top\s+is\s+port\s*\((.*?)\)\s*;\s*end", design, flags=re.S | re.I)
    ports = []
    for decl in m.group(1).split(";"):
        names, kind = decl.split(":")
        mode, typ = kind.split(None, 1)
        v = re.search(r"\(\s*(\d+)\s+(downto|to)\s+(\d+)\s*\)", typ)
        for n in (x.strip() for x in names.split(",")):
            if v:
                left, right = int(v.group(1)), int(v.group(3))
                step = 1 if right >= left else -1
                elems = ["%s(%d)" % (n, i) for i in range(left, right + step, step)]
                ports.append((n, mode.lower(), typ.strip(), elems))
            else:
                ports.append((n, mode.lower(), typ.strip(), [n]))
    return ports


def bench(ports, names, rows):
    decls = "".join("  signal %s : %s;\n" % (n, t) for n, _, t, _ in ports)
    outs = [e for _, mode, _, elems in ports if mode == "out" for e in elems]
    body = []
    for row in rows:
        for name, value in zip(names, row):
            body.append("    %s <= '%s';\n" % (name, value))
        body.append("    wait for 99 ns;\n")
        for e in outs:
            body.append("    write(tb_line, std_logic'image(%s));\n" % e)
        body.append("    writeline(tb_file, tb_line);\n    wait for 1 ns;\n")
    return ("library ieee; use ieee.std_logic_1164.all; use std.textio.all;\n"
            "entity tb is end tb;\narchitecture t of tb is\n%s"
            "begin\n  dut : entity work.top port map (%s);\n"
            "  process\n    file tb_file : text open write_mode is \"ghdl_out.txt\";\n    variable tb_line : line;\n"
            "  begin\n%s    wait;\n  end process;\nend t;\n"
            % (decls, ", ".join("%s => %s" % (n, n) for n, _, _, _ in ports), "".join(body)))


def run(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.stdout.write("command failed: %s\n%s%s" % (" ".join(cmd), r.stdout[-4000:], r.stderr[-4000:]))
        sys.exit(1)


def main():
    workdir, design_path, vectors, out = sys.argv[1:5]
    design = open(design_path).read()
    lines = open(vectors).read().split("\n")
    names = lines[0].split()
    rows = [l.strip() for l in lines[1:] if l.strip()]
    unit = re.sub(r"^(\s*entity\b)", "library ieee; use ieee.std_logic_1164.all; use work.kyp_prims.all;\n\\1",
                  design, flags=re.M | re.I)
    with open(os.path.join(workdir, "ghdl_prims.vhd"), "w") as f:
        f.write(primitives())
    with open(os.path.join(workdir, "ghdl_design.vhd"), "w") as f:
        f.write(unit)
    with open(os.path.join(workdir, "ghdl_tb.vhd"), "w") as f:
        f.write(bench(top_ports(design), names, rows))
    run(["ghdl", "-a", "--std=93c", "ghdl_prims.vhd", "ghdl_design.vhd", "ghdl_tb.vhd"], workdir)
    run(["ghdl", "-e", "--std=93c", "tb"], workdir)
    run(["ghdl", "-r", "--std=93c", "tb"], workdir)
    table = str.maketrans("UW-LH", "XXX01")
    with open(os.path.join(workdir, "ghdl_out.txt")) as f, open(out, "w") as o:
        for line in f:
            o.write("".join(re.findall(r"'(.)'", line)).translate(table) + "\n")


if __name__ == "__main__":
    main()
