"""End-to-end checks of splitfaults, joinfaults, dropfaults and restatus on
a vlcc-compiled ISCAS circuit, against the oracle of fltlib.py.

usage: faultlists_e2e.py <scenario> <bin dir> <work dir> <circuits dir>
Exits 0 when every check of the scenario passed; prints each failure."""
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fltlib import MERGE, Rec, ckt_pins, partitions, read_flt, run, sample, write_flt  # noqa: E402

FAILS = []
REL = "KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)"


def check(cond, what):
    if not cond:
        FAILS.append(what)
        print("FAIL:", what)


def tups(recs):
    return [r.tup() for r in recs]


class Env:
    def __init__(self, bindir, work, circuits, circuit="c432"):
        self.bin, self.work = bindir, work
        shutil.copy(os.path.join(circuits, "iscas85", circuit + ".v"), work)
        st, out, err = run([os.path.join(bindir, "vlcc"), circuit + ".v"], work)
        assert st == 0, err + out
        self.model = circuit
        base = read_flt(os.path.join(work, circuit + ".flt"))
        self.stamp = base.stamp
        self.pins = ckt_pins(os.path.join(work, circuit + ".ckt"))
        rng = random.Random(7)
        self.recs = []
        for r in base.recs:
            s = rng.randrange(12)
            w = rng.choice([1, 1, 1, 2, 3, 9])
            text = rng.choice([None, None, None, "note_%d" % r.e, "x y z"])
            self.recs.append(Rec(r.e, r.p, r.t, s, w, text))

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, recs, **kw):
        write_flt(self.path(name), recs, self.stamp, **kw)

    def tool(self, name, *args, env=None):
        return run([os.path.join(self.bin, name)] + list(args), self.work, env)

    def read(self, name):
        return read_flt(self.path(name))


def circuit_order(recs):
    return sorted(recs, key=lambda r: r.key())


def split_and_join(env):
    recs = env.recs
    n = len(recs)
    env.write("full.flt", recs)
    # -n: nearly equal consecutive parts; joined back in circuit order.
    st, _, err = env.tool("splitfaults", "-n", "3", "full.flt", "p")
    check(st == 0, "splitfaults -n 3: status %d %s" % (st, err))
    size = (n + 2) // 3
    for k in range(3):
        f = env.read("p.%d.flt" % k)
        check(tups(f.recs) == tups(recs[k * size:(k + 1) * size]), "-n part %d records" % k)
        check("--$ (Partition: p.%d.flt)" % k in f.history, "-n part %d comment" % k)
        check(f.stamp == env.stamp and f.fmt == 202, "-n part %d header" % k)
    st, _, err = env.tool("joinfaults", env.model, "-o", "j.flt", "p.0", "p.1", "p.2")
    check(st == 0, "joinfaults of -n parts: status %d %s" % (st, err))
    j = env.read("j.flt")
    check(tups(j.recs) == tups(circuit_order(recs)), "join of -n parts gives the list in circuit order")
    check("--$   (Partition: p.1.flt)" in j.history, "join copies the inputs' history lines")

    # -m: files of at most max records.
    st, _, _ = env.tool("splitfaults", "-m", "300", "full.flt", "m.flt")
    files = (n + 299) // 300
    for k in range(files):
        f = env.read("m.%d.flt" % k)
        check(tups(f.recs) == tups(recs[k * 300:(k + 1) * 300]), "-m part %d" % k)
    check(not os.path.exists(env.path("m.%d.flt" % files)), "-m makes no extra file")

    # -p: random partitions drawn as the oracle draws them; the input is
    # shuffled so that the join must restore circuit order.
    shuffled = list(recs)
    random.Random(3).shuffle(shuffled)
    env.write("shuf.flt", shuffled)
    st, _, err = env.tool("splitfaults", "-p", "7", "11", "shuf.flt", "q")
    check(st == 0, "splitfaults -p: %s" % err)
    parts = partitions(n, 7, 11)
    for k in range(7):
        f = env.read("q.%d.flt" % k)
        check(tups(f.recs) == [shuffled[i].tup() for i in parts[k]], "-p part %d" % k)
    st, _, err = env.tool("joinfaults", env.model, "-o", "jq.flt", *["q.%d.flt" % k for k in range(7)])
    check(st == 0 and tups(env.read("jq.flt").recs) == tups(circuit_order(recs)), "join of -p parts")

    # -%: the sample drawn as the oracle draws it.
    for frac, seed in ((10, 5), (37, 0), (100, 9)):
        st, _, err = env.tool("splitfaults", "-%", str(frac), str(seed), "full", "s.flt")
        f = env.read("s.flt")
        check(st == 0 and tups(f.recs) == [recs[i].tup() for i in sample(n, frac, seed)],
              "-%% %d %d sample" % (frac, seed))

    # dropfaults: the sample removed gives the complement in circuit order.
    env.tool("splitfaults", "-%", "25", "4", "full", "ctl")
    ctl = {r.key() for r in env.read("ctl.flt").recs}
    st, _, err = env.tool("dropfaults", env.model, "-f", "shuf", "-d", "ctl", "-o", "d.flt")
    check(st == 0, "dropfaults: %s" % err)
    expect = [r.tup() for r in circuit_order(recs) if r.key() not in ctl]
    check(tups(env.read("d.flt").recs) == expect, "dropfaults gives the complement")
    # Without -d: the input reordered, after the warning.
    st, _, err = env.tool("dropfaults", env.model, "-f", "shuf", "-o", "d2.flt")
    check(st == 0 and "Warning: No control file specified\n" in err, "dropfaults without -d warns")
    check(tups(env.read("d2.flt").recs) == tups(circuit_order(recs)), "dropfaults without -d reorders")


