#!/usr/bin/env python3
"""Independent check of the files vlcc wrote for a flat gate-level netlist.

Usage: check_ckt.py NETLIST.v MODEL DFF

Reads NETLIST.v (a flat top module of gate primitives, optionally with
instances of a flip-flop module `dff`), decodes MODEL.ckt, MODEL.nnm,
MODEL.flt and MODEL.nam with Python's struct module (big-endian), and checks
them against the netlist. DFF tells how a `dff` instance is compiled:
"switch" (the switch-level module of the file: two nmos and three not gates,
four internal nets), "mapped" (a library module holding one kyp_dff1
instance with set and clear tied to 1'b1: one DFF1 element and the module's
supply1 net) or "none". Prints every mismatch and exits 1 when there is one.
"""
import collections
import re
import struct
import sys

GATE_TYPES = {"and": 16, "nand": 17, "or": 18, "nor": 19, "xor": 24, "xnor": 25,
              "buf": 22, "not": 23}
ERRORS = []


def check(cond, what):
    if not cond:
        ERRORS.append(what)


def statements(path, module):
    text = open(path).read()
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    m = re.search(r"\bmodule\s+%s\b(.*?)\bendmodule\b" % re.escape(module), text, re.S)
    if not m:
        sys.exit("module %s not found in %s" % (module, path))
    return [s.strip() for s in m.group(1).split(";") if s.strip()]


def names(decl):
    return [n.strip() for n in decl.split(",") if n.strip()]


def netlist(path, model):
    stmts = statements(path, model)
    header = stmts[0]
    ports = names(header[header.index("(") + 1:header.rindex(")")])
    inputs, outputs, wires, gates = [], [], [], []
    for s in stmts[1:]:
        word, rest = s.split(None, 1)
        if word == "input":
            inputs += names(rest)
        elif word == "output":
            outputs += names(rest)
        elif word == "wire":
            wires += names(rest)
        else:
            m = re.match(r"([A-Za-z_]\w*)\s*\((.*)\)$", rest, re.S)
            check(m is not None, "unreadable statement: " + s)
            gates.append((word, m.group(1), names(m.group(2))))
    return ports, inputs, outputs, wires, gates


def read_ckt(path):
    data = open(path, "rb").read()
    flags, outs, ins, total, elements, size, nets, reserved, version = \
        struct.unpack_from(">hhhhiiiii", data, 0)
    pos = 28
    ports = []
    for _ in range(total):
        ports.append(struct.unpack_from(">ii", data, pos))
        pos += 8
    start = pos
    els = []
    for _ in range(elements):
        rsize, rtype, npins = struct.unpack_from(">iii", data, pos)
        pins = [struct.unpack_from(">ii", data, pos + 12 + 8 * k) for k in range(npins)]
        nwords = (rsize - 12 - 8 * npins) // 4
        words = struct.unpack_from(">%di" % nwords, data, pos + 12 + 8 * npins)
        els.append((rsize, rtype, pins, words))
        pos += rsize
    check(pos == len(data), "bytes after the last element record")
    check(size == pos - start, "element section size %d, records take %d" % (size, pos - start))
    hdr = dict(flags=flags, outputs=outs, inputs=ins, ports=total, elements=elements,
               nets=nets, reserved=reserved, version=version)
    return hdr, ports, els


def read_name(data, pos):
    (length,) = struct.unpack_from(">h", data, pos)
    raw = data[pos + 2:pos + 2 + length]
    return raw.split(b"\0")[0].decode(), pos + 2 + length


