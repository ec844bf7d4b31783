#!/usr/bin/env python3
"""Labels and bursts through the handle interface against a model.

The model keeps, for a main pattern of fixed length, the label and the
burst begin of each row and the burst-end entries in table order. Rules:
a row carries at most one label or burst begin; labels are refused on row
0 and unless their name is an identifier; names are compared ignoring case
and labels and burst begins share one name set; a rename may keep the
row's own name in another spelling; a burst insertion moves, for each
begin in row order, the first end entry of its name to the row before the
next begin (the last to the last row) or appends one; removing a burst
also removes the first end entry of its name. A seeded random sequence of
insertions, renames and removals runs through the test driver (pifdrive);
after every step each row's label and burst name and the end entries must
equal the model's. The database is closed and reopened at random points.

usage: label_model.py PIFDRIVE SEED STEPS
"""
import os
import random
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from row_model import Driver  # noqa: E402

ROWS = 24
NAMES = ["a", "A", "b_1", "B_1", "_x", "9z", "q-r", "Lbl", "lBL", "z", "c", "d9", "_Y", "w", "W", "0k", "m-n", "e", "f", "g"]
IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class Model:
    def __init__(self):
        self.labels = {}  # row -> name
        self.bursts = {}  # row -> name
        self.ends = []    # [name, row] in table order

    def taken(self, name, own=None):
        low = name.lower()
        for kind, table in (("l", self.labels), ("b", self.bursts)):
            for row, n in table.items():
                if n.lower() == low and (kind, row) != own:
                    return True
        return False

    def label(self, row, name):
        if row == 0 or row in self.labels or row in self.bursts or not IDENT.match(name) or self.taken(name):
            return 0
        self.labels[row] = name
        return 1

    def burst(self, row, name):
        if row in self.labels or row in self.bursts or self.taken(name):
            return 0
        self.bursts[row] = name
        begins = sorted(self.bursts.items())
        for k, (row0, n) in enumerate(begins):
            end = begins[k + 1][0] - 1 if k + 1 < len(begins) else ROWS - 1
            for e in self.ends:
                if e[0].lower() == n.lower():
                    e[1] = end
                    break
            else:
                self.ends.append([n, end])
        return 1

    def rename(self, kind, row, name):
        table = self.labels if kind == "l" else self.bursts
        if row not in table or (kind == "l" and not IDENT.match(name)) or self.taken(name, (kind, row)):
            return 0
        table[row] = name
        return 1

    def remove(self, kind, row):
        table = self.labels if kind == "l" else self.bursts
        if row not in table:
            return 0
        name = table.pop(row)
        if kind == "b":
            for i, e in enumerate(self.ends):
                if e[0].lower() == name.lower():
                    del self.ends[i]
                    break
        return 1

    def dump(self):
        out = ["row %d %s %s" % (r, self.labels.get(r, "-"), self.bursts.get(r, "-")) for r in range(ROWS)]
        return out + ["end %s %d" % (n, r) for n, r in self.ends]


def main():
    exe, seed, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    top = tempfile.mkdtemp(prefix="piflabels")
    env = dict(os.environ, QRBDIR=top)
    path = os.path.join(top, "db")
    rng = random.Random(seed)
    drv = Driver(exe, env)
    try:
        assert drv.cmd("open %s 1" % path)[1] == 1
        for n in range(ROWS):
            assert drv.cmd("rins -1 %d 5 1 -1" % n)[1] != -1
        m = Model()
        for step in range(steps):
            op = rng.choice(["lab", "lab", "bur", "bur", "lren", "bren", "lrm", "brm"])
            row = rng.randrange(ROWS)
            name = rng.choice(NAMES)
            if op == "lab":
                want = m.label(row, name)
            elif op == "bur":
                want = m.burst(row, name)
            elif op in ("lren", "bren"):
                want = m.rename(op[0], row, name)
            else:
                want = m.remove(op[0], row)
                name = ""
            line = ("%s %d %s" % (op, row, name)).rstrip()
            _, got, _ = drv.cmd(line)
            assert got == want, (step, line, got, want)
            out, _, _ = drv.cmd("ldump %d" % ROWS)
            assert out == m.dump(), (step, line, out, m.dump())
            if rng.random() < 0.05:
                assert drv.cmd("close")[1] == 1
                assert drv.cmd("open %s 1" % path)[1] == 1
        assert drv.cmd("close")[1] == 1
        assert drv.cmd("open %s 0" % path)[1] == 1
        out, _, _ = drv.cmd("ldump %d" % ROWS)
        assert out == m.dump(), ("reopen", out, m.dump())
    except Exception:
        print("\n".join(drv.log[-20:]), file=sys.stderr)
        raise
    finally:
        drv.close()
        shutil.rmtree(top, ignore_errors=True)
    print("label model: %d steps agree" % steps)


if __name__ == "__main__":
    main()
