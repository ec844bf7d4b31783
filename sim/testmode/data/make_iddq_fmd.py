#!/usr/bin/env python3
"""Writes the default IDDQ fault-model library (iddq.fmd) of the suite.

usage: make_iddq_fmd.py <output file>

Every primitive that IDDQ testing applies to gets one model per input count:
the logic gates (and, nand, or, nor with 1 to 32 inputs; xor, xnor with 2 to
8; buf, not) and the tri-state drivers (bufif0, bufif1, notif0, notif1,
KYP_TSB, KYP_TSI). Storage, wired, strength-restoring and pull elements take
no model.

Each primitive is taken as the static CMOS circuit it stands for, a chain of
stages, each stage an output node with an NMOS pull-down network and a PMOS
pull-up network built from series and parallel transistors:

  not        one inverter
  nand/nor   one stage: series NMOS and parallel PMOS (nor: the dual)
  and/or     nand/nor followed by an inverter
  buf        two inverters
  xor/xnor   input inverters and an AOI22 stage per input after the first
             (xor = ~(a b + a' b'), xnor = ~(a b' + a' b)), chained
  bufif/notif and KYP_TSB/KYP_TSI
             an enable inverter, for the buffers a data inverter, and a
             clocked inverter (two PMOS and two NMOS in series)

The faults are the transistor shorts (source to drain) of every transistor.
A short is detected by IDDQ in a state where it closes a path from the
supply to ground: its stage's pull-up and pull-down networks both conduct
with the shorted transistor conducting. Every state of the inputs is
evaluated; a detect entry lists the faults one state detects, with the
state's output value (a tri-state output that is off gives "+": another
driver may hold the net).

Fault names: N<k>/P<k> for the k-th NMOS/PMOS transistor of a one-stage
gate (k is the input position), and <stage>_N<k>/<stage>_P<k> otherwise,
with stages IA, IB... (input inverters), G1, G2... (logic stages), IO (the
output inverter), IE (enable inverter), ID (data inverter), T (clocked
inverter). For and/nand/or/nor the states are written as cubes with "+"
(one entry per input instead of 2^n states); they are checked here against
the full evaluation for up to 8 inputs."""
import itertools
import sys

# A network is ("t", kind, gate_node, name) for a transistor, or ("s", [...])
# / ("p", [...]) for transistors in series / in parallel.


def conducts(net, values, short):
    kind = net[0]
    if kind == "t":
        _, mos, gate, name = net
        if name == short:
            return True
        v = values[gate]
        return v == 1 if mos == "n" else v == 0
    parts = [conducts(n, values, short) for n in net[1]]
    return all(parts) if kind == "s" else any(parts)


def transistors(net):
    if net[0] == "t":
        return [net[3]]
    return [t for n in net[1] for t in transistors(n)]


class Stage:
    def __init__(self, out, pull_down, pull_up):
        self.out, self.pd, self.pu = out, pull_down, pull_up

    def evaluate(self, values):
        down = conducts(self.pd, values, None)
        up = conducts(self.pu, values, None)
        assert not (down and up), "a fault-free stage never shorts the supply"
        values[self.out] = 0 if down else 1 if up else "Z"


def inverter(out, a, prefix):
    return Stage(out, ("t", "n", a, prefix + "N"), ("t", "p", a, prefix + "P"))


def nand_stage(out, ins, names):
    return Stage(out, ("s", [("t", "n", a, "N" + k) for a, k in zip(ins, names)]),
                 ("p", [("t", "p", a, "P" + k) for a, k in zip(ins, names)]))


def nor_stage(out, ins, names):
    return Stage(out, ("p", [("t", "n", a, "N" + k) for a, k in zip(ins, names)]),
                 ("s", [("t", "p", a, "P" + k) for a, k in zip(ins, names)]))


def aoi22(out, x, y, xb, yb, xnor, prefix):
    """out = ~(x y + x' y') for xor, ~(x y' + x' y) for xnor."""
    second = (xb, y) if xnor else (xb, yb)
    first = (x, yb) if xnor else (x, y)
    pd = ("p", [("s", [("t", "n", first[0], prefix + "N1"), ("t", "n", first[1], prefix + "N2")]),
                ("s", [("t", "n", second[0], prefix + "N3"), ("t", "n", second[1], prefix + "N4")])])
    pu = ("s", [("p", [("t", "p", first[0], prefix + "P1"), ("t", "p", first[1], prefix + "P2")]),
                ("p", [("t", "p", second[0], prefix + "P3"), ("t", "p", second[1], prefix + "P4")])])
    return Stage(out, pd, pu)


def clocked_inverter(out, data, en, en_b, prefix):
    """Drives ~data while en = 1 (en_b its complement); off otherwise."""
    return Stage(out, ("s", [("t", "n", data, prefix + "N1"), ("t", "n", en, prefix + "N2")]),
                 ("s", [("t", "p", data, prefix + "P1"), ("t", "p", en_b, prefix + "P2")]))


