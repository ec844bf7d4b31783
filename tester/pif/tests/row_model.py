#!/usr/bin/env python3
"""Pattern rows through the handle interface against a running-sum model.

The model keeps the main pattern as a list of vector rows, each with its
repeat count and the period of its time plate. Row n starts at cycle
sum(repeat) and time sum(repeat * period) of the rows before it; cycle c
lies in the row whose cycle range holds it and starts at the row's time
plus (c - first cycle) * period. A seeded random sequence inserts,
deletes, re-repeats and re-times rows and writes states through the test
driver (pifdrive); after every step each row is looked up by row number
(method 0), and random cycles and times inside each row by methods 1 and
2, and the completed keys, row ids and states must equal the model's. The
database is closed and reopened at random points and once at the end.

usage: row_model.py PIFDRIVE SEED STEPS
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile


class Driver:
    def __init__(self, exe, env):
        self.p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                                  env=env)
        self.log = []

    def cmd(self, line):
        """One operation: (printed lines, result, status)."""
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
            out.append(got)

    def close(self):
        self.p.stdin.close()
        self.p.wait()


def key_of(out):
    assert len(out) == 1 and out[0].startswith("key "), out
    return tuple(int(x) for x in out[0].split()[1:])


def starts(rows):
    """(first cycle, start time) of every row, and the totals."""
    c = t = 0
    res = []
    for r in rows:
        res.append((c, t))
        c += r["repeat"]
        t += r["repeat"] * r["period"]
    return res, c, t


def check(drv, rows, sigs, rng):
    info, total_c, total_t = starts(rows)
    for n, r in enumerate(rows):
        c0, t0 = info[n]
        out, v, _ = drv.cmd("rq -1 0 %d" % n)
        assert v == r["id"] and key_of(out) == (n, c0, t0, 5), ("row", n, out, v, r, info[n])
        # A cycle of the row and a time inside that cycle.
        k = rng.randrange(r["repeat"])
        out, v, _ = drv.cmd("rq -1 1 %d" % (c0 + k))
        want = (n, c0 + k, t0 + k * r["period"], 5)
        assert v == r["id"] and key_of(out) == want, ("cycle", c0 + k, out, v, want)
        at = t0 + k * r["period"] + rng.randrange(r["period"])
        out, v, _ = drv.cmd("rq -1 2 %d" % at)
        assert v == r["id"] and key_of(out) == want, ("time", at, out, v, want)
        for s, sid in enumerate(sigs):
            _, v, _ = drv.cmd("sget -1 1 %d %d 0" % (c0 + k, sid))
            assert v == r["states"][s], ("state", n, s, v, r["states"])
    assert drv.cmd("rq -1 1 %d" % total_c)[1] == -1, "cycle past the end"
    assert drv.cmd("rq -1 2 %d" % total_t)[1] == -1, "time past the end"
    if rows:
        n = rng.randrange(len(rows))
        out, v, _ = drv.cmd("rkey %d" % rows[n]["id"])
        assert v == -1 and key_of(out)[0] == n, ("key by id", n, out, v)


def snapshot(path):
    """Every file of the database directory with its bytes."""
    out = {}
    for name in sorted(os.listdir(path)):
        with open(os.path.join(path, name), "rb") as f:
            out[name] = f.read()
    return out


def mode_zero_round_trip(drv, path, check_fn):
    """Opened in mode 0 the database reads back the same, and closing it
    leaves every file of its directory byte for byte as it was."""
    before = snapshot(path)
    assert drv.cmd("open %s 0" % path)[1] == 1
    check_fn()
    assert drv.cmd("close")[1] == 1
    after = snapshot(path)
    assert before.keys() == after.keys(), ("mode 0 files", sorted(before), sorted(after))
    for name in before:
        assert before[name] == after[name], ("mode 0 changed", name)


def main():
    exe, seed, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    top = tempfile.mkdtemp(prefix="pifrows")
    env = dict(os.environ, QRBDIR=top)
    rng = random.Random(seed)
    path = os.path.join(top, "db")
    drv = Driver(exe, env)
    try:
        assert drv.cmd("open %s 1" % path)[1] == 1
        plates = {}
        for name, period in (("fast", 10000), ("mid", 25000), ("slow", 40000)):
            plates[drv.cmd("tp %s %d" % (name, period))[1]] = period
        sigs = [drv.cmd("sig S%d 0" % i)[1] for i in range(3)]
        rows = []
        for step in range(steps):
            op = rng.random()
            if op < 0.45 or not rows:
                pos = rng.randint(0, len(rows))
                plate = rng.choice(list(plates))
                rep = rng.randint(1, 4)
                _, v, _ = drv.cmd("rins -1 %d 5 %d %d" % (pos, rep, plate))
                assert v not in (-1, -2), ("insert", v)  # row ids have bit 31 set
                rows.insert(pos, {"id": v, "repeat": rep, "period": plates[plate], "states": [0] * len(sigs)})
            elif op < 0.6:
                pos = rng.randrange(len(rows))
                assert drv.cmd("rdel -1 %d" % pos)[1] == 0
                del rows[pos]
            elif op < 0.72:
                pos = rng.randrange(len(rows))
                rep = rng.randint(1, 5)
                assert drv.cmd("rrep -1 %d %d" % (pos, rep))[1] == 1
                rows[pos]["repeat"] = rep
            elif op < 0.84:
                pos = rng.randrange(len(rows))
                plate = rng.choice(list(plates))
                assert drv.cmd("rplate -1 %d %d" % (pos, plate))[1] == 1
                rows[pos]["period"] = plates[plate]
            elif op < 0.95:
                pos = rng.randrange(len(rows))
                s = rng.randrange(len(sigs))
                state = rng.randint(0, 4)
                assert drv.cmd("sset %d %d 0 %d" % (rows[pos]["id"], sigs[s], state))[1] == 1
                rows[pos]["states"][s] = state
            else:
                assert drv.cmd("close")[1] == 1
                assert drv.cmd("open %s 1" % path)[1] == 1
            check(drv, rows, sigs, rng)
        assert drv.cmd("close")[1] == 1
        assert drv.cmd("open %s 1" % path)[1] == 1
        check(drv, rows, sigs, rng)
        assert drv.cmd("close")[1] == 1
        mode_zero_round_trip(drv, path, lambda: check(drv, rows, sigs, random.Random(seed)))
    except Exception:
        sys.stderr.write("seed %d, last operations:\n  %s\n" % (seed, "\n  ".join(drv.log[-15:])))
        raise
    finally:
        drv.close()
        shutil.rmtree(top, ignore_errors=True)
    print("%d steps, %d rows at the end" % (steps, len(rows)))


if __name__ == "__main__":
    main()
