#!/usr/bin/env python3
"""Independent reading of gate-level netlists in the ISCAS style (modules with
port lists, input/output/wire declarations, gate and module instances by
position, behavioural dff bodies), printed in the layout of rv_read_probe.

usage: netlist_oracle.py [-library files...] [-source files...]

What it builds, independently of the stitcher: a cell per module in reading order, gate
cells made on first use per gate name and terminal count (ports Z, A, B ...
for and/nand/or/nor/xor/xnor; Z, A, BAD ... for buf/not), a module's nets in
order of first mention, every offset a byte offset into the file as read."""
import re
import sys

GATES1 = {"and", "nand", "nor", "or", "xnor", "xor"}
GATES_1 = {"buf": ["Z", "A"], "not": ["Z", "A"]}
GATES_2 = {"nmos": ["D", "S", "G"], "pmos": ["D", "S", "G"]}
KEYWORDS = {"input", "output", "inout", "wire", "reg", "always", "initial", "module", "endmodule"}


def blank_comments(text):
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            if j < 0:
                break
            for k in range(i, j):
                out[k] = " "
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        else:
            i += 1
    return "".join(out)


TOKEN = re.compile(rb"[A-Za-z_][A-Za-z0-9_$]*|\\\S+|\d+|\S")


def tokens(data):
    text = blank_comments(data.decode("latin-1")).encode("latin-1")
    for m in TOKEN.finditer(text):
        t = m.group().decode("latin-1")
        if t.startswith("\\"):
            t = t[1:]
        yield t, m.start()


class Db:
    def __init__(self):
        self.cells = []      # [name, flags, ports[(name, dir)]]
        self.cell_index = {}
        self.gates = {}
        self.modules = []    # dicts
        self.top = None
        self.waiting = []


def gate_cell(db, name, n):
    key = (name, n)
    if key not in db.gates:
        ports = []
        for i in range(n):
            if name in GATES1:
                ports.append(("Z" if i == 0 else chr(ord("A") + i - 1), "Output" if i == 0 else "Input"))
            elif name in GATES_2:
                terms = GATES_2[name]
                ports.append((terms[i] if i < len(terms) else "BAD", "InOut" if i <= 1 else "Input"))
            else:
                terms = GATES_1[name]
                ports.append((terms[i] if i < len(terms) else "BAD", "Output" if i == 0 else "Input"))
        cell = [name, (0, 1, 0), ports]
        db.gates[key] = cell
        db.cells.append(cell)
    return db.gates[key]


def read_file(db, path, library):
    data = open(path, "rb").read()
    toks = list(tokens(data))
    i = 0

    def take():
        nonlocal i
        t = toks[i]
        i += 1
        return t

    while i < len(toks):
        kw, kpos = take()
        assert kw == "module", (path, kw, kpos)
        name, npos = take()
        cellrec = [name, (0, 0, library), []]
        db.cells.append(cellrec)
        mod = {"name": name, "file": path, "module_pos": kpos, "name_pos": npos, "comps": [], "nets": {},
               "master": {}, "ports": []}
        t, p = take()
        ports_pos = -1
        if t == "(":
            first = True
            while True:
                t, p = take()
                if t == ")":
                    break
                if t == ",":
                    continue
                if first:
                    ports_pos = p
                    first = False
                mod["ports"].append(t)
            t, p = take()
        assert t == ";"
        mod["ports_pos"], mod["ports_end_pos"] = ports_pos, p + 1
        dirs = {}

        def net(n):
            mod["nets"].setdefault(n, None)

        while True:
            t, p = take()
            if t == "endmodule":
                mod["end_pos"] = p + 9
                break
            if t in ("input", "output", "inout", "wire", "trireg"):
                while True:
                    n, _ = take()
                    if n == ";":
                        break
                    if n == ",":
                        continue
                    if t not in ("wire", "trireg"):
                        dirs[n] = {"input": "Input", "output": "Output", "inout": "InOut"}[t]
                    net(n)
                continue
            if t in ("reg", "always", "initial"):
                while take()[0] != ";":
                    pass
                continue
            cell, cpos = t, p
            inst, ipos = take()
            assert take()[0] == "("
            conns, cfirst = [], None
            while True:
                n, q = take()
                if n == ")":
                    break
                if n == ",":
                    continue
                if cfirst is None:
                    cfirst = q
                conns.append(n)
            assert take()[0] == ";"
            for n in conns:
                net(n)
            comp = {"cell": cell, "name": inst, "cell_pos": cpos, "inst_pos": ipos, "conn_pos": cfirst,
                    "pins": conns}
            if cell in GATES1 or cell in GATES_1 or cell in GATES_2:
                gate_cell(db, cell, len(conns))
                mod["comps"].append(comp)
            elif cell in db.cell_index:
                mod["comps"].append(comp)
            else:
                db.waiting.append((mod, comp))
        cellrec[2] = [(n, dirs.get(n, "Unknown")) for n in mod["ports"]]
        db.cell_index[name] = cellrec
        for n in mod["ports"]:
            mod["master"][n] = n
        db.modules.append(mod)
        db.top = name
        # instances waiting for this module: newest first, appended last
        still = []
        for holder, comp in reversed(db.waiting):
            if comp["cell"] == name:
                holder["comps"].append(comp)
            else:
                still.append((holder, comp))
        db.waiting = list(reversed(still))


def main(argv):
    db = Db()
    lists = {"-library": [], "-source": []}
    cur = None
    for a in argv[1:]:
        if a in lists:
            cur = lists[a]
        else:
            cur.append(a)
    for p in lists["-library"]:
        read_file(db, p, 1)
    db.waiting = []
    for p in lists["-source"]:
        read_file(db, p, 0)
    out = []
    for name, (udp, gate, pre), ports in db.cells:
        out.append("cell %s udp=%d gate=%d predefined=%d" % (name, udp, gate, pre))
        for pn, d in ports:
            out.append("  port %s %s bundle=-" % (pn, d))
    for m in db.modules:
        out.append("module %s file=%s module_pos=%d name_pos=%d ports_pos=%d ports_end_pos=%d end_pos=%d" % (
            m["name"], m["file"], m["module_pos"], m["name_pos"], m["ports_pos"], m["ports_end_pos"], m["end_pos"]))
        for c in m["comps"]:
            out.append("  comp %s %s type=2 cell_pos=%d inst_pos=%d conn_pos=%d by_name=0" % (
                c["cell"], c["name"], c["cell_pos"], c["inst_pos"], c["conn_pos"]))
            for k, n in enumerate(c["pins"]):
                out.append("    pin %d %s" % (k, n))
        for n in m["nets"]:
            out.append("  net %s global=0 master=%s" % (n, m["master"].get(n, "-")))
    out.append("top %s" % db.top)
    sys.stdout.write("\n".join(out) + "\n")


main(sys.argv)
