#!/usr/bin/env python3
"""Compares the reader's database dump (rv_read_probe) with Yosys's JSON of
the same design (read_verilog; hierarchy -top T; write_json, no flatten):
for every module instance, the net on every pin, by port name and bit.
Vectors are declared [N-1:0]. Unconnected pins must be unconnected in Yosys
too; constant bits are not compared. Prints the differences; exit 1 if any.

usage: yosys_compare.py probe_dump.txt yosys.json"""
import json
import re
import sys


def parse_dump(path):
    cells, modules = {}, {}
    cur_cell = cur_mod = cur_comp = None
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith("cell "):
            name, gate = line.split()[1], "gate=1" in line
            cur_cell = cells.setdefault(name, {"ports": [], "gate": gate})
            cur_mod = None
        elif line.startswith("  port "):
            cur_cell["ports"].append(line.split()[1])
        elif line.startswith("module "):
            cur_mod = modules.setdefault(line.split()[1], [])
        elif line.startswith("  comp "):
            f = line.split()
            cur_comp = {"cell": f[1], "name": f[2], "pins": []}
            cur_mod.append(cur_comp)
        elif line.startswith("    pin "):
            cur_comp["pins"].append(line.split(None, 2)[2])
    return cells, modules


def main():
    cells, modules = parse_dump(sys.argv[1])
    yj = json.load(open(sys.argv[2]))["modules"]
    errors, checked = [], 0
    for mname, comps in modules.items():
        ym = yj.get(mname)
        if ym is None:
            errors.append("module %s missing in yosys" % mname)
            continue
        names = {}
        for nn, info in ym["netnames"].items():
            bits = info["bits"]
            for i, b in enumerate(bits):
                names.setdefault(b, set()).add(nn if len(bits) == 1 else "%s[%d]" % (nn, i + info.get("offset", 0)))
        for c in comps:
            if c["cell"] == "-" or cells[c["cell"]]["gate"]:
                continue
            yc = ym["cells"].get(c["name"])
            if yc is None:
                errors.append("%s: instance %s missing in yosys" % (mname, c["name"]))
                continue
            for port, net in zip(cells[c["cell"]]["ports"], c["pins"]):
                m = re.match(r"(.*)\[(\d+)\]$", port)
                base, idx = (m.group(1), int(m.group(2))) if m else (port, 0)
                conn = yc["connections"].get(base)
                bit = conn[idx] if conn is not None and idx < len(conn) else None
                checked += 1
                if bit in ("0", "1"):
                    continue
                if net == "-":
                    if bit not in (None, "x", "z") and bit in names:
                        errors.append("%s.%s.%s: unconnected here, %s in yosys" % (mname, c["name"], port, sorted(names[bit])))
                    continue
                if bit is None or bit not in names or net not in names[bit]:
                    errors.append("%s.%s.%s: %s here, %s in yosys" % (mname, c["name"], port, net,
                                                                       sorted(names.get(bit, [])) if bit is not None else None))
    for e in errors:
        print(e)
    print("checked %d pins" % checked)
    sys.exit(1 if errors else 0)


main()
