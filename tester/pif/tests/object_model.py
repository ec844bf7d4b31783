#!/usr/bin/env python3
"""The object graph through the handle interface against a Python model.

The model keeps signals and named groups with their names, directions,
radixes and member lists, the member lists of "ALL", "ALLINPUT",
"ALLOUTPUT" and "ALLBIDIR", and the order of the group list, as the
interface's conventions describe them: a new signal joins "ALL" and the
group of its direction at the end; a direction change moves it to the end
of the new direction group; a deleted object leaves every list; names are
unique in the name space (status 7); a group may not hold itself at any
depth (status 15); insertion past the end appends; a move removes the
member and puts it before the member that stood at the target (-1: at the
end). A seeded random sequence of creations, renames, member insertions,
moves and removals, deletions and direction and radix changes runs
through the test driver (pifdrive); after every step the driver's dump
(names, classes, directions, radixes, members, the implicit groups, the
signal and group iterators' order and counts) must equal the model's, and
again after the database is closed and reopened.

usage: object_model.py PIFDRIVE SEED STEPS
"""
import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from row_model import Driver, mode_zero_round_trip  # noqa: E402

NAMES = ["n%d" % i for i in range(14)]


class Model:
    def __init__(self):
        self.objs = {}  # id -> dict(name, cls, dir, radix, members)
        self.all = []
        self.dirs = {0: [], 1: [], 2: []}
        self.groups = []

    def names(self):
        return {o["name"] for o in self.objs.values()}

    def signals(self):
        return [i for i, o in self.objs.items() if o["cls"] == 0]

    def contains(self, g, x, seen=None):
        for m in self.objs[g]["members"]:
            if m == x or (self.objs[m]["cls"] == 2 and self.contains(m, x)):
                return True
        return False

    def delete(self, i):
        del self.objs[i]
        for lst in [self.all, self.groups] + list(self.dirs.values()) + [o["members"] for o in self.objs.values()]:
            lst[:] = [x for x in lst if x != i]

    def dump(self):
        out = []
        sigs = [i for i in self.all if self.objs[i]["cls"] == 0]
        out.append("it 0 %d :%s" % (len(sigs), "".join(" %d" % i for i in sigs)))
        for i in sigs:
            o = self.objs[i]
            out.append("obj %d 0 %s %d %d" % (i, o["name"], o["dir"], o["radix"]))
        out.append("it 2 %d :%s" % (len(self.groups), "".join(" %d" % i for i in self.groups)))
        for i in self.groups:
            o = self.objs[i]
            out.append("obj %d 2 %s -1 %d :%s" % (i, o["name"], o["radix"], "".join(" %d" % m for m in o["members"])))
        for name, lst in (("ALL", self.all), ("ALLINPUT", self.dirs[0]), ("ALLOUTPUT", self.dirs[1]),
                          ("ALLBIDIR", self.dirs[2])):
            out.append("imp %s :%s" % (name, "".join(" %d" % i for i in lst)))
        return out


