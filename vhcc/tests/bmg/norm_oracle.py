#!/usr/bin/env python3
"""Truth-table oracle of the condition normaliser of the behaviour-model
generator.

Makes seeded random logical conditions over the bits a..e and the 2-bit
register n (and, or, not, nand, nor, xor, parentheses, = and /= between bits,
bits and n compared with constants on either side, now and then a logical
operand compared with a bit) and generates each batch in one entity, by
three paths and three weight settings:

  if       (if C (assignment rK 1) (assignment rK 0)), default options
  exp      (assignment rK C) with expression normalisation
  both     the same with expression normalisation for both values
  weights: the default table, rescale_weight_table 200 and 1000 (pruning)

The guidance file is read in file order over all 128 input assignments at
once (one bit mask per value): every line "T = V [: row] ;" gives target T
the value V where its row holds. For every target (each rK and every Z
temporary), in every input assignment, some line must hold, all lines that
hold must agree, and a name must be defined before a row reads it; rK must
equal the condition evaluated by brute force.

    norm_oracle.py DRIVER WORKDIR COUNT SEED [--part K/N]
With --part K/N all COUNT conditions are made from SEED as without it, and
only the batches whose number is K modulo N are checked: the N parts
together check what one run checks, and may run side by side.
Exit status 1 on any failure.
"""
import os
import random
import re
import subprocess
import sys

BITS = ["a", "b", "c", "d", "e"]
ENVS = 128                       # 5 bits and n in 0..3
ALL = (1 << ENVS) - 1
BATCH = 40


def env_value(name, i):
    if name == "n":
        return (i >> 5) & 3
    return (i >> BITS.index(name)) & 1


def const(v):
    return {v: ALL}


def var_map(name):
    m = {}
    for i in range(ENVS):
        v = env_value(name, i)
        m[v] = m.get(v, 0) | (1 << i)
    return m


INPUTS = {name: var_map(name) for name in BITS + ["n"]}

CMP = {"=": lambda x, y: x == y, "!=": lambda x, y: x != y, ">": lambda x, y: x > y,
       "<=": lambda x, y: x <= y, "<": lambda x, y: x < y, ">=": lambda x, y: x >= y}
BINOPS = {"&&": lambda x, y: x & y, "||": lambda x, y: x | y, "^": lambda x, y: x ^ y,
          "+": lambda x, y: x + y, "-": lambda x, y: x - y, "*": lambda x, y: x * y,
          "==": lambda x, y: int(x == y), "!=": lambda x, y: int(x != y),
          ">": lambda x, y: int(x > y), ">=": lambda x, y: int(x >= y),
          "<": lambda x, y: int(x < y), "<=": lambda x, y: int(x <= y)}


def combine(a, b, f):
    out = {}
    for v1, m1 in a.items():
        for v2, m2 in b.items():
            m = m1 & m2
            if m:
                v = f(v1, v2)
                out[v] = out.get(v, 0) | m
    return out


def holds_mask(a, b, f):
    mask = 0
    for v1, m1 in a.items():
        for v2, m2 in b.items():
            if f(v1, v2):
                mask |= m1 & m2
    return mask


# ---- Random conditions -----------------------------------------------------

def atom(rng):
    k = rng.randrange(10)
    if k < 4:
        return rng.choice(BITS)
    if k < 6:
        return [rng.choice(["eq", "ne"]), rng.choice(BITS), rng.choice(BITS)]
    if k < 7:
        pair = [rng.choice(BITS), rng.randrange(2)]
        return [rng.choice(["eq", "ne"])] + (pair if rng.randrange(2) else pair[::-1])
    if k < 9:
        pair = ["n", rng.randrange(4)]
        return [rng.choice(["eq", "ne", "lt", "le", "gt", "ge"])] + (pair if rng.randrange(2) else pair[::-1])
    return [rng.choice(["eq", "ne"]), [rng.choice(["and", "or", "xor"]), rng.choice(BITS), rng.choice(BITS)],
            rng.choice(BITS)]


def condition(rng, depth):
    if depth <= 0 or rng.randrange(5) == 0:
        return atom(rng)
    k = rng.randrange(8)
    if k == 0:
        return ["not", condition(rng, depth - 1)]
    if k == 1:
        return ["paren", condition(rng, depth - 1)]
    return [rng.choice(["and", "or", "nand", "nor", "xor", "and"]), condition(rng, depth - 1),
            condition(rng, depth - 1)]


def ev(e, i):
    if isinstance(e, int):
        return e
    if isinstance(e, str):
        return env_value(e, i)
    op = e[0]
    if op == "paren":
        return ev(e[1], i)
    if op == "not":
        return 1 - ev(e[1], i)
    x, y = ev(e[1], i), ev(e[2], i)
    return {"and": x & y, "or": x | y, "xor": x ^ y, "nand": 1 - (x & y), "nor": 1 - (x | y),
            "eq": int(x == y), "ne": int(x != y), "lt": int(x < y), "gt": int(x > y),
            "le": int(x <= y), "ge": int(x >= y)}[op]


def truth(e):
    mask = 0
    for i in range(ENVS):
        if ev(e, i):
            mask |= 1 << i
    return mask


def sexp(x):
    if isinstance(x, list):
        return "(" + " ".join(sexp(i) for i in x) + ")"
    return str(x)


PATHS = {"if": "", "exp": "exp_normalization", "both": "exp_normalization exp_both"}
WEIGHTS = ["", "weights=200", "weights=1000"]


