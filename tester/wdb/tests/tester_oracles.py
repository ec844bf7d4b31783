#!/usr/bin/env python3
"""Oracles for the tester registers, messages and message index.

Drives wdbdrive and checks what it stored against independent Python: a
reader of wdbate.r, readers of wdb.m and wdb.mt, a
model of random message inserts and clears, and the message index (keys,
lists and row chains) and object-key derivation over random messages.

usage: tester_oracles.py WDBDRIVE [SEED]
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

DRIVE = sys.argv[1]
SEED = int(sys.argv[2]) if len(sys.argv) > 2 else 20127
MASK = 0x7D  # properties, signals, time plates, patterns, tester, messages
failures = 0
checks = 0


def run(script):
    out = subprocess.run([DRIVE], input="\n".join(script) + "\n", capture_output=True, text=True, check=True)
    check("runtime error" not in out.stderr and "Sanitizer" not in out.stderr, "sanitizer report: " + out.stderr[:400])
    return out.stdout.splitlines()


def check(cond, what):
    global failures, checks
    checks += 1
    if not cond:
        failures += 1
        print("FAIL:", what)


# ---------------------------------------------------------------- wdbate.r

def read_registers(path):
    """Records of wdbate.r in file order: (offset, id, name, aux, type, values)."""
    data = open(path, "rb").read()
    p, out = 0, []
    while p < len(data):
        start = p
        rid, n = struct.unpack(">ii", data[p:p + 8]); p += 8
        name = data[p:p + n]; p += n
        assert name[-1] == 0
        aux, count, typ = struct.unpack(">iii", data[p:p + 12]); p += 12
        if typ == 0:
            vals = list(data[p:p + count]); p += count
        else:
            vals = list(struct.unpack(">%di" % count, data[p:p + 4 * count])); p += 4 * count
        out.append((start, rid, name[:-1].decode(), aux, typ, vals))
    return out


def registers_round_trip(d):
    rnd = random.Random(SEED)
    script = ["open %s 1 %d" % (d, MASK)]
    model = []  # (name, type, values, deleted)
    expect_ids = []
    for i in range(60):
        name = rnd.choice(["R", "S", "T", "reg_%d" % rnd.randrange(5)])
        typ = rnd.randrange(3)
        count = rnd.randrange(0, 12)
        vals = [rnd.randrange(256) if typ == 0 else rnd.randrange(-1, 1000) for _ in range(count)]
        # Records of one name keep one count and type, as the tester-link tool writes them.
        for m in model:
            if m[0] == name:
                typ, count = m[1], len(m[2])
                vals = [rnd.randrange(256) if typ == 0 else rnd.randrange(-1, 1000) for _ in range(count)]
                break
        script.append("regputs 0 %s %d %s" % (name, typ, ",".join(map(str, vals)) or "-"))
        model.append([name, typ, vals, False])
    out = run(script + ["regdump 0", "close 0"])
    ids = [int(l.split()[1]) for l in out if l.startswith("= ")][1:61]
    # deletes and replaces on a second open
    rnd2 = random.Random(SEED + 1)
    script = ["open %s 1 %d" % (d, MASK)]
    for k in rnd2.sample(range(60), 15):
        script.append("regdel 0 %d" % ids[k])
        model[k][3] = True
    for k in rnd2.sample(range(60), 15):
        name, typ, vals, _ = model[k]
        new = [rnd2.randrange(256) if typ == 0 else rnd2.randrange(-1, 1000) for _ in vals]
        script.append("regrep 0 %d %s %d %s" % (ids[k], name, typ, ",".join(map(str, new)) or "-"))
        model[k][2] = new
    script += ["close 0", "open %s 0 %d" % (d, MASK), "regdump 0"]
    for name in sorted({m[0] for m in model}):
        script.append("reglen 0 %s" % name)
    out = run(script)
    recs = read_registers(os.path.join(d, "wdbate.r"))
    check(len(recs) == 60, "60 records in wdbate.r, got %d" % len(recs))
    for k, (off, rid, name, aux, typ, vals) in enumerate(recs):
        m = model[k]
        check(off == ids[k], "record %d at offset %d" % (k, ids[k]))
        check(rid == (-2 if m[3] else off), "record %d id %d" % (k, rid))
        check((name, typ, vals, aux) == (m[0], m[1], m[2], -1), "record %d contents" % k)
    dump = [l for l in out if l.startswith("reg ")]
    check(len(dump) == 60, "driver reads 60 records")
    for l, (off, rid, name, aux, typ, vals) in zip(dump, recs):
        f = l.split()
        got = [int(x) for x in f[5].split(",")] if f[5] != "-" else []
        check((int(f[1]), f[2], int(f[3]), int(f[4]), got) == (rid, name, aux, typ, vals), "driver record " + l)
    lens = [int(l.split()[1]) for l in out if l.startswith("= ")][-len({m[0] for m in model}):]
    for name, n in zip(sorted({m[0] for m in model}), lens):
        check(n == sum(1 for m in model if m[0] == name and not m[3]), "live records of %s" % name)


# ---------------------------------------------------------------- wdb.m / wdb.mt

def time_text(t):
    return str(t)


def read_messages(path):
    """(stamp, [(kind, code, [(pkind, value)])]) from wdb.m."""
    text = open(path).read()
    lines = text.split("\n")
    head = lines[0].split(" ")
    assert head[0] == "MESSAGES" and head[1] == "2" and len(head) == 9 and head[8] == "", head
    msgs = []
    for line in lines[1:]:
        if not line:
            continue
        assert line.endswith(" ")
        p = 0
        def tok():
            nonlocal p
            q = line.index(" ", p)
            t = line[p:q]
            p = q + 1
            return t
        kind, code, n = int(tok()), int(tok()), int(tok())
        params = []
        for _ in range(n):
            k = int(tok())
            if k in (6, 9):
                assert line[p] == '"'
                q = line.index('"', p + 1)
                params.append((k, line[p + 1:q]))
                p = q + 2
            elif 0 <= k <= 16:
                params.append((k, int(tok())))
            else:
                params.append((k, None))
        assert p == len(line)
        msgs.append((kind, code, params))
    return head[2:8], msgs


def read_texts(path):
    lines = open(path).read().split("\n")
    assert lines[0] == "MESSAGETEXT 2"
    recs, i = [], 1
    while i < len(lines) and lines[i]:
        nums = [int(x) for x in lines[i].split(" ")]
        kind, code, n = nums[:3]
        kinds, low, high = nums[3:3 + n], nums[3 + n], nums[4 + n]
        texts = []
        for j in range(5):
            l = lines[i + 1 + j]
            assert l[0] == '"' and l[-1] == '"'
            texts.append(l[1:-1] or None)
        recs.append((kind, code, kinds, low, high, texts))
        i += 6
    return recs


WORDS = ["a", "x_y", "long_text_here", "Q"]


def random_params(rnd, n):
    ps = []
    for _ in range(n):
        k = rnd.randrange(17)
        if k in (6, 9):
            ps.append((k, rnd.choice(WORDS)))
        elif k == 11:
            ps.append((k, rnd.choice([0, 7, 1500000, 10 ** 12 + 3, 999999999999999])))
        else:
            ps.append((k, rnd.randrange(-1, 40)))
    return ps


def param_script(ps):
    return ["mparam 0 %d %s" % (k, v) for k, v in ps]


def model_line(kind, code, ps):
    return (kind, code, [(k, v.replace("_", " ") if isinstance(v, str) else v) for k, v in ps])


def messages_random(d):
    rnd = random.Random(SEED + 2)
    model, texts = [], []
    script = ["open %s 1 %d" % (d, MASK)]
    for step in range(400):
        r = rnd.random() if step < 300 else 0.0  # the last steps fill the file for the index
        if r < 0.8:
            kind, code = rnd.randrange(4), rnd.randrange(6)
            ps = random_params(rnd, rnd.randrange(0, 8))
            script += param_script(ps) + ["minsert2 0 %d %d" % (kind, code)]
            model.append(model_line(kind, code, ps))
        elif r < 0.9:
            kind, code = rnd.randrange(4), rnd.randrange(6)
            ks = [rnd.randrange(17) for _ in range(rnd.randrange(0, 5))]
            t = [rnd.choice(WORDS + ["-"]) for _ in range(5)]
            script.append("mtext 0 %d %d %s %s" % (kind, code, ",".join(map(str, ks)) or "-", " ".join(t)))
            texts.append((kind, code, ks, 0, 2147483647, [None if x == "-" else x.replace("_", " ") for x in t]))
        elif r < 0.985:
            kind, code = rnd.randrange(4), rnd.choice([-1, 0, 1, 2])
            script.append("mclear 0 %d %d" % (kind, code))
            model = [m for m in model if not (m[0] == kind and (code == -1 or m[1] == code))]
            texts = [t for t in texts if t[0] != kind]
        else:
            script.append("mclear 0 -1 -1")
            model, texts = [], []
        if rnd.random() < 0.05:
            script += ["close 0", "open %s 1 %d" % (d, MASK)]
    script += ["mlist 0 -1", "close 0"]
    out = run(script)
    check(all(not l.startswith("= -2") for l in out), "no failed operation in the random message run")
    _, msgs = read_messages(os.path.join(d, "wdb.m"))
    print("messages in the model:", len(model), "text records:", len(texts))
    check(msgs == model, "wdb.m holds the model's %d messages (got %d)" % (len(model), len(msgs)))
    check(read_texts(os.path.join(d, "wdb.mt")) == texts, "wdb.mt holds the model's text records")
    listed = [l for l in out if l.startswith("msg ")]
    check(len(listed) == len(model), "driver lists every message")
    # Reopen read-only: working copies; the files stay as they are.
    before = open(os.path.join(d, "wdb.m")).read()
    run(["open %s 0 %d" % (d, MASK), "mparam 0 10 5", "minsert2 0 1 1", "close 0"])
    check(open(os.path.join(d, "wdb.m")).read() == before, "a read-only database leaves wdb.m alone")
    return model


# ---------------------------------------------------------------- index

def key_less(x, y):
    return key_tuple(x) < key_tuple(y)


def key_tuple(k):
    t, a, b = k
    if t == 0:
        return (0, 0, 0)
    if 1 <= t <= 3:
        return (t, a, 0)
    return (t, a, b)


LIST_OF = {3: 0, 2: 1, 0: 2, 1: 3}


def index_model(msgs, first_only):
    idx = {}
    def entry(k):
        return idx.setdefault(key_tuple(k), (k, [[], [], [], []]))
    entry((5, -1, -1))
    for n, (kind, code, ps) in enumerate(msgs):
        keys = []
        sub, row = -2, -1
        for k, v in ps:
            if k == 2: sub = v
            if k == 8: row = v
            if k in (2, 8) and sub != -2 and row != -1:
                keys.append((5, sub, row)); sub, row = -2, -1
        if sub != -2 or row != -1:
            keys.append((5, sub, row))
        tp, ch = -2, -1
        for k, v in ps:
            if k == 1: tp = v
            if k == 7: ch = v
            if k in (1, 7) and tp != -2 and ch != -1:
                keys.append((4, tp, ch)); tp, ch = -2, -1
        if tp != -2:
            keys.append((4, tp, ch))
        keys += [(3, v, -1) for k, v in ps if k == 0]
        keys += [(2, v, -1) for k, v in ps if k == 5]
        keys += [(1, v, -1) for k, v in ps if k == 4]
        if not keys:
            keys = [(0, -1, -1)]
        if first_only:
            keys = keys[:1]
        for k in keys:
            e = entry(k)
            if kind in LIST_OF:
                e[1][LIST_OF[kind]].append(n)
    return idx


def index_oracle(d, msgs):
    rnd = random.Random(SEED + 3)
    for first_only in (0, 1):
        idx = index_model(msgs, first_only)
        probes = list(idx.keys())
        rnd.shuffle(probes)
        probes = probes[:25] + [(3, 999, 0), (0, 5, 5)]
        script = ["open %s 1 %d" % (d, MASK)]
        expect = []
        for pk in probes:
            for kind in (-1, rnd.randrange(4)):
                script.append("mindex 0 %d %d %d %d %d" % (first_only, pk[0], pk[1], pk[2], kind))
                e = idx.get(key_tuple(pk))
                if not e:
                    expect.append([])
                elif kind == -1:
                    expect.append([n for l in e[1] for n in l])
                else:
                    expect.append(list(e[1][LIST_OF[kind]]))
        out = run(script + ["close 0"])
        groups, cur = [], []
        for l in out:
            if l.startswith("msg "):
                cur.append(l)
            elif l == "end":
                groups.append(cur); cur = []
        lines = {}
        for n, (kind, code, ps) in enumerate(msgs):
            lines[n] = (kind, code, len(ps))
        for pk, g, e in zip([p for p in probes for _ in (0, 1)], groups, expect):
            got = [tuple(int(x) for x in l.split()[1:4]) for l in g]
            check(got == [lines[n] for n in e], "index key %s first_only %d: %s vs %s" % (pk, first_only, got, e))
    # row chains of the main pattern and subroutine -2 "not given" aside
    idx = index_model(msgs, 0)
    for kind in (-1, 0, 1, 2, 3):
        rows = sorted(k[2] for k, e in idx.values() if k[0] == 5 and k[1] == -1 and k[2] >= 0 and
                      any(e[i] for i in range(4) if kind == -1 or i == LIST_OF[kind]))
        out = run(["open %s 1 %d" % (d, MASK), "mrows 0 -1 %d" % kind, "close 0"])
        got = [int(l.split()[1]) for l in out if l.startswith("row ")]
        check(got == rows, "row chain of main, kind %d: %s vs %s" % (kind, got, rows))


# ---------------------------------------------------------------- object keys

def derive(ps, highest_only, highest):
    U = -31
    nodes = [[0, -1, -1, -1, None]]
    def new(kind):
        n = [kind, U if kind == 6 else -1, -1, -1, None]
        nodes.append(n)
        return n
    def as_kind(kind):
        t = nodes[-1]
        if t[0] == 0:
            t[:] = [kind, U if kind == 6 else -1, -1, -1, None]
            return t
        return t if t[0] == kind else new(kind)
    def store(kind, word, v):
        n = as_kind(kind)
        unset = U if (kind == 6 and word == 1) else -1
        if n[word] != unset:
            n = new(kind)
        n[word] = v
    def single(kind, a, b):
        n = as_kind(kind) if nodes[-1][0] == 0 else new(kind)
        n[1], n[2] = a, b
    for k, v in ps:
        if k == 0 and highest >= 4: store(4, 1, v)
        elif k == 12 and highest >= 4: store(4, 2, v)
        elif k == 1 and highest >= 5: store(5, 1, v)
        elif k == 7 and highest >= 5: store(5, 2, v)
        elif k == 2 and highest >= 6: store(6, 1, v)
        elif k == 8 and highest >= 6: store(6, 2, v)
        elif k == 3 and highest >= 6: store(6, 3, v)
        elif k == 4 and highest >= 2: single(2, v, -1)
        elif k == 5 and highest >= 3: single(3, v, -1)
        elif k == 11 and highest >= 1: single(1, v // 10 ** 9, v % 10 ** 9)

    def c8(i):
        times, sig, pl, stop = [], [], [], len(nodes)
        for j in range(i, len(nodes)):
            n = nodes[j]
            if (n[0] == 4 and sig) or (n[0] == 5 and pl):
                stop = j; break
            if n[0] == 1: times.append((n[1], n[2]))
            elif n[0] == 4: sig.append(n)
            elif n[0] == 5: pl.append(n)
            else: return False
        if not (times and sig and pl):
            return False
        t0 = times[0]; t1 = times[1] if len(times) in (2,) or len(times) > 3 else t0
        rec = [pl[0][1], sig[0][1], sig[0][2], t0[0], t0[1], t1[0], t1[1]] + [0] * 7
        del nodes[i + 1:stop]
        nodes[i][:] = [8, -1, -1, -1, rec]
        return True

    def c9(i):
        times, sig, locs, pls, stop = [], [], [], [], len(nodes)
        for j in range(i, len(nodes)):
            n = nodes[j]
            if (n[0] == 4 and sig) or (n[0] == 6 and len(locs) == 2) or (n[0] == 5 and len(pls) == 2):
                stop = j; break
            if n[0] == 1: times.append((n[1], n[2]))
            elif n[0] == 4: sig.append(n)
            elif n[0] == 5: pls.append(n[1])
            elif n[0] == 6: locs.append([n[1], n[2], n[3]])
            else: return False
        if len(times) < 2 or len(locs) < 2 or not sig:
            return False
        if locs[0][0] != locs[1][0]:
            if locs[0][0] == U: locs[0][0] = locs[1][0]
            elif locs[1][0] == U: locs[1][0] = locs[0][0]
        else:
            locs[1][0] = locs[0][0]
        pls += [-1, -1]
        rec = [sig[0][1], sig[0][2]] + locs[0] + [pls[0], times[0][0], times[0][1]] + locs[1] + \
              [pls[1], times[1][0], times[1][1]]
        del nodes[i + 1:stop]
        nodes[i][:] = [9, -1, -1, -1, rec]
        return True

    def c7(i):
        if i + 1 >= len(nodes): return False
        a, b = nodes[i], nodes[i + 1]
        if a[0] == 4 and b[0] == 5: s, t = a, b
        elif a[0] == 5 and b[0] == 4: s, t = b, a
        else: return False
        rec = [t[1], s[1], s[2]] + [0] * 11
        del nodes[i + 1]
        a[:] = [7, -1, -1, -1, rec]
        return True

    if highest >= 7:
        i = 0
        while i < len(nodes):
            k = nodes[i][0]
            if k == 1:
                if not (highest >= 9 and c9(i)):
                    highest >= 8 and c8(i)
            elif k in (4, 5):
                if not (highest >= 9 and c9(i)) and not (highest >= 8 and c8(i)):
                    c7(i)
            elif k == 6 and highest >= 9:
                c9(i)
            i += 1
    if highest_only:
        best = nodes[0]
        for n in nodes:
            if n[0] > best[0]: best = n
        nodes[:] = [best]
    for n in nodes:
        if n[0] == 6 and n[1] == U: n[1] = -1
        if n[0] == 9 and n[4][2] == U:
            n[4][2] = -1; n[4][8] = n[4][2]
    return [("key %d " % n[0]) + (" ".join(map(str, n[4])) if n[0] >= 7 else "%d %d %d" % (n[1], n[2], n[3]))
            for n in nodes]


def objkey_oracle(d):
    rnd = random.Random(SEED + 4)
    kinds = [0, 12, 1, 7, 2, 8, 3, 4, 5, 11, 10]
    msgs = []
    for _ in range(150):
        ps = []
        for _ in range(rnd.randrange(1, 9)):
            k = rnd.choice(kinds)
            v = rnd.choice([10 ** 9 + 5, 42, 7]) if k == 11 else rnd.randrange(-1, 6)
            ps.append((k, v))
        msgs.append(ps)
    script = ["open %s 1 %d" % (d, MASK), "mclear 0 -1 -1"]
    for ps in msgs:
        script += ["mparam 0 %d %s" % (k, v) for k, v in ps] + ["minsert2 0 0 0"]
    cases = []
    for n in range(len(msgs)):
        for only in (0, 1):
            highest = rnd.randrange(1, 10)
            script.append("objkey 0 %d %d %d" % (n, only, highest))
            cases.append((n, only, highest))
    out = run(script + ["close 0"])
    groups, cur = [], []
    for l in out:
        if l.startswith("key "):
            cur.append(l)
        elif l == "end":
            groups.append(cur); cur = []
    groups = groups[-len(cases):]
    bad = 0
    for (n, only, highest), g in zip(cases, groups):
        want = derive(msgs[n], only, highest)
        if g != want:
            bad += 1
            if bad < 4:
                print("objkey", msgs[n], only, highest, "got", g, "want", want)
    check(bad == 0, "object keys of %d cases (%d differ)" % (len(cases), bad))


def register_mismatch(d):
    """A stored register whose count no longer fits: the driver process
    prints the two lines, removes the tester data, closes (saves) the
    database and ends with status 1; later commands are not run."""
    script = ["open %s 1 %d" % (d, MASK), "add 0 A 0 0", "tgnew 0 TG1 0 2", "wsnew 0 1 2 3 4 5",
              "regputs 0 R 1 1,2,3", "regputs 0 S 0 7", "save 0",
              "add 0 B 0 1",  # made after the save: on disk only if the mismatch closes the database
              "regput 0 R 1 1,2,3,4", "add 0 C 0 0"]
    out = subprocess.run([DRIVE], input="\n".join(script) + "\n", capture_output=True, text=True)
    check(out.returncode == 1, "mismatch exit status %d" % out.returncode)
    lines = out.stdout.splitlines()
    check(lines[-2:] == ["***A Sedgeloom Database change resulted in incorrect ATE specific data",
                         "***Ate specific data is now being removed.  Please re-run Tarnlink"],
          "mismatch lines: %s" % lines[-3:])
    check(len([l for l in lines if l.startswith("= ")]) == 8, "commands before the mismatch ran, none after")
    check(read_registers(os.path.join(d, "wdbate.r")) == [], "register file emptied")
    after = run(["open %s 1 %d" % (d, MASK), "dump 0", "atedump 0", "regdump 0", "close 0"])
    names = [l.split()[2] for l in after if l.startswith("rec ")]
    check("A" in names and "B" in names and "C" not in names, "closed with its changes saved: %s" % names)
    check(not any(l.startswith(("tg ", "ws ", "reg ")) for l in after), "tester data removed: %s" % after)


def main():
    root = tempfile.mkdtemp(prefix="tester_oracles")
    try:
        registers_round_trip(os.path.join(root, "regs"))
        d = os.path.join(root, "msgs")
        msgs = messages_random(d)
        index_oracle(d, msgs)
        objkey_oracle(os.path.join(root, "keys"))
        register_mismatch(os.path.join(root, "mismatch"))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d checks failed" % failures)
        sys.exit(1)
    print("tester oracles: %d checks passed" % checks)


if __name__ == "__main__":
    main()
