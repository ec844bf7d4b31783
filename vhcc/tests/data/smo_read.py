#!/usr/bin/env python3
"""Independent reader of the VHDL compiler's intermediate files, for the
tests of vhcc.

Usage: smo_read.py DIR NAME

Decodes DIR/NAME.smo and DIR/NAME.sms with Python's struct module
(big-endian, no alignment; counted strings are an int16 even length, the
upper-case text and a zero byte after an odd text) and prints:

    header <flag> <outputs> <inputs> <ports> <elements> <nets> <models>
    port <pin> <O|I|B> <name>
    inst <label> <type> <mode>:<net name> ... [assoc <formal> ...] [generic "<text>" ...]
    model <name> <formal count> <formal> ...
    generic <name>

Net names are the port names of the .sms and its internal net names.
Checks, and exits 1 with a message when one fails: version 3; every record
size a multiple of 4 and equal to 20 + 8 x pins + the string bytes
rounded up; the element section size equal to the sum of the record sizes;
nets equal to ports plus internal nets; every net number in 1..nets and
named exactly once; type codes 1..127 or 1025..1024 + models; both headers
agreeing; both files read to their last byte; counted strings well formed.
"""
import struct
import sys


class Reader:
    def __init__(self, data, what):
        self.data, self.pos, self.what = data, 0, what

    def fail(self, text):
        print("%s: %s at byte %d" % (self.what, text, self.pos))
        sys.exit(1)

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            self.fail("short file")
        v = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return v if len(v) > 1 else v[0]

    def counted(self):
        n = self.take(">h")
        if n < 0 or n % 2:
            self.fail("odd or negative string length %d" % n)
        raw = self.data[self.pos:self.pos + n]
        if len(raw) != n:
            self.fail("short string")
        self.pos += n
        text = raw.rstrip(b"\0").decode("latin-1")
        if len(raw) - len(text) > 1 or (len(raw) - len(text) == 1 and len(text) % 2 == 0):
            self.fail("bad padding of %r" % raw)
        if text != text.upper():
            self.fail("lower-case text %r" % text)
        return text


def main():
    d, name = sys.argv[1:3]
    smo = Reader(open("%s/%s.smo" % (d, name), "rb").read(), name + ".smo")
    sms = Reader(open("%s/%s.sms" % (d, name), "rb").read(), name + ".sms")
    flag, outs, ins, ports, elements, size, nets, models, version = smo.take(">hhhhiiiii")
    if version != 3:
        smo.fail("version %d" % version)
    port_records = [smo.take(">ii") for _ in range(ports)]
    start = smo.pos
    records = []
    for _ in range(elements):
        at = smo.pos
        rsize, rtype, npins = smo.take(">iii")
        pins = [smo.take(">ii") for _ in range(npins)]
        abytes, ngen = smo.take(">ii")
        a0 = smo.pos
        assoc = []
        while smo.pos - a0 < abytes:
            assoc.append(smo.counted())
        if smo.pos - a0 != abytes:
            smo.fail("association bytes")
        gens = [smo.counted() for _ in range(ngen)]
        used = smo.pos - at
        if rsize % 4 or rsize != (used + 3) // 4 * 4:
            smo.fail("record size %d for %d bytes" % (rsize, used))
        if any(b != 0 for b in smo.data[smo.pos:at + rsize]):
            smo.fail("filler not zero")
        smo.pos = at + rsize
        if not (1 <= rtype <= 127 or 1025 <= rtype <= 1024 + models):
            smo.fail("type code %d" % rtype)
        records.append((rtype, pins, assoc, gens))
    if smo.pos - start != size:
        smo.fail("element section %d, header says %d" % (smo.pos - start, size))
    if smo.pos != len(smo.data):
        smo.fail("trailing bytes")

    sports, sinst, snets, smodels, sgen = sms.take(">hiiii")
    if (sports, sinst, smodels) != (ports, elements, models) or sports + snets != nets:
        sms.fail("headers disagree")
    names = {}
    lines = ["header %d %d %d %d %d %d %d" % (flag, outs, ins, ports, elements, nets, models)]
    for k, (pin, net) in enumerate(port_records):
        spin = sms.take(">i")
        pname = sms.counted()
        if spin != pin:
            sms.fail("port pin %d against %d" % (spin, pin))
        if net in names:
            sms.fail("net %d named twice" % net)
        names[net] = pname
        role = "O" if k < outs else "I" if k < outs + ins else "B"
        lines.append("port %d %s %s" % (pin, role, pname))
    labels = [sms.counted() for _ in range(elements)]
    for _ in range(snets):
        n = sms.take(">i")
        if n in names:
            sms.fail("net %d named twice" % n)
        names[n] = sms.counted()
    if sorted(names) != list(range(1, nets + 1)):
        sms.fail("net numbers %s" % sorted(names))
    for label, (rtype, pins, assoc, gens) in zip(labels, records):
        text = "inst %s %d %s" % (label, rtype, " ".join("%d:%s" % (m, names[n]) for m, n in pins))
        if assoc:
            text += " assoc " + " ".join(assoc)
        if gens:
            text += " generic " + " ".join('"%s"' % g for g in gens)
        lines.append(text)
    for _ in range(models):
        mname = sms.counted()
        f = sms.take(">i")
        lines.append(" ".join(["model", mname, str(f)] + [sms.counted() for _ in range(f)]))
    for _ in range(sgen):
        lines.append("generic " + sms.counted())
    if sms.pos != len(sms.data):
        sms.fail("trailing bytes")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
