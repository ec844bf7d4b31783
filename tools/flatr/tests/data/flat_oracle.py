"""The flattener's end-to-end oracle (used by flatr_oracle.py): writes ISCAS
netlists and small designs as intermediate files, and predicts from the
flattening rules alone the flat circuit that flatr must write.

Rules predicted:
  elements: the top's leaf components in order, then per structural
    instance (component order, depth first) its entity's leaf components
    and then its own instances; names are the instance path joined by "."
    before the component's name.
  nets: the top's nets as numbered in its files; per instance, the entity's
    port nets are the instance's pin nets (by port number) and its other
    nets get the next numbers, in number order, before its leaves.
  names: the last declaration in a pre-order walk (the top's ports by port
    number, each entity's named nets with its instance path; VCC, VDD, VSS
    and GND without path).
  generics: each map is a postfix expression over the containing entity's
    generics (the top's instances see none: 0); primitives keep as many
    words as their type has, zero-filled.
  wired nets: nets N..1 with several drivers (or a top input port driven
    inside) get a wired element (WIRE_GATE_k, output on the net) whose
    inputs are new nets WIRE_NET_k, one per driver, last-attached first;
    a driven input port first gets a DEL from the port to a new net that
    takes every former pin. Type: WIRED_BUS (or the -r/-t choice) with a
    variable-strength driver, else WIRED_AND (WIRED_OR for ECL).
  supply: every VCC/VDD net becomes the first one, named VCC; GND/VSS the
    first GND; the others are numbered in order.
  .nam: the modules in load order (depth first); one record per instance,
    children before parents and the top last, holding the instance's pins
    in its entity's port order with final net numbers.
"""
import json
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "dump", "tests", "data"))
import smos_write  # noqa: E402

GEN_WORDS = {16: 7, 17: 7, 18: 7, 19: 7, 22: 7, 23: 7, 24: 7, 25: 7, 49: 7, 31: 11, 32: 11, 33: 6, 34: 6, 35: 6,
             36: 6, 37: 6, 38: 6, 39: 6, 103: 1, 104: 1}
VARIABLE = {31, 32, 36, 42, 43, 44, 45, 33, 34, 35, 37, 38, 39, 40, 41, 90, 91, 92, 93, 95, 96, 98, 99, 103, 104}
SUPPLY = ("VCC", "VDD", "VSS", "GND")


# ---- writing ----------------------------------------------------------------

def dffv_design():
    return {"name": "dffv", "out": ["Q"], "in": ["D", "CK"], "inout": [], "number": {"Q": 1, "D": 2, "CK": 3},
            "nets": ["VCC"], "models": [], "generics": [],
            "components": [{"name": "ff", "type": 49,
                            "pins": [[1, "Q"], [2, "D"], [2, "CK"], [2, "VCC"], [2, "VCC"]], "generics": ["1", "2"]}]}


def entity(name, items, uses, keep, generics):
    """An entity holding `items` (components on named nets): its ports are
    the nets used outside it (or in `keep`) that it drives, and the nets it
    reads without driving them."""
    driven, order = [], []
    for c in items:
        for mode, n in c["pins"]:
            if n not in order:
                order.append(n)
            if mode == 1 and n not in driven:
                driven.append(n)
    inner = {}
    for c in items:
        for mode, n in c["pins"]:
            if mode == 2:
                inner[n] = inner.get(n, 0) + 1
    outs = [n for n in driven if uses.get(n, 0) > inner.get(n, 0) or n in keep]
    ins = [n for n in order if n not in driven]
    nets = [n for n in driven if n not in outs]
    d = {"name": name, "out": outs, "in": ins, "inout": [], "number": {n: k for k, n in enumerate(outs + ins, 1)},
         "nets": nets, "components": items, "models": [], "generics": generics}
    return d, [[1, n] for n in outs] + [[2, n] for n in ins]


