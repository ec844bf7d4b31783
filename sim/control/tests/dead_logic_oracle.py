#!/usr/bin/env python3
"""Checks a dead-logic report against a backward reachability over the
gate-level Verilog netlist it was made from.

usage: dead_logic_oracle.py circuit.v report.txt [all]

The netlist is one flat module of primitive instances "type name (out, in...);"
(the first connection drives). A net is dead when no primary output can be
reached from it through the gates it feeds. From the dead marks the counts
and the listed sections of the report follow; every disagreement is printed
and the status is 1.
"""
import re
import sys

STATE_TYPES = {"kyp_dff1": "dff", "kyp_dlatch": "latch", "kyp_memcell": "ram"}


def parse(path):
    text = re.sub(r"//.*", "", open(path).read())
    inputs, outputs, gates = [], [], []
    for stmt in text.split(";"):
        stmt = " ".join(stmt.split())
        m = re.match(r"^(input|output)\s+(.*)$", stmt)
        if m:
            (inputs if m.group(1) == "input" else outputs).extend(n.strip() for n in m.group(2).split(","))
            continue
        m = re.match(r"^(\w+)\s+(\w+)\s*\((.*)\)$", stmt)
        if m and m.group(1) not in ("module", "wire"):
            conns = [c.strip() for c in m.group(3).split(",")]
            gates.append((m.group(1), m.group(2), conns[0], conns[1:]))
    return inputs, outputs, gates


def expected(inputs, outputs, gates):
    driver = {g[2]: g for g in gates}
    nets = set(inputs) | set(outputs)
    fanout = {}
    for g in gates:
        nets.add(g[2])
        for i in g[3]:
            nets.add(i)
            fanout.setdefault(i, []).append(g[1])
    live, work = set(), list(outputs)
    while work:
        n = work.pop()
        if n in live:
            continue
        live.add(n)
        if n in driver:
            work.extend(driver[n][3])
    dead = nets - live
    c = dict(dead_inputs=0, dead_undriven=0, dead_elements=0, latches=0, dffs=0, rams=0, undriven=0,
             undriven_fanout=0)
    sec = dict(inputs=set(), states=set(), combinational=set(), undriven_dead=set(), undriven_live=set())
    for n in nets:
        is_in = n in inputs
        if n not in driver:
            if is_in:
                if n in dead:
                    c["dead_inputs"] += 1
                    sec["inputs"].add(n)
                continue
            c["undriven"] += 1
            if n in fanout:
                c["undriven_fanout"] += 1
                if n not in dead:
                    sec["undriven_live"].add(n)
            if n in dead:
                c["dead_undriven"] += 1
                sec["undriven_dead"].add(n)
        elif n in dead:
            if is_in:
                c["dead_inputs"] += 1
                sec["inputs"].add(n)
                continue
            c["dead_elements"] += 1
            kind = STATE_TYPES.get(driver[n][0])
            if kind:
                c[{"dff": "dffs", "latch": "latches", "ram": "rams"}[kind]] += 1
                sec["states"].add(n)
            else:
                sec["combinational"].add(n)
    return c, sec


COUNT_LINES = [
    ("dead_inputs", "Number of dead primary inputs"),
    ("dead_undriven", "Number of dead undriven nets"),
    ("dead_elements", "Number of dead elements"),
    ("latches", "Number of dead latches"),
    ("dffs", "Number of dead flip-flops"),
    ("rams", "Number of dead rams"),
    ("undriven", "Number of undriven nets  "),
    ("undriven_fanout", "Number of undriven nets with fanout"),
]
SECTIONS = [
    ("inputs", "Dead primary inputs:", "is dead."),
    ("states", "Dead state elements:", "is dead."),
    ("undriven_live", "Undriven nets with fanout (not dead):", "is undriven."),
    ("combinational", "Dead combinational elements:", "is dead."),
    ("undriven_dead", "Dead undriven nets:", "is dead."),
]


def read_report(text):
    counts, sections, current = {}, {}, None
    for line in text.splitlines():
        for key, label in COUNT_LINES:
            if line.strip().startswith(label.strip()) and (key != "undriven" or "fanout" not in line):
                counts[key] = int(line.split()[-1])
        for key, heading, _ in SECTIONS:
            if line.strip() == heading:
                current = key
                sections[key] = set()
        m = re.match(r"^  Net (\S+) is (dead|undriven)\.$", line)
        if m and current:
            sections[current].add(m.group(1))
    return counts, sections


def main():
    inputs, outputs, gates = parse(sys.argv[1])
    report = open(sys.argv[2]).read()
    show_all = len(sys.argv) > 3 and sys.argv[3] == "all"
    c, sec = expected(inputs, outputs, gates)
    got_c, got_sec = read_report(report)
    errors = []
    for key, _ in COUNT_LINES:
        if got_c.get(key) != c[key]:
            errors.append(f"count {key}: report {got_c.get(key)}, reachability {c[key]}")
    for key, _, _ in SECTIONS:
        want = {n for n in sec[key] if show_all or key in ("inputs", "undriven_live") or
                not n.upper().endswith("UNUSED")}
        if not want and key not in got_sec:
            continue
        if got_sec.get(key) != want:
            errors.append(f"section {key}: report {sorted(got_sec.get(key, set()))}, reachability {sorted(want)}")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