def restatus(env):
    recs = env.recs
    env.write("full.flt", recs)
    env.write("x.flt", recs)
    st, _, err = env.tool("restatus", "-s", "agu", "wont", "-t", "unbl", "-f", "x")
    check(st == 0, "restatus: %s" % err)
    out = read_flt(env.path("x"))
    m = {4: 3, 9: 3}
    check(tups(out.recs) == [(r.e, r.p, r.t, m.get(r.s, r.s), r.w, r.text) for r in recs], "restatus -s agu wont")
    check(open(env.path("x.flt")).read() == open(env.path("full.flt")).read(), "x.flt untouched (x written)")
    # A source list holding the target leaves those faults as they are; DELETE removes.
    st, _, _ = env.tool("restatus", "-s", "DET", "und", "-t", "det", "-f", "full", "-o", "r1.flt")
    check(tups(env.read("r1.flt").recs) == [(r.e, r.p, r.t, 1 if r.s == 0 else r.s, r.w, r.text) for r in recs],
          "restatus und,det -> det")
    st, _, err = env.tool("restatus", "-s", "osc", "det", "-t", "delete", "-f", "full", "-o", "r2.flt")
    check(st == 0, "restatus -t delete: %s" % err)
    check(tups(env.read("r2.flt").recs) == [r.tup() for r in recs if r.s not in (1, 10)], "DELETE removes")
    # Weight-0 records are not counted in the header (read_flt checks it).
    w0 = [Rec(r.e, r.p, r.t, r.s, 0 if i % 5 == 0 else r.w, None) for i, r in enumerate(recs[:50])]
    env.write("w0.flt", w0)
    st, _, err = env.tool("restatus", "-s", "det", "-t", "und", "-f", "w0", "-o", "w0r.flt")
    check(st == 0 and len(env.read("w0r.flt").recs) == 40, "restatus leaves weight-0 records out of the count")
    st, _, err = env.tool("splitfaults", "-n", "2", "w0.flt", "w0s")
    check(st == 0 and env.read("w0s.0.flt").count == 20, "splitfaults counts only records it writes")


def merge_pairs(env):
    keys = sorted({r.key() for r in env.recs})[:144]
    rng = random.Random(5)
    a, b = [], []
    for k, key in enumerate(keys):
        i, j = divmod(k, 12)
        wa, wb = rng.choice([1, 3, 5]), rng.choice([1, 3, 5])
        a.append(Rec(*key, i, wa, "a%d" % k))
        b.append(Rec(*key, j, wb, "b%d" % k if k % 3 else None))
    env.write("A.flt", a)
    env.write("B.flt", list(reversed(b)))

    def model(lower):
        out, mismatches = [], 0
        for ra, rb in zip(a, b):
            cur = MERGE[ra.s][12]
            text = ra.text if ra.s != 12 else None
            w = ra.w
            new = MERGE[rb.s][cur]
            if w != rb.w:
                if lower:
                    w = min(w, rb.w)
                else:
                    w = max(w, rb.w)
                    mismatches += 1
            if rb.s != cur:
                text = rb.text
            out.append((ra.e, ra.p, ra.t, 11 if new == 12 else new, w, text))
        return out, mismatches

    expect, mism = model(False)
    st, _, err = env.tool("joinfaults", env.model, "-o", "M.flt", "A", "B")
    check(st == 0, "join of 144 pairs: %s" % err)
    check(tups(env.read("M.flt").recs) == expect, "144 status pairs merged by the table")
    warn = "Joinfaults: warning: fault weight mismatch higher value will be used\n"
    check(err.count(warn) == min(mism, 10), "ten weight warnings (%d mismatches)" % mism)
    check(err.count(" ....... More weight mismatch warnings will not be printed \n") == (1 if mism >= 10 else 0),
          "the tenth warning says no more follow")
    expect_lw, _ = model(True)
    st, _, err = env.tool("joinfaults", env.model, "-lw", "-o", "ML.flt", "A", "B")
    check(tups(env.read("ML.flt").recs) == expect_lw and warn not in err, "-lw keeps the lower weight silently")
    st, _, err = env.tool("joinfaults", env.model, "-d", "det", "-d", "UNEX", "-o", "MD.flt", "A", "B")
    check(tups(env.read("MD.flt").recs) == [t for t in expect if t[3] not in (1, 7)], "-d det -d UNEX")
    st, _, err = env.tool("joinfaults", env.model, "-d", "equivalent", "-o", "ME.flt", "A", "B")
    check(st == 1 and "Unknown fault status: EQUIVALENT\n" in err, "-d equivalent: message and status 1")
    check(tups(env.read("ME.flt").recs) == expect, "-d equivalent: the run goes on")
    # Update mode: A is replaced by the merge; no history copied into it.
    shutil.copy(env.path("A.flt"), env.path("A2.flt"))
    st, _, err = env.tool("joinfaults", env.model, "A2.flt", "B")
    f = env.read("A2.flt")
    check(st == 0 and tups(f.recs) == expect and len(f.history) <= 2, "update mode replaces the first list")
    # KYP_NOBANNER silences the banner.
    st, _, err = env.tool("joinfaults", env.model, "-o", "N.flt", "A", env={"KYP_NOBANNER": "1"})
    check(not err.startswith("KYP/JOINFAULTS"), "KYP_NOBANNER")


