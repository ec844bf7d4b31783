#!/usr/bin/env python3
"""Circuit-summary figures of an ISCAS .bench netlist, built the way
sim/tests/bench2ckt.py builds it (each DFF a DFF1 on the added clock input
CK, SET and CLR on KYP_SUPPLY1), computed independently of the suite:

- dead nets: nets from which no primary output is reachable (any element);
- longest combinational path: the most nets on a path that starts at a
  primary input or a flip-flop output and runs through gates (not through
  flip-flops) over nets that are not dead (dynamic programming over the
  acyclic gate graph);
- cone counts: for every net that is not dead and is not the output of a
  one-input gate, the number of distinct primary inputs, supply nets and
  flip-flop outputs at the base of its gate fan-in cone;
- uninitialisable flip-flops from the sequential controllabilities of
  tap_oracle.py (99999999 infinite).

Usage: summary_oracle.py <file.bench>
       summary_oracle.py <file.bench> --path <net>...   prints "path ok" when
       each net after the first is the output of a gate (not a flip-flop)
       that reads the net before it, else "path bad <a> <b>".
Prints lines "key value...": elements, inputs, outputs, type <NAME> <n>,
uninit/uninit0/uninit1 <n>, longest <nets>, cone <count> <apex names...>.
"""
import os
import subprocess
import sys
from collections import defaultdict, deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tap_oracle import parse  # noqa: E402  (the same netlist reading)

INF = 99999999
NAMES = {"AND": "AND_GATE", "NAND": "NAND_GATE", "OR": "OR_GATE", "NOR": "NOR_GATE", "BUF": "BUF_GATE",
         "INV": "INV_GATE", "XOR": "XOR_GATE", "XNOR": "XNOR_GATE", "DFF": "DFF1_GATE"}


def main():
    bench = sys.argv[1]
    inputs, outputs, gates = parse(bench)
    driver = {o: (t, a) for o, t, a in gates}
    fanin_users = defaultdict(list)  # net -> outputs of elements reading it
    for o, t, a in gates:
        for n in a:
            fanin_users[n].append(o)
    nets = set(inputs) | set(outputs) | set(driver)
    for _, _, a in gates:
        nets.update(a)

    if len(sys.argv) > 2 and sys.argv[2] == "--path":
        path = sys.argv[3:]
        for a, b in zip(path, path[1:]):
            if b not in driver or driver[b][0] == "DFF" or a not in driver[b][1]:
                print("path bad", a, b)
                return
        print("path ok")
        return

    print("elements", len(gates))
    counts = defaultdict(int)
    for _, t, _ in gates:
        counts[t] += 1
    for t, c in counts.items():
        print("type", NAMES[t], c)
    print("inputs", len(inputs))
    print("outputs", len(outputs))

    # Dead nets: backwards from the outputs through every element.
    live = set(outputs)
    todo = deque(outputs)
    while todo:
        n = todo.popleft()
        if n in driver:
            for i in driver[n][1]:
                if i not in live:
                    live.add(i)
                    todo.append(i)
    dead = nets - live

    # Longest path: nets on the longest gate path from a start net.
    starts = list(inputs) + [o for o, t, _ in gates if t == "DFF"]
    order = []  # topological order of gate outputs (gates only)
    indeg = {o: sum(1 for i in a if i in driver and driver[i][0] != "DFF") for o, t, a in gates if t != "DFF"}
    ready = deque(o for o, d in indeg.items() if d == 0)
    while ready:
        o = ready.popleft()
        order.append(o)
        for u in fanin_users[o]:
            if u in indeg:
                indeg[u] -= 1
                if indeg[u] == 0:
                    ready.append(u)
    length = {}
    for s in starts:
        length[s] = 1
    for o in order:
        if o in dead:
            continue
        best = max((length[i] for i in driver[o][1] if i in length), default=0)
        if best > 0:
            length[o] = best + 1
    print("longest", max(length.values(), default=0))

    # Cone counts.
    leaves = set(inputs) | {"KYP_SUPPLY1"} | {o for o, t, _ in gates if t == "DFF"}
    best, apexes = 0, []
    for n in nets:
        if n in dead or (n in driver and len(driver[n][1]) == 1):
            continue
        seen, stack, count = {n}, [n], 0
        while stack:
            m = stack.pop()
            if m in leaves:
                count += 1
                continue
            if m not in driver:
                continue
            for i in driver[m][1]:
                if i not in seen:
                    seen.add(i)
                    stack.append(i)
        if count > best:
            best, apexes = count, [n]
        elif count == best:
            apexes.append(n)
    print("cone", best, *sorted(apexes))

    # Initialisation classes from the sequential controllabilities.
    out = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tap_oracle.py"),
                          bench], check=True, capture_output=True, text=True).stdout
    sc = {}
    for line in out.splitlines():
        f = line.split()
        sc[f[0]] = (int(f[4]), int(f[5]))
    u = u0 = u1 = 0
    for o, t, _ in gates:
        if t != "DFF":
            continue
        s0, s1 = sc[o]
        if s0 >= INF and s1 >= INF:
            u += 1
        elif s0 >= INF:
            u0 += 1
        elif s1 >= INF:
            u1 += 1
    print("uninit", u)
    print("uninit0", u0)
    print("uninit1", u1)


if __name__ == "__main__":
    main()
