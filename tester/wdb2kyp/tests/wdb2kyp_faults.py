#!/usr/bin/env python3
"""Failure paths of wdb2kyp: the command line, missing and damaged
databases, a full disk for the report and the vector file, a read-only copy
of a database, and a seeded fuzz run over mutated database files (no crash,
no sanitizer report, a status of 0, 1 or 255, and never a half-written
output).

usage: wdb2kyp_faults.py WDBBUILD WDB2KYP [FUZZ-ITERATIONS]
"""
import json
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wdb2kyp_oracle as oracle  # noqa: E402

HELP = ("Command-line options:\n        -wdb <wdb>        Name of WDB (directory)\n"
        "        -out <name>       Name prefix for output files\n        -h | -help        Print help message\n\n")

failures = []


def check(cond, what):
    print("%-60s %s" % (what, "ok" if cond else "FAIL"))
    if not cond:
        failures.append(what)


# Temporary folder of the runs: the store's read-only working copies go here.
VIEWS = None


def run(conv, args, cwd, shell_prefix=None, timeout=60, wrap=()):
    env = dict(os.environ, HOME=cwd)
    if VIEWS:
        env["TMPDIR"] = VIEWS
    cmd = list(wrap) + [conv] + args
    if shell_prefix:
        cmd = ["sh", "-c", shell_prefix + ' exec "$0" "$@"'] + cmd
    return subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)


