#!/usr/bin/env python3
"""Module-scan oracle: a hierarchical design of two copies of an ISCAS-89
core under a top with its own flip-flops, and the flip-flops the module
scan chooses.

usage: modscan_oracle.py gen <core.v> <dir>
       modscan_oracle.py walk <dir>/top.v <noscan,...> <token>...

gen writes <dir>/top.v (the core renamed "core", instances u1 and u2, top
gates and flip-flops T0..T4 between them; flip-flops as instances of the
library cell dff), <dir>/orig.v (the same with the behavioural dff) and
<dir>/dff_lib.v (dff as a DFF1 register for the compiler).

walk flattens top.v (element names: instance path, ".", instance name, and
".ff" for a dff) and reads the tokens as the command does: "-none",
"-input", "-output", "-both" set the tracing of the following instances
(both at the start), any other token is an instance path. Per instance:
every flip-flop below it; with inputs traced, from every input port whose
net has a driver, breadth-first backwards through gates, the first
flip-flops met; with outputs traced, the flip-flops whose data input is on
the port's net or on a net driven from it through gates. Flip-flops under
noscan are never chosen. Prints the chosen flip-flops, one per line,
sorted.
"""
import os
import re
import sys

DFF_BEHAVIOURAL = "module dff (CK,Q,D);\ninput CK,D;\noutput Q;\nreg Q;\nalways @ (posedge CK)\n  Q <= D;\nendmodule\n"
DFF_KYP = "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n"

TOP = """
module top (CK, A, B, C, D, O1, O2, O3, O4, O5, O6, O7);
  input CK, A, B, C, D;
  output O1, O2, O3, O4, O5, O6, O7;
  wire g1, g2, r1, r2, y1, y2, t0, q0, q1, q2, m0, h1, h2, s1, s2, z1, z2;
  buf T_BUF1 (O5, y2);
  core u1 (CK, A, B, g1, g2, r1, r2, C, y1, y2);
  and T_AND0 (t0, g1, g2);
  dff T0 (CK, q0, t0);
  dff T1 (CK, q1, r1);
  dff T2 (CK, q2, D);
  or T_OR0 (m0, q2, q1);
  core u2 (CK, q0, m0, h1, h2, s1, s2, q1, z1, z2);
  dff T3 (CK, O1, h1);
  nand T_NAND0 (O2, h2, s1);
  buf T_BUF0 (O3, s2);
  dff T4 (CK, O4, y1);
  xor T_XOR0 (O7, r2, z1);
  not T_NOT0 (O6, z2);
endmodule
"""

GATES = ("and", "nand", "or", "nor", "xor", "xnor", "not", "buf")


def gen(core_path, out):
    text = re.sub(r"module dff\b.*?endmodule\n", "", open(core_path).read(), flags=re.S)
    text = re.sub(r"module\s+\w+\s*\(", "module core(", text, count=1)
    open(os.path.join(out, "top.v"), "w").write(text + TOP)
    open(os.path.join(out, "orig.v"), "w").write(DFF_BEHAVIOURAL + text + TOP)
    open(os.path.join(out, "dff_lib.v"), "w").write(DFF_KYP)


def parse(path):
    src = re.sub(r"//[^\n]*", "", open(path).read())
    modules = {}
    for name, ports, body in re.findall(r"module\s+(\w+)\s*\(([^)]*)\)\s*;(.*?)endmodule", src, re.S):
        kinds = {}
        for k in ("input", "output"):
            for decl in re.findall(r"\b" + k + r"\b([^;]*);", body):
                for n in decl.split(","):
                    kinds[n.strip()] = k
        order = [p.strip() for p in ports.split(",") if p.strip()]
        insts = re.findall(r"^\s*(\w+)\s+(\w+)\s*\(([^)]*)\)\s*;", body, re.M)
        modules[name] = (order, kinds, [(t, n, [c.strip() for c in conns.split(",")])
                                        for t, n, conns in insts if t not in ("input", "output", "wire")])
    return modules


def flatten(modules):
    """Elements (name, type, output net, input nets) and the ports of
    every instance path ((name, direction, net) in port order)."""
    elements = []
    ports = {}

    def walk(module, prefix, binding):
        order, kinds, insts = modules[module]

        def net(n):
            return binding.get(n, prefix + n)
        for typ, name, conns in insts:
            if typ in GATES:
                elements.append((prefix + name, typ, net(conns[0]), [net(c) for c in conns[1:]]))
            elif typ == "dff":
                ck, q, d = (net(c) for c in conns)
                elements.append((prefix + name + ".ff", "dff", q, [d, ck]))
            else:
                sub_order, sub_kinds, _ = modules[typ]
                b = {p: net(c) for p, c in zip(sub_order, conns)}
                ports[prefix + name] = [(p, sub_kinds[p], b[p]) for p in sub_order]
                walk(typ, prefix + name + ".", b)
    walk("top", "", {p: p for p in modules["top"][0]})
    return elements, ports


def walk_cmd(path, noscan, tokens):
    elements, ports = flatten(parse(path))
    driver = {e[2]: e for e in elements}
    fanout = {}
    for e in elements:
        for n in e[3]:
            fanout.setdefault(n, []).append(e)
    chosen = set()

    def choose(e):
        if e[0] not in noscan:
            chosen.add(e[0])

    inputs = outputs = True
    for token in tokens:
        if token.startswith("-"):
            word = token[1:].lower()
            if word in ("both", "input", "output", "none"):
                inputs = word in ("both", "input")
                outputs = word in ("both", "output")
            continue
        for e in elements:
            if e[1] == "dff" and e[0].startswith(token + "."):
                choose(e)
        for name, direction, net in ports[token]:
            if direction == "output" and outputs and net in driver:
                cone, todo = {net}, [net]
                while todo:
                    n = todo.pop()
                    for e in fanout.get(n, []):
                        if e[1] == "dff":
                            if e[3][0] == n:
                                choose(e)
                        elif e[2] not in cone:
                            cone.add(e[2])
                            todo.append(e[2])
            elif direction == "input" and inputs and net in driver:
                seen, todo = {driver[net][0]}, [driver[net]]
                while todo:
                    e = todo.pop()
                    if e[1] == "dff":
                        choose(e)
                        continue
                    for n in e[3]:
                        d = driver.get(n)
                        if d is not None and d[0] not in seen:
                            seen.add(d[0])
                            todo.append(d)
    for name in sorted(chosen):
        print(name)


def main():
    if sys.argv[1] == "gen":
        gen(sys.argv[2], sys.argv[3])
    else:
        walk_cmd(sys.argv[2], set(filter(None, sys.argv[3].split(","))), sys.argv[4:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