def main():
    path, model, dff = sys.argv[1], sys.argv[2], sys.argv[3]
    ports, inputs, outputs, wires, gates = netlist(path, model)
    hdr, port_recs, els = read_ckt(model + ".ckt")

    # Header.
    check(hdr["flags"] == 0x100, "flags %#x" % hdr["flags"])
    check(hdr["version"] == 4, "version %d" % hdr["version"])
    check(hdr["reserved"] == 0, "reserved word %d" % hdr["reserved"])
    check(hdr["outputs"] == len(outputs), "outputs %d, netlist %d" % (hdr["outputs"], len(outputs)))
    check(hdr["inputs"] == len(inputs), "inputs %d, netlist %d" % (hdr["inputs"], len(inputs)))
    check(hdr["ports"] == len(ports), "ports %d, netlist %d" % (hdr["ports"], len(ports)))

    # Ports: output records first, each with the port's position in the
    # port list; nets numbered from 1, outputs then inputs, in port order.
    position = {p: i + 1 for i, p in enumerate(ports)}
    ordered_out = [p for p in ports if p in outputs]
    ordered_in = [p for p in ports if p in inputs]
    expected = [(position[p], k + 1) for k, p in enumerate(ordered_out)]
    expected += [(position[p], len(ordered_out) + k + 1) for k, p in enumerate(ordered_in)]
    check(port_recs == expected, "port records %s, expected %s" % (port_recs[:6], expected[:6]))

    # Elements by type.
    dffs = [g for g in gates if g[0] == "dff"]
    want = collections.Counter(GATE_TYPES[g[0]] for g in gates if g[0] != "dff")
    internal = set(wires)
    for g in gates:
        internal.update(t for t in g[2] if t not in inputs and t not in outputs)
    per_dff_nets = 0
    if dff == "switch":
        want[90] += 2 * len(dffs)
        want[23] += 3 * len(dffs)
        per_dff_nets = 4
    elif dff == "mapped":
        want[49] += len(dffs)
        per_dff_nets = 1
    got = collections.Counter(e[1] for e in els)
    check(got == want, "element types %s, expected %s" % (dict(got), dict(want)))
    check(hdr["elements"] == len(els), "element count")
    nets = len(ports) + len(internal) + per_dff_nets * len(dffs)
    check(hdr["nets"] == nets, "nets %d, expected %d" % (hdr["nets"], nets))

    # Records: sizes, pins (output first), words, net numbers in range; the
    # top module's gates in source order come first with their terminal count.
    pins_total = 0
    for k, (rsize, rtype, pins, words) in enumerate(els):
        check(rsize == 12 + 8 * len(pins) + 4 * len(words), "element %d size" % (k + 1))
        check([d for d, _ in pins] == [1] + [2] * (len(pins) - 1),
              "element %d directions %s" % (k + 1, [d for d, _ in pins]))
        check(all(1 <= n <= hdr["nets"] for _, n in pins), "element %d net out of range" % (k + 1))
        check(len(words) in (4, 3), "element %d words %s" % (k + 1, words))
        pins_total += len(pins)
    top = [g for g in gates if g[0] != "dff"]
    for k, g in enumerate(top):
        check(len(els[k][2]) == len(g[2]),
              "gate %s: %d pins, netlist %d" % (g[1], len(els[k][2]), len(g[2])))
        check(els[k][1] == GATE_TYPES[g[0]], "gate %s: type %d" % (g[1], els[k][1]))

    # Names: one line per net (at most one driver), then the elements.
    lines = open(model + ".nnm").read().splitlines()
    net_lines = [l.split() for l in lines[:hdr["nets"]]]
    check([int(f[0]) for f in net_lines] == list(range(1, hdr["nets"] + 1)), "net numbers")
    check(all(int(f[1]) in (0, 1) for f in net_lines), "a net with several drivers")
    check(sum(int(f[1]) for f in net_lines) == len(els), "driver total")
    check(sum(int(f[2]) for f in net_lines) == pins_total - len(els), "load total")
    names_by_net = {int(f[0]): f[4] for f in net_lines}
    for (port, net) in port_recs:
        check(names_by_net.get(net) == ports[port - 1],
              "port %d on net %s named %s" % (port, net, names_by_net.get(net)))
    check(len(lines) - hdr["nets"] == len(els), "element lines")
    for k, g in enumerate(top):
        check(lines[hdr["nets"] + k].split()[1] == g[1], "element %d name" % (k + 1))

    # Fault list: both faults on every pin, undetected, in element order.
    flt = open(model + ".flt").read().splitlines()
    head = flt[0].split()
    check(head[0] == "202" and int(head[2]) == 2 * pins_total, "fault list header %s" % flt[0])
    check(len(flt) == 1 + 2 * pins_total, "fault records %d" % (len(flt) - 1))
    recs = [tuple(int(x) for x in l.split("\t")) for l in flt[1:7]]
    check(recs[:2] == [(1, 1, 0, 0), (1, 1, 1, 0)], "first fault records %s" % recs[:2])

    # Hierarchy names: models, components, the root last.
    data = open(model + ".nam", "rb").read()
    version, models, comps = struct.unpack_from(">iii", data, 0)
    check(version == 3400, "nam version %d" % version)
    check(models == (2 if dffs and dff != "none" else 1), "models %d" % models)
    check(comps == 1 + (len(dffs) if dff != "none" else 0), "components %d" % comps)
    name, _ = read_name(data, 12)
    check(name == model, "first model %s" % name)

    for e in ERRORS:
        print(e)
    sys.exit(1 if ERRORS else 0)


if __name__ == "__main__":
    main()