def write_bench(out_dir, name, bench, vfile, mode):
    d = smos_write.design_from_bench(bench, name, False, mode != "flat", vfile)
    designs = [d]
    if mode != "flat":
        for m in d["models"]:
            if m["name"] == "DFFS":
                m["name"] = "dffv"
        if any(c["type"] == 1025 for c in d["components"]):
            designs.append(dffv_design())
    if mode == "hier":
        uses = {}
        for c in d["components"]:
            for m, n in c["pins"]:
                if m == 2:
                    uses[n] = uses.get(n, 0) + 1
        keep = set(d["out"])
        gates = [c for c in d["components"] if c["type"] < 1025]
        ffs = [c for c in d["components"] if c["type"] >= 1025]
        for c in gates:
            c["generics"] = ["RISE", "FALL 1 -"]
        blks = [gates[k:k + 6] for k in range(0, len(gates), 6)]
        mids = [blks[k:k + 2] for k in range(0, len(blks), 2)]
        top_comps = list(ffs)
        for mi, group in enumerate(mids):
            items, models = [], []
            for bi, blk in enumerate(group):
                bname = "blk%d_%d" % (mi, bi)
                bd, pins = entity(bname, blk, uses, keep, ["RISE", "FALL"])
                designs.append(bd)
                models.append({"name": bname, "ports": bd["out"] + bd["in"]})
                items.append({"name": "B%d" % bi, "type": 1025 + bi, "pins": pins, "generics": ["W 1 +", "W 3 *"]})
            md, pins = entity("mid%d" % mi, items, uses, keep, ["W"])
            md["models"] = models
            designs.append(md)
            d["models"].append({"name": md["name"], "ports": md["out"] + md["in"]})
            top_comps.append({"name": "M%d" % mi, "type": 1024 + len(d["models"]), "pins": pins, "generics": ["5"]})
        d["components"] = top_comps
        ports = set(d["in"]) | set(d["out"])
        inner = set()
        for c in top_comps:
            inner.update(n for _, n in c["pins"])
        d["nets"] = [n for n in d["nets"] if n in inner and n not in ports]
    for x in designs:
        smos_write.write(x, out_dir)


