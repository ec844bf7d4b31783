#!/usr/bin/env python3
"""Consistency-checker oracle.

Builds, through wdbdrive, one small database per seeded fault plus two clean
ones, runs the checker on each and compares the stored findings (check
numbers, parameter kinds and values), the four counts of the check status
and the report (severity words and the fixed words of each wording) with an
expectation computed below, independently of the checker's code.

Checks that no database can raise: 16 and 39 (reserved), 27 (defined but
raised by no rule), and 6 and 7: their rule asks for input (output) data
that is neither 0 nor 1 with no data on the other side, but 'Z' and 'X' are
exactly the states that the drive-only/compare-only rule moves to the
other side first, so no row reaches them.

usage: check_oracles.py WDBDRIVE
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

DRIVE = sys.argv[1]
# pins, signals, time plates, patterns, tester, messages, scan states, spec sheet
MASK = 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200
ALL, ALLINPUT, ALLOUTPUT, ALLBIDIR = 100000, 100001, 100002, 100003

SHEET = ('version specdatabase 0 1 0;\n'
         'sheet Sheet1 {\n    variable tper ;\n    variable neg ;\n    variable late ;\n\n'
         '    set Set1 {\n        tper = "100ns";\n        neg = "-5ns";\n        late = "80ns";\n'
         '    \t}\n\n\t}\n')

# Parameter kinds of messages: subroutine 2, row number 8, row id 3, signal
# or group 0, time plate 1, channel 7, channel direction 12, scan cell 14,
# scan chain 13, event/track number 15, timing-generator name 6.
ROW = (2, 8, 3)
KINDS = {
    0: ROW + (0,), 1: ROW + (0,), 2: ROW + (0,), 3: ROW + (0,), 4: ROW + (0,), 5: ROW + (0,),
    6: ROW + (0,), 7: ROW + (0,), 8: ROW + (0,), 9: (1, 7, 0), 10: (2,), 11: (1, 0), 12: (1, 0),
    13: (1, 0), 14: ROW, 15: (), 17: (0, 0), 18: (0,), 19: (0,), 20: (0,), 21: (0,), 22: (1, 7),
    23: (1, 7), 24: (1, 7, 0, 12), 25: (1, 7, 0, 12), 26: (1, 7, 0, 0, 12), 27: (0, 0),
    28: (1, 7, 0, 12), 29: (1, 7, 0, 12), 30: (2,), 31: (0, 0), 32: ROW, 33: ROW, 34: ROW, 35: ROW,
    36: ROW + (0,), 37: ROW, 38: ROW, 40: (0, 0), 41: (1,), 42: (7, 0, 12, 1), 43: ROW + (0,),
    44: ROW + (0,), 45: (2, 8, 14, 13), 46: (1,), 47: (1,), 48: (15, 15, 1), 49: (15, 15, 1),
    50: (15, 15, 1), 51: (15, 6), 52: (15, 6), 53: (6,), 54: (6,),
}
WARNINGS = {0, 1, 2, 6, 7, 10, 15, 28, 30, 40, 41, 42, 45}
PATTERN_PHASE = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 30, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45}
WORDING = {
    0: "signal @4 has unnecessary output pattern data in pattern row @2 in @1",
    1: "signal @4 has unnecessary input pattern data in pattern row @2 in @1",
    2: "signal @4 has unnecessary input and output pattern data in pattern row @2 in @1",
    3: "signal @4 is missing input pattern data in pattern row @2 in @1",
    4: "signal @4 is missing output pattern data in pattern row @2 in @1",
    5: "signal @4 is missing input and output pattern data in pattern row @2 in @1",
    8: "signal @4 has possible bus contention in pattern row @2 in @1: both input and output pattern "
       "data appear, but separate tracks are used",
    9: "signal @3 is in too many slots in timeplate @1",
    10: "there are no pattern rows in @1",
    11: "signal @2 needs an input slot in timeplate @1",
    12: "signal @2 needs an output slot in timeplate @1",
    13: "bidirectional signal @2 needs a slot in timeplate @1",
    14: "pattern row @2 in @1 has no timeplate assigned",
    15: "there are no timeplates in the database",
    17: "signal @2 does not belong in group @1",
    18: "signal @1 is not in group ALL",
    19: "signal @1 is not in group ALLBIDIR",
    20: "signal @1 is not in group ALLINPUT",
    21: "signal @1 is not in group ALLOUTPUT",
    22: "slot @2 in timeplate @1 has no signals and no states",
    23: "slot @2 in timeplate @1 has no signals",
    24: "slot @2 (signal @3, @4) in timeplate @1 has no states",
    25: "slot @2 (signal @3, @4) in timeplate @1 has an incorrect direction state",
    26: "slot @2 (signal @4, @5) in timeplate @1 is the wrong direction for signal @3",
    28: "redundant times in slot @2 (signal @3, @4) in timplate @1",
    29: "times out of order in slot @2 (signal @3, @4) in timeplate @1",
    30: "subroutine @1 is unused",
    31: "member of group @1 (@2) is in wrong type of group",
    32: "pattern row @2 in @1 has scan run with undefined type",
    33: "pattern row @2 in @1 has scan run with nonexistent scan chain",
    34: "pattern row @2 in @1 has scan run with nonexistent state vector",
    35: "scan run in pattern row @2 in @1 has type conflict with chain edge signal(s)",
    36: "signal @4 is missing sample state in pattern row @2 in @1",
    37: "pattern row @2 in @1 has no scan runs",
    38: "pattern row @2 in @1 has conflicting scan runs",
    40: "signal @1 and signal @2 have same atename",
    41: "timeplate @1 is unused",
    42: "slot @1 (signal @2, @3) in timeplate @4 is unused",
    43: "signal @4 has data in the wrong column in pattern row @2 in @1: expecting output pattern data "
        "but found input pattern data (0 or 1)",
    44: "signal @4 has data in the wrong column in pattern row @2 in @1: expecting input pattern data "
        "but found output pattern data (0 or 1)",
    45: "scan cell @3 in scan chain @4 referenced in scan pattern row @2 in @1 contains an X pattern character",
    46: "timeplate @1 has period variable that evalutes to negative TIME",
    47: "timeplate @1 has period variable that is undefined",
    48: "event number @1 in track number @2 of timeplate @3 has variable that evaluates to negative TIME",
    49: "event number @1 in track number @2 of timeplate @3 is not greater than previous event time",
    50: "event number @1 in track number @2 of timeplate @3 has undefined variable",
    51: "event number @1 in timing generator @2 has variable that evaluates to negative TIME",
    52: "event number @1 in timing generator @2 has undefined variable",
    53: "repeat period in timing generator @1 has variable that evalutes to negative TIME",
    54: "repeat period in timing generator @1 has undefined variable",
}

failures = 0
checks = 0


def check(cond, what):
    global failures, checks
    checks += 1
    if not cond:
        failures += 1
        print("FAIL:", what)


class Drive:
    def __init__(self):
        env = dict(os.environ, QRB_COMPRESSION_OFF="1")
        self.proc = subprocess.Popen([DRIVE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)

    def lines(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        out = []
        while True:
            l = self.proc.stdout.readline()
            if not l:
                raise RuntimeError("driver ended at: " + line)
            l = l.rstrip("\n")
            out.append(l)
            if l.startswith("= "):
                return out

    def __call__(self, line):
        v = int(self.lines(line)[-1].split()[1])
        return v

    def ok(self, line):
        v = self(line)
        check(v >= 0, "%s -> %d" % (line, v))
        return v

    def end(self):
        self.proc.stdin.close()
        err = self.proc.stderr.read()
        self.proc.wait()
        check("Sanitizer" not in err and "runtime error" not in err, "sanitizer report: " + err[:400])


class Db:
    """The database under construction: ids of its objects by name."""

    def __init__(self, d, scan):
        self.dir = d
        self.scan = scan
        self.run = Drive()
        self.ok = self.run.ok
        self.ok("open %s 1 %d" % (d, MASK))
        self.IN1 = self.ok("add 0 IN1 0 0")
        self.OUT1 = self.ok("add 0 OUT1 0 1")
        self.BI1 = self.ok("add 0 BI1 0 2")
        self.P = self.ok("tpnew 0 P 100")
        for c, sig in enumerate((self.IN1, self.OUT1, self.BI1)):
            self.ok("tplist 0 %d %d %d %d" % (self.P, c, c, sig))
        for c, edges in enumerate((((0, "D"), (50, "U")), ((0, "X"), (60, "L")), ((0, "D"), (70, "L")))):
            for t, st in edges:
                self.edge(c, t, st)
        if not scan:
            self.row0 = self.vrow(-1, 0, self.P, (self.IN1, 0, 1))
            return
        # Scan form: a drive event on the input channel, a compare event on
        # the output channel, data in row 0 for both, a chain IN1 -> OUT1 of
        # two cells with a state (0, 1) and a scan-in row using them.
        self.edge(0, 80, "S")
        self.edge(1, 90, "R")
        self.row0 = self.vrow(-1, 0, self.P, (self.IN1, 0, 1), (self.OUT1, 1, 1))
        self.C1 = self.ok("scell 0 C1")
        self.C2 = self.ok("scell 0 C2")
        self.CH = self.ok("schain 0 CH %d %d" % (self.IN1, self.OUT1))
        for c in (self.C1, self.C2):
            self.ok("minsert 0 %d -1 %d" % (self.CH, c))
        self.ST = self.ok("sstate 0 ST")
        self.ok("sset 0 %d %d 0 0" % (self.ST, self.C1))
        self.ok("sset 0 %d %d 0 1" % (self.ST, self.C2))
        self.row1 = self.scanrow(1, (), (0, self.CH, self.ST))

    def edge(self, c, t, st, plate=None):
        self.ok("tpedge 0 %d 0 %d %d %s" % (self.P if plate is None else plate, c, t, st))

    @staticmethod
    def states(data):
        return ",".join("%d:%d:%d" % d for d in data) or "-"

    def vrow(self, sub, pos, plate, *data):
        return self.ok("vrow 0 %d %d 5 %d %s" % (sub, pos, plate, self.states(data)))

    def scanrow(self, pos, data, *runs):
        return self.ok("scanrow 0 -1 %d %d %s %s" % (pos, self.P, self.states(data),
                                                    " ".join("%d %d %d" % r for r in runs)))


def patch_runs(d, match, change):
    """Rewrites the scan-run records of wdb.rd (16 bytes: type, chain, state,
    next) whose first three fields equal match."""
    path = os.path.join(d, "wdb.rd")
    data = bytearray(open(path, "rb").read())
    hits = 0
    for off in range(0, len(data) - 15, 16):
        rec = struct.unpack(">iiii", data[off:off + 16])
        if rec[:3] == match:
            new = list(rec)
            for k, v in change.items():
                new[k] = v
            data[off:off + 16] = struct.pack(">iiii", *new)
            hits += 1
    check(hits == 1, "one scan run %s in wdb.rd (found %d)" % (match, hits))
    open(path, "wb").write(data)


# ------------------------------------------------------------------ cases
# Each case: name, scan form, pattern phase, fault (on the open database,
# may return the ids the expectation needs), patch of the saved files or
# None, expectation (list of (check number, parameter values)).

def c_no_plates(t):
    t.ok("tpdel 0 %d" % t.P)


def c_add(name, typ, direction):
    return lambda t: t.ok("add 0 %s %d %d" % (name, typ, direction))


CASES = [
    ("15 no time plates", False, False, c_no_plates, None, lambda t, x: [(15, [])]),
    ("18 scalar not in ALL", False, False, lambda t: t.ok("gdrop 0 %d %d" % (ALL, t.IN1)), None,
     lambda t, x: [(18, [t.IN1])]),
    ("19 bidirectional not in ALLBIDIR", False, False, lambda t: t.ok("gdrop 0 %d %d" % (ALLBIDIR, t.BI1)), None,
     lambda t, x: [(19, [t.BI1])]),
    ("20 input not in ALLINPUT", False, False, lambda t: t.ok("gdrop 0 %d %d" % (ALLINPUT, t.IN1)), None,
     lambda t, x: [(20, [t.IN1])]),
    ("21 output not in ALLOUTPUT", False, False, lambda t: t.ok("gdrop 0 %d %d" % (ALLOUTPUT, t.OUT1)), None,
     lambda t, x: [(21, [t.OUT1])]),
    ("17 output in ALLINPUT", False, False, lambda t: t.ok("gput 0 %d %d" % (ALLINPUT, t.OUT1)), None,
     lambda t, x: [(17, [ALLINPUT, t.OUT1])]),
    ("31 record of another type in a group", False, False,
     lambda t: (lambda g, c: (t.ok("gput 0 %d %d" % (g, c)), (g, c))[1])(t.ok("add 0 G 2 -1"), t.ok("add 0 K 3 -1")),
     None, lambda t, x: [(31, list(x))]),
    ("40 two signals on one tester pin", False, False,
     lambda t: t.ok("atepin 0 PIN1 1 %d,%d" % (t.OUT1, t.IN1)), None, lambda t, x: [(40, [t.IN1, t.OUT1])]),
    ("9 a second input channel", False, False,
     lambda t: (t.ok("tplist 0 %d 3 0 %d" % (t.P, t.IN1)), t.edge(3, 0, "D")), None,
     lambda t, x: [(9, [t.P, 3, t.IN1])]),
    ("11 input served only by an output channel", False, False,
     lambda t: (lambda s: (t.ok("tplist 0 %d 1 1 %d" % (t.P, s)), s)[1])(t.ok("add 0 IN2 0 0")), None,
     lambda t, x: [(11, [t.P, x])]),
    ("12 output without a channel", False, False, c_add("OUT2", 0, 1), None, lambda t, x: [(12, [t.P, x])]),
    ("13 bidirectional without a channel", False, False, c_add("BI2", 0, 2), None, lambda t, x: [(13, [t.P, x])]),
    ("22 empty channel before one with states", False, False,
     lambda t: (t.ok("chins 0 %d 3" % t.P), t.ok("chins 0 %d 4" % t.P), t.edge(4, 0, "D")), None,
     lambda t, x: [(22, [t.P, 3]), (23, [t.P, 4])]),
    ("23 states without signals", False, False, lambda t: (t.ok("chins 0 %d 3" % t.P), t.edge(3, 0, "D")), None, lambda t, x: [(23, [t.P, 3])]),
    ("24 signals without states", False, False,
     lambda t: (lambda s: (t.ok("tplist 0 %d 3 0 %d" % (t.P, s)), s)[1])(t.ok("add 0 IN2 0 0")), None,
     lambda t, x: [(24, [t.P, 3, x, 0])]),
    ("25 drive state on an output channel", False, False, lambda t: t.edge(1, 80, "D"), None,
     lambda t, x: [(25, [t.P, 1, t.OUT1, 1])]),
    ("26 output signal in an input channel", False, False, lambda t: t.ok("tplist 0 %d 0 0 %d" % (t.P, t.OUT1)),
     None, lambda t, x: [(26, [t.P, 0, t.OUT1, t.IN1, 0])]),
    ("28 equal times", False, False, lambda t: t.edge(0, 50, "D"), None, lambda t, x: [(28, [t.P, 0, t.IN1, 0])]),
    ("29 decreasing times, first pair only", False, False, lambda t: (t.edge(0, 30, "D"), t.edge(0, 20, "U")), None,
     lambda t, x: [(29, [t.P, 0, t.IN1, 0])]),
    ("46 negative period variable", False, False, lambda t: t.ok("tpvar 0 %d neg" % t.P), None,
     lambda t, x: [(46, [t.P])]),
    # An undefined variable: the lookup fails, and its value is not in seconds.
    ("47 undefined period variable", False, False, lambda t: t.ok("tpvar 0 %d nosuch" % t.P), None,
     lambda t, x: [(47, [t.P]), (47, [t.P])]),
    # Edge 1 bound to a negative time: zero is stored, which is not after
    # edge 0 (an order report) and equals it (redundant times). Edge 0 is
    # never re-evaluated.
    ("48 negative edge variable", False, False, lambda t: t.ok("tevar 0 %d 0 1 neg" % t.P), None,
     lambda t, x: [(48, [1, 0, t.P]), (49, [1, 0, t.P]), (28, [t.P, 0, t.IN1, 0])]),
    # Edge 1 bound to 80 ns before the unbound edge 2 at 60 ns: the update
    # reports the order, and the stored edges then run backwards.
    ("49 edge variable past the next edge", False, False,
     lambda t: (t.edge(0, 60, "D"), t.ok("tevar 0 %d 0 1 late" % t.P)), None,
     lambda t, x: [(49, [1, 0, t.P]), (29, [t.P, 0, t.IN1, 0])]),
    # Undefined: the lookup fails, the re-evaluation finds no value, and the
    # value is not in seconds; then the zero stored is out of order as above.
    ("50 undefined edge variable", False, False, lambda t: t.ok("tevar 0 %d 0 1 nosuch" % t.P), None,
     lambda t, x: [(50, [1, 0, t.P])] * 3 + [(49, [1, 0, t.P]), (28, [t.P, 0, t.IN1, 0])]),
    ("51 negative TG edge variable", False, False,
     lambda t: (t.ok("tgnew 0 TG1 0 2"), t.ok("tsnew 0 0"), t.ok("tgvar 0 0 0 1 neg")), None,
     lambda t, x: [(51, [1, "TG1"])]),
    ("52 undefined TG edge variable", False, False,
     lambda t: (t.ok("tgnew 0 TG1 0 2"), t.ok("tsnew 0 0"), t.ok("tgvar 0 0 0 1 nosuch")), None,
     lambda t, x: [(52, [1, "TG1"])] * 2),
    ("53 negative TG repetition period", False, False,
     lambda t: (t.ok("tgnew 0 TG1 0 2"), t.ok("tsnew 0 0"), t.ok("tgrep 0 0 0 neg")), None,
     lambda t, x: [(53, ["TG1"])]),
    ("54 undefined TG repetition period", False, False,
     lambda t: (t.ok("tgnew 0 TG1 0 2"), t.ok("tsnew 0 0"), t.ok("tgrep 0 0 0 nosuch")), None,
     lambda t, x: [(54, ["TG1"])] * 2),
    # ---- pattern phase
    ("14 vector row without a time plate", False, True, lambda t: t.vrow(-1, 1, -1, (t.IN1, 0, 1)), None,
     lambda t, x: [(14, [-1, 1, x])]),
    ("10 called subroutine without rows", False, True,
     lambda t: (t.ok("subnew 0 s0"), t.ok("rins 0 -1 1 4 1 -1 -1 0 0 0")), None, lambda t, x: [(10, [0])]),
    ("30 subroutine nobody calls", False, True,
     lambda t: (t.ok("subnew 0 s0"), t.vrow(0, 0, t.P, (t.IN1, 0, 1))), None, lambda t, x: [(30, [0])]),
    ("41 unused time plate", False, True, lambda t: t.ok("tpnew 0 Q 100"), None,
     lambda t, x: [(11, [x, t.IN1]), (12, [x, t.OUT1]), (13, [x, t.BI1]), (41, [x])]),
    # IN1 claimed by two input channels has no input channel at all: no row
    # picks either of them.
    ("42 channels no row picks", False, True,
     lambda t: (t.ok("tplist 0 %d 3 0 %d" % (t.P, t.IN1)), t.edge(3, 0, "D")), None,
     lambda t, x: [(9, [t.P, 3, t.IN1]), (42, [0, t.IN1, 0, t.P]), (42, [3, t.IN1, 0, t.P])]),
    ("3 drive event, no input data", False, True, lambda t: t.edge(2, 90, "S"), None,
     lambda t, x: [(3, [-1, 0, t.row0, t.BI1])]),
    ("4 compare event, no output data", False, True, lambda t: t.edge(1, 90, "R"), None,
     lambda t, x: [(4, [-1, 0, t.row0, t.OUT1])]),
    ("5 drive and compare event, no data", False, True, lambda t: t.edge(2, 90, "c"), None,
     lambda t, x: [(5, [-1, 0, t.row0, t.BI1])]),
    ("0 output data without a compare event", False, True,
     lambda t: t.vrow(-1, 1, t.P, (t.IN1, 0, 1), (t.OUT1, 1, 2)), None, lambda t, x: [(0, [-1, 1, x, t.OUT1])]),
    ("1 bidirectional input data without a drive event", False, True,
     lambda t: t.vrow(-1, 1, t.P, (t.IN1, 0, 1), (t.BI1, 0, 1)), None, lambda t, x: [(1, [-1, 1, x, t.BI1])]),
    ("2 bidirectional data without events", False, True,
     lambda t: t.vrow(-1, 1, t.P, (t.IN1, 0, 1), (t.BI1, 0, 1), (t.BI1, 1, 2)), None,
     lambda t, x: [(2, [-1, 1, x, t.BI1])]),
    # BI2 sits in the input and the output channel (separate channels); the
    # input channel drives.
    ("8 bus contention on separate channels", False, True,
     lambda t: (lambda s: (t.ok("tplist 0 %d 0 0 %d" % (t.P, s)), t.ok("tplist 0 %d 1 1 %d" % (t.P, s)),
                           t.edge(0, 90, "S"), (s, t.vrow(-1, 1, t.P, (t.IN1, 0, 1), (s, 0, 1), (s, 1, 2))))[-1])(
         t.ok("add 0 BI2 0 2")), None,
     lambda t, x: [(3, [-1, 0, t.row0, x[0]]), (8, [-1, 1, x[1], x[0]])]),
    ("43 input 0/1 on a compare-only channel", False, True,
     lambda t: (t.edge(2, 90, "R"), t.vrow(-1, 1, t.P, (t.IN1, 0, 1), (t.BI1, 0, 1)))[1], None,
     lambda t, x: [(4, [-1, 0, t.row0, t.BI1]), (43, [-1, 1, x, t.BI1])]),
    ("44 output 0/1 on a drive-only channel", False, True,
     lambda t: (t.edge(2, 90, "S"), t.vrow(-1, 1, t.P, (t.IN1, 0, 1), (t.BI1, 1, 2)))[1], None,
     lambda t, x: [(3, [-1, 0, t.row0, t.BI1]), (44, [-1, 1, x, t.BI1])]),
    # ---- scan rows (scan form: row 1 is a clean scan-in row)
    ("37 scan row without runs", True, True, lambda t: t.scanrow(2, ((t.IN1, 0, 1), (t.OUT1, 1, 1))), None,
     lambda t, x: [(37, [-1, 2, x])]),
    ("36 scan-out signal without a sample", True, True,
     lambda t: t.scanrow(2, ((t.IN1, 0, 1), (t.OUT1, 1, 1)), (1, t.ok("schain 0 CH2 -1 %d" % t.BI1), t.ST)), None,
     lambda t, x: [(36, [-1, 2, x, t.BI1])]),
    ("38 two states for one chain", True, True,
     lambda t: (lambda s: (t.ok("sset 0 %d %d 0 1" % (s, t.C1)), t.ok("sset 0 %d %d 0 0" % (s, t.C2)),
                           t.scanrow(2, (), (0, t.CH, t.ST), (0, t.CH, s)))[-1])(t.ok("sstate 0 ST2")), None,
     lambda t, x: [(38, [-1, 2, x]), (38, [-1, 2, x])]),
    ("45 X in two cells", True, True,
     lambda t: (t.ok("sset 0 %d %d 0 X" % (t.ST, t.C1)), t.ok("sset 0 %d %d 0 X" % (t.ST, t.C2))), None,
     lambda t, x: [(45, [-1, 1, t.C1, t.CH]), (45, [-1, 1, t.C2, t.CH])]),
    # A scan row keeps no data in the column its run fills (scan-in: input
    # column, scan-out: output column); a bidirectional edge signal can
    # still hold data on its other side. The sample event on BI1's channel
    # makes rows 0 and 1, where BI1 is a plain signal without data, miss it.
    ("0 output data of a bidirectional scan-in signal", True, True,
     lambda t: (t.edge(2, 90, "S"),
                t.scanrow(2, ((t.IN1, 0, 1), (t.OUT1, 1, 1), (t.BI1, 1, 2)),
                          (0, t.ok("schain 0 CHB %d -1" % t.BI1), t.ST)))[1], None,
     lambda t, x: [(3, [-1, 0, t.row0, t.BI1]), (3, [-1, 1, t.row1, t.BI1]), (0, [-1, 2, x, t.BI1])]),
    ("1 input data of a bidirectional scan-out signal", True, True,
     lambda t: (t.edge(2, 90, "R"),
                t.scanrow(2, ((t.IN1, 0, 1), (t.OUT1, 1, 1), (t.BI1, 0, 2)),
                          (1, t.ok("schain 0 CHB -1 %d" % t.BI1), t.ST)))[1], None,
     lambda t, x: [(4, [-1, 0, t.row0, t.BI1]), (4, [-1, 1, t.row1, t.BI1]), (1, [-1, 2, x, t.BI1])]),
    ("32 unreadable scan-run type", True, True, lambda t: None,
     lambda t, x: patch_runs(t.dir, (0, t.CH, t.ST), {0: 3}), lambda t, x: [(32, [-1, 1, t.row1])]),
    # Without its chain the run has no scan-in signal either, and IN1 and
    # OUT1 are plain signals of the row again, with no data on an input
    # channel that drives and an output channel that compares.
    ("33 scan run without its chain", True, True, lambda t: None,
     lambda t, x: patch_runs(t.dir, (0, t.CH, t.ST), {1: -1}),
     lambda t, x: [(33, [-1, 1, t.row1]), (35, [-1, 1, t.row1]), (3, [-1, 1, t.row1, t.IN1]),
                   (4, [-1, 1, t.row1, t.OUT1])]),
    ("34 scan-out run without its state", True, True,
     lambda t: (lambda s: (s, t.scanrow(2, (), (1, t.CH, s))))(t.ok("sstate 0 ST2")),
     lambda t, x: patch_runs(t.dir, (1, t.CH, x[0]), {2: -1}), lambda t, x: [(34, [-1, 2, x[1]])]),
    ("35 scan-in run on a chain without a scan-in signal", True, True,
     lambda t: (lambda ch: (ch, t.scanrow(2, ((t.IN1, 0, 1),), (1, ch, t.ST))))(
         t.ok("schain 0 CH3 -1 %d" % t.OUT1)),
     lambda t, x: patch_runs(t.dir, (1, x[0], t.ST), {0: 0}), lambda t, x: [(35, [-1, 2, x[1]])]),
]


def counts_of(expect, patterns):
    pe = te = pw = tw = 0
    for code, _ in expect:
        warn = code in WARNINGS
        if code in PATTERN_PHASE:
            pe, pw = pe + (not warn), pw + warn
        else:
            te, tw = te + (not warn), tw + warn
    if not patterns:
        pe = pw = -1
    return [pe, te, pw, tw]


def parse_msg(line):
    f = line.split()
    code, n = int(f[2]), int(f[3])
    params = []
    for p in f[4:4 + n]:
        k, v = p.split(":", 1)
        params.append((int(k), v))
    return code, params


def fragments(code):
    """The fixed words of a wording, in order."""
    text, out, i = WORDING.get(code), [], 0
    if text is None:
        return []
    while i < len(text):
        j = text.find("@", i)
        if j < 0:
            out.append(text[i:])
            break
        out.append(text[i:j])
        i = j + 2
    return [f for f in out if f]


def check_report(name, report, got):
    text = re.sub(r" ?\n   ", " ", "\n".join(report))
    entries = [l for l in text.split("\n") if l]
    if not got:
        check(entries == ["no checker messages stored in database"], "%s: empty report %s" % (name, entries))
        return
    check(len(entries) == len(got), "%s: %d report lines for %d findings" % (name, len(entries), len(got)))
    for line, (code, _) in zip(entries, got):
        word = "warning: " if code in WARNINGS else "error: "
        check(line.startswith(word), "%s: severity of %d in %r" % (name, code, line))
        pos = 0
        for frag in fragments(code):
            k = line.find(frag, pos)
            check(k >= 0, "%s: wording of %d: %r not in %r" % (name, code, frag, line))
            pos = k + len(frag) if k >= 0 else pos


def run_case(top, k, case):
    name, scan, patterns, fault, patch, expect = case
    d = os.path.join(top, "case%d" % k)
    os.makedirs(d)
    open(os.path.join(d, "wdb.sdb"), "w").write(SHEET)
    t = Db(d, scan)
    x = fault(t) if fault else None
    if patch:
        t.ok("save 0")
        t.run("close 0")
        patch(t, x)
        t.ok("open %s 1 %d" % (d, MASK))
    out = t.run.lines("check 0 1 %d 100" % (1 if patterns else 0))
    status = [int(v) for v in out[-2].split()[1:]] if out[-2].startswith("status") else None
    report = out[:-2]
    check(out[-1].split()[1] == "0", "%s: check result %s" % (name, out[-1]))
    msgs = [parse_msg(l) for l in t.run.lines("mlist 0 2")[:-2]]
    t.run("close 0")
    t.run.end()
    want = expect(t, x)
    got = [(code, [v for _, v in ps]) for code, ps in msgs]
    want_s = [(code, [str(v) for v in vals]) for code, vals in want]
    check(got == want_s, "%s: findings %s, expected %s" % (name, got, want_s))
    for code, ps in msgs:
        check(tuple(k for k, _ in ps) == KINDS.get(code), "%s: parameter kinds of %d: %s" % (name, code, ps))
    check(status == counts_of(want, patterns), "%s: counts %s, expected %s" % (name, status,
                                                                             counts_of(want, patterns)))
    check_report(name, report, got)
    return {code for code, _ in want}


def main():
    top = tempfile.mkdtemp(prefix="wdbcheck")
    try:
        raised = set()
        for k, scan in enumerate((False, True)):
            raised |= run_case(top, 100 + k, ("clean%s" % (" scan" if scan else ""), scan, True, None, None,
                                              lambda t, x: []))
        for k, case in enumerate(CASES):
            raised |= run_case(top, k, case)
        unraisable = {6, 7, 16, 27, 39}
        check(raised == set(range(55)) - unraisable,
              "every check number that a rule can raise is seeded; missing %s" %
              sorted(set(range(55)) - unraisable - raised))
    finally:
        shutil.rmtree(top, ignore_errors=True)
    if failures:
        print("%d of %d checks failed" % (failures, checks))
        sys.exit(1)
    print("checker oracle: %d checks passed" % checks)


if __name__ == "__main__":
    main()
