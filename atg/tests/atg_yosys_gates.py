#!/usr/bin/env python3
"""Writes a flat netlist of Yosys's internal gate cells as one module of
Verilog gate primitives, for vlcc and the generator's oracles.

    atg_yosys_gates.py <netlist.v> <out.v>

The netlist is what `abc -g AND,NAND,OR,NOR,XOR,XNOR` and `write_verilog
-noattr -noexpr` leave: port declarations, wires, `\\$_AND_ name (.A(x),
.B(y), .Y(z));` cells ($_AND_, $_NAND_, $_OR_, $_NOR_, $_XOR_, $_XNOR_,
$_NOT_, $_BUF_) and `assign a = b;` statements (each becomes a buffer after
the cells). Escaped names lose their backslash and every character that is
not a letter, digit or underscore becomes "_" (`\\a[3] ` is `a_3_`). The
cells keep their order and their instance names; the port declarations
follow the module's port list, so that the vector columns vlcc gives are
the inputs in their declared order.
"""
import re
import sys

CELLS = {"$_AND_": "and", "$_NAND_": "nand", "$_OR_": "or", "$_NOR_": "nor", "$_XOR_": "xor",
         "$_XNOR_": "xnor", "$_NOT_": "not", "$_BUF_": "buf"}


def ident(name):
    name = name.strip()
    if re.match(r"1'b[01]$", name):
        return name
    if name.startswith("\\"):
        name = name[1:].strip()
    return re.sub(r"[^A-Za-z0-9_]", "_", name)


def main():
    text = re.sub(r"/\*.*?\*/", "", open(sys.argv[1]).read(), flags=re.S)
    m = re.search(r"module\s+(\S+)\s*\((.*?)\)\s*;(.*?)endmodule", text, flags=re.S)
    ports = [ident(p) for p in m.group(2).split(",")]
    declared = {"input": set(), "output": set(), "wire": []}
    cells, assigns = [], []
    for stmt in m.group(3).split(";"):
        s = " ".join(stmt.split())
        if not s:
            continue
        word = s.split()[0]
        if word in ("input", "output"):
            declared[word].update(ident(n) for n in s[len(word):].split(","))
        elif word == "wire":
            declared["wire"] += [ident(n) for n in s[len(word):].split(",")]
        elif s.startswith("\\$_"):
            c = re.match(r"\\(\$_\w+_)\s+(\S+)\s*\((.*)\)$", s)
            pins = {p: ident(v) for p, v in re.findall(r"\.(\w+)\(([^()]*)\)", c.group(3))}
            ins = [pins[k] for k in ("A", "B") if k in pins]
            cells.append(f"  {CELLS[c.group(1)]} {ident(c.group(2))} ({pins['Y']}, {', '.join(ins)});")
        elif word == "assign":
            left, right = s[len(word):].split("=")
            assigns.append(f"  buf ({ident(left)}, {ident(right)});")
        else:
            raise SystemExit("not a gate netlist statement: " + s)
    lines = [f"module {ident(m.group(1))} ({', '.join(ports)});"]
    for word in ("input", "output"):
        lines.append(f"  {word} {', '.join(p for p in ports if p in declared[word])};")
    if declared["wire"]:
        lines.append(f"  wire {', '.join(declared['wire'])};")
    open(sys.argv[2], "w").write("\n".join(lines + cells + assigns + ["endmodule"]) + "\n")


if __name__ == "__main__":
    main()