def step(drv, m, rng):
    op = rng.random()
    ids = list(m.objs)
    groups = list(m.groups)
    if op < 0.2 or len(ids) < 3:
        name = rng.choice(NAMES)
        d = rng.randint(0, 2)
        _, v, s = drv.cmd("sig %s %d" % (name, d))
        if name in m.names():
            assert v == -1 and s == 7, ("name in use", name, v, s)
            return
        assert v != -1, ("signal", name, v, s)
        radix = rng.randint(0, 4)
        m.objs[v] = {"name": name, "cls": 0, "dir": d, "radix": radix, "members": []}
        m.all.append(v)
        m.dirs[d].append(v)
        assert drv.cmd("radix %d %d" % (v, radix))[1] == 1
    elif op < 0.3:
        name = rng.choice(NAMES)
        _, v, s = drv.cmd("grp %s" % name)
        if name in m.names():
            assert v == -1, ("group name in use", name, v)
            return
        assert v != -1
        radix = rng.randint(0, 4)
        m.objs[v] = {"name": name, "cls": 2, "dir": -1, "radix": radix, "members": []}
        m.groups.append(v)
        assert drv.cmd("radix %d %d" % (v, radix))[1] == 1
    elif op < 0.38:
        i = rng.choice(ids)
        name = rng.choice([n for n in NAMES if n != m.objs[i]["name"]])
        _, v, s = drv.cmd("ren %d %s" % (i, name))
        if name in m.names():
            assert v == 0 and s == 7, ("rename to a name in use", i, name, v, s)
        else:
            assert v == 1, ("rename", i, name, v, s)
            m.objs[i]["name"] = name
    elif op < 0.55 and groups:
        g = rng.choice(groups)
        x = rng.choice(ids)
        members = m.objs[g]["members"]
        pos = rng.randint(0, len(members) + 2)
        _, v, s = drv.cmd("madd %d %d %d" % (g, pos, x))
        if x == g or (m.objs[x]["cls"] == 2 and m.contains(x, g)):
            assert v == 0 and s == 15, ("recursion", g, x, v, s)
        else:
            assert v == 1, ("insert", g, pos, x, v, s)
            members.insert(min(pos, len(members)), x)
    elif op < 0.65 and groups:
        g = rng.choice(groups)
        members = m.objs[g]["members"]
        if not members:
            return
        a = rng.randrange(len(members))
        b = rng.choice([-1] + list(range(len(members))))
        assert drv.cmd("mmove %d %d %d" % (g, a, b))[1] == 1
        x = members.pop(a)
        if b == -1:
            members.append(x)
        else:
            members.insert(b if b <= a else b - 1, x)
    elif op < 0.73 and groups:
        g = rng.choice(groups)
        members = m.objs[g]["members"]
        if not members:
            return
        pos = rng.randrange(len(members))
        assert drv.cmd("mdel %d %d" % (g, pos))[1] == 1
        del members[pos]
    elif op < 0.81:
        i = rng.choice(ids)
        _, v, s = drv.cmd("del %d" % i)
        assert v == 1, ("delete", i, v, s)
        m.delete(i)
    elif op < 0.92 and m.signals():
        i = rng.choice(m.signals())
        d = rng.randint(0, 2)
        assert drv.cmd("dir %d %d" % (i, d))[1] == 1
        o = m.objs[i]
        if o["dir"] != d:
            if i in m.dirs[o["dir"]]:
                m.dirs[o["dir"]].remove(i)
                m.dirs[d].append(i)
            o["dir"] = d
    else:
        i = rng.choice(ids)
        r = rng.randint(0, 5)
        _, v, s = drv.cmd("radix %d %d" % (i, r))
        if r == 5:
            assert v == 0 and s == 12
        else:
            assert v == 1
            m.objs[i]["radix"] = r


def check(drv, m, where):
    out, _, _ = drv.cmd("dump")
    want = m.dump()
    if out != want:
        diff = [(a, b) for a, b in zip(out, want) if a != b][:4]
        raise AssertionError("%s: driver and model differ: %s (lines %d / %d)" % (where, diff, len(out), len(want)))


def main():
    exe, seed, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    top = tempfile.mkdtemp(prefix="pifobj")
    env = dict(os.environ, QRBDIR=top)
    rng = random.Random(seed)
    path = os.path.join(top, "db")
    drv = Driver(exe, env)
    m = Model()
    try:
        assert drv.cmd("open %s 1" % path)[1] == 1
        for n in range(steps):
            step(drv, m, rng)
            check(drv, m, "step %d" % n)
            if rng.random() < 0.04 or n == steps - 1:
                assert drv.cmd("close")[1] == 1
                assert drv.cmd("open %s 1" % path)[1] == 1
                check(drv, m, "reopen after step %d" % n)
        assert drv.cmd("close")[1] == 1
        mode_zero_round_trip(drv, path, lambda: check(drv, m, "mode 0"))
    except Exception:
        sys.stderr.write("seed %d, last operations:\n  %s\n" % (seed, "\n  ".join(drv.log[-15:])))
        raise
    finally:
        drv.close()
        shutil.rmtree(top, ignore_errors=True)
    print("%d steps, %d objects at the end" % (steps, len(m.objs)))


if __name__ == "__main__":
    main()
