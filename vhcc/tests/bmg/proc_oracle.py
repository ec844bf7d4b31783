#!/usr/bin/env python3
"""Independent oracle for the statement generators of the behaviour-model
generator.

Makes seeded random processes (assignments of constants, variables,
logical, relational and + / - expressions, if/else nested up to three deep,
case on a small integer with several choices per alternative, wait until c,
x := x + 1), runs the test-only driver on each at several optimisation
levels, and checks the guidance file against an interpreter of the process.

The interpreter gives the VHDL meaning: statements in order, a wait makes
the rest of the body run only when c holds. The guidance file is read as
guarded sequential assignments in file order, each applied when its
condition row holds (Z temporaries are variables, "? " prefix expressions
are evaluated, @XINC and @XDEC add and subtract 1). For every assignment of
the inputs and the registers' first values the final values must agree.

    proc_oracle.py DRIVER WORKDIR COUNT SEED [--part K/N] [OPTION ...]
OPTIONs are the driver's option words (no_cond_normalization, exp_normalization,
weights=N ...); without any the generator runs with its default options. The
word "loops" adds for loops (nested two deep) and while loops whose bodies
read the loop variable. The word "calls" adds element assignments and reads
of a register array m(0 to 3) through the variable index n, and calls of
two functions (bit and vector results, a nested call in an actual) and two
procedures (out and inout parameters), which the generator expands inline.
With --part K/N all COUNT processes are made from SEED as without it, and
only those whose number is K modulo N are checked: the N parts together
check what one run checks, and may run side by side.
Exit status 1 on any disagreement.
"""
import itertools
import os
import random
import re
import subprocess
import sys

BITS = ["a", "b", "c"]           # input ports
WIDTH = {"a": 1, "b": 1, "c": 1, "n": 2, "x": 3, "r": 1, "w": 3}
ASSIGNED = ["x", "r"]            # registers the body assigns
READ_ONLY = ["n"]                # a register never assigned: an input
ARRAY = ["m[%d]" % k for k in range(4)]  # the elements of m(0 to 3), "calls" only


def mask(v, w):
    return v & ((1 << w) - 1)


# ---- Random processes ------------------------------------------------------

def bit_expr(rng, depth=0):
    k = rng.randrange(6 if depth < 2 else 2)
    if k == 0:
        return rng.choice(BITS + ["r"])
    if k == 1:
        return ["not", rng.choice(BITS + ["r"])]
    if k == 2:
        return [rng.choice(["and", "or", "xor", "nand", "nor"]), bit_expr(rng, depth + 1), bit_expr(rng, depth + 1)]
    if k == 3:
        return [rng.choice(["eq", "ne", "lt", "gt", "le", "ge"]), rng.choice(["n", "x"]), rng.randrange(4)]
    if k == 4:
        return rng.randrange(2)
    return ["and", rng.choice(BITS), [rng.choice(["eq", "gt"]), "n", rng.randrange(4)]]


def vec_expr(rng):
    k = rng.randrange(6)
    if k == 0:
        return rng.randrange(8)
    if k == 1:
        return "n"
    if k == 2:
        return ["plus", "x", rng.randrange(1, 4)]
    if k == 3:
        return ["minus", "x", "n"]
    if k == 4:
        return ["xor", "x", "n"]
    return ["plus", "n", "x"]


def cond_expr(rng):
    # Conditions read only what the body never assigns.
    k = rng.randrange(6)
    if k == 0:
        return rng.choice(BITS)
    if k == 1:
        return ["not", rng.choice(BITS)]
    if k == 2:
        return [rng.choice(["and", "or"]), rng.choice(BITS), ["not", rng.choice(BITS)]]
    if k == 3:
        return [rng.choice(["eq", "ne", "gt", "lt", "ge", "le"]), "n", rng.randrange(4)]
    if k == 4:
        return ["and", [rng.choice(["eq", "gt"]), "n", rng.randrange(4)], rng.choice(BITS)]
    return [rng.choice(["xor", "nor"]), rng.choice(BITS), rng.choice(BITS)]


CALLS = False   # set by the word "calls"

# The subprograms of the "calls" runs: (driver form, meaning).
SUBPROGRAMS = """
  (function fand bit 3 (formals (p in bit) (q in bit)) (locals (t bit))
    (body (4 assignment t (and p q)) (5 assignment fand t)))
  (function fadd (vector 2 0) 6 (formals (u in (vector 2 0)) (d in (vector 1 0)))
    (body (7 assignment fadd (plus u d))))
  (procedure pinc 8 (formals (v inout (vector 2 0)) (e in (vector 1 0)))
    (body (9 assignment v (plus v e))))
  (procedure pset 10 (formals (o out bit) (s in bit))
    (body (11 if s (begin (assignment o 1)) (begin (assignment o 0)))))
"""