def fixture(name, conds, path, weights):
    ports = "\n".join("  (port %s in bit %d)" % (b, i + 1) for i, b in enumerate(BITS))
    regs = "\n".join("    (register r%d bit)" % k for k in range(len(conds)))
    if path == "if":
        body = " ".join("(if %s (assignment r%d 1) (assignment r%d 0))" % (sexp(c), k, k)
                        for k, c in enumerate(conds))
    else:
        body = " ".join("(assignment r%d %s)" % (k, sexp(c)) for k, c in enumerate(conds))
    return ("(entity %s\n  (options no_line_number %s %s)\n%s\n  (process p1\n"
            "    (register n (vector 1 0))\n%s\n    (body begin %s)))\n"
            % (name, PATHS[path], weights, ports, regs, body))


# ---- The guidance file, read over all inputs at once ----------------------------

NAME = re.compile(r"^([A-Za-z_]\w*)(?:\[(\d+):(\d+)\])?$")


class Reader:
    def __init__(self):
        self.values = {}    # target -> {value: mask}
        self.defined = {}   # target -> mask of inputs where a line held
        self.errors = []

    def operand(self, tok):
        if re.fullmatch(r"-?\d+", tok):
            return const(int(tok))
        m = NAME.match(tok)
        if not m:
            raise ValueError("bad operand %r" % tok)
        name = m.group(1)
        if name in INPUTS:
            return INPUTS[name]
        if name not in self.values:
            raise ValueError("%s read before any line defines it" % name)
        if self.defined[name] != ALL:
            raise ValueError("%s read where no line defined it" % name)
        return self.values[name]

    def expr(self, toks, i):
        t = toks[i]
        if t == "!":
            x, j = self.expr(toks, i + 1)
            return {k: m for k, m in combine(x, const(0), lambda v, _: 1 - (v & 1)).items()}, j
        if t in BINOPS:
            x, j = self.expr(toks, i + 1)
            y, j = self.expr(toks, j)
            return combine(x, y, BINOPS[t]), j
        return self.operand(t), i + 1

    def row(self, toks):
        mask = ALL
        i = 0
        while i < len(toks):
            if i + 1 < len(toks) and toks[i + 1] in CMP:
                op, a, b, i = toks[i + 1], toks[i], toks[i + 2], i + 3
            else:
                op, a, b, i = "=", toks[i], toks[i + 1], i + 2
            mask &= holds_mask(self.operand(a), self.operand(b), CMP[op])
        return mask

    def line(self, text):
        s = text.rstrip()
        if not s.endswith(";"):
            raise ValueError("no statement end")
        lhs, rhs = s[:-1].split(" = ", 1)
        row = ""
        if " : " in rhs:
            rhs, row = rhs.split(" : ", 1)
        target = NAME.match(lhs.strip()).group(1)
        toks = rhs.split()
        if toks and toks[0] == "?":
            value, j = self.expr(toks, 1)
        else:
            value, j = self.expr(toks, 0)
        if j != len(toks):
            raise ValueError("trailing tokens")
        if re.fullmatch(r"r\d+", target):
            value = combine(value, const(0), lambda v, _: v & 1)  # a one-bit register
        where = self.row(row.split())
        old = self.values.setdefault(target, {})
        done = self.defined.setdefault(target, 0)
        clash = 0
        for v, m in value.items():
            for w, n in old.items():
                if v != w:
                    clash |= m & n & where & done
        if clash:
            raise ValueError("lines of %s disagree" % target)
        for w in list(old):
            old[w] &= ~where
        for v, m in value.items():
            old[v] = old.get(v, 0) | (m & where)
        self.defined[target] = done | where


def read_file(text):
    lines = text.split("\n")
    r = Reader()
    for line in lines[lines.index("$ main program") + 1:lines.index("$ initialization section")]:
        if not line.strip():
            continue
        try:
            r.line(line)
        except (ValueError, IndexError, AttributeError) as err:
            raise ValueError("%s in line %r" % (err, line))
    for t, d in r.defined.items():
        if d != ALL:
            raise ValueError("no line of %s holds for some inputs" % t)
    return r


def check(driver, work, name, conds, path, weights):
    path_file = os.path.join(work, "%s.sexp" % name)
    with open(path_file, "w") as f:
        f.write(fixture(name, conds, path, weights))
    r = subprocess.run([driver, path_file], cwd=work, capture_output=True, text=True)
    out = os.path.join(work, name.lower() + ".bif")
    if r.returncode != 0:
        print("driver status", r.returncode, "for", path, weights, r.stderr[-2000:])
        return 1
    with open(out) as f:
        text = f.read()
    os.remove(out)
    try:
        model = read_file(text)
    except ValueError as err:
        print("bad guidance file for", path, weights, ":", err)
        print(text)
        return 1
    for k, c in enumerate(conds):
        want = truth(c)
        got = model.values.get("r%d" % k, {})
        if got.get(1, 0) != want or got.get(0, 0) != ALL & ~want:
            print("r%d disagrees for" % k, path, weights, sexp(c))
            print(text)
            return 1
    return 0


def main(argv):
    driver, work, count, seed = argv[1], argv[2], int(argv[3]), int(argv[4])
    part, parts = 0, 1
    if len(argv) > 6 and argv[5] == "--part":
        part, parts = (int(v) for v in argv[6].split("/"))
        if not 0 <= part < parts:
            raise SystemExit("--part K/N needs 0 <= K < N")
    rng = random.Random(seed)
    failures = 0
    done = 0
    checked = 0
    batch = 0
    while done < count:
        # Made for every batch, so that each part sees the same conditions.
        conds = [condition(rng, 1 + k % 4) for k in range(min(BATCH, count - done))]
        if batch % parts == part:
            for path in PATHS:
                for weights in WEIGHTS:
                    failures += check(driver, work, "N%d" % batch, conds, path, weights)
            checked += len(conds)
        done += len(conds)
        batch += 1
        if failures > 3:
            break
    print(checked, "conditions,", failures, "failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
