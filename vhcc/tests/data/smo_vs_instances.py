#!/usr/bin/env python3
"""Compares the decoded .smo/.sms of a design of tests/sema/gen_structural.py
with the instance lines that generator expects, for the tests of vhcc.

Usage: smo_vs_instances.py READER DIR NAME EXPECTED

Runs READER (smo_read.py) on DIR/NAME and checks every instance against the
expected line "label component [generic ...] actual ... actual=formal ...":
the label; the type code 1024 + the component's position in the model
section; the pins' nets (an "open" actual is a net "UNUSED"); the formal
names of the name associations when the line holds pairs; the generic texts
("<value> ") when the line gives positional values. Prints the differences
and exits 1 when there are any.
"""
import shlex
import subprocess
import sys


def main():
    reader, d, name, expected = sys.argv[1:5]
    out = subprocess.run([sys.executable, reader, d, name], capture_output=True, text=True)
    if out.returncode:
        print(out.stdout + out.stderr)
        sys.exit(1)
    lines = out.stdout.splitlines()
    models = [l.split()[1] for l in lines if l.startswith("model ")]
    got = []
    for l in lines:
        if not l.startswith("inst "):
            continue
        f = shlex.split(l)
        label, code, rest = f[1], int(f[2]), f[3:]
        pins, assoc, gens, mode = [], [], [], "pins"
        for t in rest:
            if t in ("assoc", "generic"):
                mode = t
            elif mode == "pins":
                pins.append(t.split(":", 1)[1])
            elif mode == "assoc":
                assoc.append(t)
            else:
                gens.append(t)
        got.append((label, code, pins, assoc, gens))
    exp = []
    for l in open(expected).read().splitlines():
        head, _, tail = l.partition("[")
        label, comp = head.split()
        gtext, _, acts = tail.partition("]")
        pins, assoc = [], []
        for a in acts.split():
            actual, _, formal = a.partition("=")
            pins.append("UNUSED" if actual == "open" else actual.upper())
            if formal:
                assoc.append(formal.upper())
        code = 1024 + models.index(comp.upper()) + 1 if comp.upper() in models else -1
        exp.append((label.upper(), code, pins, assoc, [g + " " for g in gtext.split()]))
    bad = 0
    if len(got) != len(exp):
        print("%d instances, expected %d" % (len(got), len(exp)))
        bad = 1
    for g, e in zip(got, exp):
        same = g[:4] == e[:4] and (not e[4] or g[4] == e[4])
        if not same:
            print("got      %s\nexpected %s" % (g, e))
            bad = 1
    sys.exit(bad)


if __name__ == "__main__":
    main()