def call_statement(rng):
    k = rng.randrange(7)
    if k == 0:
        value = ["fand", rng.choice(BITS + ["r"]), bit_expr(rng)] if rng.randrange(2) else bit_expr(rng)
        return ["assignment", ["aref", "m", "n"], value]
    if k == 1:
        return ["assignment", "r", ["aref", "m", "n"]]
    if k == 2:
        return ["assignment", ["aref", "m", rng.randrange(4)], ["aref", "m", "n"]]
    if k == 3:
        inner = ["fand", rng.choice(BITS), rng.choice(BITS + ["r"])] if rng.randrange(2) else bit_expr(rng)
        return ["assignment", "r", ["fand", inner, rng.choice(BITS + ["r"])]]
    if k == 4:
        return ["assignment", "x", ["fadd", rng.choice(["x", rng.randrange(8)]), "n"]]
    if k == 5:
        return ["pinc", "x", rng.choice(["n", rng.randrange(4)])]
    return ["pset", "r", rng.choice(BITS)]


def statement(rng, depth, loops=False):
    k = rng.randrange(7 if depth < 3 else 3)
    if loops and depth < 2 and rng.randrange(4) == 0:
        return loop(rng, depth)
    if CALLS and rng.randrange(3) == 0:
        return call_statement(rng)
    if k == 0:
        return ["assignment", "r", bit_expr(rng)]
    if k == 1:
        return ["assignment", "x", vec_expr(rng)]
    if k == 2:
        return ["assignment", "x", ["plus", "x", 1]] if rng.randrange(2) else ["assignment", "x", ["minus", "x", 1]]
    if k in (3, 4):
        s = ["if", cond_expr(rng), block(rng, depth + 1, loops)]
        if rng.randrange(2):
            s.append(block(rng, depth + 1, loops))
        return s
    if k == 5:
        values = list(range(4))
        rng.shuffle(values)
        alts, i = [], 0
        while i < len(values) and len(alts) < 3:
            take = rng.randrange(1, 3)
            alts.append([values[i:i + take], block(rng, depth + 1, loops)])
            i += take
        return ["case", "n"] + alts
    return ["assignment", "r", bit_expr(rng)]


LOOP_VARS = ["i", "k"]


def loop(rng, depth):
    """A for loop over i (k when nested) or a while loop over w, whose body
    reads the loop variable."""
    is_while = depth == 0 and rng.randrange(3) == 0
    var = "w" if is_while else LOOP_VARS[depth]
    uses = [["assignment", "x", ["plus", "x", var]],
            ["if", [rng.choice(["gt", "eq", "lt"]), var, rng.randrange(3)], ["begin", statement(rng, 2)]],
            ["assignment", "r", ["and", rng.choice(BITS), [rng.choice(["eq", "ne"]), var, rng.randrange(3)]]]]
    body = [rng.choice(uses)] + [statement(rng, depth + 1, True) for _ in range(rng.randrange(2))]
    rng.shuffle(body)
    if is_while:
        step = rng.choice([1, 2])
        return ["begin", ["assignment", "w", rng.randrange(2)],
                ["while", ["lt", "w", rng.randrange(2, 6)],
                 ["begin", ["assignment", "w", ["plus", "w", step]], ["assignment", "x", ["plus", "x", "w"]]]
                 + body[:1]]]
    lo, hi = rng.randrange(3), rng.randrange(3)
    if rng.randrange(2):
        return ["for", ["assignment", var, min(lo, hi)], "to", max(lo, hi), ["begin"] + body]
    return ["for", ["assignment", var, max(lo, hi)], "downto", min(lo, hi), ["begin"] + body]


def block(rng, depth, loops=False):
    n = rng.randrange(1, 3)
    return ["begin"] + [statement(rng, depth, loops) for _ in range(n)]


def body(rng, loops=False):
    stmts = [statement(rng, 0, loops) for _ in range(rng.randrange(2, 5))]
    if rng.randrange(3) == 0:
        stmts.insert(rng.randrange(len(stmts) + 1), ["waitfor", "c"])
    return stmts


def sexp(x):
    if isinstance(x, list):
        return "(" + " ".join(sexp(i) for i in x) + ")"
    return str(x)


def fixture(name, stmts, optimal, options):
    ports = "\n".join("  (port %s in bit %d)" % (b, i + 1) for i, b in enumerate(BITS))
    return ("(entity %s\n  (options no_line_number %s optimal=%d)\n%s\n%s"
            "  (process p1\n    (register x (vector 2 0))\n    (register r bit)\n"
            "    (register n (vector 1 0))\n    (register w (vector 2 0))\n    (register m (vector 0 3))\n"
            "    (body begin %s)))\n"
            % (name, options, optimal, ports, SUBPROGRAMS if CALLS else "", " ".join(sexp(s) for s in stmts)))


