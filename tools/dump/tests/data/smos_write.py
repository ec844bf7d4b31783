#!/usr/bin/env python3
"""Writes the VHDL compiler's intermediate files of a design, the model
object file NAME.smo and the names file NAME.sms (big-endian), from an
ISCAS .bench netlist or from a small built-in fixture, and predicts the
text of srcgen's dump of them.

Usage:
  smos_write.py bench BENCH DIR NAME [--clock] [--sub] [--vfile V]
      one entity of primitives with constant generic maps "1" "2"; with
      --clock an input port CK drives the flip-flops' clocks; with --sub the
      flip-flops are instances of a sub-entity DFFS (written too) with name
      associations (.Q, .D, .CK); with --vfile the inputs of module NAME of
      the .v file V that the .bench lacks are input ports too (CK, if among
      them, clocks the flip-flops)
  smos_write.py fixture KIND DIR       small fixtures: vectors, assoc, plain
  smos_write.py dump DIR NAME          prints the expected dump of NAME (the
                                        description saved beside the files)
  smos_write.py view BENCH MODEL [--clock]
      compares ckt_dump.py's view of MODEL.ckt (in the working folder) with
      the gates of BENCH; exits 0 when every gate is there with its nets

Formats (one record after the other, no padding):
  .smo: int16 flag, out, in, total port counts; int32 component count,
        component section size, net count, model count, version 3;
        per port {int32 port number, int32 net number} (outputs, inputs,
        inouts; their nets are 1..total in this order); per component
        {int32 size (filler included), type, pin count; per pin {int32 mode
        (1 out, 2 in, 0 inout), int32 net}; int32 name-association bytes
        (sum of stored length + 2), int32 generic count; the associations and
        the generic expressions as counted names; zero filler}.
  .sms: int16 port count; int32 component count, internal net count, model
        count, generic count; per port {int32 number, counted name}; per
        component a counted name; per internal net {int32 number, counted
        name}; per model {counted name, int32 port count, counted names};
        per generic a counted name.
  A counted name is an int16 length rounded up to even and the bytes, an
  odd name padded with a NUL.
  Optional design keys: "version" (the header's format version, 3 when
  absent), "plb" (lines of the behaviour process list NAME.plb, written when
  present), per model "count" (the declaration port count written, the
  number of its port names when absent).
"""
import json
import os
import re
import struct
import subprocess
import sys

TYPES = {"AND": 16, "NAND": 17, "OR": 18, "NOR": 19, "BUFF": 22, "BUF": 22, "NOT": 23, "XOR": 24, "XNOR": 25,
         "DFF": 49}


def counted(text):
    b = text.encode()
    size = len(b) + (len(b) & 1)
    return struct.pack(">h", size) + b + b"\0" * (size - len(b)), size


def net_name(n):
    """ISCAS-85 .bench names are numbers, their .v names "N" and the number."""
    return "N" + n if n[0].isdigit() else n


def parse_bench(path):
    ins, outs, gates = [], [], []
    for line in open(path):
        line = line.split("#")[0].strip()
        if not line:
            continue
        m = re.match(r"INPUT\((\S+)\)", line)
        if m:
            ins.append(net_name(m.group(1)))
            continue
        m = re.match(r"OUTPUT\((\S+)\)", line)
        if m:
            outs.append(net_name(m.group(1)))
            continue
        m = re.match(r"(\S+)\s*=\s*(\w+)\((.*)\)", line)
        gates.append((net_name(m.group(1)), m.group(2).upper(), [net_name(x.strip()) for x in m.group(3).split(",")]))
    return ins, outs, gates


def verilog_inputs(vfile, name):
    """The input names of module NAME of an ISCAS .v file."""
    text = open(vfile).read()
    body = text[text.index("module " + name):]
    names = []
    for decl in re.findall(r"\binput\s+([^;]*);", body.split("endmodule")[0]):
        names += [x.strip() for x in decl.split(",") if x.strip()]
    return names


