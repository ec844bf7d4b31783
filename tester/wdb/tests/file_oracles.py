#!/usr/bin/env python3
"""Independent readers of the time-plate file wdb.tp (versions 0 to 8), the
subroutine table wdb.ps and the key file wdb.pk, sharing no code with the
store, checked against what the store was given and what it reports.

With QRB_COMPRESSION_OFF set the store writes plain files, so the readers
need no decompression. Steps:
 1. Plates with several slots, tracks, edges, bindings, signal lists and
    named cycles are made through the driver, saved and closed; the Python
    reading of wdb.tp must equal what was made, and the store's own dump
    after reopening must equal the Python reading.
 2. The same content is written by Python in every older version 0..7; the
    store must read each with the version rules (fields missing in a version
    take their defaults, tracks trimmed after the last used one).
 3. Patterns with subroutines, loops, calls and repeats are built; wdb.ps
    is read and its summaries compared with the store's totals; every page
    of every key tree in wdb.pk is walked: counts, own page numbers, leaf
    depth, and every inner entry equal to the sums of its child.

usage: file_oracles.py WDBDRIVE
"""
import os
import random
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pattern_model import Driver  # noqa: E402

STATE_CHARS = set(",.01?CDFHLNPQRSTUXZcdnpsuz")


class Text:
    def __init__(self, data):
        self.s, self.i = data, 0

    def ws(self):
        while self.i < len(self.s) and self.s[self.i] in " \t\r\n\v\f":
            self.i += 1

    def word(self):
        self.ws()
        j = self.i
        while j < len(self.s) and self.s[j] not in " \t\r\n\v\f":
            j += 1
        assert j > self.i, "word expected at %d" % self.i
        w, self.i = self.s[self.i:j], j
        return w

    def num(self):
        return int(self.word())

    def name(self):
        n = self.num()
        while self.s[self.i] in " \t\r":
            self.i += 1
        assert self.s[self.i] == "\n"
        self.i += 1
        if n == 0:
            return None
        v = self.s[self.i:self.i + n]
        self.i += n
        assert self.s[self.i] == "\n"
        self.i += 1
        return v

    def ids(self):
        return [self.num() for _ in range(self.num())]


def time_of(w):
    digits = ""
    for ch in w:
        if not ch.isdigit():
            break
        digits += ch
    assert len(digits) <= 18
    return int(digits or "0")


def read_tp(data):
    t = Text(data)
    assert t.word() == "TIMEPLATES"
    v = t.num()
    count = t.num()
    pmode = 1
    if v > 1:
        t.ws()
        t.i += 1
        pmode = t.num()
    plates = {}
    for _ in range(count):
        pid = t.num()
        p = {"name": t.name(), "period": time_of(t.word())}
        nslots = t.num()
        p["var"] = None
        if v >= 8:
            w = t.word()
            p["var"] = None if w == "*" or not w[0].isalpha() else w
        p["mult"] = t.num() if v >= 7 else 1
        lists = []
        for _ in range(t.num()):
            d = t.num()
            lists.append((d, t.ids()))
        while lists and lists[-1][0] == 0 and not lists[-1][1]:
            lists.pop()
        p["lists"] = lists
        p["prop"], p["spare"] = t.num(), t.num()
        slots = []
        for _ in range(nslots):
            length = time_of(t.word())
            tracks = []
            for _ in range(t.num()):
                ne, ns, prop = t.num(), t.num(), t.num()
                spare = [0, 0, 0]
                strobe = 0
                if v >= 3:
                    spare[0] = t.num()
                if v >= 4:
                    spare[1], spare[2] = t.num(), t.num()
                if v >= 5:
                    strobe = t.num()
                edges = []
                for _ in range(ne):
                    tm = time_of(t.word())
                    var = None
                    if v >= 8:
                        w = t.word()
                        var = None if w in ("*",) else w
                    edges.append((tm, var))
                states = ""
                if ns:
                    t.ws()
                    states = t.s[t.i:t.i + ns]
                    assert all(c in STATE_CHARS for c in states)
                    t.i += ns
                    assert t.s[t.i] == "\n"
                    t.i += 1
                members = t.ids() if v >= 1 else []
                tracks.append({"edges": edges, "states": states, "prop": prop, "spare": spare,
                               "strobe": strobe, "members": members})
            used = 0
            for k, tr in enumerate(tracks):
                if tr["edges"] or tr["states"] or tr["members"] or tr["strobe"] != 1:
                    used = k + 1
            slots.append((length, tracks[:used]))
        p["slots"] = slots
        plates[pid] = p
    cycles = {}
    if v >= 6:
        t.num()
        for _ in range(t.num()):
            idx = t.num()
            cycles[idx] = (t.name(), time_of(t.word()))
    t.ws()
    assert t.i == len(t.s), "trailing data"
    return pmode, plates, cycles


