#!/usr/bin/env python3
"""Writes a compiled circuit (.ckt, big-endian, format version 4) and its
names file (.nnm) from a JSON description, for the printers' tests.

Usage: ckt_write.py DIR MODEL JSON|@FILE

JSON keys:
  flags      header flag word (0x100: compiled from Verilog; clear: VHDL)
  outputs    output port count; inputs: input port count
  ports      [[port number, net number], ...] in file order
  nets       [[name, kind], ...] for nets 1..N
  elements   [{"name", "type", "pins": [[dir, net], ...], "words": [...]}]

The element section size is the sum of the record sizes; a record's size
is 12 + 8 x pins + 4 x words.
"""
import json
import os
import struct
import sys


def main():
    out_dir, model, text = sys.argv[1:4]
    if text.startswith("@"):
        text = open(text[1:]).read()
    d = json.loads(text)
    parts = []
    for e in d["elements"]:
        pins, words = e["pins"], e.get("words", [])
        size = 12 + 8 * len(pins) + 4 * len(words)
        parts.append(struct.pack(">iii", size, e["type"], len(pins)))
        for p in pins:
            parts.append(struct.pack(">ii", p[0], p[1]))
        parts.append(struct.pack(">%di" % len(words), *words))
    body = b"".join(parts)
    ports = d.get("ports", [])
    head = struct.pack(">hhhhiiiii", d.get("flags", 0), d.get("outputs", 0), d.get("inputs", 0),
                       len(ports), len(d["elements"]), len(body), len(d["nets"]), 0, 4)
    for p in ports:
        head += struct.pack(">ii", p[0], p[1])
    with open(os.path.join(out_dir, model + ".ckt"), "wb") as f:
        f.write(head + body)
    drivers = [0] * (len(d["nets"]) + 1)
    loads = [0] * (len(d["nets"]) + 1)
    for e in d["elements"]:
        for p in e["pins"]:
            if 0 < p[1] <= len(d["nets"]):
                if p[0] & ~8 == 1:
                    drivers[p[1]] += 1
                else:
                    loads[p[1]] += 1
    with open(os.path.join(out_dir, model + ".nnm"), "w") as f:
        for i, (name, kind) in enumerate(d["nets"], 1):
            f.write("%5d\t%5d %5d %5d\t%s\n" % (i, drivers[i], loads[i], kind, name))
        for i, e in enumerate(d["elements"], 1):
            f.write("%5d  %s\n" % (i, e["name"]))


if __name__ == "__main__":
    main()
