#!/usr/bin/env python3
"""Oracle of fodelay's tests: writes a random circuit compiled "from VHDL"
(header flag 0x100 clear, VHDL word counts) with its .nnm and .na files,
computes every parameter word fodelay must write with its own model of the
load delays,
and checks the rewritten .ckt word by word.

Usage:
  fodelay_check.py make DIR MODEL SEED GATES   writes MODEL.ckt/.nnm/.na and MODEL.expected
  fodelay_check.py check DIR MODEL             compares MODEL.ckt with MODEL.expected

The model (a net's load is charged once, to the first driver in element order):
  load(n) = LOAD attributes of n + per fanout element: nothing for PULLUP,
  PULLDOWN and behaviour types 128..1024; wired(W) for a wired element
  (types 33, 34, 35, 37, 38, 39, 40, 41); its word 4 otherwise.
  wired(W) = sum over W's output pins (mode 1 or 3) of: the known load of
  the net; or, when unknown and the net has fanouts, its LOAD attributes
  plus word 4 of its fanouts of types 1..127 that are not wired and of types
  above 1024 (this becomes the net's load); nothing otherwise.
  For each element of type 1..127 other than PULLUP/PULLDOWN, each pin of
  mode 1 or 3 whose net has no load yet: word 0 += (load*w2 + 50) // 100,
  word 1 += (load*w3 + 50) // 100 (C division: toward zero), and for TSB/TSI
  word 8 and word 6 get the same two amounts. Then words 2, 3 and 4 become
  0 where present; the header gains flags 0x0010 and 0x4000 and the section
  size is the sum of the record sizes.
.na records: "NA <net> (LOAD=<n>)" adds n to the net named <net> upper-cased
(first net of that name in number order); other attributes, other record
types and unknown nets add nothing.
"""
import json
import os
import random
import struct
import sys

AND, NAND, OR, NOR, BUF, INV, XOR = 16, 17, 18, 19, 22, 23, 24
TSB, TSI, WIRED_AND, WIRED_OR, DEL, WIRED_TRI0 = 31, 32, 33, 34, 36, 40
DFF1, PULLUP, PULLDOWN, UDP = 49, 103, 104, 4097
WIRED = {33, 34, 35, 37, 38, 39, 40, 41}


def cdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def words_of(rnd, count):
    w = [rnd.randint(0, 100), rnd.randint(0, 100), rnd.randint(0, 60), rnd.randint(0, 60), rnd.randint(0, 20)]
    w += [rnd.randint(0, 50) for _ in range(count - 5)]
    return w[:count]


