"""Oracle of the coverage browser, sharing no code with it: its own readers
of the compiled circuit (ports, element pins) and the name file, and its
own filing of elements into blocks, the net entry lists, the block counts
with their single-precision coverage, the console reports, the sample
permutation and VCD lookups."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tools", "faults", "tests", "data"))
from fltlib import XptRand  # noqa: E402,F401


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


class Ckt:
    """Ports and element pin nets of a .ckt file."""

    def __init__(self, path):
        data = open(path, "rb").read()
        (self.flags, outs, ins, _, self.elements, _, self.nets, _, version) = struct.unpack(">hhhhiiiii", data[:28])
        assert version == 4
        self.outs = []
        self.ins = []
        off = 28
        for i in range(outs + ins):
            port, net = struct.unpack(">ii", data[off:off + 8])
            (self.outs if i < outs else self.ins).append(net)
            off += 8
        self.pins = [None]
        self.types = [None]
        for _ in range(self.elements):
            size, typ, npins = struct.unpack(">iii", data[off:off + 12])
            nets = [struct.unpack(">ii", data[off + 12 + 8 * p:off + 20 + 8 * p])[1] for p in range(npins)]
            self.pins.append(nets)
            self.types.append(typ)
            off += size

    def net_entries(self):
        """Entry lists of nets 0..count: driver, fanout elements, a 0 per output port."""
        driver = [0] * (self.nets + 1)
        fan = [[] for _ in range(self.nets + 1)]
        for k in range(1, self.elements + 1):
            p = self.pins[k]
            if not p:
                continue
            driver[p[0]] = k
            for n in p[1:]:
                if 1 <= n <= self.nets:
                    fan[n].append(k)
        outs = [0] * (self.nets + 1)
        for n in self.outs:
            outs[n] += 1
        return [[driver[i]] + fan[i] + [0] * outs[i] for i in range(self.nets + 1)]


def read_nnm(path, nets, elements):
    lines = open(path).read().split("\n")
    netnames = [None] + [ln.split()[4] for ln in lines[:nets]]
    elems = [(int(ln.split()[0]), ln.split()[1]) for ln in lines[nets:nets + elements]]
    return netnames, elems


def write_nnm(path, netnames, elemnames):
    with open(path, "w") as fh:
        for i, n in enumerate(netnames[1:], 1):
            fh.write("%5d\t%5d %5d %5d\t%s\n" % (i, 0, 0, 0, n))
        for i, n in enumerate(elemnames, 1):
            fh.write("%5d  %s\n" % (i, n))


class Block:
    def __init__(self, path, parent, n):
        self.path, self.parent = path, parent
        self.start = self.end = self.deep = n
        self.children = []


def file_blocks(elems):
    """The block tree of (number, name) pairs in name-file order; the top
    block starts at 1, single-character components get their block."""
    top = Block("", None, 0)
    top.start = 1
    stack = [top]
    by = {"": top}
    for n, name in elems:
        if "." not in name:
            if n == top.end + 1:
                top.end = n
                top.deep = max(top.deep, n)
            continue
        bp = name[:name.rfind(".")]
        while len(stack) > 1:
            op = stack[-1].path
            if bp == op or bp.startswith(op + "."):
                break
            p = stack.pop()
            stack[-1].deep = p.deep
        op = stack[-1]
        if bp == op.path:
            if n == op.end + 1:
                op.end = n
                op.deep = n
            continue
        if bp in by:
            continue
        rest = bp[len(op.path) + 1:] if op.path else bp
        cur = op.path
        for comp in rest.split("."):
            cur = cur + "." + comp if cur else comp
            b = Block(cur, stack[-1], n)
            stack[-1].children.append(b)
            by[cur] = b
            stack.append(b)
    while len(stack) > 1:
        p = stack.pop()
        stack[-1].deep = max(stack[-1].deep, p.deep)
    return top, by


def walk(b):
    yield b
    for c in b.children:
        yield from walk(c)


def counts(recs, lo, hi):
    """[total, equivalent total, 12 counts, 12 weights] of the records in lo..hi."""
    c = [0] * 12
    w = [0] * 12
    for r in recs:
        if lo <= r.e <= hi:
            c[r.s] += 1
            w[r.s] += r.w
    return sum(c), sum(w), c, w


STATUS_LINES = ["\tUndetected:\t%6d\t%6.1f%%\n", "\tDetected:\t%6d\t%6.1f%%\n", "\tProbable:\t%6d\t%6.1f%%\n",
                "\tUndetectable:\t%6d\t%6.1f%%\n", "\tATG_Gave_Up:\t%6d\t%6.1f%%\n",
                "\tHyperactive:\t%6d\t%6.1f%%\n", "\tSuspended:\t%6d\t%6.1f%%\n",
                "\tUnexpected:\t%6d\t%6.1f%%\n", "\tIgnore:\t\t%6d\t%6.1f%%\n", "\tATG_Wont:\t%6d\t%6.1f%%\n",
                "\tOscillates:\t%6d\t%6.1f%%\n"]


def pct(n, of):
    return f32(f32(n) / f32(of)) * 100.0


def count_lines(path, c, indent):
    total, _, cnt, _ = c
    s = "\n" + " " * indent
    s += "-- Top Level Module\n\n" if path == "" else "-- Block %s \n" % path
    s += " " * indent + "Collaped Total=%d " % total + "-->" + "".join("  %d" % cnt[i] for i in range(11)) + "\n"
    return s


def report(path, c, full, indent):
    """The console's coverage report of one block (deep counts c)."""
    total, eq, cnt, w = c
    s = count_lines(path, c, indent)
    if indent:
        return s
    s += "Representative faults:\t%6d\n" % total
    d = total - cnt[3] - cnt[8]
    s += "Calculated coverage:\t 100.00%\n" if d < 1 else "Calculated coverage:\t%6.2f%%\n" % pct(cnt[1] + cnt[2], d)
    if total <= 0:
        return s
    for i in range(5):
        s += STATUS_LINES[i] % (cnt[i], pct(cnt[i], total))
    if cnt[5] or full:
        s += STATUS_LINES[5] % (cnt[5], pct(cnt[5], total))
    if not full:
        return s
    for i in range(6, 11):
        s += STATUS_LINES[i] % (cnt[i], pct(cnt[i], total))
    e = f32(eq)
    if e == total:
        return s
    s += "Equivalent faults:\t%6d\n" % int(e)
    ed = f32(f32(f32(e) - f32(w[3])) - f32(w[8]))
    s += ("Calculated coverage:\t  100.00%\n" if ed < 1 else
          "Calculated coverage:\t%6.2f%%\n" % (f32(f32(w[1] + w[2]) / ed) * 100.0))
    if e < 1:
        return s
    for i in range(11):
        s += STATUS_LINES[i] % (w[i], pct(w[i], e))
    return s


