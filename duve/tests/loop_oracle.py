#!/usr/bin/env python3
"""Flip-flops on sequential feedback loops of an ISCAS .bench netlist.

usage: loop_oracle.py <bench>

Prints the number of DFFs whose output net reaches their own input net
through any gates and flip-flops (a breadth-first search per flip-flop
over the net graph: an edge runs from every input net of a gate or DFF to
its output net).
"""
import re
import sys
from collections import deque


def main():
    fanout = {}
    flops = []
    for line in open(sys.argv[1]):
        line = line.split("#")[0].strip()
        m = re.match(r"(\S+)\s*=\s*(\w+)\s*\(([^)]*)\)", line)
        if not m:
            continue
        out, kind, ins = m.group(1), m.group(2).upper(), [x.strip() for x in m.group(3).split(",") if x.strip()]
        for i in ins:
            fanout.setdefault(i, []).append(out)
        if kind == "DFF":
            flops.append((out, ins[0]))
    count = 0
    for q, d in flops:
        seen = {q}
        todo = deque([q])
        found = q == d
        while todo and not found:
            n = todo.popleft()
            for s in fanout.get(n, []):
                if s == d:
                    found = True
                    break
                if s not in seen:
                    seen.add(s)
                    todo.append(s)
        count += 1 if found else 0
    print(count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
