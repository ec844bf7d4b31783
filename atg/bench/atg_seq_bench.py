#!/usr/bin/env python3
"""Benchmark of kyp_atg's sequential search on ISCAS-89 circuits without
scan (flip-flops from X, no reset). Prints one table: per circuit the
faults (vlcc's uncollapsed pin faults), detected, untestable, aborted
('S' frame limit, 'T' time limit, ATG_WONT give-ups), fault coverage
(detected / faults), fault efficiency ((detected + untestable) / faults),
vectors and CPU seconds, and whether kyp_vozo's replay of the vectors
detects every fault the run marked DETECTED.

With --curve T1,T2,... every circuit runs once per per-fault time limit
(-time, hundredths of a second) and the table gains the limit as its
second column: the coverage and efficiency a run reaches against the time
it takes. Each run also prints its coverage against elapsed time (the
log's coverage lines, timestamped as they arrive, at 1, 2, 5, 10, 20, ...
seconds and at the end). --frames F passes -seq_back_frames F.

    atg_seq_bench.py [--build build/release] [--circuits DIR] [--time T | --curve T1,T2,...]
                     [--frames F] [circuit ...]
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import shutil
import tempfile
import time

DEFAULT = ["s27", "s208", "s298", "s344", "s349", "s382", "s386", "s400", "s420", "s444", "s510", "s526",
           "s641", "s713", "s820", "s832", "s838", "s953", "s1196", "s1238", "s1423", "s1488"]
DFF_CLOCKED = "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n"
DFF_PLAIN = "module dff (Q, D);\n  input D;\n  output Q;\n  kyp_dff1 ff (Q, D, 1'b1, 1'b1, 1'b1);\nendmodule\n"


def statuses(path):
    out = {}
    with open(path) as f:
        lines = f.read().splitlines()[2:]
    for line in lines:
        w = line.split()
        if len(w) >= 4:
            out[(w[0], w[1], w[2])] = int(w[3])
    return out


def compile_circuit(bin_dir, env, src, work, name):
    text = open(src).read()
    extra = []
    b = text.find("module dff ")
    if b >= 0:
        text = text[:b] + text[text.find("endmodule", b) + 9:]
    use = text.find(" dff ")
    if use >= 0:
        commas = text[text.find("(", use):text.find(")", use)].count(",")
        with open(os.path.join(work, "dff_lib.v"), "w") as f:
            f.write(DFF_CLOCKED if commas == 2 else DFF_PLAIN)
        extra = ["-v", "dff_lib.v"]
    with open(os.path.join(work, name + ".v"), "w") as f:
        f.write(text)
    subprocess.run([os.path.join(bin_dir, "vlcc"), name + ".v"] + extra, cwd=work, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


COVERAGE = re.compile(r"Coverage = H: *([0-9.]+)%")


def timed_run(argv, cwd, env):
    """Runs kyp_atg with its log line-buffered; returns (status, log, CPU
    seconds, [(elapsed seconds, hard coverage %)] from its coverage lines)."""
    if shutil.which("stdbuf"):
        argv = ["stdbuf", "-oL"] + argv
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    points, lines = [], []
    with subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True) as p:
        for line in p.stdout:
            lines.append(line)
            m = COVERAGE.search(line)
            if m:
                points.append((time.monotonic() - start, float(m.group(1))))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return p.returncode, "".join(lines), cpu, points


def elapsed_curve(points, total):
    """Hard coverage reached by 1, 2, 5, 10, 20, ... seconds and at the end."""
    marks, step = [], 1.0
    while step < total:
        for k in (1, 2, 5):
            if k * step < total:
                marks.append(k * step)
        step *= 10
    out = []
    for t in marks:
        got = [c for e, c in points if e <= t]
        out.append("%gs %.2f%%" % (t, got[-1] if got else 0.0))
    out.append("end %.1fs %.2f%%" % (total, points[-1][1] if points else 0.0))
    return "  ".join(out)


def run_one(build, circuits, name, time_limit, frames=None):
    bin_dir = os.path.join(build, "kyp", "bin")
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, KYP_ROOT=os.path.join(build, "kyp"), HOME=work,
                   PATH=bin_dir + ":" + os.environ.get("PATH", ""))
        compile_circuit(bin_dir, env, os.path.join(circuits, name + ".v"), work, name)
        argv = [os.path.join(bin_dir, "kyp_atg"), name, "-time", str(time_limit)]
        if frames is not None:
            argv += ["-seq_back_frames", str(frames)]
        start = time.monotonic()
        status, out, cpu, points = timed_run(argv, work, env)
        elapsed = time.monotonic() - start
        if status != 0:
            return None
        got = statuses(os.path.join(work, name + ".out.flt"))
        vectors = re.search(r"NUMBER OF VECTORS\s*=\s*(\d+)", out)
        frames = re.search(r"Sequential frames exceeded:\s*(\d+)", out)
        times = re.search(r"Cpu time limit exceeded:\s*(\d+)", out)
        subprocess.run([os.path.join(bin_dir, "kyp_vozo"), name, "-vector_file", name + ".tvc", "-outmodel",
                        "replay", "-spt", "null", "-hypertrophic", "0", "-hyperactive", "0"], cwd=work, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        replay = statuses(os.path.join(work, "replay.out.flt")) if os.path.exists(
            os.path.join(work, "replay.out.flt")) else {}
        detected = [k for k, s in got.items() if s == 1]
        replay_ok = all(replay.get(k) == 1 for k in detected)
        return {
            "faults": len(got), "detected": len(detected),
            "untestable": sum(1 for s in got.values() if s == 3),
            "wont": sum(1 for s in got.values() if s in (4, 9)),
            "S": int(frames.group(1)) if frames else 0, "T": int(times.group(1)) if times else 0,
            "vectors": int(vectors.group(1)) if vectors else 0,
            "cpu": cpu, "curve": elapsed_curve(points, elapsed),
            "replay": "ok" if replay_ok else "MISSED",
        }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--circuits", default=os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared",
                                                        "circuits", "iscas89"))
    ap.add_argument("--time", type=int, default=50)
    ap.add_argument("--curve", help="per-fault time limits to run each circuit with, comma-separated")
    ap.add_argument("--frames", type=int)
    ap.add_argument("names", nargs="*")
    a = ap.parse_args()
    names = a.names or DEFAULT
    limits = [int(x) for x in a.curve.split(",")] if a.curve else [a.time]
    print("%-7s %5s %6s %6s %5s %4s %4s %5s %7s %7s %6s %8s %s" % ("circuit", "-time", "faults", "det", "untst", "S",
                                                                   "T", "gaveup", "cover%", "effic%", "vecs",
                                                                   "cpu s", "replay"))
    curves = []
    for n in names:
        if not os.path.exists(os.path.join(a.circuits, n + ".v")):
            continue
        for limit in limits:
            r = run_one(os.path.abspath(a.build), os.path.abspath(a.circuits), n, limit, a.frames)
            if r is None:
                print("%-7s %5d run failed" % (n, limit))
                continue
            f = max(r["faults"], 1)
            print("%-7s %5d %6d %6d %5d %4d %4d %5d %7.2f %7.2f %6d %8.1f %s" % (
                n, limit, r["faults"], r["detected"], r["untestable"], r["S"], r["T"], r["wont"],
                100.0 * r["detected"] / f, 100.0 * (r["detected"] + r["untestable"]) / f, r["vectors"], r["cpu"],
                r["replay"]))
            curves.append("%-7s -time %-5d %s" % (n, limit, r["curve"]))
            sys.stdout.flush()
    print("\nhard coverage against elapsed time:")
    for c in curves:
        print(c)


if __name__ == "__main__":
    main()