# ---- The VHDL meaning -------------------------------------------------------

def ev(e, env):
    if isinstance(e, int):
        return e
    if isinstance(e, str):
        return env[e]
    op = e[0]
    if op == "aref":
        return env["m[%d]" % ev(e[2], env)]
    if op == "fand":
        return ev(e[1], env) & ev(e[2], env)
    if op == "fadd":
        return mask(ev(e[1], env) + ev(e[2], env), 3)
    if op == "not":
        return 1 - ev(e[1], env)
    x, y = ev(e[1], env), ev(e[2], env)
    return {"and": x & y, "or": x | y, "xor": x ^ y, "nand": 1 - (x & y), "nor": 1 - (x | y),
            "eq": int(x == y), "ne": int(x != y), "lt": int(x < y), "gt": int(x > y),
            "le": int(x <= y), "ge": int(x >= y), "plus": x + y, "minus": x - y}[op]


def run_stmt(s, env):
    """False when a wait stops the rest of the body."""
    op = s[0]
    if op == "begin":
        for t in s[1:]:
            if not run_stmt(t, env):
                return False
        return True
    if op == "assignment":
        target = s[1]
        if isinstance(target, list):
            target = "m[%d]" % ev(target[2], env)
        env[target] = mask(ev(s[2], env), WIDTH.get(target, 1))
    elif op == "pinc":
        env["x"] = mask(env["x"] + ev(s[2], env), 3)
    elif op == "pset":
        target = s[1] if isinstance(s[1], str) else "m[%d]" % ev(s[1][2], env)
        env[target] = ev(s[2], env)
    elif op == "if":
        if ev(s[1], env):
            return run_stmt(s[2], env)
        if len(s) > 3:
            return run_stmt(s[3], env)
    elif op == "case":
        v = env[s[1]]
        for choices, st in s[2:]:
            if v in choices:
                return run_stmt(st, env)
    elif op == "waitfor":
        return ev(s[1], env) != 0
    elif op == "for":
        var, lo, hi = s[1][1], s[1][2], s[3]
        saved = env.get(var)
        values = range(lo, hi + 1) if s[2] == "to" else range(lo, hi - 1, -1)
        for value in values:
            env[var] = value
            run_stmt(s[4], env)
        env.pop(var)
        if saved is not None:
            env[var] = saved
    elif op == "while":
        while ev(s[1], env):
            run_stmt(s[2], env)
    return True


# ---- The guidance file's meaning ----------------------------------------------

NAME = re.compile(r"^([A-Za-z_]\w*)(?:\[(\d+):(\d+)\])?$")
ELEMENT = re.compile(r"^([A-Za-z_]\w*)\[(\d+)\]$")


def key(tok):
    """The variable a name stands for: an element a[k] is a variable of its own."""
    m = ELEMENT.match(tok)
    return "%s[%s]" % (m.group(1), m.group(2)) if m else NAME.match(tok).group(1)
BINOPS = {"&&": lambda x, y, w: x & y, "||": lambda x, y, w: x | y, "^": lambda x, y, w: x ^ y,
          "+": lambda x, y, w: x + y, "-": lambda x, y, w: x - y, "*": lambda x, y, w: x * y,
          "==": lambda x, y, w: int(x == y), "!=": lambda x, y, w: int(x != y),
          ">": lambda x, y, w: int(x > y), ">=": lambda x, y, w: int(x >= y),
          "<": lambda x, y, w: int(x < y), "<=": lambda x, y, w: int(x <= y)}
CMP = {"=": lambda x, y: x == y, "!=": lambda x, y: x != y, ">": lambda x, y: x > y,
       "<=": lambda x, y: x <= y, "<": lambda x, y: x < y, ">=": lambda x, y: x >= y}


