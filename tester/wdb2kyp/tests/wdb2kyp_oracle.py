#!/usr/bin/env python3
"""End-to-end oracle of wdb2kyp.

Each case is a JSON description of a tester database. The test driver
`wdbbuild` builds the database through the handle interface; this script
writes the expected .vec, .scn and report from the same description with
its own model of the conversion, runs the installed `wdb2kyp` on the database and compares
byte for byte. It also checks that no file of the database changes.

usage: wdb2kyp_oracle.py WDBBUILD WDB2KYP
"""
import copy
import hashlib
import json
import os
import subprocess
import sys
import tempfile

BANNER = "KYP/WDB2KYP     WDB to KYP vector convertor KYP Release 7.0 06/29/07 - sun4 SunOS5\n"


# ---------------------------------------------------------------- model --

def bits(bus):
    # The store lists a bus's bits from its last index to its first.
    f, l = bus.get("first", 0), bus.get("last", 0)
    step = 1 if f >= l else -1
    return ["%s[%d]" % (bus["name"], i) for i in range(l, f + step, step)]


class Model:
    def __init__(self, d):
        self.d = d
        self.sig = {s["name"]: s for s in d.get("signals", [])}
        self.bus = {b["name"]: b for b in d.get("buses", [])}
        self.grp = {g["name"]: g for g in d.get("groups", [])}
        # Members of "ALL": scalars, then buses, then muxes, in creation order.
        self.all = [("s", s["name"]) for s in d.get("signals", [])] + \
                   [("b", b["name"]) for b in d.get("buses", [])] + \
                   [("m", m["name"]) for m in d.get("muxes", [])]
        self.cols = []  # (name, dir)
        for kind, name in self.all:
            if kind == "s":
                self.cols.append((name, self.sig[name].get("dir", 0)))
            elif kind == "b":
                for b in bits(self.bus[name]):
                    self.cols.append((b, self.bus[name].get("dir", 0)))
        self.colpos = {n: i for i, (n, _) in enumerate(self.cols)}

    def scalars(self, name):
        if name in self.grp:
            return [x for m in self.grp[name]["members"] for x in self.scalars(m)]
        if name in self.bus:
            return bits(self.bus[name])
        return [name] if name in self.colpos else []

    def plate_columns(self, plate):
        table = {0: [None] * len(self.cols), 1: [None] * len(self.cols), 2: [None] * len(self.cols)}
        for ch in plate.get("channels", []):
            d = ch.get("dir", 0)
            arr = table[d if d in (0, 1) else 2]
            for s in ch.get("signals", []):
                for x in self.scalars(s):
                    arr[self.colpos[x]] = ch
        return table


