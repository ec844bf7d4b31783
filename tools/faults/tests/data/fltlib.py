"""Fault-list oracle shared by the fault-tool tests, independent of the
tools' code: the text fault list (history and comment lines, header, records
with optional weight and text), the compiled circuit's element headers, the
library's random generator, and the status merge table."""
import os
import re
import struct
import subprocess

STATUS = ["UNDETECTED", "DETECTED", "PROBABLE", "UNDETECTABLE", "ATG_GAVE_UP", "HYPERACTIVE",
          "SUSPENDED", "UNEXPECTED", "IGNORE", "ATG_WONT", "OSCILLATES", "EQUIVALENT"]

# The merge table as the documentation prints it: rows the incoming record's
# status, columns the current status (12: no status yet).
MERGE = [
    [0, 1, 2, 3, 4, 5, 0, 7, 8, 9, 10, 0, 0],
    [1, 1, 1, 7, 1, 1, 1, 7, 8, 1, 1, 1, 1],
    [2, 1, 2, 7, 2, 2, 2, 7, 8, 2, 2, 2, 2],
    [3, 7, 7, 3, 3, 3, 3, 7, 8, 3, 3, 3, 3],
    [4, 1, 2, 3, 4, 5, 4, 7, 8, 4, 10, 4, 4],
    [5, 1, 2, 3, 5, 5, 5, 7, 8, 5, 10, 5, 5],
    [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 6, 6],
    [7, 7, 7, 7, 7, 7, 7, 7, 8, 7, 7, 7, 7],
    [8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8],
    [9, 1, 2, 3, 4, 5, 9, 7, 8, 9, 10, 9, 9],
    [10, 1, 2, 3, 10, 10, 10, 7, 8, 10, 10, 10, 10],
    [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
    [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
]

SHORT = {"UND": 0, "DET": 1, "PROB": 2, "UNBL": 3, "AGU": 4, "HYPER": 5, "SUSP": 6, "UNEX": 7,
         "IGN": 8, "WONT": 9, "OSC": 10, "OSCILLATE": 10}


class Rec:
    __slots__ = ("e", "p", "t", "s", "w", "text")

    def __init__(self, e, p, t, s, w=1, text=None):
        self.e, self.p, self.t, self.s, self.w, self.text = e, p, t, s, w, text

    def key(self):
        return (self.e, self.p, self.t)

    def tup(self):
        return (self.e, self.p, self.t, self.s, self.w, self.text)

    def __repr__(self):
        return "Rec%r" % (self.tup(),)


class FltFile:
    def __init__(self):
        self.history = []   # "--$" lines before the header
        self.comments = []  # other "--" / "//" lines before the header
        self.fmt = self.stamp = self.count = None
        self.recs = []


REC_RE = re.compile(r"^[ \t]*(-?\d+)[ \t]+(-?\d+)[ \t]+(-?\d+)[ \t]+(-?\d+)(?:[ \t]+(-?\d+))?(?:[ \t]+(.*))?$")


def read_flt(path):
    """Parses a fault list strictly: a header, then exactly `count` record lines."""
    f = FltFile()
    with open(path, "rb") as fh:
        lines = fh.read().decode("latin-1").split("\n")
    assert lines[-1] == "", "%s: last line without newline" % path
    lines = lines[:-1]
    i = 0
    while True:
        assert i < len(lines), "%s: no header" % path
        ln = lines[i]
        i += 1
        s = ln.lstrip()
        if s.startswith("--$"):
            f.history.append(ln)
            continue
        if s.startswith("--") or s.startswith("//"):
            f.comments.append(ln)
            continue
        parts = ln.split("\t")
        assert len(parts) == 3, "%s: bad header %r" % (path, ln)
        f.fmt, f.stamp, f.count = (int(x) for x in parts)
        break
    for ln in lines[i:]:
        m = REC_RE.match(ln)
        assert m, "%s: bad record %r" % (path, ln)
        e, p, t, s, w, text = m.groups()
        f.recs.append(Rec(int(e), int(p), int(t), int(s), int(w) if w is not None else 1, text))
    assert f.count == len(f.recs), "%s: header says %d, file has %d" % (path, f.count, len(f.recs))
    return f


def rec_line(r):
    line = "%d\t%d\t%d\t%d" % (r.e, r.p, r.t, r.s)
    if r.text:
        line += "\t%d\t%s" % (r.w, r.text)
    elif r.w != 1:
        line += "\t%d" % r.w
    return line + "\n"


def write_flt(path, recs, stamp, history=("--$ written by the test",), count=None):
    with open(path, "w") as fh:
        for h in history:
            fh.write(h + "\n")
        fh.write("202\t%d\t%d\n" % (stamp, len(recs) if count is None else count))
        for r in recs:
            fh.write(rec_line(r))


def ckt_pins(path):
    """The pin count of every element of a compiled circuit (index 0 = element 1)."""
    data = open(path, "rb").read()
    flags, outs, ins, ports, elements, esize, nets, _, version = struct.unpack(">hhhhiiiii", data[:28])
    assert version == 4
    off = 28 + 8 * (outs + ins)
    pins = []
    for _ in range(elements):
        size, typ, npins = struct.unpack(">iii", data[off:off + 12])
        pins.append(npins)
        off += size
    return pins


class XptRand:
    """The library's generator: two multiplicative congruential generators,
    bits 15..29 of the first as bits 16..30, bits 14..29 of the second as 0..15."""

    def __init__(self, seed):
        if seed == 0:
            seed = 3
        self.s1 = self.s2 = seed

    def next(self):
        self.s1 = (40014 * self.s1) % 2147483563
        self.s2 = (40692 * self.s2) % 2147483399
        return (((self.s1 >> 15) & 0x7FFF) << 16) | ((self.s2 >> 14) & 0xFFFF)


def sample(n, frac, seed):
    """Indices chosen by splitfaults -% (input order)."""
    threshold = int(frac * 256 / 100.0)
    target = max(1, int(n * frac / 100.0))
    rnd = XptRand(seed)
    chosen = [False] * n
    taken = 0
    while taken < target:
        for i in range(n):
            if taken >= target:
                break
            v = rnd.next() & 0xFF
            if v < threshold and not chosen[i]:
                chosen[i] = True
                taken += 1
    return [i for i in range(n) if chosen[i]]


def partitions(n, divisor, seed):
    rnd = XptRand(seed)
    parts = [[] for _ in range(divisor)]
    for i in range(n):
        parts[rnd.next() % divisor].append(i)
    return parts


def run(argv, cwd, env_extra=None, shell_prefix=None, timeout=None):
    """Runs a program; a run that outlives `timeout` seconds raises subprocess.TimeoutExpired."""
    env = dict(os.environ)
    if env_extra:
        env.update(env_extra)
    p = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def sanitizer_clean(err):
    return "Sanitizer" not in err and "runtime error" not in err
