#!/usr/bin/env python3
"""Event times of an event vector (BVC) file, computed here from the
format's timing: the Timescale line gives S picoseconds per BVC unit (100 without one
or for an unknown unit); a time t becomes whole time units of PREC
picoseconds rounded half up; event-list times are increments over the
previous event (N markers included), repeat blocks start at their absolute
time and repeat `count` times with a period equal to the sum of their
increments.

usage: bvc_times.py FILE PREC KIND
Prints the time (in units) of every event of kind KIND (a letter), sorted.
"""
import math
import sys

UNITS = {"s": 1e12, "ms": 1e9, "us": 1e6, "ns": 1e3, "ps": 1.0, "fs": 1e-3}


def main():
    path, prec, kind = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    half = math.floor(prec / 2)
    scale = 100.0
    lines = [l.rstrip("\n") for l in open(path) if l.strip()]

    def units(t):
        v = t * scale + half
        return (v - math.fmod(v, prec)) / prec

    i = 0
    while lines[i] != " *** Symbol List *** ":
        if lines[i].startswith(" Timescale"):
            words = lines[i][11:].split()
            unit = words[1].lower() if len(words) > 1 else ""
            scale = float(words[0]) * UNITS[unit] if unit in UNITS else 100.0
        i += 1
    while lines[i] not in (" *** Repeat List *** ", " *** Event List *** "):
        i += 1
    times = []
    if lines[i] == " *** Repeat List *** ":
        i += 1
        while lines[i] != " *** Event List *** ":
            start, count, n = lines[i].split()
            events = [lines[i + 1 + k].split() for k in range(int(n))]
            offsets, offset = [], 0.0
            for e in events:
                offset += units(float(e[2]))
                offsets.append((e[0], offset))
            begin = units(float(start))
            for it in range(int(count)):
                for letter, off in offsets:
                    if letter == kind:
                        times.append(begin + it * offset + off)
            i += 1 + int(n)
    i += 1
    base = 0.0
    for l in lines[i:]:
        e = l.split()
        base += units(float(e[2]))
        if e[0] == kind:
            times.append(base)
    for t in sorted(times):
        print("%.0f" % t)


main()
