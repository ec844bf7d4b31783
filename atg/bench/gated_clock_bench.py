#!/usr/bin/env python3
"""Benchmark of the gated-clock path search on a chain of N and-gates that
share one enable (the clock passes through every gate to one flip-flop's
clock pin): compiles each chain with vlcc, times the model probe's search
(`atg_model_probe <chain> --quiet --gated-clock clk <last net>`), prints
the seconds beside the figures measured before the search queued a shared
side input once per call (12.5k: 0.49 s, 25k: 1.78 s, 50k: 7.0 s), and the
growth exponent between the smallest and the largest size.

    gated_clock_bench.py [--build build/release] [N ...]
"""
import argparse
import math
import os
import subprocess
import tempfile
import time

BEFORE = {12500: 0.49, 25000: 1.78, 50000: 7.0}


def chain(n):
    lines = ["module chain (clk, e, d, q);", "  input clk, e, d; output q;"]
    prev = "clk"
    for i in range(n):
        lines.append("  and g%d (n%d, %s, e);" % (i, i, prev))
        prev = "n%d" % i
    lines.append("  kyp_dff1 f (q, d, %s, 1'b1, 1'b1);" % prev)
    lines.append("endmodule")
    return "\n".join(lines) + "\n", prev


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("sizes", nargs="*", type=int, default=[12500, 25000, 50000, 100000])
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    env = dict(os.environ, KYP_ROOT=os.path.join(build, "kyp"))
    probe = os.path.join(build, "tests", "bin", "atg_model_probe")
    times = {}
    print("%10s %10s %10s" % ("gates", "seconds", "before"))
    for n in a.sizes:
        with tempfile.TemporaryDirectory() as d:
            text, last = chain(n)
            open(os.path.join(d, "chain.v"), "w").write(text)
            subprocess.run([os.path.join(build, "kyp", "bin", "vlcc"), "chain.v"], cwd=d, env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            t = time.perf_counter()
            r = subprocess.run([probe, "chain", "--quiet", "--gated-clock", "clk", last], cwd=d, env=env,
                               stdout=subprocess.PIPE, check=True, text=True)
            times[n] = time.perf_counter() - t
            assert ("reqs %d\n" % n) in r.stdout, r.stdout[:200]
        before = "%.2f" % BEFORE[n] if n in BEFORE else "-"
        print("%10d %10.3f %10s" % (n, times[n], before))
    lo, hi = min(times), max(times)
    if hi > lo and times[lo] > 0:
        print("growth exponent %.2f (before: %.2f)" % (math.log(times[hi] / times[lo]) / math.log(hi / lo),
                                                       math.log(7.0 / 0.49) / math.log(4)))


if __name__ == "__main__":
    main()