def dump(pmode, plates, cycles):
    """The driver's tpdump text for a reading."""
    out = []
    for pid in sorted(plates):
        p = plates[pid]
        line = "plate %d %s %d %d %d lists" % (pid, p["name"] or "-", p["period"], p["mult"], p["prop"])
        for d, ids in p["lists"]:
            line += " %d:%s" % (d, ",".join(str(i) for i in ids))
        out.append(line)
        for k, (length, tracks) in enumerate(p["slots"]):
            out.append("slot %d %d %d" % (k, length, len(tracks)))
            for j, tr in enumerate(tracks):
                e = "".join(" %d/%s/%s" % (tm, tr["states"][i] if i < len(tr["states"]) else "-", var or "*")
                            for i, (tm, var) in enumerate(tr["edges"]))
                out.append("track %d %d %d edges%s members%s" % (
                    j, tr["strobe"], tr["prop"], e, "".join(" %d" % m for m in tr["members"])))
    for idx in sorted(cycles):
        out.append("cycle %d %s %d" % (idx, cycles[idx][0], cycles[idx][1]))
    out.append("pmode %d" % pmode)
    return out


def write_tp(version, pmode, plates, cycles):
    """The content in an older version's form."""
    v = version
    s = "TIMEPLATES %d %d\n" % (v, len(plates))
    if v > 1:
        s += "X %d\n" % pmode
    for pid in sorted(plates):
        p = plates[pid]
        name = p["name"] or ""
        s += "%d\n%d\n%s" % (pid, len(name), name + "\n" if name else "")
        s += "%d\n%d\n" % (p["period"], len(p["slots"]))
        if v >= 8:
            s += (p["var"] or "*") + "\n"
        if v >= 7:
            s += "%d\n" % p["mult"]
        s += "%d\n" % len(p["lists"])
        for d, ids in p["lists"]:
            s += "%d\n%d\n" % (d, len(ids)) + "".join("%d\n" % i for i in ids)
        s += "%d\n%d\n" % (p["prop"], p["spare"])
        for length, tracks in p["slots"]:
            s += "%d\n%d\n" % (length, len(tracks))
            for tr in tracks:
                s += "%d %d %d" % (len(tr["edges"]), len(tr["states"]), tr["prop"])
                if v >= 3:
                    s += " %d" % tr["spare"][0]
                if v >= 4:
                    s += " %d %d" % (tr["spare"][1], tr["spare"][2])
                if v >= 5:
                    s += " %d" % tr["strobe"]
                s += "\n"
                for tm, var in tr["edges"]:
                    s += "%d\n" % tm
                    if v >= 8:
                        s += (var or "*") + "\n"
                if tr["states"]:
                    s += tr["states"] + "\n"
                if v >= 1:
                    s += "%d\n" % len(tr["members"]) + "".join("%d\n" % m for m in tr["members"])
    if v >= 6:
        s += "\n%d %d\n" % (max(cycles) + 1 if cycles else 0, len(cycles))
        for idx in sorted(cycles):
            s += "%d\n%d\n%s\n%d\n" % (idx, len(cycles[idx][0]), cycles[idx][0], cycles[idx][1])
    return s


def as_version(v, pmode, plates, cycles):
    """What the reader must make of the content written in version v."""
    import copy
    plates = copy.deepcopy(plates)
    for p in plates.values():
        if v < 8:
            p["var"] = None
        if v < 7:
            p["mult"] = 1
        slots = []
        for length, tracks in p["slots"]:
            for tr in tracks:
                if v < 8:
                    tr["edges"] = [(tm, None) for tm, _ in tr["edges"]]
                if v < 5:
                    tr["strobe"] = 0
                if v < 4:
                    tr["spare"][1] = tr["spare"][2] = 0
                if v < 3:
                    tr["spare"][0] = 0
                if v < 1:
                    tr["members"] = []
            used = 0
            for k, tr in enumerate(tracks):
                if tr["edges"] or tr["states"] or tr["members"] or tr["strobe"] != 1:
                    used = k + 1
            slots.append((length, tracks[:used]))
        p["slots"] = slots
    return (pmode if v > 1 else 1), plates, (cycles if v >= 6 else {})


