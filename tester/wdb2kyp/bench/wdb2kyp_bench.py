#!/usr/bin/env python3
"""Benchmark of wdb2kyp (not run by ctest): a database of COLUMNS columns and
CYCLES cycles (rows of 1000 cycles each, states changing per row) is built
through the handle interface by the test driver, then converted; prints the
conversion's wall time and peak memory (maximum resident set).

usage: wdb2kyp_bench.py WDBBUILD WDB2KYP [COLUMNS] [CYCLES]
"""
import json
import os
import resource
import subprocess
import sys
import tempfile
import time


def main():
    build, conv = sys.argv[1], sys.argv[2]
    cols = int(sys.argv[3]) if len(sys.argv) > 3 else 256
    cycles = int(sys.argv[4]) if len(sys.argv) > 4 else 1000000
    per_row = 1000
    sigs = [{"name": "S%03d" % i, "dir": i % 3} for i in range(cols)]
    rows = []
    for r in range(max(1, cycles // per_row)):
        st = {}
        for i, s in enumerate(sigs):
            code = 1 + (r + i) % 4
            st[s["name"]] = [code if s["dir"] != 1 else 0, code if s["dir"] != 0 else 0]
        rows.append({"plate": "P", "repeat": per_row, "states": st})
    desc = {"signals": sigs, "rows": rows,
            "plates": [{"name": "P", "period": 100000, "channels": [
                {"dir": 0, "signals": [s["name"] for s in sigs if s["dir"] == 0], "events": [[0, "D"], [50000, "U"]]}]}]}
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "d.json"), "w") as f:
            json.dump(desc, f)
        t0 = time.time()
        subprocess.run([build, "d.json", "db"], cwd=tmp, check=True)
        t1 = time.time()
        # The converter runs in a child of its own, so that its peak is not the builder's.
        probe = ("import resource,subprocess,sys;"
                 "subprocess.run(sys.argv[1:],check=True,stderr=subprocess.DEVNULL);"
                 "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
        out = subprocess.run([sys.executable, "-c", probe, conv, "-wdb", "db"], cwd=tmp, check=True,
                             capture_output=True, text=True).stdout
        t2 = time.time()
        peak = int(out.split()[-1])
        size = os.path.getsize(os.path.join(tmp, "db.vec"))
        print("columns %d, cycles %d: build %.1f s, conversion %.1f s, peak RSS %.1f MB, .vec %.1f MB"
              % (cols, len(rows) * per_row, t1 - t0, t2 - t1, peak / 1024.0, size / 1e6))


if __name__ == "__main__":
    main()
