#!/usr/bin/env python3
"""kyp_atg beside the published figures of a reference academic generator
(not a test; prints two tables).

    atg_reference_bench.py [--build build/release] [--circuits DIR] [--nonscan] [circuit ...]
    atg_reference_bench.py --large [--repeat N] [--designs DIR] [name ...]

ISCAS-85 (every shared circuit): kyp_atg's default run and a run with a
backtrack limit of 10,000 (through atg_limits_run, built with
-DKYP_BENCHMARKS=ON), each with faults, detected, redundant, aborted,
fault efficiency ((detected + redundant) / faults), vectors (and, for the
default run, the vectors before compaction) and CPU seconds, beside the reference's efficiency with 10,000 backtracks and the
time of its default run, where those figures are known.

ISCAS-89 (every shared circuit up to s1488): full scan (-sf), with the
efficiency over every fault and over the logic and flip-flop Q/D faults
(the clock, set and clear pins of the flip-flops left out), vectors and
CPU seconds, beside the reference's full-scan efficiency where known; with
--nonscan also the run without scan.

--large: the large full-scan circuits (s9234, s35932, s38417, s38584 from
the circuits folder, picorv32 from the designs folder, or the names given)
and the combinational EPFL sine (sin, from the designs folder, run without
-sf), each run with -sf N times (--repeat, default 1): faults, detected,
redundant, given up, PROBABLE, the efficiency over every fault and over the
logic faults (the flip-flops' clock, set and clear pins left out: their
verdict is a line of its own), vectors, patterns, the median whole-process
wall time and CPU seconds, beside the reference's full-scan efficiency,
patterns and default-run time, and the time ratio (of the CPU seconds,
which a shared machine's load changes less than the wall time).

A pattern is what the reference counts as one vector of the flip-flop-cut
core: one scan load with the capture applied after it. kyp_atg's vector
file writes a full-scan pattern as a SCAN_IN line and the vectors applied
before the next scan load (on s9234 two: the inputs with the clock low,
then high), and its count of vectors also holds the first vector and the
last scan load, which unloads the last capture; so its patterns are the
SCAN_IN lines followed by a functional vector. Without scan, patterns and
vectors are the same.

The reference figures are fixed numbers below; nothing of the reference
generator is run.
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atg_bench import run_one  # noqa: E402
from seq_scan_bench import compile_iscas  # noqa: E402

# Efficiency (%) with 10,000 backtracks, default-run time (s) and vectors.
REFERENCE_85 = {
    "c432": (99.43, 0.00, None),
    "c499": (100.0, 0.00, None),
    "c880": (100.0, 0.01, None),
    "c1355": (100.0, 0.02, None),
    "c1908": (99.84, 0.05, 128),
    "c2670": (99.16, 0.09, 444),
    "c3540": (100.0, 0.10, 265),
    "c5315": (99.981, 0.17, 600),
    "c6288": (99.85, 0.07, 35),
    "c7552": (99.18, 0.29, 455),
}
# Full-scan efficiency (%).
REFERENCE_89 = {"s298": 100.0, "s5378": 100.0, "s9234": 99.3}
# Full scan on the large circuits: efficiency (%) on the combinational core,
# patterns (vectors of the combinational core, where known) and default-run
# wall time (s).
REFERENCE_LARGE = {
    "s5378": (100.0, 637, 0.19),
    "s9234": (99.293, 951, 0.62),
    "s13207": (99.908, 1652, 1.33),
    "s15850": (99.915, 1622, 1.59),
    "s35932": (100.0, None, 8.7),
    "s38417": (99.987, 3344, 20.8),
    "s38584": (99.934, None, 17.3),
    "picorv32": (99.99, 7784, 15.5),
    "sin": (94.5, None, 1.5),
}
# Designs without state elements: run without -sf.
COMBINATIONAL_DESIGNS = {"sin"}


def fmt(v, spec):
    if v is None:
        width = re.match(r"\d*", spec).group()
        return "-".rjust(int(width) if width else 1)
    return format(v, spec)


def iscas85(build, circuits, names):
    src = os.path.join(circuits, "iscas85")
    names = names or sorted((f[:-2] for f in os.listdir(src) if f.endswith(".v")), key=lambda n: int(n[1:]))
    head = (f"{'circuit':8} {'run':10} {'faults':>6} {'det':>6} {'red':>4} {'abt':>4} {'eff %':>8} {'vec':>5} "
            f"{'uncmp':>5} {'cpu s':>6} | {'ref eff % (-b 10000)':>20} {'ref vec':>7} {'ref s':>6}")
    print(head)
    print("-" * len(head))
    for name in names:
        ref = REFERENCE_85.get(name, (None, None, None))
        for label, limits in (("default", []), ("-b 10000", ["--max-backup", "10000"])):
            with tempfile.TemporaryDirectory() as work:
                s = run_one(build, src, name, [], limits, work)
            uncompacted = None
            if label == "default":
                with tempfile.TemporaryDirectory() as work:
                    uncompacted = run_one(build, src, name, [], ["--no-compaction"], work)["vectors"]
            eff = 100.0 * (s["detected"] + s["redundant"]) / s["faults"] if s["faults"] else 0.0
            print(f"{name:8} {label:10} {s['faults']:6} {s['detected']:6} {s['redundant']:4} {s['aborted']:4} "
                  f"{eff:8.3f} {s['vectors']:5} {fmt(uncompacted, '5d')} {s['cpu']:6.2f} | {fmt(ref[0], '20.3f')} {fmt(ref[2], '7d')} "
                  f"{fmt(ref[1], '6.2f')}", flush=True)


def gate_count(path):
    body = re.sub(r"//[^\n]*", "", open(path).read())
    return len(re.findall(r"\b(?:and|nand|or|nor|xor|xnor|not|buf)\s+\w+\s*\(", body))


def run89(work, name, args, gates):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run(["kyp_atg", name, "-spt", "null"] + args, cwd=work, capture_output=True, text=True,
                       env=dict(os.environ, HOME=work))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if r.returncode != 0:
        raise SystemExit(f"{name} {args}: status {r.returncode}\n{r.stdout[-2000:]}{r.stderr[-2000:]}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    counts, logic = {}, {}
    for line in open(os.path.join(work, name + ".out.flt")).read().split("\n")[2:]:
        f = line.split()
        if len(f) < 4:
            continue
        el, pin, status = int(f[0]), int(f[1]), int(f[3])
        counts[status] = counts.get(status, 0) + 1
        # Elements are the gates in source order, then the flip-flops.
        if el <= gates or pin <= 2:
            logic[status] = logic.get(status, 0) + 1
    m = re.search(r"NUMBER OF VECTORS\s*=\s*(\d+)", r.stdout)

    def eff(c):
        total = sum(c.values())
        return 100.0 * (c.get(1, 0) + c.get(3, 0)) / total if total else 0.0
    return counts, eff(counts), eff(logic), int(m.group(1)) if m else 0, cpu


def iscas89(circuits, names, nonscan):
    src = os.path.join(circuits, "iscas89")
    names = names or sorted((n[:-2] for n in os.listdir(src) if n.endswith(".v") and int(n[1:-2]) <= 1488),
                            key=lambda n: int(n[1:]))
    head = (f"{'circuit':8} {'mode':8} {'faults':>6} {'det':>6} {'red':>5} {'abt':>5} {'prob':>5} {'eff %':>7} "
            f"{'logic+Q/D %':>11} {'vec':>5} {'cpu s':>7} | {'ref full-scan eff %':>19}")
    print(head)
    print("-" * len(head))
    modes = [("full", ["-sf"])] + ([("nonscan", [])] if nonscan else [])
    for name in names:
        work = tempfile.mkdtemp(prefix="kyp_refbench_")
        try:
            compile_iscas(src, work, name)
            gates = gate_count(os.path.join(work, name + ".v"))
            for mode, args in modes:
                c, eff, logic, vec, cpu = run89(work, name, args, gates)
                ref = REFERENCE_89.get(name) if mode == "full" else None
                print(f"{name:8} {mode:8} {sum(c.values()):6} {c.get(1, 0):6} {c.get(3, 0):5} "
                      f"{c.get(4, 0) + c.get(9, 0):5} {c.get(2, 0):5} {eff:7.2f} {logic:11.2f} {vec:5} {cpu:7.2f} | "
                      f"{fmt(ref, '19.2f')}", flush=True)
        finally:
            shutil.rmtree(work, ignore_errors=True)


def patterns(tvc):
    """The patterns of a vector file (see --large above): its SCAN_IN lines
    followed by a functional vector, or, without any SCAN_IN line, its
    vectors."""
    lines = [line for line in open(tvc) if line.strip() and not line.startswith("--")]
    scans = [i for i, line in enumerate(lines) if line.startswith("SCAN_IN")]
    if not scans:
        return len(lines)
    return sum(1 for i in scans if i + 1 < len(lines) and not lines[i + 1].startswith("SCAN_IN"))


def run_large(work, name, repeat, scan=True):
    """kyp_atg -sf (without it when not `scan`) `repeat` times in work: the
    last run's fault counts, vectors and patterns, and the median wall
    time."""
    times, cpus = [], []
    for _ in range(repeat):
        start = time.monotonic()
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        r = subprocess.run(["kyp_atg", name] + (["-sf"] if scan else []) + ["-spt", "null"], cwd=work,
                           capture_output=True, text=True, env=dict(os.environ, HOME=work))
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append(time.monotonic() - start)
        cpus.append((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime))
        if r.returncode != 0:
            raise SystemExit(f"{name}: status {r.returncode}\n{r.stdout[-2000:]}{r.stderr[-2000:]}")
    faults = []
    for line in open(os.path.join(work, name + ".out.flt")).read().split("\n")[2:]:
        f = line.split()
        if len(f) >= 4:
            faults.append((int(f[0]), int(f[1]), int(f[3])))
    m = re.search(r"NUMBER OF VECTORS\s*=\s*(\d+)", r.stdout)
    return (faults, int(m.group(1)) if m else 0, patterns(os.path.join(work, name + ".tvc")),
            statistics.median(times), statistics.median(cpus))


def large(circuits, designs, names, repeat):
    names = names or ["s9234", "s35932", "s38417", "s38584", "picorv32", "sin"]
    head = (f"{'circuit':9} {'faults':>6} {'det':>6} {'red':>5} {'abt':>4} {'prob':>5} {'eff %':>7} {'logic %':>8} "
            f"{'vec':>5} {'pat':>5} {'wall s':>7} {'cpu s':>7} | {'ref eff %':>9} {'ref pat':>7} {'ref s':>6} "
            f"{'ratio':>6}")
    print(head)
    print("-" * len(head))
    for name in names:
        work = tempfile.mkdtemp(prefix="kyp_refbench_")
        try:
            if os.path.exists(os.path.join(circuits, "iscas89", name + ".v")):
                compile_iscas(os.path.join(circuits, "iscas89"), work, name)
                gates = gate_count(os.path.join(work, name + ".v"))
                clock_pin = lambda el, pin, ffs: el > gates and pin > 2  # noqa: E731
            else:
                src = os.path.join(designs, name)
                for f in os.listdir(src):
                    shutil.copy(os.path.join(src, f), work)
                if not os.path.exists(os.path.join(work, "kyp_yosys_cells.v")):
                    # The cell library is picorv32's.
                    shutil.copy(os.path.join(designs, "picorv32", "kyp_yosys_cells.v"), work)
                subprocess.run(["vlcc", name + "_net.v", "-v", "kyp_yosys_cells.v"], cwd=work, capture_output=True,
                               check=True)
                # Two-input cells only: an element with a fault on pin 4 or 5
                # is a flip-flop (Q, D, CK, SET, CLR).
                clock_pin = lambda el, pin, ffs: el in ffs and pin > 2  # noqa: E731
            faults, vec, pat, wall, cpu = run_large(work, name, repeat, name not in COMBINATIONAL_DESIGNS)
            ffs = {el for el, pin, st in faults if pin >= 4}
            counts, logic = {}, {}
            for el, pin, st in faults:
                counts[st] = counts.get(st, 0) + 1
                if not clock_pin(el, pin, ffs):
                    logic[st] = logic.get(st, 0) + 1

            def eff(c):
                total = sum(c.values())
                return 100.0 * (c.get(1, 0) + c.get(3, 0)) / total if total else 0.0
            ref = REFERENCE_LARGE.get(name, (None, None, None))
            # CPU seconds: on a shared machine the wall time follows its load.
            ratio = cpu / ref[2] if ref[2] else None
            print(f"{name:9} {len(faults):6} {counts.get(1, 0):6} {counts.get(3, 0):5} "
                  f"{counts.get(4, 0) + counts.get(9, 0):4} {counts.get(2, 0):5} {eff(counts):7.3f} {eff(logic):8.3f} "
                  f"{vec:5} {pat:5} {wall:7.2f} {cpu:7.2f} | {fmt(ref[0], '9.3f')} {fmt(ref[1], '7d')} {fmt(ref[2], '6.2f')} "
                  f"{fmt(ratio, '6.1f')}", flush=True)
        finally:
            shutil.rmtree(work, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(root, "build", "release"))
    p.add_argument("--circuits", default=os.path.join(root, "..", "shared", "circuits"))
    p.add_argument("--nonscan", action="store_true")
    p.add_argument("--large", action="store_true")
    p.add_argument("--repeat", type=int, default=1)
    p.add_argument("--designs", default=os.path.join(root, "..", "shared", "designs"))
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    if not os.path.exists(os.path.join(build, "bench", "atg_limits_run")):
        raise SystemExit("atg_limits_run not built: configure with -DKYP_BENCHMARKS=ON")
    os.environ["KYP_ROOT"] = os.path.join(build, "kyp")
    os.environ["PATH"] = os.path.join(build, "kyp", "bin") + ":" + os.environ["PATH"]
    circuits = os.path.abspath(a.circuits)
    if a.large:
        large(circuits, os.path.abspath(a.designs), a.names, a.repeat)
        return
    comb = [n for n in a.names if n.startswith("c")]
    seq = [n for n in a.names if n.startswith("s")]
    if comb or not a.names:
        iscas85(build, circuits, comb)
        print()
    if seq or not a.names:
        iscas89(circuits, seq, a.nonscan)


if __name__ == "__main__":
    main()