def write_small(out_dir, kind):
    designs = []
    if kind == "wired":
        # Several drivers of each strength class, in the top and in an
        # instance, and a top input port driven inside; the instance's names
        # WIRE_GATE_4 and WIRE_NET_7 make the added names start above them.
        sub = {"name": "wsub", "out": ["o"], "in": ["a", "b"], "inout": [], "number": {"o": 1, "a": 2, "b": 3},
               "nets": ["WIRE_NET_7"], "models": [], "generics": [],
               "components": [{"name": "t1", "type": 31, "pins": [[1, "o"], [2, "a"], [2, "b"]], "generics": []},
                              {"name": "t2", "type": 31, "pins": [[1, "o"], [2, "b"], [2, "a"]], "generics": []},
                              {"name": "g", "type": 16, "pins": [[1, "WIRE_NET_7"], [2, "a"], [2, "b"]], "generics": []},
                              {"name": "h", "type": 16, "pins": [[1, "WIRE_NET_7"], [2, "b"], [2, "a"]], "generics": []},
                              {"name": "WIRE_GATE_4", "type": 23, "pins": [[1, "o"], [2, "WIRE_NET_7"]], "generics": []}]}
        top = {"name": "wtop", "out": ["y", "z"], "in": ["a", "b", "p"], "inout": [],
               "number": {"a": 1, "b": 2, "p": 3, "y": 4, "z": 5}, "nets": ["n1", "n2", "n3"], "generics": [],
               "models": [{"name": "wsub", "ports": ["o", "a", "b"]}],
               "components": [{"name": "g1", "type": 16, "pins": [[1, "n1"], [2, "a"], [2, "b"]], "generics": ["1"]},
                              {"name": "g2", "type": 18, "pins": [[1, "n1"], [2, "b"], [2, "p"]], "generics": []},
                              {"name": "u", "type": 1025, "pins": [[1, "y"], [2, "n1"], [2, "p"]], "generics": []},
                              {"name": "t", "type": 31, "pins": [[1, "p"], [2, "a"], [2, "b"]], "generics": []},
                              {"name": "i", "type": 23, "pins": [[1, "z"], [2, "p"]], "generics": []},
                              {"name": "s1", "type": 31, "pins": [[1, "n2"], [2, "a"], [2, "b"]], "generics": []},
                              {"name": "s2", "type": 23, "pins": [[1, "n3"], [2, "n2"]], "generics": []}]}
        designs = [top, sub]
    elif kind == "rejected":
        # A driven supply net (two drivers: no wired element) and a latch
        # type the test generator does not support.
        designs = [{"name": "rtop", "out": ["y"], "in": ["a"], "inout": [], "number": {"a": 1, "y": 2},
                    "nets": ["VDD"], "generics": [], "models": [],
                    "components": [{"name": "pu", "type": 103, "pins": [[1, "VDD"]], "generics": []},
                                   {"name": "v", "type": 22, "pins": [[1, "VDD"], [2, "a"]], "generics": []},
                                   {"name": "l", "type": 47, "pins": [[1, "y"], [2, "a"], [2, "VDD"]],
                                    "generics": []}]}]
    elif kind == "supply":
        # VCC/VDD/GND/VSS nets in the top and in two instances, an UNUSED net.
        sub = {"name": "ssub", "out": ["o"], "in": ["a"], "inout": [], "number": {"o": 1, "a": 2},
               "nets": ["VCC", "GND", "UNUSED", "m"], "models": [], "generics": [],
               "components": [{"name": "g", "type": 16, "pins": [[1, "m"], [2, "a"], [2, "VCC"]], "generics": []},
                              {"name": "h", "type": 18, "pins": [[1, "o"], [2, "m"], [2, "GND"]], "generics": []},
                              {"name": "w", "type": 22, "pins": [[1, "UNUSED"], [2, "a"]], "generics": []}]}
        top = {"name": "stop", "out": ["y", "z"], "in": ["a"], "inout": [], "number": {"a": 1, "y": 2, "z": 3},
               "nets": ["VSS", "VDD", "q"], "generics": [], "models": [{"name": "ssub", "ports": ["o", "a"]}],
               "components": [{"name": "u1", "type": 1025, "pins": [[1, "y"], [2, "a"]], "generics": []},
                              {"name": "u2", "type": 1025, "pins": [[1, "q"], [2, "y"]], "generics": []},
                              {"name": "g", "type": 16, "pins": [[1, "z"], [2, "q"], [2, "VDD"], [2, "VSS"]],
                               "generics": ["2 3 *", "7 2 -", "-4"]}]}
        designs = [top, sub]
    elif kind == "assoc":
        # Declarations in another port order than the entity's, by position
        # and by name associations; generics through one level, one of them
        # undeclared; pin counts of primitives.
        sub = {"name": "asub", "out": ["o"], "in": ["a", "b"], "inout": [], "number": {"o": 1, "a": 2, "b": 3},
               "nets": ["m"], "models": [], "generics": ["W"],
               "components": [{"name": "g", "type": 16, "pins": [[1, "m"], [2, "a"], [2, "b"]],
                               "generics": ["W 2 *", "Q", "W"]},
                              {"name": "h", "type": 19, "pins": [[1, "o"], [2, "m"], [2, "a"]],
                               "generics": ["1", "2", "3", "4", "5", "6", "7", "8"]}]}
        top = {"name": "atop", "out": ["y", "z", "x"], "in": ["a", "b"], "inout": [],
               "number": {"a": 1, "b": 2, "y": 3, "z": 4, "x": 5}, "nets": ["n"], "generics": [],
               "models": [{"name": "asub", "ports": ["b", "o", "a"]}],
               "components": [{"name": "u1", "type": 1025, "pins": [[2, "b"], [1, "y"], [2, "a"]], "generics": ["8"]},
                              {"name": "u2", "type": 1025, "pins": [[2, "n"], [2, "a"], [1, "z"]],
                               "assocs": ["a", "b", "o"], "generics": ["W 1 +"]},
                              {"name": "bb", "type": 22, "pins": [[1, "x"], [2, "a"], [2, "b"]], "generics": []},
                              {"name": "pu", "type": 103, "pins": [[1, "n"], [2, "a"]], "generics": []}]}
        designs = [top, sub]
    elif kind == "bidir":
        # Bidirectional top ports driven inside (a tristate and an AND), read
        # by gates, one of them in an instance.
        sub = {"name": "bsub", "out": ["o"], "in": ["i"], "inout": [], "number": {"o": 1, "i": 2}, "nets": [],
               "models": [], "generics": [],
               "components": [{"name": "g", "type": 23, "pins": [[1, "o"], [2, "i"]], "generics": []}]}
        top = {"name": "btop", "out": ["y"], "in": ["a", "en"], "inout": ["P", "Q"],
               "number": {"a": 1, "P": 2, "y": 3, "en": 4, "Q": 5}, "nets": ["n"], "generics": [],
               "models": [{"name": "bsub", "ports": ["o", "i"]}],
               "components": [{"name": "t", "type": 31, "pins": [[1, "P"], [2, "en"], [2, "a"]], "generics": []},
                              {"name": "r", "type": 16, "pins": [[1, "y"], [2, "P"], [2, "n"]], "generics": []},
                              {"name": "u", "type": 1025, "pins": [[1, "n"], [2, "Q"]], "generics": []},
                              {"name": "q", "type": 16, "pins": [[1, "Q"], [2, "a"], [2, "en"]], "generics": []},
                              {"name": "x", "type": 31, "pins": [[1, "Q"], [2, "en"], [2, "a"]], "generics": []}]}
        designs = [top, sub]
    elif kind == "assocerr":
        # Name associations that do not fit the pins (too few, too many) and
        # one that names no port of the entity.
        sub = {"name": "esub", "out": ["o"], "in": ["a", "b"], "inout": [], "number": {"o": 1, "a": 2, "b": 3},
               "nets": [], "models": [], "generics": [],
               "components": [{"name": "g", "type": 16, "pins": [[1, "o"], [2, "a"], [2, "b"]], "generics": []}]}

        def top(name, assocs):
            return {"name": name, "out": ["y", "z"], "in": ["a", "b"], "inout": [],
                    "number": {"a": 1, "b": 2, "y": 3, "z": 4}, "nets": [], "generics": [],
                    "models": [{"name": "esub", "ports": ["b", "o", "a"]}],
                    "components": [{"name": "v%d" % k, "type": 1025, "pins": [[2, "b"], [1, out], [2, "a"]],
                                    "assocs": a, "generics": []} for k, (out, a) in enumerate(zip("yz", assocs), 1)]}
        designs = [top("etop", [["b", "o"], ["b", "o", "a", "a"]]), top("ntop", [["b", "zz", "a"], ["b", "o", "a"]]),
                   sub]
    elif kind == "unused":
        # A top net declared UNUSED with a driver and a fanout: it is named
        # after the port of the instance that reads it.
        sub = {"name": "usub", "out": ["o"], "in": ["i"], "inout": [], "number": {"o": 1, "i": 2}, "nets": [],
               "models": [], "generics": [],
               "components": [{"name": "g", "type": 23, "pins": [[1, "o"], [2, "i"]], "generics": []}]}
        top = {"name": "utop", "out": ["y"], "in": ["a"], "inout": [], "number": {"a": 1, "y": 2},
               "nets": ["UNUSED"], "generics": [], "models": [{"name": "usub", "ports": ["o", "i"]}],
               "components": [{"name": "b", "type": 22, "pins": [[1, "UNUSED"], [2, "a"]], "generics": []},
                              {"name": "u", "type": 1025, "pins": [[1, "y"], [2, "UNUSED"]], "generics": []}]}
        designs = [top, sub]
    elif kind == "deep":
        # 150 levels of entities, each holding the next and a gate.
        for k in range(150):
            inner = [{"name": "u", "type": 1025, "pins": [[1, "m"], [2, "i"]], "generics": []}] if k < 149 else []
            designs.append({"name": "d%d" % k if k else "dtop", "out": ["o"], "in": ["i"], "inout": [],
                            "number": {"o": 1, "i": 2}, "nets": ["m"], "generics": [],
                            "models": [{"name": "d%d" % (k + 1), "ports": ["o", "i"]}] if inner else [],
                            "components": inner + [{"name": "g", "type": 23, "pins": [[1, "o"], [2, "m" if inner
                                                                                              else "i"]],
                                                    "generics": []}]})
    elif kind == "cycle":
        # c1 holds c2, which holds c1 again.
        def holder(name, inner):
            return {"name": name, "out": ["o"], "in": ["i"], "inout": [], "number": {"o": 1, "i": 2}, "nets": [],
                    "generics": [], "models": [{"name": inner, "ports": ["o", "i"]}],
                    "components": [{"name": "x_" + inner, "type": 1025, "pins": [[1, "o"], [2, "i"]], "generics": []}]}
        designs = [holder("ctop", "c1"), holder("c1", "c2"), holder("c2", "c1")]
    else:
        raise SystemExit("unknown fixture " + kind)
    for x in designs:
        smos_write.write(x, out_dir)