def design_from_bench(bench, name, clock, sub, vfile=None):
    ins, outs, gates = parse_bench(bench)
    if vfile:
        # Inputs of the .v that the .bench lacks (CK, and GND/VDD of some
        # ISCAS-89 netlists) become input ports too.
        extra = [n for n in verilog_inputs(vfile, name) if n not in ins]
        clock = "CK" in extra
        ins = extra + ins
    elif clock:
        ins = ["CK"] + ins
    # Port numbers: the inputs first, as the .bench declares them; the
    # files hold the outputs first.
    number = {n: k for k, n in enumerate(ins + outs, 1)}
    ports = set(ins) | set(outs)
    internal = []
    for out, _, args in gates:
        for n in [out] + args:
            if n not in ports and n not in internal:
                internal.append(n)
    comps, models = [], []
    has_ff = any(t == "DFF" for _, t, _ in gates)
    if has_ff and not sub:
        internal.append("KYP_SUPPLY1")
    for k, (out, t, args) in enumerate(gates):
        if t == "DFF":
            ck = "CK" if clock else "KYP_SUPPLY1"
            if sub:
                comps.append({"name": "DFF_%d" % k, "type": 1025, "pins": [[1, out], [2, args[0]], [2, ck]],
                              "assocs": ["Q", "D", "CK"], "generics": []})
            else:
                comps.append({"name": "DFF_%d" % k, "type": 49,
                              "pins": [[1, out], [2, args[0]], [2, ck], [2, "KYP_SUPPLY1"], [2, "KYP_SUPPLY1"]],
                              "generics": ["1", "2"]})
        else:
            comps.append({"name": "%s_%d" % (t, k), "type": TYPES[t], "pins": [[1, out]] + [[2, a] for a in args],
                          "generics": ["1", "2"]})
    if sub and has_ff:
        if not clock and "KYP_SUPPLY1" not in internal:
            internal.append("KYP_SUPPLY1")
        models.append({"name": "DFFS", "ports": ["Q", "D", "CK"]})
    return {"name": name, "out": outs, "in": ins, "inout": [], "number": number, "nets": internal,
            "components": comps, "models": models, "generics": []}


def dffs_design():
    return {"name": "DFFS", "out": ["Q"], "in": ["D", "CK"], "inout": [], "number": {"Q": 1, "D": 2, "CK": 3},
            "nets": ["KYP_SUPPLY1"], "models": [], "generics": [],
            "components": [{"name": "ff", "type": 49,
                            "pins": [[1, "Q"], [2, "D"], [2, "CK"], [2, "KYP_SUPPLY1"], [2, "KYP_SUPPLY1"]],
                            "generics": ["1", "2"]}]}


def write(d, out_dir):
    ports = d["out"] + d["in"] + d["inout"]
    net_no = {n: k for k, n in enumerate(ports + d["nets"], 1)}
    comp_bytes = []
    for c in d["components"]:
        body = struct.pack(">ii", c["type"], len(c["pins"]))
        for mode, net in c["pins"]:
            body += struct.pack(">ii", mode, net_no[net])
        assocs = b"".join(counted(a)[0] for a in c.get("assocs") or [])
        gens = b"".join(counted(g)[0] for g in c.get("generics", []))
        body += struct.pack(">ii", len(assocs), len(c.get("generics", []))) + assocs + gens
        filler = c.get("filler", 0)
        body += b"\0" * filler
        comp_bytes.append(struct.pack(">i", 4 + len(body)) + body)
        c["_size"] = 4 + len(body)
        c["_assoc_bytes"] = len(assocs)
    section = b"".join(comp_bytes)
    smo = struct.pack(">hhhhiiiii", 0, len(d["out"]), len(d["in"]), len(ports), len(d["components"]), len(section),
                      len(ports) + len(d["nets"]), len(d["models"]), d.get("version", 3))
    for n in ports:
        smo += struct.pack(">ii", d["number"][n], net_no[n])
    smo += section
    sms = struct.pack(">hiiii", len(ports), len(d["components"]), len(d["nets"]), len(d["models"]), len(d["generics"]))
    for n in ports:
        sms += struct.pack(">i", d["number"][n]) + counted(n)[0]
    for c in d["components"]:
        sms += counted(c["name"])[0]
    for n in d["nets"]:
        sms += struct.pack(">i", net_no[n]) + counted(n)[0]
    for m in d["models"]:
        count = m.get("count", len(m["ports"]))
        sms += counted(m["name"])[0] + struct.pack(">i", count) + b"".join(counted(p)[0] for p in m["ports"])
    for g in d["generics"]:
        sms += counted(g)[0]
    open(os.path.join(out_dir, d["name"] + ".smo"), "wb").write(smo)
    open(os.path.join(out_dir, d["name"] + ".sms"), "wb").write(sms)
    if "plb" in d:
        open(os.path.join(out_dir, d["name"] + ".plb"), "w").write("".join(l + "\n" for l in d["plb"]))
    d["_net_no"] = net_no
    d["_section"] = len(section)
    json.dump(d, open(os.path.join(out_dir, d["name"] + ".design.json"), "w"))


