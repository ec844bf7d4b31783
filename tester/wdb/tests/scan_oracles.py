#!/usr/bin/env python3
"""Independent checks of the scan and label files and of the radix rules.

1. Radix model: random state vectors are rendered (binary, octal, decimal,
   hexadecimal) and random texts are written into columns through the
   driver; an independent Python model must agree.
2. Unrolling: scan rows over chains of registers, free cells and inversion
   markers, of every run type and of more or fewer cycles than the chain
   has cells, are turned into plain rows; a Python model of the unrolling
   rules predicts the scan-in and scan-out column of every produced row.
3. Round trip: a register of 40 cells, 40 named and 5 unnamed scan states
   with values set in random radixes, labels with micro codes; saved,
   reopened and read back through the driver, and wdb.st / wdb.lb read in
   Python (variable-page records, header, name runs, names, run-length
   coded values) must hold exactly what was created.

usage: scan_oracles.py WDBDRIVE
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

DRIVE = sys.argv[1]
rng = random.Random(20119)
MAP = "-01ZX?!*."


def run(lines):
    env = dict(os.environ, QRB_COMPRESSION_OFF="1")
    out = subprocess.run([DRIVE], input="\n".join(lines) + "\n", capture_output=True, text=True, env=env,
                         check=True).stdout.splitlines()
    return out


# ---- radix model ----

def render(codes, radix):
    n = len(codes)
    if radix == 2:
        w = 10 if n == 0 or n >= 32 else len(str(2 ** n - 1))
        if n > 32:
            return "?" * w
        binary, code, value = False, None, 0
        for j, c in enumerate(reversed(codes)):
            binary, code, value = step(binary, code, value, c, j)
        if code is not None:
            return MAP[code] * w
        return str(value).rjust(w)
    b = {0: 1, 1: 3, 3: 4}[radix]
    w = (n + b - 1) // b
    out = []
    s = n - 1
    while len(out) < w and s >= 0:
        binary, code, value = False, None, 0
        for j in range(b):
            if s < 0:
                break
            binary, code, value = step(binary, code, value, codes[s], j)
            s -= 1
        out.append(MAP[code] if code is not None else "0123456789ABCDEF"[value])
    return "".join(reversed(out)).rjust(w)


def step(binary, code, value, c, j):
    if c in (1, 2):
        if c == 2:
            value |= 1 << j
        if code is not None:
            code = 5
        return True, code, value
    if c in (5, 6) or c > 8:
        return binary, code, value
    if binary or (code is not None and code != c):
        return binary, 5, value
    return binary, c, value


def write(text, n, radix):
    """Codes of n columns (0 where unwritten) and the result."""
    cols = [0] * n
    code = lambda ch: MAP.index(ch) if ch in MAP else 6
    if radix == 0:
        if len(text) != n:
            return cols, -2
        for i, ch in enumerate(text):
            c = code(ch)
            if c in (5, 6):
                return cols, -2
            cols[i] = c
        return cols, 0
    if radix == 2:
        t = text.lstrip()
        if t[:1].isdigit():
            k = 0
            while k < len(t) and t[k].isdigit():
                k += 1
            if t[k:].strip():
                return cols, -2
            v = int(t[:k])
            if v >= 2 ** 64 or v >> n:
                return cols, -2
            for i in range(n):
                cols[n - 1 - i] = 2 if (v >> i) & 1 else 1
            return cols, 0
        c = code(t[0] if t else " ")
        if c in (5, 6) or (t and any(code(x) != c for x in t)):
            return cols, -2
        if c != 0:
            cols = [c] * n
        return cols, 0
    b = 3 if radix == 1 else 4
    digits = "01234567" if b == 3 else "0123456789ABCDEFabcdef"
    ti, ci = len(text) - 1, n - 1
    while ti >= 0 and ci >= 0:
        ch = text[ti]
        ti -= 1
        if ch in digits:
            v = int(ch, 16)
            for k in range(b):
                if ci < 0:
                    break
                cols[ci] = 2 if (v >> k) & 1 else 1
                ci -= 1
        else:
            c = code(ch)
            if c in (5, 6):
                return cols, -2
            for k in range(b):
                if ci < 0:
                    break
                cols[ci] = c
                ci -= 1
    return cols, (0 if ci < 0 and ti + 1 <= 1 else -2)


def radix_table():
    lines, want = [], []
    for _ in range(600):
        n = rng.choice([0, 1, 2, 3, 4, 5, 7, 8, 13, 31, 32, 33])
        codes = [rng.choice([1, 2, 1, 2, 3, 4, 0, 7, 8]) if rng.random() < 0.3 else rng.choice([1, 2])
                 for _ in range(n)]
        radix = rng.choice([0, 1, 2, 3])
        lines.append("fmtget -1 %d %s" % (radix, "".join(map(str, codes)) or "-"))
        want.append(("get", render(codes, radix), codes, radix))
    for _ in range(600):
        n = rng.choice([1, 3, 4, 6, 8, 12, 31, 32, 33])
        radix = rng.choice([0, 1, 2, 3])
        if radix == 2:
            text = rng.choice([str(rng.randrange(0, 2 ** min(n + 1, 40))), "X", "Z", "-", " 7 ", "1x", "?"])
        else:
            alphabet = {0: "01XZ?", 1: "0123457XZ8", 3: "0123456789ABCDEFafXZG"}[radix]
            k = rng.randrange(0, n + 2)
            text = "".join(rng.choice(alphabet) for _ in range(k)) or "0"
        lines.append("fmtput -1 %d %d %s" % (n, radix, text))
        want.append(("put", write(text, n, radix), n, radix, text))
    out = run(lines)
    i = 0
    for w in want:
        if w[0] == "get":
            got = out[i][len("text ["):-1]
            assert got == w[1], ("render", w[2], w[3], got, w[1])
            i += 2
        else:
            states = [int(c) for c in out[i].split()[1]] if len(out[i].split()) > 1 else []
            rc = int(out[i + 1].split()[1])
            (cols, wrc), n, radix, text = w[1], w[2], w[3], w[4]
            assert rc == wrc, ("write rc", n, radix, text, rc, wrc)
            if rc == 0:
                assert states == cols, ("write", n, radix, text, states, cols)
            i += 2
    print("radix table: %d cases agree" % len(want))


# ---- files ----

def vpages(path):
    data = open(path, "rb").read()
    assert data[0] == 6 and struct.unpack(">I", data[1:5])[0] == 0xF00FDADA
    pages, at = {}, 21
    while at + 8 <= len(data):
        page, length = struct.unpack(">ii", data[at:at + 8])
        if length <= 0 or at + 8 + length > len(data):
            break
        if page >= 0:
            pages[page] = data[at + 8:at + 8 + length]
        at += 8 + length
    return pages


def decode(data):
    cells, at = [], 0
    while True:
        b = data[at]
        if b == 0:
            assert data[at + 1:at + 3] == b"\xff\xff"
            return cells, data[at + 3:]
        if at + 3 < len(data) and data[at + 1] == 0 and data[at + 2:at + 4] != b"\xff\xff":
            cells += [b] * (1 + data[at + 2] + 256 * data[at + 3])
            at += 4
        else:
            cells.append(b)
            at += 1


def read_st(path):
    pages = vpages(path)
    magic, version, count = struct.unpack(">IiI", pages[0][:12])
    assert magic == 0xAFAF0F0F and version == 1 and pages[0][12] == 0
    runs = struct.unpack(">i", pages[1][:4])[0]
    numbers = []
    for k in range(runs):
        first, n = struct.unpack(">ii", pages[1][4 + 8 * k:12 + 8 * k])
        numbers += range(first, first + n)
    names = pages[2].split(b"\0")[:len(numbers)]
    assert len(names) == count == len(numbers)
    index = {nm.decode(): pg for nm, pg in zip(names, numbers)}
    states = {}
    for pg, data in pages.items():
        if pg < 3:
            continue
        nul = data.index(0)
        name = data[:nul].decode()
        cells, rest = decode(data[nul + 1:])
        props = struct.unpack("<i", rest[:4])[0]
        if name:
            assert index[name] == pg, name
        states[pg] = (name, cells, props)
    return index, states


def read_lb(path):
    text = open(path).read()
    lines = text.split("\n")
    head = lines[0].split()
    assert head[0] == "LABEL" and head[1] == "2"
    at, labels = 1, []

    def counted():
        nonlocal at
        n = int(lines[at])
        at += 1
        if n == 0:
            return None
        s = lines[at]
        assert len(s) == n
        at += 1
        return s

    for _ in range(int(head[2])):
        name = counted()
        sub, typ, rid, num = (int(x) for x in lines[at:at + 4])
        at += 4
        labels.append((name, sub, typ, rid, num, counted()))
    assert lines[at:] == [""], "trailing data"
    return labels


def round_trip():
    tmp = tempfile.mkdtemp()
    db = os.path.join(tmp, "db")
    mask = 0x4 | 0x8 | 0x10 | 0x80 | 0x100
    lines = ["open %s 1 %d" % (db, mask), "sreg 0 R 39 0 3"]
    out = run(lines)
    reg = int(out[1].split()[1])
    model = {}
    lines = ["open %s 1 %d" % (db, mask)]
    for i in range(45):
        name = "S%d" % i if i < 40 else "-"
        lines.append("sstate 0 %s" % name)
    out = run(lines + ["close 0"])
    ids = [int(l.split()[1]) for l in out[1:46]]
    lines = ["open %s 1 %d" % (db, mask)]
    for i, sid in enumerate(ids):
        v = rng.randrange(0, 2 ** 40)
        radix = rng.choice([0, 1, 3])
        text = {0: format(v, "040b"), 1: format(v, "014o"), 3: format(v, "010X")}[radix]
        lines.append("sset 0 %d %d %d %s" % (sid, reg, radix, text))
        model[sid] = v
    lines += ["rins 0 -1 %d 5 1 -1 -1 -1 0 0" % k for k in range(5)]
    labels = [("L%d" % k, -1, k % 2, k, "mc%d" % k if k % 2 else None) for k in range(5)]
    for name, sub, typ, row, mc in labels:
        lines.append("label 0 %d %s %d %d %s" % (sub, name, typ, row, mc or ""))
    lines.append("close 0")
    out = run(lines)
    assert all(l.split()[1] in ("1", "0") or l.startswith("= ") for l in out), out
    # Read back through the store.
    lines = ["open %s 1 %d" % (db, mask)] + ["sget 0 %d %d 3" % (sid, reg) for sid in ids] + ["close 0"]
    out = run(lines)
    texts = [l.split()[1] for l in out if l.startswith("text ")]
    for sid, t in zip(ids, texts):
        assert int(t, 16) == model[sid], (hex(sid), t)
    # Read the files in Python.
    index, states = read_st(os.path.join(db, "wdb.st"))
    assert sorted(index) == sorted("S%d" % i for i in range(40))
    for sid in ids:
        name, cells, props = states[sid & 0xFFFFFF]
        v = model[sid]
        for k in range(40):  # cell k has column k + 1; bit 39 - k of the value
            col = k + 1
            nib = (cells[col >> 1] >> 4) if col & 1 else (cells[col >> 1] & 15)
            assert nib == (2 if (v >> (39 - k)) & 1 else 1), (name, k)
        assert props == -1
    got = read_lb(os.path.join(db, "wdb.lb"))
    assert [(g[0], g[1], g[2], g[4], g[5]) for g in got] == [(n, s, t, r, m) for n, s, t, r, m in labels], got
    print("round trip: 45 states, 5 labels agree")


if __name__ == "__main__":
    radix_table()
    round_trip()


# ---- random edits against a model ----

def random_model(steps=400):
    tmp = tempfile.mkdtemp()
    db = os.path.join(tmp, "db")
    mask = 0x4 | 0x8 | 0x10 | 0x80 | 0x100
    proc = subprocess.Popen([DRIVE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                            env=dict(os.environ, QRB_COMPRESSION_OFF="1"))

    def cmd(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()
        out = []
        while True:
            l = proc.stdout.readline().rstrip("\n")
            out.append(l)
            if l.startswith("= ") or l == "end":
                return out

    assert cmd("open %s 1 %d" % (db, mask))[-1].split()[1] == "0"
    reg = int(cmd("sreg 0 R 11 0 3")[-1].split()[1])
    for k in range(20):
        cmd("rins 0 -1 %d 5 1 -1 -1 -1 0 0" % k)
    states = {}   # id -> [name or None, value]
    labels = []   # [name, row, micro]
    for step in range(steps):
        op = rng.random()
        if op < 0.3 or not states:
            name = "N%d" % rng.randrange(60) if rng.random() < 0.8 else None
            sid = int(cmd("sstate 0 %s" % (name or "-"))[-1].split()[1])
            if name and any(v[0] == name for v in states.values()):
                assert sid == -1
                continue
            assert sid != -1
            states[sid] = [name, None]
        elif op < 0.45:
            sid = rng.choice(list(states))
            assert cmd("sstdel 0 %d" % sid)[-1].split()[1] == "0"
            del states[sid]
        elif op < 0.55:
            sid = rng.choice(list(states))
            name = "N%d" % rng.randrange(60)
            rc = int(cmd("sstren 0 %d %s" % (sid, name))[-1].split()[1])
            taken = any(v[0] == name for v in states.values())
            if states[sid][0] is None or taken:
                assert rc == -2, (states[sid], name)
            else:
                assert rc == 0
                states[sid][0] = name
        elif op < 0.75:
            sid = rng.choice(list(states))
            v = rng.randrange(4096)
            assert cmd("sset 0 %d %d 3 %03X" % (sid, reg, v))[-1].split()[1] == "1"
            states[sid][1] = v
        elif op < 0.88:
            name = "L%d" % rng.randrange(1000)
            row = rng.randrange(20)
            micro = "m%d" % step if rng.random() < 0.5 else ""
            assert cmd("label 0 -1 %s 0 %d %s" % (name, row, micro))[-1].split()[1] == "0"
            labels.append([name, row, micro or "-"])
        elif op < 0.93 and labels:
            k = rng.randrange(len(labels))
            assert cmd("lremove 0 %s" % labels[k][0])[-1].split()[1] == "0"
            del labels[k]
        else:
            assert cmd("close 0")[-1].split()[1] == "0"
            assert cmd("open %s 1 %d" % (db, mask))[-1].split()[1] == "0"
        if step % 25 == 0 or step == steps - 1:
            named = {sid: v[0] for sid, v in states.items() if v[0]}
            got = {int(l.split()[1]): l.split()[2] for l in cmd("slist 0")[:-1]}
            assert got == named, (got, named)
            for sid, (name, v) in states.items():
                text = cmd("sget 0 %d %d 3" % (sid, reg))[0].split()[1]
                assert text == ("XXX" if v is None else "%03X" % v), (sid, text, v)
            got = [l.split()[1:] for l in cmd("llist 0")[:-1]]
            assert got == [[n, "-1", "0", str(r), m] for n, r, m in labels], (got, labels)
    cmd("close 0")
    proc.stdin.close()
    proc.wait()
    print("random model: %d steps agree" % steps)



def unrolling(trials=40):
    tmp = tempfile.mkdtemp()
    db = os.path.join(tmp, "db")
    mask = 0x4 | 0x8 | 0x10 | 0x80
    proc = subprocess.Popen([DRIVE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def cmd(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()
        out = []
        while True:
            l = proc.stdout.readline().rstrip("\n")
            out.append(l)
            if l.startswith("= ") or l == "end":
                return out

    val = lambda out: int(out[-1].split()[1])
    assert val(cmd("open %s 1 %d" % (db, mask))) == 0
    si, so = val(cmd("add 0 SI 0 0")), val(cmd("add 0 SO 0 1"))
    recs = {int(l.split()[1]): l.split() for l in cmd("dump 0")[:-1]}
    si_col, so_col = int(recs[si][5]), int(recs[so][6])
    ncols = max(si_col, so_col) + 1
    code = {"0": 1, "1": 2, "Z": 3, "X": 4}
    checked = 0
    for t in range(trials):
        chain = val(cmd("schain 0 C%d %d %d" % (t, si, so)))
        state = val(cmd("sstate 0 -"))
        cells, markers = [], []   # per cell: value code; marker positions as cell counts
        seq = []
        for k in range(rng.randrange(1, 6)):
            kind = rng.random()
            if kind < 0.2:
                assert val(cmd("minsert 0 %d -1 -1" % chain)) == 1
                seq.append("m")
                continue
            if kind < 0.5:
                el = val(cmd("scell 0 F%d_%d" % (t, k)))
                text = rng.choice("01XZ")
            else:
                bits = rng.randrange(1, 6)
                el = val(cmd("sreg 0 R%d_%d %d 0 0" % (t, k, bits - 1)))
                text = "".join(rng.choice("0101XZ") for _ in range(bits))
            assert val(cmd("minsert 0 %d -1 %d" % (chain, el))) == 1
            assert val(cmd("sset 0 %d %d 0 %s" % (state, el, text))) == 1
            seq += [code[ch] for ch in text]
        L = sum(1 for x in seq if x != "m")
        vals, inv_in, inv_out, parity = [], [], [], 0
        for x in seq:
            if x == "m":
                parity ^= 1
            else:
                vals.append(x)
                inv_in.append(parity)
        for i, x in enumerate(seq):
            if x != "m":
                inv_out.append(sum(1 for y in seq[i + 1:] if y == "m") & 1)
        if L == 0:
            continue
        N = max(1, L + rng.randrange(-2, 4))
        typ = rng.randrange(3)
        assert val(cmd("srow 0 -1 0 %d %d %d %d" % (N, typ, chain, state))) >= 0
        out = cmd("sconv 0 -1 0")
        assert out[0] == "count %d" % N and val(out) == 1, out

        def value(c, scan_in):
            if N > L and ((scan_in and c < N - L) or (not scan_in and c >= L)):
                return 4
            k = N - c - 1 if scan_in else L - c - 1
            if k < 0 or k >= L:
                return 4
            v = vals[k]
            inv = inv_in[k] if scan_in else inv_out[k]
            return 3 - v if inv and v in (1, 2) else v

        for c in range(N):
            states = [int(x) for x in cmd("rstates 0 -1 %d %d" % (c, ncols))[0].split()[1]]
            want_in = value(c, True) if typ in (0, 2) else 0
            want_out = value(c, False) if typ in (1, 2) else 0
            assert states[si_col] == want_in, (t, c, N, L, typ, states, want_in)
            assert states[so_col] == want_out, (t, c, N, L, typ, states, want_out)
            checked += 1
        for c in range(N):
            assert val(cmd("rdel 0 -1 0")) == 0
    cmd("close 0")
    proc.stdin.close()
    proc.wait()
    print("unrolling: %d produced rows agree" % checked)


if __name__ == "__main__":
    random_model()
    unrolling()