def usage_split(prog):
    return ("%s -h\n" % prog + "%s -%% <frac> <seed> <infile> <outfile>\n" % prog
            + "%s -p <divisor> <seed> <infile> [<outfile base>]\n" % prog
            + "%s -m <max> <infile> [<outfile base>]\n" % prog + "%s -n <divisor> <infile> [<outfile base>]\n" % prog
            + "\t(all options are mutually exclusive)\n\n-h\tprint help and exit\n"
            "-%\trandom sample of <frac>%, using <seed>\n"
            "-p\tcreates <divisor> files of randomly selected faults, note\n"
            "\tthat random selection may create files of unequal sizes\n"
            "-m\tcreates files of no more than <max> faults\n"
            "-n\tcreates <divisor> files of approximately equal size\n\n"
            "Notes:\t-m, -n, and -p construct files names of the form:\n"
            "\t<outfile base>.<n>.flt, where <n>=0,1,2...\n"
            "\t<infile> is used for <outfile base> by default\n")


def usage_join(prog):
    return ("%s: <model> [-h] [-d <fault status>] [-o <output file>] list_of_files\n" % prog
            + "\t-h:\tPrint command line synopsis and exit.\n"
            "\t-d:\tCompress <fault status> out of output file. Can be used multiple times.\n"
            "\t-lw:\tKeep lower weight, the default is to keep the higher weight.\n"
            "\t-o:\tWrite merged output to this file; if absent then\n"
            "\t\tthe output file is the first file in list_of_files.\n"
            "\tList_of_files: all fault files in the list are merged.  All\n"
            "\t\tof the files must have been built from the same <model>.ckt file.\n"
            "\n\tNOTE: The first argument must be <model> name.\n\t      No options are permitted after list of files.\n")