def gate_stages(kind, n):
    ins = ["i%d" % k for k in range(1, n + 1)]
    ks = [str(k) for k in range(1, n + 1)]
    if kind == "not":
        return ins, [Stage("o", ("t", "n", "i1", "N1"), ("t", "p", "i1", "P1"))]
    if kind == "buf":
        return ins, [inverter("t", "i1", "ID_"), inverter("o", "t", "IO_")]
    if kind in ("nand", "nor"):
        return ins, [(nand_stage if kind == "nand" else nor_stage)("o", ins, ks)]
    if kind in ("and", "or"):
        first = (nand_stage if kind == "and" else nor_stage)("t", ins, ks)
        return ins, [first, inverter("o", "t", "IO_")]
    if kind in ("xor", "xnor"):
        stages = [inverter("i%db" % k, "i%d" % k, "I%s_" % chr(64 + k)) for k in range(1, n + 1)]
        prev = "i1"
        for k in range(2, n + 1):
            last = k == n
            out = "o" if last else "x%d" % k
            if prev != "i1":
                stages.append(inverter(prev + "b", prev, "X%d_" % (k - 1)))
            stages.append(aoi22(out, prev, "i%d" % k, prev + "b", "i%db" % k, kind == "xnor" and last,
                                "G%d_" % (k - 1)))
            prev = out
        return ins, stages
    # Tri-state drivers: (data pin, enable pin, enable level, inverting).
    tri = {"bufif1": (0, 1, 1, False), "bufif0": (0, 1, 0, False), "notif1": (0, 1, 1, True),
           "notif0": (0, 1, 0, True), "KYP_TSB": (1, 0, 1, False), "KYP_TSI": (1, 0, 0, False)}
    d, e, level, inverting = tri[kind]
    data, en = ins[d], ins[e]
    stages = [inverter("eb", en, "IE_")]
    on, on_b = (en, "eb") if level == 1 else ("eb", en)
    if not inverting:
        stages.append(inverter("db", data, "ID_"))
        data = "db"
    stages.append(clocked_inverter("o", data, on, on_b, "T_"))
    return ins, stages


def fault_names(stages):
    names = []
    for s in stages:
        names += transistors(s.pd) + transistors(s.pu)
    return names


def detections(ins, stages, state):
    values = dict(zip(ins, state))
    for s in stages:
        s.evaluate(values)
    found = []
    for s in stages:
        for t in transistors(s.pd) + transistors(s.pu):
            if conducts(s.pd, values, t) and conducts(s.pu, values, t):
                found.append(t)
    return values["o"], found


def enumerated(kind, n):
    ins, stages = gate_stages(kind, n)
    entries = []
    for state in itertools.product((0, 1), repeat=n):
        out, found = detections(ins, stages, state)
        if found:
            entries.append(("".join(map(str, state)) + ("+" if out == "Z" else str(out)), found))
    return fault_names(stages), entries


def cubes(kind, n):
    """and/nand/or/nor written with "+": the same detections as every state."""
    ks = [str(k) for k in range(1, n + 1)]
    ctrl = 0 if kind in ("nand", "and") else 1  # the controlling input value
    nc = 1 - ctrl
    inv = kind in ("and", "or")
    stage_out = ctrl  # output of the nand/nor stage with every input non-controlling
    entries = []
    all_nc = str(nc) * n
    series = "P" if kind in ("nand", "and") else "N"  # parallel network's transistors
    chain = "N" if series == "P" else "P"
    out_all = 1 - stage_out if inv else stage_out
    # Every input non-controlling: each transistor of the parallel network
    # (off) is detected, and the output inverter's device that is off.
    first = [series + k for k in ks] + (["IO_" + ("N" if stage_out == 0 else "P")] if inv else [])
    entries.append((all_nc + str(out_all), first))
    for i in range(n):
        state = all_nc[:i] + str(ctrl) + all_nc[i + 1:]
        out = stage_out if inv else 1 - stage_out
        entries.append((state + str(out), [chain + ks[i]]))
    if inv:
        # Any controlling input: the stage output is 1 - stage_out, the
        # inverter's other device is off.
        dev = "IO_" + ("P" if stage_out == 0 else "N")
        out = stage_out
        for i in range(n):
            entries.append(("+" * i + str(ctrl) + "+" * (n - i - 1) + str(out), [dev]))
    names = [p + k for p in ("N", "P") for k in ks] + (["IO_N", "IO_P"] if inv else [])
    return names, entries


def expand(pattern):
    options = [("0", "1") if c == "+" else (c,) for c in pattern]
    return ["".join(p) for p in itertools.product(*options)]


def check_cubes(kind, n):
    names, entries = cubes(kind, n)
    full_names, full = enumerated(kind, n)
    assert sorted(names) == sorted(full_names), (kind, n, names, full_names)
    got = {}
    for pattern, faults in entries:
        for state in expand(pattern[:n]):
            got.setdefault(state, set()).update(faults)
            out = pattern[n]
            assert out != "+"
    want = {p[:n]: set(f) for p, f in full}
    assert got == want, (kind, n)
    outs = {p[:n]: p[n] for p, _ in full}
    for pattern, _ in entries:
        for state in expand(pattern[:n]):
            assert outs[state] == pattern[n], (kind, n, state)


def model(kind, n, lines):
    if kind in ("and", "nand", "or", "nor"):
        if n <= 8:
            check_cubes(kind, n)
        _, entries = cubes(kind, n)
    else:
        _, entries = enumerated(kind, n)
    lines.append("$IDDQ_MODEL")
    lines.append("%s %d 1" % (kind, n))
    lines.append("$DETECT")
    for pattern, faults in entries:
        lines.append("%s %s" % (pattern, " ".join(faults)))
    lines.append("$END")


def main():
    lines = ["-- Default IDDQ fault models: transistor shorts of static CMOS gates.",
             "-- Written by make_iddq_fmd.py; each model gives, for one primitive and",
             "-- input count, the input states (then the output) under which a short",
             "-- makes the quiescent supply current rise, and the shorts it shows.", ""]
    for kind in ("and", "nand", "or", "nor"):
        for n in range(1, 33):
            model(kind, n, lines)
    for kind in ("xor", "xnor"):
        for n in range(2, 9):
            model(kind, n, lines)
    for kind in ("buf", "not", "bufif0", "bufif1", "notif0", "notif1", "KYP_TSB", "KYP_TSI"):
        model(kind, {"buf": 1, "not": 1}.get(kind, 2), lines)
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
