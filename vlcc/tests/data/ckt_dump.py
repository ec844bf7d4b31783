#!/usr/bin/env python3
"""Independent dump of a compiled circuit, for the tests of vlcc.

Usage: ckt_dump.py MODEL

Decodes MODEL.ckt with Python's struct module (big-endian) and names its
nets and elements from MODEL.nnm. Prints one line per element, in file
order:

    <element name> <type code> <pin net names joined by ","> <words joined by ",">

and then one line per net: "net <name> <drivers> <loads>". A pin whose net
number is outside the net count prints "?<number>". Exits 1 when the records
do not fill the file exactly.
"""
import struct
import sys


def main():
    model = sys.argv[1]
    data = open(model + ".ckt", "rb").read()
    flags, outs, ins, total, elements, size, nets, reserved, version = \
        struct.unpack_from(">hhhhiiiii", data, 0)
    pos = 28 + 8 * total
    lines = open(model + ".nnm").read().splitlines()
    net_names = {}
    net_lines = []
    for line in lines[:nets]:
        f = line.split()
        net_names[int(f[0])] = f[4]
        net_lines.append("net %s %s %s" % (f[4], f[1], f[2]))
    el_names = [l.split()[1] for l in lines[nets:]]
    out = []
    for k in range(elements):
        rsize, rtype, npins = struct.unpack_from(">iii", data, pos)
        pins = [struct.unpack_from(">ii", data, pos + 12 + 8 * i) for i in range(npins)]
        nwords = (rsize - 12 - 8 * npins) // 4
        words = struct.unpack_from(">%di" % nwords, data, pos + 12 + 8 * npins)
        pos += rsize
        names = [net_names.get(n, "?%d" % n) for _, n in pins]
        out.append("%s %d %s %s" % (el_names[k] if k < len(el_names) else "?", rtype,
                                    ",".join(names), ",".join(str(w) for w in words)))
    if pos != len(data):
        print("records end at %d, file has %d bytes" % (pos, len(data)))
        sys.exit(1)
    print("\n".join(out + net_lines))


if __name__ == "__main__":
    main()
