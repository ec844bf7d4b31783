#!/usr/bin/env python3
"""Writes an ISCAS .bench netlist as structural VHDL and Verilog over the
suite's primitives, for the end-to-end tests of vhcc.

Usage: bench2hdl.py NETLIST.bench OUTDIR NAME

Writes OUTDIR/NAME.vhd (the primitives instantiated by name, AND_GATE,
NAND_GATE, ..., flip-flops as DFF1 with set and clear on the undriven
supply net "vcc"; outputs are buffer ports so that gates may read them) and
OUTDIR/NAME.v (Verilog gate primitives, flip-flops as kyp_dff1 of the
default library with set and clear at 1). A sequential netlist gets an
input port "ck" for the flip-flops' clock. Net names become "n_<name>"
with every character other than a letter or digit written as "_"; ports
keep those names, so the two files name every net alike.
"""
import re
import sys

VHDL = {"AND": "and_gate", "NAND": "nand_gate", "OR": "or_gate", "NOR": "nor_gate",
        "XOR": "xor_gate", "XNOR": "xnor_gate", "NOT": "inv", "BUFF": "buf", "BUF": "buf"}
VLOG = {"AND": "and", "NAND": "nand", "OR": "or", "NOR": "nor", "XOR": "xor",
        "XNOR": "xnor", "NOT": "not", "BUFF": "buf", "BUF": "buf"}


def ident(name):
    return "n_" + re.sub(r"[^A-Za-z0-9]", "0", name)


def main():
    bench, outdir, name = sys.argv[1:4]
    inputs, outputs, gates = [], [], []
    for line in open(bench):
        line = line.split("#")[0].strip()
        if not line:
            continue
        m = re.match(r"(INPUT|OUTPUT)\((.*)\)$", line)
        if m:
            (inputs if m.group(1) == "INPUT" else outputs).append(ident(m.group(2).strip()))
            continue
        m = re.match(r"(\S+)\s*=\s*(\w+)\((.*)\)$", line)
        out, kind, args = m.group(1), m.group(2).upper(), [a.strip() for a in m.group(3).split(",")]
        gates.append((ident(out), kind, [ident(a) for a in args]))
    seq = any(k == "DFF" for _, k, _ in gates)
    # Outputs that are also inputs of the netlist get a buffer of their own.
    ins = list(inputs) + (["ck"] if seq else [])
    outs = []
    for o in outputs:
        if o in inputs or o in outs:
            gates.append((o + "_po", "BUFF", [o]))
            o = o + "_po"
        outs.append(o)
    ports = set(ins) | set(outs)
    internal = []
    seen = set()
    for out, _, args in gates:
        for n in [out] + args:
            if n not in ports and n not in seen:
                seen.add(n)
                internal.append(n)

    v = ["entity %s is" % name, "  port ("]
    decl = ["    %s : buffer bit" % o for o in outs] + ["    %s : in bit" % i for i in ins]
    v.append(";\n".join(decl))
    v += ["  );", "end %s;" % name, "architecture netlist of %s is" % name]
    for n in internal:
        v.append("  signal %s : bit;" % n)
    if seq:
        v.append("  signal vcc : bit;")
    v.append("begin")
    for k, (out, kind, args) in enumerate(gates):
        if kind == "DFF":
            v.append("  ff_%s : dff1 port map (%s, %s, ck, vcc, vcc);" % (out, out, args[0]))
        else:
            v.append("  g%d : %s port map (%s);" % (k, VHDL[kind], ", ".join([out] + args)))
    v.append("end netlist;")
    open("%s/%s.vhd" % (outdir, name), "w").write("\n".join(v) + "\n")

    w = ["module %s(%s);" % (name, ", ".join(outs + ins))]
    w += ["  output %s;" % o for o in outs] + ["  input %s;" % i for i in ins]
    w += ["  wire %s;" % n for n in internal]
    for k, (out, kind, args) in enumerate(gates):
        if kind == "DFF":
            w.append("  kyp_dff1 ff_%s(%s, %s, ck, 1'b1, 1'b1);" % (out, out, args[0]))
        else:
            w.append("  %s g%d(%s);" % (VLOG[kind], k, ", ".join([out] + args)))
    w.append("endmodule")
    open("%s/%s.v" % (outdir, name), "w").write("\n".join(w) + "\n")


if __name__ == "__main__":
    main()
