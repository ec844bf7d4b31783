#!/usr/bin/env python3
"""Toggle counts and toggle-select coverage from a VCD file.

Independent of the simulator's counting: it reads the value changes that
the VCD writer dumped and applies the toggle rules (a change into the other
0/1 class counts, unknown and floating values are skipped, the first known
value is no toggle).

  toggle_oracle.py counts <vcd>
      one line "sum t0 t1 name" per net (name order), then
      "toggled <nets that toggled>" and "nets <declared nets>"
  toggle_oracle.py status <vcd> <vector>...
      the value class of every net at the end of each given vector (the
      vector period is the first positive time at which an input changes),
      one line "name letter" (N, 0, 1, B) per net, then "zeros <n>" and
      "ones <n>"
"""
import sys


def read_vcd(path):
    names, changes, times = {}, [], []
    t = 0
    in_defs = True
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if in_defs:
                if w[0] == "$var":
                    ident, name = w[3], w[4]
                    if len(w) > 6 and w[5].startswith("["):
                        name += w[5]
                    names.setdefault(ident, []).append(name)
                elif w[0] == "$enddefinitions":
                    in_defs = False
                continue
            if w[0].startswith("#"):
                t = int(w[0][1:])
                times.append(t)
            elif w[0][0] in "01xzXZ" and not w[0].startswith("$"):
                changes.append((t, w[0][1:], w[0][0].lower()))
    return names, changes


def counts(path):
    names, changes = read_vcd(path)
    last, t0, t1 = {}, {}, {}
    for _, ident, v in changes:
        if v not in "01":
            continue
        if ident in last and last[ident] != v:
            (t0 if v == "0" else t1)[ident] = (t0 if v == "0" else t1).get(ident, 0) + 1
        last[ident] = v
    rows, toggled = [], 0
    for ident, ns in names.items():
        a, b = t0.get(ident, 0), t1.get(ident, 0)
        toggled += 1 if a + b else 0
        for n in ns:
            rows.append((n, a, b))
    for n, a, b in sorted(rows):
        print(a + b, a, b, n)
    print("toggled", toggled)
    print("nets", len(names))


def status(path, vectors):
    names, changes = read_vcd(path)
    period = min(t for t, _, _ in changes if t > 0)
    state = {}
    seen = {ident: set() for ident in names}
    wanted = sorted(vectors)
    i = 0
    for v in wanted:
        end = v * period
        while i < len(changes) and changes[i][0] < end:
            state[changes[i][1]] = changes[i][2]
            i += 1
        for ident in names:
            if state.get(ident) in ("0", "1"):
                seen[ident].add(state[ident])
    zeros = ones = 0
    for ident, ns in sorted(names.items(), key=lambda x: x[1][0]):
        s = seen[ident]
        letter = "B" if len(s) == 2 else ("0" if "0" in s else "1" if "1" in s else "N")
        zeros += "0" in s
        ones += "1" in s
        for n in ns:
            print(n, letter)
    print("zeros", zeros)
    print("ones", ones)


if __name__ == "__main__":
    if sys.argv[1] == "counts":
        counts(sys.argv[2])
    else:
        status(sys.argv[2], [int(x) for x in sys.argv[3:]])
