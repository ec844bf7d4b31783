#!/usr/bin/env python3
"""Independent oracle of the wide-value library.

Usage: gv_oracle.py PROBE FAMILY SEED COUNT

Generates COUNT seeded cases of one family of operations, runs them through
the probe (one process, one line per case) and checks every answer against
Python integers (values of 0 and 1 bits) or a per-bit model of the
four-valued rules (values holding x or z). Prints each mismatch and exits 1
when there is any.

Operand letters: 0 1 x z, and 3 7 9 for the stored codes 3, 127 and 254
(which read as z). A leading S marks a signed operand, E the empty one.
"""
import random
import subprocess
import sys

sys.set_int_max_str_digits(0) if hasattr(sys, "set_int_max_str_digits") else None

Z = 255
LETTER = {0: "0", 1: "1", 2: "x", 255: "z", 3: "3", 127: "7", 254: "9"}
OUT = {0: "0", 1: "1", 2: "x", 255: "z"}  # how the probe prints codes
WIDTHS = [1, 2, 3, 4, 5, 7, 8, 31, 32, 33, 63, 64, 65, 1023, 1024, 1025, 4096]
MAX_BITS = 65535


def ix(c):
    """Table index of a stored code: 0, 1, x, or z for every code from 3."""
    return c if c < 3 else 3


# ---- The four-valued rules, one function per table ----

def t_and(a, b):
    a, b = ix(a), ix(b)
    if 0 in (a, b):
        return 0
    if 3 in (a, b):
        return Z
    return 2 if 2 in (a, b) else 1


def t_or(a, b):
    a, b = ix(a), ix(b)
    if 1 in (a, b):
        return 1
    if 3 in (a, b):
        return Z
    return 2 if 2 in (a, b) else 0


def t_nand(a, b):
    a, b = ix(a), ix(b)
    if 0 in (a, b):
        return 1
    if 3 in (a, b):
        return Z
    return 2 if 2 in (a, b) else 0


def t_nor(a, b):
    a, b = ix(a), ix(b)
    if 3 in (a, b):  # z wins even over 1: NOR is not the complement of OR there
        return Z
    if 1 in (a, b):
        return 0
    return 2 if 2 in (a, b) else 1


def t_xor(a, b):
    a, b = ix(a), ix(b)
    if 3 in (a, b):
        return Z
    if 2 in (a, b):
        return 2
    return a ^ b


def t_not(a):
    return {0: 1, 1: 0, 2: 2, 3: Z}[ix(a)]


def t_add(a, b):
    """Half adder: (carry, sum); x and z never carry."""
    a, b = ix(a), ix(b)
    if 3 in (a, b):
        return 0, Z
    if 2 in (a, b):
        return 0, 2
    return (a + b) >> 1, (a + b) & 1


TABLES = {"and": t_and, "or": t_or, "nand": t_nand, "nor": t_nor, "xor": t_xor}


# ---- Operands ----

def enc(codes, sign=0):
    s = "S" if sign else ""
    return s + ("".join(LETTER[c] for c in codes) if codes else "E")


def rand01(rng, n):
    return [rng.randint(0, 1) for _ in range(n)]


def rand4(rng, n):
    pool = [0, 1, 2, 255, 3, 127, 254]
    return [rng.choice(pool) if rng.random() < 0.4 else rng.randint(0, 1) for _ in range(n)]


def val(codes):
    v = 0
    for c in codes:
        v = v * 2 + c
    return v


def bits_of(value, n):
    return [(value >> (n - 1 - k)) & 1 for k in range(n)]


def vec(codes, sign=0, carry=0):
    if codes is None:
        return "null"
    text = "".join(OUT.get(c, "(%d)" % c) for c in codes) if codes else "E"
    return "%s s=%d c=%d" % (text, sign, carry)


def at(codes, k):
    """Bit k from the least significant end, 0 beyond the width."""
    return codes[len(codes) - 1 - k] if k < len(codes) else 0


