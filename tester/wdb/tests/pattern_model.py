#!/usr/bin/env python3
"""Random edits of pattern rows against a Python model of the patterns.

The model keeps each pattern (main = -1 and a few subroutines) as a flat
list of rows in row-number order, loop start and loop end rows included;
a loop's body is what lies between its start and its end. From it the
model computes, directly and without any tree, the measures the store must
report: row numbers, first-pass cycle, time and tester address of every
row, and the full expansion of cycles through repetitions, loops and calls.

Seeded random inserts, deletes and rewrites run through the test driver
(wdbdrive); after every step each query method (row number, cycle, time,
address) is checked at random positions and at the ends, and the rows and
totals of every pattern are compared; the database is saved, closed and
reopened at random points.

usage: pattern_model.py WDBDRIVE SEED STEPS [DIR]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

DEFAULT = 100000
LOG = []


class Driver:
    def __init__(self, exe, env=None):
        self.p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                  bufsize=1, env=env)
        self.log = []

    def cmd(self, line):
        """Sends one operation; returns (lines before the result, value, status)."""
        self.log.append(line)
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        out = []
        while True:
            got = self.p.stdout.readline()
            if not got:
                raise RuntimeError("driver ended at: " + line)
            got = got.rstrip("\n")
            if got.startswith("= "):
                _, v, s = got.split()
                return out, int(v), int(s)
            if got == "end":
                return out, None, None
            out.append(got)

    def close(self):
        self.p.stdin.close()
        self.p.wait()


class Model:
    def __init__(self):
        self.periods = {}   # plate id -> period
        self.cycles = {}    # cycle index -> time
        self.pats = {-1: []}

    def period(self, row):
        if row["cycle"] in self.cycles:
            return self.cycles[row["cycle"]]
        return self.periods.get(row["plate"], DEFAULT)

    def partners(self, rows):
        match, stack = {}, []
        for i, r in enumerate(rows):
            if r["type"] == 2:
                stack.append(i)
            elif r["type"] == 3:
                s = stack.pop()
                match[s], match[i] = i, s
        assert not stack
        return match

    def totals(self, p, memo=None):
        """(rows, cycles, duration, addresses) of a whole pattern."""
        rows = self.pats[p]
        m = self.partners(rows)

        def span(lo, hi):
            c = d = a = 0
            i = lo
            while i < hi:
                r = rows[i]
                t = r["type"]
                if t == 2:
                    j = m[i]
                    bc, bd, ba = span(i + 1, j)
                    c += r["repeat"] * bc
                    d += r["repeat"] * bd
                    a += ba
                    i = j + 1
                    continue
                if t == 4:
                    _, sc, sd, _ = self.totals(r["ref"])
                    c += r["repeat"] * sc
                    d += r["repeat"] * sd
                elif t == 5:
                    c += r["repeat"]
                    d += r["repeat"] * self.period(r)
                    a += 1
                elif t == 6:
                    c += 1
                    d += r["dur"]
                    a += r["inc"]
                i += 1
            return c, d, a

        c, d, a = span(0, len(rows))
        return len(rows), c, d, a

    def first_pass(self, p):
        """Per row: (cycles, time, address) before it in the first pass."""
        rows = self.pats[p]
        m = self.partners(rows)
        info = [None] * len(rows)

        def walk(lo, hi, c, d, a):
            i = lo
            while i < hi:
                r = rows[i]
                info[i] = (c, d, a)
                t = r["type"]
                if t == 2:
                    j = m[i]
                    bc, bd, ba = walk(i + 1, j, c, d, a)
                    bc, bd, ba = bc - c, bd - d, ba - a
                    c += r["repeat"] * bc
                    d += r["repeat"] * bd
                    a += ba
                    info[j] = (c, d, a)
                    i = j + 1
                    continue
                if t == 4:
                    _, sc, sd, _ = self.totals(r["ref"])
                    c += r["repeat"] * sc
                    d += r["repeat"] * sd
                elif t == 5:
                    c += r["repeat"]
                    d += r["repeat"] * self.period(r)
                    a += 1
                elif t == 6:
                    c += 1
                    d += r["dur"]
                    a += r["inc"]
                i += 1
            return c, d, a

        walk(0, len(rows), 0, 0, 0)
        return info

    def expansion(self, p):
        """Every cycle of a pattern: (row number, address, start time, row id)."""
        out = []
        info = self.first_pass(p)

        def gen(q, lo, hi, report, t):
            rows = self.pats[q]
            m = self.partners(rows)
            qinfo = info if q == p else None
            i = lo
            while i < hi:
                r = rows[i]
                n, addr = report if report else (i, qinfo[i][2])
                if r["type"] == 2:
                    j = m[i]
                    for _ in range(r["repeat"]):
                        t = gen(q, i + 1, j, report, t)
                    i = j + 1
                    continue
                if r["type"] == 4:
                    for _ in range(r["repeat"]):
                        t = gen(r["ref"], 0, len(self.pats[r["ref"]]), report or (i, qinfo[i][2]), t)
                elif r["type"] == 5:
                    for _ in range(r["repeat"]):
                        out.append((n, addr, t, r["id"]))
                        t += self.period(r)
                elif r["type"] == 6:
                    out.append((n, addr, t, r["id"]))
                    t += r["dur"]
                i += 1
            return t

        gen(p, 0, len(self.pats[p]), None, 0)
        return out


def row_args(r):
    return "%d %d %d %d %d %d %d" % (r["type"], r["repeat"], r["plate"], r["cycle"], r["ref"], r["dur"], r["inc"])


def parse_key(lines):
    k = lines[-1].split()
    return int(k[1]), int(k[2]), int(k[3]), int(k[4])


def check(drv, model, slot, rng, full):
    for p in sorted(model.pats):
        rows = model.pats[p]
        out, _, _ = drv.cmd("rall %d %d" % (slot, p))
        got = [tuple(int(x) for x in l.split()[2:4]) for l in out]
        want = [(r["id"], r["type"]) for r in rows]
        assert got == want, (p, got, want)
        out, _, _ = drv.cmd("rlen %d %d" % (slot, p))
        n, c, a, d = parse_key(out)
        tr, tc, td, ta = model.totals(p)
        assert (n, c, d, a) == (tr, tc, td, ta), (p, (n, c, d, a), (tr, tc, td, ta))
        info = model.first_pass(p)
        exp = model.expansion(p)
        assert len(exp) == tc
        picks = range(len(rows)) if full else rng.sample(range(len(rows)), min(4, len(rows)))
        for i in picks:
            out, v, _ = drv.cmd("rq %d %d 0 %d" % (slot, p, i))
            c0, d0, a0 = info[i]
            assert v == rows[i]["id"] and parse_key(out) == (i, c0, a0, d0), ("row", p, i, out, v, info[i])
        cyc = range(len(exp)) if full and len(exp) < 400 else rng.sample(range(len(exp)), min(4, len(exp)))
        for c in list(cyc) + ([len(exp) - 1] if exp else []):
            n, addr, t, rid = exp[c]
            out, v, _ = drv.cmd("rq %d %d 1 %d" % (slot, p, c))
            assert v == rid and parse_key(out) == (n, c, addr, t), ("cycle", p, c, out, v, exp[c])
            # A time inside the same cycle finds the same row.
            length = (exp[c + 1][2] if c + 1 < len(exp) else td) - t
            at = t + rng.randrange(length) if length > 0 else t
            if length > 0:
                out, v, _ = drv.cmd("rq %d %d 2 %d" % (slot, p, at))
                assert v == rid and parse_key(out) == (n, c, addr, t), ("time", p, at, out, v, exp[c])
        out, v, _ = drv.cmd("rq %d %d 1 %d" % (slot, p, tc))
        assert v == -1, ("cycle past the end", p)
        # Addresses: the row whose first-pass range holds the address.
        owners = []
        for i, r in enumerate(rows):
            width = 1 if r["type"] == 5 else (r["inc"] if r["type"] == 6 else 0)
            for k in range(width):
                owners.append((i, info[i][2]))
        for a in (range(len(owners)) if full else rng.sample(range(len(owners)), min(3, len(owners)))):
            i, a0 = owners[a]
            out, v, _ = drv.cmd("rq %d %d 4 %d" % (slot, p, a))
            c0, d0, _ = info[i]
            assert v == rows[i]["id"] and parse_key(out) == (i, c0, a0, d0), ("address", p, a, out, v, i)
        assert len(owners) == ta
        # Loop partners and the next row of a kind.
        m = model.partners(rows)
        for i in (sorted(m) if full else rng.sample(sorted(m), min(2, len(m)))):
            out, v, _ = drv.cmd("match %d %d %d %d" % (slot, p, i, rows[i]["type"]))
            j = m[i]
            c0, d0, a0 = info[j]
            assert v == 0 and parse_key(out) == (j, c0, a0, d0), ("match", p, i, out, info[j])
        for _ in range(3):
            start = rng.randint(0, len(rows))
            t = rng.choice((2, 3, 4, 5, 6))
            want = next((n for n in range(start, len(rows)) if rows[n]["type"] == t), -1)
            _, v, _ = drv.cmd("next %d %d %d %d -1" % (slot, p, start, t))
            assert v == want, ("next", p, start, t, v, want)


def main():
    exe, seed, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    top = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp(prefix="wdbpat")
    rng = random.Random(seed)
    path = os.path.join(top, "db")
    shutil.rmtree(path, ignore_errors=True)
    drv = Driver(exe)
    global LOG
    LOG = drv.log
    model = Model()
    _, slot, _ = drv.cmd("open %s 1 29" % path)
    assert slot >= 0
    for name, period in (("P1", 100000), ("P2", 250000)):
        _, pid, _ = drv.cmd("tpnew %d %s %d" % (slot, name, period))
        model.periods[pid] = period
    _, cyc, _ = drv.cmd("cycnew %d C1 175000" % slot)
    model.cycles[cyc] = 175000
    for k in range(3):
        _, s, _ = drv.cmd("subnew %d S%d" % (slot, k))
        model.pats[s] = []
    plates = list(model.periods) + [-1]

    def new_row(p):
        kind = rng.random()
        subs = [s for s in model.pats if s != -1 and (p == -1 or s > p)]
        if kind < 0.5:
            return {"type": 5, "repeat": rng.randint(1, 3), "plate": rng.choice(plates),
                    "cycle": cyc if rng.random() < 0.2 else -1, "ref": -1, "dur": 0, "inc": 0}
        if kind < 0.62:
            return {"type": 6, "repeat": 1, "plate": -1, "cycle": -1, "ref": -1,
                    "dur": rng.randint(1, 50) * 1000, "inc": rng.randint(1, 3)}
        if kind < 0.85 or not subs:
            return {"type": 2, "repeat": rng.randint(1, 3), "plate": -1, "cycle": -1, "ref": -1, "dur": 0, "inc": 0}
        return {"type": 4, "repeat": rng.randint(1, 2), "plate": -1, "cycle": -1, "ref": rng.choice(subs),
                "dur": 0, "inc": 0}

    for step in range(steps):
        p = rng.choice(sorted(model.pats))
        rows = model.pats[p]
        op = rng.random()
        if op < 0.5 or not rows:
            pos = rng.randint(0, len(rows))
            r = new_row(p)
            _, rid, _ = drv.cmd("rins %d %d %d %s" % (slot, p, pos, row_args(r)))
            assert rid >= 0, ("insert", p, pos, r)
            r["id"] = rid
            rows.insert(pos, r)
            if r["type"] == 2:
                out, _, _ = drv.cmd("rq %d %d 0 %d" % (slot, p, pos + 1))
                end = {"type": 3, "repeat": r["repeat"], "plate": -1, "cycle": -1, "ref": -1, "dur": 0, "inc": 0}
                end["id"] = int(drv.cmd("rall %d %d" % (slot, p))[0][pos + 1].split()[2])
                rows.insert(pos + 1, end)
        elif op < 0.72:
            pos = rng.randrange(len(rows))
            _, v, _ = drv.cmd("rdel %d %d %d" % (slot, p, pos))
            assert v == 0
            r = rows[pos]
            if r["type"] in (2, 3):
                m = model.partners(rows)
                j = m[pos]
                for k in sorted((pos, j), reverse=True):
                    del rows[k]
            else:
                del rows[pos]
        elif op < 0.88:
            pos = rng.randrange(len(rows))
            r = rows[pos]
            nr = {"type": 5, "repeat": rng.randint(1, 3), "plate": rng.choice(plates),
                  "cycle": cyc if rng.random() < 0.2 else -1, "ref": -1, "dur": 0, "inc": 0, "id": r["id"]}
            _, v, _ = drv.cmd("rwrite %d %d %d %s" % (slot, p, pos, row_args(nr)))
            assert v == 0, ("write", p, pos)
            if r["type"] in (2, 3):
                m = model.partners(rows)
                s, e = sorted((pos, m[pos]))
                body = rows[s + 1:e]
                rows[s:e + 1] = body + [nr]
            else:
                rows[pos] = nr
        elif op < 0.92:
            model.cycles[cyc] = rng.randint(1, 40) * 10000
            drv.cmd("cycset %d %d %d" % (slot, cyc, model.cycles[cyc]))
        elif op < 0.95:
            pid = rng.choice(list(model.periods))
            model.periods[pid] = rng.randint(1, 40) * 10000
            drv.cmd("tpperiod %d %d %d" % (slot, pid, model.periods[pid]))
        elif op < 0.97:
            s = rng.choice([q for q in model.pats if q != -1])
            drv.cmd("subdel %d %d" % (slot, s))
            del model.pats[s]
            for q in model.pats.values():
                for r in q:
                    if r["type"] == 4 and r["ref"] == s:
                        r.update(type=5, ref=-1, plate=-1, cycle=-1, dur=0)
            _, s2, _ = drv.cmd("subnew %d S%d" % (slot, s))
            assert s2 == s
            model.pats[s] = []
        else:
            _, v, _ = drv.cmd("close %d" % slot)
            assert v == 0, "close"
            _, slot, _ = drv.cmd("open %s 1 29" % path)
            assert slot >= 0, "reopen"
        check(drv, model, slot, rng, full=(step % 200 == 199))
    check(drv, model, slot, rng, full=True)
    _, v, _ = drv.cmd("close %d" % slot)
    assert v == 0
    drv.close()
    print("pattern model: %d steps ok" % steps)


if __name__ == "__main__":
    try:
        main()
    except AssertionError:
        if os.environ.get("WDB_MODEL_TRACE"):
            with open(os.environ["WDB_MODEL_TRACE"], "w") as f:
                f.write("\n".join(LOG) + "\n")
        raise