def messages(env):
    recs = env.recs
    env.write("ten.flt", recs[:10])
    env.write("fifty.flt", recs[:50])
    env.write("zero.flt", [], count=0)
    # A header promising two thousand million records over three lines.
    env.write("big.flt", recs[:3], count=2000000000)
    sp = os.path.join(env.bin, "splitfaults")
    jn = os.path.join(env.bin, "joinfaults")
    ban = "KYP/SPLITFAULTS -- %s\n" % REL
    U = usage_split(sp)
    split_cases = [
        ([], 0, ban + "Usage:\n" + U),
        (["x"], 0, ban + "Usage:\n" + U),
        (["xh"], 0, ban + U),
        (["-q", "a"], 1, ban + "ERROR: illegal option\n" + U),
        (["-%", "10", "7", "a"], 1, ban + "ERROR: %s -%% requires 4 arguments\n" % sp + U),
        (["-p", "3", "a"], 1, ban + "ERROR: %s -p requires 3 or 4 arguments\n" % sp + U),
        (["-n", "3", "a", "b", "c"], 1, ban + "ERROR: %s -n requires 2 or 3 arguments\n" % sp + U),
        (["-%", "0", "7", "a", "b"], 1, ban + "ERROR: percentage must be from 1 to 100\n" + U),
        (["-%", "101", "7", "a", "b"], 1, ban + "ERROR: percentage must be from 1 to 100\n" + U),
        (["-%", "10", "x7", "a", "b"], 1, ban + "ERROR: %s numeric third argument, but found 'x7'.\n" % sp + U),
        (["-%", "y", "x7", "a", "b"], 1, ban + "ERROR: %s numeric third argument, but found 'x7'.\n" % sp + U),
        (["-p", "y", "7", "a"], 1, ban + "ERROR: %s numeric second argument, but found 'y'.\n" % sp + U),
        (["-m", "99999999999", "a"], 1,
         ban + "ERROR: %s numeric second argument, but found '99999999999'.\n" % sp + U),
        (["-n", "0", "a"], 1, ban + "ERROR: partition parameter must be positive and non-zero\n" + U),
        (["-n", "2", "nofile"], 1, ban + "ERROR: can not open .flt file nofile\n"),
        (["-n", "2", "zero"], 20, ban + "ERROR: no faults in input file\n"),
        (["-n", "11", "ten"], 1, ban + "ERROR: partition size greater than number of faults in the input file\n"),
        (["-p", "11", "1", "ten"], 1,
         ban + "ERROR: partition size greater than number of faults in the input file\n"),
        (["-n", "2", "big"], 2, ban + "Error reading fault file big at line 5\n"),
    ]
    for args, status, err in split_cases:
        st, _, e = run([sp] + args, env.work)
        check(st == status and e == err, "splitfaults %s: %d %r" % (args, st, e))
    # Sizes of the documented examples; output-base rules.
    for args, sizes in ((["-n", "3", "ten.flt"], [4, 4, 2]), (["-n", "6", "ten.flt"], [2, 2, 2, 2, 2]),
                        (["-m", "4", "ten.flt", "out"], [4, 4, 2])):
        base = args[3] if len(args) > 3 else "ten"
        for f in os.listdir(env.work):
            if f.startswith(base + ".") and f[len(base) + 1:-4].isdigit():
                os.remove(env.path(f))
        env.tool("splitfaults", *args)
        got = []
        while os.path.exists(env.path("%s.%d.flt" % (base, len(got)))):
            got.append(env.read("%s.%d.flt" % (base, len(got))).count)
        check(got == sizes, "splitfaults %s sizes %s" % (args, got))
    env.tool("splitfaults", "-%", "1", "3", "fifty", ".flt")
    check(env.read(".flt.flt").count == 1, "-% 1 of 50 records writes one record to .flt.flt")

    # restatus
    rs = os.path.join(env.bin, "restatus")
    rs_cases = [
        (["-t", "det", "-f", "ten"], 3, "****error: source fault status not specified\n"),
        (["-s", "und", "-f", "ten"], 3, "****error: target fault status not specified\n"),
        (["-s", "und", "-t", "equivalent", "-f", "ten"], 3, "****error: illegal target fault status\n"),
        (["-s", "equivalent", "-t", "det", "-f", "ten"], 3, "****error: illegal source fault status\n"),
        (["-s", "und", "-t", "det"], 3, "****error: input fault file not specified\n"),
        (["-s", "und", "-t", "det", "-f", "nofile"], 3, "****error: Cannot open input file nofile\n"),
        (["-s", "und", "-t", "det", "-f", "zero"], 4, "error in file zero at line 2\n"),
        (["-s", "und", "-t", "det", "-f", "big"], 4, "error in file big at line 5\n"),
        (["-s", "und", "-t", "det", "-f", "ten", "-o", "nodir/x.flt"], 3,
         "****error: Cannot open output fault file nodir/x.flt\n"),
    ]
    for args, status, err in rs_cases:
        st, _, e = run([rs] + args, env.work)
        check(st == status and e == err, "restatus %s: %d %r" % (args, st, e))
    st, out, e = run([rs, "-s", "-t", "det", "-f", "ten"], env.work)
    check(st == 3 or st == 92, "restatus with an empty -s list: %d" % st)

    # joinfaults
    jban = "KYP/JOINFAULTS -- %s\n" % REL
    JU = usage_join(jn)
    j_cases = [
        ([env.model], 1, jban + "File name required:\n" + JU),
        ([env.model, "-h"], 0, jban + JU),
        (["-h"], 0, jban + JU),
        ([env.model, "-x", "ten"], 1, jban + "Unkown option: -x\n" + JU),
        (["nock", "ten"], 1, jban + "Can not open nock.ckt file \n"),
        ([env.model, "-o", "nodir/x.flt", "ten"], 1, jban + "Can not open output file nodir/x.flt\n"),
    ]
    for args, status, err in j_cases:
        st, _, e = run([jn] + args, env.work)
        check(st == status and e == err, "joinfaults %s: %d %r" % (args, st, e))
    # A missing input is skipped; the merge of the others is written, status 1.
    st, _, e = env.tool("joinfaults", env.model, "-o", "c.flt", "ten", "nob")
    check(st == 1 and "Warning: can not open .flt file nob, skipping\n" in e, "skip warning")
    check(tups(env.read("c.flt").recs) == tups(circuit_order(recs[:10])), "merge of the rest written")
    # Every fault dropped: the warning and an empty list, so that no list of
    # an earlier run stands under the output name.
    env.write("alldet.flt", [Rec(r.e, r.p, r.t, 1, 1, None) for r in recs[:5]])
    env.write("none.flt", recs[:3])
    st, _, e = env.tool("joinfaults", env.model, "-d", "det", "-o", "none.flt", "alldet")
    check(st == 0 and "JOINFAULTS: Warning: no faults left to write\n" in e and env.read("none.flt").recs == []
          and env.read("none.flt").count == 0, "joinfaults: no faults left")

    # dropfaults
    dban = "KYP/DROPFAULTS\n"
    dr = os.path.join(env.bin, "dropfaults")
    d_cases = [
        ([env.model, "-d", "ten"], 3, dban + "****error: input fault file not specified\n"),
        ([env.model, "-f", "nofile"], 3, dban + "****error: Cannot open input file nofile\n"),
        (["nock", "-f", "ten", "-o", "o.flt"], 1, dban + "Can not open .ckt file nock\n"),
        ([env.model, "-f", "ten", "-d", "ten"], 0,
         dban + "DROPFAULTS: Warning: no faults left to write\n"),
    ]
    for args, status, err in d_cases:
        st, _, e = run([dr] + args, env.work)
        check(st == status and e == err, "dropfaults %s: %d %r" % (args, st, e))
    # (the update goes to the name as written after -f)
    check(env.read("ten").count == 0 and tups(env.read("ten.flt").recs) == tups(recs[:10]),
          "no faults left: the empty list written")
    os.unlink(env.path("ten"))
    st, _, e = env.tool("dropfaults", env.model, "-f", "ten", "-d", "noctl", "-o", "o.flt")
    check(st == 1 and "Warning: can not open .flt file noctl, skipping\n" in e, "dropfaults: control missing")
    st, _, e = env.tool("dropfaults", env.model, "-f", "ten", "-d", "noctl")
    check(st == 1 and tups(env.read("ten.flt").recs) == tups(recs[:10]), "update mode: control missing, no update")
    st, _, e = env.tool("dropfaults", env.model, "-f", "ten", "-o", "-d", "fifty")
    check(st == 0 and "DROPFAULTS: Warning: no faults left to write\n" in e, "-o without value updates the input")

    # Records outside the circuit, and values that do not fit their fields.
    ne = len(env.pins)
    bad_lines = [
        (ne + 1, 1, 0, 0), (0, 1, 0, 0), (1, env.pins[0] + 1, 0, 0), (1, 0, 0, 0),
    ]
    for e_, p_, t_, s_ in bad_lines:
        env.write("bad.flt", recs[:3] + [Rec(e_, p_, t_, s_)] + recs[3:6])
        before = open(env.path("bad.flt")).read()
        st, _, e = env.tool("joinfaults", env.model, "bad.flt")
        check(st == 1 and "Joinfaults: fault record outside the circuit in bad.flt at line 6: element %d pin %d\n"
              % (e_, p_) in e and "Warning: .flt file bad.flt had errors\n" in e, "joinfaults range %d %d: %r"
              % (e_, p_, e))
        check(open(env.path("bad.flt")).read() == before, "joinfaults: input with errors not updated")
        st, _, e = env.tool("dropfaults", env.model, "-f", "bad.flt")
        check(st == 1 and "Dropfaults: fault record outside the circuit" in e and
              open(env.path("bad.flt")).read() == before, "dropfaults range %d %d" % (e_, p_))
    for line in ("1\t65537\t256\t257", "1\t1\t4\t0", "1\t1\t0\t12", "1\t1\t-1\t0", "1\t1\t0\t-255"):
        with open(env.path("narrow.flt"), "w") as fh:
            fh.write("202\t%d\t2\n%d\t%d\t%d\t%d\n%s\n" % (env.stamp, recs[0].e, recs[0].p, recs[0].t, recs[0].s,
                                                          line))
        st, _, e = env.tool("joinfaults", env.model, "-o", "nar.flt", "narrow.flt")
        check(st == 1 and "Joinfaults: I/O error reading fault file.\n" in e, "bad line %r refused" % line)
        check(len(env.read("nar.flt").recs) == 1, "bad line %r: the record before it kept" % line)
        st, _, e = env.tool("restatus", "-s", "det", "-t", "und", "-f", "narrow.flt", "-o", "nr.flt")
        check(st == 4, "restatus: bad line %r" % line)
    # Compiled circuits whose counts do not fit the file or their pins.
    import struct
    ckt = open(env.path(env.model + ".ckt"), "rb").read()
    outs, ins = struct.unpack(">hh", ckt[2:6])
    first = 28 + 8 * (outs + ins)
    bad_ckts = [
        ckt[:first + 8] + struct.pack(">i", -1) + ckt[first + 12:],           # negative pin count
        ckt[:first] + struct.pack(">i", 16) + ckt[first + 4:],                # record too small for its pins
        ckt[:first] + struct.pack(">i", 30) + ckt[first + 4:],                # not a multiple of 4
        ckt[:8] + struct.pack(">i", 2000000000) + ckt[12:],                   # more elements than the file holds
    ]
    for k, data in enumerate(bad_ckts):
        with open(env.path("bad%d.ckt" % k), "wb") as fh:
            fh.write(data)
        st, _, e = env.tool("joinfaults", "bad%d" % k, "-o", "bj.flt", "ten")
        check(st == 1 and e.endswith("error reading .ckt file\n"), "joinfaults bad circuit %d: %d %r" % (k, st, e))
        st, _, e = env.tool("dropfaults", "bad%d" % k, "-f", "ten", "-o", "bd.flt")
        check(st == 1 and e.endswith("error reading .ckt file\n"), "dropfaults bad circuit %d: %d %r" % (k, st, e))
    # A header counting fewer records than follow (5 of 10): the records
    # beyond the count would be dropped unnoticed, so each tool takes it as a
    # read error: splitfaults and restatus write nothing, joinfaults and
    # dropfaults end with 1 as after any input error. The record after the
    # count is on line 8.
    env.write("short.flt", recs[:10], count=5)
    before = open(env.path("short.flt")).read()
    for prog, args, status, msg in (
            ("splitfaults", ["-n", "2", "short.flt", "sh"], 2, "Error reading fault file short.flt at line 8\n"),
            ("restatus", ["-s", "und", "-t", "det", "-f", "short.flt", "-o", "sh.flt"], 4,
             "error in file short.flt at line 8\n"),
            ("joinfaults", [env.model, "-o", "sh.flt", "short.flt"], 1,
             "Joinfaults: fault file short.flt holds more records than its header counts (line 8).\n"),
            ("dropfaults", [env.model, "-f", "short.flt", "-o", "sh.flt"], 1,
             "Dropfaults: fault file short.flt holds more records than its header counts (line 8).\n")):
        st, _, e = env.tool(prog, *args)
        check(st == status and msg in e, "%s: header counting too few records: %d %r" % (prog, st, e))
        check(prog in ("joinfaults", "dropfaults") or not (os.path.exists(env.path("sh.flt")) or
                                                           os.path.exists(env.path("sh.0.flt"))),
              "%s: nothing written from a list with uncounted records" % prog)
        check(open(env.path("short.flt")).read() == before, "%s: the input is left alone" % prog)
    # Comments and blank lines after the counted records are no records.
    with open(env.path("tail.flt"), "w") as fh:
        fh.write(before.replace("\t5\n", "\t10\n", 1) + "-- end\n\n")
    st, _, e = env.tool("splitfaults", "-n", "2", "tail.flt", "tl")
    check(st == 0 and env.read("tl.1.flt").count == 5, "trailing comment lines are accepted: %r" % e)

    # A division into fewer parts removes the parts an earlier division of
    # the same base left above the new count, never the input and never
    # another base's parts.
    env.tool("splitfaults", "-n", "5", "ten.flt", "st")
    env.tool("splitfaults", "-n", "5", "ten.flt", "stx")
    env.write("st.7.flt", recs[:2])
    st, _, e = env.tool("splitfaults", "-m", "5", "ten.flt", "st")
    left = sorted(f for f in os.listdir(env.work) if f.startswith("st."))
    check(st == 0 and left == ["st.0.flt", "st.1.flt"], "stale parts removed: %d %r %s" % (st, e, left))
    check(all(os.path.exists(env.path("stx.%d.flt" % k)) for k in range(5)), "another base's parts stay")
    env.write("st.3.flt", recs[:10])
    st, _, e = env.tool("splitfaults", "-n", "2", "st.3.flt", "st")
    check(st == 0 and tups(env.read("st.3.flt").recs) == tups(recs[:10]), "an input named like a stale part stays")

    # EQUIVALENT-only faults are written as EQUIVALENT.
    env.write("eq.flt", [Rec(r.e, r.p, r.t, 11, 2, None) for r in recs[:4]])
    st, _, e = env.tool("joinfaults", env.model, "-o", "eqo.flt", "eq", "eq")
    check(st == 0 and [r.s for r in env.read("eqo.flt").recs] == [11] * 4, "EQUIVALENT-only faults")