def width_pair(rng, wide=True):
    ws = WIDTHS + ([65535] if wide and rng.random() < 0.02 else [])
    a = rng.choice(ws)
    b = rng.choice(ws) if rng.random() < 0.7 else a
    if rng.random() < 0.05:
        a = 0
    return a, b


# ---- Per-bit models ----

def m_bitwise(op, a, b):
    n = max(len(a), len(b))
    return [TABLES[op](at(a, k), at(b, k)) for k in reversed(range(n))]


def m_add(a, asign, b, bsign):
    n = max(len(a), len(b))
    out = []
    c = 0
    for k in range(n):
        c1, s1 = t_add(c, at(a, k))
        c2, s = t_add(s1, at(b, k))
        out.append(s)
        c = t_add(c1, c2)[1]
    out.reverse()
    if c == 1 and not asign and not bsign:
        out = [1] + out
    return out, c


def m_sub(a, asign, b):
    n = max(len(a), len(b))
    bp = [0] * (n - len(b)) + b
    c = [t_not(x) for x in bp]
    csign = c[0] if c else 0
    r1, _ = m_add(a, asign, c, csign)
    r, _ = m_add(r1, 0, [1], 0)
    sign = 0
    if len(r) > n:
        r = r[len(r) - n:]
        sign = r[0] if r else 0
    return r, sign, (r[0] if r else 0)


def m_mul(a, b):
    na, nb = len(a), len(b)
    w = na + nb + 1
    if na == 0:
        return []
    r = []
    for i in range(na):
        p = [0] * w
        for j in range(nb):
            p[w - 1 - (i + j)] = t_and(at(a, i), at(b, j))
        r, _ = m_add(r, 0, p, 0)
    assert len(r) == w
    return r


# ---- Families: each yields (line, expected) ----

def fam_bitwise(rng, four):
    op = rng.choice(["and", "or", "nand", "nor", "xor"])
    na, nb = width_pair(rng)
    a = (rand4 if four else rand01)(rng, na)
    b = (rand4 if four else rand01)(rng, nb)
    n = max(na, nb)
    if four:
        exp = m_bitwise(op, a, b)
    else:
        x, y, mask = val(a), val(b), (1 << n) - 1
        r = {"and": x & y, "or": x | y, "nand": ~(x & y) & mask, "nor": ~(x | y) & mask, "xor": x ^ y}[op]
        exp = bits_of(r, n)
    return "%s %s %s" % (op, enc(a), enc(b)), vec(exp) + " e=99"


def fam_not(rng, four):
    n = rng.choice(WIDTHS + [0])
    a = (rand4 if four else rand01)(rng, n)
    if four:
        exp = [t_not(c) for c in a]
    else:
        exp = bits_of(~val(a) & ((1 << n) - 1), n)
    return "not %s" % enc(a), vec(exp, exp[0] if exp else 0) + " e=0"


def fam_add(rng, four):
    na, nb = width_pair(rng)
    a = (rand4 if four else rand01)(rng, na)
    b = (rand4 if four else rand01)(rng, nb)
    sa, sb = rng.random() < 0.3, rng.random() < 0.3
    n = max(na, nb)
    if four:
        r, c = m_add(a, sa, b, sb)
    else:
        s = val(a) + val(b)
        c = s >> n
        r = bits_of(s, n + 1) if c and not sa and not sb else bits_of(s & ((1 << n) - 1), n)
    if len(r) > MAX_BITS:
        return "add %s %s" % (enc(a, sa), enc(b, sb)), "null e=99"
    return "add %s %s" % (enc(a, sa), enc(b, sb)), vec(r, 0, c) + " e=99"


def fam_sub(rng, four):
    na, nb = width_pair(rng)
    a = (rand4 if four else rand01)(rng, na)
    b = (rand4 if four else rand01)(rng, nb)
    sa = rng.random() < 0.3
    n = max(na, nb)
    if four:
        r, sign, carry = m_sub(a, sa, b)
    else:
        x, y = val(a), val(b)
        r = bits_of((x - y) % (1 << n), n) if n else []
        bp = y  # b widened to n bits
        ctop = 1 - ((bp >> (n - 1)) & 1) if n else 0
        c_val = ((1 << n) - 1) - bp
        r1_wide = (x + c_val) >> n and not sa and not ctop
        r1 = (x + c_val) if r1_wide else (x + c_val) % (1 << n)
        dropped = bool(r1_wide) or r1 + 1 >= (1 << n)
        sign = r[0] if dropped and r else 0
        carry = r[0] if r else 0
    return "sub %s %s" % (enc(a, sa), enc(b)), vec(r, sign, carry) + " e=0"