def ttext(ps):
    return "%dnS" % (ps // 1000) if ps % 1000 == 0 else "%dpS" % ps


def chan_line(name, ch, output):
    evs = []
    for t, c in sorted(ch.get("events", []), key=lambda e: e[0]):
        e = ttext(t) + ":" + c
        if output and ch.get("strobe", 1) == 0 and c in "QR":
            e += "'edge"
        evs.append(e)
    return "\t%s := %s[%s];\n" % (name, "output" if output else "input", ", ".join(evs))


def group_members(m, name):
    out = []
    for x in m.grp[name]["members"]:
        out += group_members(m, x) if x in m.grp else [x]
    return out


def bus_block(name, direction, members):
    return "\nbus %s %s \\\n" % (name, "bidir" if direction == 2 else "binary") + \
        " \\\n".join("    " + x for x in members) + "\n"


STATE = {1: "0", 2: "1", 3: "Z", 4: "X"}


def expected(d, path, prefix):
    """(vec, scn or None, report, both-sides count, status)"""
    m = Model(d)
    report = BANNER + 'Reading from WDB database "%s".\n' % path
    report += "...Accessing WDB signal information and categorizing signals.\n"
    if d.get("muxes"):
        msg = "Error 00: Unsupported type mux found in user WDB for signal %s." % d["muxes"][0]["name"]
        return None, None, report + "\n" + msg + "\n", 0, 255
    report += "...Accessing WDB timeplate information.\n...Accessing WDB scan information.\n" \
              "...Accessing WDB pattern data.\n"
    cells = d.get("cells", [])
    scn = None
    if cells:
        scn = "-- Scan elements derived from GROUP_ALLSCAN\n\n" + "".join("SCN %s\n" % c for c in cells) + "\n"
        report += '...Writing KYP scan data to file "%s.scn".\n' % prefix
    report += '...Writing KYP pattern data to file "%s.vec".\n' % prefix

    v = "${\n"
    for kind, name in m.all:
        if kind == "s" and m.sig[name].get("dir", 0) == 2:
            v += "\nbus \\%s___B bidir %s\n" % (name, name)
    for b in d.get("buses", []):
        v += bus_block(b["name"], b.get("dir", 0), bits(b))
    for g in d.get("groups", []):
        v += bus_block(g["name"], g.get("dir", 0), group_members(m, g["name"]))
    for p in d.get("plates", []):
        if p["name"] == "KYP_DEFAULT_TIMEPLATE":
            continue
        t = m.plate_columns(p)
        v += "\ntimeplate %s period %s\n" % (p["name"], ttext(p.get("period", 0)))
        for i, (name, _) in enumerate(m.cols):
            if t[1][i]:
                v += chan_line(name, t[1][i], True)
            if t[0][i]:
                v += chan_line(name, t[0][i], False)
        v += "end\n\n"
    v += "\nvector in "
    for i, (kind, name) in enumerate(m.all):
        if i > 0:
            v += " "
        if i > 0 and i % 12 == 0:
            v += " \\\n\t"
        v += "\\%s___B" % name if kind == "s" and m.sig[name].get("dir", 0) == 2 else name
    v += "\n"

    both = 0
    open_ = True
    prev = None
    for r in d.get("rows", []):
        typ = r.get("type", 5)
        if typ == 6:
            continue
        states = r.get("states", {})
        line = ""
        for name, direction in m.cols:
            i, o = (STATE.get(x, "-") for x in states.get(name, [0, 0]))
            if direction == 0:
                line += "Z" if i == "-" else i
            elif direction == 1:
                line += "X" if o == "-" else o
            elif o in "-X":
                line += "Z" if i == "-" else i
            elif i != "-":
                both += 1 if typ == 7 else r.get("repeat", 1)
                line += i
            else:
                line += {"1": "H", "0": "L"}.get(o, "Z")
        times = 1 if typ == 7 else r.get("repeat", 1)
        for _ in range(times):
            plate = r.get("plate")
            if plate != prev:
                if open_:
                    v += "\n$}\n"
                    open_ = False
                v += "$%s    " % plate
                prev = plate
            else:
                v += "    "
            v += line + "\n"
            if typ == 7:
                sin, sout = ["X"] * len(cells), ["X"] * len(cells)
                for run in r.get("runs", []):
                    if run.get("type", 0) not in (0, 1):
                        continue
                    dest = sin if run.get("type", 0) == 0 else sout
                    for c, code in run.get("values", {}).items():
                        ch = STATE.get(code, "-")
                        if ch not in "X-":
                            dest[cells.index(c)] = ch
                v += "SCAN_IN " + "".join(sin) + "  " + "".join(sout) + "\n"
    return v, scn, report, both, 0


# ---------------------------------------------------------------- cases --

def sig(name, d=0):
    return {"name": name, "dir": d}


BASIC = {
    "signals": [sig("A"), sig("Y", 1), sig("D", 2)],
    "buses": [{"name": "B", "dir": 0, "first": 1, "last": 0}],
    "groups": [{"name": "G", "members": ["A", "Y"]}],
    "plates": [{"name": "T1", "period": 100000, "channels": [
        {"dir": 0, "signals": ["A", "B"], "events": [[0, "D"], [50000, "U"]]},
        {"dir": 1, "strobe": 0, "signals": ["Y"], "events": [[12500, "Q"], [90000, "X"], [95000, "R"]]}]}],
    "cells": ["C1", "C2"],
    "chains": [{"name": "CH", "in": "A", "out": "Y", "cells": ["C1", "C2"]}],
    "rows": [{"repeat": 3, "plate": "T1", "states": {"A": [2, 0], "Y": [0, 1], "D": [1, 2], "B[1]": [3, 0]}},
             {"type": 7, "plate": "T1", "runs": [{"type": 0, "chain": "CH", "values": {"C1": 2}}]},
             {"plate": "T1", "states": {"D": [0, 2]}}],
}

GROUPS = {
    "signals": [sig("A"), sig("E"), sig("Y", 1), sig("Z", 1), sig("Q", 2)],
    "buses": [{"name": "W", "dir": 2, "first": 0, "last": 2}],
    "groups": [{"name": "G1", "members": ["A", "Y"]},
               {"name": "G2", "members": ["G1", "W", "E"]}],
    "plates": [
        {"name": "KYP_DEFAULT_TIMEPLATE", "period": 50000, "channels": [
            {"dir": 0, "signals": ["A"], "events": [[0, "D"]]}]},
        {"name": "T1", "period": 1500, "channels": [
            {"dir": 0, "signals": ["G2"], "events": [[0, "D"], [700, "U"]]},
            {"dir": 0, "signals": ["E"], "events": [[100, "N"]]},
            {"dir": 2, "signals": ["Q", "W"], "events": [[0, "D"]]},
            {"dir": 1, "signals": ["G1", "Z"], "strobe": 1, "events": [[1000, "Q"]]}]},
        {"name": "T2", "period": 2000000, "channels": [
            {"dir": 1, "signals": ["W"], "strobe": 0, "events": [[1000000, "R"]]}]}],
    "rows": [{"states": {"A": [1, 0]}}, {"repeat": 2},
             {"plate": "T1", "states": {"W[0]": [2, 0], "W[2]": [0, 1], "Q": [0, 3]}},
             {"plate": "T2", "repeat": 2, "states": {"Z": [0, 4]}},
             {"type": 6}, {"plate": "T2"}, {"plate": "T1"}],
}

HEADER = {
    "signals": [sig("S%02d" % i, i % 3) for i in range(26)],
    "plates": [{"name": "P", "period": 10000}],
    "rows": [{"plate": "P"}],
}

CODES = [0, 1, 2, 3, 4]
BIDIR = {
    "signals": [sig("IO", 2), sig("K", 2)],
    "plates": [{"name": "P", "period": 10000}],
    "rows": [{"plate": "P", "states": {"IO": [i, o], "K": [o, i]}} for i in CODES for o in CODES],
}

EVENTS30 = {
    "signals": [sig("A"), sig("Y", 1)],
    "plates": [{"name": "LONG", "period": 999999999999999998, "channels": [
        {"dir": 0, "signals": ["A"], "events": [[i * 1250, "DU"[i % 2]] for i in range(30)]},
        {"dir": 1, "signals": ["Y"], "strobe": 0, "events": [[i * 1000 + 1, "QR"[i % 2]] for i in range(30)]}]}],
    "rows": [{"plate": "LONG", "repeat": 2, "states": {"A": [2, 0], "Y": [0, 2]}}],
}

SCAN = {
    "signals": [sig("SI"), sig("SO", 1)],
    "plates": [{"name": "P", "period": 10000}],
    "cells": ["C%d" % i for i in range(5)],
    "chains": [{"name": "CH", "in": "SI", "out": "SO", "cells": ["C%d" % i for i in range(5)]}],
    "rows": [{"type": 7, "plate": "P", "runs": [
        {"type": 0, "chain": "CH", "values": {"C0": 1, "C1": 2, "C2": 4}},
        {"type": 1, "chain": "CH", "values": {"C0": 2, "C3": 3}},
        {"type": 2, "chain": "CH", "values": {"C4": 1}},
        {"type": 0, "chain": "CH", "values": {"C1": 1, "C0": 4}}]},
        {"type": 7, "plate": "P", "runs": [{"type": 0, "chain": "CH", "values": {"C0": 4}}]},
        {"plate": "P", "repeat": 2}],
}

NOCYCLES = {
    "signals": [sig("A"), sig("Y", 1)],
    "plates": [{"name": "P", "period": 10000, "channels": [{"dir": 0, "signals": ["A"], "events": [[0, "D"]]}]}],
}

LONG = "L" * 600
LONGNAMES = {
    "signals": [sig(LONG), sig(LONG + "_out", 1), sig(LONG + "_io", 2)],
    "plates": [{"name": "T" * 400, "period": 100000, "channels": [
        {"dir": 0, "signals": [LONG], "events": [[0, "D"]]},
        {"dir": 1, "signals": [LONG + "_out"], "events": [[5000, "Q"]]}]}],
    "rows": [{"plate": "T" * 400, "states": {LONG: [2, 0], LONG + "_io": [0, 1]}}],
}

MUX = {"signals": [sig("A")], "muxes": [{"name": "M", "dir": 0}], "rows": [{}]}

# name, description, -wdb argument, -out argument (None: default)
CASES = [
    ("basic", BASIC, "db", None),
    ("groups_plates_and_rows_without_plate", GROUPS, "db/", None),
    ("header_breaks_before_13th_and_25th", HEADER, "db", "hdr"),
    ("bidirectional_rules", BIDIR, "db", None),
    ("thirty_events_and_maxTIME", EVENTS30, "db/", "out"),
    ("scan_runs", SCAN, "db", None),
    ("no_cycles_leaves_block_open", NOCYCLES, "db", None),
    ("mux_member", MUX, "db", None),
    ("names_of_hundreds_of_characters", LONGNAMES, "db", None),
]


# ---------------------------------------------------------------- runner --

def digest(dirpath):
    out = {}
    for n in sorted(os.listdir(dirpath)):
        p = os.path.join(dirpath, n)
        st = os.stat(p)
        with open(p, "rb") as f:
            out[n] = (hashlib.sha256(f.read()).hexdigest(), st.st_mtime_ns)
    return out


def main():
    build, conv = sys.argv[1], sys.argv[2]
    failures = []
    for name, desc, wdbarg, outarg in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "d.json"), "w") as f:
                json.dump(desc, f)
            env = dict(os.environ, HOME=tmp)
            b = subprocess.run([build, "d.json", "db"], cwd=tmp, env=env, capture_output=True, text=True)
            if b.returncode != 0:
                failures.append("%s: wdbbuild failed: %s" % (name, b.stderr))
                continue
            path = wdbarg.rstrip("/") if wdbarg.endswith("/") else wdbarg
            prefix = outarg if outarg else os.path.basename(path)
            vec, scn, report, both, status = expected(copy.deepcopy(desc), path, prefix)
            # An existing .scn is left alone when the database has no scan cells.
            with open(os.path.join(tmp, prefix + ".scn"), "w") as f:
                f.write("keep\n")
            before = digest(os.path.join(tmp, "db"))
            args = [conv, "-wdb", wdbarg] + (["-out", outarg] if outarg else [])
            r = subprocess.run(args, cwd=tmp, env=env, capture_output=True, text=True)
            errs = []
            if r.returncode != status:
                errs.append("status %d, expected %d: %s" % (r.returncode, status, r.stderr))
            got = lambda n: open(os.path.join(tmp, n)).read() if os.path.exists(os.path.join(tmp, n)) else None
            if got("report") != report:
                errs.append("report differs:\n%r\n%r" % (got("report"), report))
            if status == 0:
                if got(prefix + ".vec") != vec:
                    errs.append("vec differs:\n--- got\n%s\n--- expected\n%s" % (got(prefix + ".vec"), vec))
                if got(prefix + ".scn") != (scn if scn is not None else "keep\n"):
                    errs.append("scn differs:\n%r\n%r" % (got(prefix + ".scn"), scn))
            else:
                if os.path.exists(os.path.join(tmp, prefix + ".vec")):
                    errs.append("a .vec was written on failure")
            n_both = r.stderr.count("Both sides defined. Using only input side\n")
            if n_both != both:
                errs.append("%d 'Both sides' lines, expected %d" % (n_both, both))
            if "Sanitizer" in r.stderr or "runtime error" in r.stderr:
                errs.append("sanitizer report: " + r.stderr)
            if digest(os.path.join(tmp, "db")) != before:
                errs.append("the database directory changed")
            leftovers = [n for n in os.listdir(tmp) if ".tmp" in n or n.startswith("qrb")]
            if leftovers:
                errs.append("files left in the working directory: %s" % leftovers)
            print("%-40s %s" % (name, "ok" if not errs else "FAIL"))
            failures += ["%s: %s" % (name, e) for e in errs]
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
