#!/usr/bin/env python3
"""Directory operations against the Python readers of the store's files.

A database with every part filled (signals and groups, a time plate with
cycles, subroutines and rows, a label, scan cells, a chain and a state,
tester data and registers, pins, messages and a check status) is built
through wdbdrive. Then:
 - WDBcopy: every reader reads the same objects from source and copy;
 - WDBrename: the target reads what the source read, the source keeps only
   its other files;
 - WDBcopyNoPattern: signals, plates, pins, pin groups, labels and messages
   read the same; the subroutine table keeps names and numbers with no rows,
   wdb.h has no pattern root; tester data and scan states are absent;
 - a rename killed part way (by a real kill, and every state such a kill
   can leave made directly): each file is in exactly one of the two
   directories with its contents, and a second rename finishes the move to
   a database that reads as before. A rename moves file by file and never
   moves back, so until it is finished neither directory holds the whole
   database: the source is not readable on its own in between.

usage: dirops_oracles.py WDBDRIVE
"""
import json
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
DRIVE = sys.argv[1]
import file_oracles  # noqa: E402
import scan_oracles  # noqa: E402
import tester_oracles  # noqa: E402

ENV = dict(os.environ, QRB_COMPRESSION_OFF="1")
MASK = 0x3FF
failures = 0
checks = 0


def check(cond, what):
    global failures, checks
    checks += 1
    if not cond:
        failures += 1
        print("FAIL:", what)


def run(script):
    out = subprocess.run([DRIVE], input="\n".join(script) + "\n", capture_output=True, text=True, env=ENV)
    check(out.returncode == 0, "driver status %d" % out.returncode)
    check("Sanitizer" not in out.stderr and "runtime error" not in out.stderr, "sanitizer: " + out.stderr[:400])
    return out.stdout.splitlines()


def results(lines):
    return [int(l.split()[1]) for l in lines if l.startswith("= ")]


def cpp_reader(name):
    """The Python reader embedded in the pin-file oracle test."""
    text = open(os.path.join(HERE, "pinfile_oracle_test.cpp")).read()
    m = re.search(r"const char\* %s = R\"\((.*?)\)\";" % name, text, re.S)
    return m.group(1)


PIN_READER, GROUP_READER = cpp_reader("kPinReader"), cpp_reader("kGroupReader")


