#!/usr/bin/env python3
"""Fixtures and predictions for the flattener's loader tests.

Writes .smo/.sms/.plb/.o sets of small designs with the shared writer
tools/dump/tests/data/smos_write.py and predicts, from the format rules
alone, the listing that tests/flatr_probe prints after loading and
expanding a design: module records in load order (header, ports after the
top's bidirectional split, port names, components, named nets, component
declaration reordering maps, behaviour process names), the process numbers,
the object files and the WIRE_GATE_/WIRE_NET_ name bases. Structural
components are listed as expansion leaves them: type 0, pins in their
entity's port order.

Usage:
  flatr_oracle.py write DIR SCENARIO      scenarios: hier, bidir, lib, many, bad, gen
  flatr_oracle.py predict DIR TOP [LIBS]  LIBS as given to -l (":"-separated)
  flatr_oracle.py bench DIR NAME BENCH VFILE MODE
      an ISCAS netlist as intermediate files: MODE flat (one entity, DFF1
      with SET/CLR on KYP_SUPPLY1), ffsub (each flip-flop an instance of
      entity dffv whose DFF1 has SET/CLR on its own net VCC), hier (as ffsub,
      and the gates split into entities blk* inside entities mid* whose
      generic maps use the parent's generics)
  flatr_oracle.py check DIR NAME [TECH]
      predicts the flat circuit of the designs written by "bench" or "small"
      (element order, hierarchical names, generic words, wired elements,
      supply merge, final numbers) and compares NAME.ckt, NAME.nnm and
      NAME.nam; prints "flat circuit as predicted" or the differences
  flatr_oracle.py small DIR KIND          small fixtures for "check": wired, supply, rejected, assoc, bidir deep (and cycle, assocerr, unused)
  flatr_oracle.py fodelay DIR NAME        NAME.expected for fodelay_check.py
      from flatr's NAME.ckt (the load-delay rules of that script)
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "dump", "tests", "data"))
import smos_write  # noqa: E402


def design(name, out, inp, inout=(), number=None, nets=(), comps=(), models=(), **extra):
    ports = list(out) + list(inp) + list(inout)
    d = {"name": name, "out": list(out), "in": list(inp), "inout": list(inout),
         "number": number or {p: k for k, p in enumerate(ports, 1)}, "nets": list(nets),
         "components": [dict(name=c[0], type=c[1], pins=[list(p) for p in c[2]], generics=list(c[3]) if len(c) > 3
                             else []) for c in comps], "models": list(models), "generics": []}
    d.update(extra)
    return d


def put(d, out_dir, obj=False):
    os.makedirs(out_dir, exist_ok=True)
    smos_write.write(d, out_dir)
    if obj:
        open(os.path.join(out_dir, d["name"] + ".o"), "wb").write(b"")


def scenario(kind, out_dir):
    if kind == "hier":
        put(design("top", ["y", "z"], ["a", "b"], nets=["w1", "WIRE_NET_4", "n2"],
                   comps=[("WIRE_GATE_7", 16, [(1, "y"), (2, "a"), (2, "b")], ["1", "2"]),
                          ("u1", 1025, [(1, "w1"), (2, "a")]),
                          ("u2", 1026, [(1, "z"), (2, "w1"), (2, "b")]),
                          ("bh1", 128, [(1, "n2"), (2, "a")]),
                          ("bh2", 129, [(1, "WIRE_NET_4"), (2, "b")]),
                          ("e1", 1027, [])],
                   models=[{"name": "sub", "ports": ["o", "i"]}, {"name": "sub2", "ports": ["q", "c", "d"]},
                           {"name": "empty", "ports": []}],
                   generics=["width", "depth"], plb=["1 proc_a", "2 proc_b"]), out_dir, obj=True)
        put(design("sub", ["o"], ["i"], nets=["m1", "m2"],
                   comps=[("WIRE_GATE_12", 22, [(1, "m1"), (2, "i")]), ("s1", 130, [(1, "m2"), (2, "m1")]),
                          ("s2", 200, [(1, "o"), (2, "m2")]), ("s3", 131, [(1, "m1"), (2, "i")])],
                   plb=["7 sp1", "8 sp2", "9 sp3", ""]), out_dir, obj=True)
        put(design("sub2", ["q"], ["d", "c"], number={"q": 1, "d": 2, "c": 3},
                   comps=[("g", 16, [(1, "q"), (2, "d"), (2, "c")])]), out_dir)
        put(design("empty", [], []), out_dir)
    elif kind == "bidir":
        put(design("bt", ["o"], ["i"], ["A", "B"], number={"i": 1, "A": 2, "o": 3, "B": 4}, nets=["n", "m"],
                   comps=[("g1", 16, [(1, "o"), (2, "i"), (2, "n"), (2, "m")]), ("g2", 22, [(1, "n"), (2, "A")]),
                          ("g3", 23, [(1, "m"), (2, "B")])]), out_dir)
    elif kind == "lib":
        put(design("lt", ["y"], ["a"], nets=["w"],
                   comps=[("u1", 1025, [(1, "w"), (2, "a")]), ("u2", 1026, [(1, "y"), (2, "w")])],
                   models=[{"name": "LSUB", "ports": ["i", "o"]}, {"name": "lbeh", "ports": []}]), out_dir)
        # lsub in two libraries: only the first one's files are read.
        put(design("lsub", ["o"], ["i"], comps=[("first", 22, [(1, "o"), (2, "i")])]),
            os.path.join(out_dir, "lib1"))
        put(design("lsub", ["o"], ["i", "x"], comps=[("second", 22, [(1, "o"), (2, "i")])]),
            os.path.join(out_dir, "lib2"))
        put(design("lbeh", ["o"], ["i"], comps=[("b1", 128, [(1, "o"), (2, "i")]), ("b2", 128, [(1, "o"), (2, "i")])],
                   plb=["1 lb_one", "2 lb_two"]), os.path.join(out_dir, "lib2"), obj=True)
    elif kind == "many":
        # A top with 60 instances of 60 port-less, empty entities: 180 warnings.
        subs = ["e%d" % k for k in range(60)]
        put(design("many", ["y"], ["a"], comps=[("g", 22, [(1, "y"), (2, "a")])] +
                   [("u%d" % k, 1025 + k, []) for k in range(60)],
                   models=[{"name": s, "ports": []} for s in subs]), out_dir)
        for s in subs:
            put(design(s, [], []), out_dir)
    elif kind == "gen":
        # Behaviour models in the current folder and in a library folder
        # whose name holds a blank, a ";" and a command.
        put(design("gt", ["y"], ["a"], nets=["w"],
                   comps=[("b1", 128, [(1, "w"), (2, "a")]), ("u", 1025, [(1, "y"), (2, "w")]),
                          ("b2", 129, [(1, "y"), (2, "a")])],
                   models=[{"name": "lb", "ports": []}], plb=["1 gt_p1", "2 gt_p2"]), out_dir, obj=True)
        put(design("lb", ["o"], ["i"], comps=[("l1", 128, [(1, "o"), (2, "i")])], plb=["1 lb_p"]),
            os.path.join(out_dir, "a b;touch X"), obj=True)
    elif kind == "bad":
        # Tops that the loader refuses, one fault each.
        put(design("noout", [], ["a"], comps=[("g", 22, [(1, "a"), (2, "a")])]), out_dir)
        put(design("nobody", ["y"], ["a"]), out_dir)
        put(design("negdecl", ["y"], ["a"], comps=[("g", 22, [(1, "y"), (2, "a")])],
                   models=[{"name": "sub2", "ports": [], "count": -1}]), out_dir)
        put(design("countdecl", ["y"], ["a"], comps=[("u", 1025, [(1, "y")])],
                   models=[{"name": "sub2", "ports": ["q"]}]), out_dir)
        put(design("namedecl", ["y"], ["a"], comps=[("u", 1025, [(1, "y"), (2, "a"), (2, "a")])],
                   models=[{"name": "sub2", "ports": ["q", "c", "x"]}]), out_dir)
        put(design("sub2", ["q"], ["d", "c"], number={"q": 1, "d": 2, "c": 3},
                   comps=[("g", 16, [(1, "q"), (2, "d"), (2, "c")])]), out_dir)
        # A top whose sub-entity has ports but an empty body: one warning.
        put(design("onewarn", ["y"], ["a"], comps=[("u", 1025, [(1, "y"), (2, "a")])],
                   models=[{"name": "hollow", "ports": []}]), out_dir)
        put(design("hollow", ["o"], ["i"]), out_dir)
    else:
        raise SystemExit("unknown scenario " + kind)


def predict(cwd, top, libs):
    dirs = []
    if libs is not None:
        dirs = [p if p.endswith("/") else p + "/" for p in libs.split(":")]

    def find(name, ext):
        base = name.lower() + "." + ext
        if os.path.exists(os.path.join(cwd, base)):
            return cwd, "", 0
        for d in dirs:
            if os.path.exists(os.path.join(cwd, d + base)):
                return os.path.join(cwd, d), d, 1
        raise SystemExit("not found " + name)

    def load_json(name):
        where, prefix, lib = find(name, "smo")
        return json.load(open(os.path.join(where, name.lower() + ".design.json"))), where, prefix, lib

    out = []
    order = []
    loaded = {}
    state = {"next": 128, "gate": 0, "net": 0}
    numbers = []
    objects = []

    def entity_ports(name):
        d = json.load(open(os.path.join(find(name, "sms")[0], name.lower() + ".design.json")))
        ports = d["out"] + d["in"] + d["inout"]
        names = {d["number"][p]: p for p in ports}
        return [names[k] for k in range(1, len(ports) + 1)]

    def num_of(name, start):
        m = re.match(r"\d+", name[start:])
        return int(m.group(0))

    def load(name):
        d, where, prefix, lib = load_json(name)
        is_top = not order
        rec = {"name": name, "lib": lib, "d": d}
        order.append(rec)
        loaded[name] = rec
        ports = d["out"] + d["in"] + d["inout"]
        net_no = d["_net_no"]
        total = len(ports)
        n_nets = total + len(d["nets"])
        b = len(d["inout"]) if is_top else 0
        recs = [(d["number"][p], net_no[p]) for p in ports]
        pnames = {}
        for p in ports:
            pnames[d["number"][p]] = p
        if b:
            o, i = len(d["out"]), len(d["in"])
            recs = recs[:o] + [(total + k + 1, net_no[p]) for k, p in enumerate(d["inout"])] + recs[o:o + i] + \
                [(d["number"][p], n_nets + k + 1) for k, p in enumerate(d["inout"])]
            for k, p in enumerate(d["inout"]):
                pnames[total + k + 1] = p
                pnames[d["number"][p]] = p + "___I"
        comps = []
        for c in d["components"]:
            comps.append([c["name"], c["_size"], c["type"], [(m, net_no[n]) for m, n in c["pins"]]])
            if len(c["name"]) >= 11 and c["name"].startswith("WIRE_GATE") and c["name"][10].isdigit():
                state["gate"] = max(state["gate"], num_of(c["name"], 10))
        for k, p in enumerate(d["inout"][:b] if b else []):
            comps.append(["BIDIR_GATE___%d" % (k + 1), 52, 36, [(1, net_no[p]), (2, n_nets + k + 1)]])
        for n in d["nets"]:
            if len(n) >= 10 and n.startswith("WIRE_NET_") and n[9].isdigit():
                state["net"] = max(state["net"], num_of(n, 9))
        section = d["_section"] + 52 * b
        rec["header"] = [0, len(d["out"]), len(d["in"]), total, len(d["components"]) + b, section, n_nets + b,
                         len(d["models"]), 3]
        rec["ports"], rec["pnames"], rec["comps"] = recs, pnames, comps
        rec["nets"] = [(net_no[n], n) for n in d["nets"]]
        rec["models"] = []
        for m in d["models"]:
            decl = m["ports"]
            amap = None
            if decl:
                ent = entity_ports(m["name"]) if m["name"] not in loaded else loaded[m["name"]]["entity"]
                if decl != ent:
                    amap = [ent.index(x) + 1 for x in decl]
            rec["models"].append((m["name"], amap, len(ent) if decl else 0))
        # Structural components follow their entity's port order.
        for c in comps:
            if 1025 <= c[2] <= 4096:
                _, amap, count = rec["models"][c[2] - 1025]
                if amap is not None and count == len(c[3]):
                    moved = list(c[3])
                    for j, k in enumerate(amap):
                        moved[k - 1] = c[3][j]
                    c[3] = moved
        rec["entity"] = [pnames[k] for k in range(1, total + 1)] if not b else None
        rec["procs"] = [ln.split()[1] for ln in d.get("plb", []) if len(ln.split()) >= 2]
        rec["nam"] = (total + b, len(d["components"]) + b, len(d["nets"]))
        obj = os.path.exists(os.path.join(where, name.lower() + ".o"))
        if obj:
            objects.append(prefix + name.lower() + ".o")
        state["behav"] = 1 if obj and "plb" in d else 0
        return rec

    def expand(rec):
        if state["behav"]:
            first = state["next"]
            for c in rec["comps"]:
                if 128 <= c[2] <= 1024:
                    c[2] = state["next"]
                    numbers.append((rec["procs"][state["next"] - first], state["next"]))
                    state["next"] += 1
        for c in rec["comps"]:
            if 1025 <= c[2] <= 4096:
                m = rec["models"][c[2] - 1025][0]
                if m not in loaded:
                    expand(load(m))
                c[2] = 0

    expand(load(top))
    for k, r in enumerate(order, 1):
        out.append("module %d %s lib=%d" % (k, r["name"], r["lib"]))
        out.append("header " + " ".join(str(x) for x in r["header"]))
        out += ["port %d %d" % p for p in r["ports"]]
        n_names = r["nam"][0]
        out += ["portname %d %s" % (p, r["pnames"].get(p, "")) for p in range(1, n_names + 1)]
        for name, size, t, pins in r["comps"]:
            out.append("comp %s %d %d" % (name, size, t) + "".join(" %d:%d" % p for p in pins))
        out += ["net %d %s" % n for n in r["nets"]]
        for i, (name, amap, _) in enumerate(r["models"], 1):
            out.append("model %d %s" % (i, name) + (" nomap" if amap is None else "".join(" %d" % v for v in amap)))
        out += ["process " + p for p in r["procs"]]
        out.append("nam %d %d %d" % r["nam"])
    out += ["number %s %d" % n for n in numbers]
    out += ["object " + o for o in objects]
    out.append("bases %d %d behav=%d" % (state["gate"], state["net"], state["behav"]))
    return "\n".join(out) + "\n"


def main():
    if sys.argv[1] == "write":
        scenario(sys.argv[3], sys.argv[2])
    elif sys.argv[1] == "predict":
        sys.stdout.write(predict(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None))
    elif sys.argv[1] == "bench":
        import flat_oracle
        flat_oracle.write_bench(*sys.argv[2:7])
    elif sys.argv[1] == "small":
        import flat_oracle
        flat_oracle.write_small(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "check":
        import flat_oracle
        sys.exit(flat_oracle.check(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else "CMOS"))
    elif sys.argv[1] == "fodelay":
        import flat_oracle
        flat_oracle.fodelay_expected(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