class File:
    def __init__(self, text):
        lines = text.split("\n")
        self.widths = {}
        i = lines.index("$ register declarations") + 1
        while lines[i] != "$ inputs-outputs section":
            m = re.match(r"^(\w+)(?:\[(\d+):(\d+)\])?;$", lines[i])
            if m:
                self.widths[m.group(1)] = abs(int(m.group(2)) - int(m.group(3))) + 1 if m.group(2) else 1
            i += 1
        start = lines.index("$ main program") + 1
        end = lines.index("$ initialization section")
        self.stmts = []
        for line in lines[start:end]:
            if not line.strip() or line.startswith(";"):
                continue
            self.stmts.append(self.parse(line))

    def parse(self, line):
        s = line.rstrip()
        if not s.endswith(";"):
            raise ValueError("no statement end: %r" % line)
        s = s[:-1]
        lhs, rhs = s.split(" = ", 1)
        row = ""
        if " : " in rhs:
            rhs, row = rhs.split(" : ", 1)
        return lhs.strip(), rhs.split(), row.split()

    def width(self, name, env):
        if ELEMENT.match(name):
            return 1
        m = NAME.match(name)
        base = m.group(1)
        if m.group(2):
            return abs(int(m.group(2)) - int(m.group(3))) + 1
        return self.widths.get(base, WIDTH.get(base, 1))

    def operand(self, tok, env):
        if re.fullmatch(r"-?\d+", tok):
            return int(tok)
        if not NAME.match(tok) and not ELEMENT.match(tok):
            raise ValueError("unknown operand %r" % tok)
        return env.get(key(tok), 0)

    def expr(self, toks, i, env):
        t = toks[i]
        if t == "!":
            if i + 1 < len(toks) and toks[i + 1] in ("&&", "||"):
                x, j = self.expr(toks, i + 2, env)
                y, j = self.expr(toks, j, env)
                return (1 - ((x & y) if toks[i + 1] == "&&" else (x | y))) & 1, j
            x, j = self.expr(toks, i + 1, env)
            return 1 - (x & 1), j
        if t in BINOPS:
            x, j = self.expr(toks, i + 1, env)
            y, j = self.expr(toks, j, env)
            return BINOPS[t](x, y, 0), j
        return self.operand(t, env), i + 1

    def holds(self, row, env):
        i = 0
        while i < len(row):
            name = row[i]
            if row[i + 1] in CMP:
                op, other, i = row[i + 1], row[i + 2], i + 3
            else:
                op, other, i = "=", row[i + 1], i + 2
            if not CMP[op](self.operand(name, env), self.operand(other, env)):
                return False
        return True

    def run(self, env):
        for lhs, rhs, row in self.stmts:
            if row and not self.holds(row, env):
                continue
            name = key(lhs)
            w = self.width(lhs, env)
            if rhs and rhs[0] in ("@XINC", "@XDEC"):
                v = self.operand(rhs[1], env) + (1 if rhs[0] == "@XINC" else -1)
            elif rhs and rhs[0] == "?":
                v, j = self.expr(rhs, 1, env)
                if j != len(rhs):
                    raise ValueError("trailing tokens in %r" % " ".join(rhs))
            else:
                v, j = self.expr(rhs, 0, env)
            env[name] = mask(v, w)


def check(driver, work, name, stmts, options):
    failures = 0
    for optimal in (1000, 2, 1):
        path = os.path.join(work, "%s_%d.sexp" % (name, optimal))
        with open(path, "w") as f:
            f.write(fixture(name, stmts, optimal, options))
        r = subprocess.run([driver, path], cwd=work, capture_output=True, text=True)
        out = os.path.join(work, name.lower() + ".bif")
        if r.returncode != 0:
            print("driver status", r.returncode, "for", path, r.stderr)
            return 1
        with open(out) as f:
            text = f.read()
        os.remove(out)
        try:
            model = File(text)
        except (ValueError, IndexError) as err:
            print("unreadable guidance file for", path, err)
            return 1
        assigned = ASSIGNED + (ARRAY if CALLS else [])
        names = BITS + READ_ONLY + assigned
        for vals in itertools.product(*[range(1 << WIDTH.get(n, 1)) for n in names]):
            env = dict(zip(names, vals))
            want = dict(env)
            run_stmt(["begin"] + stmts, want)
            got = dict(env)
            model.run(got)
            if any(want[v] != got[v] for v in assigned):
                print("disagree:", path, "inputs", env, "want", {v: want[v] for v in assigned},
                      "got", {v: got[v] for v in assigned})
                print(text)
                failures += 1
                break
        if failures:
            break
    return failures


def part_of(words):
    """Takes "--part K/N" out of the words: (K, N), or (0, 1) without it."""
    if "--part" not in words:
        return 0, 1
    i = words.index("--part")
    k, n = (int(v) for v in words[i + 1].split("/"))
    if not 0 <= k < n:
        raise SystemExit("--part K/N needs 0 <= K < N")
    del words[i:i + 2]
    return k, n


def main(argv):
    driver, work, count, seed = argv[1], argv[2], int(argv[3]), int(argv[4])
    words = argv[5:]
    part, parts = part_of(words)
    global CALLS
    loops = "loops" in words
    CALLS = "calls" in words
    options = " ".join(a for a in words if a not in ("loops", "calls"))
    rng = random.Random(seed)
    failures = 0
    checked = 0
    for k in range(count):
        stmts = body(rng, loops)  # made for every k, so that each part sees the same processes
        if k % parts != part:
            continue
        failures += check(driver, work, "P%d" % k, stmts, options)
        checked += 1
        if failures > 3:
            break
    print(checked, "processes,", failures, "failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