def limited(env, args, blocks=8):
    """Runs a tool with its file size limited (the signal ignored, so writes fail with an error)."""
    cmd = 'trap "" XFSZ; ulimit -f %d; exec "$@"' % blocks
    return run(["sh", "-c", cmd, "sh"] + args, env.work)


def safety(env):
    recs = env.recs
    env.write("full.flt", recs)
    original = open(env.path("full.flt"), "rb").read()
    check(len(original) > 8 * 1024, "fixture larger than the limit")
    b = lambda name: os.path.join(env.bin, name)  # noqa: E731
    cases = [
        [b("joinfaults"), env.model, "full.flt"],
        [b("dropfaults"), env.model, "-f", "full.flt"],
        [b("restatus"), "-s", "und", "-t", "det", "-f", "full.flt"],
    ]
    for args in cases:
        st, out, err = limited(env, args)
        check(st not in (0,) and st < 128, "%s under a size limit: status %d" % (os.path.basename(args[0]), st))
        check(open(env.path("full.flt"), "rb").read() == original, "%s: input intact" % args[0])
        check(not [f for f in os.listdir(env.work) if f.startswith(".full.flt.")], "no temporary left")
    st, _, err = limited(env, cases[2])
    check(err == "****error: Cannot write output fault file full.flt\n", "restatus names the file: %r" % err)
    st, _, err = limited(env, cases[0])
    check(st == 7 and "JOINFAULTS: error writing output file\n" in err, "joinfaults write error status 7")
    st, _, err = limited(env, [b("splitfaults"), "-n", "2", "full.flt", "sp"])
    check(st == 2 and not os.path.exists(env.path("sp.0.flt")), "splitfaults: no partial file (%d)" % st)

    # The input reached through the ".flt" fallback is also the output.
    a, bb = recs[:400], recs[200:600]
    env.write("a.flt", a)
    env.write("b.flt", [Rec(r.e, r.p, r.t, 1, r.w, r.text) for r in bb])
    st, _, err = env.tool("joinfaults", env.model, "-o", "a.flt", "a", "b")
    got = env.read("a.flt")
    merged = {r.key(): r for r in a}
    for r in bb:
        cur = merged.get(r.key())
        s = MERGE[1][MERGE[cur.s][12]] if cur else 1
        merged[r.key()] = Rec(r.e, r.p, r.t, 11 if s == 12 else s, max(r.w, cur.w) if cur else r.w,
                              (r.text if cur is None or 1 != MERGE[cur.s][12] else cur.text))
    check(st == 0 and tups(got.recs) == tups(circuit_order(merged.values())), "joinfaults -o a.flt a b")
    env.write("x.flt", recs)
    env.write("c.flt", recs[::3])
    st, _, err = env.tool("dropfaults", env.model, "-f", "x", "-o", "x.flt", "-d", "c")
    check(st == 0 and tups(env.read("x.flt").recs) == tups(circuit_order([r for i, r in enumerate(recs) if i % 3])),
          "dropfaults -f x -o x.flt")