def fam_mul(rng, four):
    if rng.random() < 0.03:
        na, nb = 40000, 30000  # over the width limit: refused, never wrapped
    else:
        ws = [w for w in WIDTHS if w <= (65 if four else 1025)]
        na, nb = rng.choice(ws + [0]), rng.choice(ws)
    a = (rand4 if four else rand01)(rng, na)
    b = (rand4 if four else rand01)(rng, nb)
    if na + nb + 1 > MAX_BITS and na:
        return "mul %s %s" % (enc(a), enc(b)), "null e=99"
    if four:
        r = m_mul(a, b)
    else:
        r = bits_of(val(a) * val(b), na + nb + 1) if na else []
    return "mul %s %s" % (enc(a), enc(b)), vec(r) + " e=99"


def fill_code(fill):
    ch = chr(fill) if 0 <= fill < 256 else ""
    if ch.isascii() and ch.isalnum():
        return {"0": 0, "1": 1, "x": 2, "X": 2}.get(ch, Z)
    return fill & 0xFF


def fam_shift(rng, four):
    op = rng.choice(["lsh", "rlsh", "rash"])
    n = rng.choice(WIDTHS + [0])
    a = (rand4 if four else rand01)(rng, n)
    sa = rng.random() < 0.3
    fill = rng.choice([0, 1, 2, 255, 3, ord("0"), ord("1"), ord("x"), ord("q")])
    if n <= 65:
        # Every count from 0 to n, and a few beyond on both sides.
        counts = list(range(-2, n + 3))
    else:
        counts = [rng.choice([0, 1, n, n + 1, n + 7, -1, -3] + [rng.randint(0, n) for _ in range(4)])]
    return [shift_case(op, a, sa, n, count, fill, four) for count in counts]


def shift_case(op, a, sa, n, count, fill, four):
    line = "%s %s %d" % (op, enc(a, sa), count) + ("" if op == "rash" else " %d" % fill)
    before = vec(a, sa, 7)
    if count < 0 or count > n:
        return line, "null e=-3 a=" + before
    r, sign, carry = list(a), sa, 7
    if op == "lsh":
        if count:
            carry = a[count - 1]
            r = a[count:] + [fill_code(fill)] * count
        sign = r[0] if r else sa
    elif op == "rlsh":
        if count:
            carry = a[n - count]
            r = [fill & 0xFF] * count + a[:n - count]
        sign = 0
    else:
        if n:
            sign = a[0]
        if count:
            carry = a[n - count]
            r = [a[0]] * count + a[:n - count]
    if not four and op != "rash" and fill in (0, 1) and count:
        # Integer view of the same shifts.
        v = val(a)
        if op == "lsh":
            iv = ((v << count) | (((1 << count) - 1) if fill else 0)) & ((1 << n) - 1)
        else:
            iv = (v >> count) | ((((1 << count) - 1) << (n - count)) if fill else 0)
        assert bits_of(iv, n) == r
    res = vec(r, sign, carry)
    return line, res + " e=0 a=" + res


def fam_extract(rng, four):
    n = rng.choice(WIDTHS)
    a = (rand4 if four else rand01)(rng, n)
    start = rng.choice([-1, 0, rng.randint(0, n - 1), n - 1, n])
    size = rng.choice([0, -1, 1, rng.randint(1, n), n - max(start, 0), n - max(start, 0) + 1])
    line = "fx %s %d %d" % (enc(a), start, size)
    if start < 0 or start >= n or size <= 0 or start + size > n:
        return line, "null e=-4"
    f = a[n - start - size:n - start]
    if not four:
        assert val(f) == (val(a) >> start) & ((1 << size) - 1)
    return line, vec(f, f[0]) + " e=99"