def build(wdbbuild, desc, cwd, name="db", plain=False):
    """Builds the database; `plain` stores its files uncompressed, so that a
    test can damage them at known places."""
    with open(os.path.join(cwd, name + ".json"), "w") as f:
        json.dump(desc, f)
    env = dict(os.environ, HOME=cwd)
    if plain:
        env["QRB_COMPRESSION_OFF"] = "1"
    r = subprocess.run([wdbbuild, name + ".json", name], cwd=cwd, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        raise SystemExit("wdbbuild failed: " + r.stderr)
    return os.path.join(cwd, name)


def clean(r):
    return r.returncode >= 0 and "Sanitizer" not in r.stderr and "runtime error" not in r.stderr


def snapshot(d):
    """Names, modes and bytes of a database directory."""
    return sorted((n, os.lstat(os.path.join(d, n)).st_mode, open(os.path.join(d, n), "rb").read()
                   if os.path.isfile(os.path.join(d, n)) else b"") for n in os.listdir(d))


def leftovers(cwd):
    if VIEWS and os.listdir(VIEWS):
        return os.listdir(VIEWS)
    return [n for n in os.listdir(cwd) if ".tmp" in n or n.startswith("qrb") or n == ".spec_infoLog"]


# Rows enough for a key tree of two levels (a page holds 50 entries), each
# row different, and an output channel whose first event is after time 0.
TREE = {
    "signals": [oracle.sig("A"), oracle.sig("B"), oracle.sig("Y", 1), oracle.sig("Z", 1)],
    "plates": [{"name": "P", "period": 100000, "channels": [
        {"dir": 0, "signals": ["A", "B"], "events": [[0, "D"], [50000, "U"]]},
        {"dir": 1, "signals": ["Y"], "events": [[12500, "Q"]]},
        {"dir": 1, "signals": ["Z"], "events": [[0, "X"], [20000, "Q"]]}]}],
    "rows": [{"plate": "P", "states": {"A": [1 + i % 2, 0], "B": [1 + i // 2 % 2, 0], "Y": [0, 1 + i // 4 % 2]}}
             for i in range(130)],
}


def be32(b, at):
    return int.from_bytes(b[at:at + 4], "big", signed=True)


def put32(b, at, v):
    b[at:at + 4] = (v & 0xFFFFFFFF).to_bytes(4, "big")


# Paged files (wdb.pd, wdb.pk, uncompressed): a 32-byte header whose word 4
# is the page width, then the pages. A key page: 50 entries of 32 bytes
# (rows at +8, page at +20), its own number at 1632, the count at 1636, the
# leaf flag at 1640.
def page(b, n):
    return 32 + n * be32(b, 16)


def tree_pages(d):
    """The root page of the main pattern, the first child of the root and
    the key file's bytes."""
    root = be32(open(os.path.join(d, "wdb.h"), "rb").read(), 8)
    pk = bytearray(open(os.path.join(d, "wdb.pk"), "rb").read())
    assert pk[page(pk, root) + 1640] == 0, "the fixture's root is a leaf"
    return root, be32(pk, page(pk, root) + 20), pk


def mutate_root(d):
    root, child, _ = tree_pages(d)
    h = bytearray(open(os.path.join(d, "wdb.h"), "rb").read())
    put32(h, 8, child)
    return "wdb.h", h


def mutate_sum(d):
    root, _, pk = tree_pages(d)
    pk[page(pk, root) + 8:page(pk, root) + 12] = b"\xff\xff\xff\x7f"
    return "wdb.pk", pk


def mutate_leaf_count(d):
    _, child, pk = tree_pages(d)
    put32(pk, page(pk, child) + 8, 0x7FFFFFFF)  # the first row's count: the sums overflow
    return "wdb.pk", pk


def mutate_row_ref(d):
    _, child, pk = tree_pages(d)
    at = page(pk, child)
    put32(pk, at + 32 + 20, be32(pk, at + 20))  # the second row names the first's page
    return "wdb.pk", pk


def mutate_state(d):
    pd = bytearray(open(os.path.join(d, "wdb.pd"), "rb").read())
    pd[page(pd, 0) + 60] = 0xFF  # the first two columns of a row: code 15
    return "wdb.pd", pd


def cut_groups(d):
    s = open(os.path.join(d, "wdb.s"), "rb").read()
    lines = s.split(b"\n")
    groups = int(lines[2])  # "SIGNALS 10", the counters, the group list
    return "wdb.s", b"\n".join(lines[:3 + groups]) + b"\n"


def channel_id(new):
    def mutate(d):
        t = open(os.path.join(d, "wdb.tp"), "rb").read().split(b"\n")
        # The first channel list: after the name, period, slot count,
        # period variable, multiplier and list count come its tag, length
        # and ids (A, then B).
        at = t.index(b"P") + 8
        assert t[at - 2:at + 1] == [b"0", b"2", b"1"], t[at - 6:at + 3]
        t[at + 1] = new
        return "wdb.tp", b"\n".join(t)
    return mutate


def damage_fixtures(wdbbuild, conv, tmp):
    """Damage the structure shows is refused; damage that leaves a valid
    structure (another existing signal named by a channel) converts."""
    build(wdbbuild, TREE, tmp, "tree", plain=True)
    r = run(conv, ["-wdb", "tree", "-out", "treeref"], tmp)
    check(r.returncode == 0, "the tree fixture converts")
    whole = open(os.path.join(tmp, "treeref.vec")).read()
    check_text = "Error 63: Unable to read the WDB database:\n          consistency check of database tdmg: " \
                 "corrupt data detected"
    cases = [
        ("wdb.h pattern root names a page inside the tree", mutate_root, 255, check_text),
        ("wdb.pk an inner entry's row sum overwritten", mutate_sum, 255, check_text),
        ("wdb.pk two rows naming one row page", mutate_row_ref, 255, check_text),
        ("wdb.pk a row count whose sum passes 32 bits", mutate_leaf_count, 255, check_text),
        ("wdb.pd state code 15", mutate_state, 255, "Error 63: Unable to read the WDB database:"),
        ("wdb.s cut before the group records", cut_groups, 1, "Database tdmg is not readable.\n          "),
        ("wdb.tp channel naming no signal", channel_id(b"77"), 255, check_text),
    ]
    for what, mutate, status, text in cases:
        d = os.path.join(tmp, "tdmg")
        shutil.rmtree(d, ignore_errors=True)
        shutil.copytree(os.path.join(tmp, "tree"), d)
        name, data = mutate(d)
        open(os.path.join(d, name), "wb").write(bytes(data))
        if os.path.exists(os.path.join(tmp, "tdmg.vec")):
            os.remove(os.path.join(tmp, "tdmg.vec"))
        r = run(conv, ["-wdb", "tdmg"], tmp)
        check(clean(r) and r.returncode == status and text in r.stderr
              and not os.path.exists(os.path.join(tmp, "tdmg.vec")) and not leftovers(tmp),
              "%s: refused (%d)" % (what, r.returncode))
    # A channel that names another signal of the database is a valid
    # structure: it converts (the files carry no checksum).
    d = os.path.join(tmp, "tdmg")
    shutil.rmtree(d, ignore_errors=True)
    shutil.copytree(os.path.join(tmp, "tree"), d)
    name, data = channel_id(b"3")(d)
    open(os.path.join(d, name), "wb").write(bytes(data))
    r = run(conv, ["-wdb", "tdmg"], tmp)
    check(r.returncode == 0 and open(os.path.join(tmp, "tdmg.vec")).read() != whole,
          "wdb.tp channel naming another signal: converts unseen")
    shutil.rmtree(d, ignore_errors=True)


def main():
    wdbbuild, conv = sys.argv[1], sys.argv[2]
    iterations = int(sys.argv[3]) if len(sys.argv) > 3 else 80
    big = dict(oracle.HEADER, rows=[{"plate": "P", "repeat": 400}])
    global VIEWS
    with tempfile.TemporaryDirectory() as tmp:
        build(wdbbuild, oracle.SCAN, tmp)
        build(wdbbuild, big, tmp, "big")
        VIEWS = os.path.join(tmp, "views")
        os.mkdir(VIEWS)
        os.chmod(VIEWS, 0o1777)

        # Command line.
        with open(os.path.join(tmp, "report"), "w") as f:
            f.write("old text\n")
        r = run(conv, ["-wdb", "db", "-h"], tmp)
        check(r.returncode == 0 and r.stderr == oracle.BANNER + HELP, "-h prints the help, status 0")
        check(open(os.path.join(tmp, "report")).read() == "old text\n", "-h leaves an existing report alone")
        r = run(conv, ["-x"], tmp)
        check(r.returncode == 1 and r.stderr == oracle.BANNER + "Unknown option -x\n" + HELP, "unknown option: 1")
        check(open(os.path.join(tmp, "report")).read() == "old text\n", "an unknown option leaves the report alone")
        r = run(conv, ["-out", "x"], tmp)
        check(r.returncode == 1 and r.stderr.endswith(HELP), "no database: help, 1")
        r = run(conv, ["-wdb"], tmp)
        check(r.returncode == 1 and r.stderr.endswith(HELP), "-wdb as the last argument: help, 1")
        r = run(conv, ["-wdb", "nope"], tmp)
        check(r.returncode == 1 and r.stderr.endswith("Database nope does not exist.\n"), "missing database: 1")

        # A full temporary folder (a small tmpfs: root only): the store's
        # private copy cannot be written, and the message says so.
        full = os.path.join(tmp, "full")
        os.mkdir(full)
        if os.geteuid() == 0 and subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full],
                                                capture_output=True).returncode == 0:
            try:
                fd = os.open(os.path.join(full, "filler"), os.O_WRONLY | os.O_CREAT)
                try:
                    while os.write(fd, b"f" * 4096) > 0:
                        pass
                except OSError:
                    pass
                os.close(fd)
                VIEWS = full
                r = run(conv, ["-wdb", "db"], tmp)
                VIEWS = os.path.join(tmp, "views")
                check(r.returncode == 1 and "Database db: the temporary copy could not be written: " in r.stderr
                      and "No space left on device" in r.stderr and "not readable" not in r.stderr,
                      "full temporary folder: the copy is named, 1")
                check(not any(os.path.exists(os.path.join(tmp, "db" + e)) for e in (".vec", ".tim", ".scn")),
                      "full temporary folder: no output")
            finally:
                subprocess.run(["umount", full])
        else:
            print("full temporary folder: skipped (a tmpfs cannot be mounted here)")
        r = run(conv, ["-wdb", "-db", "-wdb", "db", "-out", "-o"], tmp)
        check(r.returncode == 0 and os.path.exists(os.path.join(tmp, "-o.vec")),
              "later -wdb replaces earlier; -out value taken verbatim")

        # A damaged header or row file: a message and a failure status, no output.
        # A pattern root in wdb.h past the key file would read as no pattern.
        for name, mutate in [("wdb.h", lambda b: b[:5]), ("wdb.h", lambda b: b[:8] + b"\x01" + b[9:]),
                             ("wdb.pd", lambda b: b"\xff" * len(b)),
                             ("wdb.pd", lambda b: b[: len(b) // 2]), ("wdb.pk", lambda b: b[:3])]:
            d = os.path.join(tmp, "bad")
            shutil.rmtree(d, ignore_errors=True)
            shutil.copytree(os.path.join(tmp, "db"), d)
            p = os.path.join(d, name)
            data = open(p, "rb").read()
            open(p, "wb").write(mutate(data))
            for n in ("bad.vec", "bad.scn"):
                if os.path.exists(os.path.join(tmp, n)):
                    os.remove(os.path.join(tmp, n))
            r = run(conv, ["-wdb", "bad"], tmp)
            ok = clean(r) and (
                (r.returncode == 1 and "Database bad is not readable.\n          " in r.stderr)
                or (r.returncode == 255 and "Error 63: Unable to read the WDB database:" in r.stderr))
            check(ok and not os.path.exists(os.path.join(tmp, "bad.vec")) and not leftovers(tmp),
                  "damaged %s (%d bytes left): failure, no .vec" % (name, len(mutate(data))))

        damage_fixtures(wdbbuild, conv, tmp)

        # The row file missing: the open succeeds, the first row inquiry fails.
        d = os.path.join(tmp, "bad")
        shutil.rmtree(d, ignore_errors=True)
        shutil.copytree(os.path.join(tmp, "db"), d)
        os.remove(os.path.join(d, "wdb.pd"))
        r = run(conv, ["-wdb", "bad"], tmp)
        # (the check of the key trees before converting finds the rows gone)
        check(r.returncode == 255 and "Error 63: Unable to read the WDB database:\n          consistency check of "
              "database bad: corrupt data detected" in r.stderr
              and "consistency check" in open(os.path.join(tmp, "report")).read()
              and not os.path.exists(os.path.join(tmp, "bad.vec")) and not leftovers(tmp),
              "row file missing: Error 63 in report and on stderr, 255")

        # A full disk: the report over a size limit, the vector file over a size limit.
        rep = os.path.join(tmp, "report")
        r = run(conv, ["-wdb", "db"], tmp, shell_prefix="trap '' XFSZ; ulimit -f 0;")
        check(r.returncode == 255 and "Error 64: Unable to write output file:\n          report" in r.stderr,
              "report on a full disk: Error 64, 255")
        # A link planted under the report's name is replaced, never written through.
        victim = os.path.join(tmp, "db", "wdb.s")
        before = open(victim, "rb").read()
        os.remove(rep)
        os.symlink(victim, rep)
        r = run(conv, ["-wdb", "db"], tmp)
        check(r.returncode == 0 and open(victim, "rb").read() == before and not os.path.islink(rep)
              and os.path.getsize(rep) > 0, "a planted report link is replaced, its target kept")
        os.remove(rep)
        r = run(conv, ["-wdb", "big"], tmp, shell_prefix="trap '' XFSZ; ulimit -f 8;")
        check(r.returncode == 255 and "Error 64: Unable to write output file:\n          big.vec" in r.stderr
              and not os.path.exists(os.path.join(tmp, "big.vec")) and not leftovers(tmp),
              "vector file over the size limit: Error 64, 255, no file")
        r = run(conv, ["-wdb", "big"], tmp)
        check(r.returncode == 0 and os.path.getsize(os.path.join(tmp, "big.vec")) > 8 * 1024,
              "the same run without the limit succeeds")

        # A read-only copy converts (the database directory is never written).
        # As root, the converter runs as "nobody" on a copy owned by root.
        work = os.path.join(tmp, "rowork")
        os.mkdir(work)
        os.chmod(tmp, 0o755)
        os.chmod(work, 0o777)
        ro = os.path.join(work, "ro")
        shutil.copytree(os.path.join(tmp, "db"), ro)
        for n in os.listdir(ro):
            os.chmod(os.path.join(ro, n), stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        os.chmod(ro, 0o555)
        wrap = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.geteuid() == 0 else []
        r = run(conv, ["-wdb", "ro"], work, wrap=wrap)
        os.chmod(ro, 0o755)
        got = open(os.path.join(work, "ro.vec")).read() if os.path.exists(os.path.join(work, "ro.vec")) else None
        r2 = run(conv, ["-wdb", "db", "-out", "rw"], tmp)
        check(r.returncode == 0 and r2.returncode == 0 and got == open(os.path.join(tmp, "rw.vec")).read()
              and not leftovers(work), "read-only copy converts, same .vec")

        # A working directory where "report" cannot be created.
        nowrite = os.path.join(tmp, "nowrite")
        os.mkdir(nowrite, 0o555)
        r = run(conv, ["-wdb", os.path.join(tmp, "db")], nowrite, wrap=wrap)
        os.chmod(nowrite, 0o755)
        check(r.returncode == 255 and r.stderr.startswith(
            "\nError 60: Unable to open report file:\n          report\n") and "Tarnlink" in r.stderr,
            "report cannot be created: Error 60, 255")

        # A database file that is a device or a FIFO is refused at once, and
        # nothing is copied from it.
        for what, make in [("/dev/zero", lambda p: os.symlink("/dev/zero", p)), ("a FIFO", os.mkfifo)]:
            d = os.path.join(tmp, "dev")
            shutil.rmtree(d, ignore_errors=True)
            shutil.copytree(os.path.join(tmp, "db"), d)
            os.remove(os.path.join(d, "wdb.pd"))
            make(os.path.join(d, "wdb.pd"))
            r = run(conv, ["-wdb", "dev"], tmp, timeout=20)
            check(r.returncode == 1 and "wdb.pd: is not a regular file" in r.stderr and not leftovers(tmp)
                  and not os.path.exists(os.path.join(tmp, "dev.vec")), "wdb.pd is %s: refused, 1" % what)
            shutil.rmtree(d, ignore_errors=True)

        # SIGTERM or SIGINT at seeded moments of a run: no temporary file and
        # no working copy stays, and no partial .vec stands.
        rnd = random.Random(19102)
        stray = []
        run(conv, ["-wdb", "big", "-out", "bigref"], tmp)
        whole = open(os.path.join(tmp, "bigref.vec"), "rb").read()
        for k in range(6):
            sig = (signal.SIGTERM, signal.SIGINT)[k % 2]
            for n in ("big.vec",):
                if os.path.exists(os.path.join(tmp, n)):
                    os.remove(os.path.join(tmp, n))
            p = subprocess.Popen([conv, "-wdb", "big"], cwd=tmp, env=dict(os.environ, HOME=tmp, TMPDIR=VIEWS),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rnd.uniform(0.0, 0.08))
            p.send_signal(sig)
            rc = p.wait(timeout=60)
            vec = os.path.join(tmp, "big.vec")
            # A signal after the rename finds the .vec complete.
            if leftovers(tmp) or (rc != 0 and os.path.exists(vec) and open(vec, "rb").read() != whole):
                stray.append("%d: status %d, left %s" % (k, rc, leftovers(tmp)))
        check(not stray, "signals at seeded moments leave no temporary files: %s" % stray)

        # SIGKILL at seeded moments: the next run removes what the killed one
        # left (its working copy and a temporary .vec).
        for k in range(4):
            p = subprocess.Popen([conv, "-wdb", "big"], cwd=tmp, env=dict(os.environ, HOME=tmp, TMPDIR=VIEWS),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rnd.uniform(0.0, 0.08))
            p.kill()
            p.wait(timeout=60)
        open(os.path.join(tmp, "big.vec.tmp999999999"), "w").write("a run long gone\n")
        r = run(conv, ["-wdb", "big"], tmp)
        check(r.returncode == 0 and not leftovers(tmp), "the next run removes what killed runs left: %s"
              % leftovers(tmp))

        # Fuzz: seeded mutations of every file of a valid database.
        rnd = random.Random(19101)
        src = os.path.join(tmp, "db")
        files = sorted(os.listdir(src))
        bad = []
        for i in range(iterations):
            d = os.path.join(tmp, "fz")
            shutil.rmtree(d, ignore_errors=True)
            shutil.copytree(src, d)
            name = rnd.choice(files)
            p = os.path.join(d, name)
            data = bytearray(open(p, "rb").read())
            kind = rnd.randrange(4)
            if kind == 0 and data:
                data = data[: rnd.randrange(len(data))]
            elif kind == 1:
                for _ in range(rnd.randint(1, 8)):
                    if data:
                        data[rnd.randrange(len(data))] = rnd.randrange(256)
            elif kind == 2 and data:
                at = rnd.randrange(len(data))
                data[at:at + 4] = b"\xff\xff\xff\x7f"
            else:
                data += bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 64)))
            open(p, "wb").write(bytes(data))
            for n in ("fz.vec", "fz.scn"):
                if os.path.exists(os.path.join(tmp, n)):
                    os.remove(os.path.join(tmp, n))
            before = snapshot(d)
            try:
                r = run(conv, ["-wdb", "fz"], tmp, timeout=60)
            except subprocess.TimeoutExpired:
                bad.append("%d %s kind %d: timeout" % (i, name, kind))
                continue
            if snapshot(d) != before:
                bad.append("%d %s kind %d: the read-only run changed the database" % (i, name, kind))
            vec = os.path.join(tmp, "fz.vec")
            if not clean(r) or r.returncode not in (0, 1, 255) or (r.returncode != 0 and os.path.exists(vec)):
                bad.append("%d %s kind %d: status %d %s" % (i, name, kind, r.returncode, r.stderr[-400:]))
        check(not bad, "fuzz: %d mutated databases end cleanly" % iterations)
        for b in bad:
            print("  " + b)

        # Truncation of any store file at seeded points: the run is refused or
        # gives exactly the output of the whole database, never other data.
        run(conv, ["-wdb", "db", "-out", "whole"], tmp)
        whole = [open(os.path.join(tmp, "whole." + e), "rb").read() for e in ("vec", "scn")]
        rnd = random.Random(19103)
        cut_bad = []
        for name in files:
            size = os.path.getsize(os.path.join(src, name))
            for at in sorted(set(rnd.randrange(size) for _ in range(3))) if size else []:
                d = os.path.join(tmp, "cut")
                shutil.rmtree(d, ignore_errors=True)
                shutil.copytree(src, d)
                os.truncate(os.path.join(d, name), at)
                for e in ("vec", "scn"):
                    if os.path.exists(os.path.join(tmp, "cut." + e)):
                        os.remove(os.path.join(tmp, "cut." + e))
                r = run(conv, ["-wdb", "cut"], tmp, timeout=60)
                got = [open(os.path.join(tmp, "cut." + e), "rb").read() if os.path.exists(os.path.join(tmp, "cut." + e))
                       else None for e in ("vec", "scn")]
                if not clean(r) or (r.returncode == 0 and got != whole) or (r.returncode != 0 and got[0] is not None):
                    cut_bad.append("%s cut at %d: status %d" % (name, at, r.returncode))
        check(not cut_bad, "truncated store files: refused or the whole output %s" % cut_bad)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