def snapshot(env):
    """Contents of every file of the work folder (names and bytes)."""
    out = {}
    for n in os.listdir(env.work):
        p = env.path(n)
        if os.path.isfile(p) and not os.path.islink(p):
            with open(p, "rb") as fh:
                out[n] = fh.read()
    return out


def temporaries(env):
    return [n for n in os.listdir(env.work) if n.startswith(".")]


def hostile(env):
    """Outputs that name an input, inputs that never end, a part of a set
    that cannot be written, and runs killed while writing."""
    recs = env.recs
    b = lambda name: os.path.join(env.bin, name)  # noqa: E731
    env.write("ten.flt", recs[:10])
    env.write("p.0.flt", recs[:10])
    env.write("ctl.flt", recs[:3])
    os.symlink("ten.flt", env.path("s.1.flt"))
    m = env.model
    # Each run refuses before writing: every file stays as it was.
    same = [
        ([b("splitfaults"), "-%", "50", "1", "ten.flt", "ten"], 1),
        ([b("splitfaults"), "-n", "2", "p.0.flt", "p"], 1),
        ([b("splitfaults"), "-m", "5", "ten", "s"], 1),  # s.1.flt links to the input
        ([b("dropfaults"), m, "-f", "ten", "-d", "ctl", "-o", "ctl.flt"], 1),
        ([b("dropfaults"), m, "-f", "ten", "-d", "ctl", "-o", m + ".ckt"], 1),
        ([b("joinfaults"), m, "-o", m + ".ckt", "ten"], 1),
    ]
    for args, status in same:
        before = snapshot(env)
        st, _, err = run(args, env.work)
        check(st == status and "is the input file" in err, "%s: %d %r" % (args[1:], st, err))
        check(snapshot(env) == before and not temporaries(env), "%s: files unchanged" % (args[1:],))

    # An output naming an input by another spelling is an update of it: an
    # input read with errors then leaves it as it was.
    with open(env.path("bad.flt"), "w") as fh:
        fh.write("202\t%d\t5\n1\t1\n" % env.stamp)
    before = snapshot(env)["ten.flt"]
    st, _, err = env.tool("joinfaults", m, "-o", "./ten.flt", "ten", "bad")
    check(st == 1 and snapshot(env)["ten.flt"] == before, "joinfaults -o ./ten.flt with a bad input: %d" % st)

    # Inputs that are not files, and a line without end.
    os.mkfifo(env.path("fifo.flt"))
    os.mkdir(env.path("dir.flt"))
    with open(env.path("long.flt"), "w") as fh:
        fh.write("202\t%d\t1\n1\t1\t0\t0\t1\t" % env.stamp + "x" * (3 << 20) + "\n")
    # (joinfaults and dropfaults skip an input read with errors and write
    # the rest with status 1)
    for name in ("fifo.flt", "dir.flt", "/dev/zero", "long.flt"):
        special = name != "long.flt"
        runs = [
            ([b("splitfaults"), "-n", "2", name, "o"], 1 if special else 2, False),
            ([b("joinfaults"), m, "-o", "o.flt", name], 1, True),
            ([b("dropfaults"), m, "-f", name, "-o", "o.flt"], 3 if special else 1, not special),
            ([b("restatus"), "-s", "und", "-t", "det", "-f", name, "-o", "o.flt"], 3 if special else 4, False),
        ]
        for args, status, writes in runs:
            try:
                st, _, err = run(args, env.work, timeout=20)
            except subprocess.TimeoutExpired as e:
                check(False, "%s: %s" % (args, e))
                continue
            check(st == status, "%s: status %d, want %d: %r" % (args[1:], st, status, err[-200:]))
            if special:
                check("not a regular file" in err or "is a directory" in err, "%s: says why: %r" % (args[1:], err))
            wrote = os.path.exists(env.path("o.flt")) or os.path.exists(env.path("o.0.flt"))
            check(wrote == writes, "%s: output written %s" % (args[1:], wrote))
            for n in ("o.flt", "o.0.flt"):
                if os.path.exists(env.path(n)):
                    os.unlink(env.path(n))

    # An output that is a FIFO (or a device: /dev/null) is written through,
    # never replaced by a file: a reader gets the whole list and the FIFO
    # stays a FIFO.
    os.mkfifo(env.path("out.fifo"))
    for args in ([b("joinfaults"), m, "-o", "out.fifo", "ten"], [b("dropfaults"), m, "-f", "ten", "-o", "out.fifo"],
                 [b("restatus"), "-s", "und", "-t", "det", "-f", "ten.flt", "-o", "out.fifo"]):
        got = {}
        # A descriptor of our own keeps the FIFO open both ways, so that the
        # reader's open returns at once and its read ends when we close it
        # after the run, whether or not the program wrote to the FIFO.
        keep = os.open(env.path("out.fifo"), os.O_RDWR)
        reader = threading.Thread(target=lambda: got.update(text=open(env.path("out.fifo")).read()))
        reader.start()
        try:
            st, _, err = run(args, env.work, timeout=20)
        except subprocess.TimeoutExpired as e:
            st, err = None, str(e)
        os.close(keep)
        reader.join()
        name = os.path.basename(args[0])
        check(st == 0 and stat.S_ISFIFO(os.lstat(env.path("out.fifo")).st_mode), "%s -o FIFO: %s %r" % (name, st, err))
        lines = [x for x in got.get("text", "").split("\n") if x.strip() and not x.startswith("--")]
        check(len(lines) == 11, "%s -o FIFO: the reader got %r" % (name, got.get("text")))
        check(not temporaries(env), "%s -o FIFO left %r" % (name, temporaries(env)))

    # The parts of a split are one set: when a later part cannot be written,
    # every part of the earlier run stays.
    long_text = [Rec(r.e, r.p, r.t, r.s, r.w, "t" * 200) for r in recs[300:400]]
    env.write("grow.flt", recs[:300] + long_text)
    for k in range(4):
        with open(env.path("q.%d.flt" % k), "w") as fh:
            fh.write("old %d\n" % k)
    before = snapshot(env)
    st, _, err = limited(env, [b("splitfaults"), "-n", "4", "grow.flt", "q"], blocks=16)
    check(st == 2 and snapshot(env) == before and not temporaries(env),
          "splitfaults: a part over the limit leaves every old part (%d %r)" % (st, err))

    # A set of more parts than the program may hold files open.
    env.write("many.flt", recs[:200])
    st, _, err = run(["sh", "-c", 'ulimit -n 32; exec "$@"', "sh", b("splitfaults"), "-n", "100", "many.flt", "mp"],
                     env.work)
    check(st == 0 and all(len(env.read("mp.%d.flt" % k).recs) == 2 for k in range(100)),
          "100 parts under a limit of 32 open files: %d %r" % (st, err[-200:]))

    # Killed while writing, each writer in turn: no temporary file stays and
    # the targets are the old ones or, when the run got through its commit,
    # all new.
    big = recs * max(1, 300000 // len(recs))
    env.write("big.flt", big)
    writers = [
        ([b("splitfaults"), "-n", "8", "big.flt", "k"], ["k.%d.flt" % i for i in range(8)]),
        ([b("joinfaults"), m, "-o", "kj.flt", "big"], ["kj.flt"]),
        ([b("dropfaults"), m, "-f", "big", "-o", "kd.flt"], ["kd.flt"]),
        ([b("restatus"), "-s", "und", "-t", "det", "-f", "big", "-o", "kr.flt"], ["kr.flt"]),
    ]
    for args, targets in writers:
        hits = 0
        for attempt in range(5):
            for sig in (signal.SIGTERM, signal.SIGINT):
                for t in targets:
                    with open(env.path(t), "w") as fh:
                        fh.write("old\n")
                proc = subprocess.Popen(args, cwd=env.work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                deadline = time.time() + 20
                while proc.poll() is None and not temporaries(env) and time.time() < deadline:
                    time.sleep(0.0005)
                proc.send_signal(sig)
                st = proc.wait()
                got = [open(env.path(t), "rb").read() for t in targets]
                name = os.path.basename(args[0])
                check(not temporaries(env), "killed %s left %r" % (name, temporaries(env)))
                if st == -sig:
                    hits += 1
                    check(all(g == b"old\n" for g in got) or all(g != b"old\n" for g in got),
                          "killed %s: old and new files mixed" % name)
                else:
                    check(st == 0 and all(g != b"old\n" for g in got), "%s ended %d" % (name, st))
                for t in targets:
                    if got[targets.index(t)] != b"old\n":
                        read_flt(env.path(t))  # a whole list
        check(hits > 0, "no run of %s was caught while writing" % os.path.basename(args[0]))

    # A temporary file of a run that died is removed by the next run.
    dead = subprocess.Popen(["true"])
    dead.wait()
    stale = ".ten.flt.%d.Zz09aB" % dead.pid
    with open(env.path(stale), "w") as fh:
        fh.write("partial")
    st, _, _ = env.tool("restatus", "-s", "und", "-t", "det", "-f", "ten.flt")
    check(st == 0 and not os.path.exists(env.path(stale)), "leftover of a dead run removed")


def fuzz(env):
    """Every truncation and seeded byte flips of a small fault list and of
    the compiled circuit: each tool ends with one of its statuses, never by
    a signal or a sanitizer report, and what it writes is a whole list."""
    from concurrent.futures import ThreadPoolExecutor
    recs = env.recs
    env.write("good.flt", recs)
    flt = open(env.path("good.flt"), "rb").read()
    ckt = open(env.path(env.model + ".ckt"), "rb").read()
    rng = random.Random(2024)
    jobs = []
    variants = [("t%d" % n, flt[:n], None) for n in range(len(flt) + 1)]
    for k in range(300):
        data = bytearray(flt)
        for _ in range(rng.randint(1, 3)):
            data[rng.randrange(len(data))] = rng.choice([0, 9, 10, 32, 45, 48, 57, 255, rng.randrange(256)])
        variants.append(("f%d" % k, bytes(data), None))
    # Lines and numbers no list should hold: a 2 MB line, a line without end,
    # counts and fields beyond their types.
    head, _, body = flt.partition(b"\n" + b"202\t")
    stamp_count = body.split(b"\n", 1)[0].split(b"\t")
    header = head + b"\n202\t" + stamp_count[0] + b"\t"
    for k, tail in enumerate([
            b"1\n1\t1\t0\t0\t1\t" + b"x" * (2 << 20) + b"\n",
            b"1\n1\t1\t0\t" + b"7" * (1 << 20),
            b"-1\n1\t1\t0\t0\n", b"2147483648\n1\t1\t0\t0\n", b"99999999999999999999\n",
            b"1\n99999999999999999999\t1\t0\t0\n", b"1\n1\t-70000\t0\t0\n", b"1\n1\t1\t9\t99\t-5\n"]):
        variants.append(("s%d" % k, header + tail, None))
    for n in list(range(0, 64)) + list(range(64, len(ckt), 7)):
        variants.append(("ct%d" % n, None, ckt[:n]))
    for k in range(200):
        data = bytearray(ckt)
        for _ in range(rng.randint(1, 3)):
            data[rng.randrange(len(data))] = rng.randrange(256)
        variants.append(("cf%d" % k, None, bytes(data)))
    allowed = {"splitfaults": {0, 1, 2, 20}, "joinfaults": {0, 1, 7, 16}, "dropfaults": {0, 1, 3, 7, 16},
               "restatus": {0, 3, 4}}

    def one(v):
        name, fdata, cdata = v
        d = os.path.join(env.work, name)
        os.mkdir(d)
        with open(os.path.join(d, "in.flt"), "wb") as fh:
            fh.write(fdata if fdata is not None else flt)
        with open(os.path.join(d, "m.ckt"), "wb") as fh:
            fh.write(cdata if cdata is not None else ckt)
        runs = [["joinfaults", "m", "-o", "j.flt", "in"], ["dropfaults", "m", "-f", "in", "-d", "in.flt",
                                                            "-o", "d.flt"]]
        if fdata is not None:
            runs += [["splitfaults", "-n", "2", "in", "s"], ["restatus", "-s", "und", "-t", "det", "-f", "in",
                                                             "-o", "r.flt"]]
        bad = []
        for args in runs:
            st, out, err = run([os.path.join(env.bin, args[0])] + args[1:], d)
            if st < 0 or st not in allowed[args[0]] or "Sanitizer" in err or "runtime error" in err:
                bad.append("%s %s: status %d %s" % (name, args, st, err[-300:]))
        for out in ("j.flt", "d.flt", "r.flt", "s.0.flt"):
            p = os.path.join(d, out)
            if os.path.exists(p):
                try:
                    read_flt(p)
                except AssertionError as e:
                    bad.append("%s %s: %s" % (name, out, e))
        shutil.rmtree(d)
        return bad

    with ThreadPoolExecutor(max_workers=4) as pool:
        for bad in pool.map(one, variants):
            for b in bad:
                check(False, b)


def main():
    scenario, bindir, work, circuits = sys.argv[1:5]
    env = Env(bindir, work, circuits, "c17" if scenario == "fuzz" else "c432")
    {"split_join": split_and_join, "restatus": restatus, "merge_pairs": merge_pairs, "messages": messages, "safety": safety, "fuzz": fuzz,
     "hostile": hostile}[scenario](env)
    if FAILS:
        print("%d check(s) failed" % len(FAILS))
        sys.exit(1)


if __name__ == "__main__":
    main()