def tp_steps(exe, top, env):
    rng = random.Random(109)
    path = os.path.join(top, "tp")
    drv = Driver(exe, env)
    _, slot, _ = drv.cmd("open %s 1 13" % path)
    sigs = [drv.cmd("add %d s%d 0 %d" % (slot, k, k % 3))[1] for k in range(6)]
    made = {}
    for k in range(4):
        _, pid, _ = drv.cmd("tpnew %d plate%d %d" % (slot, k, 100000 * (k + 1)))
        made[pid] = k
        for c in range(3):
            drv.cmd("tplist %d %d %d %d %d" % (slot, pid, c, c % 3, rng.choice(sigs)))
        for s in range(rng.randint(1, 3)):
            drv.cmd("tplen %d %d %d %d" % (slot, pid, s, 30000 + 1000 * s))
            for c in range(rng.randint(1, 3)):
                for e in range(rng.randint(0, 3)):
                    var = " v%d_%d" % (c, e) if rng.random() < 0.3 else ""
                    drv.cmd("tpedge %d %d %d %d %d %s%s" % (slot, pid, s, c, 5000 * (e + 1),
                                                           rng.choice("DUHLXZ?N"), var))
    for k in range(3):
        drv.cmd("cycnew %d cyc%d %d" % (slot, k, 150000 + k))
    before, _, _ = drv.cmd("tpdump %d" % slot)
    assert drv.cmd("close %d" % slot)[1] == 0
    data = open(os.path.join(path, "wdb.tp")).read()
    assert data.startswith("TIMEPLATES 8 4\nD 1\n"), data[:40]
    pmode, plates, cycles = read_tp(data)
    assert len(plates) == 4 and len(cycles) == 3
    _, slot, _ = drv.cmd("open %s 1 13" % path)
    after, _, _ = drv.cmd("tpdump %d" % slot)
    assert after == dump(pmode, plates, cycles), "\n".join(after) + "\n--\n" + "\n".join(dump(pmode, plates, cycles))
    # What was made, up to the tracks the reader trims.
    trimmed = [l for l in before if not (l.startswith("track") and "edges members" in l and l.split()[2] == "1")]
    assert [l.split(" ")[:4] for l in trimmed if l.startswith("plate")] == \
           [l.split(" ")[:4] for l in after if l.startswith("plate")]
    assert drv.cmd("close %d" % slot)[1] == 0
    # Older versions.
    for v in range(0, 8):
        vdir = os.path.join(top, "tp%d" % v)
        os.makedirs(vdir)
        with open(os.path.join(vdir, "wdb.tp"), "w") as f:
            f.write(write_tp(v, 3, plates, cycles))
        _, slot, _ = drv.cmd("open %s 1 8" % vdir)
        assert slot >= 0, "version %d refused" % v
        got, _, _ = drv.cmd("tpdump %d" % slot)
        want = dump(*as_version(v, 3, plates, cycles))
        assert got == want, "version %d\n%s\n--\n%s" % (v, "\n".join(got), "\n".join(want))
        assert drv.cmd("close %d" % slot)[1] == 0
    drv.close()


def read_ps(data):
    t = Text(data)
    assert t.word() == "SUBROUTINES" and t.num() == 1
    count, cap, start = t.num(), t.num(), t.num()
    subs = {}
    for _ in range(count):
        idx, root, cycles, rows, dur, addrs, sa = (t.num(), t.num(), t.num(), t.num(), time_of(t.word()),
                                                   t.num(), t.num())
        subs[idx] = {"root": root, "cycles": cycles, "rows": rows, "dur": dur, "addrs": addrs, "start": sa,
                     "name": t.name()}
    assert t.i == len(data), "wdb.ps must end after the last name"
    return cap, start, subs


class PageFile:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        hdr = struct.unpack(">8i", self.data[:32])
        assert hdr[0] == -1
        self.count, self.width = hdr[1], hdr[4]
        assert len(self.data) >= 32 + self.count * self.width

    def page(self, n):
        assert 0 <= n < self.count, n
        return self.data[32 + n * self.width: 32 + (n + 1) * self.width]


def entry(page, i):
    hi, lo, rows, cycles, addrs, pg, rep, ref, typ, spare, cyc = struct.unpack(">iiiiiihhBBh", page[32 * i:32 * i + 32])
    return {"dur": hi * 10**9 + lo, "rows": rows, "cycles": cycles, "addrs": addrs, "page": pg, "repeat": rep,
            "ref": ref, "type": typ, "cycle": cyc}