def fixture(kind):
    if kind == "vectors":
        return {"name": "vec", "out": ["q__3", "q__2", "q__1", "q__0", "odd"], "in": ["a__0", "a__1", "en"],
                "inout": ["d__5"], "number": {"q__3": 4, "q__2": 5, "q__1": 6, "q__0": 7, "odd": 8, "a__0": 1,
                                             "a__1": 2, "en": 3, "d__5": 9},
                "nets": ["s__1", "s__0", "n1", "UNUSED", "KYP_SUPPLY0"], "models": [], "generics": ["width", "depth"],
                "components": [
                    {"name": "g1", "type": 16, "pins": [[1, "q__3"], [2, "a__0"], [2, "a__1"]], "generics": ["1", "2"]},
                    {"name": "g2", "type": 31, "pins": [[1, "q__2"], [2, "en"], [2, "s__1"]], "generics": [],
                     "filler": 8},
                    {"name": "g3", "type": 23, "pins": [[1, "q__1"], [2, "KYP_SUPPLY0"]], "generics": []},
                    {"name": "g4", "type": 22, "pins": [[1, "q__0"], [2, "n1"]], "generics": ["width 2 *"]},
                    {"name": "g5", "type": 16, "pins": [[1, "s__1"], [2, "a__0"], [2, "en"]], "generics": []},
                    {"name": "g6", "type": 16, "pins": [[1, "s__0"], [2, "a__1"], [2, "en"]], "generics": []},
                    {"name": "g7", "type": 24, "pins": [[1, "odd"], [2, "s__0"], [2, "s__1"]], "generics": []},
                    {"name": "g8", "type": 95, "pins": [[1, "UNUSED"], [2, "n1"]], "generics": []},
                    {"name": "g9", "type": 22, "pins": [[1, "n1"], [2, "d__5"]], "generics": []}]}
    if kind == "assoc":
        return {"name": "top", "out": ["y", "z"], "in": ["a", "b"], "inout": [],
                "number": {"a": 1, "b": 2, "y": 3, "z": 4}, "nets": ["w1", "UNUSED", "VCC", "gnd"],
                "models": [{"name": "sub", "ports": ["o__1", "o__0", "i"]}, {"name": "beh", "ports": []}],
                "generics": ["g"],
                "components": [
                    {"name": "u1", "type": 1025, "pins": [[1, "UNUSED"], [1, "w1"], [2, "a"]],
                     "assocs": ["o__1", "o__0", "i"], "generics": ["3", "4", "5"]},
                    {"name": "u2", "type": 1025, "pins": [[1, "y"], [1, "UNUSED"], [2, "w1"]],
                     "assocs": ["o__1", "o__0", "i"], "generics": [], "filler": 4},
                    {"name": "u3", "type": 129, "pins": [[1, "z"], [2, "b"]], "generics": []},
                    {"name": "u4", "type": 103, "pins": [[1, "z"], [2, "VCC"]], "generics": []}]}
    if kind == "wide":
        ins = ["i%d" % k for k in range(1, 14)]
        number = {n: k for k, n in enumerate(ins, 1)}
        number["o"] = 14
        return {"name": "wide", "out": ["o"], "in": ins, "inout": [], "number": number, "nets": [], "models": [],
                "generics": [], "components": [{"name": "g", "type": 16, "pins": [[1, "o"]] + [[2, i] for i in ins],
                                                "generics": []}]}
    if kind == "edge":
        return {"name": "edge", "out": ["o"], "in": ["a"], "inout": [], "number": {"o": 1, "a": 2},
                "nets": ["n1", "v__1", "v__0", "KYP_SUPPLY1"], "models": [], "generics": [],
                "components": [
                    {"name": "m", "type": 50, "pins": [[1, "o"], [2, "a"]], "generics": []},
                    {"name": "r", "type": 99, "pins": [[1, "n1"], [2, "a"], [2, "v__1"], [2, "v__0"]], "generics": []},
                    {"name": "d", "type": 36, "pins": [[1, "v__1"], [2, "KYP_SUPPLY1"]], "generics": []}]}
    if kind == "plain":
        return {"name": "noports", "out": [], "in": [], "inout": [], "number": {}, "nets": [], "models": [],
                "generics": [], "components": []}
    raise SystemExit("unknown fixture " + kind)


