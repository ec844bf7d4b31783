#!/usr/bin/env python3
"""Independent oracle for the condition printer of the behaviour-model
generator.

Reads lines "EXPR<TAB>FLAG<TAB>ROW": EXPR a JSON tree of a condition over the
bit variables a..e and the integer n (0..7), FLAG the entry's negation flag,
ROW the printed condition part (" : " then the terms). The row is read as
the conjunction of its terms, each written by the term rules:
  V 1 | V 0 | V K | V != 0 | V  != K | V = 1 | V = 0 | V > K | V <= K |
  V < K | V >= K
Brute force over every assignment checks that the row implies the entry
under its flag, and that the two are equivalent when the entry under its
flag is a single product of literals. Exit status 1 on any failure.
"""
import itertools
import json
import sys

BITS = ["a", "b", "c", "d", "e"]
INTS = {"n": range(8)}
OPS = {">": lambda x, y: x > y, "<=": lambda x, y: x <= y, "<": lambda x, y: x < y,
       ">=": lambda x, y: x >= y, "=": lambda x, y: x == y, "!=": lambda x, y: x != y}


def value(t, env):
    # A vector name carries its dimension, as in n[31:0].
    if "[" in t and t.endswith("]"):
        t = t[:t.index("[")]
    return env[t] if t in env else int(t)


def ev(e, env):
    k = e[0]
    if k == "var":
        return env[e[1]] != 0
    if k == "cmp":
        return OPS[e[1]](value(str(e[2]), env), value(str(e[3]), env))
    if k == "not":
        return not ev(e[1], env)
    if k == "paren":
        return ev(e[1], env)
    x, y = ev(e[1], env), ev(e[2], env)
    return {"and": x and y, "or": x or y, "nand": not (x and y), "nor": not (x or y),
            "xor": x != y}[k]


def is_product(e, neg):
    """Syntactically a conjunction of literals once negations are pushed in."""
    k = e[0]
    if k in ("var", "cmp"):
        return True
    if k in ("not", "paren"):
        return is_product(e[1], not neg if k == "not" else neg)
    if k == "and" and not neg or k == "or" and neg:
        return is_product(e[1], neg) and is_product(e[2], neg)
    if k == "nand" and neg or k == "nor" and not neg:
        return is_product(e[1], not neg) and is_product(e[2], not neg)
    return False


def parse_row(row):
    row = row.strip()
    if not row:
        return []
    if not row.startswith(":"):
        raise ValueError("row does not start with ':'")
    toks = row[1:].split()
    terms, i = [], 0
    while i < len(toks):
        name = toks[i]
        if i + 1 >= len(toks):
            raise ValueError("term without value: " + row)
        if toks[i + 1] in OPS:
            terms.append((toks[i + 1], name, toks[i + 2]))
            i += 3
        else:
            terms.append(("=", name, toks[i + 1]))
            i += 2
    return terms


def main():
    failures = 0
    count = 0
    names = BITS + list(INTS)
    domains = [range(2)] * len(BITS) + [INTS[n] for n in INTS]
    envs = [dict(zip(names, vals)) for vals in itertools.product(*domains)]
    for line in open(sys.argv[1]):
        line = line.rstrip("\n")
        if not line:
            continue
        expr_text, flag, row = line.split("\t")
        expr = json.loads(expr_text)
        neg = flag == "1"
        count += 1
        try:
            terms = parse_row(row)
        except (ValueError, IndexError) as err:
            print("unreadable row:", repr(row), err)
            failures += 1
            continue
        exact = is_product(expr, neg)
        for env in envs:
            want = ev(expr, env) != neg
            got = all(OPS[o](value(l, env), value(r, env)) for o, l, r in terms)
            if got and not want or exact and want != got:
                print("fails:", expr_text, "flag", flag, "row", repr(row), "at", env)
                failures += 1
                break
    print(count, "conditions,", failures, "failures")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