def fam_compare(rng, four):
    op = rng.choice(["eq", "gt", "ge"])
    na, nb = width_pair(rng, wide=False)
    a = (rand4 if four else rand01)(rng, na)
    b = list(a[-nb:]) if rng.random() < 0.3 and nb <= na else (rand4 if four else rand01)(rng, nb)
    n = max(len(a), len(b))
    pa, pb = [0] * (n - len(a)) + a, [0] * (n - len(b)) + b
    if four:
        r = {"eq": pa == pb, "gt": pa > pb, "ge": pa >= pb}[op]
    else:
        x, y = val(a), val(b)
        r = {"eq": x == y, "gt": x > y, "ge": x >= y}[op]
    return "%s %s %s" % (op, enc(a), enc(b)), str(int(r))


def fam_toint(rng, four):
    n = rng.choice(WIDTHS + [0])
    a = (rand4 if four else rand01)(rng, n)
    if not four and rng.random() < 0.5 and n > 32:
        a = [0] * (n - 32) + a[n - 32:]
    result, err = 0, 0
    for i in range(min(n, 32)):
        c = at(a, i)
        if c == 1:
            result |= 1 << i
        elif c != 0:
            err = -5
            break
    else:
        if any(at(a, i) != 0 for i in range(32, n)):
            err = -5
    if result >= 1 << 31:
        result -= 1 << 32
    return "toint %s" % enc(a), "%d e=%d" % (result, err)


def hexbytes(text):
    return text.encode("latin-1").hex() or "-"


def fam_parse(rng, four):
    radix = rng.choice([0, 1, 2, 3])
    n = rng.choice([0, 1, 2, 3, 5, 8, 11, 16, 40, 400, 1500, 4000])
    if radix == 2:
        digits = "".join(rng.choice("0123456789") for _ in range(max(n, 0)))
        if rng.random() < 0.3:
            digits = "0" * rng.randint(1, 3) + digits
        text = ("-" if rng.random() < 0.4 else "") + digits
        num = int(text) if digits else 0
        if num >= 0:
            bits = [int(c) for c in bin(num)[2:]]
            sign = 0
        else:
            w = len(bin(-num - 1)[2:]) + 1 if -num - 1 else 2
            bits = bits_of((1 << w) + num, w)
            sign = 1
        exp = vec(bits, sign) + " e=0 n=%d p=%d" % (len(text), len(text))
        back = str(num)
        return [("parse 2 %s" % hexbytes(text), exp), ("str 2 %s" % enc(bits, sign), hexbytes(back))]
    alphabet = {0: "01", 1: "01234567", 3: "0123456789abcdefABCDEF"}[radix]
    if four:
        alphabet += "xXzZ"
    text = "".join(rng.choice(alphabet) for _ in range(n))
    per = {0: 1, 1: 3, 3: 4}[radix]
    bits = []
    for ch in text:
        if ch in "xX":
            bits += [2] * per
        elif ch in "zZ":
            bits += [Z] * per
        else:
            bits += bits_of(int(ch, 16), per)
    exp = vec(bits) + " e=0 n=%d p=%d" % (len(text), len(text))
    cases = [("parse %d %s" % (radix, hexbytes(text)), exp)]
    if bits:
        cases.append(("str %d %s" % (radix, enc(bits)), hexbytes(writer_text(radix, bits))))
        if not four:
            v = int(text, {0: 2, 1: 8, 3: 16}[radix])
            py = {0: format(v, "b").zfill(len(text)), 1: format(v, "o").zfill(len(text)),
                  3: format(v, "X").zfill(len(text))}[radix]
            assert py == writer_text(radix, bits)
            cases.append(("str 2 %s" % enc(bits), hexbytes(str(v))))
    return cases