# ---- prediction -------------------------------------------------------------

def postfix(text):
    stack, num, sign, pending = [], 0, 1, False
    for i, ch in enumerate(text):
        if ch.isdigit():
            num, pending = num * 10 + int(ch), True
        elif ch == " ":
            if pending:
                stack.append(sign * num)
            num, sign, pending = 0, 1, False
        elif ch in "*+/" or (ch == "-" and (i + 1 == len(text) or text[i + 1] == " ")):
            e, g = stack.pop(), stack.pop()
            stack.append(g * e if ch == "*" else g + e if ch == "+" else g - e if ch == "-" else int(g / e))
            num, sign, pending = 0, 1, False
        elif ch == "-":
            sign = -1
    return sign * num if pending else stack.pop()


def evaluate(expr, params):
    out = []
    for tok in expr.split(" "):
        if tok and (tok[0].isalpha() or tok[0] == "\\"):
            out.append(str(params.get(tok, 0)) if params is not None else "0")
        else:
            out.append(tok)
    return postfix(" ".join(out))


def predict(out_dir, name, tech):
    def load(n):
        return json.load(open(os.path.join(out_dir, n + ".design.json")))

    top = load(name)
    modules = [name]
    elements, names = [], {}
    top_ports = top["out"] + top["in"] + top["inout"]
    n_read = len(top_ports) + len(top["nets"])
    bidir = top["inout"]
    # Each bidirectional top port becomes an output port (a new port number
    # after the others, on the port's net) and an input port (its own number,
    # on a new net "<name>___I"), joined by a DEL from the input side.
    split_net = {p: n_read + k for k, p in enumerate(bidir, 1)}
    # The top's port nets keep their names: only internal nets named like a
    # supply are merged into it.
    port_nets = set()
    counter = [n_read + len(bidir)]

    records = []  # (module number, instance pins {mode, flat net}) in completion order

    def flatten(d, netmap, prefix, params, is_top):
        net_no = d["_net_no"]
        if is_top:
            for p in top_ports:
                names[netmap[net_no[p]]] = p
                port_nets.add(netmap[net_no[p]])
            for p in bidir:
                names[split_net[p]] = p + "___I"
        for n in d["nets"]:
            names[netmap[net_no[n]]] = n if n in SUPPLY else prefix + n
        for c in d["components"]:
            if 1025 <= c["type"] <= 4096:
                continue
            words = [0] * GEN_WORDS.get(c["type"], 0)
            if c["type"] in (103, 104) and words:
                words[0] = 1
            for k, g in enumerate(c.get("generics", [])[:len(words)]):
                words[k] = evaluate(g, params)
            elements.append({"type": c["type"], "pins": [[m, netmap[net_no[n]]] for m, n in c["pins"]],
                             "words": words, "name": prefix + c["name"]})
        if is_top:
            for k, p in enumerate(bidir, 1):
                elements.append({"type": 36, "pins": [[1, net_no[p]], [2, split_net[p]]], "words": [0] * 6,
                                 "name": "BIDIR_GATE___%d" % k})
        for c in d["components"]:
            if not 1025 <= c["type"] <= 4096:
                continue
            sub = load(d["models"][c["type"] - 1025]["name"])
            if sub["name"] not in modules:
                modules.append(sub["name"])
            pins = [netmap[net_no[n]] for _, n in c["pins"]]
            subnet = sub["_net_no"]
            # A declaration in another order than the entity's ports names
            # each pin's port: by its name association, else by position.
            entity_order = sorted(sub["out"] + sub["in"] + sub["inout"], key=lambda p: sub["number"][p])
            decl = d["models"][c["type"] - 1025]["ports"]
            by_pin = None
            if decl and decl != entity_order:
                by_pin = c.get("assocs") or decl
            smap = {}
            for p in sub["out"] + sub["in"] + sub["inout"]:
                smap[subnet[p]] = pins[by_pin.index(p)] if by_pin else pins[sub["number"][p] - 1]
            for k in range(1, len(subnet) + 1):
                if k not in smap:
                    counter[0] += 1
                    smap[k] = counter[0]
            values = {}
            for k, g in enumerate(sub["generics"]):
                gens = c.get("generics", [])
                values[g] = evaluate(gens[k], params if not is_top else None) if k < len(gens) else 0
            flatten(sub, smap, prefix + c["name"] + ".", values, False)
            # Its hierarchy name record follows those of its own instances.
            # The pins stand in the entity's port order.
            order = [by_pin.index(q) if by_pin else sub["number"][q] - 1 for q in entity_order]
            records.append((modules.index(sub["name"]) + 1, [[c["pins"][j][0], pins[j]] for j in order]))

    flatten(top, {k: k for k in range(1, n_read + 1)}, "", None, True)
    n_flat = counter[0]
    kinds = {}
    o, i = len(top["out"]), len(top["in"])
    for p in top["in"]:
        kinds[top["_net_no"][p]] = 2

    # Wired nets, numbered above the WIRE_GATE_n / WIRE_NET_n names loaded.
    gate_base = net_base = 0
    for m in modules:
        d = load(m)
        for c in d["components"]:
            g = re.match(r"WIRE_GATE.(\d+)", c["name"])
            gate_base = max(gate_base, int(g.group(1))) if g else gate_base
        for n in d["nets"]:
            g = re.match(r"WIRE_NET_(\d+)", n)
            net_base = max(net_base, int(g.group(1))) if g else net_base
    wired_type = 39 if tech in ("TTL", "ECL") else 35
    def lists():
        drv, fan = {}, {}
        for e, el in enumerate(elements):
            for k, (m, n) in enumerate(el["pins"]):
                (drv if m == 1 else fan if m == 2 else {}).setdefault(n, []).append((e, k))
        return drv, fan
    drv, fan = lists()
    added_gates, added_nets = 0, 0
    for b in range(n_flat, 0, -1):
        d_b = drv.get(b, [])
        inport = kinds.get(b) == 2
        if (not inport and len(d_b) < 2) or (inport and not d_b):
            continue
        out_net, drivers = b, list(d_b)
        if inport:
            added_nets += 1
            m = n_flat + added_nets
            names[m] = "WIRE_NET_%d" % (added_nets + net_base)
            added_gates += 1
            elements.append({"type": 36, "pins": [[1, m], [2, b]], "words": [0] * 6,
                             "name": "WIRE_GATE_%d" % (added_gates + gate_base)})
            for e, k in drivers + fan.get(b, []):
                elements[e]["pins"][k][1] = m
            drivers.append((len(elements) - 1, 0))
            out_net = m
        if names.get(b) in SUPPLY and b not in port_nets:
            drv, fan = lists()
            continue
        added_gates += 1
        gate = {"type": 0, "pins": [[1, out_net]], "words": [0] * 6, "name": "WIRE_GATE_%d" % (added_gates + gate_base)}
        var = fixed = 0
        for e, k in reversed(drivers):
            added_nets += 1
            w = n_flat + added_nets
            names[w] = "WIRE_NET_%d" % (added_nets + net_base)
            t = elements[e]["type"]
            if t in VARIABLE:
                var += 1
            elif 1 <= t <= 127 or 4097 <= t <= 6144:
                fixed += 1
            elements[e]["pins"][k][1] = w
            gate["pins"].append([2, w])
        gate["type"] = wired_type if var else (34 if tech == "ECL" else 33)
        elements.append(gate)
        drv, fan = lists()

    # Supply merge and final numbers.
    total = n_flat + added_nets
    final, vcc, gnd, count = {}, 0, 0, 0
    final_names = {}
    for n in range(1, total + 1):
        nm = names.get(n, "")
        if n in port_nets:
            count += 1
            final[n] = count
            final_names[count] = nm
            continue
        if nm in ("VCC", "VDD") and vcc:
            final[n] = vcc
            continue
        if nm in ("GND", "VSS") and gnd:
            final[n] = gnd
            continue
        count += 1
        final[n] = count
        if nm in ("VCC", "VDD"):
            vcc, nm = count, "VCC"
        elif nm in ("GND", "VSS"):
            gnd, nm = count, "GND"
        final_names[count] = nm
    for el in elements:
        for p in el["pins"]:
            p[1] = final[p[1]]
    drivers = {k: 0 for k in range(1, count + 1)}
    fanouts = dict(drivers)
    for el in elements:
        for m, n in el["pins"]:
            if m == 1:
                drivers[n] += 1
            elif m == 2:
                fanouts[n] += 1
    net_no, number, total_read = top["_net_no"], top["number"], len(top_ports)
    ports = [(number[p], final[net_no[p]]) for p in top["out"]]
    ports += [(total_read + k, final[net_no[p]]) for k, p in enumerate(bidir, 1)]
    ports += [(number[p], final[net_no[p]]) for p in top["in"]]
    ports += [(number[p], final[split_net[p]]) for p in bidir]
    tech_code = {"TTL": 1, "ECL": 2}.get(tech, 3)
    return {"elements": elements, "names": final_names, "drivers": drivers, "fanouts": fanouts, "ports": ports,
            "header": (tech_code, o + len(bidir), i + len(bidir), o + i + 2 * len(bidir), len(elements), count,
                       len(top["models"])), "modules": modules,
            "records": [(m, [[mode, final[n]] for mode, n in pins]) for m, pins in records] + [(1, None)],
            "rejected": any(el["type"] in (46, 47) for el in elements) or
            any(drivers[n] for n in (vcc, gnd) if n)}