def expected_dump(d):
    ports = d["out"] + d["in"] + d["inout"]
    net_no = d["_net_no"]
    rule = "=" * 40 + "\n"
    o = []

    def banner(t):
        o.append("=" * 60 + "\n" + "==" + " " * 56 + "==\n" + t + "==" + " " * 56 + "==\n" + "=" * 60 + "\n\n")

    def head(t):
        o.append(rule + t + rule)

    banner("==              ASCII DUMP OF SMO FILE                    ==\n")
    head("==           HEADER SECTION           ==\n")
    o.append("(SHORT) flag:                  0x0\n")
    o.append("(SHORT) out port count:          %d\n" % len(d["out"]))
    o.append("(SHORT) in port count:           %d\n" % len(d["in"]))
    o.append("(SHORT) total port count:        %d\n" % len(ports))
    o.append("(INT)   component count:         %d\n" % len(d["components"]))
    o.append("(INT)   component section size:  %d\n" % d["_section"])
    o.append("(INT)   net count:               %d\n" % (len(ports) + len(d["nets"])))
    o.append("(INT) model count:               %d\n" % len(d["models"]))
    o.append("(INT) smo/sms version number:    3\n\n")
    head("==             PORT SECTION           ==\n")
    for n in ports:
        o.append("(INT) port number/(INT) net number: %d/%d\n" % (d["number"][n], net_no[n]))
    o.append("\n")
    head("==         COMPONENT SECTION          ==\n")
    for c in d["components"]:
        o.append("========== BEGINNING OF COMPONENT ==========\n")
        o.append("(INT) this component size:   %d\n" % c["_size"])
        o.append("(INT) component type code:   %d\n" % c["type"])
        o.append("(INT) component pin count:   %d\n" % len(c["pins"]))
        for mode, net in c["pins"]:
            o.append("  (INT/INT) pin mode/net number: %d/%d\n" % (mode, net_no[net]))
        gens = c.get("generics", [])
        o.append("(INT)/(INT) Name assoc size/Generic count: %d/%d\n" % (c["_assoc_bytes"], len(gens)))
        if c["_assoc_bytes"] > 0:
            o.append("=== Name Association section.=== \n")
            for a in c["assocs"]:
                o.append("\tassociation name is %s (size = %d)\n" % (a, counted(a)[1]))
        if gens:
            o.append("=== Generic section.===\n")
            for g in gens:
                o.append("\t(CHAR*) genmap expr = %s (size = %d)\n" % (g, counted(g)[1]))
    o.append("\n\n\n\n")
    banner("==              ASCII DUMP OF SMS FILE                    ==\n")
    head("==           HEADER SECTION           ==\n")
    o.append("(SHORT) port count:                       %d\n" % len(ports))
    o.append("(INT)   component count:                  %d\n" % len(d["components"]))
    o.append("(INT)   net count (excluding I/O ports):  %d\n" % len(d["nets"]))
    o.append("(INT)   model count:                      %d\n" % len(d["models"]))
    o.append("(INT)   generic count:                    %d\n\n" % len(d["generics"]))
    head("==          PORT NAME SECTION         ==\n")
    for n in ports:
        o.append("(INT)    port number:    %d\n" % d["number"][n])
        o.append("(CHAR *) port name:      %s (size = %d)\n" % (n, counted(n)[1]))
    o.append("\n")
    head("==       COMPONENT NAME SECTION       ==\n")
    for c in d["components"]:
        o.append("(CHAR *) component name:    %s (size = %d)\n" % (c["name"], counted(c["name"])[1]))
    o.append("\n")
    head("==           NET NAME SECTION         ==\n")
    for n in d["nets"]:
        o.append("(INT)    net number:    %d\n" % net_no[n])
        o.append("(CHAR *) net name:    %s (size = %d)\n" % (n, counted(n)[1]))
    o.append("\n")
    head("==          MODEL NAME SECTION        ==\n")
    for m in d["models"]:
        o.append("(CHAR *) model name:    %s (size = %d)\n" % (m["name"], counted(m["name"])[1]))
        if m["ports"]:
            o.append("Component declaration section\n")
            o.append("\tComponent decl port count = %d\n" % len(m["ports"]))
            for p in m["ports"]:
                o.append("\t(CHAR*) Component name %s (size = %d)\n" % (p, counted(p)[1]))
    o.append("\n")
    o.append("=== Generic section ===\n")
    for g in d["generics"]:
        o.append("(CHAR*) generic name is %s (size = %d)\n" % (g, counted(g)[1]))
    return "".join(o)