def sub_listing(b):
    s, width = "", 0
    for c in b.children:
        s += "%s  " % c.path
        width += len(c.path) + 2
        if width > 71:
            s += "\n"
            width = 0
    return s + "\n"


def permutation(count):
    rnd = XptRand(12345678)
    perm = list(range(count))
    for _ in range(count):
        a = rnd.next() % count
        b = rnd.next() % count
        perm[a], perm[b] = perm[b], perm[a]
    return perm


class Vcd:
    """Scalar changes of a VCD file: (time, key, value) in file order, the
    time stamps in order."""

    def __init__(self, path):
        self.changes = []
        self.times = []
        t = 0
        with open(path, "rb") as fh:
            for raw in fh:
                ln = raw.decode("latin-1").rstrip("\n")
                if ln.startswith("#"):
                    digits = ln[1:].strip()
                    if digits.lstrip("-").isdigit():
                        t = int(digits)
                        self.times.append((t, len(self.changes)))
                        continue
                if ln:
                    self.changes.append((t, ln[1:], ln[0]))

    def before(self, key, t):
        best = None
        for ct, k, v in self.changes:
            if ct > t:
                break
            if k == key and v != "u":
                best = (v, ct)
        return best

    def seek(self, t):
        for tt, idx in self.times:
            if tt >= t:
                return tt, idx
        return None

    def next_after(self, idx, key, t):
        """First change of key at change index >= idx; time stamps passed update t."""
        for ct, k, v in self.changes[idx:]:
            if k == key:
                return v, ct
        return None