def read_all(d, with_patterns=True):
    """What the readers find in database directory d (None for an absent file)."""
    def path(n):
        return os.path.join(d, n)

    def have(n):
        return os.path.exists(path(n))

    out = {}
    out["wdb.s"] = json.loads(subprocess.run([sys.executable, os.path.join(HERE, "wdbs_reader.py"), path("wdb.s")],
                                             capture_output=True, text=True, check=True).stdout)
    out["wdb.tp"] = file_oracles.read_tp(open(path("wdb.tp")).read())
    for n, reader in (("wdb.p", PIN_READER), ("wdb.pg", GROUP_READER)):
        out[n] = subprocess.run([sys.executable, "-c", reader], input=d, capture_output=True, text=True,
                                check=True).stdout if have(n) else None
    head = struct.unpack(">9i", open(path("wdb.h"), "rb").read())
    out["wdb.h"] = head
    _, _, subs = file_oracles.read_ps(open(path("wdb.ps")).read())
    out["subroutines"] = {k: v["name"] for k, v in subs.items()}
    if with_patterns:
        pk, pd = file_oracles.PageFile(path("wdb.pk")), file_oracles.PageFile(path("wdb.pd"))
        seen = set()
        trees = {-1: file_oracles.walk_tree(pk, pd, head[2], seen) if head[2] != -1 else None}
        for k, v in subs.items():
            trees[k] = file_oracles.walk_tree(pk, pd, v["root"], seen) if v["root"] != -1 else None
        out["rows"] = trees
    else:
        out["rows"] = {k: v["rows"] for k, v in subs.items()}
    out["wdbate.h"] = (struct.unpack(">%di" % (os.path.getsize(path("wdbate.h")) // 4),
                                     open(path("wdbate.h"), "rb").read()) if have("wdbate.h") else None)
    out["wdbate.d"] = open(path("wdbate.d"), "rb").read() if have("wdbate.d") else None
    out["wdbate.r"] = tester_oracles.read_registers(path("wdbate.r")) if have("wdbate.r") else None
    out["wdb.m"] = tester_oracles.read_messages(path("wdb.m"))[1] if have("wdb.m") else None
    out["wdb.mt"] = tester_oracles.read_texts(path("wdb.mt")) if have("wdb.mt") else None
    out["wdb.st"] = scan_oracles.read_st(path("wdb.st")) if have("wdb.st") else None
    out["wdb.lb"] = scan_oracles.read_lb(path("wdb.lb")) if have("wdb.lb") else None
    return out


def build(d):
    script = [
        "open %s 1 %d" % (d, MASK),
        "add 0 A 0 0", "add 0 B 0 1", "add 0 C 0 2", "add 0 G 2 -1", "minsert 0 4 0 1",
        "tpnew 0 P 100", "tplist 0 1 0 0 1", "tpedge 0 1 0 0 0 D", "tpedge 0 1 0 0 50 U",
        "tplist 0 1 1 1 2", "tpedge 0 1 0 1 0 X", "tpedge 0 1 0 1 60 L", "cycnew 0 CY 30",
        "subnew 0 s0", "subnew 0 s1", "subnew 0 s2", "subdel 0 1",
        "rins 0 -1 0 5 1 1 -1 -1 0 0", "rins 0 0 0 5 2 1 -1 -1 0 0", "rins 0 2 0 5 1 1 -1 -1 0 0",
        "rins 0 -1 1 4 1 -1 -1 0 0 0", "rins 0 -1 2 6 1 -1 -1 -1 5000 2",
        "label 0 -1 L1 0 0", "label 0 2 L2 0 0",
        "tgnew 0 TG1 0 2", "wsnew 0 1 2 3 4 5", "regputs 0 R 1 1,2,3", "regputs 0 S 0 9,8",
        "atepin 0 PIN1 7 1",
        "mparam 0 10 5", "minsert2 0 1 2",
        "close 0",
    ]
    check(all(v >= 0 for v in results(run(script))), "source built")
    ids = results(run(["open %s 1 %d" % (d, MASK), "scell 0 K1", "schain 0 CH 1 2", "close 0"]))
    k1, ch = ids[1], ids[2]
    st = results(run(["open %s 1 %d" % (d, MASK), "minsert 0 %d -1 %d" % (ch, k1), "sstate 0 ST", "close 0"]))[2]
    out = results(run(["open %s 1 %d" % (d, MASK), "sset 0 %d %d 0 1" % (st, k1),
                       "srow 0 -1 3 1 0 %d %d" % (ch, st), "check 0 1 1 10", "close 0"]))
    check(min(out) >= 0 and min(ids) >= 0 and st >= 0, "scan part built: %s %s %s" % (ids, st, out))


def same(a, b, what, keys=None):
    for k in keys or a:
        check(a[k] == b[k], "%s: %s differs" % (what, k))


def main():
    top = tempfile.mkdtemp(prefix="wdbdirops")
    try:
        src = os.path.join(top, "src")
        build(src)
        want = read_all(src)
        check(want["wdb.st"] is not None and want["wdb.lb"] and want["wdbate.r"] and want["wdb.m"],
              "the source holds every part")
        check(any(v for v in want["rows"].values()), "the source has rows")

        # copy
        cp = os.path.join(top, "copy")
        check(results(run(["dbcopy -1 %s %s" % (cp, src)])) == [0], "copy")
        same(want, read_all(cp), "copy")
        same(want, read_all(src), "source after copy")

        # rename (a copy is renamed, with a foreign file that stays)
        mv_src, mv_dst = os.path.join(top, "mvsrc"), os.path.join(top, "moved")
        check(results(run(["dbcopy -1 %s %s" % (mv_src, src)])) == [0], "copy for rename")
        open(os.path.join(mv_src, "notes.txt"), "w").write("keep")
        check(results(run(["dbrename -1 %s %s" % (mv_src, mv_dst)])) == [0], "rename")
        same(want, read_all(mv_dst), "renamed")
        check(os.listdir(mv_src) == ["notes.txt"], "only the foreign file stays: %s" % os.listdir(mv_src))

        # copy without patterns
        np = os.path.join(top, "nopat")
        out = run(["open %s 0 %d" % (src, MASK), "dbcopynp 0 %s" % np, "close 1", "close 0"])
        check(results(out)[1] >= 0, "copy without patterns: %s" % out)
        got = read_all(np, with_patterns=False)
        same(want, got, "copy without patterns", ["wdb.s", "wdb.tp", "wdb.p", "wdb.pg", "wdb.m", "wdb.mt",
                                                   "subroutines"])
        # The copy is opened once (every part but tester data and messages):
        # its empty pattern gets a root page, an empty scan-state file is
        # written, and the labels, whose rows are gone, are dropped.
        check(got["wdb.h"][:2] == want["wdb.h"][:2] and got["wdb.h"][3:] == want["wdb.h"][3:],
              "header words and check status: %s vs %s" % (got["wdb.h"], want["wdb.h"]))
        check(set(got["rows"].values()) == {0}, "no rows: %s" % got["rows"])
        check(got["wdb.lb"] in (None, []), "labels of rows that are gone: %s" % got["wdb.lb"])
        check(got["wdb.st"] is None or got["wdb.st"] == ({}, {}), "no scan states: %s" % (got["wdb.st"],))
        for n in ("wdbate.h", "wdbate.d", "wdbate.r"):
            check(got[n] is None, "%s not carried over" % n)
        reopened = run(["open %s 0 %d" % (np, 0x19F), "rlen 0 -1", "rlen 0 0", "rlen 0 2", "close 0"])
        check([l for l in reopened if l.startswith("key ")] == ["key 0 0 0 0 0"] * 3, "empty patterns: %s" % reopened)

        # a rename killed part way
        rng = random.Random(20106)
        names = sorted(os.listdir(src))
        content = {n: open(os.path.join(src, n), "rb").read() for n in names}
        partial, lo, hi = 0, 0.0, 0.02
        for k in range(8):
            a, b = os.path.join(top, "k%d" % k), os.path.join(top, "k%dt" % k)
            shutil.copytree(src, a)
            # The driver answers a first command, so it is running when the
            # rename is sent; the kill follows within a millisecond.
            p = subprocess.Popen([DRIVE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=ENV)
            p.stdin.write(b"close -1\n")
            p.stdin.flush()
            p.stdout.readline()
            p.stdin.write(("dbrename -1 %s %s\n" % (a, b)).encode())
            p.stdin.flush()
            delay = (lo + hi) / 2 if k % 2 else lo + (hi - lo) * rng.random()
            until = time.perf_counter() + delay
            while time.perf_counter() < until:
                pass
            p.send_signal(signal.SIGKILL)
            p.wait()
            p.stdin.close()
            left = set(os.listdir(a)) if os.path.isdir(a) else set()
            moved = set(os.listdir(b)) if os.path.isdir(b) else set()
            check(not (left & moved) and left | moved == set(names), "kill %d: every file in one place" % k)
            for n in left | moved:
                where = a if n in left else b
                check(open(os.path.join(where, n), "rb").read() == content[n], "kill %d: %s intact" % (k, n))
            partial += bool(left and moved)
            # Narrow the delay towards the moment the rename runs.
            if not moved:
                lo = delay
            elif not left:
                hi = delay
            if left:
                check(results(run(["dbrename -1 %s %s" % (a, b)])) == [0], "kill %d: rename finishes" % k)
            same(want, read_all(b), "kill %d: finished rename" % k)
        print("renames killed part way: %d of 8" % partial)
        # The rename takes well under the time a kill needs to land, so the
        # states a kill can leave are also made directly: the first k wdb
        # files (in a random order) already moved, the rest still in the
        # source. A second rename must finish the move.
        wdb = [n for n in names if n.startswith("wdb")]
        for k in range(1, len(wdb)):
            a, b = os.path.join(top, "p%d" % k), os.path.join(top, "p%dt" % k)
            shutil.copytree(src, a)
            os.mkdir(b)
            for n in rng.sample(wdb, k):
                os.rename(os.path.join(a, n), os.path.join(b, n))
            check(results(run(["dbrename -1 %s %s" % (a, b)])) == [0], "part %d: rename finishes" % k)
            check(not os.path.exists(a), "part %d: emptied source removed" % k)
            same(want, read_all(b), "part %d: finished rename" % k)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    if failures:
        print("%d of %d checks failed" % (failures, checks))
        sys.exit(1)
    print("directory oracles: %d checks passed" % checks)


if __name__ == "__main__":
    main()
