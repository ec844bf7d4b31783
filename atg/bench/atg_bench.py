#!/usr/bin/env python3
"""Benchmark of kyp_atg's combinational generator on ISCAS-85 circuits.
Prints one table: per circuit and run the faults (vlcc's uncollapsed pin
faults), detected, proven redundant (UNDETECTABLE), aborted by cause
(backtrack limit, forward limit, justification evaluation limit, undo
limit of 3 x no_comp evaluations, time 'T', other), fault efficiency
((detected + redundant) / faults), vectors and CPU seconds.

    atg_bench.py [--build build/release] [--circuits DIR] [circuit ...]

Runs: the defaults; -randomize_inps; -compact_test; a large -time (60 s
per fault); and the same large -time with 10,000 backtracks and a forward
limit of 100, which no user option sets (atg_limits_run, built with
-DKYP_BENCHMARKS=ON, takes them as its own first arguments). Every run
goes through atg_limits_run, which otherwise is kyp_atg, so that the
cause of each aborted fault can be named.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

RUNS = [
    ("defaults", [], []),
    ("-randomize_inps", ["-randomize_inps"], []),
    ("-compact_test", ["-compact_test"], []),
    ("-time 6000", ["-time", "6000"], []),
    ("-time 6000, 10k bt, fwd 100", ["-time", "6000"], ["--max-backup", "10000", "--max-forward", "100"]),
]
CAUSES = ["backtrack", "forward", "evaluation", "undo", "time", "other"]


def run_one(build, circuits, name, atg_args, limits, work):
    bin_dir = os.path.join(build, "kyp", "bin")
    env = dict(os.environ, KYP_ROOT=os.path.join(build, "kyp"), HOME=work,
               PATH=bin_dir + ":" + os.environ.get("PATH", ""))
    src = os.path.join(circuits, name + ".v")
    shutil.copy(src, os.path.join(work, name + ".v"))
    subprocess.run([os.path.join(bin_dir, "vlcc"), name + ".v"], cwd=work, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    causes = os.path.join(work, "causes.txt")
    if os.path.exists(causes):
        os.remove(causes)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run([os.path.join(build, "bench", "atg_limits_run")] + limits + ["--causes", causes, name] +
                       atg_args, cwd=work, env=env, capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if r.returncode != 0:
        raise SystemExit(f"{name} {atg_args}: status {r.returncode}\n{r.stdout[-2000:]}{r.stderr[-2000:]}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    status = {}
    lines = open(os.path.join(work, name + ".out.flt")).read().splitlines()[2:]
    for line in lines:
        f = line.split()
        if len(f) == 4:
            status[int(f[3])] = status.get(int(f[3]), 0) + 1
    m = re.search(r"NUMBER OF VECTORS\s*=\s*(\d+)", r.stdout)
    vectors = int(m.group(1)) if m else 0
    by_cause = dict.fromkeys(CAUSES, 0)
    if os.path.exists(causes):
        f = open(causes).read().split()
        for k in range(1, len(f) - 1, 2):
            by_cause[f[k]] = int(f[k + 1])
    faults = sum(status.values())
    return {
        "faults": faults,
        "detected": status.get(1, 0),
        "redundant": status.get(3, 0),
        "aborted": status.get(4, 0) + status.get(9, 0),
        "other": faults - status.get(1, 0) - status.get(3, 0) - status.get(4, 0) - status.get(9, 0),
        "causes": by_cause,
        "vectors": vectors,
        "cpu": cpu,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(root, "build", "release"))
    p.add_argument("--circuits", default=os.path.join(root, "..", "shared", "circuits", "iscas85"))
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    if not os.path.exists(os.path.join(build, "bench", "atg_limits_run")):
        raise SystemExit("atg_limits_run not built: configure with -DKYP_BENCHMARKS=ON")
    names = a.names or sorted((f[:-2] for f in os.listdir(a.circuits) if f.endswith(".v")),
                              key=lambda n: int(re.sub(r"\D", "", n) or 0))
    head = (f"{'circuit':8} {'run':28} {'faults':>6} {'det':>6} {'red':>4} {'abt':>4} "
            f"{'bt/fw/ev/un/T/ot':>17} {'undet':>5} {'eff %':>7} {'vec':>5} {'cpu s':>7}")
    print(head)
    print("-" * len(head))
    for name in names:
        for label, atg_args, limits in RUNS:
            with tempfile.TemporaryDirectory() as work:
                s = run_one(build, a.circuits, name, atg_args, limits, work)
            c = "/".join(str(s["causes"][k]) for k in CAUSES)
            eff = 100.0 * (s["detected"] + s["redundant"]) / s["faults"] if s["faults"] else 0.0
            print(f"{name:8} {label:28} {s['faults']:6} {s['detected']:6} {s['redundant']:4} {s['aborted']:4} "
                  f"{c:>17} {s['other']:5} {eff:7.2f} {s['vectors']:5} {s['cpu']:7.2f}", flush=True)


if __name__ == "__main__":
    main()