def walk_tree(pk, pd, root, seen):
    """Checks one tree; returns its sums (rows, cycles, dur, addrs) and the leaf depth."""
    depths = set()
    assert root not in seen, "page used twice"

    def node(n, depth):
        assert n not in seen, "page %d reached twice" % n
        seen.add(n)
        p = pk.page(n)
        self_, count = struct.unpack(">ii", p[1632:1640])
        leaf = p[1640]
        assert self_ == n and 0 <= count <= 50 and leaf in (0, 1), (n, self_, count, leaf)
        tot = [0, 0, 0, 0]
        for i in range(count):
            e = entry(p, i)
            if leaf:
                row = pd.page(e["page"])
                typ, rid, _, _, ref, = struct.unpack(">iihhi", row[:16])
                repeat, = struct.unpack(">i", row[24:28])
                assert rid == e["page"] and typ == e["type"], (rid, e)
                if typ == 2:
                    b = walk_tree(pk, pd, ref, seen)
                    assert e["rows"] == 1 + b[0] and e["addrs"] == b[3], (e, b)
                    assert e["cycles"] == repeat * b[1] and e["dur"] == repeat * b[2], (e, b, repeat)
                else:
                    assert e["rows"] == 1, e
                depths.add(depth)
            else:
                sub = node(e["page"], depth + 1)
                assert [e["rows"], e["cycles"], e["dur"], e["addrs"]] == sub, (n, i, e, sub)
            for k, f in enumerate(("rows", "cycles", "dur", "addrs")):
                tot[k] += e[f]
        return tot

    sums = node(root, 0)
    assert len(depths) <= 1, "leaves at different depths"
    return sums


def pattern_steps(exe, top, env):
    rng = random.Random(115)
    path = os.path.join(top, "pat")
    drv = Driver(exe, env)
    _, slot, _ = drv.cmd("open %s 1 29" % path)
    _, pid, _ = drv.cmd("tpnew %d P 120000" % slot)
    subs = [drv.cmd("subnew %d sub%d" % (slot, k))[1] for k in range(3)]
    drv.cmd("subdel %d %d" % (slot, subs[1]))  # a free slot in the table
    subs = [subs[0], subs[2]]
    sizes = {-1: 0, subs[0]: 0, subs[1]: 0}
    for step in range(4000):
        p = rng.choice([-1, -1, -1, subs[0], subs[1]])
        pos = rng.randint(0, sizes[p])
        kind = rng.random()
        if kind < 0.08:
            args = "2 %d -1 -1 -1 0 0" % rng.randint(1, 3)
            sizes[p] += 2
        elif kind < 0.12 and p != subs[1]:
            args = "4 2 -1 -1 %d 0 0" % (subs[1] if p != -1 else rng.choice(subs))
            sizes[p] += 1
        elif kind < 0.2:
            args = "6 1 -1 -1 -1 %d 2" % (1000 * rng.randint(1, 9))
            sizes[p] += 1
        else:
            args = "5 %d %d -1 -1 0 0" % (rng.randint(1, 4), rng.choice([pid, -1]))
            sizes[p] += 1
        assert drv.cmd("rins %d %d %d %s" % (slot, p, pos, args))[1] >= 0
        if step % 5 == 4 and sizes[p] > 0:
            drv.cmd("rdel %d %d %d" % (slot, p, rng.randrange(sizes[p])))
            out, _, _ = drv.cmd("rlen %d %d" % (slot, p))
            sizes[p] = int(out[-1].split()[1])
    totals = {}
    for p in [-1] + subs:
        out, _, _ = drv.cmd("rlen %d %d" % (slot, p))
        k = out[-1].split()
        totals[p] = [int(k[1]), int(k[2]), int(k[4]), int(k[3])]
    assert drv.cmd("close %d" % slot)[1] == 0
    drv.close()
    cap, start, table = read_ps(open(os.path.join(path, "wdb.ps")).read())
    assert cap == 8 and start == 0 and sorted(table) == subs, (cap, table)
    pk = PageFile(os.path.join(path, "wdb.pk"))
    pd = PageFile(os.path.join(path, "wdb.pd"))
    assert pk.width == 1644
    seen = set()
    root = struct.unpack(">9i", open(os.path.join(path, "wdb.h"), "rb").read())[2]
    assert walk_tree(pk, pd, root, seen) == totals[-1]
    for s in subs:
        e = table[s]
        got = walk_tree(pk, pd, e["root"], seen)
        assert got == totals[s] == [e["rows"], e["cycles"], e["dur"], e["addrs"]], (s, got, totals[s], e)
        assert e["name"] == "sub%d" % s


def main():
    exe = sys.argv[1]
    top = tempfile.mkdtemp(prefix="wdboracle")
    env = dict(os.environ, QRB_COMPRESSION_OFF="1")
    try:
        tp_steps(exe, top, env)
        pattern_steps(exe, top, env)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("file oracles ok")


if __name__ == "__main__":
    main()