def nnm_text(p):
    out = []
    port_final = {net for _, net in p["ports"]}
    for n in range(1, len(p["names"]) + 1):
        nm = p["names"][n]
        port = n in port_final
        kind = 8 if (nm == "GND" and not port) or nm.endswith("KYP_SUPPLY0") else \
            9 if (nm == "VCC" and not port) or nm.endswith("KYP_SUPPLY1") else 0
        out.append("%5d\t%5d %5d %5d\t%s\n" % (n, p["drivers"][n], p["fanouts"][n], kind, nm))
    for k, el in enumerate(p["elements"], 1):
        out.append("%5d  %s\n" % (k, el["name"]))
    return "".join(out)


def ckt_bytes(p):
    body = b""
    for el in p["elements"]:
        size = 12 + 8 * len(el["pins"]) + 4 * len(el["words"])
        body += struct.pack(">iii", size, el["type"], len(el["pins"]))
        body += b"".join(struct.pack(">ii", m, n) for m, n in el["pins"])
        body += struct.pack(">%di" % len(el["words"]), *el["words"])
    tech, o, i, t, e, nets, models = p["header"]
    head = struct.pack(">hhhhiiiii", tech, o, i, t, e, len(body), nets, models, 4)
    head += b"".join(struct.pack(">ii", *r) for r in p["ports"])
    return head + body