def writer_text(radix, codes):
    """The writers' rules: groups from the least significant end, each code
    weighted as the number it is stored as; a hex group above 15 ends the
    text."""
    n = len(codes)
    if radix == 0:
        return "".join("0" if c == 0 else "1" if c == 1 else "x" if c == 2 else "z" for c in codes)
    g = 3 if radix == 1 else 4
    digits = []
    for d in range((n + g - 1) // g):
        v = sum(at(codes, g * d + j) << j for j in range(g))
        digits.append(v)
    digits.reverse()
    out = ""
    for v in digits:
        if radix == 1:
            out += chr((ord("0") + v) & 0xFF)
        else:
            if v > 15:
                break
            out += "0123456789ABCDEF"[v]
    return out.split("\0")[0]


def fam_writer(rng, four):
    radix = rng.choice([0, 1, 3] if four else [0, 1, 2, 3])
    n = rng.choice(WIDTHS + [65535] if rng.random() < 0.02 else WIDTHS)
    a = (rand4 if four else rand01)(rng, n)
    sa = radix == 2 and rng.random() < 0.5
    if radix == 2:
        # Signed: the top bit is dropped and read as the sign (two's complement).
        v = (val(a) & ((1 << (n - 1)) - 1)) - (1 << (n - 1)) if sa else val(a)
        text = str(v)
    else:
        text = writer_text(radix, a)
    return "str %d %s" % (radix, enc(a, sa)), hexbytes(text)


def fam_gv(rng, four):
    op = rng.choice(["gveq", "gvne", "gvgt", "gvge", "gvlt", "gvle", "gveqz", "gvnot", "gvoldand",
                     "gvshift", "gvrotate", "gvlong"])
    na, nb = width_pair(rng, wide=False)
    a = (rand4 if four else rand01)(rng, na)
    b = list(a) if rng.random() < 0.2 else (rand4 if four else rand01)(rng, nb)
    n = max(len(a), len(b))
    pa, pb = [0] * (n - len(a)) + a, [0] * (n - len(b)) + b
    xz = any(c > 1 for c in a) or any(c > 1 for c in b)
    if op in ("gveq", "gvne"):
        r = 0 if xz else int((pa == pb) == (op == "gveq"))
        return "%s %s %s" % (op, enc(a), enc(b)), str(r)
    if op in ("gvgt", "gvge", "gvlt", "gvle"):
        r = {"gvgt": pa > pb, "gvge": pa >= pb, "gvlt": pa < pb, "gvle": pa <= pb}[op]
        return "%s %s %s" % (op, enc(a), enc(b)), str(int(r))
    if op == "gveqz":
        r = 0 if any(c > 1 for c in a) else int(all(c == 0 for c in a))
        return "gveqz %s" % enc(a), str(r)
    if op == "gvnot":
        r = [1 if c == 0 else 0 if c == 1 else c for c in a]
        return "gvnot %s" % enc(a), (vec(r) if a else "null") + " a=" + vec(a)
    if op == "gvoldand":
        r = []
        for k in reversed(range(n)):
            if k < len(a) and k < len(b):
                ca, cb = at(a, k), at(b, k)
                r.append(2 if ca == 2 and cb == 2 else min(ca * cb, 255))
            else:
                r.append(0)
        return "gvoldand %s %s" % (enc(a), enc(b)), vec(r) if n else "null"
    d = rng.choice("lLrR")
    if op == "gvrotate":
        count = rng.randint(0, na) if na else 0
        if na:
            left = d in "lL"
            r = [a[(i + count) % na] if left else a[(i - count) % na] for i in range(na)]
        else:
            r = a
        return "gvrotate %s %s %d" % (enc(a), d, count), vec(r)
    fill = rng.choice([0, 1, 2, 255])
    if op == "gvshift":
        count = rng.randint(0, na) if na else 0
        r = list(a)
        if not (fill == 2 and d in "lL") and count:
            code = a[0] if fill == 2 else fill
            r = a[count:] + [code] * count if d in "lL" else [code] * count + a[:na - count]
        return "gvshift %s %s %d %d" % (enc(a), d, count, fill), vec(r)
    m = rng.choice([1, 8, 33, na, na + 5])
    count = rng.randint(0, m + 2)
    r = list(a)
    if not (fill == 2 and d in "lL") and d in "lL":
        r = [0] * m
        if count < m:
            for k in range(min(na, m - count)):
                r[m - count - 1 - k] = a[na - 1 - k]
            for p in range(m - count, m):
                r[p] = fill
    return "gvlong %s %s %d %d %d" % (enc(a), d, count, fill, m), vec(r)


def fam_limits(rng, four):
    """Vectors at and over 65535 bits: a refusal, never a wrapped value."""
    kind = rng.choice(["hex", "bin", "oct", "dec", "add", "addsigned", "mul", "shift"])
    if kind in ("hex", "bin", "oct"):
        radix, per, alphabet = {"hex": (3, 4, "0123456789abcdef"), "bin": (0, 1, "01"),
                                "oct": (1, 3, "01234567")}[kind]
        fit = MAX_BITS // per
        text = "".join(rng.choice(alphabet) for _ in range(fit + rng.randint(1, 3)))
        bits = []
        for ch in text[:fit]:
            bits += bits_of(int(ch, 16), per)
        return "parse %d %s" % (radix, hexbytes(text)), vec(bits) + " e=-5 n=%d p=%d" % (fit, fit)
    if kind == "dec":
        text = "9" * rng.randint(19725, 19735)
        num = int(text)
        if num.bit_length() > MAX_BITS:
            return "parse 2 %s" % hexbytes(text), "E s=0 c=0 e=-5 n=0 p=0"
        bits = [int(c) for c in bin(num)[2:]]
        return "parse 2 %s" % hexbytes(text), vec(bits) + " e=0 n=%d p=%d" % (len(text), len(text))
    if kind in ("add", "addsigned"):
        a = [1] * MAX_BITS
        b = rand01(rng, rng.choice([1, 64, MAX_BITS]))
        b[-1] = 1
        if kind == "add":
            return "add %s %s" % (enc(a), enc(b)), "null e=99"
        s = val(a) + val(b)
        return "add %s %s" % (enc(a, 1), enc(b)), vec(bits_of(s % (1 << MAX_BITS), MAX_BITS), 0, 1) + " e=99"
    if kind == "mul":
        na = rng.choice([MAX_BITS, 40000, 32768])
        nb = MAX_BITS - na + rng.randint(0, 3)
        return "mul %s %s" % (enc(rand01(rng, na)), enc(rand01(rng, nb))), "null e=99"
    a = rand01(rng, MAX_BITS)
    count = rng.choice([0, 1, MAX_BITS - 1, MAX_BITS, MAX_BITS + 1])
    if count > MAX_BITS:
        return "lsh %s %d 0" % (enc(a), count), "null e=-3 a=" + vec(a, 0, 7)
    r = a[count:] + [0] * count
    res = vec(r, r[0], a[count - 1] if count else 7)
    return "lsh %s %d 0" % (enc(a), count), res + " e=0 a=" + res


FAMILIES = {
    "limits": fam_limits,
    "bitwise": fam_bitwise, "not": fam_not, "add": fam_add, "sub": fam_sub, "mul": fam_mul,
    "shift": fam_shift, "extract": fam_extract, "compare": fam_compare, "toint": fam_toint,
    "parse": fam_parse, "writer": fam_writer, "gv": fam_gv,
}


def main():
    probe, family, seed, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    rng = random.Random(seed)
    cases = []
    for i in range(count):
        four = i % 3 == 2  # every third case four-valued
        got = FAMILIES[family](rng, four)
        cases += got if isinstance(got, list) else [got]
    text = "".join(line + "\n" for line, _ in cases)
    out = subprocess.run([probe], input=text.encode("latin-1"), stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, check=True).stdout
    lines = [l for l in out.decode("latin-1").split("\n") if not l.startswith("Internal Error")]
    bad = 0
    for (line, exp), got in zip(cases, lines):
        if got != exp:
            bad += 1
            if bad <= 10:
                print("MISMATCH %s\n  expected %s\n  got      %s" % (line[:200], exp[:300], got[:300]))
    if len(lines) < len(cases):
        print("probe answered %d of %d cases" % (len(lines), len(cases)))
        bad += 1
    print("%s: %d cases, %d mismatches" % (family, len(cases), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