def make(out_dir, model, seed, gates):
    rnd = random.Random(seed)
    nets = []  # names

    def new_net(name=None):
        nets.append(name or "N%d" % (len(nets) + 1))
        return len(nets)

    inputs = [new_net() for _ in range(6)]
    elements = []
    live = list(inputs)
    for g in range(gates):
        kind = rnd.random()
        if kind < 0.05 and len(live) >= 2:
            # two gates into a wired element whose output feeds on
            a, b = new_net(), new_net()
            for n in (a, b):
                elements.append({"type": rnd.choice([AND, OR]), "pins": [[1, n]] + [[2, x] for x in rnd.sample(live, 2)],
                                 "words": words_of(rnd, 7)})
            out = new_net()
            elements.append({"type": rnd.choice([WIRED_AND, WIRED_OR, WIRED_TRI0]),
                             "pins": [[1, out], [2, a], [2, b]], "words": words_of(rnd, 6)})
            live.append(out)
        elif kind < 0.09:
            out = new_net()
            elements.append({"type": rnd.choice([TSB, TSI]), "pins": [[1, out], [2, rnd.choice(live)], [2, rnd.choice(live)]],
                             "words": words_of(rnd, 11)})
            live.append(out)
        elif kind < 0.11:
            elements.append({"type": rnd.choice([PULLUP, PULLDOWN]), "pins": [[1, rnd.choice(live)]], "words": [5]})
        elif kind < 0.13:
            out = new_net()
            elements.append({"type": UDP, "pins": [[1, out], [2, rnd.choice(live)], [2, rnd.choice(live)]],
                             "words": words_of(rnd, 7)})
            live.append(out)
        elif kind < 0.16:
            out = new_net()
            elements.append({"type": DFF1, "pins": [[1, out]] + [[2, rnd.choice(live)] for _ in range(4)],
                             "words": words_of(rnd, 7)})
            live.append(out)
        elif kind < 0.18:
            out = new_net()
            elements.append({"type": DEL, "pins": [[1, out], [2, rnd.choice(live)]], "words": words_of(rnd, 6)})
            live.append(out)
        else:
            out = new_net()
            t = rnd.choice([AND, NAND, OR, NOR, XOR, BUF, INV])
            ins = 1 if t in (BUF, INV) else rnd.randint(2, 4)
            mode = 3 if t == BUF and rnd.random() < 0.3 else 1
            elements.append({"type": t, "pins": [[mode, out]] + [[2, rnd.choice(live)] for _ in range(ins)],
                             "words": words_of(rnd, 7)})
            live.append(out)
    # A few names in lower case (never matched by the upper-cased .na
    # names) and one name shared by two nets (the first one is charged).
    for k in rnd.sample(range(len(nets)), max(1, len(nets) // 20)):
        nets[k] = nets[k].lower()
    nets[-1] = nets[len(nets) // 2]
    # .na lines
    na = []
    attrs = {}
    first_of = {}
    for k, name in enumerate(nets, 1):
        first_of.setdefault(name, k)
    for _ in range(max(4, len(nets) // 4)):
        k = rnd.randrange(len(nets))
        v = rnd.randint(0, 30)
        name = nets[k]
        r = rnd.random()
        if r < 0.6:
            na.append("NA %s (LOAD=%d)" % (name.lower() if rnd.random() < 0.3 else name, v))
            if name == name.upper():
                first = first_of[name]
                attrs[first] = attrs.get(first, 0) + v
        elif r < 0.7:
            na.append("NA %s (INPUTLOAD=%d)" % (name, v))
        elif r < 0.8:
            na.append("XX %s (LOAD=%d)" % (name, v))
        elif r < 0.9:
            na.append("NA NO_SUCH_NET_%d (LOAD=%d)" % (v, v))
        else:
            na.append("NA %s (LOAD)" % name)
    write(out_dir, model, nets, elements, inputs)
    with open(os.path.join(out_dir, model + ".na"), "w") as f:
        f.write("\n".join(na) + "\n")
    expected = compute(nets, elements, attrs)
    with open(os.path.join(out_dir, model + ".expected"), "w") as f:
        json.dump(expected, f)


def write(out_dir, model, nets, elements, inputs):
    parts = []
    for e in elements:
        size = 12 + 8 * len(e["pins"]) + 4 * len(e["words"])
        parts.append(struct.pack(">iii", size, e["type"], len(e["pins"])))
        for p in e["pins"]:
            parts.append(struct.pack(">ii", *p))
        parts.append(struct.pack(">%di" % len(e["words"]), *e["words"]))
    body = b"".join(parts)
    head = struct.pack(">hhhhiiiii", 0, 0, len(inputs), len(inputs), len(elements), len(body), len(nets), 0, 4)
    for k, n in enumerate(inputs, 1):
        head += struct.pack(">ii", k, n)
    with open(os.path.join(out_dir, model + ".ckt"), "wb") as f:
        f.write(head + body)
    with open(os.path.join(out_dir, model + ".nnm"), "w") as f:
        for i, name in enumerate(nets, 1):
            f.write("%5d\t%5d %5d %5d\t%s\n" % (i, 0, 0, 0, name))
        for i in range(1, len(elements) + 1):
            f.write("%5d  E%d\n" % (i, i))


def compute(nets, elements, attrs):
    fanouts = {}
    for i, e in enumerate(elements):
        for p in e["pins"]:
            if p[0] != 1:
                fanouts.setdefault(p[1], []).append(i)
    load = {}
    words = [list(e["words"]) for e in elements]

    def w(i, k):
        return words[i][k] if k < len(words[i]) else 0

    def wired(i):
        total = 0
        for mode, n in elements[i]["pins"]:
            if mode not in (1, 3):
                continue
            if n in load:
                total += load[n]
            elif fanouts.get(n):
                v = attrs.get(n, 0)
                for f in fanouts[n]:
                    t = elements[f]["type"]
                    if (1 <= t <= 127 and t not in WIRED) or t > 1024:
                        v += w(f, 4)
                load[n] = v
                total += v
        return total

    for i, e in enumerate(elements):
        t = e["type"]
        if not 1 <= t <= 127 or t in (PULLUP, PULLDOWN):
            continue
        for mode, n in e["pins"]:
            if mode not in (1, 3) or n in load:
                continue
            v = attrs.get(n, 0)
            for f in fanouts.get(n, []):
                ft = elements[f]["type"]
                if ft in (PULLUP, PULLDOWN) or 128 <= ft <= 1024:
                    continue
                v += wired(f) if ft in WIRED else w(f, 4)
            load[n] = v
            rise = cdiv(v * w(i, 2) + 50, 100)
            fall = cdiv(v * w(i, 3) + 50, 100)
            words[i][0] += rise
            words[i][1] += fall
            if t in (TSB, TSI):
                words[i][8] += rise
                words[i][6] += fall
    for i in range(len(words)):
        for k in (2, 3, 4):
            if k < len(words[i]):
                words[i][k] = 0
    return {"elements": [[e["type"], e["pins"], words[i]] for i, e in enumerate(elements)], "nets": len(nets)}


def check(out_dir, model):
    exp = json.load(open(os.path.join(out_dir, model + ".expected")))
    data = open(os.path.join(out_dir, model + ".ckt"), "rb").read()
    flags, outs, ins, total, count, size, nets, _, version = struct.unpack_from(">hhhhiiiii", data, 0)
    bad = []
    if flags & 0x4010 != 0x4010:
        bad.append("flags 0x%x lack 0x4010" % flags)
    pos = 28 + 8 * total
    if size != len(data) - pos:
        bad.append("section size %d, records %d" % (size, len(data) - pos))
    if count != len(exp["elements"]) or nets != exp["nets"]:
        bad.append("counts %d/%d" % (count, nets))
    for i, (t, pins, words) in enumerate(exp["elements"], 1):
        rsize, rtype, npins = struct.unpack_from(">iii", data, pos)
        got_pins = [list(struct.unpack_from(">ii", data, pos + 12 + 8 * k)) for k in range(npins)]
        nw = (rsize - 12 - 8 * npins) // 4
        got = list(struct.unpack_from(">%di" % nw, data, pos + 12 + 8 * npins))
        pos += rsize
        if rtype != t or got_pins != pins or got != words:
            bad.append("element %d: type %d pins %s words %s, expected %d %s %s" % (i, rtype, got_pins, got, t, pins, words))
            if len(bad) > 10:
                break
    if bad:
        print("\n".join(bad))
        sys.exit(1)
    print("all %d elements as expected" % len(exp["elements"]))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    else:
        check(sys.argv[2], sys.argv[3])