def check(out_dir, name, tech):
    p = predict(out_dir, name, tech)
    bad = []
    got = open(os.path.join(out_dir, name + ".nnm")).read()
    want = nnm_text(p)
    if got != want:
        gl, wl = got.splitlines(), want.splitlines()
        diff = [(k, a, b) for k, (a, b) in enumerate(zip(gl, wl)) if a != b][:5]
        bad.append(".nnm differs (%d/%d lines): %s" % (len(gl), len(wl), diff))
    ckt = os.path.join(out_dir, name + ".ckt")
    if p["rejected"]:
        if os.path.exists(ckt):
            bad.append(".ckt written despite a rejected element")
    else:
        data = open(ckt, "rb").read()
        want_b = ckt_bytes(p)
        if data != want_b:
            at = next((k for k in range(min(len(data), len(want_b))) if data[k] != want_b[k]), min(len(data), len(want_b)))
            bad.append(".ckt differs at byte %d (sizes %d/%d)" % (at, len(data), len(want_b)))
    nam = open(os.path.join(out_dir, name + ".nam"), "rb").read()
    version, models, records = struct.unpack_from(">iii", nam, 0)
    pos, got_models = 12, []
    for _ in range(models):
        ln = struct.unpack_from(">h", nam, pos)[0]
        got_models.append(nam[pos + 2:pos + 2 + ln].rstrip(b"\0").decode())
        pos += 2 + ln
        _, np_, nc, nn = struct.unpack_from(">iiii", nam, pos)
        pos += 16
        for _ in range(np_ + nc + nn):
            pos += 2 + struct.unpack_from(">h", nam, pos)[0]
    # Component records: module number and the instance's pins (mode, final
    # net), children before parents, the top's last.
    sizes = []
    pos2 = 12
    for _ in range(models):
        pos2 += 2 + struct.unpack_from(">h", nam, pos2)[0]
        sizes.append(struct.unpack_from(">iiii", nam, pos2)[1:])
        pos2 += 16
        for _ in range(sum(sizes[-1])):
            pos2 += 2 + struct.unpack_from(">h", nam, pos2)[0]
    got_records = []
    for _ in range(records):
        model = struct.unpack_from(">i", nam, pos2)[0]
        np_, nc, nn = sizes[model - 1]
        pins = [list(struct.unpack_from(">ii", nam, pos2 + 4 + 8 * k)) for k in range(np_)]
        got_records.append((model, pins))
        pos2 += 4 + 8 * np_ + 4 * nc + 4 * nn
    if pos2 != len(nam):
        bad.append(".nam has %d bytes, records end at %d" % (len(nam), pos2))
    want_records = [(m, pins) for m, pins in p["records"]]
    if [(m, pins) for (m, pins), (_, w) in zip(got_records, want_records) if w is None] != [got_records[-1]] or \
            [(m, pins) for (m, pins), (_, w) in zip(got_records, want_records) if w is not None] != want_records[:-1] or \
            len(got_records) != len(want_records) or got_records[-1][0] != 1:
        bad.append(".nam records %s, expected %s" % (got_records[:4], want_records[:4]))
    if version != 0 or got_models != p["modules"]:
        bad.append(".nam header/modules %d %s, expected %s" % (version, got_models, p["modules"]))
    if bad:
        print("\n".join(bad))
        return 1
    print("flat circuit as predicted")
    return 0


def fodelay_expected(out_dir, name):
    import fodelay_check
    data = open(os.path.join(out_dir, name + ".ckt"), "rb").read()
    _, _, _, total, count, _, nets, _, _ = struct.unpack_from(">hhhhiiiii", data, 0)
    pos, elements = 28 + 8 * total, []
    for _ in range(count):
        size, t, npins = struct.unpack_from(">iii", data, pos)
        pins = [list(struct.unpack_from(">ii", data, pos + 12 + 8 * k)) for k in range(npins)]
        nw = (size - 12 - 8 * npins) // 4
        words = list(struct.unpack_from(">%di" % nw, data, pos + 12 + 8 * npins))
        elements.append({"type": t, "pins": pins, "words": words})
        pos += size
    exp = fodelay_check.compute(list(range(nets)), elements, {})
    json.dump(exp, open(os.path.join(out_dir, name + ".expected"), "w"))