def view(bench, model, clock):
    ins, outs, gates = parse_bench(bench)
    dump = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "vlcc", "tests", "data",
                        "ckt_dump.py")
    r = subprocess.run([sys.executable, dump, model], capture_output=True, text=True)
    if r.returncode != 0:
        print(r.stdout + r.stderr)
        sys.exit(1)
    got = set()
    for line in r.stdout.splitlines():
        if line.startswith("net "):
            continue
        f = line.split(" ")
        got.add((int(f[1]), tuple(f[2].split(","))))
    want = set()
    for out, t, args in gates:
        if t == "DFF":
            want.add((49, (out, args[0], "CK" if clock else "KYP_SUPPLY1", "KYP_SUPPLY1", "KYP_SUPPLY1")))
        else:
            want.add((TYPES[t], tuple([out] + args)))
    if got != want:
        print("missing: %s" % sorted(want - got)[:5])
        print("extra: %s" % sorted(got - want)[:5])
        sys.exit(1)
    print("%d gates as in the netlist" % len(want))


def main():
    cmd = sys.argv[1]
    if cmd == "bench":
        bench, out_dir, name = sys.argv[2:5]
        clock, sub = "--clock" in sys.argv, "--sub" in sys.argv
        vfile = sys.argv[sys.argv.index("--vfile") + 1] if "--vfile" in sys.argv else None
        d = design_from_bench(bench, name, clock, sub, vfile)
        write(d, out_dir)
        if d["models"]:
            write(dffs_design(), out_dir)
    elif cmd == "fixture":
        write(fixture(sys.argv[2]), sys.argv[3])
    elif cmd == "dump":
        sys.stdout.write(expected_dump(json.load(open(os.path.join(sys.argv[2], sys.argv[3] + ".design.json")))))
    elif cmd == "view":
        view(sys.argv[2], sys.argv[3], "--clock" in sys.argv)


if __name__ == "__main__":
    main()
